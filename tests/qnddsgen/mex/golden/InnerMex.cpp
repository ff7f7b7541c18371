/*
 * Copies Inner samples between C arrays and MATLAB struct arrays, in both directions. The caller
 * gives the element count each way. Going to MATLAB a new 1-by-length array is built; coming back,
 * the values go into the caller's own C array once type and element count have been checked.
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

mxArray* InnerConvert2MatlabStruct(const Inner* cStruct, int length)
{
    const char * fieldNames[] =
    {
        "v"
    };
    mwSize dims[2] = { 1, (mwSize)length };
    mxArray* structArrayPtr = mxCreateStructArray(2, dims, sizeof(fieldNames) / sizeof(*fieldNames), fieldNames); 

    // 依次赋值成员
    int index = 0;
    mxArray* fieldValuePtr = NULL;

    for (int i = 0; i < length; ++i)
    {
        const Inner* pStruct = cStruct + i;

        // v成员
        index = mxGetFieldNumber(structArrayPtr, "v");
        // Each element needs a matrix of its own: mxSetFieldByNumber stores the pointer without
        // copying, and the struct array then owns it.
        fieldValuePtr = mxCreateNumericMatrix(1, 1, mxINT32_CLASS, mxREAL);
        *mxGetInt32s(fieldValuePtr) = pStruct->v;
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

    }
    return structArrayPtr;
}
int InnerConvert2CStruct(const mxArray* matStruct, Inner* cStruct, int length)
{
    // 检查是否为struct类型
    if (!mxIsStruct(matStruct))
    {
        mexErrMsgIdAndTxt("QNDDS:Mex", "expected an %s struct.", "Inner");
        return -1;
    }
    // 判断个数是否正确
    if (mxGetNumberOfElements(matStruct) != (size_t)length)
    {
        mexErrMsgIdAndTxt("QNDDS:Mex", "expected elements count %d in struct array error.", length);
        return -2;
    }
    // 依次赋值成员
    mxArray* fieldArrayPtr = NULL;
    for (int i = 0; i < length; ++i)
    {
        Inner* pStruct = cStruct + i;

    // v成员
    fieldArrayPtr = mxGetField(matStruct, i, "v");
    // A missing field only warns: pStruct->v keeps the value it had on entry and the call can
    // still return 0.
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found v member in matlab struct, ignore...");
    }
    else
    {
        if (mxGetNumberOfElements(fieldArrayPtr) != 1 || !mxIsInt32(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "Inner.v must be a Int32 scalar.");
            return -3;
        }
        pStruct->v = (::DDS_Long)*(const int32_T*)mxGetData(fieldArrayPtr);
    }

   }
    return 0;
}
// Nothing to free here, since InnerConvert2CStruct stores plain integers and allocates no memory.
void InnerReleaseTemporary(Inner* cStruct, int length) 
 {
    (void)cStruct;
    (void)length;
}

