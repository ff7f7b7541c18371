// Untrusted DATA(w) parameter lists through DiscoveredWriterDataDeserialize (see
// EndpointDataFuzz.h for the input form and what is checked).
#include "DiscoveredWriterData.h"
#include "EndpointDataFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzsupport::EndpointCodec<DiscoveredWriterData> codec = {
        DiscoveredWriterDataCreateSample,
        DiscoveredWriterDataDestroySample,
        DiscoveredWriterDataCopySample,
        DiscoveredWriterDataGetSerializedSampleSize,
        DiscoveredWriterDataSerialize,
        DiscoveredWriterDataDeserialize,
        [](const DiscoveredWriterData* s) -> const void* { return s->m_dcpsPubData.type_object; }};
    return fuzzsupport::runEndpointCodec(codec, data, size);
}
