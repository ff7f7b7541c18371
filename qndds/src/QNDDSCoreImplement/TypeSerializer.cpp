/*
 * Moves discovery parameter values between their structs and a MessageBlock chain, field by field,
 * swapping bytes when the requested wire order differs from the host's. Raw bytes pass through put
 * and get; the number codec adds the swap, and headers and policies are built from these pieces.
 * Fields must be read in the order they were written, because the layouts carry no tags of their
 * own. Nothing here rewinds the chain, so after a false return the position may lie inside a
 * value. Decoding a duration also depends on a per-thread setting of VendorTimeForm.
 */
#include "TypeSerializer.h"

#include <string.h>

#include "QNEndian.h"
#include "VendorTimeForm.h"

// True when the two orders differ: big-endian data on a little-endian host needs a swap, and so
// does the reverse.
static inline bool needSwap(bool littleEndian)
{
    return littleEndian != QNHostIsLittleEndian();
}

// Turns the chain's zero-for-success result into a bool and fails on a null chain, so the codecs
// above it check only their value pointer.
static inline bool put(MessageBlock* dst, const void* p, QN_UINT32 n)
{
    return dst != NULL && MessageBlockWriteData(dst, p, n) == 0;
}

static inline bool get(MessageBlock* src, void* p, QN_UINT32 n)
{
    return src != NULL && MessageBlockReadData(src, p, n) == 0;
}

// Swaps through an unsigned integer of the same size, with memcpy so that signed fields such as
// sec keep their bits and no aliasing rule is broken. A type of another size is left as it is.
template <class T>
static inline void swapWord(T* v)
{
    if (sizeof(T) == 2) {
        QN_UINT16 u;
        memcpy(&u, v, 2);
        u = SwitchEndian16(u);
        memcpy(v, &u, 2);
    } else if (sizeof(T) == 4) {
        QN_UINT32 u;
        memcpy(&u, v, 4);
        u = SwitchEndian32(u);
        memcpy(v, &u, 4);
    } else if (sizeof(T) == 8) {
        QN_UINT64 u;
        memcpy(&u, v, 8);
        u = SwitchEndian64(u);
        memcpy(v, &u, 8);
    }
}

// The halves are swapped one by one; a single 8-byte swap would also exchange sec with nanosec.
static inline void swapDuration(DDS_Duration_t* d)
{
    swapWord(&d->sec);
    swapWord(&d->nanosec);
}

// Writes the short header only: four bytes, so a length is at most 65535. If the length cannot be
// written, the id is already in the chain.
bool PIDAndLengthSerialize(QN_UINT16 id, QN_UINT16 length, MessageBlock* dst, bool littleEndian)
{
    return BaseTypeSerialize(&id, dst, 2, littleEndian) && BaseTypeSerialize(&length, dst, 2, littleEndian);
}

// The first id decides the layout: a short header takes 4 bytes, an extended one 12 (id, short
// length, 32-bit id, 32-bit length). The outputs are set only after the whole header has been
// read; extendedId may be null.
bool PIDAndLengthDeserializeEx(QN_UINT16* id, QN_UINT32* extendedId, QN_UINT32* length, MessageBlock* src,
                               bool littleEndian)
{
    QN_UINT16 pid = 0;
    if (!id || !length || !BaseTypeDeserialize(&pid, src, 2, littleEndian)) return false;
    if (pid == PID_EXTENDED || pid == PID_EXTENDED_MUST_UNDERSTAND) {
        // Read only to step over it; the length that counts is the 32-bit one after the extended
        // id.
        QN_UINT16 shortLen = 0;
        QN_UINT32 ext = 0;
        QN_UINT32 len = 0;
        if (!BaseTypeDeserialize(&shortLen, src, 2, littleEndian) || !BaseTypeDeserialize(&ext, src, 4, littleEndian) ||
            !BaseTypeDeserialize(&len, src, 4, littleEndian))
            return false;
        *id = PID_EXTENDED;
        // Keeps the low 30 bits, so 0x40000072 is reported as 0x72, which equals PID_TYPE_OBJECT.
        if (extendedId) *extendedId = ext & 0x3FFFFFFFu;
        *length = len;
        return true;
    }
    QN_UINT16 len = 0;
    if (!BaseTypeDeserialize(&len, src, 2, littleEndian)) return false;
    *id = pid;
    if (extendedId) *extendedId = pid;
    *length = len;
    return true;
}

bool PIDAndLengthDeserialize(QN_UINT16* id, QN_UINT32* length, MessageBlock* src, bool littleEndian)
{
    return PIDAndLengthDeserializeEx(id, NULL, length, src, littleEndian);
}

