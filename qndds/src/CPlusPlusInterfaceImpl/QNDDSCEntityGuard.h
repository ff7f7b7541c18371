#ifndef QNDDS_CENTITYGUARD_H
#define QNDDS_CENTITYGUARD_H
// Keeps exceptions inside the C interface: every C entry runs its body in
// QNDDS_C_TRY and answers its failure value to anything thrown.
#include "QNLog.h"

#define QNDDS_C_TRY try
#define QNDDS_C_CATCH(fail)                                                   \
    catch (...)                                                               \
    {                                                                         \
        QNDDS_LOG(QNLOG_ERROR, "%s stopped by an exception.", __func__);      \
        return fail;                                                          \
    }
#define QNDDS_C_GUARD(fail, expr) \
    QNDDS_C_TRY                   \
    {                             \
        return expr;              \
    }                             \
    QNDDS_C_CATCH(fail)

#endif  // QNDDS_CENTITYGUARD_H
