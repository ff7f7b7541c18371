// Text forms of identity values, string sequences and property lists.
#include "QNTypeToString.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "QNLog.h"
#include "QNNetwork.h"

namespace {

const char* const s_null = "null";

// Appends to buffer[size] at *used; a text beyond the limit is cut there.
// False when the formatting routine itself fails.
bool appendf(char* buffer, size_t size, size_t* used, const char* format, ...) __attribute__((format(printf, 4, 5)));
bool appendf(char* buffer, size_t size, size_t* used, const char* format, ...)
{
    if (*used + 1 >= size) {
        return true;
    }
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer + *used, size - *used, format, args);
    va_end(args);
    if (n < 0) {
        QNDDS_LOG(QNLOG_WARNING, "content is too long.");
        return false;
    }
    *used += (size_t)n < size - *used ? (size_t)n : size - *used - 1;
    return true;
}

const char* prefixText(const GuidPrefix_t* prefix, char* buffer, size_t size)
{
    if (prefix == NULL) {
        return s_null;
    }
    size_t used = 0;
    buffer[0] = '\0';
    appendf(buffer, size, &used, "(%08x)(%08x)(%08x)", prefix->m_hostId, prefix->m_processId,
            prefix->m_participantId);
    return buffer;
}

const char* guidText(const GUID_t* guid, char* buffer, size_t size)
{
    if (guid == NULL) {
        return s_null;
    }
    size_t used = 0;
    buffer[0] = '\0';
    appendf(buffer, size, &used, "(%08x)(%08x)(%08x)(%08x)", guid->m_prefix.m_hostId, guid->m_prefix.m_processId,
            guid->m_prefix.m_participantId, EntityIdToUINT32(&guid->m_entityId));
    return buffer;
}

const char* handleText(const DDS_InstanceHandle_t* h, char* buffer, size_t size)
{
    if (h == NULL || !h->valid) {
        return s_null;
    }
    size_t used = 0;
    buffer[0] = '\0';
    const QN_UINT8* v = h->value;
    appendf(buffer, size, &used, "%u:%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x",
            1u, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
            v[13], v[14], v[15]);
    return buffer;
}

}  // namespace

const char* GuidPrefixToString(const GuidPrefix_t* prefix)
{
    static char s_text[33];
    return prefixText(prefix, s_text, sizeof(s_text));
}

const char* GuidPrefixToString2(const GuidPrefix_t* prefix)
{
    static char s_text[33];
    return prefixText(prefix, s_text, sizeof(s_text));
}

const char* GuidToString(const GUID_t* guid)
{
    static char s_text[43];
    return guidText(guid, s_text, sizeof(s_text));
}

const char* GuidToString2(const GUID_t* guid)
{
    static char s_text[43];
    return guidText(guid, s_text, sizeof(s_text));
}

const char* InstanceHandleToString(const DDS_InstanceHandle_t* handle)
{
    static char s_text[110];
    return handleText(handle, s_text, sizeof(s_text));
}

const char* InstanceHandleToString2(const DDS_InstanceHandle_t* handle)
{
    static char s_text[110];
    return handleText(handle, s_text, sizeof(s_text));
}

const char* QNStringSeqToString(const DDS_StringSeq* seq)
{
    static char s_text[8321];
    if (seq == NULL) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    if (!appendf(s_text, sizeof(s_text), &used, "ownership(%u) length(%u) maximum(%u):\n", (unsigned)seq->_owned,
                 (unsigned)seq->_length, (unsigned)seq->_maximum)) {
        return s_text;
    }
    for (DDS_ULong i = 0; i < seq->_length && used + 1 < sizeof(s_text); ++i) {
        DDS_String* slot = DDS_StringSeq_get_reference(seq, i);
        const char* text = slot != NULL && *slot != NULL ? *slot : s_null;
        if (!appendf(s_text, sizeof(s_text), &used, "%s\n", text)) {
            break;
        }
    }
    return s_text;
}

const char* PropertyListToString(const DDS_PropertyList* list)
{
    static char s_text[16492];
    if (list == NULL) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    if (!appendf(s_text, sizeof(s_text), &used, "size(%u)\n", (unsigned)list->size)) {
        return s_text;
    }
    for (QN_UINT32 i = 0; i < list->size && used + 1 < sizeof(s_text); ++i) {
        const DDS_Property* p = DDS_PropertyListAt(list, i);
        if (!appendf(s_text, sizeof(s_text), &used, "name(%s), value(%s) ", p->name != NULL ? p->name : s_null,
                     p->value != NULL ? p->value : s_null)) {
            break;
        }
    }
    return s_text;
}

