// Message counters and the message statistics sample types.
#include "DDSMsgStatisticsInfo.h"

#include <stdio.h>
#include <string.h>

#include "MonitoringTypePlugin.h"
#include "QNMemPool.h"
#include "QNSequenceImpl.h"

namespace {

const QN_UINT32 kEntityMinBytes = 16 + 2 * 8 * QN_MSG_STATISTICS_KINDS + 16;

void say(const char* text)
{
    fputs(text, stdout);
}

QN_UINT32 align(QN_UINT32 n, QN_UINT32 a)
{
    return (n + a - 1) / a * a;
}

}  // namespace

QNDDS_SEQUENCE_DEFINE_ELEMENT(DDSEntityMsgStatisticsInfoSeq, DDSEntityMsgStatisticsInfo,
                              DDSEntityMsgStatisticsInfoInitializeEx, DDSEntityMsgStatisticsInfoCopyEx,
                              DDSEntityMsgStatisticsInfoFinalizeEx)
QNDDS_SEQUENCE_DEFINE_ELEMENT(DDSMsgStatisticsInfoSeq, DDSMsgStatisticsInfo, DDSMsgStatisticsInfoInitializeEx,
                              DDSMsgStatisticsInfoCopySample, DDSMsgStatisticsInfoFinalizeEx)
QNDDS_SEQUENCE_CLASS_DEFINE(DDSMsgStatisticsInfoSeq, DDSMsgStatisticsInfo)

void QNMsgStatisticsInfoCopy(DDSEntityMsgStatisticsInfo* dst, const QNMsgStatisticsInfo* src)
{
    if (dst == NULL || src == NULL) {
        return;
    }
    memcpy(dst->guid, &src->guid, sizeof(dst->guid));
    for (QN_UINT32 k = 0; k < QN_MSG_STATISTICS_KINDS; ++k) {
        dst->sendCount[k] = QNMsgStatisticsInfoRead(&src->sendCount[k]);
        dst->recvCount[k] = QNMsgStatisticsInfoRead(&src->recvCount[k]);
    }
    dst->sampleCount = QNMsgStatisticsInfoRead(&src->sampleCount);
    dst->sampleSize = QNMsgStatisticsInfoRead(&src->sampleSize);
}

/* ---- one entity's counters ---- */

DDS_Boolean DDSEntityMsgStatisticsInfoInitializeEx(DDSEntityMsgStatisticsInfo* self, QNMemPool*, DDS_Boolean)
{
    if (self == NULL) {
        return 0;
    }
    memset(self, 0, sizeof(*self));
    return 1;
}

DDS_Boolean DDSEntityMsgStatisticsInfoInitialize(DDSEntityMsgStatisticsInfo* self)
{
    return DDSEntityMsgStatisticsInfoInitializeEx(self, NULL, 1);
}

DDS_Boolean DDSEntityMsgStatisticsInfoFinalizeEx(DDSEntityMsgStatisticsInfo*, QNMemPool*, DDS_Boolean)
{
    return 1;
}

DDS_Boolean DDSEntityMsgStatisticsInfoFinalize(DDSEntityMsgStatisticsInfo* self)
{
    return DDSEntityMsgStatisticsInfoFinalizeEx(self, NULL, 1);
}

DDS_Boolean DDSEntityMsgStatisticsInfoCopyEx(DDSEntityMsgStatisticsInfo* dst, const DDSEntityMsgStatisticsInfo* src,
                                             QNMemPool*)
{
    if (dst == NULL || src == NULL) {
        return 0;
    }
    if (dst != src) {
        memcpy(dst, src, sizeof(*dst));
    }
    return 1;
}

DDS_Boolean DDSEntityMsgStatisticsInfoCopy(DDSEntityMsgStatisticsInfo* dst, const DDSEntityMsgStatisticsInfo* src)
{
    return DDSEntityMsgStatisticsInfoCopyEx(dst, src, NULL);
}

