#include "BuiltinParticipantWriter.h"

#include <string.h>

#include <new>

#include "Data.h"
#include "QNLog.h"
#include "QosLog.h"
#include "RTPSMsgHeader.h"
#include "SerializedDataHeader.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/BuiltinParticipantWriter";

#define BPW_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

static void freeBuf(QNNetBuf* b)
{
    QNDealloc(NULL, b->content);
    b->content = NULL;
    b->length = 0;
}

void BuiltinParticipantWriterImplDeleteDataMsg(BuiltinParticipantWriter* writer)
{
    if (!writer) return;
    for (QNNetBuf& b : writer->m_dataMsg) freeBuf(&b);
}

/* A new block of exactly size bytes that write fills; false when either fails. */
template <class F>
static bool build(QNNetBuf* into, QN_UINT32 size, F write)
{
    char* bytes = size ? (char*)QNMalloc(NULL, size) : NULL;
    if (size && !bytes) return false;
    MessageBlock mb;
    if (size && (!MessageBlockInit(&mb, (QN_INT8*)bytes, size, NULL, false) || !write(&mb) || mb.m_wrPtr != size)) {
        QNDealloc(NULL, bytes);
        return false;
    }
    freeBuf(into);
    into->content = bytes;
    into->length = size;
    return true;
}

QN_INT32 BuiltinParticipantWriterSendParticipant(BuiltinParticipantWriter* writer, bool, const LocatorList_t*)
{
    if (!writer) return -1;
    /* not enabled: nothing goes out */
    return 0;
}

QN_INT32 BuiltinParticipantWriterUpdataData(BuiltinParticipantWriter* writer, const SPDPParticipantData* data)
{
    if (!writer) return -1;
    const bool le = writer->m_littleEndian;
    Data d;
    memset(static_cast<void*>(&d), 0, sizeof d);
    ParameterListInit(&d.m_inlineQos);
    d.m_header.m_msgKind = 0x15;
    d.m_header.m_subMsgFlags = (QN_UINT8)((le ? 0x01 : 0x00) | DATA_FLAG_INLINEQOS);
    memcpy(d.m_extraFlags, QNDDS_VERSION_NUM, 2);
    d.m_octetsToInlineQos = 16;
    d.m_readerId = ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER;
    d.m_writerId = ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER;
    d.m_writerSN = writer->m_seqNum;
    SequenceNumberSelfIncrease(&writer->m_seqNum);
    if (!writer->m_dataMsg[0].content && data &&
        !build(&writer->m_dataMsg[0], RTPS_MSG_HEADER_SIZE,
               [&](MessageBlock* mb) { return RTPSMsgHeaderSerialize(&data->m_rtpsData.m_header, mb); })) {
        BPW_LOG(QNLOG_ERROR, "serialize the RTPS header of data(p) failed.");
        return -1;
    }
    QN_UINT32 payload = 0;
    bool ok = true;
    if (data) {
        d.m_header.m_subMsgFlags |= DATA_FLAG_DATA;
        /* the creation time travels in this host's own byte order */
        QN_UINT32 t[2] = {(QN_UINT32)writer->m_createTime.sec, writer->m_createTime.nanosec};
        ok = ParameterListInsert(&d.m_inlineQos, 0x8082, 8, t) == 0;
        QN_UINT32 body = SPDPParticipantDataGetSerializedSampleSize(data, 0, NULL);
        payload = body + 4;
        ok = ok && body != 0 && build(&writer->m_dataMsg[2], payload, [&](MessageBlock* mb) {
                 SerializedDataHeader h;
                 memcpy(h.m_cdrType, le ? PL_CDR_LE : PL_CDR_BE, 2);
                 h.m_option = 0;
                 return SerializedDataHeaderSerialize(&h, mb) == 0 &&
                        SPDPParticipantDataSerialize(data, mb, le, NULL) == 0;
             });
    } else {
        QN_UINT8 key[16];
        memcpy(key, &writer->m_guid.m_prefix, 12);
        memcpy(key + 12, &ENTITYID_PARTICIPANT, 4);
        QN_UINT32 status = STATUSINFO_UNREGESTERED_DISPOSED;
        ok = ParameterListInsert(&d.m_inlineQos, 0x0070, 16, key) == 0 &&
             ParameterListInsert(&d.m_inlineQos, 0x0071, 4, &status) == 0;
        freeBuf(&writer->m_dataMsg[2]);
    }
    ok = ok && ParameterListInsert(&d.m_inlineQos, 0x0001, 0, NULL) == 0;
    if (ok) {
        DataSetPayloadSize(&d, payload);
        ok = build(&writer->m_dataMsg[1], DataGetSize(&d), [&](MessageBlock* mb) { return DataSerialize(&d, mb) == 0; });
    }
    ParameterListClearList(&d.m_inlineQos);
    if (!ok) {
        BPW_LOG(QNLOG_ERROR, "build data(p) failed.");
        return -2;
    }
    return BuiltinParticipantWriterSendParticipant(writer, false, NULL);
}

