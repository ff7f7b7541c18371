// One written sample (or a dispose/unregister notification) turned into the
// gather list of one RTPS message: a DATA or a chain of DATA_FRAG records.
// The payload is serialized once, straight into the history's space.
#include <string.h>

#include "DataWriterImplLog.h"
#include "DataWriterImplWire.h"
#include "DiscoveredReaderData.h"
#include "DiscoveredTopicData.h"
#include "DiscoveredWriterData.h"
#include "ParticipantMessageData.h"
#include "QNEndian.h"
#include "RemoteReaderList.h"
#include "SampleManager.h"
#include "SubmessageHeader.h"
#include "TopicImpl.h"

namespace {

using dwwire::Put16;
using dwwire::Put32;
using dwwire::ReaderIdFor;

// Header flag bits: Q is on while inline QoS follows the data header, D while a DATA record
// carries a payload. Records are reused, so DataWriterReconstructSample clears them as well as
// sets them.
const QN_UINT8 FLAG_Q = 0x02;
const QN_UINT8 FLAG_D = 0x04;

// Rounds up to a multiple of 4: 13 gives 16, 16 stays 16, 0 stays 0. The value must be at most
// 0xFFFFFFFC, since beyond that the sum wraps to 0.
inline QN_UINT32 Round4(QN_UINT32 v)
{
    return (v + 3u) & ~3u;
}

// Eight bytes, high word first. The swap works within each word and not across the two, so the
// high word leads in either byte order.
void PutSn(QN_UINT8* at, const QNSequenceNumber& sn, bool swap)
{
    Put32(at, (QN_UINT32)sn.high(), swap);
    Put32(at + 4, sn.low(), swap);
}

void PutTs(WriterSampleEx* s, const DDS_Duration_t& ts, bool swap)
{
    Put32(s->infoTsLoc.tsLoc, (QN_UINT32)ts.sec, swap);
    Put32(s->infoTsLoc.tsLoc + 4, ts.nanosec, swap);
}

/* Serializes the payload by writer kind; 0, -1 unknown kind, or the codec's failure (> 0). */
QN_INT32 SerializePayload(DataWriterImpl* dw, const void* sample, MessageBlock* chain)
{
    // The codecs get the head block of the chain. For a fragmented sample the blocks are linked,
    // so one call fills all fragments in turn.
    const bool le = dw->statistic.littleEndian;
    QN_INT32 r = 0;
    switch (dw->statistic.writerType) {
    case DWT_APPLICATION_DEFINED: {
        QNDDSTypePlugin* tp = dw->topic->m_typeInfo;
        if (tp == NULL || tp->m_serializeFunc == NULL) {
            return 1;
        }
        CDRSerializer cdr;
        CDRSerializerInitial(&cdr, chain, le);
        r = tp->m_serializeFunc(sample, &cdr, tp->m_typeSupport);
        // A codec's negative code is turned positive because the caller reads below zero as an
        // unknown writer type. A codec's -3 comes back as 3.
        return r < 0 ? -r : r;
    }
    // This kind has no codec call here and fails as a codec would: the caller gives the sample
    // back and returns 3.
    case DWT_BUILTIN_PARTICIPANT:
        return 1;
    case DWT_BUILTIN_PUBLICATIONS:
        r = DiscoveredWriterDataSerialize((const DiscoveredWriterData*)sample, chain, le, NULL);
        break;
    case DWT_BUILTIN_SUBSCRIPTIONS:
        r = DiscoveredReaderDataSerialize((const DiscoveredReaderData*)sample, chain, le, NULL);
        break;
    case DWT_BUILTIN_TOPICS:
        r = DiscoveredTopicDataSerialize((const DDS_TopicBuiltinTopicData*)sample, chain, le, NULL);
        break;
    case DWT_BUILTIN_PARTICIPANT_MESSAGE:
        r = ParticipantMessageDataSerialize((const ParticipantMessageData*)sample, chain, le, NULL);
        break;
    default:
        return -1;
    }
    return r < 0 ? -r : r;
}

/* Bytes a message block holds, padded to 4 with zeros (no stale memory on the wire). */
QN_UINT32 PaddedLength(MessageBlock* mb)
{
    // The read and write marks are offsets from m_base, not addresses. With marks 0 and 13 the
    // length is 13, zeros go to bytes 13 to 15, and 16 is returned.
    const QN_UINT32 len = mb->m_wrPtr - mb->m_rdPtr;
    const QN_UINT32 padded = Round4(len);
    if (padded != len && mb->m_wrPtr + (padded - len) <= mb->m_maxSize) {
        memset(mb->m_base + mb->m_wrPtr, 0, padded - len);
    }
    return padded;
}

// The header's length field has 16 bits. A longer DATA_FRAG gets 0 there, while a longer DATA puts
// its upper 16 bits into the two extra flag bytes, high byte first whatever the swap. For a DATA
// of 0x12345 the field holds 0x2345 and the extra bytes are 0 and 1.
void WriteOctetsToNext(WriterSampleDataContainer* s, QN_UINT32 v, bool swap, bool frag)
{
    QN_UINT8* lenAt = s->dataLoc.dataHeaderLoc.headerLoc.octetsToNextSubmsgLoc;
    QN_UINT8* extra = s->dataLoc.dataHeaderLoc.extraFlagsLoc;
    if (frag) {
        Put16(lenAt, v < 0x10000 ? (QN_UINT16)v : 0, swap);
        return;
    }
    Put16(lenAt, (QN_UINT16)(v & 0xFFFF), swap);
    // The extra bytes are zeroed for short lengths too, since a reused record may still hold those
    // of a longer sample.
    extra[0] = v > 0xFFFF ? (QN_UINT8)(v >> 24) : 0;
    extra[1] = v > 0xFFFF ? (QN_UINT8)(v >> 16) : 0;
}

// Makes room for one message block per fragment; the array grows and is never shrunk here. Old
// blocks are dropped, not carried over, so this has to run before any block of the current sample
// is set up.
bool GrowMsgBuf(DataWriterImpl* dw, QN_UINT32 n)
{
    if (dw->msgBufCount >= n) {
        return true;
    }
    // The new array is had before the old one is freed, so a failed allocation leaves msgBuf and
    // msgBufCount as they were.
    MessageBlock* blocks = (MessageBlock*)QNMalloc(dw->memPool, n * (QN_UINT32)sizeof(MessageBlock));
    if (blocks == NULL) {
        return false;
    }
    memset(blocks, 0, n * sizeof(MessageBlock));
    if (dw->msgBuf != NULL) {
        QNDealloc(dw->memPool, dw->msgBuf);
    }
    dw->msgBuf = blocks;
    dw->msgBufCount = n;
    return true;
}

/* The parameter copied into the record's own bytes. */
QNNetBuf OwnCopy(const QNNetBuf& from, QN_UINT8* to, QN_UINT32 room)
{
    // The length is kept and the content pointer moves to the copy. A parameter that is empty or
    // larger than the room keeps its original pointer.
    QNNetBuf b = from;
    if (from.content != NULL && from.length <= room) {
        memcpy(to, from.content, from.length);
        b.content = (char*)to;
    }
    return b;
}

// The instance's parameters, copied into the record's own room.
QNNetBuf OwnKeyHash(const InstanceInfo* inst, WriterSampleDataContainer* s)
{
    return OwnCopy(inst->keyHashInlineQosNetBuf, s->instanceQos, WriterSampleDataContainer::KEY_HASH_ROOM);
}

QNNetBuf OwnStatusInfo(const InstanceInfo* inst, WriterSampleDataContainer* s)
{
    // Shares the instanceQos array with the key hash but starts at its own offset, so a record can
    // carry both.
    return OwnCopy(inst->statusInfoInlineQosNetBuf, s->instanceQos + WriterSampleDataContainer::STATUS_INFO_AT,
                   WriterSampleDataContainer::STATUS_INFO_ROOM);
}

}  // namespace