// Without a swap any size is copied as it stands. A swap builds the reversed bytes in an 8-byte
// local, hence the limit to 2, 4 and 8: 0x0072 for big-endian output on a little-endian host turns
// from 72 00 into 00 72.
bool BaseTypeSerialize(const void* value, MessageBlock* dst, QN_UINT32 size, bool littleEndian)
{
    if (!value) return false;
    if (!needSwap(littleEndian) || size == 1) return put(dst, value, size);
    QN_UINT8 b[8];
    if (size != 2 && size != 4 && size != 8) return false;
    for (QN_UINT32 i = 0; i < size; i++) b[i] = ((const QN_UINT8*)value)[size - 1 - i];
    return put(dst, b, size);
}

bool BaseTypeDeserialize(void* value, MessageBlock* src, QN_UINT32 size, bool littleEndian)
{
    if (!value || !get(src, value, size)) return false;
    if (!needSwap(littleEndian) || size == 1) return true;
    if (size != 2 && size != 4 && size != 8) return false;
    QN_UINT8* b = (QN_UINT8*)value;
    // Exchanges from both ends towards the middle; for size 4 that is bytes 0 and 3, then 1 and 2.
    for (QN_UINT32 i = 0; i < size / 2; i++) {
        QN_UINT8 t = b[i];
        b[i] = b[size - 1 - i];
        b[size - 1 - i] = t;
    }
    return true;
}

bool ProtocolVersionSerialize(const ProtocolVersion_t* version, MessageBlock* dst)
{
    return version && put(dst, version, 2);
}

bool ProtocolVersionDeserialize(ProtocolVersion_t* version, MessageBlock* src)
{
    return version && get(src, version, 2);
}

// The byte-order argument is ignored: the 16 bytes travel in memory order, unlike a prefix sent
// alone, whose words are swapped.
bool GUIDSerialize(const GUID_t* guid, MessageBlock* dst, bool)
{
    return guid && put(dst, guid, 16);
}

bool GUIDDeserialize(GUID_t* guid, MessageBlock* src, bool)
{
    return guid && get(src, guid, 16);
}

bool GUIDPrefixSerialize(const GuidPrefix_t* prefix, MessageBlock* dst, bool littleEndian)
{
    if (!prefix) return false;
    GuidPrefix_t p = *prefix;
    // Each word is swapped within itself and the three keep their order. The work is done on a
    // copy because the caller's prefix is const.
    if (needSwap(littleEndian)) {
        swapWord(&p.m_hostId);
        swapWord(&p.m_processId);
        swapWord(&p.m_participantId);
    }
    return put(dst, &p, 12);
}

bool GUIDPrefixDeserialize(GuidPrefix_t* prefix, MessageBlock* src, bool littleEndian)
{
    if (!prefix || !get(src, prefix, 12)) return false;
    if (needSwap(littleEndian)) {
        swapWord(&prefix->m_hostId);
        swapWord(&prefix->m_processId);
        swapWord(&prefix->m_participantId);
    }
    return true;
}

bool DurationSerialize(const DDS_Duration_t* duration, MessageBlock* dst, bool littleEndian)
{
    if (!duration) return false;
    DDS_Duration_t d = *duration;
    if (needSwap(littleEndian)) swapDuration(&d);
    return put(dst, &d, 8);
}

bool DurationDeserialize(DDS_Duration_t* duration, MessageBlock* src, bool littleEndian)
{
    if (!duration || !get(src, duration, 8)) return false;
    if (needSwap(littleEndian)) swapDuration(duration);
    // Must follow the swap, since the conversion calculates with the numbers. In fraction form a
    // nanosec of 0x80000000 is half a second and becomes 500000000. Liveliness and reliability get
    // the same treatment through this function.
    if (VendorTimeFormReadsFraction()) *duration = DurationFromFraction(duration);
    return true;
}

/* The seven 32-bit words of the durability-service policy, in wire order. */
static void durabilityServiceWords(const DDS_DurabilityServiceQosPolicy* p, QN_UINT32 w[7])
{
    memcpy(&w[0], &p->service_cleanup_delay.sec, 4);
    memcpy(&w[1], &p->service_cleanup_delay.nanosec, 4);
    memcpy(&w[2], &p->history_kind, 4);
    memcpy(&w[3], &p->history_depth, 4);
    memcpy(&w[4], &p->max_samples, 4);
    memcpy(&w[5], &p->max_instances, 4);
    memcpy(&w[6], &p->max_samples_per_instance, 4);
}

// The exact inverse of durabilityServiceWords; a change to the order of one must be made in both.
// memcpy keeps the bits of signed and enum fields.
static void durabilityServiceFromWords(DDS_DurabilityServiceQosPolicy* p, const QN_UINT32 w[7])
{
    memcpy(&p->service_cleanup_delay.sec, &w[0], 4);
    memcpy(&p->service_cleanup_delay.nanosec, &w[1], 4);
    memcpy(&p->history_kind, &w[2], 4);
    memcpy(&p->history_depth, &w[3], 4);
    memcpy(&p->max_samples, &w[4], 4);
    memcpy(&p->max_instances, &w[5], 4);
    memcpy(&p->max_samples_per_instance, &w[6], 4);
}

