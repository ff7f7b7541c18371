#ifndef QNDDS_QNUTILITY_H
#define QNDDS_QNUTILITY_H
/* The two-field record that maps store and that insertion returns. */

template <class _FirstType, class _SecondType>
struct QNPair {
    typedef _FirstType first_type;
    typedef _SecondType second_type;

    _FirstType first;
    _SecondType second;

    /* Value-initialised: null pointers, zero numbers, all-zero records. */
    QNPair() : first(), second() {}

    QNPair(const _FirstType& a, const _SecondType& b) : first(a), second(b) {}

    /* Turns a QNPair<K, V> into the QNPair<const K, V> a map stores. */
    template <class U1, class U2>
    QNPair(const QNPair<U1, U2>& other) : first(other.first), second(other.second) {}
};

template <class T1, class T2>
inline QNPair<T1, T2> QNMakePair(const T1& a, const T2& b)
{
    return QNPair<T1, T2>(a, b);
}

#endif /* QNDDS_QNUTILITY_H */
