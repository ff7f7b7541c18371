#ifndef QNDDS_DOMAINPARTICIPANTFACTORYCPLUSPLUSIMPL_H
#define QNDDS_DOMAINPARTICIPANTFACTORYCPLUSPLUSIMPL_H
// The factory singleton over the core participant factory.
#include "DomainParticipantFactory.h"

struct DomainParticipantFactoryImpl;

namespace DDS {

class DomainParticipantFactoryCPlusPlusImpl : public DomainParticipantFactory {
public:
    static DomainParticipantFactory* get_instance();
    static DomainParticipantFactory* get_instance_w_qos(const DDS_DomainParticipantFactoryQos& qos);
    static DomainParticipantFactory* get_instance_w_profile(const char* qos_file_path, const char* library_name,
                                                            const char* profile_name, const char* qos_name);
    static DDS_ReturnCode_t finalize_instance();

    virtual DDS_ReturnCode_t reload_qos_profiles();
    virtual void unload_qos_profiles();
    virtual DDS_ReturnCode_t set_qos_with_profile(const char* library_name, const char* profile_name,
                                                  const char* qos_name);
    virtual DDS_ReturnCode_t set_default_participant_qos_with_profile(const char* library_name,
                                                                      const char* profile_name, const char* qos_name);
    virtual DDS_ReturnCode_t get_participant_factory_qos_from_profile(DDS_DomainParticipantFactoryQos& qos,
                                                                      const char* library_name,
                                                                      const char* profile_name, const char* qos_name);
    virtual DDS_ReturnCode_t get_participant_qos_from_profile(DDS_DomainParticipantQos& qos, const char* library_name,
                                                              const char* profile_name, const char* qos_name);
    virtual DDS_ReturnCode_t get_publisher_qos_from_profile(DDS_PublisherQos& qos, const char* library_name,
                                                            const char* profile_name, const char* qos_name);
    virtual DDS_ReturnCode_t get_subscriber_qos_from_profile(DDS_SubscriberQos& qos, const char* library_name,
                                                             const char* profile_name, const char* qos_name);
    virtual DDS_ReturnCode_t get_topic_qos_from_profile(DDS_TopicQos& qos, const char* library_name,
                                                        const char* profile_name, const char* qos_name);
    virtual DDS_ReturnCode_t get_datawriter_qos_from_profile(DDS_DataWriterQos& qos, const char* library_name,
                                                             const char* profile_name, const char* qos_name);
    virtual DDS_ReturnCode_t get_datareader_qos_from_profile(DDS_DataReaderQos& qos, const char* library_name,
                                                             const char* profile_name, const char* qos_name);
    virtual DomainParticipant* create_participant_with_qos_profile(DomainId_t domain_id, const char* library_name,
                                                                   const char* profile_name, const char* qos_name,
                                                                   DomainParticipantListener* listener,
                                                                   DDS_StatusKindMask mask);
    virtual DDS_ReturnCode_t add_qos_library(const char* xml_representation);
    virtual DDS_ReturnCode_t remove_qos_library(const char* qos_library_name);
    virtual DDS_ReturnCode_t add_qos_profile(const char* qos_library_name, const char* xml_representation);
    virtual DDS_ReturnCode_t remove_qos_profile(const char* qos_library_name, const char* qos_profile_name);
    virtual DDS_ReturnCode_t qos_library_to_xml(const char* qos_library_name, const char*& result);
    virtual DDS_ReturnCode_t qos_profile_to_xml(const char* qos_library_name, const char* qos_profile_name,
                                                const char*& result);
    virtual DDS_ReturnCode_t lookup_qos_libraries(const char* pattern, DDS_StringSeq& qos_library_names);
    virtual DDS_ReturnCode_t lookup_qos_profiles(const char* qos_library_name, const char* pattern,
                                                 DDS_StringSeq& qos_profile_names);
    virtual DomainParticipant* create_participant(const DomainId_t& domain_id, const DDS_DomainParticipantQos& qos,
                                                  DomainParticipantListener* listener,
                                                  const DDS_StatusKindMask& mask);
    virtual DDS_ReturnCode_t delete_participant(DomainParticipant* participant);
    virtual DDS_ReturnCode_t delete_contained_entities();
    virtual DomainParticipant* lookup_participant(const DomainId_t& domain_id);
    virtual DDS_ReturnCode_t set_default_participant_qos(const DDS_DomainParticipantQos& qos);
    virtual DDS_ReturnCode_t get_default_participant_qos(DDS_DomainParticipantQos& qos);
    virtual DDS_ReturnCode_t set_qos(const DDS_DomainParticipantFactoryQos& qos);
    virtual DDS_ReturnCode_t get_qos(DDS_DomainParticipantFactoryQos& qos);

    static DomainParticipantFactoryCPlusPlusImpl* m_instance;
    DomainParticipantFactoryImpl* m_cdpFactory;

private:
    explicit DomainParticipantFactoryCPlusPlusImpl(DomainParticipantFactoryImpl* core) : m_cdpFactory(core) {}
    static DomainParticipantFactory* adopt(DomainParticipantFactoryImpl* core);
};

}  // namespace DDS

#endif  // QNDDS_DOMAINPARTICIPANTFACTORYCPLUSPLUSIMPL_H
