// The participant's receive part: every received RTPS message is checked,
// handed over whole when it has one of the four frequent shapes, else walked
// submessage by submessage, each to the receiver state, to discovery, to the
// matched local readers or to the addressed local writer.
#include "DomainParticipantImpl.h"

#include <stddef.h>
#include <string.h>

#include <atomic>

#include "QNDDSSystemConfigSeam.h"
#include "QNDiscoveryDrops.h"
#include "QNSedp.h"
#include "QNEndian.h"
#include "QNLog.h"
#include "QNSpdpReception.h"
#include "QNTypeToString.h"
#include "SerializedDataHeader.h"
#include "SubscriberImpl.h"
#include "SubmessageHeader.h"
#include "VendorTimeForm.h"

// Each pattern is one copy of the message's first bytes, from its header on.
static_assert(offsetof(RTPSMsgDATAPattern, dataMsg) - offsetof(RTPSMsgDATAPattern, header) == RTPS_MSG_HEADER_SIZE,
              "DATA follows the header");
// The whole pattern is filled by one raw copy, so the compiler must leave no padding between its
// records. With a 20-byte header and a 12-byte INFO_TS the DATA begins at byte 32, the same offset
// findShape looks at.
static_assert(offsetof(RTPSMsgTSDATAPattern, dataMsg) == RTPS_MSG_HEADER_SIZE + INFOTS_MSG_SIZE,
              "DATA follows the INFO_TS");
// Same rule as for DATA: any padding after the header would shift every field of the copied
// DATA_FRAG, including the fragment number that decides whether an encapsulation header follows.
static_assert(offsetof(RTPSMsgDATAFragPattern, dataFragMsg) - offsetof(RTPSMsgDATAFragPattern, header) ==
                  RTPS_MSG_HEADER_SIZE,
              "DATA_FRAG follows the header");
// Here too the copied bytes must land on the fields without a gap, because takeShape also finds
// the INFO_TS by adding the header size to the pattern's address.
static_assert(offsetof(RTPSMsgTSDATAFragPattern, dataFragMsg) == RTPS_MSG_HEADER_SIZE + INFOTS_MSG_SIZE,
              "DATA_FRAG follows the INFO_TS");

namespace {

// Topic under which the trace records of the receive part are filtered; the builtin data handler
// uses the builtin participant topic name instead.
const char* const kTopic = "QNDDS_DOMAINPARTICIPANT_TOPIC";
// Compared with the gateway kind in the participant's QoS. On a match NetRecvSendMessage sends a
// user reader's feedback straight through a send locator.
const QN_INT32 kSedpForwardGateway = 2;
// Shortest gap between two log lines about datagrams that are not RTPS; noteNonRtps still counts
// those in between.
const QN_UINT64 kNonRtpsLogPeriodMs = 60000;

// A trace record: written only when the logger's debug condition holds for
// the number, the topic and the participant's debug GUID. The arguments are
// formed under the log lock, as the text forms require.
#define DP_TRACE(dp, no, ...)                                                                                    \
    do {                                                                                                         \
        if (QNLogEntityDebugWanted() && QNLogVerifyDebugCondition((no), kTopic, &(dp)->m_debugGuid)) {          \
            QNLogAquireLock();                                                                                   \
            QNLogToConsole(QNLOG_ADMIN_INFO, &(dp)->m_debugGuid, kTopic, (no), __FILE__, __FUNCTION__, __LINE__, \
                           __VA_ARGS__);                                                                         \
            QNLogReleaseLock();                                                                                  \
        }                                                                                                        \
    } while (0)

// Unlike DP_TRACE this has no debug condition and names no entity. The log lock is taken before
// the arguments are formed and kept until the line is written, so a caller must not already be
// inside another log record.
#define DP_LOG(level, ...)                                                                         \
    do {                                                                                           \
        QNLogAquireLock();                                                                         \
        QNLogToConsole((level), NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, __VA_ARGS__); \
        QNLogReleaseLock();                                                                        \
    } while (0)

// One received message: where it lies and who received it.
struct RecvMessage {
    // Also the owner of the scratch records the submessages are parsed into. They are reused for
    // each message, so what a handler needs later it must not keep by pointer into them.
    DomainParticipantNetRecvThread* thread;
    DomainParticipantImpl* dp;
    // May be null; receive tests it before looking for a reader bound to the locator.
    QNNetLocator* recvLoc;
    QNNetBuf* buffers;
    QN_UINT32 bufCount;
    QN_UINT32 recvSize;
    QNNetSocksAddr* srcAddr;
    // A datagram arrives in one or two buffers, and these blocks describe them without copying.
    // The first is chained to the second only when the message really reaches into it.
    MessageBlock blocks[2];
    DataReaderImpl* directReader; // the reader whose own locator this is, or null
    // Set once takeShape has asserted the sender's liveliness, so that walk, going on with the
    // same message, does not do it a second time.
    bool livelinessAsserted;

    // The head of the chain. Positions passed to positionChain count from the start of this block
    // across both blocks.
    MessageBlock* first() { return &blocks[0]; }
};

// Writes the raw message for one trace number. The condition is checked before the log lock is
// taken, so with debugging off a bad packet costs no formatting here.
void dumpPacket(const RecvMessage& m, unsigned traceNo)
{
    if (QNLogEntityDebugWanted() && QNLogVerifyDebugCondition(traceNo, kTopic, &m.dp->m_debugGuid)) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ADMIN_INFO, &m.dp->m_debugGuid, kTopic, traceNo, __FILE__, __FUNCTION__, __LINE__,
                       "detail packet:\n");
        QNNetBufToStringDetails(m.buffers, m.bufCount, m.recvSize);
        QNLogReleaseLock();
    }
}

// Callers count a submessage after it has been parsed, so in the walk one that fails to parse
// shows up in the malformed count and not under its kind.
void countRecv(DomainParticipantImpl* dp, DDS_RTPS_MESSAGE_KIND kind)
{
    QNMsgStatisticsInfoCountRecv(&dp->m_msgStatisticsInfo, kind);
}

// Whole milliseconds with the rest cut off: 5 s and 250999999 ns give 5250. The cast comes before
// the multiplication so that the seconds are widened first.
QN_UINT64 nowMs()
{
    DDS_Time_t now;
    QNGetNowTime(&now);
    return (QN_UINT64)now.sec * 1000u + now.nanosec / 1000000u;
}

// A datagram that is no RTPS message is counted; only the first and then at
// most one a minute are logged, so a flood of them cannot flood the log.
void noteNonRtps(const RecvMessage& m, QN_UINT32 protocol, bool tooShort)
{
    DomainParticipantImpl* dp = m.dp;
    // The count rises for each such datagram, logged or not, so the number in the next log line
    // also covers the silent ones.
    const QN_UINT64 count = __atomic_add_fetch(&dp->m_nonRtpsMessageCount, 1, __ATOMIC_RELAXED);
    const QN_UINT64 now = nowMs();
    QN_UINT64 last = __atomic_load_n(&dp->m_nonRtpsLastLogMs, __ATOMIC_RELAXED);
    // The first datagram passes whatever the clock says. The difference is unsigned: if the clock
    // was set back, now - last becomes huge and the line is written, so a clock change cannot
    // silence the log for long.
    if (count != 1 && now - last < kNonRtpsLogPeriodMs) {
        return;
    }
    // Several receive threads may get here within the same minute. The exchange succeeds only for
    // the one that still finds the time it loaded, and the others leave without logging, which
    // keeps it to one line per period.
    if (!__atomic_compare_exchange_n(&dp->m_nonRtpsLastLogMs, &last, now, false, __ATOMIC_RELAXED,
                                     __ATOMIC_RELAXED)) {
        return;
    }
    if (tooShort) {
        DP_LOG(QNLOG_WARNING,
               "domainId(%u) participant(%s) ignore non-rtps message of %u bytes from srcAddr(%s), %llu dropped.",
               dp->m_domainId, GuidPrefixToString(&dp->m_prefix), m.recvSize, QNNetSocksAddrToString(m.srcAddr),
               (unsigned long long)count);
    } else {
        DP_LOG(QNLOG_WARNING, "domainId(%u) participant(%s) ignore non-rtps message(%08x) from srcAddr(%s), %llu dropped.",
               dp->m_domainId, GuidPrefixToString(&dp->m_prefix), protocol, QNNetSocksAddrToString(m.srcAddr),
               (unsigned long long)count);
    }
}

// Relaxed order is enough, since the number is a tally and no other data is published through it.
// Callers need not hold the participant lock; receive and takeShape call it without.
void noteMalformed(DomainParticipantImpl* dp)
{
    __atomic_add_fetch(&dp->m_malformedMessageCount, 1, __ATOMIC_RELAXED);
}

// Two protocol words are let through. The RTPX one must pass here, or
// DomainParticipantOnDataReceived could not hand such announcements to rtpxAnnouncement.
bool isKnownProtocol(QN_UINT32 word)
{
    return word == PROTOCOL_RTPS_LITTLE_ENDIAN || word == PROTOCOL_RTPX_LITTLE_ENDIAN;
}

// Places the chain's read position at `pos` (clamped to the end): earlier
// blocks are read, later ones unread. False when no byte remains after it.
bool positionChain(MessageBlock* first, QN_UINT64 pos)
{
    // Example with blocks of 30 and 50 bytes. Position 40 marks the first as read and puts the
    // second at 10, and true is returned. Position 80 or more marks both as read and returns
    // false. The 64-bit sum keeps a large submessage length from wrapping back into the message.
    QN_UINT64 running = 0;
    bool remains = false;
    for (MessageBlock* b = first; b != NULL; b = b->m_cont) {
        if (pos >= running + b->m_wrPtr) {
            b->m_rdPtr = b->m_wrPtr;
        } else if (pos > running) {
            // The cast loses nothing: in this branch pos - running is less than m_wrPtr.
            b->m_rdPtr = (QN_UINT32)(pos - running);
            remains = true;
        } else {
            // Going backwards works as well, since later blocks are reset to unread. takeShape
            // relies on this when it returns to position 0 for the general path.
            b->m_rdPtr = 0;
            remains = remains || b->m_wrPtr > 0;
        }
        running += b->m_wrPtr;
    }
    return remains;
}

// The block holding the read position, for the positions named in log lines.
const MessageBlock* currentBlock(const MessageBlock* first)
{
    // A fully read block is passed over even if it is the first. Null means nothing is left to
    // read, and callers then print 0 for the positions.
    for (const MessageBlock* b = first; b != NULL; b = b->m_cont) {
        if (b->m_rdPtr < b->m_wrPtr) {
            return b;
        }
    }
    return NULL;
}

// Submessages carry only entity ids. The full identity comes from joining them with the sender's
// prefix from the header, or with the destination prefix kept in the receiver state.
GUID_t guidOf(const GuidPrefix_t& prefix, const EntityId_t& entity)
{
    GUID_t g;
    g.m_prefix = prefix;
    g.m_entityId = entity;
    return g;
}

// Compares the bytes of the ids as they stand, so the key and the kind must both agree.
bool sameEntity(const EntityId_t& a, const EntityId_t& b)
{
    return memcmp(&a, &b, sizeof(EntityId_t)) == 0;
}

