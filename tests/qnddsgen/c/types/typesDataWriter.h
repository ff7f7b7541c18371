/*
 * Declares the typed writers for Primitives and Texts through one macro per type, with C linkage
 * when compiled as C++.
 */
#ifndef typesDataWriter_h__
#define typesDataWriter_h__
/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                  */
/*************************************************************/

#include "types.h"
#include "QNDDSDataWriter.h"

#ifdef __cplusplus
extern "C"
{
#endif

/* Named ahead of the macro so that C code can write the type without "struct". */
typedef struct PrimitivesDataWriter PrimitivesDataWriter;

QNDDSUserDataWriter(PrimitivesDataWriter, Primitives);

#ifdef __cplusplus
}
#endif
#ifdef __cplusplus
extern "C"
{
#endif

typedef struct TextsDataWriter TextsDataWriter;

QNDDSUserDataWriter(TextsDataWriter, Texts);

#ifdef __cplusplus
}
#endif
#endif

