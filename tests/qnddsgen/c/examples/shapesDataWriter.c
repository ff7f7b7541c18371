/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include <stdlib.h>
#include "shapes.h"
#include "shapesDataWriter.h"
#include "QNDDSDataWriter.cpp"

/* The macro comes from the .cpp included above; its names must match those in the header. */
QNDDSDataWriterImpl(M_ShapeDataWriter, M_Shape);