// Full length of a DATA: our own extra-flags bytes carry bits 24-31 and
// 16-23; other vendors' are reserved and ignored.
QN_UINT32 dataFullLength(const Data& d, const VendorId_t& vendor)
{
    // Without this check another vendor's use of the reserved bytes would be read as a length of
    // many megabytes, and the submessages behind the DATA would be skipped.
    if (!RTPSVendorOwnsExtraFlags(&vendor)) {
        return d.m_header.m_submessageLength;
    }
    // Example: extra flags 0 and 1 with a length field of 16 give 65536 + 16 = 65552 bytes, more
    // than the 16-bit field alone can express.
    return DataFullLength(&d);
}

// Where a data submessage's payload ends: the message end for length 0 or a
// length past it; false when the length ends before the fields just read.
bool dataEnd(QN_UINT64 start, QN_UINT32 fullLength, QN_UINT64 fieldsEnd, QN_UINT32 recvSize, QN_UINT32* end)
{
    // In a data submessage length 0 means "up to the end of the message", not "empty".
    if (fullLength == 0) {
        *end = recvSize;
        return true;
    }
    // With a submessage at byte 20 in a message of 200 bytes, length 100 ends at 124, and length
    // 500 is cut back to 200. Length 10 ends at 34, before fixed fields that reach to 48, and is
    // refused. The sum is formed in 64 bits so that a length near the 32-bit limit cannot wrap and
    // pass the test.
    const QN_UINT64 e = start + SUBMSG_HEADER_LEN + fullLength;
    if (e < fieldsEnd) {
        return false;
    }
    *end = e > recvSize ? recvSize : (QN_UINT32)e;
    return true;
}

// Gives back the publisher lock that forEachWriter left held between feedback submessages. Calling
// it with nothing held does nothing, so it can stand before each step that must not run under that
// lock.
void releaseOwnedWriter(DomainParticipantNetRecvThread* t)
{
    if (t->m_ownedMutexWriter != NULL) {
        // A writer without a publisher lock is remembered as owned all the same, so the pointer is
        // cleared even though nothing is released.
        if (t->m_ownedMutexWriter->pubRscLock != NULL) {
            QNThreadMutexRelease(t->m_ownedMutexWriter->pubRscLock);
        }
        t->m_ownedMutexWriter = NULL;
    }
}

void prepareReceiver(RecvMessage& m, const RTPSMsgHeader& header, QN_UINT32 recvBufOrder, bool isBatchEnd,
                     const DDS_Time_t& now)
{
    // Used on the general path only; takeShape sets the same state field by field. The reset takes
    // what the message header says, and what only this reception knows is filled in after it, so
    // the reset cannot wipe it.
    RTPSReceiver& r = m.thread->m_receiver;
    RTPSReceiverReset(&r, &header);
    r.m_receivedTimeStamp = now;
    r.m_headerBlock = m.first();
    r.m_recvLocator = m.recvLoc;
    r.m_recvBufOrder = recvBufOrder;
    r.m_isBatchEnd = isBatchEnd;
}

// ---- user readers fed outside the participant lock ----
// The receive threads of one participant meet only where they feed the
// same reader: a user reader is pinned under the participant lock (no
// pinned reader is freed, and one deleted meanwhile is skipped under its
// store lock), then fed with this thread's hold of that lock let go, under
// its store lock only. Builtin readers feed discovery, which that lock
// guards: fed under it. Lost, rejected and data-arrived calls (the sample
// held for the latter) are made at the end of the walk, like data-available
// ones.
const unsigned kPinnedMax = 16;

// Three conditions must hold together. The top two bits of the entity kind are 0 for user
// entities, the reader must be enabled, and this thread must hold the participant lock exactly
// once: with two holds, one release would leave the lock held and gain nothing.
bool feedsOutside(DomainParticipantImpl* dp, const DataReaderImpl* dr)
{
    return (dr->m_guid.m_entityId.entityKind & 0xC0) == 0 && dr->m_base.m_enabled == ENABLED &&
           QNThreadMutexHoldsOfCaller(&dp->m_dpRscLock) == 1;
}

// The reader a DATA or DATA_FRAG came on the own locator of; the lock is
// held again on return when `retake`, else only when it was not let go.
template <class Call>
QN_INT32 feedDirect(DomainParticipantImpl* dp, DataReaderImpl* dr, bool retake, bool* left, Call call)
{
    *left = false;
    // Builtin readers, readers not yet enabled and nested holds stay under the lock. *left remains
    // false then, so the caller still has the lock to release.
    if (!feedsOutside(dp, dr)) {
        return call(dr);
    }
    // The pin has to come before the release. Between the release and the call another thread may
    // delete the reader, and the pin is what keeps its memory in place until the unpin.
    DataReaderImplPinDispatch(dr);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    const QN_INT32 r = call(dr);
    DataReaderImplUnpinDispatch(dr);
    // walk needs the lock again for its next submessage and passes true. takeShape has only local
    // work left and passes false, which saves one acquire and release per message; *left then
    // tells it not to release again.
    if (retake) {
        QNThreadMutexAcquire(&dp->m_dpRscLock);
    } else {
        *left = true;
    }
    return r;
}

// ---- fast shapes ----

enum Shape { SHAPE_NONE, SHAPE_DATA, SHAPE_TS_DATA, SHAPE_FRAG, SHAPE_TS_FRAG };

// Only bytes inside the first buffer are looked at: a shorter header buffer
// takes the general path.
Shape findShape(const QN_UINT8* b, QN_UINT32 firstLength, QN_UINT32 recvSize)
{
    // The shapes are read by copying bytes directly over the fields, which gives right values only
    // when the host has the byte order of the message.
    if (!QNHostIsLittleEndian()) {
        return SHAPE_NONE;  // the pattern records are read as little-endian fields
    }
    // Accepts little-endian DATA with a payload (0x05) or with only a key (0x09). Bit 0x02
    // announces inline QoS, which has no fixed length, so such messages go to the general path.
    // The upper four bits are not looked at.
    auto dataFlags = [](QN_UINT8 f) { return (f & 0x0F) == 0x05 || (f & 0x0F) == 0x09; };
    // The patterns hold the encapsulation header right after the fixed fields.
    auto standardOffset = [&](QN_UINT32 at) {
        // The offset is a 16-bit little-endian field, so its high byte must be 0. Another value
        // would mean that the payload does not follow the fixed fields directly.
        return firstLength > at + 1 && b[at] == DATA_STANDARD_OCTETS_TO_INLINEQOS && b[at + 1] == 0;
    };
    // Bytes 20 and 21, the first submessage's kind and flags, must both lie in the first buffer.
    if (firstLength > 21) {
        // Header 20, submessage header 4 and fixed fields 20 make 44 bytes, so at least one
        // payload byte must follow. The offset field lies at 26, behind the submessage header and
        // two extra-flags bytes.
        if (recvSize > 44 && b[20] == DATA && dataFlags(b[21]) && standardOffset(26)) {
            return SHAPE_DATA;
        }
        // A DATA_FRAG has 32 bytes of fixed fields, hence 20 + 4 + 32 = 56. Of the low flag bits
        // only the byte order may be set, so fragments with inline QoS or with a key payload are
        // left to the walk.
        if (recvSize > 56 && b[20] == DATA_FRAG && (b[21] & 0x0F) == 0x01) {
            return SHAPE_FRAG;
        }
    }
    // A leading INFO_TS takes 12 bytes and moves each offset and each limit by that much: 20
    // becomes 32, 26 becomes 38, 44 becomes 56 and 56 becomes 68.
    if (firstLength > 33 && b[20] == INFO_TS) {
        if (recvSize > 56 && b[32] == DATA && dataFlags(b[33]) && standardOffset(38)) {
            return SHAPE_TS_DATA;
        }
        if (recvSize > 68 && b[32] == DATA_FRAG && (b[33] & 0x0F) == 0x01) {
            return SHAPE_TS_FRAG;
        }
    }
    return SHAPE_NONE;
}

// One row per shape, so that takeShape can treat the four alike and differ only in sizes, return
// codes and trace numbers.
struct ShapeInfo {
    const char* name;
    // For DATA this includes the 4-byte encapsulation header (44 + 4 = 48). For DATA_FRAG it stops
    // at the fixed fields (56), because only the first fragment carries that header.
    QN_UINT32 copySize;
    // Returned when the copy fails; one less is returned for an unknown protocol word. The rows
    // use -1, -3, -5 and -7, so the codes -1 to -8 stay distinct and -9 is left for the general
    // header failure in receive.
    QN_INT32 readCode;
    // Numbers for the debug filter, one for each point in takeShape. encapDump is 0 for the DATA
    // rows, as only fragments read the encapsulation header separately.
    unsigned directTrace, handTrace, finishTrace, readDump, protocolDump, encapDump;
};

// Indexed by Shape, so the rows must stay in the order of that enum. The first one is a filler for
// SHAPE_NONE, which receive does not pass on.
const ShapeInfo kShapes[] = {
    {"", 0, 0, 0, 0, 0, 0, 0, 0},
    {"RTPSMsgDATAPattern", 48, -1, 279, 280, 281, 277, 278, 0},
    {"RTPSMsgTSDATAPattern", 60, -3, 284, 285, 286, 282, 283, 0},
    {"RTPSMsgDATAFragPattern", 56, -5, 290, 291, 292, 287, 289, 288},
    {"RTPSMsgTSDATAFragPattern", 68, -7, 296, 297, 298, 293, 295, 294},
};

// Tells receive how to go on: return the result, walk the submessages behind the one handled, or
// start again from the message header on the general path.
enum FastResult { FAST_DONE, FAST_WALK_ON, FAST_NOT_TAKEN };

