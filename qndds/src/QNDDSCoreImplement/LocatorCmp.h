#ifndef QNDDS_LOCATORCMP_H
#define QNDDS_LOCATORCMP_H
/* Ordering of Locator_t keys for the data writer's locator sets: kind, then
 * port, then the 16 address bytes; the first field that differs decides.
 * Locators that differ only in kind are distinct keys (unlike
 * LocatorCompareClass, which ignores the kind). The call operator is a
 * template over the record (fields kind, port, address[16]) so this header
 * needs no include. */
#include <string.h>

#include "QNDDSBasicTypes.h"

struct LocatorCmp {
    template <class _Locator>
    bool operator()(const _Locator& left, const _Locator& right) const
    {
        if (static_cast<QN_UINT32>(left.kind) != static_cast<QN_UINT32>(right.kind)) {
            return static_cast<QN_UINT32>(left.kind) < static_cast<QN_UINT32>(right.kind);
        }
        if (static_cast<QN_UINT32>(left.port) != static_cast<QN_UINT32>(right.port)) {
            return static_cast<QN_UINT32>(left.port) < static_cast<QN_UINT32>(right.port);
        }
        static_assert(sizeof(left.address) == 16, "a locator address has 16 bytes");
        return memcmp(left.address, right.address, 16) < 0;
    }
};

#endif /* QNDDS_LOCATORCMP_H */
