/* The C++ members of one generated sequence record. Include once per type in
 * a generated C++ source, after QNSequence.cpp, with T (the element type)
 * and TSeq (the sequence type) defined. No include guard: every inclusion
 * defines another sequence. */
#define QNCPPSEQ_DEFINE(S, E) QNDDS_SEQUENCE_CLASS_DEFINE(S, E)
QNCPPSEQ_DEFINE(TSeq, T)
#undef QNCPPSEQ_DEFINE
