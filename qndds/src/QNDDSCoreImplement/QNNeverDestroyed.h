#ifndef QNDDS_QNNEVERDESTROYED_H
#define QNDDS_QNNEVERDESTROYED_H
/* Static storage for a process-wide record whose destructor never runs: the
 * receive and timer threads of a participant that the program never deleted
 * still read it while the process exits. Bind a reference to `value`; as the
 * record lies in the storage itself, that reference is set before any
 * constructor runs. */

template <class T>
union QNNeverDestroyed {
    T value;
    QNNeverDestroyed() : value() {}
    ~QNNeverDestroyed() {}
};

#endif /* QNDDS_QNNEVERDESTROYED_H */
