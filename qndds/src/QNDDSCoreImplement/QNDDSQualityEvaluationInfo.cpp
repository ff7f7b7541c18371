// Link quality evaluation samples: parameter-list form of one link, plain
// CDR of the sample that carries them.
#include "QNDDSQualityEvaluationInfo.h"

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <new>

#include "MonitoringTypePlugin.h"
#include "QNMemPool.h"
#include "QNSequenceImpl.h"

namespace {

// Sends the text to stdout exactly as given, with no format expansion and no added newline, so
// consecutive messages run together. The functions below use it to report a failure just before
// they return their error value.
void say(const char* text)
{
    fputs(text, stdout);
}

// Rounds n up to the next multiple of a and leaves exact multiples alone: alignUp(5, 4) is (5 + 3)
// / 4 * 4 = 8, and alignUp(8, 4) stays 8. The divisor a must not be 0, and n must be far enough
// below the 32-bit limit for the addition not to wrap.
QN_UINT32 alignUp(QN_UINT32 n, QN_UINT32 a)
{
    return (n + a - 1) / a * a;
}

// The parameter id that closes the member list of one link. It goes out as a 2-byte id followed by
// a 2-byte zero length, and the reader accepts it as the end only in a header that is not
// extended.
const QN_UINT16 kListEnd = 0x3F02;

// Describes one fixed-size member, so that writing, reading and sizing a link can share one table
// instead of repeating code per member. The variable-length latency_infos does not fit this form
// and is handled by hand under id 6.
struct Plain {
    // Parameter id on the wire, and also the row's index in kPlain.
    QN_UINT32 id;
    const char* name;
    // Byte offset from the start of DDS_LinkQualityEvaluationInfo; the serializer and the
    // deserializer add it to the sample's address.
    size_t offset;
    QN_UINT32 size;  // element size
    // A count of 1 selects the single-value CDR calls, a larger one the array calls. The parameter
    // length is size * count, for example 1 * 16 = 16 bytes for writer_id.
    QN_UINT32 count; // elements
};

// Row order must equal the ids, because the deserializer looks a member up as kPlain[id] after
// checking id < 6. A new fixed-size member therefore needs a row here, a new bound there, and an
// id other than 6, which latency_infos holds. Sizes and counts must follow the struct's fields,
// since values are copied straight to and from these offsets.
const Plain kPlain[6] = {
    {0, "version", offsetof(DDS_LinkQualityEvaluationInfo, version), 4, 1},
    {1, "writer_id", offsetof(DDS_LinkQualityEvaluationInfo, writer_id), 1, 16},
    {2, "reader_id", offsetof(DDS_LinkQualityEvaluationInfo, reader_id), 1, 16},
    {3, "rtps_smsg_recv_count", offsetof(DDS_LinkQualityEvaluationInfo, rtps_smsg_recv_count), 8,
     QN_MSG_STATISTICS_KINDS},
    {4, "sample_count", offsetof(DDS_LinkQualityEvaluationInfo, sample_count), 8, 1},
    {5, "sample_size", offsetof(DDS_LinkQualityEvaluationInfo, sample_size), 8, 1},
};

// Puts the member's name into a message that has one %s. snprintf cuts a longer text to 95
// characters plus the terminator.
void sayMember(const char* format, const char* name)
{
    char m[96];
    snprintf(m, sizeof(m), format, name);
    say(m);
}

}  // namespace

// The initialize, copy and finalize functions are passed in as the element operations of each
// sequence. That is why they keep their pool and flag parameters even where the bodies below
// ignore them.
QNDDS_SEQUENCE_DEFINE_ELEMENT(DDS_LinkQualityEvaluationInfoSeq, DDS_LinkQualityEvaluationInfo,
                              DDS_LinkQualityEvaluationInfoInitializeEx, DDS_LinkQualityEvaluationInfoCopyEx,
                              DDS_LinkQualityEvaluationInfoFinalizeEx)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_LinkQualityEvaluationInfoSeq, DDS_LinkQualityEvaluationInfo)