// Handles the leading DATA or DATA_FRAG with a single copy instead of parsing field by field.
// Checks come first and without the participant lock; the receiver state is filled next, and only
// then is the lock taken and the payload handed over with the chain standing right behind the
// fields read.
FastResult takeShape(RecvMessage& m, Shape shape, QN_UINT32 recvBufOrder, bool isBatchEnd, const DDS_Time_t& now,
                     QN_INT32* result)
{
    DomainParticipantNetRecvThread* t = m.thread;
    DomainParticipantImpl* dp = m.dp;
    const ShapeInfo& info = kShapes[shape];
    const bool withTs = shape == SHAPE_TS_DATA || shape == SHAPE_TS_FRAG;
    const bool isFrag = shape == SHAPE_FRAG || shape == SHAPE_TS_FRAG;
    // The target is the header inside the thread's own pattern, so no two receive threads write to
    // the same record and nothing is allocated for it.
    void* pattern = shape == SHAPE_DATA      ? (void*)&t->m_msgDataPattern.header
                    : shape == SHAPE_TS_DATA ? (void*)&t->m_msgTSDataPattern.header
                    : shape == SHAPE_FRAG    ? (void*)&t->m_msgDataFragPattern.header
                                             : (void*)&t->m_msgTSDataFragPattern.header;
    // Reads through the chain and moves its position on, so afterwards it stands at byte copySize
    // of the message.
    const QN_INT32 rc = MessageBlockReadData(m.first(), pattern, info.copySize);
    if (rc != 0) {
        DP_LOG(QNLOG_ERROR, "domainId(%u) participant(%s) deserialize %s from srcAddr(%s) failed(%d).", dp->m_domainId,
               GuidPrefixToString(&dp->m_prefix), info.name, QNNetSocksAddrToString(m.srcAddr), rc);
        dumpPacket(m, info.readDump);
        noteMalformed(dp);
        *result = info.readCode;
        return FAST_DONE;
    }
    const RTPSMsgHeader* header = (const RTPSMsgHeader*)pattern;
    // Points into the pattern just copied. It relies on the INFO_TS lying directly behind the
    // header there, as the asserts on the TS patterns require.
    const InfoTimeStamp* ts = withTs ? (const InfoTimeStamp*)((const char*)pattern + RTPS_MSG_HEADER_SIZE) : NULL;
    const QN_UINT32 subStart = withTs ? RTPS_MSG_HEADER_SIZE + INFOTS_MSG_SIZE : RTPS_MSG_HEADER_SIZE;
    Data* data = NULL;
    DataFrag* frag = NULL;
    QN_UINT32 fullLength;
    // Counts the bytes consumed so far. dataEnd compares it with the stated length, so a
    // submessage claiming to be shorter than what was read from it is not handed over.
    QN_UINT64 fieldsEnd = info.copySize;
    if (isFrag) {
        frag = shape == SHAPE_FRAG ? &t->m_msgDataFragPattern.dataFragMsg : &t->m_msgTSDataFragPattern.dataFragMsg;
        // The shape admits no inline QoS. The record is reused from one message to the next, so
        // its list is set to empty here.
        ParameterListInit(&frag->m_inlineQos);
        fullLength = frag->m_header.m_submessageLength;
        // Fragments are numbered from 1, and only the first begins with the encapsulation header.
        // In later ones the bytes at this place are already sample data and must stay in the
        // payload.
        if (frag->m_startFragNum == 1) {
            const QN_INT32 erc = SerializedDataHeaderDeserialize(&frag->m_dataInfo, m.first());
            if (erc != 0) {
                // As in the walk: a first fragment without its encapsulation
                // header is not handed over.
                DP_LOG(QNLOG_ERROR,
                       "domainId(%u) participant(%s) deserialize SerializedDataHeader from srcAddr(%s) of DATAFRAG "
                       "failed(%d).",
                       dp->m_domainId, GuidPrefixToString(&dp->m_prefix), QNNetSocksAddrToString(m.srcAddr), erc);
                dumpPacket(m, info.encapDump);
                noteMalformed(dp);
                *result = erc;
                return FAST_DONE;
            }
            // The encapsulation header just read is 4 bytes long, so a first fragment must state a
            // length reaching at least to byte 60, or 72 with an INFO_TS.
            fieldsEnd += 4;
        }
    } else {
        data = shape == SHAPE_DATA ? &t->m_msgDataPattern.dataMsg : &t->m_msgTSDataPattern.dataMsg;
        ParameterListInit(&data->m_inlineQos);
        fullLength = dataFullLength(*data, header->m_vendorId);
    }
    // Tested after the copy because the protocol word is taken from the pattern. Nothing has been
    // handed over and no lock taken up to here, so a foreign datagram of a matching form leaves no
    // trace beyond the count.
    if (!isKnownProtocol(header->m_protocol)) {
        noteNonRtps(m, header->m_protocol, false);
        dumpPacket(m, info.protocolDump);
        *result = info.readCode - 1;
        return FAST_DONE;
    }
    QN_UINT32 end = 0;
    if (!dataEnd(subStart, fullLength, fieldsEnd, m.recvSize, &end)) {
        // Shorter than its own fields: the walk reports it.
        positionChain(m.first(), 0);
        return FAST_NOT_TAKEN;
    }

    RTPSReceiver& r = t->m_receiver;
    r.m_recvLocator = m.recvLoc;
    r.m_recvBufOrder = recvBufOrder;
    r.m_isBatchEnd = isBatchEnd;
    r.m_header = *header;
    // Without an INFO_DST a message is meant for whoever received it, so the destination starts as
    // the local prefix. None of the four shapes contains an INFO_DST; a later one in the same
    // message is dealt with in walk.
    r.m_destGuidPrefix = r.m_localPrefix;
    r.m_isLastSubMsg = false;
    // Cleared before the INFO_TS is applied. In the other order the message's own timestamp would
    // be lost, and without clearing it a sample could carry the timestamp of an earlier message.
    r.m_haveTimestamp = false;
    if (ts != NULL) {
        RTPSReceiverRecvInfoTimeStampMsg(&r, ts);
    }
    r.m_receivedTimeStamp = now;
    r.m_headerBlock = m.first();
    // Tells the readers where the payload stops. With length 0, or with a length past the end,
    // this is recvSize.
    r.m_nextMsgOffset = end;

    // Taken only now, after parsing: the liveliness assertion, the counters and the lookup of
    // matched readers below run under it.
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNSpdpAssertRemoteParticipantLiveliness(dp->m_spdp, &r);
    m.livelinessAsserted = true;
    if (withTs) {
        countRecv(dp, RTPS_MSG_INFO_TS);
    }
    countRecv(dp, isFrag ? RTPS_MSG_DATA_FRAG : RTPS_MSG_DATA);
    const EntityId_t& writerId = isFrag ? frag->m_writerId : data->m_writerId;
    // For a reader with its own locator the sender's identity is built here, as the matching in
    // DomainParticipantOnDataReceived, which would build it, is bypassed.
    const GUID_t srcId = guidOf(r.m_header.m_guidPrefix, writerId);
    bool left = false;
    if (m.directReader != NULL) {
        DP_TRACE(dp, info.directTrace, "domainId(%d) dp(%s) directToReader(%s) process %s to guid(%s) receiver(%s)",
                 (int)dp->m_domainId, GuidPrefixToString(&dp->m_prefix), GuidToString(&m.directReader->m_guid),
                 info.name, GuidToString2(&srcId), RTPSReceiverToString(&r));
        *result = feedDirect(dp, m.directReader, false, &left, [&](DataReaderImpl* dr) {
            return isFrag ? DataReaderImplOnDataFragReceived(dr, &srcId, frag, m.first(), &r)
                          : DataReaderImplOnDataReceivedRapid(dr, srcId, *data, m.first(), r);
        });
    } else {
        DP_TRACE(dp, info.handTrace, "domainId(%d) dp(%s) process %s data receiver(%s)", (int)dp->m_domainId,
                 GuidPrefixToString(&dp->m_prefix), info.name, RTPSReceiverToString(&r));
        *result = isFrag ? DomainParticipantOnDataFragReceived(dp, frag, m.first(), &r)
                         : DomainParticipantOnDataReceived(dp, *data, r, m.first());
    }
    // feedDirect may have let the lock go and not taken it back; a second release would be one too
    // many.
    if (!left) {
        QNThreadMutexRelease(&dp->m_dpRscLock);
    }
    // Readers may have left the chain anywhere inside the payload, so it is set to the computed
    // end and not moved on from where they stopped.
    const bool remains = positionChain(m.first(), end);
    const MessageBlock* cur = currentBlock(m.first());
    DP_TRACE(dp, info.finishTrace,
             "domainId(%d) dp(%s) process %s finish with subMsgLen(%u) curMsgPtr->m_rdPtr(%u) recvSize(%u).",
             (int)dp->m_domainId, GuidPrefixToString(&dp->m_prefix), info.name,
             isFrag ? (QN_UINT32)frag->m_header.m_submessageLength : fullLength + 4, cur == NULL ? 0 : cur->m_rdPtr,
             m.recvSize);
    // Length 0 claims the rest of the message. Otherwise the walk goes on only if bytes remain,
    // for example a HEARTBEAT sent behind the DATA.
    if (fullLength == 0 || !remains) {
        return FAST_DONE;
    }
    return FAST_WALK_ON;
}

// ---- the walk ----

void walkFailed(RecvMessage& m, const char* kind, QN_INT32 rc)
{
    DP_LOG(QNLOG_ERROR, "domainId(%u) participant(%s) deserialize %s from srcAddr(%s) failed(%d).", m.dp->m_domainId,
           GuidPrefixToString(&m.dp->m_prefix), kind, QNNetSocksAddrToString(m.srcAddr), rc);
}

// Stops the walk and drops the rest of the message: writer lock, then the
// participant lock.
QN_INT32 leaveWalk(RecvMessage& m, QN_INT32 result)
{
    // The writer lock was taken while the participant lock was held, so it is given back first.
    releaseOwnedWriter(m.thread);
    QNThreadMutexRelease(&m.dp->m_dpRscLock);
    return result;
}

// Writes a received INFO record in its text form. The printing function is passed in, so the lock
// and the debug condition are handled in one place for the four kinds.
void dumpInfo(RecvMessage& m, unsigned traceNo, const char* what, void (*dump)(const void*), const void* record)
{
    if (QNLogEntityDebugWanted() && QNLogVerifyDebugCondition(traceNo, kTopic, &m.dp->m_debugGuid)) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ADMIN_INFO, &m.dp->m_debugGuid, kTopic, traceNo, __FILE__, __FUNCTION__, __LINE__,
                       "domainId(%u) participant(%s) %s\n", m.dp->m_domainId, GuidPrefixToString(&m.dp->m_prefix),
                       what);
        dump(record);
        QNLogReleaseLock();
    }
}

// This and the three functions below give the typed print functions the one signature dumpInfo
// takes. The record passed must be of the matching type, as the cast does not check it.
void dumpTs(const void* r)
{
    InfoTimeStampPrintData((const InfoTimeStamp*)r);
}
void dumpSrc(const void* r)
{
    InfoSourcePrintData((const InfoSource*)r);
}
void dumpDst(const void* r)
{
    InfoDestinationPrintData((const InfoDestination*)r);
}
void dumpReply(const void* r)
{
    InfoReplyPrintData((const InfoReply*)r);
}

