// The sample-info sequence copies its records as a whole.
#include "SampleInfo.h"

#include "QNSequenceImpl.h"

QNDDS_SEQUENCE_DEFINE_BYTES(DDS_SampleInfoSeq, DDS_SampleInfo)
