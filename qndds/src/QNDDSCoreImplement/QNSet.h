/*
 * Adapts QNRBTree to hold bare values: the traits name one type as both key and value, and _GetKey
 * hands back the stored value itself by reference, so ordering uses the whole value; QNSet adds
 * just the public iterator names.
 */
#ifndef QNDDS_QNSET_H
#define QNDDS_QNSET_H
/* Ordered set of unique values over QNRBTree; a value is its own key. */
#include "QNBasicAllocator.h"
#include "QNRBTree.h"

template <class _KType, class _Compare, class _Alloc>
class _SetTraits {
public:
    typedef _KType _KeyType;
    typedef _KType _ValueType;
    typedef _Compare _KeyCompare;
    typedef _Compare _ValueCompare;
    typedef _Alloc _AllocType;

    static const _KType& _GetKey(const _KType& value) { return value; }
};

template <class _ValType, class _KeyCompare = _less<_ValType>,
          class _Alloc = QNBasicAllocator<_ValType> >
class QNSet : public QNRBTree<_SetTraits<_ValType, _KeyCompare, _Alloc> > {
    typedef QNRBTree<_SetTraits<_ValType, _KeyCompare, _Alloc> > _Base;

public:
    typedef typename _Base::_QNIterator iterator;
    typedef typename _Base::_QNConstIterator const_iterator;
};

#endif /* QNDDS_QNSET_H */
