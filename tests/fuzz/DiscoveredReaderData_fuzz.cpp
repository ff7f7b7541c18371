// Untrusted DATA(r) parameter lists through DiscoveredReaderDataDeserialize (see
// EndpointDataFuzz.h for the input form and what is checked).
#include "DiscoveredReaderData.h"
#include "EndpointDataFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzsupport::EndpointCodec<DiscoveredReaderData> codec = {
        DiscoveredReaderDataCreateSample,
        DiscoveredReaderDataDestroySample,
        DiscoveredReaderDataCopySample,
        DiscoveredReaderDataGetSerializedSampleSize,
        DiscoveredReaderDataSerialize,
        DiscoveredReaderDataDeserialize,
        [](const DiscoveredReaderData* s) -> const void* { return s->m_dcpsSubData.type_object; }};
    return fuzzsupport::runEndpointCodec(codec, data, size);
}
