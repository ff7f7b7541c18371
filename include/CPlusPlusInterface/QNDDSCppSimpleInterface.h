#ifndef QNDDS_CPP_SIMPLEINTERFACE_H
#define QNDDS_CPP_SIMPLEINTERFACE_H
// Static façades for the common case: one participant per domain, one
// writer or reader per topic, QoS by name from the profile file's
// "default_lib"/"default_profile". DDSIF_SUSTAIN holds off thread
// cancellation for the length of each call.
#include "DataReader.h"
#include "DataWriter.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "QNBuiltinTypes.h"
#include "QNDDSTypeSupport.h"

namespace DDS {

class DDSIF {
public:
    static DomainParticipantFactory* Init(const char* qosFilePath, const char* qosName);
    static DomainParticipant* CreateDP(DomainId_t domainId, const char* qos_name);
    static DataWriter* PubTopic(DomainParticipant* participant, const char* topicName, TypeSupport* typeSupport,
                                const char* qos_name, DataWriterListener* listener);
    static DDS_ReturnCode_t UnPubTopic(DataWriter* writer);
    static DDS_ReturnCode_t UnPubTopicWTopicName(DomainId_t domainId, const char* topicName);
    static DataReader* SubTopic(DomainParticipant* participant, const char* topicName, TypeSupport* typeSupport,
                                const char* qos_name, DataReaderListener* listener);
    static DDS_ReturnCode_t UnSubTopic(DataReader* reader);
    static DDS_ReturnCode_t UnSubTopicWTopicName(DomainId_t domainId, const char* topicName);
    static DDS_ReturnCode_t Finalize();
    static DDS_ZeroCopyBytes* ZeroCopyBytesCreate(ULong maximum);
    static void ZeroCopyBytesDestroy(DDS_ZeroCopyBytes* sample);
    static DDS_ReturnCode_t ZeroCopyBytesWrite(DomainId_t domainId, char* topicName, DDS_ZeroCopyBytes* sample);
    static Long BytesWrapper(DDS_Bytes& bytes, const char* buffer, Long length);
    static DDS_ReturnCode_t BytesWrite(DomainId_t domainId, char* topicName, const char* content, Long length);
};

class DDSIF_SUSTAIN {
public:
    static DomainParticipantFactory* Init(const char* qosFilePath, const char* qosName);
    static DomainParticipant* CreateDP(DomainId_t domainId, const char* qos_name);
    static DataWriter* PubTopic(DomainParticipant* participant, const char* topicName, TypeSupport* typeSupport,
                                const char* qos_name, DataWriterListener* listener);
    static DDS_ReturnCode_t UnPubTopic(DataWriter* writer);
    static DDS_ReturnCode_t UnPubTopicWTopicName(DomainId_t domainId, const char* topicName);
    static DataReader* SubTopic(DomainParticipant* participant, const char* topicName, TypeSupport* typeSupport,
                                const char* qos_name, DataReaderListener* listener);
    static DDS_ReturnCode_t UnSubTopic(DataReader* reader);
    static DDS_ReturnCode_t UnSubTopicWTopicName(DomainId_t domainId, const char* topicName);
    static DDS_ReturnCode_t Finalize();
    static DDS_ZeroCopyBytes* ZeroCopyBytesCreate(ULong maximum);
    static void ZeroCopyBytesDestroy(DDS_ZeroCopyBytes* sample);
    static DDS_ReturnCode_t ZeroCopyBytesWrite(DomainId_t domainId, char* topicName, DDS_ZeroCopyBytes* sample);
    static Long BytesWrapper(DDS_Bytes& bytes, const char* buffer, Long length);
    static DDS_ReturnCode_t BytesWrite(DomainId_t domainId, char* topicName, const char* content, Long length);
};

}  // namespace DDS

#endif  // QNDDS_CPP_SIMPLEINTERFACE_H
