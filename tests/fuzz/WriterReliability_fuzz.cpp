// Untrusted sequences of ACKNACK and NACK_FRAG submessages, decoded with the
// transport's codecs and handed to a reliable writer whose history holds
// whole and fragmented samples. Nothing may crash or touch memory outside the
// history, and the acknowledgement records must stay consistent: one entry
// per reliable reader carrying its mark, no mark past what was written.
//
// Input: records [kind][length lo][length hi][submessage bytes]:
//   kind bit 0: 0 ACKNACK, 1 NACK_FRAG; bit 1: the NACK_FRAG ends its message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../support/TestTypePlugin.h"
#include "AckNack.h"
#include "DataWriterImpl.h"
#include "DiscoveredReaderData.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "MessageBlock.h"
#include "NackFrag.h"
#include "PublisherImpl.h"
#include "QNDDSEntitySeams.h"
#include "QuietDdsLog.h"
#include "RemoteReaderList.h"
#include "SampleManager.h"
#include "TopicImpl.h"

namespace {

// Initialised during static initialisation, so quietDdsLog has run before the first input is
// handled.
const bool g_quiet = fuzzsupport::quietDdsLog();
// The history depth the writer is created with and the bound checkRecords puts on its cache. At
// three samples per input, the sixth input passes it (18 > 16), so from then on old samples are
// being replaced.
const int kDepth = 16;

// A macro so that __LINE__ is the line of the failing check, not one inside checkAt; x is still
// evaluated once.
#define check(x) checkAt((x), __LINE__)
void checkAt(bool ok, int line) {
    if (!ok) {
        fprintf(stderr, "check at line %d failed\n", line);
        __builtin_trap();
    }
}

// A reliable KEEP_LAST writer and one reliable remote reader without
// locators of its own (nothing leaves the process), for the whole run.
struct Writer {
    // Any of these may stay null when set-up stops early. ready() tells the entry point, which
    // then returns without feeding the input.
    DomainParticipantImpl* dp = nullptr;
    DataWriterImpl* dw = nullptr;
    DiscoveredReaderData* rd = nullptr;
    GUID_t reader;
    // Never reset between inputs: it numbers the samples of the whole run and so picks each one's
    // size and fill byte.
    QN_UINT32 written = 0;

