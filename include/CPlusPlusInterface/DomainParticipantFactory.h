#ifndef QNDDS_CPP_DOMAINPARTICIPANTFACTORY_H
#define QNDDS_CPP_DOMAINPARTICIPANTFACTORY_H
// The entry point of the C++ interface: the process-wide participant factory.
#include "QNDDSCEntity.h"

QNDDS_BEGIN_C
/* C form: the factory is the C++ singleton's core factory, so both
 * interfaces share one. */
QNDDS_API DDS_DomainParticipantFactory* DDS_DomainParticipantFactory_get_instance(void);
QNDDS_API DDS_DomainParticipantFactory* DDS_DomainParticipantFactory_get_instance_w_profile(const char* qos_file_path,
                                                                                           const char* library_name,
                                                                                           const char* profile_name,
                                                                                           const char* qos_name);
QNDDS_API DDS_ReturnCode_t DDS_DomainParticipantFactory_finalize_instance(void);
QNDDS_API DDS_ReturnCode_t DDS_DomainParticipantFactory_get_default_participant_qos(
    DDS_DomainParticipantFactory* self, DDS_DomainParticipantQos* qos);
QNDDS_API DDS_DomainParticipant* DDS_DomainParticipantFactory_create_participant(
    DDS_DomainParticipantFactory* self, DDS_DomainId_t domain_id, const DDS_DomainParticipantQos* qos,
    DDS_DomainParticipantListener* listener, DDS_StatusKindMask mask);
QNDDS_API DDS_DomainParticipant* DDS_DomainParticipantFactory_create_participant_with_qos_profile(
    DDS_DomainParticipantFactory* self, DDS_DomainId_t domain_id, const char* library_name, const char* profile_name,
    const char* qos_name, DDS_DomainParticipantListener* listener, DDS_StatusKindMask mask);
/* Refuses a participant of the C++ interface (its wrapper would be left behind). */
QNDDS_API DDS_ReturnCode_t DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory* self,
                                                                           DDS_DomainParticipant* participant);
QNDDS_END_C

#ifdef __cplusplus
#include "DomainParticipant.h"
#include "QNDDSCppWrapper.h"

namespace DDS {

class DomainParticipantFactory {
public:
    // The singleton, made on first use; later calls ignore their QoS or profile arguments.
    static DomainParticipantFactory* get_instance();
    static DomainParticipantFactory* get_instance_w_qos(const DDS_DomainParticipantFactoryQos& qos);
    static DomainParticipantFactory* get_instance_w_profile(const char* qos_file_path, const char* library_name,
                                                            const char* profile_name, const char* qos_name);
    static DDS_ReturnCode_t finalize_instance();

    virtual DDS_ReturnCode_t reload_qos_profiles() = 0;
    virtual void unload_qos_profiles() = 0;
    virtual DDS_ReturnCode_t set_qos_with_profile(const char* library_name, const char* profile_name,
                                                  const char* qos_name) = 0;
    virtual DDS_ReturnCode_t set_default_participant_qos_with_profile(const char* library_name,
                                                                      const char* profile_name,
                                                                      const char* qos_name) = 0;
    virtual DDS_ReturnCode_t get_participant_factory_qos_from_profile(DDS_DomainParticipantFactoryQos& qos,
                                                                      const char* library_name,
                                                                      const char* profile_name,
                                                                      const char* qos_name) = 0;
    virtual DDS_ReturnCode_t get_participant_qos_from_profile(DDS_DomainParticipantQos& qos, const char* library_name,
                                                              const char* profile_name, const char* qos_name) = 0;
    virtual DDS_ReturnCode_t get_publisher_qos_from_profile(DDS_PublisherQos& qos, const char* library_name,
                                                            const char* profile_name, const char* qos_name) = 0;
    virtual DDS_ReturnCode_t get_subscriber_qos_from_profile(DDS_SubscriberQos& qos, const char* library_name,
                                                             const char* profile_name, const char* qos_name) = 0;
    virtual DDS_ReturnCode_t get_topic_qos_from_profile(DDS_TopicQos& qos, const char* library_name,
                                                        const char* profile_name, const char* qos_name) = 0;
    virtual DDS_ReturnCode_t get_datawriter_qos_from_profile(DDS_DataWriterQos& qos, const char* library_name,
                                                             const char* profile_name, const char* qos_name) = 0;
    virtual DDS_ReturnCode_t get_datareader_qos_from_profile(DDS_DataReaderQos& qos, const char* library_name,
                                                             const char* profile_name, const char* qos_name) = 0;
    virtual DomainParticipant* create_participant_with_qos_profile(DomainId_t domain_id, const char* library_name,
                                                                   const char* profile_name, const char* qos_name,
                                                                   DomainParticipantListener* listener,
                                                                   DDS_StatusKindMask mask) = 0;
    virtual DDS_ReturnCode_t add_qos_library(const char* xml_representation) = 0;
    virtual DDS_ReturnCode_t remove_qos_library(const char* qos_library_name) = 0;
    virtual DDS_ReturnCode_t add_qos_profile(const char* qos_library_name, const char* xml_representation) = 0;
    virtual DDS_ReturnCode_t remove_qos_profile(const char* qos_library_name, const char* qos_profile_name) = 0;
    virtual DDS_ReturnCode_t qos_library_to_xml(const char* qos_library_name, const char*& result) = 0;
    virtual DDS_ReturnCode_t qos_profile_to_xml(const char* qos_library_name, const char* qos_profile_name,
                                                const char*& result) = 0;
    virtual DDS_ReturnCode_t lookup_qos_libraries(const char* pattern, DDS_StringSeq& qos_library_names) = 0;
    virtual DDS_ReturnCode_t lookup_qos_profiles(const char* qos_library_name, const char* pattern,
                                                 DDS_StringSeq& qos_profile_names) = 0;
    virtual DomainParticipant* create_participant(const DomainId_t& domain_id, const DDS_DomainParticipantQos& qos,
                                                  DomainParticipantListener* listener,
                                                  const DDS_StatusKindMask& mask) = 0;
    virtual DDS_ReturnCode_t delete_participant(DomainParticipant* participant) = 0;
    virtual DDS_ReturnCode_t delete_contained_entities() = 0;
    virtual DomainParticipant* lookup_participant(const DomainId_t& domain_id) = 0;
    virtual DDS_ReturnCode_t set_default_participant_qos(const DDS_DomainParticipantQos& qos) = 0;
    virtual DDS_ReturnCode_t get_default_participant_qos(DDS_DomainParticipantQos& qos) = 0;
    virtual DDS_ReturnCode_t set_qos(const DDS_DomainParticipantFactoryQos& qos) = 0;
    virtual DDS_ReturnCode_t get_qos(DDS_DomainParticipantFactoryQos& qos) = 0;
    virtual ~DomainParticipantFactory() {}
};

}  // namespace DDS

#endif  // __cplusplus

#endif  // QNDDS_CPP_DOMAINPARTICIPANTFACTORY_H
