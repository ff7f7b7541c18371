// The factory's static entry points: each forwards to the implementation's.
#include "DomainParticipantFactory.h"

#include "DomainParticipantFactoryCPlusPlusImpl.h"

namespace DDS {

// Being static, this can run before any factory object exists; callers see just the abstract type.
DomainParticipantFactory* DomainParticipantFactory::get_instance()
{
    return DomainParticipantFactoryCPlusPlusImpl::get_instance();
}
// The QoS takes effect only if this call makes the factory; an existing one is returned unchanged.
DomainParticipantFactory* DomainParticipantFactory::get_instance_w_qos(const DDS_DomainParticipantFactoryQos& qos)
{
    return DomainParticipantFactoryCPlusPlusImpl::get_instance_w_qos(qos);
}
// As with the QoS variant, the file and profile names matter only while no factory exists yet.
DomainParticipantFactory* DomainParticipantFactory::get_instance_w_profile(const char* qos_file_path,
                                                                           const char* library_name,
                                                                           const char* profile_name,
                                                                           const char* qos_name)
{
    return DomainParticipantFactoryCPlusPlusImpl::get_instance_w_profile(qos_file_path, library_name, profile_name,
                                                                         qos_name);
}
// On OK, pointers obtained earlier from the getters are dangling.
DDS_ReturnCode_t DomainParticipantFactory::finalize_instance()
{
    return DomainParticipantFactoryCPlusPlusImpl::finalize_instance();
}

}  // namespace DDS
