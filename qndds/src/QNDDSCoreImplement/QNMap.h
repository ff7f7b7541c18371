#ifndef QNDDS_QNMAP_H
#define QNDDS_QNMAP_H
/* Ordered map with unique keys over QNRBTree; elements are
 * QNPair<const key, mapped value>. */
#include "QNBasicAllocator.h"
#include "QNRBTree.h"
#include "QNUtility.h"

template <class _KType, class _VType, class _Compare, class _Alloc>
class _MapTraits {
public:
    typedef _KType _KeyType;
    typedef QNPair<const _KType, _VType> _ValueType;
    typedef _Compare _KeyCompare;
    typedef _Alloc _AllocType;

    /* Elements order by their keys alone. */
    class _ValueCompare {
    public:
        bool operator()(const _ValueType& left, const _ValueType& right) const
        {
            return comp(left.first, right.first);
        }

    protected:
        _Compare comp;
    };

    static const _KType& _GetKey(const _ValueType& value) { return value.first; }
};

template <class _KeyType, class _MappedType, class _KeyCompare = _less<_KeyType>,
          class _Alloc = QNBasicAllocator<QNPair<const _KeyType, _MappedType> > >
class QNMap : public QNRBTree<_MapTraits<_KeyType, _MappedType, _KeyCompare, _Alloc> > {
    typedef QNRBTree<_MapTraits<_KeyType, _MappedType, _KeyCompare, _Alloc> > _Base;

public:
    typedef typename _Base::_QNIterator iterator;
    typedef typename _Base::_QNConstIterator const_iterator;
    typedef typename _Base::_VType value_type;

    /* Mapped value of key; an absent key is first inserted with a
     * value-initialised mapped value (null, zero, all-zero record). */
    _MappedType& operator[](const _KeyType& key)
    {
        return this->template subscript_i<_MappedType>(value_type(key, _MappedType()));
    }
};

#endif /* QNDDS_QNMAP_H */
