// The factory singleton: participants as wrappers over core participants.
#include "DomainParticipantFactoryCPlusPlusImpl.h"

#include <mutex>
#include <new>
#include <vector>

#include "DomainParticipantCPlusPlusImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "QNLog.h"

namespace DDS {

// Null means that no factory has been made yet or that the last one was finalized. It is read and
// written only with instanceMutex held.
DomainParticipantFactoryCPlusPlusImpl* DomainParticipantFactoryCPlusPlusImpl::m_instance = nullptr;

namespace {
// Makes the first use of the getters and finalize_instance safe across threads.
std::mutex& instanceMutex()
{
    // A function-local static is constructed on the first call, and C++ makes that construction
    // thread-safe. It therefore works even when a static initializer elsewhere asks for the
    // factory before this file's globals are set up.
    static std::mutex m;
    return m;
}

// The participant's wrapper when this class made it; a user object set by
// the C interface is another kind of object and is never dereferenced here.
DomainParticipantCPlusPlusImpl* wrapperOf(DomainParticipantImpl* dp)
{
    // A null record is accepted, so the result of a failed lookup can be passed in directly. The
    // clean-up function is the only evidence of what kind of object m_userObject points to, which
    // is why it is tested before the cast.
    if (dp == nullptr || dp->m_base.m_cleanUpFunc != DomainParticipantCPlusPlusImpl::CppDomainParticipantCleanUpFunc) {
        return nullptr;
    }
    // The void pointer is first turned back into DomainParticipant and then cast down. Going
    // straight to the derived class would skip the pointer adjustment needed if the base part
    // doesn't start at the object's address, so code that sets m_userObject must store a
    // DomainParticipant pointer.
    return static_cast<DomainParticipantCPlusPlusImpl*>(static_cast<DomainParticipant*>(dp->m_base.m_userObject));
}
}  // namespace

// Wraps a core factory and publishes the wrapper in m_instance. The caller must hold
// instanceMutex. If the core factory is null or the allocation fails, m_instance stays null, so a
// later getter call tries again.
DomainParticipantFactory* DomainParticipantFactoryCPlusPlusImpl::adopt(DomainParticipantFactoryImpl* core)
{
    if (core == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "DomainParticipantFactoryGetInstance failed.");
        return nullptr;
    }
    // The nothrow form reports lack of memory as a null pointer, which callers already have to
    // expect from the getters, and not as an exception.
    m_instance = new (std::nothrow) DomainParticipantFactoryCPlusPlusImpl(core);
    if (m_instance == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "create DomainParticipantFactoryCPlusPlusImpl failed.");
    }
    return m_instance;
}

