// Participant ids on Linux: one range for the whole process.
#include "DomainParticipantImpl.h"

void DomainParticipantModuleIdRange(QN_UINT32* base, QN_UINT32* max)
{
    *base = 0;
    *max = 0xFFFFFFFFu;
}
