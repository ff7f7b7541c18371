#ifndef QNDDS_QNDDSENTITYSEAMS_H
#define QNDDS_QNDDSENTITYSEAMS_H
/* What the factory and the participant call of subsystems not built yet,
 * under their owners' names. Each owner replaces its bodies in
 * QNDDSEntitySeams.cpp by its own unit (same names, same callers). */
#include "DomainParticipantImpl.h"
#include "DomainParticipantOperations.h"
#include "Duration_t.h"
#include "QNPrimitiveSeq.h"
#include "QNTimer.h"

struct DomainParticipantFactoryImpl;
struct QosLibraryRepo;

QNDDS_BEGIN_C
/* Participant discovery: drops the discovered participants and frees both maps. */
QN_INT32 QNSpdpDisassociateAllParticipant(QNSpdp* spdp);
/* Remote participants: ignoring one (0 or -1), the record of one (or null),
 * the handles of all (0 or -1). */
QN_INT32 QNSpdpIgnoreDomainParticipant(QNSpdp* spdp, const GuidPrefix_t* prefix);
struct DiscoveryDPInfo* QNSpdpFindDiscoveredDPInfo(QNSpdp* spdp, const GuidPrefix_t* prefix);
QN_INT32 QNSpdpGetDiscoveredHandles(QNSpdp* spdp, DDS_InstanceHandleSeq* handles);
/* Endpoint discovery. */
QN_INT32 QNSedpSendManualByParticipantLiveliness(QNSedp* self);
/* Entities and participant operations. */
/* Data writer. */
DDS_ReturnCode_t DataWriterEnable(DataWriterImpl* writer);
QN_INT32 DataWriterDestroy(DataWriterImpl* writer);
void DataWriterResumePublications(DataWriterImpl* writer);
void DataWriterInfoCoherentChangesBegined(DataWriterImpl* writer);
void DataWriterInfoCoherentChangesEnded(DataWriterImpl* writer);
DDS_ReturnCode_t DataWriterWaitForAcknowledgments(DataWriterImpl* writer, const DDS_Duration_t* maxWait);
QN_INT32 DataWriterInfoLivelinessAssert(DataWriterImpl* writer);
void DataWriterInfoDataSent(DataWriterImpl* writer, void* sample);
/* Where the writer sends from, answered by endpoint discovery; negative on failure. */
QN_INT32 QNSedpGetLocalWriterLocators(QNSedp* sedp, DataWriterImpl* writer, LocatorList_t* unicast,
                                      LocatorList_t* multicast);
/* The writer's timer callbacks, status raising and reliable and batching steps. */
int DataWriterInfoHeartbeat(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
int DataWriterInfoDeadlineMissed(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
int DataWriterInfoLivelinessLost(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
/* Records a status change (param: the instance of a missed deadline, else
 * null) and hands it to the writer's listener or up the chain; 0. */
QN_INT32 DataWriterInfoPlainStatus(DataWriterImpl* writer, DDS_StatusKind kind, QN_INT32 change, void* param);
QN_INT32 DataWriterSendGapToNoDstReader(DataWriterImpl* writer, ReaderInfo* reader);
QN_INT32 DataWriterBatchFlushImpl(DataWriterImpl* writer, ReaderInfo* reader);
/* Data reader. */
bool DataReaderImplContainsData(DataReaderImpl* reader, QN_UINT32 sampleStates, QN_UINT32 viewStates,
                                QN_UINT32 instanceStates);
QNDDS_END_C

#endif /* QNDDS_QNDDSENTITYSEAMS_H */
