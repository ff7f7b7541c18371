// Untrusted DATA(t) parameter lists through DiscoveredTopicDataDeserialize (see
// EndpointDataFuzz.h for the input form and what is checked).
#include "DiscoveredTopicData.h"
#include "EndpointDataFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzsupport::EndpointCodec<DDS_TopicBuiltinTopicData> codec = {
        DiscoveredTopicDataCreateSample,
        DiscoveredTopicDataDestroySample,
        DiscoveredTopicDataCopySample,
        DiscoveredTopicDataGetSerializedSampleSize,
        DiscoveredTopicDataSerialize,
        DiscoveredTopicDataDeserialize,
        [](const DDS_TopicBuiltinTopicData* s) -> const void* { return s->type_object; }};
    return fuzzsupport::runEndpointCodec(codec, data, size);
}
