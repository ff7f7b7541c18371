#ifndef QNDDS_REMOTEREADERLIST_H
#define QNDDS_REMOTEREADERLIST_H
/* A writer's matched remote readers. Reader matching completes this record;
 * the history reads only whether any reliable reader is matched. */
#include "QNContainerInstances.h"

struct RemoteReaderList {
    ReaderMinSeqNumSet ackedSeqNums;

    RemoteReaderList() : ackedSeqNums() {}
};

#endif /* QNDDS_REMOTEREADERLIST_H */
