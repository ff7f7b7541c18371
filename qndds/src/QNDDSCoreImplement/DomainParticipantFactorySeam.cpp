#include "DomainParticipantFactorySeam.h"

#include <string.h>

QNFactorySysConfigSeam g_factorySysConfigSeam = {true};

bool DomainParticipantFactoryConfigIsDisabledInterface(char* name)
{
    return name != NULL && strncmp(name, "lo", 2) == 0;
}
