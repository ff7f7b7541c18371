#ifndef QNDDS_DOMAINPARTICIPANTFACTORYSEAM_H
#define QNDDS_DOMAINPARTICIPANTFACTORYSEAM_H
/* What the host facts ask of the participant factory, without the factory's
 * own header (DomainParticipantFactoryImpl.cpp answers it). */
#include "QNDDSBasicTypes.h"

/* True for names starting with "lo"; with a factory also for the names its
 * system configuration lists ("sysctl.global.network.disabled_interface"). */
QNDDS_EXTERN_C bool DomainParticipantFactoryConfigIsDisabledInterface(char* name);

#endif /* QNDDS_DOMAINPARTICIPANTFACTORYSEAM_H */
