#ifndef QNDDS_DOMAINPARTICIPANTMONITORING_H
#define QNDDS_DOMAINPARTICIPANTMONITORING_H
/* The participant's monitoring writers: the periodic message statistics of
 * its writers and readers, and the link quality its readers evaluate. Their
 * publishers stay out of the participant's publisher set. */
#include "QNDDSBasicTypes.h"
#include "QNDDSQualityEvaluationInfo.h"
#include "QNTimer.h"

struct DomainParticipantImpl;
struct DDS_DomainParticipantQos;

QNDDS_BEGIN_C
/* Topic, publisher, writer and timer event when the QoS enables statistics; 0 (also when off) or 1. */
int DomainParticipantInitialStatisticsInfoWriter(struct DomainParticipantImpl* participant,
                                                 const struct DDS_DomainParticipantQos* qos);
/* The statistics timer callback (parameter: the participant); 0, or -1 when the sample cannot be built. */
int DomainParticipantImplSendStatisticsInfo(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
/* The first call creates the writer and publishes nothing (0); later calls
 * write: the write's result; -1 when the writer cannot be created. */
int DomainParticipantImplSendQualityEvaluationInfo(struct DomainParticipantImpl* participant,
                                                   const DDSQualityEvaluationInfo* sample);
int DomainParticipantInitialQualityEvaluationWriter(struct DomainParticipantImpl* participant,
                                                    const struct DDS_DomainParticipantQos* qos);
QNDDS_END_C

#endif /* QNDDS_DOMAINPARTICIPANTMONITORING_H */
