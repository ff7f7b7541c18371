// The C simple interface: DDSIF's steps over the C entity interface.
#include "QNDDSCSimpleInterface.h"

#include "QNDDSCEntityGuard.h"
#include "QNDDSCppSimpleInterface.h"
#include "QNLog.h"

namespace {
// The calls below that take a QoS name look it up under this library and profile, so a QoS file
// meant for this interface has to define its entries under these two names.
const char* const kLibrary = "default_lib";
const char* const kProfile = "default_profile";
}  // namespace

extern "C" {

DDS_DomainParticipantFactory* DDS_Init(const char* qosFilePath, const char* qosName)
{
    // Needs no guard of its own, because the entity function it calls already stops exceptions.
    return DDS_DomainParticipantFactory_get_instance_w_profile(qosFilePath, kLibrary, kProfile, qosName);
}

DDS_DomainParticipant* DDS_CreateDP(DDS_DomainId_t domainId, const char* qos_name)
{
    DDS_DomainParticipantFactory* factory = DDS_DomainParticipantFactory_get_instance();
    if (factory == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "DomainParticipantFactory::get_instance failed.");
        return nullptr;
    }
    // The participant gets no listener and an empty mask; in this interface listeners are attached
    // to writers and readers.
    return DDS_DomainParticipantFactory_create_participant_with_qos_profile(factory, domainId, kLibrary, kProfile,
                                                                          qos_name, nullptr, DDS_STATUS_MASK_NONE);
}

DDS_DataWriter* DDS_PubTopic(DDS_DomainParticipant* participant, const char* topicName, DDS_TypeSupport* typeSupport,
                             const char* qos_name, DDS_DataWriterListener* listener)
{
    // Tested here although the entity function tests it too, because that one returns null without
    // a log entry.
    if (participant == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "invalid parameter self(%p).", (void*)participant);
        return nullptr;
    }
    // The mask is always ALL, so a listener is offered each kind of status and has to ignore those
    // it does not want.
    return DDS_DomainParticipant_create_datawriter_with_topic_and_qos_profile(
        participant, topicName, typeSupport, kLibrary, kProfile, qos_name, listener, DDS_STATUS_MASK_ALL);
}

DDS_DataReader* DDS_SubTopic(DDS_DomainParticipant* participant, const char* topicName, DDS_TypeSupport* typeSupport,
                             const char* qos_name, DDS_DataReaderListener* listener)
{
    if (participant == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "invalid parameter self(%p).", (void*)participant);
        return nullptr;
    }
    return DDS_DomainParticipant_create_datareader_with_topic_and_qos_profile(
        participant, topicName, typeSupport, kLibrary, kProfile, qos_name, listener, DDS_STATUS_MASK_ALL);
}

DDS_ReturnCode_t DDS_Finalize(void)
{
    // Calls C++ directly instead of going through a C entity function, so the guard is needed
    // here.
    QNDDS_C_GUARD(DDS_RETCODE_ERROR, DDS::DDSIF::Finalize());
}

}  // extern "C"
