/*
 * Declares the typed readers for Primitives and Texts through one macro per type, with C linkage
 * when compiled as C++.
 */
#ifndef typesDataReader_h__
#define typesDataReader_h__
/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                  */
/*************************************************************/

#include "types.h"
#include "QNDDSDataReader.h"

#ifdef __cplusplus
extern "C"
{
#endif

/* Comes before the macro so that plain C can use the name without "struct". */
typedef struct PrimitivesDataReader PrimitivesDataReader;

QNDDSUserDataReader(PrimitivesDataReader, PrimitivesSeq, Primitives);

#ifdef __cplusplus
}
#endif
#ifdef __cplusplus
extern "C"
{
#endif

typedef struct TextsDataReader TextsDataReader;

QNDDSUserDataReader(TextsDataReader, TextsSeq, Texts);

#ifdef __cplusplus
}
#endif
#endif

