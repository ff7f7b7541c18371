/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include <stdlib.h>
#include "types.h"
#include "typesDataReader.h"
#include "QNDDSDataReader.cpp"

/* Expands the reader implementation macro once per type, tying each reader to its sequence and its
   sample type. */
QNDDSDataReaderImpl(PrimitivesDataReader, PrimitivesSeq, Primitives);
QNDDSDataReaderImpl(TextsDataReader, TextsSeq, Texts);