DDSEntityMsgStatisticsInfo* DDSEntityMsgStatisticsInfoCreateSample(QNMemPool* pool, DDS_Boolean allocateMemory)
{
    DDSEntityMsgStatisticsInfo* s =
        static_cast<DDSEntityMsgStatisticsInfo*>(QNMalloc(pool, sizeof(DDSEntityMsgStatisticsInfo)));
    if (s == NULL) {
        say("malloc for DDSEntityMsgStatisticsInfofailed.");
        return NULL;
    }
    if (!DDSEntityMsgStatisticsInfoInitializeEx(s, pool, allocateMemory)) {
        say("initial Sample failed.");
        QNDealloc(pool, s);
        return NULL;
    }
    return s;
}

void DDSEntityMsgStatisticsInfoDestroySample(QNMemPool* pool, DDSEntityMsgStatisticsInfo* sample)
{
    if (sample != NULL) {
        DDSEntityMsgStatisticsInfoFinalizeEx(sample, pool, 1);
        QNDealloc(pool, sample);
    }
}

void DDSEntityMsgStatisticsInfoPrintData(const DDSEntityMsgStatisticsInfo* sample)
{
    if (sample == NULL) {
        printf("NULL\n");
        return;
    }
    printf("sample->guid:");
    for (QN_UINT8 b : sample->guid) {
        printf(" %02x", b);
    }
    printf("\n");
    for (QN_UINT32 k = 0; k < QN_MSG_STATISTICS_KINDS; ++k) {
        printf("sample->sendCount[%u]: %llu\n", k, (unsigned long long)sample->sendCount[k]);
    }
    for (QN_UINT32 k = 0; k < QN_MSG_STATISTICS_KINDS; ++k) {
        printf("sample->recvCount[%u]: %llu\n", k, (unsigned long long)sample->recvCount[k]);
    }
    printf("sample->sampleCount: %llu\n", (unsigned long long)sample->sampleCount);
    printf("sample->sampleSize: %llu\n\n", (unsigned long long)sample->sampleSize);
}

TypeCodeHeader* DDSEntityMsgStatisticsInfoGetInnerTypeCode(void)
{
    return NULL;
}

DDS_Long DDSEntityMsgStatisticsInfoSerialize(const DDSEntityMsgStatisticsInfo* sample, CDRSerializer* cdr)
{
    if (sample == NULL || !CDRSerializerPutUntypeArray(cdr, sample->guid, 16, 1)) {
        say("serialize sample->guid failed.");
        return -2;
    }
    if (!CDRSerializerPutUntypeArray(cdr, sample->sendCount, QN_MSG_STATISTICS_KINDS, 8)) {
        say("serialize sample->sendCount failed.");
        return -2;
    }
    if (!CDRSerializerPutUntypeArray(cdr, sample->recvCount, QN_MSG_STATISTICS_KINDS, 8)) {
        say("serialize sample->recvCount failed.");
        return -2;
    }
    if (!CDRSerializerPutUntype(cdr, &sample->sampleCount, 8)) {
        say("serialize sample->sampleCountfailed.");
        return -2;
    }
    if (!CDRSerializerPutUntype(cdr, &sample->sampleSize, 8)) {
        say("serialize sample->sampleSizefailed.");
        return -2;
    }
    return 0;
}

DDS_Long DDSEntityMsgStatisticsInfoDeserialize(DDSEntityMsgStatisticsInfo* sample, CDRDeserializer* cdr, QNMemPool*)
{
    if (sample == NULL || !CDRDeserializerGetUntypeArray(cdr, sample->guid, 16, 1)) {
        say("deserialize sample->guid failed.");
        return -2;
    }
    if (!CDRDeserializerGetUntypeArray(cdr, sample->sendCount, QN_MSG_STATISTICS_KINDS, 8)) {
        say("deserialize sample->sendCount failed.");
        return -2;
    }
    if (!CDRDeserializerGetUntypeArray(cdr, sample->recvCount, QN_MSG_STATISTICS_KINDS, 8)) {
        say("deserialize sample->recvCount failed.");
        return -2;
    }
    if (!CDRDeserializerGetUntype(cdr, &sample->sampleCount, 8)) {
        say("deserialize sample->sampleCount failed.");
        return -2;
    }
    if (!CDRDeserializerGetUntype(cdr, &sample->sampleSize, 8)) {
        say("deserialize sample->sampleSize failed.");
        return -2;
    }
    return 0;
}