QNDDS_SEQUENCE_DEFINE_ELEMENT(DDSQualityEvaluationInfoSeq, DDSQualityEvaluationInfo, DDSQualityEvaluationInfoInitializeEx,
                              DDSQualityEvaluationInfoCopySample, DDSQualityEvaluationInfoFinalizeEx)
QNDDS_SEQUENCE_CLASS_DEFINE(DDSQualityEvaluationInfoSeq, DDSQualityEvaluationInfo)

/* ---- one link ---- */

DDS_Boolean DDS_LinkQualityEvaluationInfoInitializeEx(DDS_LinkQualityEvaluationInfo* self, QNMemPool* pool,
                                                      DDS_Boolean allocateMemory)
{
    if (self == NULL) {
        return 0;
    }
    // The fixed members are cleared one by one, so a fresh sample has zero counters and ids before
    // anything is read into it.
    self->version = 0;
    self->sample_count = 0;
    self->sample_size = 0;
    memset(self->writer_id, 0, sizeof(self->writer_id));
    memset(self->reader_id, 0, sizeof(self->reader_id));
    memset(self->rtps_smsg_recv_count, 0, sizeof(self->rtps_smsg_recv_count));
    // The sample may be raw memory from QNMalloc, so the sequence has to be constructed in place
    // before its own initialize function may touch it. Calling this on a sample already in use
    // would construct over the live sequence without finalizing it.
    new (&self->latency_infos) DDS_LongSeq();
    DDS_LongSeq_initialize_ex(&self->latency_infos, pool, allocateMemory);
    return 1;
}

// Only latency_infos is finalized; the fixed members keep their values. The sequence's destructor
// is not run here, which is left to DDS_LinkQualityEvaluationInfoDestroySample. The pool and the
// flag are ignored.
DDS_Boolean DDS_LinkQualityEvaluationInfoFinalizeEx(DDS_LinkQualityEvaluationInfo* self, QNMemPool*, DDS_Boolean)
{
    if (self == NULL) {
        return 0;
    }
    DDS_LongSeq_finalize(&self->latency_infos);
    return 1;
}

// Copies the fixed members first and the sequence last. The destination must already be
// initialized, because the copy goes into its existing latency_infos. The pool is ignored.
DDS_Boolean DDS_LinkQualityEvaluationInfoCopyEx(DDS_LinkQualityEvaluationInfo* dst,
                                                const DDS_LinkQualityEvaluationInfo* src, QNMemPool*)
{
    if (dst == NULL || src == NULL) {
        return 0;
    }
    // Copying a sample onto itself succeeds at once; going on would hand memcpy overlapping
    // ranges.
    if (dst == src) {
        return 1;
    }
    dst->version = src->version;
    memcpy(dst->writer_id, src->writer_id, sizeof(dst->writer_id));
    memcpy(dst->reader_id, src->reader_id, sizeof(dst->reader_id));
    memcpy(dst->rtps_smsg_recv_count, src->rtps_smsg_recv_count, sizeof(dst->rtps_smsg_recv_count));
    dst->sample_count = src->sample_count;
    dst->sample_size = src->sample_size;
    // The one step that can fail after the null checks. By then the fixed members of dst already
    // hold the new values, so a return of 0 can leave dst partly updated.
    if (DDS_LongSeq_copy(&dst->latency_infos, &src->latency_infos) == NULL) {
        say("copy member latency_infos failed.");
        return 0;
    }
    return 1;
}

// Passing NULL as the pool loses nothing, as the Ex form does not use it.
DDS_Boolean DDS_LinkQualityEvaluationInfoCopy(DDS_LinkQualityEvaluationInfo* dst,
                                              const DDS_LinkQualityEvaluationInfo* src)
{
    return DDS_LinkQualityEvaluationInfoCopyEx(dst, src, NULL);
}