bool DurabilityServiceSerialize(const DDS_DurabilityServiceQosPolicy* policy, MessageBlock* dst, bool littleEndian)
{
    if (!policy) return false;
    QN_UINT32 w[7];
    durabilityServiceWords(policy, w);
    // As all seven fields are 32 bits wide, one loop swaps the whole policy, and 7 * 4 gives the
    // 28 bytes written.
    if (needSwap(littleEndian))
        for (QN_UINT32& x : w) x = SwitchEndian32(x);
    return put(dst, w, 28);
}

bool DurabilityServiceDeserialize(DDS_DurabilityServiceQosPolicy* policy, MessageBlock* src, bool littleEndian)
{
    // Read into a local first, so a failed read leaves the policy untouched.
    QN_UINT32 w[7];
    if (!policy || !get(src, w, 28)) return false;
    if (needSwap(littleEndian))
        for (QN_UINT32& x : w) x = SwitchEndian32(x);
    durabilityServiceFromWords(policy, w);
    return true;
}

/* A 32-bit kind followed by a duration: liveliness and reliability. */
template <class P>
static bool kindDurationSerialize(const P* policy, const DDS_Duration_t& d, MessageBlock* dst, bool littleEndian)
{
    QN_UINT32 kind;
    memcpy(&kind, &policy->kind, 4);
    return BaseTypeSerialize(&kind, dst, 4, littleEndian) && DurationSerialize(&d, dst, littleEndian);
}

// The kind is stored before the duration is read, so a failure on the duration leaves the policy
// with a new kind.
template <class P>
static bool kindDurationDeserialize(P* policy, DDS_Duration_t* d, MessageBlock* src, bool littleEndian)
{
    QN_UINT32 kind;
    if (!BaseTypeDeserialize(&kind, src, 4, littleEndian)) return false;
    memcpy(&policy->kind, &kind, 4);
    return DurationDeserialize(d, src, littleEndian);
}

bool LivelinessSerialize(const DDS_LivelinessQosPolicy* policy, MessageBlock* dst, bool littleEndian)
{
    // The null test comes first, so lease_duration is not reached through a null policy.
    return policy && kindDurationSerialize(policy, policy->lease_duration, dst, littleEndian);
}

bool LivelinessDeserialize(DDS_LivelinessQosPolicy* policy, MessageBlock* src, bool littleEndian)
{
    return policy && kindDurationDeserialize(policy, &policy->lease_duration, src, littleEndian);
}

bool ReliabilitySerialize(const DDS_ReliabilityQosPolicy* policy, MessageBlock* dst, bool littleEndian)
{
    return policy && kindDurationSerialize(policy, policy->max_blocking_time, dst, littleEndian);
}

bool ReliabilityDeserialize(DDS_ReliabilityQosPolicy* policy, MessageBlock* src, bool littleEndian)
{
    return policy && kindDurationDeserialize(policy, &policy->max_blocking_time, src, littleEndian);
}

// Six bytes on the wire: the 4-byte scope, then one byte for each flag. Single bytes have no order
// to swap.
bool PresentationSerialize(const DDS_PresentationQosPolicy* policy, MessageBlock* dst, bool littleEndian)
{
    if (!policy) return false;
    QN_UINT32 scope;
    memcpy(&scope, &policy->access_scope, 4);
    QN_UINT8 coherent = (QN_UINT8)policy->coherent_access;
    QN_UINT8 ordered = (QN_UINT8)policy->ordered_access;
    return BaseTypeSerialize(&scope, dst, 4, littleEndian) && put(dst, &coherent, 1) && put(dst, &ordered, 1);
}

// Each field is stored as soon as it is read; if the data ends early, the fields before that point
// have already changed.
bool PresentationDeserialize(DDS_PresentationQosPolicy* policy, MessageBlock* src, bool littleEndian)
{
    if (!policy) return false;
    QN_UINT32 scope;
    QN_UINT8 coherent;
    QN_UINT8 ordered;
    if (!BaseTypeDeserialize(&scope, src, 4, littleEndian)) return false;
    memcpy(&policy->access_scope, &scope, 4);
    if (!get(src, &coherent, 1)) return false;
    policy->coherent_access = coherent;
    if (!get(src, &ordered, 1)) return false;
    policy->ordered_access = ordered;
    return true;
}

bool TransportPrioritySerialize(const DDS_TransportPriorityQosPolicy* policy, MessageBlock* dst, bool littleEndian)
{
    return policy && BaseTypeSerialize(&policy->value, dst, 4, littleEndian);
}

bool TransportPriorityDeserialize(DDS_TransportPriorityQosPolicy* policy, MessageBlock* src, bool littleEndian)
{
    return policy && BaseTypeDeserialize(&policy->value, src, 4, littleEndian);
}