DDS_ULong DDSEntityMsgStatisticsInfoGetSerializedSampleSize(const DDSEntityMsgStatisticsInfo*,
                                                            DDS_ULong currentAlignment)
{
    QN_UINT32 pos = currentAlignment + 16;
    pos = align(pos, 8) + 2 * 8 * QN_MSG_STATISTICS_KINDS + 16;
    return pos - currentAlignment;
}

DDS_ULong DDSEntityMsgStatisticsInfoGetSerializedSampleMaxSize(void)
{
    return 512;
}

/* ---- the statistics sample ---- */

DDS_Boolean DDSMsgStatisticsInfoInitializeEx(DDSMsgStatisticsInfo* self, QNMemPool* pool, DDS_Boolean allocateMemory)
{
    if (self == NULL) {
        return 0;
    }
    new (&self->statisticsInfos) DDSEntityMsgStatisticsInfoSeq();
    DDSEntityMsgStatisticsInfoSeq_initialize_ex(&self->statisticsInfos, pool, allocateMemory);
    return 1;
}

DDS_Boolean DDSMsgStatisticsInfoInitialize(DDSMsgStatisticsInfo* self)
{
    return DDSMsgStatisticsInfoInitializeEx(self, NULL, 1);
}

DDS_Boolean DDSMsgStatisticsInfoFinalizeEx(DDSMsgStatisticsInfo* self, QNMemPool*, DDS_Boolean)
{
    if (self == NULL) {
        return 0;
    }
    DDSEntityMsgStatisticsInfoSeq_finalize(&self->statisticsInfos);
    return 1;
}

DDS_Boolean DDSMsgStatisticsInfoFinalize(DDSMsgStatisticsInfo* self)
{
    return DDSMsgStatisticsInfoFinalizeEx(self, NULL, 1);
}

DDS_Boolean DDSMsgStatisticsInfoCopySample(DDSMsgStatisticsInfo* dst, const DDSMsgStatisticsInfo* src, QNMemPool*)
{
    if (dst == NULL || src == NULL) {
        return 0;
    }
    if (dst != src && DDSEntityMsgStatisticsInfoSeq_copy(&dst->statisticsInfos, &src->statisticsInfos) == NULL) {
        say("copy member statisticsInfos failed.");
        return 0;
    }
    return 1;
}

DDS_Boolean DDSMsgStatisticsInfoCopy(DDSMsgStatisticsInfo* dst, const DDSMsgStatisticsInfo* src)
{
    return DDSMsgStatisticsInfoCopySample(dst, src, NULL);
}

DDSMsgStatisticsInfo* DDSMsgStatisticsInfoCreateSample(QNMemPool* pool, DDS_Boolean allocateMemory)
{
    DDSMsgStatisticsInfo* s = static_cast<DDSMsgStatisticsInfo*>(QNMalloc(pool, sizeof(DDSMsgStatisticsInfo)));
    if (s == NULL) {
        say("malloc for DDSMsgStatisticsInfofailed.");
        return NULL;
    }
    if (!DDSMsgStatisticsInfoInitializeEx(s, pool, allocateMemory)) {
        say("initial Sample failed.");
        QNDealloc(pool, s);
        return NULL;
    }
    return s;
}

