/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include <stdlib.h>
#include "shapes.h"
#include "shapesDataReader.h"
#include "QNDDSDataReader.cpp"

/* The macro comes from the .cpp included above and takes the same names as in the header. */
QNDDSDataReaderImpl(M_ShapeDataReader, M_ShapeSeq, M_Shape);
