/*
 * Declares the data writer type for M_Shape samples through one macro, with C linkage for use from
 * C++ as well.
 */
#ifndef shapesDataWriter_h__
#define shapesDataWriter_h__
/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                  */
/*************************************************************/

#include "shapes.h"
#include "QNDDSDataWriter.h"

#ifdef __cplusplus
extern "C"
{
#endif

typedef struct M_ShapeDataWriter M_ShapeDataWriter;

QNDDSUserDataWriter(M_ShapeDataWriter, M_Shape);

#ifdef __cplusplus
}
#endif
#endif

