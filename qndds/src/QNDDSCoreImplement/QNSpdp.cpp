// Participant discovery is not built yet: no remote participant is known,
// so nothing is kept alive or measured and every announcement is new. The
// bodies are weak so that the discovery code replaces them in place.
#include "QNSpdp.h"

__attribute__((weak)) void QNSpdpAssertRemoteParticipantLiveliness(QNSpdp*, const RTPSReceiver*)
{
}

__attribute__((weak)) void QNSpdpProcessNTPSubMessage(QNSpdp*, const RTPSReceiver*, const InfoNTP*)
{
}

__attribute__((weak)) QN_INT32 QNSpdpPreprocessDatap(QNSpdp*, const Data*, MessageBlock*, const GUID_t*,
                                                     const GUID_t*)
{
    return 1;
}

__attribute__((weak)) QN_INT32 QNSpdpOnParticipantDataReceived(QNSpdp*, const DDS_SequenceNumber_t*,
                                                               const SPDPParticipantData*, const GuidPrefix_t*)
{
    return 0;
}

__attribute__((weak)) QN_INT32 QNSpdpAddTopic(QNSpdp*, const char*, bool)
{
    return 0;
}

__attribute__((weak)) QN_INT32 QNSpdpRemoveTopic(QNSpdp*, const char*, bool)
{
    return 0;
}