// Goes through the submessages from the chain's present position. Expects the receiver state to be
// filled by prepareReceiver or takeShape. The participant lock is held throughout, except while
// feedDirect, forEachReader or rtpxAnnouncement let it go. result comes in from the fast shape and
// is returned unchanged when no later submessage sets it.
QN_INT32 walk(RecvMessage& m, QN_INT32 result)
{
    DomainParticipantNetRecvThread* t = m.thread;
    DomainParticipantImpl* dp = m.dp;
    RTPSReceiver& r = t->m_receiver;
    MessageBlock* first = m.first();
    bool bufferIsgood = true;
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    // Done once for each message and under the lock, whichever of the two paths the message took.
    if (!m.livelinessAsserted) {
        QNSpdpAssertRemoteParticipantLiveliness(dp->m_spdp, &r);
    }
    // The chain, not only its current block, must hold more than a header:
    // with two buffers a submessage may start near the first one's end.
    while (bufferIsgood && MessageBlockTotalLength(first) > SUBMSG_HEADER_LEN) {
        SubmessageHeader sh;
        if (!SubmessageHeaderGetFromBuffer(&sh, first)) {
            const MessageBlock* cur = currentBlock(first);
            DP_LOG(QNLOG_ERROR, "domainId(%d) participant(%s) get submessage header from buffer(%u %u) from srcAddr(%s) failed.",
                   (int)dp->m_domainId, GuidPrefixToString(&dp->m_prefix), cur == NULL ? 0 : cur->m_rdPtr,
                   cur == NULL ? 0 : cur->m_wrPtr, QNNetSocksAddrToString(m.srcAddr));
            // Ends the walk and, through the test after the loop, has the whole packet dumped if
            // tracing asks for it.
            bufferIsgood = false;
            break;
        }
        // Taken before the submessage is parsed. The bounds below are reckoned from this start,
        // not from the place where a parser or a reader leaves the chain.
        const QN_UINT64 subStart = MessageBlockGetRdPtr(first);
        // A first value from the 16-bit length field. DATA replaces it with the full length, which
        // may be larger.
        QN_UINT64 next = subStart + SUBMSG_HEADER_LEN + sh.m_submessageLength;
        bool endOfData = false;
        QN_INT32 rc = 0;
        switch (sh.m_msgKind) {
        case PAD:
            // Nothing to do: the common step after the switch skips it by its length.
            break;
        case ACKNACK:
            // A nonzero rc ends the message after the switch, for this kind and the others alike.
            // result is a different thing: it holds the handler's answer and does not stop the
            // walk.
            if ((rc = AckNackDeserialize(&t->m_ackNack, first)) != 0) {
                walkFailed(m, "ACKNACK", rc);
                break;
            }
            countRecv(dp, RTPS_MSG_ACKNACK);
            // No releaseOwnedWriter before this call, unlike for data and heartbeats. When several
            // ACKNACK or NACK_FRAG submessages address the same writer, its lock is taken once for
            // all of them.
            result = DomainParticipantOnAckNackReceived(t, &t->m_ackNack, &r);
            break;
        case HEARTBEAT:
            if ((rc = HBDeserialize(&t->m_hbMsg, first)) != 0) {
                walkFailed(m, "HEARTBEAT", rc);
                break;
            }
            countRecv(dp, RTPS_MSG_HEARTBEAT);
            // The readers may be fed with the participant lock let go, so the writer lock kept
            // from an earlier ACKNACK must not still be held.
            releaseOwnedWriter(t);
            result = DomainParticipantOnHeartbeatReceived(dp, &t->m_hbMsg, &r, t, false);
            break;
        case HEARTBEAT_BATCH:
            if ((rc = HBDeserializeFromHBBatchBuffer(&t->m_hbMsg, first)) != 0) {
                walkFailed(m, "HEARTBEAT_BATCH", rc);
                break;
            }
            countRecv(dp, RTPS_MSG_HEARTBEAT_BATCH);
            releaseOwnedWriter(t);
            // Parsed into the same record as a plain HEARTBEAT and sent to the same handler. The
            // last argument tells the readers which of the two forms it came from.
            result = DomainParticipantOnHeartbeatReceived(dp, &t->m_hbMsg, &r, t, true);
            break;
        case GAP:
            if ((rc = GapDeserialize(&t->m_gapMsg, first)) != 0) {
                walkFailed(m, "GAP", rc);
                break;
            }
            countRecv(dp, RTPS_MSG_GAP);
            releaseOwnedWriter(t);  // a first word matches endpoints under the builtin publisher's lock
            result = DomainParticipantOnGapReceived(dp, &t->m_gapMsg, &r);
            break;
        case INFO_TS:
            if ((rc = InfoTsDeserialize(&t->m_infoTs, first)) != 0) {
                walkFailed(m, "INFO_TS", rc);
                break;
            }
            countRecv(dp, RTPS_MSG_INFO_TS);
            // The time stays in the receiver state and applies to the data submessages that
            // follow, so the order of submessages in the message matters.
            RTPSReceiverRecvInfoTimeStampMsg(&r, &t->m_infoTs);
            dumpInfo(m, 305, "received INFO_TS", dumpTs, &t->m_infoTs);
            break;
        case INFO_SRC:
            if ((rc = InfoSrcDeserialize(&t->m_infoSrc, first)) != 0) {
                walkFailed(m, "INFO_SRC", rc);
                break;
            }
            countRecv(dp, RTPS_MSG_INFO_SRC);
            // From here on the receiver state may name another source, and the handlers take the
            // sender's prefix from that state.
            RTPSReceiverRecvInfoSource(&r, &t->m_infoSrc);
            dumpInfo(m, 306, "received INFO_SOURCE", dumpSrc, &t->m_infoSrc);
            break;
        case INFO_REPLY_IP4:
            // Counted and then skipped by its length; the contents are not used.
            countRecv(dp, RTPS_MSG_INFO_REPLY_IP4);
            break;
        case INFO_DST:
            if ((rc = InfoDstDeserialize(&t->m_infoDst, first)) != 0) {
                walkFailed(m, "INFO_DST", rc);
                break;
            }
            countRecv(dp, RTPS_MSG_INFO_DST);
            // The rest of the message is for the named participant. Our own prefix and the unknown
            // one, which addresses everybody, go on; with any other the walk ends at once and
            // returns 0, since a message for a neighbour is no error.
            if (GuidPrefixCompare(&t->m_infoDst.m_prefix, &dp->m_prefix) != 0 &&
                GuidPrefixCompare(&t->m_infoDst.m_prefix, &GUIDPREFIX_UNKNOWN_VALUE) != 0) {
                releaseOwnedWriter(t);
                dumpInfo(m, 307, "ignore received INFO_DST", dumpDst, &t->m_infoDst);
                QNThreadMutexRelease(&dp->m_dpRscLock);
                return 0;
            }
            // Makes the prefix the destination for the submessages behind it. The handlers combine
            // it with the entity ids to find the addressed readers or writers.
            RTPSReceiverRecvInfoDst(&r, &t->m_infoDst);
            dumpInfo(m, 308, "received INFO_DST", dumpDst, &t->m_infoDst);
            break;
        case INFO_REPLY:
            if ((rc = InfoReplyDeserialize(&t->m_infoReply, first)) != 0) {
                walkFailed(m, "INFO_REPLY", rc);
                break;
            }
            countRecv(dp, RTPS_MSG_INFO_REPLY);
            RTPSReceiverRecvInfoReply(&r, &t->m_infoReply);
            dumpInfo(m, 309, "received INFO_REPLY", dumpReply, &t->m_infoReply);
            break;
        case NACK_FRAG:
            if ((rc = NackFragDeserialize(&t->m_nackFrag, first)) != 0) {
                walkFailed(m, "NACKFRAG", rc);
                break;
            }
            countRecv(dp, RTPS_MSG_NACK_FRAG);
            // True when the bytes behind this submessage cannot hold another NACK_FRAG. The flag
            // reaches the writer together with the fragment request.
            r.m_isLastSubMsg = next + NACKFRAG_MINSIZE >= m.recvSize;
            result = DomainParticipantOnNackFragReceived(t, &t->m_nackFrag, &r);
            break;
        case HEARTBEAT_FRAG:
            // Counted and then skipped by its length; no reader is told of it.
            countRecv(dp, RTPS_MSG_HEARTBEAT_FRAG);
            break;
        case DATA: {
            if ((rc = DataDeserialize(&t->m_dataMsg, first)) != 0) {
                walkFailed(m, "DATA", rc);
                break;
            }
            countRecv(dp, RTPS_MSG_DATA);
            const QN_UINT32 fullLength = dataFullLength(t->m_dataMsg, r.m_header.m_vendorId);
            // Corrects the earlier value. For a DATA of 65552 bytes the 16-bit field alone would
            // place the next submessage in the middle of the payload.
            next = subStart + SUBMSG_HEADER_LEN + fullLength;
            QN_UINT32 end = 0;
            // The read position now stands behind the parsed fields, inline QoS included, so a
            // length that ends before it contradicts the content and the message is dropped as
            // malformed.
            if (!dataEnd(subStart, fullLength, MessageBlockGetRdPtr(first), m.recvSize, &end)) {
                rc = -1;
                walkFailed(m, "DATA", rc);
                break;
            }
            r.m_nextMsgOffset = end;
            // Needed besides next: with length 0 next points just behind the submessage header,
            // and without this flag the payload would be walked as if it were submessages.
            endOfData = fullLength == 0;
            DP_TRACE(dp, 302, "domainId(%u) participant(%s) recv data with extraFlags(%u %u) set nextOffset(%llu)",
                     dp->m_domainId, GuidPrefixToString(&dp->m_prefix), t->m_dataMsg.m_extraFlags[0],
                     t->m_dataMsg.m_extraFlags[1], (unsigned long long)next);
            if (m.directReader != NULL) {
                const GUID_t srcId = guidOf(r.m_header.m_guidPrefix, t->m_dataMsg.m_writerId);
                DP_TRACE(dp, 303, "domainId(%d) dp(%s) directToReader(%s) process DATA to guid(%s) receiver(%s)",
                         (int)dp->m_domainId, GuidPrefixToString(&dp->m_prefix),
                         GuidToString(&m.directReader->m_guid), GuidToString2(&srcId), RTPSReceiverToString(&r));
                releaseOwnedWriter(t);
                bool left = false;
                // The lock has to be held again on return, since the loop goes on to the next
                // submessage; hence retake is true.
                result = feedDirect(dp, m.directReader, true, &left, [&](DataReaderImpl* dr) {
                    return DataReaderImplOnDataReceivedRapid(dr, srcId, t->m_dataMsg, first, r);
                });
            } else {
                releaseOwnedWriter(t);
                result = DomainParticipantOnDataReceived(dp, t->m_dataMsg, r, first);
            }
            break;
        }
        case DATA_FRAG: {
            if ((rc = DataFragDeserialize(&t->m_dataFrag, first)) != 0) {
                walkFailed(m, "DATAFRAG", rc);
                break;
            }
            // Only fragment 1 starts with the encapsulation header. The parse is the second half
            // of the condition, so it is not tried for the others and rc stays 0 for them.
            if (t->m_dataFrag.m_startFragNum == 1 &&
                (rc = SerializedDataHeaderDeserialize(&t->m_dataFrag.m_dataInfo, first)) != 0) {
                DP_LOG(QNLOG_ERROR,
                       "domainId(%u) participant(%s) deserialize SerializedDataHeader from srcAddr(%s) of DATAFRAG "
                       "failed(%d).",
                       dp->m_domainId, GuidPrefixToString(&dp->m_prefix), QNNetSocksAddrToString(m.srcAddr), rc);
                dumpPacket(m, 310);
                break;
            }
            countRecv(dp, RTPS_MSG_DATA_FRAG);
            QN_UINT32 end = 0;
            // The 16-bit length is used as it is; the extension through the extra-flags bytes
            // applies to DATA alone.
            if (!dataEnd(subStart, sh.m_submessageLength, MessageBlockGetRdPtr(first), m.recvSize, &end)) {
                rc = -1;
                walkFailed(m, "DATAFRAG", rc);
                break;
            }
            r.m_nextMsgOffset = end;
            if (m.directReader != NULL) {
                const GUID_t srcId = guidOf(r.m_header.m_guidPrefix, t->m_dataFrag.m_writerId);
                releaseOwnedWriter(t);
                bool left = false;
                result = feedDirect(dp, m.directReader, true, &left, [&](DataReaderImpl* dr) {
                    return DataReaderImplOnDataFragReceived(dr, &srcId, &t->m_dataFrag, first, &r);
                });
            } else {
                releaseOwnedWriter(t);
                result = DomainParticipantOnDataFragReceived(dp, &t->m_dataFrag, first, &r);
            }
            if (sh.m_submessageLength == 0) {
                DP_TRACE(dp, 311, "domainId(%d) dp(%s) received DATA_FRAG with length == 0 from(%s) ignore following submsg",
                         (int)dp->m_domainId, GuidPrefixToString(&dp->m_prefix), QNNetSocksAddrToString(m.srcAddr));
                // With length 0 the fragment takes up the rest of the message. The flag stops the
                // loop here; rc is still 0, so the message is not counted as malformed.
                bufferIsgood = false;
            }
            break;
        }
        case DATA_BATCH: {
            // The batch is parsed with the participant's memory pool at hand, unlike the
            // submessages of fixed form, which fit into the thread's record.
            if ((rc = DataBatchDeserialize(&t->m_dataBatchMsg, first, dp->m_memPool)) != 0) {
                walkFailed(m, "DATA_BATCH", rc);
                break;
            }
            countRecv(dp, RTPS_MSG_DATA_BATCH);
            QN_UINT32 end = 0;
            if (!dataEnd(subStart, sh.m_submessageLength, MessageBlockGetRdPtr(first), m.recvSize, &end)) {
                rc = -1;
                walkFailed(m, "DATA_BATCH", rc);
                break;
            }
            r.m_nextMsgOffset = end;
            releaseOwnedWriter(t);
            result = DomainParticipantOnDataBatchReceived(dp, &t->m_dataBatchMsg, first, &r);
            if (sh.m_submessageLength == 0) {
                DP_TRACE(dp, 304, "domainId(%d) dp(%s) received DATA_BATCH with length == 0 from(%s) ignore following submsg",
                         (int)dp->m_domainId, GuidPrefixToString(&dp->m_prefix), QNNetSocksAddrToString(m.srcAddr));
                // As with DATA_FRAG, nothing can follow a batch that runs to the end of the
                // message.
                bufferIsgood = false;
            }
            break;
        }
        case INFO_NTP:
            if ((rc = InfoNTPDeserialize(&t->m_infoNTP, first)) != 0) {
                walkFailed(m, "INFO_NTP", rc);
                break;
            }
            // Goes to participant discovery and not to a reader or writer; it has no counter of
            // its own here.
            QNSpdpProcessNTPSubMessage(dp->m_spdp, &r, &t->m_infoNTP);
            break;
        default: {
            countRecv(dp, RTPS_MSG_UNKNOWN_SUBMSGKIND);
            const bool fromUs = memcmp(&r.m_header.m_vendorId, &VENDORID_QN, sizeof(VendorId_t)) == 0;
            // In RTPS the kinds from 0x80 on are left to the vendors. Another vendor's private
            // kind is expected and is not logged, while an unknown standard kind, or any unknown
            // one carrying our own vendor id, is worth a warning.
            if (fromUs || sh.m_msgKind < 0x80) {
                const MessageBlock* cur = currentBlock(first);
                DP_LOG(QNLOG_WARNING,
                       "domain(%u) participant(%s) received unknown submessage(%d) MessageBlockLength(%d) recvSize(%d)",
                       dp->m_domainId, GuidPrefixToString(&dp->m_prefix), sh.m_msgKind,
                       cur == NULL ? 0 : (int)(cur->m_wrPtr - cur->m_rdPtr), (int)m.recvSize);
            }
            dumpPacket(m, 312);
            // The setting drops the whole rest of the message. Without it the unknown submessage
            // is skipped by its length and the walk goes on, as RTPS allows for newer kinds.
            if (g_qnddsSysConfig.m_ignore_unknown_submessage) {
                return leaveWalk(m, 0);
            }
            break;
        }
        }
        // When a submessage could not be parsed, the message ends here: the code of the failed
        // parse becomes the result, and submessages already handled stay handled.
        if (rc != 0) {
            result = rc;
            bufferIsgood = false;
            noteMalformed(dp);
            break;
        }
        // Absolute positioning makes up for handlers that read too little or too much. A next
        // beyond the end is clamped and reported as nothing left, which is the normal way out of
        // the loop.
        if (!positionChain(first, next)) {
            const MessageBlock* cur = currentBlock(first);
            DP_TRACE(dp, 313, "domainId(%u) participant(%s) process packet rdPtr(%u) wrPtr(%u) finish.",
                     dp->m_domainId, GuidPrefixToString(&dp->m_prefix), cur == NULL ? 0 : cur->m_rdPtr,
                     cur == NULL ? 0 : cur->m_wrPtr);
            break;
        }
        if (endOfData) {
            DP_TRACE(dp, 314, "domainId(%u) participant(%s) process data subMsg with subMsgLen(0) packet finish.",
                     dp->m_domainId, GuidPrefixToString(&dp->m_prefix));
            break;
        }
    }
    // Each way out of the walk gives the writer lock back, so the thread does not keep a publisher
    // locked while it waits for the next message.
    releaseOwnedWriter(t);
    if (!bufferIsgood) {
        dumpPacket(m, 315);
    }
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return result;
}

