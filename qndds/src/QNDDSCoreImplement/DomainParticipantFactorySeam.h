#ifndef QNDDS_DOMAINPARTICIPANTFACTORYSEAM_H
#define QNDDS_DOMAINPARTICIPANTFACTORYSEAM_H
/* What the host facts read of the participant factory, until the factory
 * exists; its system configuration is the process-wide record. */
#include "QNDDSBasicTypes.h"

/* True for names starting with "lo" and for the names listed by
 * "sysctl.global.network.disabled_interface". */
QNDDS_EXTERN_C bool DomainParticipantFactoryConfigIsDisabledInterface(char* name);

#endif /* QNDDS_DOMAINPARTICIPANTFACTORYSEAM_H */