// Takes raw memory from the pool and turns it into a usable sample through the initialize
// function. Release the result with DDS_LinkQualityEvaluationInfoDestroySample and the same pool;
// returns null when the allocation fails.
DDS_LinkQualityEvaluationInfo* DDS_LinkQualityEvaluationInfoCreateSample(QNMemPool* pool, DDS_Boolean allocateMemory)
{
    DDS_LinkQualityEvaluationInfo* s =
        static_cast<DDS_LinkQualityEvaluationInfo*>(QNMalloc(pool, sizeof(DDS_LinkQualityEvaluationInfo)));
    if (s == NULL) {
        say("malloc for DDS_LinkQualityEvaluationInfo failed.");
        return NULL;
    }
    DDS_LinkQualityEvaluationInfoInitializeEx(s, pool, allocateMemory);
    return s;
}

// Undoes the create function in reverse: finalize the contents, destroy the sequence object, then
// return the memory. A null sample is ignored.
void DDS_LinkQualityEvaluationInfoDestroySample(QNMemPool* pool, DDS_LinkQualityEvaluationInfo* sample)
{
    if (sample != NULL) {
        DDS_LinkQualityEvaluationInfoFinalizeEx(sample, pool, 1);
        // The counterpart of the placement new in the initialize function. The memory came from
        // QNMalloc, so no delete expression runs this destructor and it has to be called by hand,
        // before QNDealloc.
        sample->latency_infos.~DDS_LongSeq();
        QNDealloc(pool, sample);
    }
}

// Prints to stdout. The two ids appear as 16 hex bytes of two digits, so a byte of value 10 shows
// as 0a, and the receive counters get one line per index.
void DDS_LinkQualityEvaluationInfoPrintData(const DDS_LinkQualityEvaluationInfo* sample)
{
    if (sample == NULL) {
        printf("NULL\n");
        return;
    }
    printf("sample->version: %u\n", (unsigned)sample->version);
    printf("sample->writer_id:");
    for (QN_UINT8 b : sample->writer_id) {
        printf(" %02x", b);
    }
    printf("\nsample->reader_id:");
    for (QN_UINT8 b : sample->reader_id) {
        printf(" %02x", b);
    }
    printf("\n");
    for (QN_UINT32 k = 0; k < QN_MSG_STATISTICS_KINDS; ++k) {
        printf("sample->rtps_smsg_recv_count[%u]: %llu\n", k, (unsigned long long)sample->rtps_smsg_recv_count[k]);
    }
    printf("sample->sample_count: %llu\n", (unsigned long long)sample->sample_count);
    printf("sample->sample_size: %llu\n", (unsigned long long)sample->sample_size);
    const DDS_ULong n = DDS_LongSeq_get_length(&sample->latency_infos);
    printf("sample->latency_infos: %u\n", (unsigned)n);
    for (DDS_ULong i = 0; i < n; ++i) {
        printf("  %d\n", (int)*DDS_LongSeq_get_reference(&sample->latency_infos, i));
    }
    printf("\n");
}

// Does no work and returns 0, as do the two functions that follow.
DDS_Long DDS_LinkQualityEvaluationInfoOnSiteDeserialize(void)
{
    return 0;
}

DDS_Boolean DDS_LinkQualityEvaluationInfoNoSerializingSupported(void)
{
    return 0;
}

DDS_ULong DDS_LinkQualityEvaluationInfoFixedHeaderLength(void)
{
    return 0;
}

