/*
 * Declares the data reader type for M_Shape samples through one macro, with C linkage so that C++
 * code can use it too.
 */
#ifndef shapesDataReader_h__
#define shapesDataReader_h__
/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                  */
/*************************************************************/

#include "shapes.h"
#include "QNDDSDataReader.h"

#ifdef __cplusplus
extern "C"
{
#endif

typedef struct M_ShapeDataReader M_ShapeDataReader;

QNDDSUserDataReader(M_ShapeDataReader, M_ShapeSeq, M_Shape);

#ifdef __cplusplus
}
#endif
#endif