// Checks the buffers, lays the two blocks over them and picks the path: a fast shape if the first
// bytes match one, else the general header parse followed by walk. Failures before a message is
// recognised return 0 or a negative code; the counters tell them apart.
QN_INT32 receive(QNNetLocator* recvLoc, QN_UINT32 recvBufOrder, bool isBatchEnd, QNNetBuf* buffers,
                 QN_UINT32 bufCount, QN_UINT32 recvSize, QNNetSocksAddr* srcAddr, void* param)
{
    DomainParticipantNetRecvThread* t = static_cast<DomainParticipantNetRecvThread*>(param);
    // A thread without an owner has no participant to deliver to, so the message is ignored.
    if (t == NULL || t->m_owner == NULL) {
        return 0;
    }
    RecvMessage m;
    m.thread = t;
    m.dp = t->m_owner;
    m.recvLoc = recvLoc;
    m.buffers = buffers;
    m.bufCount = bufCount;
    m.recvSize = recvSize;
    m.srcAddr = srcAddr;
    m.directReader = NULL;
    m.livelinessAsserted = false;
    DomainParticipantImpl* dp = m.dp;

    if (QNLogEntityDebugWanted() && QNLogVerifyDebugCondition(275, kTopic, &dp->m_debugGuid)) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ADMIN_INFO, &dp->m_debugGuid, kTopic, 275, __FILE__, __FUNCTION__, __LINE__,
                       "domainId(%d) dp(%s) received data(%s) bufCount(%u) recvSize(%u) on locator(%s) from(%s)",
                       (int)dp->m_domainId, GuidPrefixToString(&dp->m_prefix),
                       QNNetBufToString(buffers, bufCount <= 2 ? bufCount : 0), bufCount, recvSize,
                       QNNetLocatorToString(recvLoc), QNNetSocksAddrToString(srcAddr));
        QNLogReleaseLock();
    }
    if (QNLogEntityDebugWanted() && QNLogVerifyDebugCondition(276, kTopic, &dp->m_debugGuid)) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ADMIN_INFO, &dp->m_debugGuid, kTopic, 276, __FILE__, __FUNCTION__, __LINE__,
                       "recvSize(%u) detail packet:\n", recvSize);
        // More than two buffers are not supported, so none of them is printed; the check that
        // refuses them comes just below.
        QNNetBufToStringDetails(buffers, bufCount <= 2 ? bufCount : 0, recvSize);
        QNLogReleaseLock();
    }
    if (bufCount > 2 || buffers == NULL || bufCount == 0) {
        return 0;
    }
    // Too short for the protocol word to be judged from a complete header, so it counts as
    // non-RTPS and not as malformed.
    if (recvSize < RTPS_MSG_HEADER_SIZE) {
        noteNonRtps(m, 0, true);
        return 0;
    }
    // The buffers must hold the bytes said to be there.
    const QN_UINT32 firstLength = bufCount == 1 || recvSize <= buffers[0].length ? recvSize : buffers[0].length;
    // Example: 100 bytes in buffers of 64 and 64 give a first part of 64 and need 36 from the
    // second. One buffer of 64 for 100 bytes is refused, because firstLength is then 100 and
    // exceeds its length.
    if (buffers[0].content == NULL || buffers[0].length < firstLength ||
        (firstLength < recvSize && (buffers[1].content == NULL || buffers[1].length < recvSize - firstLength))) {
        noteMalformed(dp);
        return 0;
    }
    // With a single buffer 1 % 1 is 0, so buffers[1], which does not exist then, is not touched.
    // The second block then has length 0 and is not chained.
    MessageBlockInit(&m.blocks[1], buffers[1 % bufCount].content, recvSize - firstLength, NULL, false);
    // The write pointer marks how many bytes are valid. The data is already there, so it is set to
    // the full length by hand.
    m.blocks[1].m_wrPtr = recvSize - firstLength;
    MessageBlockInit(&m.blocks[0], buffers[0].content, firstLength, firstLength < recvSize ? &m.blocks[1] : NULL,
                     false);
    m.blocks[0].m_wrPtr = firstLength;
    // The flag in userKey says what userValue holds. Only with it set may the value be cast to a
    // reader, and data then goes to that reader without a search for matched ones.
    if (recvLoc != NULL && (recvLoc->userKey & QNNET_USERKEY_ONE_READER) != 0) {
        m.directReader = static_cast<DataReaderImpl*>(recvLoc->userValue);
    }
    // One time for the whole message, so that its samples share the same reception time however
    // long the walk takes.
    DDS_Time_t now;
    QNGetNowTime(&now);

    QN_INT32 result = 0;
    const Shape shape = findShape(reinterpret_cast<const QN_UINT8*>(buffers[0].content), firstLength, recvSize);
    if (shape != SHAPE_NONE) {
        switch (takeShape(m, shape, recvBufOrder, isBatchEnd, now, &result)) {
        case FAST_DONE:
            return result;
        case FAST_WALK_ON:
            return walk(m, result);
        // Leaves the switch and goes on below, where the header is read again from the start of
        // the chain.
        case FAST_NOT_TAKEN:
            break;
        }
    }

    RTPSMsgHeader* header = &t->m_header;
    if (!RTPSMsgHeaderDeserialize(header, m.first())) {
        // A known protocol word with a header that still fails is an error worth a line each time.
        // An unknown word is foreign traffic and goes through the limited logging.
        if (isKnownProtocol(header->m_protocol)) {
            DP_LOG(QNLOG_ERROR, "domainId(%u) participant(%s) deserialize RTPSMsgHeader from srcAddr(%s) failed(%d).",
                   dp->m_domainId, GuidPrefixToString(&dp->m_prefix), QNNetSocksAddrToString(srcAddr), 0);
        } else {
            noteNonRtps(m, header->m_protocol, false);
        }
        dumpPacket(m, 299);
        return -9;
    }
    // Sets the position explicitly to the first submessage, independent of where the header parse
    // left it.
    positionChain(m.first(), RTPS_MSG_HEADER_SIZE);
    DP_TRACE(dp, 301,
             "domainId(%u) participant(%s) deserialize protocol(%08x) version(%02x%02x) vendorId(%02x%02x) "
             "srcPrefix(%s) finish.",
             dp->m_domainId, GuidPrefixToString(&dp->m_prefix), header->m_protocol, header->m_version.major,
             header->m_version.minor, header->m_vendorId.vendorId[0], header->m_vendorId.vendorId[1],
             GuidPrefixToString2(&header->m_guidPrefix));
    prepareReceiver(m, *header, recvBufOrder, isBatchEnd, now);
    return walk(m, result);
}

}  // namespace