// Writes the six table members in id order and then latency_infos as id 6. Each parameter is
// written in three steps: a header, the value, and then the length filled in at the place the
// header call returned. A failure returns -2 and leaves the parameters already written in the
// buffer.
DDS_Long DDS_LinkQualityEvaluationInfoSerializeIgnoreListEnd(const DDS_LinkQualityEvaluationInfo* sample,
                                                             CDRSerializer* cdr)
{
    if (sample == NULL) {
        return -2;
    }
    const QN_UINT8* base = reinterpret_cast<const QN_UINT8*>(sample);
    for (const Plain& m : kPlain) {
        // The returned pointer marks where this parameter's length goes, so it must be kept until
        // the value has been written.
        QN_INT8* place = ParameterHeaderSerialize(cdr, false, false, m.id);
        if (place == NULL) {
            say("serialize parameter header failed.");
            return -2;
        }
        bool ok = m.count == 1 ? CDRSerializerPutUntype(cdr, base + m.offset, m.size)
                               : CDRSerializerPutUntypeArray(cdr, base + m.offset, m.count, m.size);
        // The length counts the value alone, without its header: 4 for version, 16 for writer_id,
        // 8 for sample_count. The last argument is 2 for these short headers and 4 for the
        // extended one below.
        if (!ok || !ParameterLenSerialize(cdr, place, m.size * m.count, 2)) {
            sayMember("serialize sample->%s failed.", m.name);
            return -2;
        }
    }
    // latency_infos uses the extended header because its length has no fixed limit: 20000 entries
    // take 4 + 80000 = 80004 bytes, more than a 16-bit length can express.
    QN_INT8* place = ParameterHeaderSerialize(cdr, true, false, 6);
    if (place == NULL) {
        say("serialize parameter header failed.");
        return -2;
    }
    const DDS_ULong n = DDS_LongSeq_get_length(&sample->latency_infos);
    if (!CDRSerializerPutUntype(cdr, &n, 4)) {
        say("serialize length of sample->latency_infos failed.");
        return -2;
    }
    for (DDS_ULong i = 0; i < n; ++i) {
        if (!CDRSerializerPutUntype(cdr, DDS_LongSeq_get_reference(&sample->latency_infos, i), 4)) {
            say("serialize sample->latency_infos failed.");
            return -2;
        }
    }
    // Four bytes for the element count plus four per element, so three latencies give a length of
    // 16. The deserializer checks its count against this same layout.
    if (!ParameterLenSerialize(cdr, place, 4 + 4 * n, 4)) {
        say("serialize sample->latency_infos failed.");
        return -2;
    }
    return 0;
}

// Adds the list end that tells the reader where this link stops, which is needed because several
// links follow one another in the evaluation sample. A failure among the members, including a null
// sample, returns -1; a failure at the list end returns -2.
DDS_Long DDS_LinkQualityEvaluationInfoSerialize(const DDS_LinkQualityEvaluationInfo* sample, CDRSerializer* cdr)
{
    if (DDS_LinkQualityEvaluationInfoSerializeIgnoreListEnd(sample, cdr) != 0) {
        say("serialize sample ignore list end failed.");
        return -1;
    }
    const QN_UINT16 zero = 0;
    if (!CDRSerializerPutUntype(cdr, &kListEnd, 2) || !CDRSerializerPutUntype(cdr, &zero, 2)) {
        say("serialize parameter list end failed.");
        return -2;
    }
    return 0;
}

