/*
 * Carries the state, origin and ordering of one received sample as a flat record, and declares the
 * sequence that lets a reader return many of them, matched to the data by index.
 */
#ifndef QNDDS_SAMPLEINFO_H
#define QNDDS_SAMPLEINFO_H
/* What a reader hands the application beside each sample, and its sequence. */
#include "Duration_t.h"
#include "InstanceHandle_t.h"
#include "Locator_t.h"
#include "QNSequence.h"
#include "SequenceNumberFacility.h"

typedef enum DDS_SampleStateKind {
    DDS_READ_SAMPLE_STATE = 1,
    DDS_NOT_READ_SAMPLE_STATE = 2
} DDS_SampleStateKind;

typedef enum DDS_ViewStateKind {
    DDS_NEW_VIEW_STATE = 1,
    DDS_NOT_NEW_VIEW_STATE = 2
} DDS_ViewStateKind;

typedef enum DDS_InstanceStateKind {
    /* Single-bit values, so kinds combine into a mask: 2 | 4 = 6 selects both not-alive states. */
    DDS_ALIVE_INSTANCE_STATE = 1,
    DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE = 2,
    DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE = 4
} DDS_InstanceStateKind;

typedef struct DDS_SampleInfo {
    DDS_SampleStateKind sample_state;
    DDS_ViewStateKind view_state;
    DDS_InstanceStateKind instance_state;
    DDS_Time_t source_timestamp;
    DDS_SequenceNumber_t write_sequence_number;
    DDS_InstanceHandle_t instance_handle;
    DDS_InstanceHandle_t publication_handle;
    QN_UINT32 disposed_generation_count;
    QN_UINT32 no_writers_generation_count;
    QN_UINT32 sample_rank;
    QN_UINT32 generation_rank;
    QN_UINT32 absolute_generation_rank;
    /* Check this before using the data: when false, the sample only reports a change of instance
       state and its payload holds nothing meaningful. */
    QN_BOOLEAN valid_data;
    Locator_t recive_locator;
    QN_UINT64 recive_order;
    QN_BOOLEAN is_batch_end;
} DDS_SampleInfo;

QNDDS_SEQUENCE_RECORD(DDS_SampleInfoSeq, DDS_SampleInfo)
QNDDS_BEGIN_C
QNDDS_SEQUENCE_OPS(DDS_SampleInfoSeq, DDS_SampleInfo)
QNDDS_END_C

#endif /* QNDDS_SAMPLEINFO_H */