// Data-available listeners are called once the message has been walked and
// every core lock let go, so this thread holds up no other one while they run.
QN_INT32 QNNetRecvCallBack(QNNetLocator* recvLoc, QN_UINT32 recvBufOrder, bool isBatchEnd, QNNetBuf* buffers,
                           QN_UINT32 bufCount, QN_UINT32 recvSize, QNNetSocksAddr* srcAddr, void* param)
{
    // The deferral must begin before receive, since the readers collect their notices while they
    // are fed. The notices are called here only if this call began the deferral; otherwise they
    // are left to whoever did.
    const bool deferring = DataReaderImplDeferNotices();
    const QN_INT32 r = receive(recvLoc, recvBufOrder, isBatchEnd, buffers, bufCount, recvSize, srcAddr, param);
    if (deferring) {
        DataReaderImplCallDeferredNotices();
    }
    return r;
}

// ---- handlers ----

namespace {

// The payload's block positions, saved once and restored before each reader,
// so that every reader reads the same payload from its start.
struct PayloadState {
    // Blocks belong to the message being received. The state is kept in the blocks themselves, so
    // two of these must not be in use on the same payload at once.
    MessageBlock* payload;
    bool saved;
    // With one reader at most there is nobody to read the payload a second time, so neither saving
    // nor restoring is done. A null payload, as for heartbeats and gaps, also makes both do
    // nothing.
    PayloadState(MessageBlock* p, bool several) : payload(p), saved(several)
    {
        for (MessageBlock* b = payload; saved && b != NULL; b = b->m_cont) {
            MessageBlockBackupState(b);
        }
    }
    void restore()
    {
        for (MessageBlock* b = payload; saved && b != NULL; b = b->m_cont) {
            MessageBlockRecoveryState(b);
        }
    }
};

// Shares the trace number of the record written just before it, so both lines are switched on
// together.
void traceEndpoints(DomainParticipantImpl* dp, unsigned traceNo, const LocalEndpointNode* list)
{
    if (QNLogEntityDebugWanted() && QNLogVerifyDebugCondition(traceNo, kTopic, &dp->m_debugGuid)) {
        QNLogAquireLock();
        LocalEndpointNodePrintData(list);
        QNLogReleaseLock();
    }
}

// Feeds one reader from the start of the payload. A failure is logged and not returned, so one
// reader that refuses the sample does not keep it from the others.
template <class Call>
void feedReader(DomainParticipantImpl* dp, DataReaderImpl* reader, PayloadState& state, const char* what,
                const GUID_t& srcId, Call& call)
{
    state.restore();
    const QN_INT32 rc = call(reader);
    if (rc < 0) {
        DP_LOG(QNLOG_ERROR, "domainId(%u) participant(%s) reader(%s) process %s from(%s) failed(%d)", dp->m_domainId,
               GuidPrefixToString(&dp->m_prefix), GuidToString(&reader->m_guid), what, GuidToString2(&srcId), rc);
    }
}

// Samples go to user readers outside the participant lock when `outside`;
// the lock is held again on return.
template <class Call>
void forEachReader(DomainParticipantImpl* dp, LocalEndpointNode* list, MessageBlock* payload, const char* what,
                   const GUID_t& srcId, bool outside, Call call)
{
    // Whether there are several readers is seen from the second node, without counting the list.
    PayloadState state(payload, list != NULL && list->m_nextNode != NULL);
    // A fixed array keeps the receive path free of allocation. Of 20 matching user readers 16 are
    // pinned and fed later without the lock; the other 4 are fed at once under it.
    DataReaderImpl* pinned[kPinnedMax];
    unsigned pinnedNum = 0;
    for (LocalEndpointNode* node = list; node != NULL;) {
        // Read before m_loaned is cleared: from then on the node counts as given back and its link
        // is not to be followed.
        LocalEndpointNode* next = node->m_nextNode;
        DataReaderImpl* reader = static_cast<DataReaderImpl*>(node->m_entityImpl);
        node->m_loaned = false;
        if (outside && pinnedNum < kPinnedMax && feedsOutside(dp, reader)) {
            DataReaderImplPinDispatch(reader);
            pinned[pinnedNum++] = reader;
        } else {
            feedReader(dp, reader, state, what, srcId, call);
        }
        node = next;
    }
    if (pinnedNum == 0) {
        return;
    }
    // By now no list node is used any more, only the pinned reader pointers. This matters because
    // the endpoint lists are guarded by the lock released here.
    QNThreadMutexRelease(&dp->m_dpRscLock);
    for (unsigned i = 0; i < pinnedNum; ++i) {
        feedReader(dp, pinned[i], state, what, srcId, call);
        // Unpinned one by one right after its call, so a reader being deleted does not have to
        // wait for the rest of the round.
        DataReaderImplUnpinDispatch(pinned[i]);
    }
    QNThreadMutexAcquire(&dp->m_dpRscLock);
}

// The RTPX announcement: only its domain id goes to the domain callback.
QN_INT32 rtpxAnnouncement(DomainParticipantImpl* dp, const Data& dataMsg, MessageBlock* payload, const GUID_t& srcId)
{
    // The sample is taken from the participant's pool and goes back to it on the failure path as
    // well as after the callback.
    SPDPParticipantData* sample = SPDPParticipantDataCreateSample(dp->m_memPool, true, NULL);
    // The second byte of the encapsulation kind tells the byte order, so the sample is decoded in
    // the sender's order.
    const bool little = dataMsg.m_dataInfo.m_cdrType[1] == PL_CDR_LE[1];
    const QN_INT32 rc = sample == NULL ? -1 : SPDPParticipantDataDeserialize(sample, payload, little, NULL);
    if (rc != 0) {
        if (sample != NULL) {
            SPDPParticipantDataDestroySample(dp->m_memPool, sample, NULL);
        }
        DP_LOG(QNLOG_ERROR, "domainId(%u) participant(%s) deserialize RTPX data(p) failed(%d).", dp->m_domainId,
               GuidPrefixToString(&dp->m_prefix), rc);
        return -1;
    }
    DomainParticipantListenerImpl* listener = dp->m_listener;
    if (listener != NULL && listener->m_domainlistener != NULL) {
        // The application's callback, which may call into the participant:
        // made with this thread's hold let go, as between the readers fed
        // above, when it is the only one.
        const bool letGo = QNThreadMutexHoldsOfCaller(&dp->m_dpRscLock) == 1;
        if (letGo) {
            QNThreadMutexRelease(&dp->m_dpRscLock);
        }
        listener->m_domainlistener(dp, sample->m_dcpsData.domain_id);
        if (letGo) {
            QNThreadMutexAcquire(&dp->m_dpRscLock);
        }
        DP_TRACE(dp, 265,
                 "domainId(%u) participant(%s) process RTPX data(p) from srcId(%s) with listener(%p) "
                 "domainlistener(%p) finish.",
                 dp->m_domainId, GuidPrefixToString(&dp->m_prefix), GuidToString(&srcId), (void*)listener,
                 (void*)listener->m_domainlistener);
    }
    SPDPParticipantDataDestroySample(dp->m_memPool, sample, NULL);
    return 0;
}

// ACKNACK and NACK_FRAG: the addressed writer's publisher lock is kept by the
// thread from one feedback submessage to the next for the same writer.
template <class Call>
void forEachWriter(DomainParticipantNetRecvThread* t, LocalEndpointNode* list, const char* what,
                   const GUID_t& readerGuid, Call call)
{
    DomainParticipantImpl* dp = t->m_owner;
    for (LocalEndpointNode* node = list; node != NULL;) {
        LocalEndpointNode* next = node->m_nextNode;
        DataWriterImpl* writer = static_cast<DataWriterImpl*>(node->m_entityImpl);
        // The first submessage for a writer takes its lock and the following ones find it held. A
        // thread keeps one such lock at most: the old one is released before the new one is taken,
        // so two threads cannot each wait for the other's writer.
        if (writer != t->m_ownedMutexWriter) {
            releaseOwnedWriter(t);
            t->m_ownedMutexWriter = writer;
            if (writer->pubRscLock != NULL) {
                QNThreadMutexAcquire(writer->pubRscLock);
            }
        }
        const QN_INT32 rc = call(writer);
        if (rc < 0) {
            DP_LOG(QNLOG_ERROR, "domainId(%u) participant(%s) writer(%s) process %s from(%s) failed(%d)", dp->m_domainId,
                   GuidPrefixToString(&dp->m_prefix), GuidToString(&writer->guid), what, GuidToString2(&readerGuid),
                   rc);
        }
        // Cleared after the call, when neither the node nor the writer it names is needed any
        // longer in this round.
        node->m_loaned = false;
        node = next;
    }
}

}  // namespace

namespace {

// A remote reader's first word to our writers matches its participant's
// endpoints with ours: that takes the builtin publisher's lock, so the
// writer lock this thread keeps between feedback submessages goes first.
void matchEndpointsOfReader(DomainParticipantNetRecvThread* t, const GUID_t& reader)
{
    // Asked first because the answer is mostly needed to be no: only when endpoints are still
    // awaited is the kept writer lock given up, and an ordinary run of ACKNACKs keeps it.
    if (QNSpdpAwaitsEndpoints(t->m_owner->m_spdp, &reader)) {
        releaseOwnedWriter(t);
        QNSpdpMatchEndpointsOf(t->m_owner->m_spdp, &reader);
    }
}

}  // namespace

namespace {

// One counter for each kind of discovery drop, shared by all participants of the process. Being
// static, they start at zero.
std::atomic<uint64_t> s_drops[3];

}  // namespace

void DomainParticipantCountDiscoveryDrop(QNDiscoveryDropKind kind)
{
    // The cast turns a negative kind into a large number, so one comparison guards both ends of
    // the array.
    if ((unsigned)kind < 3) s_drops[kind].fetch_add(1, std::memory_order_relaxed);
}