// Reads parameters until the list end, dispatching on the id, so their order does not matter and a
// repeated member overwrites the earlier one. A member that does not occur keeps the value it had
// before the call, so the sample must be initialized. Errors leave the members read so far in
// place.
DDS_Long DDS_LinkQualityEvaluationInfoDeserialize(DDS_LinkQualityEvaluationInfo* sample, CDRDeserializer* cdr,
                                                  QNMemPool*)
{
    if (sample == NULL) {
        return -2;
    }
    QN_UINT8* base = reinterpret_cast<QN_UINT8*>(sample);
    for (;;) {
        QN_UINT32 id = 0;
        QN_UINT32 length = 0;
        QN_BOOLEAN extended = QN_FALSE;
        QN_BOOLEAN must = QN_FALSE;
        if (ParameterHeaderDeserialize(cdr, &id, &length, &extended, &must) != 0) {
            say("deserialize parameter header failed.");
            return -2;
        }
        // This is the only successful way out of the loop. An extended header with the same id
        // number is not the end and is treated like other unknown members.
        if (!extended && id == kListEnd) {
            return 0;
        }
        // The number of bytes left where the value starts. It serves both to reject a length that
        // runs past the buffer (44 with 40 left returns -4) and as the reference point for the
        // jump to the next header.
        const QN_UINT32 mark = CDRDeserializerGetBufferLength(cdr);
        if (length > mark) {
            printf("move to next header failed(%d, %d).", (int)mark, (int)length);
            return -4;
        }
        // Ids 0 to 5 are exactly the rows of kPlain, so the id can be used directly as the index.
        if (id < 6) {
            const Plain& m = kPlain[id];
            bool ok = m.count == 1 ? CDRDeserializerGetUntype(cdr, base + m.offset, m.size)
                                   : CDRDeserializerGetUntypeArray(cdr, base + m.offset, m.count, m.size);
            if (!ok) {
                sayMember("deserialize sample->%s failed.", m.name);
                return -2;
            }
        } else if (id == 6) {
            QN_UINT32 n = 0;
            if (!CDRDeserializerGetUntype(cdr, &n, 4)) {
                say("deserialize length of sample->latency_infos failed.");
                return -2;
            }
            // The elements must lie inside the parameter before the sequence grows.
            if (n > (length < 4 ? 0 : (length - 4) / 4)) {
                // A parameter of length 16 has room for (16 - 4) / 4 = 3 elements, so a count of 4
                // ends here with -4. A length below 4 admits only a count of 0, which also keeps
                // the subtraction from wrapping.
                printf("move to next header failed(%d, %d).", (int)mark, (int)length);
                return -4;
            }
            // The length must be set before the loop, which writes through references to elements
            // 0 to n - 1.
            if (!DDS_LongSeq_ensure_length(&sample->latency_infos, n, n)) {
                say("Set maxiumum member sample->latency_infos failed.");
                return -3;
            }
            for (QN_UINT32 i = 0; i < n; ++i) {
                if (!CDRDeserializerGetUntype(cdr, DDS_LongSeq_get_reference(&sample->latency_infos, i), 4)) {
                    say("deserialize sample->latency_infos failed.");
                    return -2;
                }
            }
        } else if (must) {
            // An unknown member flagged as must-understand makes the whole link unreadable.
            // Without the flag it falls through to the jump below and is skipped, which lets
            // senders add optional members.
            say("do not understand must understad member");
            return -3;
        }
        // Moves to the end of the parameter, counted from mark and not from the current position.
        // The same call therefore skips an unknown member whole and whatever a known one left
        // unread.
        if (!CDRDeserializerAheadLength(cdr, mark, length)) {
            printf("move to next header failed(%d, %d).", (int)mark, (int)length);
            return -4;
        }
    }
}

// Mirrors the serializer step by step and must change with it. currentAlignment is the offset at
// which the link starts, and the result includes the padding needed from there.
DDS_ULong DDS_LinkQualityEvaluationInfoGetSerializedSampleSizeIgnoreListEnd(const DDS_LinkQualityEvaluationInfo* sample,
                                                                           DDS_ULong currentAlignment)
{
    if (sample == NULL) {
        return 0;
    }
    // Headers start on an even offset: from 5 the count begins at 6, and that one padding byte
    // ends up in the result.
    QN_UINT32 p = alignUp(currentAlignment, 2);
    for (const Plain& m : kPlain) {
        // A 4-byte short header plus the value rounded up to 4: version adds 4 + 4 = 8 and
        // writer_id adds 4 + 16 = 20.
        p += 4 + alignUp(m.size * m.count, 4);
    }
    // The extended header takes 12 bytes, the element count 4 and each latency 4, so two latencies
    // add 12 + 4 + 8 = 24.
    p += 12 + 4 + 4 * DDS_LongSeq_get_length(&sample->latency_infos);
    return alignUp(p, 4) - currentAlignment;
}

// The extra 4 bytes are the list end, a 2-byte id and a 2-byte length. A null sample gives 0, not
// 4.
DDS_ULong DDS_LinkQualityEvaluationInfoGetSerializedSampleSize(const DDS_LinkQualityEvaluationInfo* sample,
                                                               DDS_ULong currentAlignment)
{
    return sample == NULL ? 0 : DDS_LinkQualityEvaluationInfoGetSerializedSampleSizeIgnoreListEnd(sample, currentAlignment) + 4;
}