// Lays out the gather list for the given flags: RTPS header, timestamp, destination, data header,
// inline QoS, payload. The order is the wire order: INFO_TS and INFO_DST apply to the submessages
// after them. The payload must stay last, because the fragment path finds it as the last valid
// entry.
void DataWriterReconstructSample(DataWriterImpl* dw, WriterSampleDataContainer* s, QN_UINT32 flags)
{
    DW_DEBUG(dw, 1070, "Reconstructing sample %lld (type %d) with flags %08x, current flags %08x.",
             (long long)s->sn.qpart, (int)s->mainSubmsg, flags, s->sampleContent);
    SampleManager* sm = dw->sampleManager;
    InstanceInfo* inst = s->instanceInfoRef;
    QN_UINT32 n = 0;
    s->sendBuf[n++] = sm->rtpsHeader;
    if (flags & SUBMSG_INFOTS) {
        s->sendBuf[n++] = s->infoTs;
    }
    // Cleared first, since a reused record may still point at a slot that now holds something
    // else.
    s->infoDstPtr = NULL;
    if (flags & SUBMSG_INFODST) {
        s->infoDstPtr = &s->sendBuf[n];
        s->sendBuf[n++] = s->infoDst;
    }
    WriterSampleEx::DataLocator& loc = s->dataLoc;
    // From here start and num describe the data header together with its inline QoS; the payload
    // entry is not counted in num.
    loc.start = &s->sendBuf[n];
    s->sendBuf[n++] = s->dataHeaderNetBuf;
    loc.num = 1;
    loc.inlineQosNum = 0;
    loc.inlineQosStart = &s->sendBuf[n];
    loc.inlineQosKeyHash = loc.inlineQosStatusInfo = loc.inlineQosPresentation = loc.inlineQosSentinel = NULL;
    QN_UINT32 hdr = s->mainSubmsg == SUBMSG_DATAFRAG ? DATAFRAG_HEADER_MINSIZE : DATA_HEADER_MINSIZE;
    // Appends one inline QoS parameter and remembers its slot, so that a later sample with the
    // same flags can replace that entry alone. The running header length grows with it, as the
    // submessage length is computed from it.
    auto add = [&](const QNNetBuf& b, QNNetBuf*& at) {
        at = &s->sendBuf[n];
        s->sendBuf[n++] = b;
        ++loc.num;
        ++loc.inlineQosNum;
        hdr += b.length;
    };
    if ((flags & INLINEQOS_KEYHASH) && inst != NULL) {
        add(OwnKeyHash(inst, s), loc.inlineQosKeyHash);
    }
    if ((flags & INLINEQOS_STATUSINFO) && inst != NULL) {
        add(OwnStatusInfo(inst, s), loc.inlineQosStatusInfo);
    }
    if (flags & INLINEQOS_PRESENTATION) {
        add(sm->inlineQosPresentation, loc.inlineQosPresentation);
    }
    QN_UINT8* flagsAt = loc.dataHeaderLoc.headerLoc.flagsLoc;
    // The sentinel ends the parameter list, so it comes after all other parameters. The Q bit has
    // to agree with it, or a receiver would read payload as parameters or the reverse.
    if (flags & WriterSampleEx::CONTENT_INLINEQOS) {
        add(sm->inlineQosSentinel, loc.inlineQosSentinel);
        *flagsAt |= FLAG_Q;
    } else {
        *flagsAt &= (QN_UINT8)~FLAG_Q;
    }
    // The payload starts behind the buffer's reserved bytes. The length is the one last stored in
    // the record; DataWriterSerializeSample sets the real one once the codec has run.
    if ((flags & USER_DATA) && s->sampleBuf != NULL) {
        QNNetBuf& e = s->sendBuf[n++];
        e.content = s->sampleBuf->buf + s->sampleBuf->resLen;
        e.length = s->userDataLen;
        s->userData = &e;
        DW_DEBUG(dw, 1071, "Resetting sample %lld user data buffer to address %p, length %u.", (long long)s->sn.qpart,
                 (void*)e.content, s->userDataLen);
        if (s->mainSubmsg == SUBMSG_DATA) {
            *flagsAt |= FLAG_D;
        }
    } else {
        if (s->mainSubmsg == SUBMSG_DATA) {
            *flagsAt &= (QN_UINT8)~FLAG_D;
        }
        s->userData = NULL;
    }
    // Remembered so that the next use with equal flags can skip this rebuild.
    s->sampleContent = flags;
    s->validSendBufsNum = n;
    s->submsgHeaderLen = hdr;
}