QN_INT32 BuiltinParticipantWriterKnownDPInitial(BuiltinParticipantWriter* writer)
{
    if (!writer) return -1;
    writer->m_knownPdpAddr = new (std::nothrow) GuidPrefixPdpAddrMap();
    writer->m_knownPdpAddrNum = new (std::nothrow) GuidPrefixPdpAddrNumMap();
    if (!writer->m_knownPdpAddr || !writer->m_knownPdpAddrNum) {
        BuiltinParticipantWriterKnownDPDestroy(writer);
        return -1;
    }
    return 0;
}

void BuiltinParticipantWriterKnownDPDestroy(BuiltinParticipantWriter* writer)
{
    if (!writer) return;
    if (writer->m_knownPdpAddr) {
        for (GuidPrefixPdpAddrMap::iterator it = writer->m_knownPdpAddr->begin(); it != writer->m_knownPdpAddr->end();
             ++it)
            QNDealloc(NULL, it->second);
        delete writer->m_knownPdpAddr;
        writer->m_knownPdpAddr = NULL;
    }
    delete writer->m_knownPdpAddrNum;
    writer->m_knownPdpAddrNum = NULL;
}

QN_INT32 BuiltinParticipantWriterAddKnownDP(BuiltinParticipantWriter* writer, const GuidPrefix_t* prefix,
                                            const LocatorList_t* list)
{
    if (!writer || !prefix || !list || !writer->m_knownPdpAddr || !writer->m_knownPdpAddrNum) return -1;
    QN_UINT32 room = list->m_size ? list->m_size : 1;
    QNNetSocksAddr* addrs = (QNNetSocksAddr*)QNMalloc(NULL, (QN_UINT32)(room * sizeof(QNNetSocksAddr)));
    QN_UINT32 n = 0;
    if (!addrs || !QNNetSocksAddrsFromLocatorList(list, addrs, &n, false, false)) {
        QNDealloc(NULL, addrs);
        return -1;
    }
    if (!writer->m_knownPdpAddr->insert(QNMakePair(*prefix, addrs)).second) {
        QNDealloc(NULL, addrs); /* a known participant keeps its first addresses */
        return 0;
    }
    writer->m_knownPdpAddrNum->insert(QNMakePair(*prefix, (unsigned int)n));
    return 0;
}

QN_INT32 BuiltinParticipantWriterRemoveKnownDP(BuiltinParticipantWriter* writer, const GuidPrefix_t* prefix)
{
    if (!writer || !prefix || !writer->m_knownPdpAddr) return -1;
    GuidPrefixPdpAddrMap::iterator it = writer->m_knownPdpAddr->find(*prefix);
    if (it == writer->m_knownPdpAddr->end()) return -1;
    QNDealloc(NULL, it->second);
    writer->m_knownPdpAddr->erase(it);
    if (writer->m_knownPdpAddrNum) writer->m_knownPdpAddrNum->erase(*prefix);
    return 0;
}
