/*
 * Converts sequence numbers between the signed high and unsigned low words of the wire form and
 * one 64-bit integer, and durations between seconds plus nanoseconds and one nanosecond count. The
 * implicit constructors and conversion operators let either form be passed where the other is
 * expected, while SeqNumCmp orders wire values without converting them. SequenceNumberUtility
 * derives its greater and equal tests from that one comparison, so a change there reaches them
 * too.
 */
#ifndef QNDDS_QNSEQUENCENUMBER_H
#define QNDDS_QNSEQUENCENUMBER_H
/* The writer's 64-bit sequence numbers and nanosecond timestamps, and the
 * comparisons on the two-word wire form. */
#include "Duration_t.h"
#include "SequenceNumberFacility.h"

struct QNSequenceNumber {
    QN_INT64 qpart;

    QNSequenceNumber() : qpart(0) {}
    explicit QNSequenceNumber(QN_INT64 v) : qpart(v) {}
    /* The shift is done on an unsigned value because high may be negative. A high of 1 with low 5
       gives 4294967301; -1 with 0xFFFFFFFF gives -1. */
    QNSequenceNumber(const DDS_SequenceNumber_t& sn)
        : qpart((QN_INT64)(((QN_UINT64)(QN_INT64)sn.high << 32) | (QN_UINT64)sn.low))
    {
    }
    operator DDS_SequenceNumber_t() const
    {
        DDS_SequenceNumber_t sn;
        sn.high = high();
        sn.low = low();
        return sn;
    }
    QN_INT32 high() const { return (QN_INT32)(qpart >> 32); }
    QN_UINT32 low() const { return (QN_UINT32)((QN_UINT64)qpart & 0xFFFFFFFFu); }
    bool operator<(const QNSequenceNumber& o) const { return qpart < o.qpart; }
    bool operator==(const QNSequenceNumber& o) const { return qpart == o.qpart; }
    bool operator!=(const QNSequenceNumber& o) const { return qpart != o.qpart; }
};

struct QNTimestamp {
    QN_INT64 qpart;

    QNTimestamp() : qpart(0) {}
    QNTimestamp(const DDS_Duration_t& d) : qpart((QN_INT64)d.sec * 1000000000LL + (QN_INT64)d.nanosec) {}
    operator DDS_Duration_t() const
    {
        DDS_Duration_t d;
        d.sec = sec();
        d.nanosec = nanosec();
        return d;
    }
    /* 1500000000 splits into 1 second and 500000000 nanoseconds. */
    QN_INT32 sec() const { return (QN_INT32)(qpart / 1000000000LL); }
    QN_UINT32 nanosec() const { return (QN_UINT32)(qpart % 1000000000LL); }
};

/* a < b: the signed high words first, then the unsigned low words. */
inline bool SeqNumCmp(const DDS_SequenceNumber_t& a, const DDS_SequenceNumber_t& b)
{
    return a.high < b.high || (a.high == b.high && a.low < b.low);
}

struct SequenceNumberUtility {
    static bool SeqNumGreater(const DDS_SequenceNumber_t& a, const DDS_SequenceNumber_t& b) { return SeqNumCmp(b, a); }
    static bool SeqNumGreaterOrEqual(const DDS_SequenceNumber_t& a, const DDS_SequenceNumber_t& b)
    {
        return !SeqNumCmp(a, b);
    }
    static bool SeqNumEqual(const DDS_SequenceNumber_t& a, const DDS_SequenceNumber_t& b)
    {
        return !SeqNumCmp(a, b) && !SeqNumCmp(b, a);
    }
};

#endif /* QNDDS_QNSEQUENCENUMBER_H */
