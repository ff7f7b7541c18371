/*
 * Declares the type support functions for M_Shape through one macro, with C linkage for C++
 * callers.
 */
#ifndef shapesTypeSupport_h__
#define shapesTypeSupport_h__
/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                  */
/*************************************************************/

#include "QNDDSTypeSupport.h"

#ifdef __cplusplus
extern "C"
{
#endif

DDSTypeSupport(M_ShapeTypeSupport, M_Shape);

#ifdef __cplusplus
}
#endif
#endif