/* Points a reused record's inline QoS at this instance's parameters. */
static void RepointInstance(WriterSampleDataContainer* s, InstanceInfo* inst)
{
    // Key hash and status info are the entries taken from the instance. Their slots are non-NULL
    // just when the present layout includes them, so the rest of the list can stay.
    if (s->dataLoc.inlineQosKeyHash != NULL) {
        *s->dataLoc.inlineQosKeyHash = OwnKeyHash(inst, s);
    }
    if (s->dataLoc.inlineQosStatusInfo != NULL) {
        *s->dataLoc.inlineQosStatusInfo = OwnStatusInfo(inst, s);
    }
}

// Obtains a record from the history, prepares its headers, runs the codec into the record's own
// buffer, then fixes the lengths, which are known only afterwards. On success the sample is added
// to the instance and handed out. On failure out is not set, and a record already obtained goes
// back to the sample manager. inst must not be NULL.
QN_INT32 DataWriterSerializeSample(DataWriterImpl* dw, const DDS_Duration_t& ts, const void* userSample,
                                   InstanceInfo* inst, const GUID_t* dst, QN_UINT32 flags,
                                   WriterSampleDataContainer*& out, QN_UINT32 sampleSize)
{
    DW_DEBUG(dw, 1090, "Serializing sample with flags %08x, sample destination %s.", flags,
             dst != NULL ? GuidToString(dst) : "");
    WriterInfo& st = dw->statistic;
    SampleManager* sm = dw->sampleManager;
    const bool swap = st.switchEndian;
    QN_UINT32 size = sampleSize;
    if (userSample != NULL) {
        // With the size check on, the caller's size is used, or the type plugin's when that is 0;
        // otherwise the writer's maximum is reserved. Without a user sample the caller's size goes
        // through unrounded.
        if (st.sampleSizeCheck) {
            if (size == 0) {
                QNDDSTypePlugin* tp = dw->topic->m_typeInfo;
                size = tp != NULL && tp->m_getSizeFunc != NULL ? tp->m_getSizeFunc(userSample, 0, tp->m_typeSupport)
                                                               : 0;
            }
        } else {
            size = st.sampleMaxSize;
        }
        size = Round4(size);
        // A user sample always travels with its encapsulation header, also
        // when its data is empty; a request of 0 would get no payload room.
        if (size == 0) {
            size = 4;
        }
    }
    DW_DEBUG(dw, 1091, "Expecting %u bytes space for serializing sample.", size);
    WriterSampleDataContainer* s = NULL;
    const DDS_ReturnCode_t got = sm->obtainSample(*inst, size, s);
    if (got != DDS_RETCODE_OK) {
        return (QN_INT32)got;
    }
    const EntityId_t readerId = ReaderIdFor(dw, dst);
    // Whether the sample is one DATA or a chain of DATA_FRAG was settled by obtainSample; from
    // here the record's kind decides.
    if (s->mainSubmsg == SUBMSG_DATA) {
        s->instanceInfoRef = inst;
        PutSn(s->dataLoc.dataHeaderLoc.snLoc, s->sn, swap);
        memcpy(s->dataLoc.dataHeaderLoc.readerIdLoc, &readerId, 4);
        if (s->sampleContent == flags) {
            RepointInstance(s, inst);
        } else {
            DataWriterReconstructSample(dw, s, flags);
        }
        if ((flags & USER_DATA) && userSample != NULL && s->userData != NULL) {
            QNNetBuf* e = s->userData;
            e->content = s->sampleBuf->buf + s->sampleBuf->resLen;
            // The entry spans the whole free buffer for now, which bounds the codec; the true
            // length replaces it after serialization.
            e->length = s->sampleBuf->len - s->sampleBuf->resLen;
            memcpy(e->content, sm->encapsulationHeader.content, 4);
            MessageBlockInit(&dw->msgBuf[0], (QN_INT8*)e->content, e->length, NULL, false);
            // The codec must append behind the 4-byte encapsulation header just copied in.
            dw->msgBuf[0].m_wrPtr = 4;
        }
        if (flags & SUBMSG_INFOTS) {
            PutTs(s, ts, swap);
        }
    } else if (s->mainSubmsg == SUBMSG_DATAFRAG) {
        s->instanceInfoRef = inst;
        // Fragments after the first carry no inline QoS: the payload, the timestamp if asked for,
        // and a destination for a forwarding writer.
        const QN_UINT32 later = USER_DATA | (flags & SUBMSG_INFOTS) | (dw->isUserForward ? SUBMSG_INFODST : 0);
        if (s->sampleContent == flags) {
            RepointInstance(s, inst);
        } else {
            DataWriterReconstructSample(dw, s, flags);
        }
        if (!GrowMsgBuf(dw, s->pktLinkNum)) {
            sm->returnSample(s);
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        QN_UINT32 i = 0;
        for (WriterSampleEx* r = s; r != NULL; r = r->pktNext, ++i) {
            WriterSubmsgDataFrag* f = static_cast<WriterSubmsgDataFrag*>(r);
            if (f->unionSample != NULL) {
                WriterSampleEx* u = f->unionSample;
                f->validSendBufsNum -= f->unionSampleNum;
                f->unionSample = NULL;
                f->unionSampleNum = 0;
                sm->sampleAcked(u);
            }
            if (i > 0) {
                if (f->sampleContent != later) {
                    f->userDataLen = 0;
                    DataWriterReconstructSample(dw, f, later);
                }
                f->submsgHeaderLen = DATAFRAG_HEADER_MINSIZE;
                f->sampleLength = DATAFRAG_HEADER_MINSIZE;
            }
            // The reconstruct step puts the payload last, so the last valid entry is the
            // payload's.
            QNNetBuf* e = &f->sendBuf[f->validSendBufsNum - 1];
            f->userData = e;
            const QN_UINT32 space = f->sampleBuf->len - f->sampleBuf->resLen;
            e->content = f->sampleBuf->buf + f->sampleBuf->resLen;
            // With 1500 free bytes and a fragment length of 1024, the block gets 1024.
            e->length = space < st.fragmentLength ? space : st.fragmentLength;
            // Each block links to the next fragment's, which lets the codec run on across fragment
            // borders; the last has no successor and so ends the space.
            MessageBlockInit(&dw->msgBuf[i], (QN_INT8*)e->content, e->length,
                             r->pktNext != NULL ? &dw->msgBuf[i + 1] : NULL, false);
            // The encapsulation header belongs to the sample, not to each fragment, so it opens
            // the first one alone.
            if (i == 0) {
                memcpy(e->content, sm->encapsulationHeader.content, 4);
                dw->msgBuf[0].m_wrPtr = 4;
            }
            if (later & SUBMSG_INFOTS) {
                PutTs(f, ts, swap);
            }
            // All fragments share the first record's sequence number and are told apart by
            // fragment numbers, which start at 1 in RTPS.
            f->sn = s->sn;
            f->frag = i + 1;
            PutSn(f->dataLoc.dataHeaderLoc.snLoc, s->sn, swap);
            Put32(f->fragLoc.startFragNumLoc, i + 1, swap);
            memcpy(f->dataLoc.dataHeaderLoc.readerIdLoc, &readerId, 4);
        }
    } else {
        DW_LOG(QNLOG_ERROR, "Invalid sample type %d in DataWriter %s of topic %s.", (int)s->mainSubmsg,
               GuidToString(&dw->guid), DataWriterTopicName(dw));
        sm->returnSample(s);
        return 1;
    }
    // INFO_DST names a participant, so the 12-byte prefix is enough; the reader itself is named by
    // the reader id in the data header.
    if ((flags & SUBMSG_INFODST) && dst != NULL) {
        memcpy(s->infoDstLoc.dstLoc, &dst->m_prefix, 12);
    }
    if (userSample != NULL) {
        DW_DEBUG(dw, 1092, "Serializing user sample on address %p into sample %lld.", userSample,
                 (long long)s->sn.qpart);
        const QN_INT32 r = SerializePayload(dw, userSample, &dw->msgBuf[0]);
        // The sample is not yet in the instance's list here, so giving the record back is all the
        // undoing needed.
        if (r != 0) {
            sm->returnSample(s);
            if (r < 0) {
                DW_LOG(QNLOG_ERROR, "Write failed: unknown writer type(%d) in DataWriter %s of topic %s.",
                       (int)st.writerType, GuidToString(&dw->guid), DataWriterTopicName(dw));
                return 1;
            }
            DW_LOG(QNLOG_ERROR,
                   "Write failed: failed to serialize data(%d): \nfrags: %u, sample max length: %u,\nsample length: "
                   "%u\nin DataWriter %s of topic %s",
                   -r, s->pktLinkNum, st.sampleMaxSize, size, GuidToString(&dw->guid), DataWriterTopicName(dw));
            return 3;
        }
    } else {
        // A notification has no payload, so the block is detached from the buffer of an earlier
        // sample.
        MessageBlockInit(&dw->msgBuf[0], NULL, 0, NULL, false);
    }
    if (s->mainSubmsg == SUBMSG_DATAFRAG) {
        QN_UINT32 i = 0;
        for (WriterSampleEx* r = s; r != NULL; r = r->pktNext, ++i) {
            WriterSubmsgDataFrag* f = static_cast<WriterSubmsgDataFrag*>(r);
            const QN_UINT32 len = PaddedLength(&dw->msgBuf[i]);
            f->userData->length = len;
            f->userDataLen = len;
            f->sampleLength = f->submsgHeaderLen + len;
            // The length field does not count the submessage header's own 4 bytes: a header length
            // of 24 with 16 payload bytes gives 36.
            WriteOctetsToNext(f, f->submsgHeaderLen + len - 4, swap, true);
            DW_DEBUG(dw, 1095, "Sample frag %lld.%u set size %u.", (long long)f->sn.qpart, f->frag, len);
            // Each fragment states the same total, taken from the rounded request: 13 expected
            // bytes become 16 and go out as 20.
            Put32(f->fragLoc.sampleSizeLoc, size + 4, swap);
        }
    } else {
        s->sampleLength = s->submsgHeaderLen;
        QN_UINT32 v = s->submsgHeaderLen - 4;
        if (userSample != NULL && s->userData != NULL) {
            const QN_UINT32 len = PaddedLength(&dw->msgBuf[0]);
            s->userData->length = len;
            s->userDataLen = len;
            s->sampleLength += len;
            v += len;
        }
        DW_DEBUG(dw, 1094, "Sample %lld set size %u.", (long long)s->sn.qpart, v);
        WriteOctetsToNext(s, v, swap, false);
    }
    // Comes last, so the instance's list receives a sample with its final lengths.
    inst->samples.addSample(s);
    inst->emptyInst = false;
    out = s;
    return 0;
}
