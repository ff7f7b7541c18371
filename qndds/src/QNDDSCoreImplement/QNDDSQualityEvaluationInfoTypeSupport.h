#ifndef QNDDS_QNDDSQUALITYEVALUATIONINFOTYPESUPPORT_H
#define QNDDS_QNDDSQUALITYEVALUATIONINFOTYPESUPPORT_H
/* Type support of the link quality evaluation sample: its plug-in and its
 * registration with a participant. */
#include "QNDDSQualityEvaluationInfo.h"

QNDDS_BEGIN_C
QNDDS_API QNDDSTypePlugin* DDSQualityEvaluationInfoTypeSupportPluginNew(void);
QNDDS_API const char* DDSQualityEvaluationInfoTypeSupportGetTypeName(void);
/* typeName null: the default name. 0, 3, 4 or 1 as the registry answers. */
QNDDS_API DDS_ReturnCode_t DDSQualityEvaluationInfoTypeSupportRegisterType(struct DomainParticipantImpl* participant,
                                                                       const char* typeName);
QNDDS_API DDS_ReturnCode_t DDSQualityEvaluationInfoTypeSupportUnRegisterType(struct DomainParticipantImpl* participant,
                                                                         const char* typeName);
QNDDS_END_C

#endif /* QNDDS_QNDDSQUALITYEVALUATIONINFOTYPESUPPORT_H */
