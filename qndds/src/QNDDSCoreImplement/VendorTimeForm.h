#ifndef QNDDS_VENDORTIMEFORM_H
#define QNDDS_VENDORTIMEFORM_H
/* Duration_t and Time_t as other vendors write them: seconds and a binary
 * fraction of a second (2^-32 s). This system writes seconds and
 * nanoseconds, between its own peers that stays; what is read from another
 * vendor is converted once it is decoded. Infinite, invalid and zero values
 * read the same in both forms and are never changed. */
#include "Duration_t.h"
#include "RTPSMsgHeader.h"

/* True when the message's sender writes the fraction form: any vendor but
 * ours. An unknown vendor (00 00) is what the system's own synthesized
 * messages carry, so it reads as ours. */
QNDDS_API bool RTPSVendorWritesFraction(const VendorId_t* vendor);
/* True when extraFlags of a data submessage are this system's length bits. */
QNDDS_API bool RTPSVendorOwnsExtraFlags(const VendorId_t* vendor);

QNDDS_API DDS_Duration_t DurationFromFraction(const DDS_Duration_t* wire);
QNDDS_API DDS_Duration_t DurationToFraction(const DDS_Duration_t* value);

/* While one lives, the durations decoded on this thread are read in the
 * fraction form (when told so): the scope of one received discovery sample. */
struct VendorTimeFormScope {
    explicit VendorTimeFormScope(bool fraction);
    ~VendorTimeFormScope();
    VendorTimeFormScope(const VendorTimeFormScope&) = delete;
    VendorTimeFormScope& operator=(const VendorTimeFormScope&) = delete;
    bool m_previous;
};
QNDDS_API bool VendorTimeFormReadsFraction(void);

#endif /* QNDDS_VENDORTIMEFORM_H */
