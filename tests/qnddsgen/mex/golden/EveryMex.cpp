/*
 * Converts arrays of Every between C++ and MATLAB struct arrays inside a MEX function, covering
 * scalars, fixed arrays, strings, enums, nested structs and sequences. Towards MATLAB, values are
 * copied into new arrays. Towards C++, fixed-size values are copied, but sequences of primitive or
 * enum elements borrow the memory of the MATLAB arrays. The filled structs are therefore usable
 * only while the source mxArray is alive, and EveryReleaseTemporary has to end the loans before
 * the structs are reused or destroyed. Inner values go through the three Inner functions in both
 * directions and on release.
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

// These declarations repeat signatures defined elsewhere and must be kept in step with them.
// Callers below treat a negative result of InnerConvert2CStruct as failure.
extern mxArray* InnerConvert2MatlabStruct(const Inner* cStruct, int length);
extern int InnerConvert2CStruct(const mxArray* matStruct, Inner* cStruct, int length);
extern void InnerReleaseTemporary(Inner* cStruct, int length);




// Builds a 1-by-length struct array, creating one new mxArray per field and element. Each is
// handed over to the struct by mxSetFieldByNumber, so destroying the returned array also frees
// them. The result shares no memory with cStruct for the fields filled here directly.
mxArray* EveryConvert2MatlabStruct(const Every* cStruct, int length)
{
    const char * fieldNames[] =
    {
        "a","f","m","v","u","fl","name","text","inner","ins","grid","inners","cs","os","bs","c","ca","cc"
    };
    mwSize dims[2] = { 1, (mwSize)length };
    // The number of fields follows from the table, 18 here. A new member needs its name in the
    // table and a block in the loop; a field that is never set would read as empty in MATLAB.
    mxArray* structArrayPtr = mxCreateStructArray(2, dims, sizeof(fieldNames) / sizeof(*fieldNames), fieldNames); 

    // 依次赋值成员
    int index = 0;
    mxArray* fieldValuePtr = NULL;
    unsigned int seqLength = 0;

    for (int i = 0; i < length; ++i)
    {
        const Every* pStruct = cStruct + i;

        // a成员
        index = mxGetFieldNumber(structArrayPtr, "a");
        fieldValuePtr = mxCreateNumericMatrix(1, 1, mxINT32_CLASS, mxREAL);
        *mxGetInt32s(fieldValuePtr) = pStruct->a;
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // f成员
        index = mxGetFieldNumber(structArrayPtr, "f");
        fieldValuePtr = mxCreateLogicalMatrix(1, 1);
        *mxGetLogicals(fieldValuePtr) = pStruct->f;
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // m成员
        index = mxGetFieldNumber(structArrayPtr, "m");
        fieldValuePtr = mxCreateNumericMatrix(1, 6, mxDOUBLE_CLASS, mxREAL);
        // Arrays become flat row vectors in C memory order. The 6 in the matrix size and in the
        // byte count must match the declared size of m, because the copy has no other limit.
        memcpy(mxGetDoubles(fieldValuePtr), pStruct->m, 6 * sizeof(::DDS_Double));
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // v成员
        index = mxGetFieldNumber(structArrayPtr, "v");
        fieldValuePtr = mxCreateNumericMatrix(1, 4, mxDOUBLE_CLASS, mxREAL);
        memcpy(mxGetDoubles(fieldValuePtr), pStruct->v, 4 * sizeof(::DDS_Double));
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // u成员
        index = mxGetFieldNumber(structArrayPtr, "u");
        fieldValuePtr = mxCreateNumericMatrix(1, 3, mxUINT64_CLASS, mxREAL);
        memcpy(mxGetUint64s(fieldValuePtr), pStruct->u, 3 * sizeof(::DDS_ULongLong));
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // fl成员
        index = mxGetFieldNumber(structArrayPtr, "fl");
        fieldValuePtr = mxCreateLogicalMatrix(1, 2);
        // A raw copy works only while DDS_Boolean and mxLogical have the same size. The loan of bs
        // in EveryConvert2CStruct depends on the same match.
        memcpy(mxGetLogicals(fieldValuePtr), pStruct->fl, 2 * sizeof(::DDS_Boolean));
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // name成员
        index = mxGetFieldNumber(structArrayPtr, "name");
        fieldValuePtr = mxCreateString(pStruct->name);
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // text成员
        index = mxGetFieldNumber(structArrayPtr, "text");
        fieldValuePtr = mxCreateString(pStruct->text);
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // inner成员
        index = mxGetFieldNumber(structArrayPtr, "inner");
        fieldValuePtr = InnerConvert2MatlabStruct(&pStruct->inner, 1);
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // ins成员
        index = mxGetFieldNumber(structArrayPtr, "ins");
        // Yields a nested 1-by-5 struct array, so MATLAB reads the third element as s.ins(3).
        fieldValuePtr = InnerConvert2MatlabStruct(pStruct->ins, 5);
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // grid成员
        index = mxGetFieldNumber(structArrayPtr, "grid");
        // Passing the address of the first element treats the two-dimensional array as 4
        // consecutive Inner values. MATLAB gets a flat 1-by-4 struct array in which the last C
        // index varies fastest, and the original shape is not kept.
        fieldValuePtr = InnerConvert2MatlabStruct(&pStruct->grid[0][0], 4);
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // inners成员
        index = mxGetFieldNumber(structArrayPtr, "inners");
        // The current length is used, not the capacity, so an empty sequence gives a struct array
        // with no elements.
        seqLength = pStruct->inners.length();
        fieldValuePtr =  InnerConvert2MatlabStruct(pStruct->inners.get_contiguous_buffer(), seqLength);
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // cs成员
        index = mxGetFieldNumber(structArrayPtr, "cs");
        seqLength = pStruct->cs.length();
        // Characters of this sequence travel as uint8, one byte per element. A MATLAB char array
        // stores two bytes per character and would not fit the raw copy. The reverse direction
        // accepts only uint8 for the same reason.
        fieldValuePtr = mxCreateNumericMatrix(1, seqLength, mxUINT8_CLASS, mxREAL);
        memcpy(mxGetUint8s(fieldValuePtr), pStruct->cs.get_contiguous_buffer(), seqLength * sizeof(::DDS_Char));
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // os成员
        index = mxGetFieldNumber(structArrayPtr, "os");
        seqLength = pStruct->os.length();
        fieldValuePtr = mxCreateNumericMatrix(1, seqLength, mxUINT8_CLASS, mxREAL);
        memcpy(mxGetUint8s(fieldValuePtr), pStruct->os.get_contiguous_buffer(), seqLength * sizeof(::DDS_Octet));
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // bs成员
        index = mxGetFieldNumber(structArrayPtr, "bs");
        seqLength = pStruct->bs.length();
        fieldValuePtr = mxCreateLogicalMatrix(1, seqLength);
        memcpy(mxGetLogicals(fieldValuePtr), pStruct->bs.get_contiguous_buffer(), seqLength * sizeof(::DDS_Boolean));
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // c成员
        index = mxGetFieldNumber(structArrayPtr, "c");
        // Enums are exposed as their int32 number, so MATLAB code sees values and not enumerator
        // names.
        fieldValuePtr = mxCreateNumericMatrix(1, 1, mxINT32_CLASS, mxREAL);
        *mxGetInt32s(fieldValuePtr) = pStruct->c;
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // ca成员
        index = mxGetFieldNumber(structArrayPtr, "ca");
        fieldValuePtr = mxCreateNumericMatrix(1, 2, mxINT32_CLASS, mxREAL);
        // Copies enum storage directly into int32 elements, which requires Colour to be 4 bytes
        // wide. The same holds for cc below and for both members on the way back.
        memcpy(mxGetInt32s(fieldValuePtr), pStruct->ca, 2 * sizeof(Colour));
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

        // cc成员
        index = mxGetFieldNumber(structArrayPtr, "cc");
        seqLength = pStruct->cc.length();
        fieldValuePtr = mxCreateNumericMatrix(1, seqLength, mxINT32_CLASS, mxREAL);
        memcpy(mxGetInt32s(fieldValuePtr), pStruct->cc.get_contiguous_buffer(), seqLength * sizeof(Colour));
        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);

    }
    return structArrayPtr;
}
// Fills length existing structs from a struct array with exactly that many elements. It returns 0,
// or -1 for a wrong type, -2 for a wrong count and -3 for a bad member, but in a MEX function
// mexErrMsgIdAndTxt already leaves for MATLAB before those returns are reached. Members are
// written one after another, so an error can leave earlier members and elements already changed.
// Strings and sequences must be in a valid state on entry, because their present content is
// examined.
int EveryConvert2CStruct(const mxArray* matStruct, Every* cStruct, int length)
{
    // 检查是否为struct类型
    if (!mxIsStruct(matStruct))
    {
        mexErrMsgIdAndTxt("QNDDS:Mex", "expected an %s struct.", "Every");
        return -1;
    }
    // 判断个数是否正确
    if (mxGetNumberOfElements(matStruct) != (size_t)length)
    {
        // Both sides must agree on the count in advance; the function never resizes cStruct. With
        // length 2, a struct array of 3 elements is refused rather than cut short.
        mexErrMsgIdAndTxt("QNDDS:Mex", "expected elements count %d in struct array error.", length);
        return -2;
    }
    // 依次赋值成员
    int ret = 0;
    mxArray* fieldArrayPtr = NULL;
    for (int i = 0; i < length; ++i)
    {
        Every* pStruct = cStruct + i;

    // a成员
    fieldArrayPtr = mxGetField(matStruct, i, "a");
    // mxGetField gives NULL when the field does not exist and also when it exists but was never
    // assigned a value. Either case is only a warning, and the member keeps what it held before.
    // The same rule applies to the other members, so callers wanting defaults must set them first.
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found a member in matlab struct, ignore...");
    }
    else
    {
        // No numeric conversion takes place: int32(7) is accepted, but a plain 7 is a double and
        // fails. Checking class and count first makes it valid to read the data through an int32_T
        // pointer.
        if (mxGetNumberOfElements(fieldArrayPtr) != 1 || !mxIsInt32(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "Every.a must be a Int32 scalar.");
            return -3;
        }
        pStruct->a = (::DDS_Long)*(const int32_T*)mxGetData(fieldArrayPtr);
    }

    // f成员
    fieldArrayPtr = mxGetField(matStruct, i, "f");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found f member in matlab struct, ignore...");
    }
    else
    {
        // A true logical is required, so the number 1 is refused while true is accepted.
        if (mxGetNumberOfElements(fieldArrayPtr) != 1 || !mxIsLogical(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "Every.f must be a Logical scalar.");
            return -3;
        }
        pStruct->f = (::DDS_Boolean)*(const mxLogical*)mxGetData(fieldArrayPtr);
    }

    // m成员
    fieldArrayPtr = mxGetField(matStruct, i, "m");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found m member in matlab struct, ignore...");
    }
    else
    {
        // Only the element count is compared, not the shape. A 2-by-3 matrix passes too and is
        // copied in MATLAB's column order, so [1 2 3; 4 5 6] arrives as 1, 4, 2, 5, 3, 6.
        if (mxGetNumberOfElements(fieldArrayPtr) != 6 || !mxIsDouble(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "m must be %d elements Double vector.", 6);
            return -3;
        }
        // The byte count comes from the C++ array, so the count check above is what keeps this
        // read inside the MATLAB data: 6 doubles on each side, 48 bytes.
        memcpy(pStruct->m, (const void*)mxGetPr(fieldArrayPtr), sizeof(pStruct->m));
    }

    // v成员
    fieldArrayPtr = mxGetField(matStruct, i, "v");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found v member in matlab struct, ignore...");
    }
    else
    {
        if (mxGetNumberOfElements(fieldArrayPtr) != 4 || !mxIsDouble(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "v must be %d elements Double vector.", 4);
            return -3;
        }
        memcpy(pStruct->v, (const void*)mxGetPr(fieldArrayPtr), sizeof(pStruct->v));
    }

    // u成员
    fieldArrayPtr = mxGetField(matStruct, i, "u");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found u member in matlab struct, ignore...");
    }
    else
    {
        if (mxGetNumberOfElements(fieldArrayPtr) != 3 || !mxIsUint64(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "u must be %d elements Uint64 vector.", 3);
            return -3;
        }
        // uint64 data is fetched with mxGetData, since mxGetPr is meant for double arrays. Staying
        // in uint64 throughout keeps values above 2^53 exact, which a detour through double would
        // round.
        memcpy(pStruct->u, (const void*)mxGetData(fieldArrayPtr), sizeof(pStruct->u));
    }

    // fl成员
    fieldArrayPtr = mxGetField(matStruct, i, "fl");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found fl member in matlab struct, ignore...");
    }
    else
    {
        if (mxGetNumberOfElements(fieldArrayPtr) != 2 || !mxIsLogical(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "fl must be %d elements Logical vector.", 2);
            return -3;
        }
        memcpy(pStruct->fl, (const void*)mxGetData(fieldArrayPtr), sizeof(pStruct->fl));
    }

    // name成员
    fieldArrayPtr = mxGetField(matStruct, i, "name");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found name member in matlab struct, ignore...");
    }
    else
    {
        // The extra 1 is for the terminating null that mxGetString writes. A name of 255
        // characters gives 256 and just meets the limit below.
        size_t strLength = mxGetNumberOfElements(fieldArrayPtr) + 1;
        // Accepts char arrays such as 'abc'. A MATLAB string object such as "abc" is another class
        // and is rejected.
        if (!mxIsChar(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "name must be name vector.");
            return -3;
        }
        if (strLength > 255u + 1)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "name length exceed bound 255.");
            return -3;
        }
        if (pStruct->name == NULL)
        {
            pStruct->name = (char*)QNMalloc(NULL, (unsigned int)strLength);
            if (pStruct->name == NULL)
            {
                mexErrMsgIdAndTxt("QNDDS:Mex", "malloc %u for name failed.", (unsigned int)strLength);
                return -3;
            }
        }
        mxGetString(fieldArrayPtr, pStruct->name, strLength);
    }

    // text成员
    fieldArrayPtr = mxGetField(matStruct, i, "text");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found text member in matlab struct, ignore...");
    }
    else
    {
        size_t strLength = mxGetNumberOfElements(fieldArrayPtr) + 1;
        if (!mxIsChar(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "text must be text vector.");
            return -3;
        }
        // The unsigned suffix matters: 2147483647u + 1 is 2147483648 in unsigned arithmetic,
        // whereas the signed sum would overflow. The limit thus allows 2147483647 characters plus
        // the null.
        if (strLength > 2147483647u + 1)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "text length exceed bound 2147483647.");
            return -3;
        }
        // The real capacity of the old buffer is not known here, so the length of its current
        // string serves as a lower bound. With "abc" stored, 4 bytes are certain: "hi" needs 3 and
        // reuses the buffer, "hello" needs 6 and forces a new one. The old content must be
        // null-terminated, and the buffer must come from the allocator that QNDealloc serves.
        if (pStruct->text != NULL && strlen(pStruct->text) + 1 < strLength)
        {
            QNDealloc(NULL, pStruct->text);
            // Clearing the pointer sends control into the allocation below, which runs only for
            // NULL, and avoids leaving a dangling pointer if that allocation fails.
            pStruct->text = NULL;
        }
        if (pStruct->text == NULL)
        {
            pStruct->text = (char*)QNMalloc(NULL, (unsigned int)strLength);
            if (pStruct->text == NULL)
            {
                mexErrMsgIdAndTxt("QNDDS:Mex", "malloc %u for text failed.", (unsigned int)strLength);
                return -3;
            }
        }
        // Copies at most strLength - 1 characters and adds the null, so the size passed must not
        // exceed the buffer ensured above.
        mxGetString(fieldArrayPtr, pStruct->text, strLength);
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

    // ins成员
    fieldArrayPtr = mxGetField(matStruct, i, "ins");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found ins member in matlab struct, ignore...");
    }
    else
    {
        // Derives the count, 5 here, from the declaration, so this side follows a change of the
        // array size. EveryConvert2MatlabStruct and EveryReleaseTemporary use a literal 5 instead
        // and have to be updated by hand.
        int elementNum = sizeof(pStruct->ins) / sizeof(Inner);
        if (mxGetNumberOfElements(fieldArrayPtr) != (size_t)elementNum)
        {
            // A wrong count only warns at this level. The conversion below still receives the full
            // array size as its expected length.
            mexWarnMsgIdAndTxt("QNDDS:Mex", "ins must be %d elements...", elementNum);
        }
        ret = InnerConvert2CStruct(fieldArrayPtr, pStruct->ins, elementNum) ;
        if (ret < 0)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "convert %u element's ins failed.", i);
            return -3;
        }
    }

    // grid成员
    fieldArrayPtr = mxGetField(matStruct, i, "grid");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found grid member in matlab struct, ignore...");
    }
    else
    {
        // sizeof covers both dimensions, so this is the total number of Inner values, 4, and not
        // the number of rows.
        int elementNum = sizeof(pStruct->grid) / sizeof(Inner);
        if (mxGetNumberOfElements(fieldArrayPtr) != (size_t)elementNum)
        {
            mexWarnMsgIdAndTxt("QNDDS:Mex", "grid must be %d elements...", elementNum);
        }
        ret = InnerConvert2CStruct(fieldArrayPtr, &pStruct->grid[0][0], elementNum) ;
        if (ret < 0)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "convert %u element's grid failed.", i);
            return -3;
        }
    }

    // inners
    fieldArrayPtr = mxGetField(matStruct, i, "inners");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found inners member in matlab struct, ignore...");
    }
    else
    {
        size_t seqLength = mxGetNumberOfElements(fieldArrayPtr);
        // The first test enforces the bound of the sequence. The second rejects a length that
        // would lose bits when narrowed to DDS_ULong, for instance 2^32 + 1 turning into 1 with a
        // 32-bit type.
        if (seqLength > 3u || seqLength != (size_t)(::DDS_ULong)seqLength)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "inners length exceed bound 3.");
            return -3;
        }
        // Unlike the primitive sequences below, inners cannot borrow MATLAB memory, because a
        // struct array is not laid out like an array of Inner. The sequence needs its own storage
        // first, and the buffer may be fetched only after this call, as resizing can move it.
        DDS_Boolean ensureRet = InnerSeq_ensure_length(&pStruct->inners, (::DDS_ULong)seqLength, (::DDS_ULong)seqLength);
        if (!ensureRet)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "ensure length %u for inners failed.", (unsigned int)seqLength);
        }
        // 递归调用复杂数据类型的转换函数
        ret = InnerConvert2CStruct(fieldArrayPtr, pStruct->inners.get_contiguous_buffer(), (int)seqLength);
        if (ret < 0)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "convert %u element's inners failed.", i);
            return -3;
        }
    }

    // cs成员
    fieldArrayPtr = mxGetField(matStruct, i, "cs");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found cs member in matlab struct, ignore...");
    }
    else
    {
        size_t seqLength = mxGetNumberOfElements(fieldArrayPtr);
        if (seqLength > 2147483647u || seqLength != (size_t)(::DDS_ULong)seqLength)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "cs length exceed bound 2147483647.");
            return -3;
        }
        // The loan below reinterprets the data without converting it, so the element class has to
        // be checked before the pointer is taken.
        if (!mxIsUint8(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "cs must be Uint8 vector.");
            return -3;
        }
        ::DDS_Char* content = (::DDS_Char*)mxGetUint8s(fieldArrayPtr);
        // Gives up the sequence's own storage first, because a loan is meant for a sequence with
        // no buffer of its own. Swapping the two calls would break that order.
        pStruct->cs.maximum(0);
        // The sequence now points at the MATLAB array's data, with length and maximum both equal
        // to the element count. Nothing is copied, so writing to cs would alter the caller's
        // MATLAB variable, and the array must outlive the loan.
        pStruct->cs.loan_contiguous(content, (::DDS_ULong)seqLength, (::DDS_ULong)seqLength);
    }

    // os成员
    fieldArrayPtr = mxGetField(matStruct, i, "os");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found os member in matlab struct, ignore...");
    }
    else
    {
        size_t seqLength = mxGetNumberOfElements(fieldArrayPtr);
        // os has a bound of 8: eight elements are loaned, nine end in the error.
        if (seqLength > 8u || seqLength != (size_t)(::DDS_ULong)seqLength)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "os length exceed bound 8.");
            return -3;
        }
        if (!mxIsUint8(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "os must be Uint8 vector.");
            return -3;
        }
        ::DDS_Octet* content = (::DDS_Octet*)mxGetUint8s(fieldArrayPtr);
        pStruct->os.maximum(0);
        pStruct->os.loan_contiguous(content, (::DDS_ULong)seqLength, (::DDS_ULong)seqLength);
    }

    // bs成员
    fieldArrayPtr = mxGetField(matStruct, i, "bs");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found bs member in matlab struct, ignore...");
    }
    else
    {
        size_t seqLength = mxGetNumberOfElements(fieldArrayPtr);
        if (seqLength > 2147483647u || seqLength != (size_t)(::DDS_ULong)seqLength)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "bs length exceed bound 2147483647.");
            return -3;
        }
        if (!mxIsLogical(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "bs must be Logical vector.");
            return -3;
        }
        ::DDS_Boolean* content = (::DDS_Boolean*)mxGetLogicals(fieldArrayPtr);
        // The borrowed elements are mxLogical values read as DDS_Boolean, under the same
        // one-to-one size assumption as fl.
        pStruct->bs.maximum(0);
        pStruct->bs.loan_contiguous(content, (::DDS_ULong)seqLength, (::DDS_ULong)seqLength);
    }

    // c成员
    fieldArrayPtr = mxGetField(matStruct, i, "c");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found c member in matlab struct, ignore...");
    }
    else
    {
        if (mxGetNumberOfElements(fieldArrayPtr) != 1 || !mxIsInt32(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "Every.c must be a Int32 scalar.");
            return -3;
        }
        // Reverses the int32 form written by EveryConvert2MatlabStruct. The number is cast as it
        // stands.
        pStruct->c = (Colour)*(const int32_T*)mxGetData(fieldArrayPtr);
    }

    // ca成员
    fieldArrayPtr = mxGetField(matStruct, i, "ca");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found ca member in matlab struct, ignore...");
    }
    else
    {
        if (mxGetNumberOfElements(fieldArrayPtr) != 2 || !mxIsInt32(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "ca must be %d elements Int32 vector.", 2);
            return -3;
        }
        memcpy(pStruct->ca, (const void*)mxGetData(fieldArrayPtr), sizeof(pStruct->ca));
    }

    // cc成员
    fieldArrayPtr = mxGetField(matStruct, i, "cc");
    if (fieldArrayPtr == NULL)
    {
        mexWarnMsgIdAndTxt("QNDDS:Mex", "can not found cc member in matlab struct, ignore...");
    }
    else
    {
        size_t seqLength = mxGetNumberOfElements(fieldArrayPtr);
        if (seqLength > 2147483647u || seqLength != (size_t)(::DDS_ULong)seqLength)
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "cc length exceed bound 2147483647.");
            return -3;
        }
        if (!mxIsInt32(fieldArrayPtr))
        {
            mexErrMsgIdAndTxt("QNDDS:Mex", "cc must be Int32 vector.");
            return -3;
        }
        // Views int32 elements as Colour in place, so each enum value must occupy exactly one
        // int32.
        Colour* content = (Colour*)mxGetInt32s(fieldArrayPtr);
        pStruct->cc.maximum(0);
        pStruct->cc.loan_contiguous(content, (::DDS_ULong)seqLength, (::DDS_ULong)seqLength);
    }

   }
    return 0;
}
// Call this after the filled structs have been used and while the source MATLAB arrays still
// exist. It frees text, passes nested values on to InnerReleaseTemporary and ends the loans; the
// structs themselves remain the caller's.
void EveryReleaseTemporary(Every* cStruct, int length) 
 {
    for (int i = 0; i < length; ++i)
    {
        Every* pStruct = cStruct + i;

        if (pStruct->text != NULL)
        {
            QNDealloc(NULL, pStruct->text);
            // With the pointer reset, a repeated release skips it and the next conversion
            // allocates afresh.
            pStruct->text = NULL;
        }
        InnerReleaseTemporary(&pStruct->inner, 1);
        InnerReleaseTemporary(pStruct->ins, 5);
        InnerReleaseTemporary(&pStruct->grid[0][0], 4);
        // Handles the elements of the sequence, while the buffer holding them stays with inners.
        InnerReleaseTemporary(pStruct->inners.get_contiguous_buffer(), pStruct->inners.length());
        // Lack of ownership marks a buffer loaned from MATLAB. unloan detaches it without freeing,
        // since that memory belongs to MATLAB. If the field was missing from the struct and no
        // loan was made, the sequence still owns its storage and is left alone. The three checks
        // below work alike.
        if (!pStruct->cs.has_ownership())
        {
            pStruct->cs.unloan();
        }
        if (!pStruct->os.has_ownership())
        {
            pStruct->os.unloan();
        }
        if (!pStruct->bs.has_ownership())
        {
            pStruct->bs.unloan();
        }
        if (!pStruct->cc.has_ownership())
        {
            pStruct->cc.unloan();
        }
    }
}







