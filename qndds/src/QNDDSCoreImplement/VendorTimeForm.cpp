#include "VendorTimeForm.h"

#include <string.h>

namespace {

const QN_UINT64 kNanosPerSec = 1000000000ull;

// Values both forms write alike.
bool unchanged(const DDS_Duration_t& d)
{
    return (d.sec == 0 && d.nanosec == 0) || ((d.sec == 0x7FFFFFFF || d.sec == -1) && d.nanosec == 0xFFFFFFFFu);
}

thread_local bool t_readsFraction = false;

}  // namespace

bool RTPSVendorWritesFraction(const VendorId_t* vendor)
{
    return vendor != NULL && memcmp(vendor, &VENDORID_QN, sizeof(VendorId_t)) != 0 &&
           memcmp(vendor, &VENDORID_UNKNOWN, sizeof(VendorId_t)) != 0;
}

bool RTPSVendorOwnsExtraFlags(const VendorId_t* vendor)
{
    return !RTPSVendorWritesFraction(vendor);
}

DDS_Duration_t DurationFromFraction(const DDS_Duration_t* wire)
{
    DDS_Duration_t d = *wire;
    if (unchanged(d)) {
        return d;
    }
    // Rounded to the nearest nanosecond; a fraction that rounds up to a
    // whole second carries into the seconds unless they are at their end.
    QN_UINT64 ns = ((QN_UINT64)d.nanosec * kNanosPerSec + (1ull << 31)) >> 32;
    if (ns >= kNanosPerSec) {
        if (d.sec < 0x7FFFFFFF) {
            d.sec += 1;
            ns = 0;
        } else {
            ns = kNanosPerSec - 1;
        }
    }
    d.nanosec = (QN_UINT32)ns;
    return d;
}

DDS_Duration_t DurationToFraction(const DDS_Duration_t* value)
{
    DDS_Duration_t d = *value;
    if (unchanged(d)) {
        return d;
    }
    const QN_UINT64 ns = d.nanosec < kNanosPerSec ? d.nanosec : kNanosPerSec - 1;
    QN_UINT64 frac = ((ns << 32) + kNanosPerSec / 2) / kNanosPerSec;
    // 0xFFFFFFFF is the marker of infinite and invalid values.
    d.nanosec = (QN_UINT32)(frac < 0xFFFFFFFFull ? frac : 0xFFFFFFFEull);
    return d;
}

VendorTimeFormScope::VendorTimeFormScope(bool fraction) : m_previous(t_readsFraction)
{
    t_readsFraction = fraction;
}

VendorTimeFormScope::~VendorTimeFormScope()
{
    t_readsFraction = m_previous;
}

bool VendorTimeFormReadsFraction(void)
{
    return t_readsFraction;
}
