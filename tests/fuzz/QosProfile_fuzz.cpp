// XML QoS profile documents: parse the input, add it as a document, fetch
// every registered record of every kind, list the names, write every library
// and check that its text loads back to equal records, then clean up.
#include <stddef.h>
#include <stdint.h>

#include <stdlib.h>

#include <string>

#include "QNQosLibrary.h"
#include "../qndds/QosCompare.h"
#include "QuietDdsLog.h"

namespace {

// Fetches every name of one map with its kind's getter into a default record.
template <class R, class Map, class Init, class Get, class Destroy>
void fetchAll(QosLibraryRepo* repo, const char* lib, const char* profile, Map* map, Init init, Get get,
              Destroy destroy)
{
    // Walks the map only for its names. Each record is looked up again through the repository by
    // library, profile and name, so the getter's own search is what runs.
    for (typename Map::iterator it = map->begin(); it != map->end(); ++it) {
        R q;
        // Initialised before the getter because its result is ignored: if it refuses, q still
        // holds the defaults and can be destroyed below.
        init(&q);
        get(repo, lib, profile, it->first, &q);
        destroy(&q);
    }
}

// Pairs each of the seven record maps of a profile with the initialiser, getter and destroy
// function of its type. A kind added to QosProfile needs a line here and one in sameProfile, or it
// goes unexercised and uncompared.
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

// Every record of one kind of a equals the record of that name in b.
template <class Map>
bool sameRecords(Map* a, Map* b)
{
    // Equal sizes make the one-way search below enough. Without this test, a = {x} and b = {x, y}
    // would pass, since nothing looks for y in a.
    if (a->size() != b->size()) {
        return false;
    }
    for (typename Map::iterator it = a->begin(); it != a->end(); ++it) {
        typename Map::iterator other = b->find(it->first);
        // The end test must come first, as other may be dereferenced only when the name was found.
        // An empty difference means equal records.
        if (other == b->end() || !qostest::qosDiff(*it->second, *other->second).empty()) {
            return false;
        }
    }
    return true;
}

bool sameProfile(QosProfile* a, QosProfile* b)
{
    return sameRecords(a->m_factoryQosProfiles, b->m_factoryQosProfiles) &&
           sameRecords(a->m_participantQosProfiles, b->m_participantQosProfiles) &&
           sameRecords(a->m_topicQosProfiles, b->m_topicQosProfiles) &&
           sameRecords(a->m_publisherQosProfiles, b->m_publisherQosProfiles) &&
           sameRecords(a->m_subscriberQosProfiles, b->m_subscriberQosProfiles) &&
           sameRecords(a->m_datawriterQosProfiles, b->m_datawriterQosProfiles) &&
           sameRecords(a->m_datareaderQosProfiles, b->m_datareaderQosProfiles);
}

// Writes a library and reloads the text into a fresh repository: the same
// profiles with equal records, and the same text written again.
void roundTrip(QosLibraryRepo* repo, const char* libName, QosLibrary* lib)
{
    char* text = NULL;
    // A library that the writer refuses is not a failure; there is then no text to compare.
    if (QosLibraryToXML(repo, libName, &text) != 0) {
        return;
    }
    // The parser gets a writable copy, so text stays as written for the strcmp at the end.
    std::string copy = text;
    QNXMLElement* root = QNXMLParseString(&copy[0], copy.size());
    QosLibraryRepo* again = QosLibraryRepoNew();
    // The null tests come first because QNXMLError reads from root. From here on any failure
    // aborts: text the writer produced must parse and load.
    if (root == NULL || again == NULL || QNXMLError(root)[0] != '\0' || QosLibraryRepoAddQosDocument(again, root) != 0) {
        abort();
    }
    QosLibraryMapIterator other = again->m_qosLibrarys->find(libName);
    // As in sameRecords, the equal profile count lets the loop search in one direction only.
    if (other == again->m_qosLibrarys->end() || other->second->m_qosProfiles->size() != lib->m_qosProfiles->size()) {
        abort();
    }
    for (QosProfileMapIterator p = lib->m_qosProfiles->begin(); p != lib->m_qosProfiles->end(); ++p) {
        QosProfileMapIterator q = other->second->m_qosProfiles->find(p->first);
        if (q == other->second->m_qosProfiles->end() || !sameProfile(p->second, q->second)) {
            abort();
        }
    }
    char* second = NULL;
    // Records that compare equal could still be written differently, for instance in another
    // order, so the second text must match the first byte for byte.
    if (QosLibraryToXML(again, libName, &second) != 0 || strcmp(second, text) != 0) {
        abort();
    }
    free(second);
    free(text);
    QosLibraryRepoDelete(again);
    QNXMLFree(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::quietDdsLog();
    // The whole input is the document, with no leading option bytes. With size 0, &text[0] still
    // points at the string's terminator.
    std::string text(reinterpret_cast<const char*>(data), size);
    QNXMLElement* root = QNXMLParseString(&text[0], text.size());
    if (root == NULL) {
        return 0;
    }
    QosLibraryRepo* repo = QosLibraryRepoNew();
    if (repo != NULL && QNXMLError(root)[0] == '\0') {
        // The result is ignored, so the loops below run on whatever the repository holds, even
        // after a refusal.
        QosLibraryRepoAddQosDocument(repo, root);
        // A second time: every name is registered now, so the merging paths run.
        QosLibraryRepoAddQosDocument(repo, root);
        // These loops iterate over the repository's own maps, so nothing called inside may add or
        // remove libraries or profiles; roundTrip therefore loads into a separate repository.
        for (QosLibraryMapIterator lib = repo->m_qosLibrarys->begin(); lib != repo->m_qosLibrarys->end(); ++lib) {
            QosProfileMap* profiles = lib->second->m_qosProfiles;
            for (QosProfileMapIterator p = profiles->begin(); p != profiles->end(); ++p) {
                fetchProfile(repo, lib->first, p->first, p->second);
            }
            DDS_StringSeq names;
            QosLibraryRepoLookupQosProfile(repo, lib->first, "*", &names);
            roundTrip(repo, lib->first, lib->second);
        }
        DDS_StringSeq libraries;
        QosLibraryRepoLookupQosLibrary(repo, "*", &libraries);
        // Runs after the last use of the map iterators. The repository in roundTrip is deleted
        // without this call, so deletion is exercised both ways.
        QosLibraryRepoCleanUp(repo);
    }
    QosLibraryRepoDelete(repo);
    QNXMLFree(root);
    return 0;
}