/* ---- type codes ---- */

TypeCodeHeader* DDS_LinkQualityEvaluationInfoGetTypeCode(void)
{
    // The cache is static, so it outlives the call and is shared by all callers; it is atomic
    // because they may be on different threads.
    static std::atomic<TypeCodeHeader*> s_cache{NULL};
    return QNMonitoringCachedTypeCode(s_cache, []() {
        TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
        // The array dimensions are passed by address, hence the named constants.
        const QN_UINT32 sixteen = 16;
        const QN_UINT32 kinds = QN_MSG_STATISTICS_KINDS;
        // The members stand in the order of their wire ids, 0 to 6. The flag is true for the array
        // and sequence type codes created here and false for the primitive ones taken from the
        // factory.
        QNMonitoringMember m[7] = {
            {"version", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_INT), false},
            {"writer_id", TypeCodeFactoryCreateArrayTC(f, 1, &sixteen, TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_UCHAR)),
             true},
            {"reader_id", TypeCodeFactoryCreateArrayTC(f, 1, &sixteen, TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_UCHAR)),
             true},
            {"rtps_smsg_recv_count",
             TypeCodeFactoryCreateArrayTC(f, 1, &kinds, TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_LONGLONG)), true},
            {"sample_count", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_ULONGLONG), false},
            {"sample_size", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_ULONGLONG), false},
            {"latency_infos", TypeCodeFactoryCreateSequenceTC(f, 0, TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_INT)), true},
        };
        // Mutable extensibility corresponds to the parameter-list form that the serializer writes.
        // The 7 must match the size of the member array.
        return QNMonitoringBuildStruct("DDS_LinkQualityEvaluationInfo", DDS_MUTABLE_EXTENSIBILITY, m, 7,
                           "create struct DDS_LinkQualityEvaluationInfo typecode failed.");
    });
}

TypeCodeHeader* DDS_LinkQualityEvaluationInfoGetInnerTypeCode(void)
{
    return DDS_LinkQualityEvaluationInfoGetTypeCode();
}

// Builds on the link's type code, which is fetched first and has its own cache.
TypeCodeHeader* DDSQualityEvaluationInfoGetTypeCode(void)
{
    static std::atomic<TypeCodeHeader*> s_cache{NULL};
    return QNMonitoringCachedTypeCode(s_cache, []() {
        TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
        TypeCodeHeader* link = DDS_LinkQualityEvaluationInfoGetTypeCode();
        // Without a link type code no sequence type can be created, so a null member type is
        // handed to the builder instead.
        QNMonitoringMember m[1] = {{"infos", link == NULL ? NULL : TypeCodeFactoryCreateSequenceTC(f, 0, link), true}};
        // Extensible, not mutable: this sample is written as a bare count and elements, without
        // parameter headers of its own.
        return QNMonitoringBuildStruct("DDSQualityEvaluationInfo", DDS_EXTENSIBLE_EXTENSIBILITY, m, 1,
                           "create struct DDSQualityEvaluationInfo typecode failed.");
    });
}

TypeCodeHeader* DDSQualityEvaluationInfoGetInnerTypeCode(void)
{
    return DDSQualityEvaluationInfoGetTypeCode();
}

/* ---- the evaluation sample ---- */

DDS_Boolean DDSQualityEvaluationInfoInitializeEx(DDSQualityEvaluationInfo* self, QNMemPool* pool,
                                                 DDS_Boolean allocateMemory)
{
    if (self == NULL) {
        return 0;
    }
    // Constructed in place for the same reason as in the link's initialize function: the memory
    // may be raw.
    new (&self->infos) DDS_LinkQualityEvaluationInfoSeq();
    DDS_LinkQualityEvaluationInfoSeq_initialize_ex(&self->infos, pool, allocateMemory);
    return 1;
}

