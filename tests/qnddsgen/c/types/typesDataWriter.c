/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include <stdlib.h>
#include "types.h"
#include "typesDataWriter.h"
#include "QNDDSDataWriter.cpp"

/* Expands the writer implementation macro once per type; unlike the readers, a writer names no
   sequence type. */
QNDDSDataWriterImpl(PrimitivesDataWriter, Primitives);
QNDDSDataWriterImpl(TextsDataWriter, Texts);
