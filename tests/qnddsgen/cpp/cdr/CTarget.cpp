// The generated C of the IDL test set in a shared object of its own that
// exports only its table (CTarget.map): its sequence functions have C
// linkage and the C++ target's of the same names would clash.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "CDRSerializer.h"
#include "CDRStream.h"
#include "InstanceHandle_t.h"
#include "OsResource.h"
#include "QNBuiltinTypes.h"
#include "QNMemPool.h"
#include "QNSequence.h"
#include "TypeCode.h"

#include "CdrTypes.h"

namespace Cgen {
#include GEN_C_COMMON
#include GEN_C_TYPES
}  // namespace Cgen

namespace {
using namespace Cgen;
#define PREFIXED(prefix, name) prefix##name
const CdrType kTypes[] = {CDR_TYPE_LIST(CDR_TYPE_ROW, PREFIXED, DDS_KeyHash_t)};
}  // namespace

extern "C" const CdrType* cdrCTargetTypes() { return kTypes; }