// Uses no pool and asks for memory to be allocated.
DDS_Boolean DDSQualityEvaluationInfoInitialize(DDSQualityEvaluationInfo* self)
{
    return DDSQualityEvaluationInfoInitializeEx(self, NULL, 1);
}

// Finalizes the sequence but does not run its destructor, so the owner of the sample's memory
// still has to do that.
DDS_Boolean DDSQualityEvaluationInfoFinalizeEx(DDSQualityEvaluationInfo* self, QNMemPool*, DDS_Boolean)
{
    if (self == NULL) {
        return 0;
    }
    DDS_LinkQualityEvaluationInfoSeq_finalize(&self->infos);
    return 1;
}

DDS_Boolean DDSQualityEvaluationInfoFinalize(DDSQualityEvaluationInfo* self)
{
    return DDSQualityEvaluationInfoFinalizeEx(self, NULL, 1);
}

// Copying onto itself succeeds without touching the sequence. The pool is ignored, and dst must be
// initialized beforehand.
DDS_Boolean DDSQualityEvaluationInfoCopySample(DDSQualityEvaluationInfo* dst, const DDSQualityEvaluationInfo* src,
                                               QNMemPool*)
{
    if (dst == NULL || src == NULL) {
        return 0;
    }
    if (dst != src && DDS_LinkQualityEvaluationInfoSeq_copy(&dst->infos, &src->infos) == NULL) {
        say("copy member infos failed.");
        return 0;
    }
    return 1;
}

DDS_Boolean DDSQualityEvaluationInfoCopy(DDSQualityEvaluationInfo* dst, const DDSQualityEvaluationInfo* src)
{
    return DDSQualityEvaluationInfoCopySample(dst, src, NULL);
}

void DDSQualityEvaluationInfoPrintData(const DDSQualityEvaluationInfo* sample)
{
    if (sample == NULL) {
        printf("NULL\n");
        return;
    }
    const DDS_ULong n = DDS_LinkQualityEvaluationInfoSeq_get_length(&sample->infos);
    printf("sample->infos: %u\n", (unsigned)n);
    for (DDS_ULong i = 0; i < n; ++i) {
        DDS_LinkQualityEvaluationInfoPrintData(DDS_LinkQualityEvaluationInfoSeq_get_reference(&sample->infos, i));
    }
}

DDS_Long DDSQualityEvaluationInfoOnSiteDeserialize(void)
{
    return 0;
}

DDS_Boolean DDSQualityEvaluationInfoNoSerializingSupported(void)
{
    return 0;
}

DDS_ULong DDSQualityEvaluationInfoFixedHeaderLength(void)
{
    return 0;
}

// The result belongs to the caller and goes back through DDSQualityEvaluationInfoDestroySample
// with the same pool. Returns null when the allocation fails.
DDSQualityEvaluationInfo* DDSQualityEvaluationInfoCreateSample(QNMemPool* pool, DDS_Boolean allocateMemory)
{
    DDSQualityEvaluationInfo* s =
        static_cast<DDSQualityEvaluationInfo*>(QNMalloc(pool, sizeof(DDSQualityEvaluationInfo)));
    if (s == NULL) {
        say("malloc for DDSQualityEvaluationInfo failed.");
        return NULL;
    }
    DDSQualityEvaluationInfoInitializeEx(s, pool, allocateMemory);
    return s;
}

void DDSQualityEvaluationInfoDestroySample(QNMemPool* pool, DDSQualityEvaluationInfo* sample)
{
    if (sample != NULL) {
        DDSQualityEvaluationInfoFinalizeEx(sample, pool, 1);
        // Runs by hand after finalizing and before the memory is returned, matching the placement
        // new in the initialize function.
        sample->infos.~DDS_LinkQualityEvaluationInfoSeq();
        QNDealloc(pool, sample);
    }
}

