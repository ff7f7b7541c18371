/* Declaration-only stand-in of the C entity interface the examples call. */
#ifndef EXAMPLE_API_DATAWRITER_H
#define EXAMPLE_API_DATAWRITER_H
#include "DomainParticipant.h"
#endif