DomainParticipantFactory* DomainParticipantFactoryCPlusPlusImpl::get_instance()
{
    std::lock_guard<std::mutex> g(instanceMutex());
    // The conditional evaluates just one branch, so the core getter runs only when no wrapper
    // exists.
    return m_instance != nullptr ? m_instance : adopt(DomainParticipantFactoryGetInstance());
}
DomainParticipantFactory* DomainParticipantFactoryCPlusPlusImpl::get_instance_w_qos(
    const DDS_DomainParticipantFactoryQos& qos)
{
    std::lock_guard<std::mutex> g(instanceMutex());
    // The QoS is read only on the creating call. For example, get_instance() followed by
    // get_instance_w_qos(q) returns the first factory and never looks at q; use set_qos to change
    // an existing one.
    return m_instance != nullptr ? m_instance : adopt(DomainParticipantFactoryGetInstanceWQos(&qos));
}
DomainParticipantFactory* DomainParticipantFactoryCPlusPlusImpl::get_instance_w_profile(const char* qos_file_path,
                                                                                        const char* library_name,
                                                                                        const char* profile_name,
                                                                                        const char* qos_name)
{
    std::lock_guard<std::mutex> g(instanceMutex());
    // With an instance already present, neither the file path nor the profile names reach the
    // core, so no profile is loaded by this call.
    return m_instance != nullptr ? m_instance
                                 : adopt(DomainParticipantFactoryGetInstanceWProfile(qos_file_path, library_name,
                                                                                     profile_name, qos_name));
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::finalize_instance()
{
    std::lock_guard<std::mutex> g(instanceMutex());
    // The core goes first because it can refuse. In that case the wrapper and m_instance are
    // untouched and the application can go on using the factory, then try again later.
    DDS_ReturnCode_t rc = DomainParticipantFactoryFinalizeInstance();
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    // Deleting null is harmless, so this also works if the core was finalized without a wrapper
    // ever having been made.
    delete m_instance;
    // Without this reset the next getter would return the deleted object; with it, a fresh factory
    // is made.
    m_instance = nullptr;
    return DDS_RETCODE_OK;
}

// Like the other plain forwarders in this class, this keeps no state of its own and returns the
// core's code unchanged, so argument checks and error meanings are those of the core.
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::reload_qos_profiles()
{
    return DomainParticipantFactoryReloadQosProfiles(m_cdpFactory);
}
void DomainParticipantFactoryCPlusPlusImpl::unload_qos_profiles()
{
    DomainParticipantFactoryUnloadQosProfiles(m_cdpFactory);
}
// Applies the profile to the factory itself. The next method sets what new participants get by
// default.
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::set_qos_with_profile(const char* library_name,
                                                                             const char* profile_name,
                                                                             const char* qos_name)
{
    return DomainParticipantFactorySetQosWithProfile(m_cdpFactory, library_name, profile_name, qos_name);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::set_default_participant_qos_with_profile(
    const char* library_name, const char* profile_name, const char* qos_name)
{
    return DomainParticipantFactorySetDefaultParticipantQosWithProfile(m_cdpFactory, library_name, profile_name,
                                                                       qos_name);
}
// The profile getters pass the address of the caller's structure, so the core writes into it
// directly and no intermediate copy is made here.
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::get_participant_factory_qos_from_profile(
    DDS_DomainParticipantFactoryQos& qos, const char* library_name, const char* profile_name, const char* qos_name)
{
    return DomainParticipantFactoryGetParticipantFactoryQosFromProfile(m_cdpFactory, &qos, library_name,
                                                                       profile_name, qos_name);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::get_participant_qos_from_profile(
    DDS_DomainParticipantQos& qos, const char* library_name, const char* profile_name, const char* qos_name)
{
    return DomainParticipantFactoryGetParticipantQosFromProfile(m_cdpFactory, &qos, library_name, profile_name,
                                                                qos_name);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::get_publisher_qos_from_profile(DDS_PublisherQos& qos,
                                                                                       const char* library_name,
                                                                                       const char* profile_name,
                                                                                       const char* qos_name)
{
    return DomainParticipantFactoryGetPublisherQosFromProfile(m_cdpFactory, &qos, library_name, profile_name,
                                                              qos_name);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::get_subscriber_qos_from_profile(DDS_SubscriberQos& qos,
                                                                                        const char* library_name,
                                                                                        const char* profile_name,
                                                                                        const char* qos_name)
{
    return DomainParticipantFactoryGetSubscriberQosFromProfile(m_cdpFactory, &qos, library_name, profile_name,
                                                               qos_name);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::get_topic_qos_from_profile(DDS_TopicQos& qos,
                                                                                   const char* library_name,
                                                                                   const char* profile_name,
                                                                                   const char* qos_name)
{
    return DomainParticipantFactoryGetTopicQosFromProfile(m_cdpFactory, &qos, library_name, profile_name, qos_name);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::get_datawriter_qos_from_profile(DDS_DataWriterQos& qos,
                                                                                        const char* library_name,
                                                                                        const char* profile_name,
                                                                                        const char* qos_name)
{
    return DomainParticipantFactoryGetDataWriterQosFromProfile(m_cdpFactory, &qos, library_name, profile_name,
                                                               qos_name);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::get_datareader_qos_from_profile(DDS_DataReaderQos& qos,
                                                                                        const char* library_name,
                                                                                        const char* profile_name,
                                                                                        const char* qos_name)
{
    return DomainParticipantFactoryGetDataReaderQosFromProfile(m_cdpFactory, &qos, library_name, profile_name,
                                                               qos_name);
}

DomainParticipant* DomainParticipantFactoryCPlusPlusImpl::create_participant_with_qos_profile(
    DomainId_t domain_id, const char* library_name, const char* profile_name, const char* qos_name,
    DomainParticipantListener* listener, DDS_StatusKindMask mask)
{
    // The structure starts from the default value so that the core is handed an initialized QoS to
    // fill in.
    DDS_DomainParticipantQos qos = DDS_DOMAINPARTICIPANT_QOS_DEFAULT;
    if (DomainParticipantFactoryGetParticipantQosFromProfile(m_cdpFactory, &qos, library_name, profile_name,
                                                             qos_name) != DDS_RETCODE_OK) {
        // Nothing has been created at this point, so an unknown or unreadable profile needs no
        // undoing.
        return nullptr;
    }
    // Delegating keeps a single creation path: the wrapper, the builtin entities and the rollback
    // are handled there for both variants. The local qos outlives the call that reads it.
    return create_participant(domain_id, qos, listener, mask);
}

// The argument is the XML text itself, not a file name.
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::add_qos_library(const char* xml_representation)
{
    return DomainParticipantFactoryAddQosLibrary(m_cdpFactory, xml_representation);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::remove_qos_library(const char* qos_library_name)
{
    return DomainParticipantFactoryRemoveQosLibrary(m_cdpFactory, qos_library_name);
}
// The library name travels separately because the XML describes only the profile.
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::add_qos_profile(const char* qos_library_name,
                                                                        const char* xml_representation)
{
    return DomainParticipantFactoryAddQosProfile(m_cdpFactory, qos_library_name, xml_representation);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::remove_qos_profile(const char* qos_library_name,
                                                                           const char* qos_profile_name)
{
    return DomainParticipantFactoryRemoveQosProfile(m_cdpFactory, qos_library_name, qos_profile_name);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::qos_library_to_xml(const char* qos_library_name,
                                                                           const char*& result)
{
    // result is a reference to the caller's pointer, so passing its address lets the core redirect
    // that pointer to the text.
    return DomainParticipantFactoryQosLibraryToXML(m_cdpFactory, qos_library_name, &result);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::qos_profile_to_xml(const char* qos_library_name,
                                                                           const char* qos_profile_name,
                                                                           const char*& result)
{
    return DomainParticipantFactoryQosProfileToXML(m_cdpFactory, qos_library_name, qos_profile_name, &result);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::lookup_qos_libraries(const char* pattern,
                                                                             DDS_StringSeq& qos_library_names)
{
    // Matching names are delivered through the caller's sequence; the return code reports only
    // whether the lookup worked.
    return DomainParticipantFactoryLookupQosLibraries(m_cdpFactory, pattern, &qos_library_names);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::lookup_qos_profiles(const char* qos_library_name,
                                                                            const char* pattern,
                                                                            DDS_StringSeq& qos_profile_names)
{
    return DomainParticipantFactoryLookupQosProfiles(m_cdpFactory, qos_library_name, pattern, &qos_profile_names);
}

// Builds the wrapper, then the core participant, binds the two, adds the builtin wrappers and
// enables last. Each failure returns null after undoing the steps taken so far.
DomainParticipant* DomainParticipantFactoryCPlusPlusImpl::create_participant(const DomainId_t& domain_id,
                                                                             const DDS_DomainParticipantQos& qos,
                                                                             DomainParticipantListener* listener,
                                                                             const DDS_StatusKindMask& mask)
{
    // The wrapper has to exist before the core participant, because the listener table given to
    // the core is a member of it.
    DomainParticipantCPlusPlusImpl* w = new (std::nothrow) DomainParticipantCPlusPlusImpl(m_cdpFactory);
    if (w == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "new DomainParticipantCPlusPlusImpl failed.");
        return nullptr;
    }
    // Filled in before the table is handed over, so the core never holds a table that lacks its
    // application listener.
    w->m_listener.m_topiclistener.m_base.m_userObject = listener;
    // Without a listener the core gets no table at all, which spares it callbacks that would have
    // nobody to deliver to.
    DomainParticipantListenerImpl* table = listener != nullptr ? &w->m_listener : nullptr;
    // Created in the not-enabled state so that the binding and the builtin wrappers are in place
    // before the participant becomes active.
    DomainParticipantImpl* core =
        DomainParticipantFactoryCreateParticipantNotEnabled(m_cdpFactory, domain_id, &qos, table, mask);
    if (core == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "DomainParticipantFactoryCreateParticipantNotEnabled(%p, %u, %p, %p, %u) failed.",
                  (void*)m_cdpFactory, (unsigned)domain_id, (const void*)&qos, (void*)table, (unsigned)mask);
        // The core participant doesn't exist yet, so deleting the wrapper is enough and rollBack
        // isn't needed.
        delete w;
        return nullptr;
    }
    // Must come before the steps below: createBuiltinUserObject works from the bound core
    // participant, and rollBack assumes that the binding was made.
    w->associateWithCObj(core);
    // Undoes the creation: the core participant goes, or, when it cannot,
    // forgets the wrapper that goes.
    auto rollBack = [&]() -> DomainParticipant* {
        // Done first, while the core records still exist, because disconnecting writes to those
        // records and deleting the core participant would take them away.
        w->destoryBuiltinUserObject(true);
        if (DomainParticipantFactoryDeleteParticipant(m_cdpFactory, core) == DDS_RETCODE_OK) {
            // Keeps the destructor in the delete below from reaching into the core participant
            // that was just destroyed.
            w->m_cParticipant = nullptr;
        } else {
            QNDDS_LOG(QNLOG_ERROR, "roll back delete c domainparticipant failed.");
            // The core participant lives on but its wrapper doesn't. Clearing both fields makes
            // wrapperOf return null for it, so a later lookup or delete_contained_entities treats
            // it as a participant without a wrapper and doesn't follow a dangling pointer.
            core->m_base.m_userObject = nullptr;
            core->m_base.m_cleanUpFunc = nullptr;
        }
        delete w;
        return nullptr;
    };
    // This function reports with 0 and 1, not with a DDS return code. On failure it has kept
    // nothing, and the disconnect in rollBack then finds no builtin wrappers to release.
    if (w->createBuiltinUserObject() != 0) {
        return rollBack();
    }
    // The last step that can fail. By now the builtin wrappers exist, so activity that starts with
    // enabling finds them in place.
    if (DomainParticipantFactoryAutoEnable(m_cdpFactory, core) != DDS_RETCODE_OK) {
        QNDDS_LOG(QNLOG_ERROR, "auto enable domainparticipant failed.");
        return rollBack();
    }
    return w;
}

DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::delete_participant(DomainParticipant* participant)
{
    // The cast yields null both for a null argument and for a participant of some other class, so
    // one test covers the two cases.
    DomainParticipantCPlusPlusImpl* w = dynamic_cast<DomainParticipantCPlusPlusImpl*>(participant);
    if (w == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // If the core refuses, for instance because the participant still holds entities, the wrapper
    // is kept. The caller's pointer stays valid and the call can be repeated after the entities
    // are deleted.
    DDS_ReturnCode_t rc = w->cleanup();
    if (rc == DDS_RETCODE_OK) {
        delete w;
    }
    return rc;
}

// Empties and deletes the participants known to the factory, wrapped or not, apart from
// g_distLogDP. One failure doesn't stop the run.
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::delete_contained_entities()
{
    // Every participant, however many: a fixed list would leave the rest alive behind an OK.
    std::vector<DomainParticipantImpl*> list;
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    // Held from collecting the list until the last participant is handled, so each exit from the
    // loop body has to be a continue; a return in there would leave the mutex locked.
    QNThreadMutexAcquire(&m_cdpFactory->m_factoryLock);
    // The pointers are copied out first because deleting a participant changes these containers,
    // and erasing from a set while iterating over it would invalidate the iterator.
    for (DPMap::iterator it = m_cdpFactory->m_participantMap->begin(); it != m_cdpFactory->m_participantMap->end();
         ++it) {
        for (DPSet::iterator p = it->second->begin(); p != it->second->end(); ++p) {
            list.push_back(*p);
        }
    }
    for (DomainParticipantImpl* dp : list) {
        // This participant is passed over without affecting the result, so it is still alive after
        // an OK.
        if (dp == g_distLogDP) {
            continue;
        }
        // The contents go first, since deletion of a participant is refused while it holds
        // entities.
        DDS_ReturnCode_t rc = DomainParticipantDeleteContainedEntities(dp);
        if (rc != DDS_RETCODE_OK) {
            QNDDS_LOG(QNLOG_WARNING, "delete participant(%p) domainId(%u) contained entities failed(%d)", (void*)dp,
                      (unsigned)dp->m_domainId, (int)rc);
            // The last failure is the one reported. With three participants where the first fails
            // with code A and the third with code B, the second is still deleted and the caller
            // gets B.
            result = rc;
            continue;
        }
        // Looked up before the deletion, because wrapperOf reads the core record, which is gone
        // afterwards.
        DomainParticipantCPlusPlusImpl* w = wrapperOf(dp);
        // Saved for the warning below, which then prints the domain without reading dp after the
        // attempt to delete it.
        QN_UINT32 domain = dp->m_domainId;
        // One made through the core or the C interface has no wrapper of this class to ask.
        rc = w == nullptr ? DomainParticipantFactoryDeleteParticipant(m_cdpFactory, dp) : w->cleanup();
        if (rc == DDS_RETCODE_OK) {
            delete w;  // null for a participant without wrapper
        } else {
            QNDDS_LOG(QNLOG_WARNING, "delete participant(%p) domainId(%u) failed(%d)", (void*)dp, (unsigned)domain,
                      (int)rc);
            // The wrapper isn't deleted on this path, as its core participant may still refer to
            // it.
            result = rc;
        }
    }
    QNThreadMutexRelease(&m_cdpFactory->m_factoryLock);
    return result;
}

DomainParticipant* DomainParticipantFactoryCPlusPlusImpl::lookup_participant(const DomainId_t& domain_id)
{
    // Null comes back in two cases: the core knows no participant for the domain, or the one it
    // found wasn't made through this class. A null result therefore doesn't prove that the domain
    // has no participant.
    DomainParticipantCPlusPlusImpl* w = wrapperOf(DomainParticipantFactoryLookupParticipant(m_cdpFactory, domain_id));
    return w;
}
// Concerns participants created later; set_qos below changes the factory's own QoS.
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::set_default_participant_qos(
    const DDS_DomainParticipantQos& qos)
{
    return DomainParticipantFactorySetDefaultParticipantQos(m_cdpFactory, &qos);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::get_default_participant_qos(DDS_DomainParticipantQos& qos)
{
    // Copies the current default into the caller's structure, a convenient start for a QoS that
    // differs in a few fields before it is passed to create_participant.
    return DomainParticipantFactoryGetDefaultParticipantQos(m_cdpFactory, &qos);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::set_qos(const DDS_DomainParticipantFactoryQos& qos)
{
    return DomainParticipantFactorySetQos(m_cdpFactory, &qos);
}
DDS_ReturnCode_t DomainParticipantFactoryCPlusPlusImpl::get_qos(DDS_DomainParticipantFactoryQos& qos)
{
    return DomainParticipantFactoryGetQos(m_cdpFactory, &qos);
}

}  // namespace DDS