void DDSMsgStatisticsInfoDestroySample(QNMemPool* pool, DDSMsgStatisticsInfo* sample)
{
    if (sample != NULL) {
        DDSMsgStatisticsInfoFinalizeEx(sample, pool, 1);
        sample->statisticsInfos.~DDSEntityMsgStatisticsInfoSeq();
        QNDealloc(pool, sample);
    }
}

void DDSMsgStatisticsInfoPrintData(const DDSMsgStatisticsInfo* sample)
{
    if (sample == NULL) {
        printf("NULL\n");
        return;
    }
    const DDS_ULong n = DDSEntityMsgStatisticsInfoSeq_get_length(&sample->statisticsInfos);
    printf("sample->statisticsInfos: %u\n", (unsigned)n);
    for (DDS_ULong i = 0; i < n; ++i) {
        DDSEntityMsgStatisticsInfoPrintData(DDSEntityMsgStatisticsInfoSeq_get_reference(&sample->statisticsInfos, i));
    }
    printf("\n");
}

TypeCodeHeader* DDSMsgStatisticsInfoGetInnerTypeCode(void)
{
    return NULL;
}

DDS_Long DDSMsgStatisticsInfoSerialize(const DDSMsgStatisticsInfo* sample, CDRSerializer* cdr)
{
    const DDS_ULong n = sample == NULL ? 0 : DDSEntityMsgStatisticsInfoSeq_get_length(&sample->statisticsInfos);
    if (sample == NULL || !CDRSerializerPutUntype(cdr, &n, 4)) {
        say("serialize length of sample->statisticsInfos failed.");
        return -2;
    }
    for (DDS_ULong i = 0; i < n; ++i) {
        if (DDSEntityMsgStatisticsInfoSerialize(
                DDSEntityMsgStatisticsInfoSeq_get_reference(&sample->statisticsInfos, i), cdr) != 0) {
            say("serialize sample->statisticsInfosfailed.");
            return -2;
        }
    }
    return 0;
}

DDS_Long DDSMsgStatisticsInfoDeserialize(DDSMsgStatisticsInfo* sample, CDRDeserializer* cdr, QNMemPool* pool)
{
    QN_UINT32 n = 0;
    if (sample == NULL || !CDRDeserializerGetUntype(cdr, &n, 4)) {
        say("deserialize length of sample->statisticsInfosfailed.");
        return -2;
    }
    // Every element takes at least its fixed bytes: a lying count stops here.
    if (n > CDRDeserializerGetBufferLength(cdr) / kEntityMinBytes) {
        say("deserialize sample->statisticsInfos failed.");
        return -2;
    }
    if (!DDSEntityMsgStatisticsInfoSeq_ensure_length(&sample->statisticsInfos, n, n)) {
        say("Set maxiumum member sample->statisticsInfos failed.");
        return -3;
    }
    for (QN_UINT32 i = 0; i < n; ++i) {
        if (DDSEntityMsgStatisticsInfoDeserialize(
                DDSEntityMsgStatisticsInfoSeq_get_reference(&sample->statisticsInfos, i), cdr, pool) != 0) {
            say("deserialize sample->statisticsInfos failed.");
            return -2;
        }
    }
    return 0;
}

DDS_ULong DDSMsgStatisticsInfoGetSerializedSampleSize(const DDSMsgStatisticsInfo* sample, DDS_ULong currentAlignment)
{
    if (sample == NULL) {
        return 0;
    }
    QN_UINT32 pos = align(currentAlignment, 4) + 4;
    const DDS_ULong n = DDSEntityMsgStatisticsInfoSeq_get_length(&sample->statisticsInfos);
    for (DDS_ULong i = 0; i < n; ++i) {
        pos += DDSEntityMsgStatisticsInfoGetSerializedSampleSize(NULL, pos);
    }
    return pos - currentAlignment;
}

DDS_ULong DDSMsgStatisticsInfoGetSerializedSampleMaxSize(void)
{
    return 0xFFFFFFFFu;
}

QNDDS_MONITORING_KEY_OPS(DDSMsgStatisticsInfo)
