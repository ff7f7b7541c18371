// XML QoS profile documents: parse the input, add it as a document, fetch
// every registered record of every kind, list the names and clean up.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "QNQosLibrary.h"
#include "QuietDdsLog.h"

namespace {

// Fetches every name of one map with its kind's getter into a default record.
template <class R, class Map, class Init, class Get, class Destroy>
void fetchAll(QosLibraryRepo* repo, const char* lib, const char* profile, Map* map, Init init, Get get,
              Destroy destroy)
{
    for (typename Map::iterator it = map->begin(); it != map->end(); ++it) {
        R q;
        init(&q);
        get(repo, lib, profile, it->first, &q);
        destroy(&q);
    }
}

void fetchProfile(QosLibraryRepo* repo, const char* lib, const char* name, QosProfile* p)
{
    fetchAll<DDS_DomainParticipantFactoryQos>(repo, lib, name, p->m_factoryQosProfiles,
                                              DDS_DefaultDomainParticipantFactoryQosInitial,
                                              QosLibraryRepoGetDomainParticipantFactoryQos,
                                              DDS_DomainParticipantFactoryQosDestroy);
    fetchAll<DDS_DomainParticipantQos>(repo, lib, name, p->m_participantQosProfiles,
                                       [](DDS_DomainParticipantQos* q) { (void)DDS_DefaultDomainParticipantQosInitial(q); },
                                       QosLibraryRepoGetDomainParticipantQos, DDS_DomainParticipantQosDestroy);
    fetchAll<DDS_TopicQos>(repo, lib, name, p->m_topicQosProfiles, DDS_DefaultTopicQosInitial, QosLibraryRepoGetTopicQos,
                           DDS_TopicQosDestroy);
    fetchAll<DDS_PublisherQos>(repo, lib, name, p->m_publisherQosProfiles, DDS_DefaultPublisherQosInitial,
                               QosLibraryRepoGetPublisherQos, DDS_PublisherQosDestroy);
    fetchAll<DDS_SubscriberQos>(repo, lib, name, p->m_subscriberQosProfiles, DDS_DefaultSubscriberQosInitial,
                                QosLibraryRepoGetSubscriberQos, DDS_SubscriberQosDestroy);
    fetchAll<DDS_DataWriterQos>(repo, lib, name, p->m_datawriterQosProfiles, DDS_DefaultDataWriterQosInitial,
                                QosLibraryRepoGetDataWriterQos, DDS_DataWriterQosDestroy);
    fetchAll<DDS_DataReaderQos>(repo, lib, name, p->m_datareaderQosProfiles, DDS_DefaultDataReaderQosInitial,
                                QosLibraryRepoGetDataReaderQos, DDS_DataReaderQosDestroy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::quietDdsLog();
    std::string text(reinterpret_cast<const char*>(data), size);
    QNXMLElement* root = QNXMLParseString(&text[0], text.size());
    if (root == NULL) {
        return 0;
    }
    QosLibraryRepo* repo = QosLibraryRepoNew();
    if (repo != NULL && QNXMLError(root)[0] == '\0') {
        QosLibraryRepoAddQosDocument(repo, root);
        // A second time: every name is registered now, so the merging paths run.
        QosLibraryRepoAddQosDocument(repo, root);
        for (QosLibraryMapIterator lib = repo->m_qosLibrarys->begin(); lib != repo->m_qosLibrarys->end(); ++lib) {
            QosProfileMap* profiles = lib->second->m_qosProfiles;
            for (QosProfileMapIterator p = profiles->begin(); p != profiles->end(); ++p) {
                fetchProfile(repo, lib->first, p->first, p->second);
            }
            DDS_StringSeq names;
            QosLibraryRepoLookupQosProfile(repo, lib->first, "*", &names);
        }
        DDS_StringSeq libraries;
        QosLibraryRepoLookupQosLibrary(repo, "*", &libraries);
        QosLibraryRepoCleanUp(repo);
    }
    QosLibraryRepoDelete(repo);
    QNXMLFree(root);
    return 0;
}