const char* QNNetBufToString(const QNNetBuf* buffers, unsigned count)
{
    static char s_text[296];
    if (buffers == NULL || count == 0) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    for (unsigned i = 0; i < count; ++i) {
        appendf(s_text, sizeof(s_text), &used, "base(%p) length(%u) ", static_cast<const void*>(buffers[i].content),
                buffers[i].length);
    }
    return s_text;
}

int QNNetBufToStringDetails(const QNNetBuf* buffers, unsigned count, unsigned totalSize)
{
    if (buffers == NULL) {
        count = 0;
    }
    QNLogBeginLog(QNLOG_ERROR, __FILE__, __FUNCTION__, __LINE__, true);
    QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "bufferCount(%u):", count);
    unsigned printed = 0;
    for (unsigned i = 0; i < count; ++i) {
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "\nbuffer(%u) length(%u):", i,
                       buffers[i].length);
        const QN_UINT8* bytes = reinterpret_cast<const QN_UINT8*>(buffers[i].content);
        char row[16 * 3 + 2];
        size_t used = 0;
        for (QN_UINT32 j = 0; j < buffers[i].length && printed < totalSize && bytes != NULL; ++j, ++printed) {
            if (j % 16 == 0) {
                if (used > 0) {
                    QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "%s", row);
                }
                used = 0;
                row[0] = '\0';
                appendf(row, sizeof(row), &used, "\n");
            }
            appendf(row, sizeof(row), &used, "%02x ", bytes[j]);
        }
        if (used > 0) {
            QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "%s", row);
        }
    }
    QNLogEndLog();
    return 0;
}

const char* QNNetMsgHeaderToString(const struct msghdr* header)
{
    static char s_text[64];
    if (header == NULL) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    for (size_t i = 0; i < header->msg_iovlen && header->msg_iov != NULL; ++i) {
        appendf(s_text, sizeof(s_text), &used, "%p %u", header->msg_iov[i].iov_base,
                (unsigned)header->msg_iov[i].iov_len);
    }
    return s_text;
}

namespace {

void appendSocksAddr(char* buffer, size_t size, size_t* used, const QNNetSocksAddr* a)
{
    appendf(buffer, size, used, "type(%u) port(%u) addr(%08x %08x %08x %08x) cpuId(%u)", a->type, a->port,
            a->addr.ulAddr[0], a->addr.ulAddr[1], a->addr.ulAddr[2], a->addr.ulAddr[3], a->cpuId);
}

}  // namespace

const char* QNNetSocksAddrToString(const QNNetSocksAddr* addr)
{
    static char s_text[96];
    if (addr == NULL) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    appendSocksAddr(s_text, sizeof(s_text), &used, addr);
    return s_text;
}

const char* QNNetSocksAddrArrayToString(const QNNetSocksAddr* addrs, unsigned length)
{
    static char s_text[3489];
    if (addrs == NULL || length == 0) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    for (unsigned i = 0; i < length; ++i) {
        const QN_UINT8* b = addrs[i].addr.ucAddr;
        if (!appendf(s_text, sizeof(s_text), &used, "length(%u) type(%u) port(%04x) addr(%02x %02x %02x %02x) cpuId(%u) ",
                     length, addrs[i].type, addrs[i].port, b[0], b[1], b[2], b[3], addrs[i].cpuId)) {
            break;
        }
    }
    return s_text;
}

const char* QNNetLocatorToString(const QNNetLocator* loc)
{
    static char s_text[165];
    if (loc == NULL) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    appendf(s_text, sizeof(s_text), &used, "type(%u) port(%04x) del(%d) userKey(%u) ", (unsigned)loc->type, loc->port,
            (int)QNNetLocatorIsDel(loc), loc->userKey);
    appendSocksAddr(s_text, sizeof(s_text), &used, &loc->addr);
    return s_text;
}

const char* RTPSReceiverToString(const RTPSReceiver* self)
{
    static char s_text[161];
    if (self == NULL) {
        return s_null;
    }
    size_t used = 0;
    s_text[0] = '\0';
    appendf(s_text, sizeof(s_text), &used,
            "RTPSReceiver m_localPrefix(%08x%08x%08x) m_destGuidPrefix(%08x%08x%08x) m_haveTimestamp(%u) "
            "m_timestamp(%d %u)",
            self->m_localPrefix.m_hostId, self->m_localPrefix.m_processId, self->m_localPrefix.m_participantId,
            self->m_destGuidPrefix.m_hostId, self->m_destGuidPrefix.m_processId,
            self->m_destGuidPrefix.m_participantId, (unsigned)self->m_haveTimestamp, self->m_timestamp.sec,
            self->m_timestamp.nanosec);
    return s_text;
}
