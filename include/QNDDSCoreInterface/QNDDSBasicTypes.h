#ifndef QNDDS_BASIC_TYPES_H
#define QNDDS_BASIC_TYPES_H
/* Scalar types and return codes shared by the whole DDS core, its C++
 * interface and generated code. Plain C so generated C code can include it. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define QNDDS_EXTERN_C extern "C"
#define QNDDS_BEGIN_C extern "C" {
#define QNDDS_END_C }
#else
#define QNDDS_EXTERN_C
#define QNDDS_BEGIN_C
#define QNDDS_END_C
#endif

/* What leaves the library is OMKKernel's export list; the mark only tells a
 * Windows program that takes the DLL with _QNDDSDLLIMPORT (the DLL
 * configurations of the generated Visual Studio projects) to import. */
#if defined(_WIN32)
#if defined(_QNDDSDLLIMPORT)
#define QNDDS_API __declspec(dllimport)
#else
#define QNDDS_API
#endif
#else
#define QNDDS_API __attribute__((visibility("default")))
#endif

/* Core scalars. QN_INT8 is the core's character type (texts are QN_INT8*). */
typedef char QN_INT8;
typedef unsigned char QN_UINT8;
typedef int16_t QN_INT16;
typedef uint16_t QN_UINT16;
typedef int32_t QN_INT32;
typedef uint32_t QN_UINT32;
typedef int64_t QN_INT64;
typedef uint64_t QN_UINT64;
typedef unsigned char QN_BOOLEAN;

#ifndef QN_TRUE
#define QN_TRUE ((QN_BOOLEAN)1)
#define QN_FALSE ((QN_BOOLEAN)0)
#endif

/* DDS primitive types. */
typedef unsigned char DDS_Boolean;
typedef unsigned char DDS_Octet;
typedef char DDS_Char;
typedef int16_t DDS_Short;
typedef uint16_t DDS_UShort;
typedef int32_t DDS_Long;
typedef uint32_t DDS_ULong;
typedef int64_t DDS_LongLong;
typedef uint64_t DDS_ULongLong;
typedef float DDS_Float;
typedef double DDS_Double;
/* Aliases used by generated code and the C++ interface. */
typedef DDS_UShort DDS_UnsignedShort;
typedef DDS_ULong DDS_UnsignedLong;
typedef DDS_ULongLong DDS_UnsignedLongLong;

#ifndef DDS_BOOLEAN_TRUE
#define DDS_BOOLEAN_TRUE ((DDS_Boolean)1)
#define DDS_BOOLEAN_FALSE ((DDS_Boolean)0)
#endif

typedef DDS_Long DDS_ReturnCode_t;
#define DDS_RETCODE_OK 0
#define DDS_RETCODE_ERROR 1
#define DDS_RETCODE_UNSUPPORTED 2
#define DDS_RETCODE_BAD_PARAMETER 3
#define DDS_RETCODE_PRECONDITION_NOT_MET 4
#define DDS_RETCODE_OUT_OF_RESOURCES 5
#define DDS_RETCODE_NOT_ENABLED 6
#define DDS_RETCODE_IMMUTABLE_POLICY 7
#define DDS_RETCODE_INCONSISTENT 8
#define DDS_RETCODE_ALREADY_DELETED 9
#define DDS_RETCODE_TIMEOUT 10
#define DDS_RETCODE_NO_DATA 11
#define DDS_RETCODE_ILLEGAL_OPERATION 12
#define DDS_RETCODE_NOT_ALLOWED_BY_SEC 13

#endif /* QNDDS_BASIC_TYPES_H */
