#ifndef QNDDS_PARTITIONMATCH_H
#define QNDDS_PARTITIONMATCH_H
/* Partition name lists of a writer's publisher and a reader's subscriber:
 * plain names and patterns (star, question mark, bracket sets with ranges and
 * negation, backslash escapes), compared as unsigned bytes. */
#include "QNBuiltinTypes.h"
#include "QNDDSBasicTypes.h"

QNDDS_BEGIN_C

/* 0 when the lists match, 1 when they do not. */
QNDDS_API QN_INT32 PartitionMatch(const DDS_StringSeq* first, const DDS_StringSeq* second);
/* 1 pattern, 0 plain name, -1 malformed. */
QNDDS_API QN_INT32 PatternOrStringTest(const char* name);
/* 0 match, 1 no match, -1 malformed set; time bounded by pattern length
 * times name length. */
QNDDS_API QN_INT32 QNFnMatch(const char* pattern, const char* name);

QNDDS_END_C

#endif /* QNDDS_PARTITIONMATCH_H */