// Writes a 4-byte count and then each link with its own list end. A failing link gives -2 here,
// whatever code the link's serializer returned.
DDS_Long DDSQualityEvaluationInfoSerialize(const DDSQualityEvaluationInfo* sample, CDRSerializer* cdr)
{
    // The null case is settled before the length is read, so the next test can report a null
    // sample and a failed write with one message.
    const DDS_ULong n = sample == NULL ? 0 : DDS_LinkQualityEvaluationInfoSeq_get_length(&sample->infos);
    if (sample == NULL || !CDRSerializerPutUntype(cdr, &n, 4)) {
        say("serialize length of sample->infos failed.");
        return -2;
    }
    for (DDS_ULong i = 0; i < n; ++i) {
        if (DDS_LinkQualityEvaluationInfoSerialize(DDS_LinkQualityEvaluationInfoSeq_get_reference(&sample->infos, i),
                                                   cdr) != 0) {
            say("serialize sample->infos failed.");
            return -2;
        }
    }
    return 0;
}

// Reads the count, sizes the sequence, then lets the link's deserializer fill each element in
// place. A link's error code is passed on unchanged, so -2, -3 and -4 can all come back.
DDS_Long DDSQualityEvaluationInfoDeserialize(DDSQualityEvaluationInfo* sample, CDRDeserializer* cdr, QNMemPool* pool)
{
    if (sample == NULL) {
        return -2;
    }
    QN_UINT32 n = 0;
    if (!CDRDeserializerGetUntype(cdr, &n, 4)) {
        // The end of an extensible type: no evaluations.
        DDS_LinkQualityEvaluationInfoSeq_set_length(&sample->infos, 0);
        return 0;
    }
    // Every element takes at least its list end.
    if (n > CDRDeserializerGetBufferLength(cdr) / 4) {
        // With 40 bytes left after the count, at most 40 / 4 = 10 links are accepted. The test
        // comes before the sequence grows, so a huge count cannot trigger a huge allocation.
        say("deserialize sample->infos failed.");
        return -2;
    }
    if (!DDS_LinkQualityEvaluationInfoSeq_ensure_length(&sample->infos, n, n)) {
        say("Set maxiumum member sample->infos failed.");
        return -3;
    }
    for (QN_UINT32 i = 0; i < n; ++i) {
        DDS_Long r = DDS_LinkQualityEvaluationInfoDeserialize(
            DDS_LinkQualityEvaluationInfoSeq_get_reference(&sample->infos, i), cdr, pool);
        // Stops at the first bad link. The sequence already has length n by then, so the elements
        // after the failing one have not been read from this buffer.
        if (r != 0) {
            say("deserialize sample->infos failed.");
            return r;
        }
    }
    return 0;
}

DDS_ULong DDSQualityEvaluationInfoGetSerializedSampleSize(const DDSQualityEvaluationInfo* sample,
                                                          DDS_ULong currentAlignment)
{
    if (sample == NULL) {
        return 0;
    }
    // The count is aligned to 4 and takes 4 bytes: from offset 2 it occupies 4 to 7, and p becomes
    // 8.
    QN_UINT32 p = alignUp(currentAlignment, 4) + 4;
    const DDS_ULong n = DDS_LinkQualityEvaluationInfoSeq_get_length(&sample->infos);
    for (DDS_ULong i = 0; i < n; ++i) {
        // Each link gets the running offset p as its start, so padding between links is counted
        // where it falls.
        p += DDS_LinkQualityEvaluationInfoGetSerializedSampleSize(
            DDS_LinkQualityEvaluationInfoSeq_get_reference(&sample->infos, i), p);
    }
    // Leaves out the bytes before the sample: an empty sequence started at offset 2 gives 8 - 2 =
    // 6.
    return p - currentAlignment;
}

// The largest 32-bit value stands for "no limit", as neither the number of links nor the number of
// latencies is bounded.
DDS_ULong DDSQualityEvaluationInfoGetSerializedSampleMaxSize(void)
{
    return 0xFFFFFFFFu;
}

// The key functions declared in the header, from SerializeKey to HasKey, have no bodies above;
// this macro stands for them.
QNDDS_MONITORING_KEY_OPS(DDSQualityEvaluationInfo)
