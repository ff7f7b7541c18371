// Until discovery's codec exists an announcement cannot be read. The bodies
// are weak so that the discovery code replaces them without touching callers.
#include "SPDPParticipantData.h"

#include <string.h>

__attribute__((weak)) SPDPParticipantData* SPDPParticipantDataCreateSample(QNMemPool* pool, bool, const void*)
{
    SPDPParticipantData* sample = static_cast<SPDPParticipantData*>(QNMalloc(pool, sizeof(SPDPParticipantData)));
    if (sample != NULL) {
        memset(sample, 0, sizeof(*sample));
    }
    return sample;
}

__attribute__((weak)) QN_INT32 SPDPParticipantDataDeserialize(SPDPParticipantData*, MessageBlock*, bool, const void*)
{
    return -1;
}

__attribute__((weak)) void SPDPParticipantDataDestroySample(QNMemPool* pool, SPDPParticipantData* sample, const void*)
{
    if (sample != NULL) {
        QNDealloc(pool, sample);
    }
}
