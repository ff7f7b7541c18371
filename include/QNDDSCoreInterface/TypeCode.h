#ifndef QNDDS_TYPECODE_H
#define QNDDS_TYPECODE_H
/* Type codes as generated code names them. */
#include "TypeCodeKind.h"

typedef TypeCodeHeader TypeCode;

#endif /* QNDDS_TYPECODE_H */
