// The announcer's messages and sends are not built yet: a rebuild only takes
// the next sequence number. The body is weak so that the announcer replaces it.
#include "BuiltinParticipantWriter.h"

__attribute__((weak)) QN_INT32 BuiltinParticipantWriterUpdataData(BuiltinParticipantWriter* writer,
                                                                  const SPDPParticipantData*)
{
    if (!writer) return -1;
    SequenceNumberSelfIncrease(&writer->m_seqNum);
    return 0;
}