    Writer() {
        DDS_DomainParticipantFactoryQos fq;
        DDS_DefaultDomainParticipantFactoryQosInitial(&fq);
        fq.dds_log.console_mask = 0;
        DomainParticipantFactoryImpl* f = DomainParticipantFactoryGetInstanceWQos(&fq);
        DDS_DomainParticipantFactoryQosDestroy(&fq);
        dp = f == nullptr ? nullptr
                          : DomainParticipantFactoryCreateParticipant(f, 92, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT,
                                                                      nullptr, 0);
        if (dp == nullptr || omktest::RegisterTestTypes(dp) != DDS_RETCODE_OK) {
            return;
        }
        PublisherImpl* pub = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
        TopicImpl* t = DomainParticipantCreateTopic(dp, "Fuzz", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        if (pub == nullptr || t == nullptr) {
            return;
        }
        DDS_DataWriterQos q;
        DDS_DefaultDataWriterQosInitial(&q);
        q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        q.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
        q.history.depth = kDepth;
        // Both periods are an hour, so that a periodic heartbeat is unlikely to fall into the
        // middle of an input.
        q.protocol.rtps_reliable_writer.heartbeat_period = DurationFromSec(3600);
        q.protocol.rtps_reliable_writer.fastheartbeat_period = DurationFromSec(3600);
        dw = PublisherCreateDataWriter(pub, t, &q, nullptr, 0);
        DDS_DataWriterQosDestroy(&q);
        // Zeroed first because only three fields are set below, while the whole GUID identifies
        // the reader when matching and dismatching.
        memset(&reader, 0, sizeof(reader));
        reader.m_prefix.m_hostId = 0x0A0B0C0D;
        reader.m_entityId.entityKey[2] = 1;
        reader.m_entityId.entityKind = 0x07;
        rd = DiscoveredReaderDataCreateSample(nullptr, false, nullptr);
        if (rd != nullptr) {
            rd->m_rtpsReaderInfo.m_remoteGUID = reader;
            // Reliable, so that the match adds the one entry checkRecords expects in
            // reliableReaders; volatile, so that the reader asks for no samples written before its
            // match.
            rd->m_dcpsSubData.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
            rd->m_dcpsSubData.durability.kind = DDS_VOLATILE_DURABILITY_QOS;
        }
    }
    bool ready() const { return dw != nullptr && rd != nullptr; }
    // A fresh match per input: the reader's counts and marks start over.
    void rematch() {
        // Dismatching comes first, so that there is one match at a time; on the first input there
        // is none yet to undo.
        DataWriterDismatchReader(dw, &reader);
        DataWriterMatchReader(dw, &reader, rd);
    }
    // Whole samples and now and then one of several fragments.
    void write(QN_UINT32 n) {
        for (QN_UINT32 i = 0; i < n; ++i) {
            ++written;
            // Sample 1 has 17 bytes, sample 2 has 18, and sample 3 has three fragment lengths plus
            // 100, so it cannot fit in three fragments. Small samples stay within 16 to 55 bytes.
            const QN_UINT32 size = written % 3 == 0 ? 3 * dw->statistic.fragmentLength + 100 : 16 + written % 40;
            std::vector<QN_UINT8> v(size, (QN_UINT8)written);
            DDS_Bytes b;
            DDS_OctetSeq_from_array(&b.value, v.data(), (DDS_ULong)size);
            DataWriterWrite(dw, &b, &DDS_HANDLE_NIL_NATIVE);
            DDS_OctetSeq_finalize(&b.value);
        }
    }
};

Writer& writer() {
    // Built on the first call and shared by all later inputs; Writer has no destructor, so its DDS
    // entities last until the process ends.
    static Writer w;
    return w;
}

void feed(Writer& w, uint8_t kind, std::vector<QN_INT8>& bytes, size_t len) {
    bytes.push_back(0);  // never an empty buffer
    MessageBlock block;
    MessageBlockInit(&block, bytes.data(), (QN_UINT32)bytes.size(), NULL, false);
    // The end of the data is the caller's len, not the vector's size, which now counts the added
    // zero. With len 0 the block has a one-byte buffer and nothing to read.
    block.m_wrPtr = (QN_UINT32)len;
    // Held while the writer handles the submessage, as checkRecords reads the same records under
    // this lock.
    QNThreadMutexAcquire(w.dw->pubRscLock);
    if ((kind & 1) == 0) {
        AckNack a;
        memset(&a, 0, sizeof(a));
        if (AckNackDeserialize(&a, &block) == 0) {
            DataWriterInfoAckNack(w.dw, &w.reader.m_prefix, nullptr, &a);
        }
    } else {
        NackFrag n;
        memset(&n, 0, sizeof(n));
        if (NackFragDeserialize(&n, &block) == 0) {
            // Kind 1 passes false and kind 3 passes true; higher bits are ignored, and for an
            // ACKNACK bit 1 is too.
            DataWriterInfoNackFrag(w.dw, &w.reader.m_prefix, &n, (kind & 2) != 0);
        }
    }
    QNThreadMutexRelease(w.dw->pubRscLock);
}

// Must hold after the rematch and writes and again after each record, whether or not its bytes
// decoded.
void checkRecords(Writer& w) {
    QNThreadMutexAcquire(w.dw->pubRscLock);
    RemoteReaderList* rl = w.dw->remoteReaders;
    SampleManager* sm = w.dw->sampleManager;
    // Checked before the begin() calls below, which need an entry to dereference.
    check(rl->reliableReaders.size() == 1);
    check(rl->ackedSeqNums.size() == 1);
    const ReaderInfo* rd = rl->reliableReaders.begin()->second;
    check(rl->ackedSeqNums.begin()->reader == rd);
    check(rl->ackedSeqNums.begin()->seqNum == rd->ackedSN);
    // A reader's mark may be one past the highest number written: with 9 written last, 10 passes
    // and 11 traps.
    check(!(QNSequenceNumber(sm->m_curMaxSeqNum.qpart + 1) < rd->ackedSN));
    // Here there is no extra one: with 9 written last, m_maxAckedSn may be 9 but not 10.
    check(!(sm->m_curMaxSeqNum < sm->m_maxAckedSn));
    check(sm->m_historyCache.num <= (QN_UINT32)kDepth);
    // Compares neighbours, so an empty or one-sample list passes; numbers must rise strictly, so
    // 4, 5, 5 traps.
    for (WriterSampleEx* s = sm->m_historyCache.header.next; s != nullptr && s->next != nullptr; s = s->next) {
        check(s->sn < s->next->sn);
    }
    QNThreadMutexRelease(w.dw->pubRscLock);
}

}  // namespace

// Outside the unnamed namespace, so it has external linkage and callers in other sources can link
// to it. It puts one fixed entry in the unicast list and leaves the other list alone.
QN_INT32 QNSedpGetLocalWriterLocators(QNSedp*, DataWriterImpl*, LocatorList_t* unicast, LocatorList_t*)
{
    const QN_UINT8 any[16] = {0};
    return LocatorListInsert(unicast, 1, 7400, any) < 0 ? -1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)g_quiet;
    Writer& w = writer();
    if (!w.ready()) {
        return 0;
    }
    // Matching before writing makes the three samples new to the volatile reader. Of three
    // consecutive numbers one divides by three, so each input has a fragmented sample to ask
    // about.
    w.rematch();
    w.write(3);
    checkRecords(w);
    size_t at = 0;
    // A record needs its three header bytes; one or two left over are ignored. Each round consumes
    // at least those three, so the loop ends even on zero lengths.
    while (at + 3 <= size) {
        const uint8_t kind = data[at];
        // Low byte first: 05 01 gives 261.
        size_t len = (size_t)data[at + 1] | ((size_t)data[at + 2] << 8);
        at += 3;
        // A length beyond the input is cut to what remains, so 261 with 10 bytes left becomes 10.
        // The subtraction cannot wrap, because at never exceeds size.
        if (len > size - at) {
            len = size - at;
        }
        std::vector<QN_INT8> bytes(data + at, data + at + len);
        at += len;
        // len goes along separately because feed appends a byte to the vector.
        feed(w, kind, bytes, len);
        checkRecords(w);
    }
    return 0;
}