void DomainParticipantDiscoveryDrops(QNDiscoveryDrops* out)
{
    if (!out) return;
    // Each counter is read on its own. While other threads count, the three values need not belong
    // to the same instant.
    out->m_participants = s_drops[QNDISCOVERY_DROP_PARTICIPANT].load(std::memory_order_relaxed);
    out->m_endpoints = s_drops[QNDISCOVERY_DROP_ENDPOINT].load(std::memory_order_relaxed);
    out->m_topics = s_drops[QNDISCOVERY_DROP_TOPIC].load(std::memory_order_relaxed);
    // The limits go out beside the counts, so a reader of the numbers can see which bound was in
    // force.
    out->m_participantBound = QNSPDP_MAX_REMOTE_PARTICIPANTS;
    out->m_endpointBound = QNSEDP_MAX_REMOTE_ENDPOINTS;
    out->m_topicBound = QNSEDP_MAX_REMOTE_TOPICS;
}

QN_INT32 DomainParticipantOnDataReceived(DomainParticipantImpl* self, const Data& dataMsg, const RTPSReceiver& receiver,
                                         MessageBlock* payload)
{
    const GUID_t srcId = guidOf(receiver.m_header.m_guidPrefix, dataMsg.m_writerId);
    // Not const, unlike in the other handlers: an announcement gets its destination replaced
    // below.
    GUID_t dstId = guidOf(receiver.m_destGuidPrefix, dataMsg.m_readerId);
    if (sameEntity(dataMsg.m_writerId, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER)) {
        // A key-only DATA(p) is a goodbye, not an announcement: straight to the reader.
        const bool isData = (dataMsg.m_header.m_subMsgFlags & DATA_FLAG_DATA) != 0;
        DP_TRACE(self, 264, "domainId(%u) participant(%s) received data(p) with dataFlag(%d) from srcId(%s)",
                 self->m_domainId, GuidPrefixToString(&self->m_prefix), (int)isData, GuidToString(&srcId));
        if (isData) {
            // Checked before the normal screening, because an RTPX announcement does not enter
            // discovery; it ends with the domain callback.
            if (receiver.m_header.m_protocol == PROTOCOL_RTPX_LITTLE_ENDIAN) {
                return rtpxAnnouncement(self, dataMsg, payload, srcId);
            }
            // Announcements are often sent to the unknown reader id. Naming the builtin
            // participant reader makes the lookup below address just that one.
            dstId.m_entityId = ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER;
            // Screened as the reader will read it: another vendor's lease as a fraction.
            VendorTimeFormScope timeForm(RTPSVendorWritesFraction(&receiver.m_header.m_vendorId));
            const QN_INT32 rc = QNSpdpPreprocessDatap(self->m_spdp, &dataMsg, payload, &srcId, &dstId);
            DP_TRACE(self, 266, "domainId(%u) participant(%s) process data(p) from srcId(%s) finish with ret(%d)",
                     self->m_domainId, GuidPrefixToString(&self->m_prefix), GuidToString(&srcId), rc);
            // Three outcomes: 0 means the announcement needs nothing more, a negative value is an
            // error, and a positive one lets it go on to the builtin reader like other data.
            if (rc == 0) {
                return 0;
            }
            if (rc < 0) {
                return -1;
            }
        }
    }
    // Must come before the lookup: if the sender's endpoints are still waiting to be matched, the
    // readers would otherwise not be found for its first sample.
    QNSpdpMatchEndpointsOf(self->m_spdp, &srcId);
    unsigned readerNum = 0;
    LocalEndpointNode* readers =
        QNSedpLoanMatchedReadersForData(self->m_sedp, &receiver, srcId, dstId, readerNum);
    DP_TRACE(self, 267, "domainId(%u) participant(%s) distribute data from srcId(%s) to readerNum(%u) readers ",
             self->m_domainId, GuidPrefixToString(&self->m_prefix), GuidToString(&srcId), readerNum);
    traceEndpoints(self, 267, readers);
    // The sample may be fed outside the participant lock. The lambda refers to the caller's
    // message and receiver state, which stay valid as forEachReader returns only after the last
    // reader.
    forEachReader(self, readers, payload, "data", srcId, true, [&](DataReaderImpl* reader) {
        return DataReaderImplOnDataReceivedRapid(reader, srcId, const_cast<Data&>(dataMsg), payload,
                                                 const_cast<RTPSReceiver&>(receiver));
    });
    return 0;
}

QN_INT32 DomainParticipantOnDataFragReceived(DomainParticipantImpl* self, const DataFrag* dataMsg,
                                             MessageBlock* payload, RTPSReceiver* receiver)
{
    const GUID_t srcId = guidOf(receiver->m_header.m_guidPrefix, dataMsg->m_writerId);
    const GUID_t dstId = guidOf(receiver->m_destGuidPrefix, dataMsg->m_readerId);
    // A fragment may be the first thing heard from a writer, so the matching comes before the
    // lookup here as well.
    QNSpdpMatchEndpointsOf(self->m_spdp, &srcId);
    unsigned readerNum = 0;
    LocalEndpointNode* readers = QNSedpLoanMatchedReadersForData(self->m_sedp, receiver, srcId, dstId, readerNum);
    DP_TRACE(self, 271, "domainId(%u) participant(%s) distribute datafrag from srcId(%s) to readerNum(%u) readers ",
             self->m_domainId, GuidPrefixToString(&self->m_prefix), GuidToString(&srcId), readerNum);
    traceEndpoints(self, 271, readers);
    // Each reader gets the same fragment and puts the sample together on its own; the payload
    // position is restored between them.
    forEachReader(self, readers, payload, "datafrag", srcId, true, [&](DataReaderImpl* reader) {
        return DataReaderImplOnDataFragReceived(reader, &srcId, dataMsg, payload, receiver);
    });
    return 0;
}

QN_INT32 DomainParticipantOnDataBatchReceived(DomainParticipantImpl* self, const DataBatch* dataMsg,
                                              MessageBlock* payload, RTPSReceiver* receiver)
{
    const GUID_t srcId = guidOf(receiver->m_header.m_guidPrefix, dataMsg->writerId);
    const GUID_t dstId = guidOf(receiver->m_destGuidPrefix, dataMsg->readerId);
    // Same order as for single samples: match the sender's endpoints, borrow the readers, then
    // feed them.
    QNSpdpMatchEndpointsOf(self->m_spdp, &srcId);
    unsigned readerNum = 0;
    LocalEndpointNode* readers = QNSedpLoanMatchedReadersForData(self->m_sedp, receiver, srcId, dstId, readerNum);
    DP_TRACE(self, 269, "domainId(%u) participant(%s) distribute databatch from srcId(%s) to readerNum(%u) readers ",
             self->m_domainId, GuidPrefixToString(&self->m_prefix), GuidToString(&srcId), readerNum);
    traceEndpoints(self, 269, readers);
    forEachReader(self, readers, payload, "databatch", srcId, true, [&](DataReaderImpl* reader) {
        return DataReaderImplOnDataBatchReceived(reader, &srcId, dataMsg, payload, receiver);
    });
    return 0;
}

QN_INT32 DomainParticipantOnHeartbeatReceived(DomainParticipantImpl* self, const Heartbeat* hbMsg,
                                              const RTPSReceiver* receiver, DomainParticipantNetRecvThread* recvThread,
                                              bool fromHeartbeatBatch)
{
    const GUID_t srcId = guidOf(receiver->m_header.m_guidPrefix, hbMsg->m_writerId);
    const GUID_t dstId = guidOf(receiver->m_destGuidPrefix, hbMsg->m_readerId);
    QNNetSocksAddr* locators = NULL;
    unsigned locatorNum = 0;
    QNNetLocator** netLocators = NULL;
    unsigned netLocatorNum = 0;
    // Handed to the reader lookup, so that it knows whether the heartbeat also asserts the
    // writer's liveliness.
    const bool liveliness = (hbMsg->m_header.m_subMsgFlags & HEARTBEAT_FLAG_LIVELINESS) != 0;
    QNSpdpMatchEndpointsOf(self->m_spdp, &srcId);
    LocalEndpointNode* readers = QNSedpLoanMatchedReaders(self->m_sedp, receiver, &srcId, &dstId, &locators,
                                                          &locatorNum, &netLocators, &netLocatorNum, liveliness);
    DP_TRACE(self, 258, "domainId(%u) participant(%s) distribute hb from srcId(%s) locators(%s) to readers ",
             self->m_domainId, GuidPrefixToString(&self->m_prefix), GuidToString(&srcId),
             QNNetSocksAddrArrayToString(locators, locatorNum));
    traceEndpoints(self, 258, readers);
    // The reply addresses are discovery's: copied, plain UDP ones let the
    // readers be fed outside the participant lock; connection-bound ones
    // (TCP) only live under it.
    const unsigned kCopied = 8;
    QNNetSocksAddr copied[kCopied];
    // Example: 3 UDP addresses and no connection-bound ones are copied and the lock may go. With 9
    // addresses, or a single connection-bound locator, the readers are fed under the lock and use
    // discovery's own arrays.
    const bool outside = netLocatorNum == 0 && locatorNum <= kCopied;
    if (outside && locatorNum != 0) {
        memcpy(static_cast<void*>(copied), locators, locatorNum * sizeof(QNNetSocksAddr));
        // Redirected before the lambda is built and used, so the readers see the copy, which lives
        // on this stack frame until the last of them has returned.
        locators = copied;
    }
    forEachReader(self, readers, NULL, "hb", srcId, outside, [&](DataReaderImpl* reader) {
        return DataReaderImplOnHeartbeatReceived(reader, &srcId, hbMsg, receiver, locators, locatorNum, netLocators,
                                                 netLocatorNum, recvThread, fromHeartbeatBatch);
    });
    return 0;
}

QN_INT32 DomainParticipantOnGapReceived(DomainParticipantImpl* self, const Gap* gapMsg, const RTPSReceiver* receiver)
{
    const GUID_t srcId = guidOf(receiver->m_header.m_guidPrefix, gapMsg->m_writerId);
    const GUID_t dstId = guidOf(receiver->m_destGuidPrefix, gapMsg->m_readerId);
    QNSpdpMatchEndpointsOf(self->m_spdp, &srcId);
    LocalEndpointNode* readers =
        QNSedpLoanMatchedReaders(self->m_sedp, receiver, &srcId, &dstId, NULL, NULL, NULL, NULL, true);
    DP_TRACE(self, 273, "domainId(%u) participant(%s) distribute gap from srcId(%s) to readers ", self->m_domainId,
             GuidPrefixToString(&self->m_prefix), GuidToString(&srcId));
    traceEndpoints(self, 273, readers);
    // Gaps are fed under the participant lock: outside is false. There is no payload, so nothing
    // is saved or restored.
    forEachReader(self, readers, NULL, "gap", srcId, false,
                  [&](DataReaderImpl* reader) { return DataReaderImplOnGapReceived(reader, &srcId, gapMsg, receiver); });
    return 0;
}

