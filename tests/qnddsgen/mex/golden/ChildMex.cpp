/*
 * Converts arrays of Geo::Child between C++ and MATLAB struct arrays inside a MEX function. One
 * direction builds a new MATLAB struct array, the other fills structs that the caller already
 * owns. Nested Inner values, single or in a sequence, are delegated to the matching Inner
 * functions, so a nested failure surfaces through their return code. ChildReleaseTemporary belongs
 * after the filled structs have been used, and walks the same nested values again.
 */
#include "mex.h"
#include "matrix.h"
#include "DataReaderListener.h"
#include "WaitSet.h"
#include "Condition.h"
#include "golden.h"
#include "goldenDataWriter.h"
#include "goldenDataReader.h"
#include "goldenTypeSupport.h"
#include <map>

extern mxArray* InnerConvert2MatlabStruct(const Inner* cStruct, int length);
extern int InnerConvert2CStruct(const mxArray* matStruct, Inner* cStruct, int length);
extern void InnerReleaseTemporary(Inner* cStruct, int length);




// Produces a 1-by-length struct array; a length of 0 gives an empty array without entering the
// loop. mxSetFieldByNumber stores the new mxArray itself rather than a copy, so the field values
// belong to the struct afterwards and must not be destroyed separately.
mxArray* ChildConvert2MatlabStruct(const Geo::Child* cStruct, int length)
{
    const char * fieldNames[] =
    {
        "s","tag","inner","more"
    };
    mwSize dims[2] = { 1, (mwSize)length };
    // The field count is derived from the table, 4 here. The names are looked up again below, and
    // mxGetFieldNumber yields -1 for a name that is not in the table, so both places must change
    // together.
    mxArray* structArrayPtr = mxCreateStructArray(2, dims, sizeof(fieldNames) / sizeof(*fieldNames), fieldNames); 

    // 依次赋值成员
    int index = 0;
    mxArray* fieldValuePtr = NULL;
    unsigned int seqLength = 0;

    for (int i = 0; i < length; ++i)
    {
        const Geo::Child* pStruct = cStruct + i;

        // s成员
        index = mxGetFieldNumber(structArrayPtr, "s");
        fieldValuePtr = mxCreateNumericMatrix(1, 1, mxINT16_CLASS, mxREAL);
        *mxGetInt16s(fieldValuePtr) = pStruct->s;
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // tag成员
        index = mxGetFieldNumber(structArrayPtr, "tag");
        fieldValuePtr = mxCreateString(pStruct->tag);
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // inner成员
        index = mxGetFieldNumber(structArrayPtr, "inner");
        fieldValuePtr = InnerConvert2MatlabStruct(&pStruct->inner, 1);
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // more成员
        index = mxGetFieldNumber(structArrayPtr, "more");
        seqLength = pStruct->more.length();
        fieldValuePtr =  InnerConvert2MatlabStruct(pStruct->more.get_contiguous_buffer(), seqLength);
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

    }
    return structArrayPtr;
}
// Returns 0 on success and a negative code on failure. In a MEX function mexErrMsgIdAndTxt hands
// control back to MATLAB and does not return, so the codes behind it matter only formally. A
// missing field just warns and leaves the C++ member with its previous value.
int ChildConvert2CStruct(const mxArray* matStruct, Geo::Child* cStruct, int length)
{
    // 检查是否为struct类型
    if (!mxIsStruct(matStruct))
    {
        mexErrMsgIdAndTxt("QNDDS:Mex", "expected an %s struct.", "Child");
        return -1;
    }
    // 判断个数是否正确
    if (mxGetNumberOfElements(matStruct) != (size_t)length)
    {
        mexErrMsgIdAndTxt("QNDDS:Mex", "expected elements count %d in struct array error.", length);
        return -2;
    }
    // 依次赋值成员
    int ret = 0;
    mxArray* fieldArrayPtr = NULL;
    for (int i = 0; i < length; ++i)
    {
        Geo::Child* pStruct = cStruct + i;

    // s成员
    fieldArrayPtr = mxGetField(matStruct, i, "s");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found s member in matlab struct, ignore...");
    }
    else
    {
        // The class must match exactly: int16(5) passes, while a plain 5 is a double in MATLAB and
        // is rejected. This makes the raw pointer cast below valid.
        if (mxGetNumberOfElements(fieldArrayPtr) != 1 || !mxIsInt16(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "Base.s must be a Int16 scalar.");
            return -3;
        }
        pStruct->s = (::DDS_Short)*(const int16_T*)mxGetData(fieldArrayPtr);
    }

    // tag成员
    fieldArrayPtr = mxGetField(matStruct, i, "tag");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found tag member in matlab struct, ignore...");
    }
    else
    {
        // Counts the terminating null as well, so "abcd" gives 5, which still passes the bound
        // check of 4 + 1.
        size_t strLength = mxGetNumberOfElements(fieldArrayPtr) + 1;
        if (!mxIsChar(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "tag must be tag vector.");
            return -3;
        }
        if (strLength > 4u + 1)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "tag length exceed bound 4.");
            return -3;
        }
        if (pStruct->tag == NULL)
        {
            pStruct->tag = (char*)QNMalloc(NULL, (unsigned int)strLength);
            if (pStruct->tag == NULL)
            {
                mexErrMsgIdAndTxt("QNDDS:Mex", "malloc %u for tag failed.", (unsigned int)strLength);
                return -3;
            }
        }
        mxGetString(fieldArrayPtr, pStruct->tag, strLength);
    }

    // inner成员
    fieldArrayPtr = mxGetField(matStruct, i, "inner");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found inner member in matlab struct, ignore...");
    }
    else
    {
        // 递归调用复杂数据类型的转换函数
        ret = InnerConvert2CStruct(fieldArrayPtr, &pStruct->inner, 1);
        if (ret < 0)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "convert inner failed.");
            return -3;
        }
    }

    // more
    fieldArrayPtr = mxGetField(matStruct, i, "more");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found more member in matlab struct, ignore...");
    }
    else
    {
        size_t seqLength = mxGetNumberOfElements(fieldArrayPtr);
        if (seqLength > 2147483647u || seqLength != (size_t)(::DDS_ULong)seqLength)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "more length exceed bound 2147483647.");
            return -3;
        }
        // Must come before get_contiguous_buffer, since growing the sequence can replace its
        // buffer. Afterwards it has room for seqLength elements, which the conversion fills in
        // place.
        DDS_Boolean ensureRet = InnerSeq_ensure_length(&pStruct->more, (::DDS_ULong)seqLength, (::DDS_ULong)seqLength);
        if (!ensureRet)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "ensure length %u for more failed.", (unsigned int)seqLength);
        }
        // 递归调用复杂数据类型的转换函数
        ret = InnerConvert2CStruct(fieldArrayPtr, pStruct->more.get_contiguous_buffer(), (int)seqLength);
        if (ret < 0)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "convert %u element's more failed.", i);
            return -3;
        }
    }

   }
    return 0;
}
// Only the nested Inner values are visited; the structs themselves stay with the caller.
void ChildReleaseTemporary(Geo::Child* cStruct, int length) 
 {
    for (int i = 0; i < length; ++i)
    {
        Geo::Child* pStruct = cStruct + i;

        InnerReleaseTemporary(&pStruct->inner, 1);
        InnerReleaseTemporary(pStruct->more.get_contiguous_buffer(), pStruct->more.length());
    }
}







