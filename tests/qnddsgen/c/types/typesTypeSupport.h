/*
 * Declares the type support of Primitives and Texts, one macro use per type, with C linkage for
 * C++ callers that link against the C definitions.
 */
#ifndef typesTypeSupport_h__
#define typesTypeSupport_h__
/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                  */
/*************************************************************/

#include "QNDDSTypeSupport.h"

#ifdef __cplusplus
extern "C"
{
#endif

DDSTypeSupport(PrimitivesTypeSupport, Primitives);

#ifdef __cplusplus
}
#endif
#ifdef __cplusplus
extern "C"
{
#endif

DDSTypeSupport(TextsTypeSupport, Texts);

#ifdef __cplusplus
}
#endif
#endif