QN_INT32 DomainParticipantOnAckNackReceived(DomainParticipantNetRecvThread* self, const AckNack* ackMsg,
                                            const RTPSReceiver* receiver)
{
    DomainParticipantImpl* dp = self->m_owner;
    // The roles are reversed against data: the sender is the reader, and the destination prefix
    // belongs to our writer.
    const GUID_t readerGuid = guidOf(receiver->m_header.m_guidPrefix, ackMsg->m_readerId);
    const GUID_t writerGuid = guidOf(receiver->m_destGuidPrefix, ackMsg->m_writerId);
    // Before the writers are borrowed, since a reader not matched yet would find none and its
    // first request would be lost.
    matchEndpointsOfReader(self, readerGuid);
    LocalEndpointNode* writers = QNSedpLoanMatchedWriters(dp->m_sedp, &writerGuid, &readerGuid);
    DP_TRACE(dp, 260, "domainId(%u) participant(%s) distribute acknack from srcId(%s) to writers ", dp->m_domainId,
             GuidPrefixToString(&dp->m_prefix), GuidToString(&readerGuid));
    traceEndpoints(dp, 260, writers);
    // Only the reader's prefix is passed on beside the message, as its entity id is in the ACKNACK
    // itself.
    forEachWriter(self, writers, "acknack", readerGuid, [&](DataWriterImpl* writer) {
        return DataWriterReceiveAckNack(writer, &readerGuid.m_prefix, receiver, ackMsg);
    });
    return 0;
}

QN_INT32 DomainParticipantOnNackFragReceived(DomainParticipantNetRecvThread* self, const NackFrag* ackMsg,
                                             const RTPSReceiver* receiver)
{
    DomainParticipantImpl* dp = self->m_owner;
    const GUID_t readerGuid = guidOf(receiver->m_header.m_guidPrefix, ackMsg->m_readerId);
    const GUID_t writerGuid = guidOf(receiver->m_destGuidPrefix, ackMsg->m_writerId);
    matchEndpointsOfReader(self, readerGuid);
    LocalEndpointNode* writers = QNSedpLoanMatchedWriters(dp->m_sedp, &writerGuid, &readerGuid);
    DP_TRACE(dp, 262, "domainId(%u) participant(%s) distribute nackfrag from srcId(%s) to writers ", dp->m_domainId,
             GuidPrefixToString(&dp->m_prefix), GuidToString(&readerGuid));
    traceEndpoints(dp, 262, writers);
    forEachWriter(self, writers, "nackfrag", readerGuid, [&](DataWriterImpl* writer) {
        // m_isLastSubMsg was set by walk just before this call and is valid for this submessage
        // only.
        return DataWriterReceiveNackFrag(writer, &readerGuid.m_prefix, ackMsg, receiver->m_isLastSubMsg);
    });
    return 0;
}

QN_INT32 DomainParticipantOnBuiltinDataReceived(DomainParticipantImpl* self, const DDS_SequenceNumber_t* seqNum,
                                                void* builtinData, const DDS_InstanceHandle_t* instanceId,
                                                const GUID_t* srcId)
{
    if (QNLogEntityDebugWanted() &&
        QNLogVerifyDebugCondition(256, BUILTIN_PARTICIPANT_TOPIC_NAME, &self->m_debugGuid)) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ADMIN_INFO, &self->m_debugGuid, BUILTIN_PARTICIPANT_TOPIC_NAME, 256, __FILE__,
                       __FUNCTION__, __LINE__,
                       "self(%s) received builtin data seqNum(%d %u) builtinData(%p) instanceId(%s) srcId(%s).",
                       GuidPrefixToString(&self->m_prefix), seqNum->high, seqNum->low, builtinData,
                       InstanceHandleToString(instanceId), GuidToString(srcId));
        QNLogReleaseLock();
    }
    GUID_t entity;
    // The instance handle carries the GUID of the entity described, which may differ from srcId,
    // the writer that sent the description.
    GUIDFromDDS_InstanceHandle(&entity, instanceId);
    QN_INT32 rc = 0;
    char kind = 0;
    const EntityId_t& writer = srcId->m_entityId;
    if (sameEntity(writer, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER)) {
        kind = 'p';
        // A participant disposes only of itself.
        if (builtinData == NULL && GuidPrefixCompare(&entity.m_prefix, &srcId->m_prefix) != 0) {
            countRecv(self, RTPS_MSG_INVALID);
            DP_LOG(QNLOG_WARNING, "self(%s) drop disposal of participant(%s) sent by(%s).",
                   GuidPrefixToString(&self->m_prefix), GuidPrefixToString2(&entity.m_prefix), GuidToString(srcId));
            return 0;
        }
        rc = QNSpdpOnParticipantDataReceived(self->m_spdp, seqNum, static_cast<SPDPParticipantData*>(builtinData),
                                             &entity.m_prefix);
    } else if (sameEntity(writer, ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER)) {
        // The letter is used only in the error line at the end, where it tells the builtin topics
        // apart.
        kind = 'w';
        rc = QNSedpOnWriterDataReceived(self->m_sedp, static_cast<DiscoveredWriterData*>(builtinData), &entity);
    } else if (sameEntity(writer, ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER)) {
        kind = 'r';
        rc = QNSedpOnReaderDataReceived(self->m_sedp, static_cast<DiscoveredReaderData*>(builtinData), &entity);
    } else if (sameEntity(writer, ENTITYID_SEDP_BUILTIN_TOPIC_WRITER)) {
        kind = 't';
        rc = QNSedpOnTopicDataReceived(self->m_sedp, static_cast<DDS_TopicBuiltinTopicData*>(builtinData), &entity);
    } else if (sameEntity(writer, ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER)) {
        kind = 'm';
        // the sending writer, not the instance: only its own participant may speak for its writers
        rc = QNSedpOnMessageDataReceived(self->m_sedp, static_cast<ParticipantMessageData*>(builtinData), srcId);
    } else {
        // An unknown builtin writer is reported but returned as 0, so the caller does not take it
        // for a failed sample.
        DP_LOG(QNLOG_ERROR, "self(%s) unrecongized builtin data from srcId(%s).", GuidPrefixToString(&self->m_prefix),
               GuidToString(srcId));
        return 0;
    }
    if (rc < 0) {
        DP_LOG(QNLOG_ERROR, "self(%s) process builtin data(%c) from srcId(%s) failed(%d).",
               GuidPrefixToString(&self->m_prefix), kind, GuidToString(srcId), rc);
    }
    return rc;
}

// ---- feedback sends ----

QN_INT32 NetRecvSendMessage(DomainParticipantNetRecvThread* self, DataReaderImpl* dr, QNNetSocksAddr* locators,
                            QN_UINT32 locatorNum, QNNetLocator** netLocators, QN_UINT32 netLocatorNum,
                            MessageBlock* msg, QN_UINT32 msgNum)
{
    DomainParticipantImpl* dp = self->m_owner;
    QNNetBuf* bufs = self->m_netBufs;
    // The thread's own array serves the usual short message. Only a longer one needs the heap, and
    // the pointer comparison at the end tells whether there is something to free.
    const QN_UINT32 room = sizeof(self->m_netBufs) / sizeof(self->m_netBufs[0]);
    if (msgNum > room) {
        const unsigned bytes = (unsigned)(sizeof(QNNetBuf) * msgNum);
        bufs = static_cast<QNNetBuf*>(QNMalloc(NULL, bytes));
        if (bufs == NULL) {
            DP_LOG(QNLOG_ERROR, "QNMalloc(NULL, %u) for QNNetBuf failed.", bytes);
            return -1;
        }
    }
    // Never more buffers than the array holds, whatever the chain's length.
    QN_UINT32 count = 0;
    for (MessageBlock* b = msg; b != NULL && count < msgNum; b = b->m_cont, ++count) {
        // The buffers point into the blocks, no bytes are copied, so the message must stay
        // unchanged until the sends below have returned.
        bufs[count].content = b->m_base + b->m_rdPtr;
        bufs[count].length = b->m_wrPtr - b->m_rdPtr;
    }
    QN_INT32 result = 0;
    // dr may be null; feedback without a reader takes the general sending path, as does that of
    // builtin readers.
    const bool userReader = dr != NULL && (dr->m_guid.m_entityId.entityKind & 0xC0) == 0;
    if (userReader && dp->m_qos.gateway.kind == kSedpForwardGateway) {
        // The reader's own send locator is preferred, and the participant's default one serves
        // readers that have none.
        QNNetLocator* sendLoc = dr->m_sendLocator != NULL ? dr->m_sendLocator : dp->m_defaultSendLocator;
        for (QN_UINT32 i = 0; i < locatorNum; ++i) {
            const QNNetECode rc = QNNetSend(sendLoc, bufs, count, &locators[i], 0);
            // An unreachable network or host is an ordinary state of a peer that has gone and is
            // not reported. Other errors set the result, yet the remaining addresses are still
            // tried.
            if (rc != QNNET_SUCCEED && rc != QNNET_ENETUNREACH && rc != QNNET_EHOSTUNREACH) {
                DP_LOG(QNLOG_ERROR, "send to unicast address(0x%08x, %d) failed errno(%d).",
                       (unsigned)locators[i].sysAddr.sin_addr.s_addr, (int)locators[i].port, (int)rc);
                result = -1;
            }
        }
    } else {
        NetLocatorInfo* info = dp->m_spdp != NULL ? dp->m_spdp->m_netLocInfo : NULL;
        if (NetLocatorSendMsg(info, locators, locatorNum, bufs, count) < 0) {
            DP_LOG(QNLOG_ERROR, "send feedback data failed.");
            result = -1;
        }
        // Tried even if the first send failed, since the two lists name different destinations.
        if (NetLocatorSendMsgWNetLocators(info, netLocators, netLocatorNum, NULL, bufs, count) < 0) {
            DP_LOG(QNLOG_ERROR, "send data failed.");
            result = -1;
        }
    }
    if (bufs != self->m_netBufs) {
        QNDealloc(NULL, bufs);
    }
    return result;
}

QN_INT32 DomainParticipantImplSendMessage(DomainParticipantImpl* self, const GUID_t* writerId, MessageBlock* msg)
{
    QNNetSocksAddr* locators = NULL;
    unsigned locatorNum = 0;
    QNNetLocator** netLocators = NULL;
    unsigned netLocatorNum = 0;
    if (QNSedpGetWriterAddrs(self->m_sedp, writerId, NULL, &locators, &locatorNum, &netLocators, &netLocatorNum) <
        0) {
        DP_LOG(QNLOG_ERROR, "get writer address failed.");
        return -1;
    }
    // A writer with no matched addresses has nobody to send to, which counts as success.
    if (locatorNum == 0 && netLocatorNum == 0) {
        return 0;
    }
    QNNetBuf buf;
    // Only the unread part of this one block is sent. Unlike NetRecvSendMessage, the chain behind
    // it is not followed, so the message must lie in a single block.
    buf.content = msg->m_base + msg->m_rdPtr;
    buf.length = msg->m_wrPtr - msg->m_rdPtr;
    NetLocatorInfo* info = self->m_spdp != NULL ? self->m_spdp->m_netLocInfo : NULL;
    // The second send is skipped once the first has failed, because || stops at the first true
    // side.
    if (NetLocatorSendMsg(info, locators, locatorNum, &buf, 1) < 0 ||
        NetLocatorSendMsgWNetLocators(info, netLocators, netLocatorNum, NULL, &buf, 1) < 0) {
        DP_LOG(QNLOG_ERROR, "send data failed.");
        return -1;
    }
    return 0;
}
