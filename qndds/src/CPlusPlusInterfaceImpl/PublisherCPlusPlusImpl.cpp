// The publisher class: forwarding to the core publisher, the writer pairs'
// creation and deletion, and the publisher-level listener adapters.
#include "PublisherCPlusPlusImpl.h"

#include <new>

#include "Condition.h"
#include "DataWriterCPlusPlusImpl.h"
#include "DataWriterImpl.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantImpl.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "QNDDSTypePlugin.h"
#include "TopicCPlusPlusImpl.h"
#include "TopicImpl.h"

namespace DDS {

PublisherCPlusPlusImpl::PublisherCPlusPlusImpl() : m_listener(), m_impl(nullptr)
{
    DataWriterListenerImpl& l = m_listener.m_datawriterlistener;
    l.m_base.m_userObject = nullptr;
    l.on_offered_deadline_missed = PublisherListenerOfferedDeadlineMissedCallback;
    l.on_offered_incompatible_qos = PublisherListenerOfferedIncompatibleQosCallback;
    l.on_liveliness_lost = PublisherListenerLivelinessLostCallback;
    l.on_publication_matched = PublisherListenerPublicationMatchedCallback;
}

void PublisherCPlusPlusImpl::bind(PublisherImpl* core, bool withCleanUp)
{
    m_impl = core;
    if (withCleanUp) {
        core->entity.m_cleanUpFunc = CppPublisherCleanUpFunc;
    }
    core->entity.m_userObject = static_cast<Publisher*>(this);
    if (m_statusCondition != nullptr) {
        static_cast<StatusConditionCPlusPlusImpl*>(m_statusCondition)->bind(&core->entity.m_statusCondition);
    }
}

QN_INT32 PublisherCPlusPlusImpl::CppPublisherCleanUpFunc(void* userObject)
{
    PublisherCPlusPlusImpl* impl = dynamic_cast<PublisherCPlusPlusImpl*>(static_cast<Publisher*>(userObject));
    if (impl == nullptr) {
        return -1;
    }
    delete impl;
    return 0;
}

StatusCondition* PublisherCPlusPlusImpl::get_statuscondition()
{
    return m_statusCondition;
}
DDS_StatusKindMask PublisherCPlusPlusImpl::get_status_changes()
{
    return m_impl == nullptr ? 0 : PublisherGetStatusChanges(m_impl);
}
DDS_ReturnCode_t PublisherCPlusPlusImpl::enable()
{
    return PublisherEnable(m_impl);
}
DDS_InstanceHandle_t PublisherCPlusPlusImpl::get_instance_handle()
{
    return m_impl == nullptr ? DDS::HANDLE_NIL_NATIVE : EntityGetInstanceHandle(&m_impl->entity);
}

DDS_ReturnCode_t PublisherCPlusPlusImpl::set_default_datawriter_qos_with_profile(const char* library_name,
                                                                                 const char* profile_name,
                                                                                 const char* qos_name)
{
    return PublisherSetDefaultDataWriterQosWithProfile(m_impl, library_name, profile_name, qos_name);
}
DDS_ReturnCode_t PublisherCPlusPlusImpl::set_qos_with_profile(const char* library_name, const char* profile_name,
                                                              const char* qos_name)
{
    return PublisherSetQosWithProfile(m_impl, library_name, profile_name, qos_name);
}

DataWriter* PublisherCPlusPlusImpl::create_datawriter_with_qos_profile(Topic* topic, const char* library_name,
                                                                       const char* profile_name,
                                                                       const char* qos_name,
                                                                       DataWriterListener* listener,
                                                                       DDS_StatusKindMask mask)
{
    DomainParticipantImpl* dp = PublisherGetParticipant(m_impl);
    DDS_DataWriterQos qos = DDS_DATAWRITER_QOS_DEFAULT;
    if (dp == nullptr || DomainParticipantFactoryGetDataWriterQosFromProfile(dp->m_factory, &qos, library_name,
                                                                              profile_name, qos_name) != 0) {
        return nullptr;
    }
    return create_datawriter(topic, qos, listener, mask);
}

DataWriter* PublisherCPlusPlusImpl::create_datawriter_with_topic_and_qos_profile(
    const char* topic_name, TypeSupport* type_support, const char* library_name, const char* profile_name,
    const char* qos_name, DataWriterListener* listener, DDS_StatusKindMask mask)
{
    DomainParticipant* dp = get_participant();
    if (dp == nullptr) {
        return nullptr;
    }
    Topic* topic = nullptr;
    TopicDescription* found = dp->lookup_topicdescription(topic_name);
    if (found != nullptr) {
        topic = dynamic_cast<Topic*>(found);
    } else {
        topic = dp->create_topic_w_type_support(topic_name, type_support, DDS::TOPIC_QOS_DEFAULT, nullptr,
                                                DDS::STATUS_MASK_NONE);
        if (topic == nullptr) {
            QNDDS_LOG(QNLOG_ERROR, "create_topic_w_type_support failed.");
            return nullptr;
        }
    }
    return create_datawriter_with_qos_profile(topic, library_name, profile_name, qos_name, listener, mask);
}

DataWriter* PublisherCPlusPlusImpl::create_datawriter(Topic* topic, const DDS_DataWriterQos& qos,
                                                      DataWriterListener* listener, const DDS_StatusKindMask& mask)
{
    TopicCPlusPlusImpl* t = dynamic_cast<TopicCPlusPlusImpl*>(topic);
    if (t == nullptr || t->m_cTopic == nullptr || m_impl == nullptr) {
        return nullptr;
    }
    DataWriterCPlusPlusImpl* impl = new (std::nothrow) DataWriterCPlusPlusImpl(m_impl);
    if (impl == nullptr) {
        return nullptr;
    }
    if (impl->init(t->m_cTopic, qos, listener, mask) != 0) {
        delete impl;
        return nullptr;
    }
    QNDDSTypePlugin* plugin = impl->m_typePlugin;
    DataWriter* held = nullptr;
    if (plugin != nullptr && plugin->m_createDataWriterFunc != nullptr) {
        held = static_cast<DataWriter*>(
            plugin->m_createDataWriterFunc(static_cast<DataWriter*>(impl), plugin->m_typeSupport));
    }
    if (held == nullptr) {
        // No typed object to hand out (a C-registered type has no factory): take the core writer back.
        QNDDS_LOG(QNLOG_ERROR, "create typed DataWriter failed.");
        if (PublisherDeleteDataWriter(m_impl, impl->m_cDwImpl) == DDS_RETCODE_OK) {
            delete impl;
        }
        return nullptr;
    }
    impl->m_cDwImpl->entity.m_userObject = held;
    if (m_impl->entity.m_enabled == ENABLED && m_impl->qos.entity_factory.autoenable_created_entities) {
        if (DataWriterEnable(impl->m_cDwImpl) != DDS_RETCODE_OK) {
            QNDDS_LOG(QNLOG_ERROR, "auto enable c DataWriterImpl failed.");
            delete_datawriter(held);
            return nullptr;
        }
    }
    return held;
}

DDS_ReturnCode_t PublisherCPlusPlusImpl::delete_datawriter(DataWriter* writer)
{
    if (writer == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DataWriterCPlusPlusImpl* impl = dynamic_cast<DataWriterCPlusPlusImpl*>(writer->get_impl());
    if (impl == nullptr || impl->m_cDwImpl == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNDDSTypePlugin* plugin = impl->m_typePlugin;
    DDS_ReturnCode_t rc = PublisherDeleteDataWriter(m_impl, impl->m_cDwImpl);
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    impl->m_cDwImpl = nullptr;
    if (plugin != nullptr && plugin->m_destroyDataWriterFunc != nullptr &&
        plugin->m_destroyDataWriterFunc(writer, plugin->m_typeSupport) < 0) {
        return DDS_RETCODE_ERROR;
    }
    delete impl;
    return DDS_RETCODE_OK;
}

DataWriter* PublisherCPlusPlusImpl::lookup_datawriter(const char* topic_name)
{
    DataWriterImpl* w = PublisherLookupDataWriter(m_impl, topic_name);
    return w == nullptr ? nullptr : static_cast<DataWriter*>(w->entity.m_userObject);
}
DDS_ReturnCode_t PublisherCPlusPlusImpl::suspend_publications()
{
    return PublisherSuspendPublications(m_impl);
}
DDS_ReturnCode_t PublisherCPlusPlusImpl::resume_publications()
{
    return PublisherResumePublications(m_impl);
}
DDS_ReturnCode_t PublisherCPlusPlusImpl::begin_coherent_changes()
{
    return PublisherBeginCoherentChanges(m_impl);
}
DDS_ReturnCode_t PublisherCPlusPlusImpl::end_coherent_changes()
{
    return PublisherEndCoherentChanges(m_impl);
}
DDS_ReturnCode_t PublisherCPlusPlusImpl::wait_for_acknowledgments(const DDS_Duration_t& max_wait)
{
    return PublisherWaitForAcknowledgments(m_impl, &max_wait);
}
DomainParticipant* PublisherCPlusPlusImpl::get_participant()
{
    DomainParticipantImpl* dp = PublisherGetParticipant(m_impl);
    return dp == nullptr ? nullptr : static_cast<DomainParticipant*>(dp->m_base.m_userObject);
}
DDS_ReturnCode_t PublisherCPlusPlusImpl::delete_contained_entities()
{
    return PublisherDeleteContainedEntities(m_impl);
}
DDS_ReturnCode_t PublisherCPlusPlusImpl::set_default_datawriter_qos(const DDS_DataWriterQos& qos)
{
    return PublisherSetDefaultDataWriterQos(m_impl, &qos);
}
DDS_ReturnCode_t PublisherCPlusPlusImpl::get_default_datawriter_qos(DDS_DataWriterQos& qos)
{
    return PublisherGetDefaultDataWriterQos(m_impl, &qos);
}
DDS_ReturnCode_t PublisherCPlusPlusImpl::copy_from_topic_qos(DDS_DataWriterQos& writer_qos,
                                                             const DDS_TopicQos& topic_qos)
{
    return PublisherCopyFromTopicQos(&topic_qos, &writer_qos);
}
DDS_ReturnCode_t PublisherCPlusPlusImpl::set_qos(const DDS_PublisherQos& qos)
{
    return PublisherSetQos(m_impl, &qos);
}
DDS_ReturnCode_t PublisherCPlusPlusImpl::get_qos(DDS_PublisherQos& qos)
{
    return PublisherGetQos(m_impl, &qos);
}
DDS_ReturnCode_t PublisherCPlusPlusImpl::set_listener(PublisherListener* listener, const DDS_StatusKindMask& mask)
{
    m_gate.store(&m_listener.m_datawriterlistener.m_base.m_userObject, listener);
    DDS_ReturnCode_t rc = PublisherSetListener(m_impl, listener != nullptr ? &m_listener : nullptr, mask);
    m_gate.waitIdle();
    return rc;
}
PublisherListener* PublisherCPlusPlusImpl::get_listener()
{
    return static_cast<PublisherListener*>(m_listener.m_datawriterlistener.m_base.m_userObject);
}

namespace {

// Calls f(listener, held writer) through the gate of the writer's publisher wrapper.
template <class F>
void toPublisherListener(DataWriterImpl* writer, const char* name, F f)
{
    PublisherImpl* pub = writer == nullptr ? nullptr : DataWriterGetPublisher(writer);
    PublisherCPlusPlusImpl* owner =
        pub == nullptr ? nullptr : dynamic_cast<PublisherCPlusPlusImpl*>(static_cast<Publisher*>(pub->entity.m_userObject));
    if (owner == nullptr) {
        return;
    }
    CppGatePass pass(owner->m_gate, &owner->m_listener.m_datawriterlistener.m_base.m_userObject);
    PublisherListener* l = static_cast<PublisherListener*>(pass.listener());
    if (l == nullptr) {
        return;
    }
    DataWriter* held = static_cast<DataWriter*>(writer->entity.m_userObject);
    CppCallListener(name, [&] { f(l, held); });
}

}  // namespace

void PublisherListenerOfferedDeadlineMissedCallback(DataWriterImpl* writer, DDS_OfferedDeadlineMissedStatus* status)
{
    toPublisherListener(writer, "on_offered_deadline_missed",
                        [&](PublisherListener* l, DataWriter* w) { l->on_offered_deadline_missed(w, *status); });
}
void PublisherListenerLivelinessLostCallback(DataWriterImpl* writer, DDS_LivelinessLostStatus* status)
{
    toPublisherListener(writer, "on_liveliness_lost",
                        [&](PublisherListener* l, DataWriter* w) { l->on_liveliness_lost(w, *status); });
}
void PublisherListenerOfferedIncompatibleQosCallback(DataWriterImpl* writer, DDS_OfferedIncompatibleQosStatus* status)
{
    toPublisherListener(writer, "on_offered_incompatible_qos",
                        [&](PublisherListener* l, DataWriter* w) { l->on_offered_incompatible_qos(w, *status); });
}
void PublisherListenerPublicationMatchedCallback(DataWriterImpl* writer, DDS_PublicationMatchedStatus* status)
{
    toPublisherListener(writer, "on_publication_matched",
                        [&](PublisherListener* l, DataWriter* w) { l->on_publication_matched(w, *status); });
}

}  // namespace DDS
