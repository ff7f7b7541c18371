#ifndef QNDDS_DOMAINPARTICIPANTFACTORYSEAM_H
#define QNDDS_DOMAINPARTICIPANTFACTORYSEAM_H
/* What the host facts and address strings read of the participant factory's
 * system configuration, until the factory exists. */
#include "QNDDSBasicTypes.h"

struct QNFactorySysConfigSeam {
    bool m_enable_lo; /* "sysctl.global.net.enable_lo": 127.0.0.1 as the fallback address */
};

/* Defaults {true}. */
extern QNFactorySysConfigSeam g_factorySysConfigSeam;

/* True for names starting with "lo"; without a factory nothing else is disabled. */
QNDDS_EXTERN_C bool DomainParticipantFactoryConfigIsDisabledInterface(char* name);

#endif /* QNDDS_DOMAINPARTICIPANTFACTORYSEAM_H */
