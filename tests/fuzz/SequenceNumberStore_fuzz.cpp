// Untrusted "qndds.customer.xml": the input becomes the store's file in a
// folder of this process's own, and the store reads it at initialisation.
// Then, for the first reader and writer pairs the file names (and a pair it
// cannot name), the store is asked, updated, asked again and emptied: an
// updated pair reads back what was stored, every file written reads back,
// and nothing may crash whatever the file held.
//
// Input: [flags] file bytes...
//   flags & 1: the store initialised thread-safe.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "QNCustomerXmlParser.h"
#include "QuietDdsLog.h"

namespace {

// A working folder of its own, removed at exit, so the store's relative file
// name never lands beside anything else.
struct Folder {
    std::string path;
    Folder()
    {
        char tmpl[] = "/tmp/seqstore_fuzz_XXXXXX";
        if (mkdtemp(tmpl) == nullptr || chdir(tmpl) != 0) abort();
        path = tmpl;
    }
    ~Folder()
    {
        unlink((path + "/" + customerFileName).c_str());
        rmdir(path.c_str());
    }
};

bool writeFile(const uint8_t* data, size_t size)
{
    FILE* f = fopen(customerFileName, "wb");
    if (f == nullptr) return false;
    const bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

bool hexWord(const char* text, QN_UINT32* out)
{
    QN_UINT32 v = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = text[i];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return false;
        v = v << 4 | QN_UINT32(d);
    }
    *out = v;
    return true;
}

// The GUID a 32-digit text names, the inverse of QNCustomerGuidText.
bool guidOf(const char* text, GUID_t* g)
{
    if (text == nullptr || strlen(text) != 32) return false;
    QN_UINT32 w[4];
    for (int i = 0; i < 4; ++i) {
        if (!hexWord(text + 8 * i, &w[i])) return false;
    }
    g->m_prefix.m_hostId = w[0];
    g->m_prefix.m_processId = w[1];
    g->m_prefix.m_participantId = w[2];
    g->m_entityId.entityKey[0] = QN_UINT8(w[3] >> 24);
    g->m_entityId.entityKey[1] = QN_UINT8(w[3] >> 16);
    g->m_entityId.entityKey[2] = QN_UINT8(w[3] >> 8);
    g->m_entityId.entityKind = QN_UINT8(w[3]);
    return true;
}

struct Pair {
    GUID_t reader, writer;
};

// The pairs the file names, read apart from the store, at most a few.
std::vector<Pair> pairsOf(const uint8_t* data, size_t size)
{
    std::vector<Pair> pairs;
    std::string copy(reinterpret_cast<const char*>(data), size);
    QNXMLElement* root = QNXMLParseString(&copy[0], copy.size());
    if (root == nullptr) return pairs;
    for (QNXMLElement* r = QNXMLChildElement(root, "data_reader"); r != nullptr && pairs.size() < 4; r = r->next) {
        Pair p;
        if (!guidOf(QNXMLAttr(r, "guid"), &p.reader)) continue;
        for (QNXMLElement* w = QNXMLChildElement(r, "data_writer"); w != nullptr && pairs.size() < 4; w = w->next) {
            if (guidOf(QNXMLText(w), &p.writer)) pairs.push_back(p);
        }
    }
    QNXMLFree(root);
    return pairs;
}

// What a store reads from the file as it is now: a fresh store asked once.
bool readsBack(const Pair& p, const DDS_SequenceNumber_t& want)
{
    QNCustomerXmlParser again;
    if (again.initialize(false) != 0) abort();  // the store's own file always loads
    DDS_SequenceNumber_t got = {0, 0};
    const bool found = again.get_sn(p.reader, p.writer, got);
    again.finalize();
    return found && got.high == want.high && got.low == want.low;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = fuzzsupport::quietDdsLog();
    static Folder folder;
    (void)quiet;
    if (size < 1 || !writeFile(data + 1, size - 1)) return 0;
    std::vector<Pair> pairs = pairsOf(data + 1, size - 1);
    // One the file cannot name: added, then taken out again.
    Pair fresh;
    guidOf("0a0b0c0d000000010000000200000107", &fresh.reader);
    guidOf("0a0b0c0d000000010000000300000103", &fresh.writer);
    pairs.push_back(fresh);

    QNCustomerXmlParser store;
    if (store.initialize((data[0] & 1) != 0) != 0) return 0;  // too large or unreadable: refused
    for (const Pair& p : pairs) {
        DDS_SequenceNumber_t sn = {0, 0};
        (void)store.get_sn(p.reader, p.writer, sn);
        DDS_SequenceNumber_t next = {sn.high, sn.low + 1u};
        if (store.update_sn(p.reader, p.writer, next) != 0) continue;
        DDS_SequenceNumber_t got = {0, 0};
        if (!store.get_sn(p.reader, p.writer, got) || got.high != next.high || got.low != next.low) abort();
        if (!readsBack(p, next)) abort();
    }
    for (const Pair& p : pairs) (void)store.delete_data(p.reader, p.writer);
    store.finalize();
    return 0;
}
