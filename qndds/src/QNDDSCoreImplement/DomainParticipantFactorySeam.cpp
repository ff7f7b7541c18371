/*
 * Answers whether an interface name is disabled: null is not, a name beginning with "lo" is, and
 * others only on an exact match in the configured list.
 */
#include "DomainParticipantFactorySeam.h"

#include <string.h>

#include "SystemConfiguration.h"

bool DomainParticipantFactoryConfigIsDisabledInterface(char* name)
{
    if (name == NULL) {
        return false;
    }
    // A prefix test, so "lo0" matches as well as "lo".
    if (strncmp(name, "lo", 2) == 0) {
        return true;
    }
    const DDS_StringSeq* list = &g_qnddsSysConfig.m_disabledInterfaces;
    for (DDS_ULong i = 0; i < DDS_StringSeq_get_length(list); i++) {
        DDS_String* s = DDS_StringSeq_get_reference(list, i);
        if (s != NULL && *s != NULL && strcmp(*s, name) == 0) {
            return true;
        }
    }
    return false;
}
