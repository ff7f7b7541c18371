// The per-member blocks of the MEX conversion functions and class methods.
#include <map>

#include "CppTypeNames.h"
#include "Logger.h"
#include "MexFunctionGenerator.h"
#include "MexTypeTables.h"

namespace {

using Slots = std::map<std::string, std::string>;

// Slots are filled one after another in ascending key order, so a value must not contain the text
// of a later slot, or that would be replaced too. Slots that the text does not use have no effect.
std::string fill(const std::string& text, const Slots& slots)
{
    std::string out = text;
    for (const auto& s : slots)
        out = MexFunctionGenerator::fillTemplate(out, s.first, s.second);
    return out;
}

// The words of a base type, or of an enum taken as int32 values.
struct Words
{
    // Completes mxCreate...Matrix, as in mxCreateNumericMatrix.
    std::string check;
    // Completes the mxIs... checks and the mxGet...s accessors, as in mxIsInt32 and mxGetInt32s.
    std::string mixed;
    // Completes the class constant, as in mxINT32_CLASS.
    std::string upper;
    // The C++ side's element type, used in sizeof and in casts.
    std::string ctype;
    // The type through which a scalar is read from the MATLAB array's data before it is cast to
    // ctype.
    std::string data;
    // Selects the logical matrix functions in the C-to-MATLAB direction, where the numeric ones do
    // not fit.
    bool boolean = false;
    // Makes a sequence of this element type go through uint8 in the ToC method.
    bool isChar = false;
};

// Accepts only the kinds that isValueKind admits: whatever is not an enum is read as a base type
// record.
Words wordsOf(const TypeRef& t)
{
    Words w;
    // An enum keeps its own C++ type name for casts and sizes, while its values appear in MATLAB
    // as int32. Arrays and sequences are copied as raw bytes, so this relies on the enum being as
    // wide as int32_T.
    if (t.kind == KindEnum) {
        w.check = "Numeric";
        w.mixed = "Int32";
        w.upper = "INT32";
        w.ctype = cppTypeName(t);
        w.data = "int32_T";
        return w;
    }
    const BaseTypeInfo* b = recordAs<BaseTypeInfo>(t);
    w.check = mexCheckTypeName(b);
    w.mixed = mexClassName(b, false);
    w.upper = mexClassName(b, true);
    w.ctype = mexCTypeName(b);
    w.data = mexDataTypeName(b);
    w.boolean = b->code == 12;
    w.isChar = b->code == 2;
    return w;
}

// The slots of the C-to-MATLAB value rows.
void putWords(Slots& slots, const Words& w)
{
    // The MATLAB-to-C direction sets its slots itself, because there the C type goes by
    // #CTYPE_NAME# and #ELE_TYPE# can mean a value class.
    slots["#MEM_CHECK_TYPE#"] = w.check;
    slots["#MEM_TYPE_UPPER#"] = w.upper;
    slots["#MEM_TYPE#"] = w.mixed;
    slots["#C_MEM_TYPE#"] = w.ctype;
}

// The total element count over all dimensions: [2][3] gives 6, and a member without dimensions
// gives 1. The arithmetic is unsigned 32-bit, so the product is taken modulo 2^32.
std::uint32_t dimensionProduct32(const MemberInfo& m)
{
    std::uint32_t p = 1;
    for (auto d : m.dimensions)
        p *= static_cast<std::uint32_t>(d);
    return p;
}

// A negative bound means unbounded and is written as the largest signed 32-bit value; a bound of
// 128 is written as "128". The generated checks append a u suffix to the text.
std::string boundText(std::int64_t bound)
{
    return bound < 0 ? "2147483647" : uintToString(static_cast<std::uint32_t>(bound));
}

std::string structName(const TypeRef& t) { return recordAs<StructInfo>(t)->name; }

// Keyed by struct name, so several members of one type leave a single entry and hence a single
// extern declaration.
void refer(MexFunctionGenerator::StructSet& set, const TypeRef& t) { set[structName(t)] = cppTypeName(t); }

// The first element of an array member: an array of several dimensions does
// not decay to a pointer to its element type.
std::string firstElement(const MemberInfo& m)
{
    // One dimension decays to a pointer by itself. Members without dimensions get this text too,
    // but their templates take the member's address directly and never use the slot.
    if (m.dimensions.size() < 2)
        return "pStruct->" + m.name;
    // For a member grid with dimensions [2][3] the result is "&pStruct->grid[0][0]", a pointer to
    // the first of 6 contiguous elements.
    std::string text = "&pStruct->" + m.name;
    for (std::size_t k = 0; k < m.dimensions.size(); ++k)
        text += "[0]";
    return text;
}

// Kinds whose values can be cast or copied byte by byte, without a converter function of their
// own.
bool isValueKind(int kind) { return kind == KindBaseType || kind == KindEnum; }

// Hands the whole field to the element type's class, whose method loops over it, so a single line
// serves a single struct, an array and a sequence.
const char* const kFromCLine =
    "                sample(i).#MEM_NAME# = #ELE_TYPE#.#ELE_TYPE#FromC(sample(i).#MEM_NAME#);\n";
const char* const kToCLine = "                sample(i).#MEM_NAME# = #ELE_TYPE#.#ELE_TYPE#ToC(sample(i).#MEM_NAME#);\n";
// MATLAB stores matrices by column and C arrays by row. In ToC a 2x3 matrix becomes 3x2, whose
// column order is the row order that the C array [2][3] expects when the data is copied straight
// through.
const char* const kTransposeLine = "            sample(i).#MEM_NAME# = sample(i).#MEM_NAME#';\n";
const char* const kToStringLines = "                % string，需要从char数组转为string\n"
                                   "                sample(i).#MEM_NAME# = string(sample(i).#MEM_NAME#);\n";
// The C++ side accepts only char arrays for string members, so a MATLAB string object has to be
// turned into char before the call.
const char* const kToCharLines = "                if ~ischar(sample(i).#MEM_NAME#)\n"
                                 "                    sample(i).#MEM_NAME# = char(sample(i).#MEM_NAME#);\n"
                                 "                end\n";
// Going through char first makes text yield its character codes: "ab" becomes 'ab' and then [97
// 98]. A value that is already uint8 passes unchanged.
const char* const kUint8Lines = "                %sequence<char>，需要转换为uint8数组\n"
                                "                if ~isa(sample(i).#MEM_NAME#, \"uint8\")\n"
                                "                    % 先确保转成char数组\n"
                                "                    if ~ischar(sample(i).#MEM_NAME#)\n"
                                "                        sample(i).#MEM_NAME# = char(sample(i).#MEM_NAME#);\n"
                                "                    end\n"
                                "                    % 再转成uint8数组\n"
                                "                    sample(i).#MEM_NAME# = uint8(sample(i).#MEM_NAME#);\n"
                                "                end\n";

// Leaves an else block open, which emitMembersToC closes after the member's lines. A field missing
// from the MATLAB struct only causes a warning, and the member keeps the value it had.
const char* const kToCPrologue =
    "    // #MEM_NAME#成员\n"
    "    fieldArrayPtr = mxGetField(matStruct, i, \"#MEM_NAME#\");\n"
    "    if (fieldArrayPtr == NULL)\n"
    "    {\n"
    "        mexWarnMsgIdAndTxt(\"QNDDS:Mex\", \"can not found #MEM_NAME# member in matlab struct, ignore...\");\n"
    "    }\n"
    "    else\n"
    "    {\n";

// The length stays size_t until both checks passed, so that an array longer
// than the sequence's length type can hold is refused, not cut to fit.
const char* const kSeqLengthCheck =
    "        size_t seqLength = mxGetNumberOfElements(fieldArrayPtr);\n"
    "        if (seqLength > #BOUND#u || seqLength != (size_t)(::DDS_ULong)seqLength)\n"
    "        {\n"
    "            mexErrMsgIdAndTxt(\"QNDDS:Mex\", \"#MEM_NAME# length exceed bound #BOUND#.\");\n"
    "            return -3;\n"
    "        }\n";

}  // namespace

// Each member contributes a middle part that creates fieldValuePtr; the shared text around it
// finds the field and stores the value. Handles only the members declared in s itself, so the
// caller runs it over the whole lineage, inside membersText and while FromC is open in the class.
void MexFunctionGenerator::emitMembersToMatlab(const StructInfo* s, StructSet& referenced)
{
    for (const MemberInfo& m : s->members) {
        // A MATLAB struct has no pointer to share: the member stays out.
        if (m.shared) {
            leaveOut(s, m);
            continue;
        }
        const int kind = m.type.kind;
        const bool array = !m.dimensions.empty();
        const bool multi = m.dimensions.size() > 1;
        // Here #BOUND# is the number of elements of a fixed array, not a sequence or string bound.
        Slots slots = {{"#MEM_NAME#", m.name}, {"#BOUND#", uintToString(dimensionProduct32(m))}};
        std::string middle;
        std::string classLines;
        if (kind == KindStruct) {
            // Without this entry the generated file would call the nested converter undeclared.
            refer(referenced, m.type);
            slots["#MEM_TYPE#"] = slots["#ELE_TYPE#"] = structName(m.type);
            slots["#MEM_PTR#"] = firstElement(m);
            // The element count is passed as the length, so an array member becomes a 1xN struct
            // array and a single struct a 1x1 one.
            middle = array ? "        fieldValuePtr = #MEM_TYPE#Convert2MatlabStruct(#MEM_PTR#, #BOUND#);\n"
                           : "        fieldValuePtr = #MEM_TYPE#Convert2MatlabStruct(&pStruct->#MEM_NAME#, 1);\n";
            classLines = std::string(multi ? kTransposeLine : "") + kFromCLine;
            classLines.pop_back();  // the FromC line goes without its line end
        } else if (isValueKind(kind)) {
            const Words w = wordsOf(m.type);
            putWords(slots, w);
            // Four cases: logical or numeric, one value or many. An enum member color[2][3] gives
            // mxCreateNumericMatrix(1, 6, mxINT32_CLASS, mxREAL) followed by a memcpy of 6 *
            // sizeof the enum type into mxGetInt32s. The copy needs the C type and the MATLAB
            // class to have the same width.
            if (!array && w.boolean)
                middle = "        fieldValuePtr = mxCreateLogicalMatrix(1, 1);\n"
                         "        *mxGetLogicals(fieldValuePtr) = pStruct->#MEM_NAME#;\n";
            else if (!array)
                middle = "        fieldValuePtr = mxCreate#MEM_CHECK_TYPE#Matrix(1, 1, mx#MEM_TYPE_UPPER#_CLASS, mxREAL);\n"
                         "        *mxGet#MEM_TYPE#s(fieldValuePtr) = pStruct->#MEM_NAME#;\n";
            else if (w.boolean)
                middle = "        fieldValuePtr = mxCreateLogicalMatrix(1, #BOUND#);\n"
                         "        memcpy(mxGetLogicals(fieldValuePtr), pStruct->#MEM_NAME#, #BOUND# * "
                         "sizeof(#C_MEM_TYPE#));\n";
            else
                middle = "        fieldValuePtr = mxCreate#MEM_CHECK_TYPE#Matrix(1, #BOUND#, mx#MEM_TYPE_UPPER#_CLASS, "
                         "mxREAL);\n"
                         "        memcpy(mxGet#MEM_TYPE#s(fieldValuePtr), pStruct->#MEM_NAME#, #BOUND# * "
                         "sizeof(#C_MEM_TYPE#));\n";
            // A one-dimensional array is already the 1xN row that the C++ side created, so it
            // needs no class line.
            if (array && multi)
                classLines = kTransposeLine;
        } else if (kind == KindString) {
            // Creates a char array up to the terminating zero; the class line then turns it into a
            // MATLAB string.
            middle = "        fieldValuePtr = mxCreateString(pStruct->#MEM_NAME#);\n";
            classLines = kToStringLines;
        } else if (kind == KindSequence) {
            const SequenceInfo* q = recordAs<SequenceInfo>(m.type);
            if (q->element.kind == KindStruct) {
                refer(referenced, q->element);
                slots["#ELE_TYPE#"] = structName(q->element);
                // The text names seqLength, which is what makes generateStruct keep its
                // declaration in the head. An empty sequence gives length 0 and so a 1x0 struct
                // array, the nested loop not running at all.
                middle = "        seqLength = pStruct->#MEM_NAME#.length();\n"
                         "        fieldValuePtr =  #ELE_TYPE#Convert2MatlabStruct(pStruct->#MEM_NAME#."
                         "get_contiguous_buffer(), seqLength);\n";
                classLines = kFromCLine;
                // The statement still ends with its semicolon, so the line that follows in the
                // class may continue on the same line.
                classLines.pop_back();
            } else if (isValueKind(q->element.kind)) {
                // The same copy as for fixed arrays, except that the count is read from the
                // sequence at run time.
                const Words w = wordsOf(q->element);
                putWords(slots, w);
                middle = w.boolean ? "        seqLength = pStruct->#MEM_NAME#.length();\n"
                                     "        fieldValuePtr = mxCreateLogicalMatrix(1, seqLength);\n"
                                     "        memcpy(mxGetLogicals(fieldValuePtr), pStruct->#MEM_NAME#."
                                     "get_contiguous_buffer(), seqLength * sizeof(#C_MEM_TYPE#));\n"
                                   : "        seqLength = pStruct->#MEM_NAME#.length();\n"
                                     "        fieldValuePtr = mxCreate#MEM_CHECK_TYPE#Matrix(1, seqLength, "
                                     "mx#MEM_TYPE_UPPER#_CLASS, mxREAL);\n"
                                     "        memcpy(mxGet#MEM_TYPE#s(fieldValuePtr), pStruct->#MEM_NAME#."
                                     "get_contiguous_buffer(), seqLength * sizeof(#C_MEM_TYPE#));\n";
            } else {
                // Sequences of other elements, such as strings or further sequences, have no
                // conversion in either direction.
                leaveOut(s, m);
                continue;
            }
        } else {
            leaveOut(s, m);
            continue;
        }
        // The lookup by name succeeds because the head listed every member's name.
        // mxSetFieldByNumber stores the pointer without copying, so each loop round creates a
        // fresh array that then belongs to the struct array.
        m_body << fill("        // #MEM_NAME#成员\n"
                       "        index = mxGetFieldNumber(structArrayPtr, \"#MEM_NAME#\");\n" +
                           middle + "        mxSetFieldByNumber(structArrayPtr, i, index, fieldValuePtr);\n",
                       slots)
               << "\n";
        m_class << fill(classLines, slots);
    }
}

// Each block checks class and size first and then fills the member. Strings may get newly
// allocated buffers and value sequences borrow MATLAB's memory, so the generated ReleaseTemporary
// function has to undo both once the sample has been used.
void MexFunctionGenerator::emitMembersToC(const StructInfo* s, StructSet& referenced)
{
    for (const MemberInfo& m : s->members) {
        if (m.shared) {
            leaveOut(s, m);
            continue;
        }
        const int kind = m.type.kind;
        const bool array = !m.dimensions.empty();
        const bool multi = m.dimensions.size() > 1;
        // #STRUCT_NAME# is the struct that declares the member, so an error on an inherited member
        // names the base.
        Slots slots = {{"#MEM_NAME#", m.name}, {"#STRUCT_NAME#", s->name},
                       {"#MEM_DIMS#", uintToString(dimensionProduct32(m))}};
        std::string prologue = kToCPrologue;
        std::string lines;
        std::string classLines;
        if (kind == KindStruct) {
            refer(referenced, m.type);
            slots["#MEM_TYPE#"] = slots["#ELE_TYPE#"] = structName(m.type);
            slots["#CTYPE_NAME#"] = cppTypeName(m.type);
            slots["#MEM_PTR#"] = firstElement(m);
            // A single struct is converted with length 1. For an array the generated code gets the
            // element total from sizeof, across all dimensions; a different count in MATLAB only
            // warns here, and the nested converter is what refuses it with -2.
            if (!array)
                lines = "        // 递归调用复杂数据类型的转换函数\n"
                        "        ret = #MEM_TYPE#Convert2CStruct(fieldArrayPtr, &pStruct->#MEM_NAME#, 1);\n"
                        "        if (ret < 0)\n"
                        "        {\n"
                        "            mexErrMsgIdAndTxt(\"QNDDS:Mex\", \"convert #MEM_NAME# failed.\");\n"
                        "            return -3;\n"
                        "        }\n";
            else
                lines = "        int elementNum = sizeof(pStruct->#MEM_NAME#) / sizeof(#CTYPE_NAME#);\n"
                        "        if (mxGetNumberOfElements(fieldArrayPtr) != (size_t)elementNum)\n"
                        "        {\n"
                        "            mexWarnMsgIdAndTxt(\"QNDDS:Mex\", \"#MEM_NAME# must be %d elements...\", "
                        "elementNum);\n"
                        "        }\n"
                        "        ret = #MEM_TYPE#Convert2CStruct(fieldArrayPtr, #MEM_PTR#, elementNum) ;\n"
                        "        if (ret < 0)\n"
                        "        {\n"
                        "            mexErrMsgIdAndTxt(\"QNDDS:Mex\", \"convert %u element's #MEM_NAME# failed.\", i);\n"
                        "            return -3;\n"
                        "        }\n";
            // Transposed before the element type's ToC runs, so that the struct elements reach C++
            // in row order.
            classLines = std::string(array && multi ? kTransposeLine : "") + kToCLine;
            classLines.pop_back();
        } else if (isValueKind(kind)) {
            // For an enum this yields a check with mxIsInt32, a read through const int32_T* and a
            // cast to the enum's own type.
            const Words w = wordsOf(m.type);
            slots["#CTYPE_NAME#"] = w.ctype;
            slots["#MEM_TYPE#"] = w.mixed;
            slots["#DATA_TYPE#"] = w.data;
            if (!array) {
                // Read as the checked class holds it: a double would round 64-bit values.
                lines = "        if (mxGetNumberOfElements(fieldArrayPtr) != 1 || !mxIs#MEM_TYPE#(fieldArrayPtr))\n"
                        "        {\n"
                        "            mexErrMsgIdAndTxt(\"QNDDS:Mex\", \"#STRUCT_NAME#.#MEM_NAME# must be a #MEM_TYPE# "
                        "scalar.\");\n"
                        "            return -3;\n"
                        "        }\n"
                        "        pStruct->#MEM_NAME# = (#CTYPE_NAME#)*(const #DATA_TYPE#*)mxGetData(fieldArrayPtr);\n";
            } else {
                // The element count and class are verified before the memcpy, since it copies as
                // many bytes as the C array holds, whatever the MATLAB array contains. A [2][3]
                // member demands exactly 6 elements.
                lines = "        if (mxGetNumberOfElements(fieldArrayPtr) != #MEM_DIMS# || "
                        "!mxIs#MEM_TYPE#(fieldArrayPtr))\n"
                        "        {\n"
                        "            mexErrMsgIdAndTxt(\"QNDDS:Mex\", \"#MEM_NAME# must be %d elements #MEM_TYPE# "
                        "vector.\", #MEM_DIMS#);\n"
                        "            return -3;\n"
                        "        }\n"
                        "        memcpy(pStruct->#MEM_NAME#, (const void*)#DATA_OF#(fieldArrayPtr), "
                        "sizeof(pStruct->#MEM_NAME#));\n";
                // mxGetPr gives only double arrays under the interleaved complex API.
                slots["#DATA_OF#"] = w.mixed == "Double" ? "mxGetPr" : "mxGetData";
                // The memcpy above keeps memory order, so a matrix has to be transposed in MATLAB
                // beforehand.
                if (multi)
                    classLines = kTransposeLine;
            }
        } else if (kind == KindString) {
            // Decides both the length limit and whether the old buffer may have to be replaced.
            const std::int64_t bound = recordAs<StringInfo>(m.type)->bound;
            // With bound 10, a text of 10 characters has strLength 11 and passes, while 11
            // characters give 12 and are refused. The unbounded text 2147483647u + 1 still fits an
            // unsigned 32-bit integer.
            slots["#BOUND#"] = boundText(bound);
            // Held as size_t: a longer text would wrap in a narrower type before the bound check.
            lines = "        size_t strLength = mxGetNumberOfElements(fieldArrayPtr) + 1;\n"
                    "        if (!mxIsChar(fieldArrayPtr))\n"
                    "        {\n"
                    "            mexErrMsgIdAndTxt(\"QNDDS:Mex\", \"#MEM_NAME# must be #MEM_NAME# vector.\");\n"
                    "            return -3;\n"
                    "        }\n"
                    // The length counts the terminator.
                    "        if (strLength > #BOUND#u + 1)\n"
                    "        {\n"
                    "            mexErrMsgIdAndTxt(\"QNDDS:Mex\", \"#MEM_NAME# length exceed bound #BOUND#.\");\n"
                    "            return -3;\n"
                    "        }\n";
            // The buffer is given up only when it is too short, and the pointer is cleared so that
            // the allocation below takes place.
            if (bound <= 0)
                // An unbounded string's buffer is only as long as the text it holds.
                lines += "        if (pStruct->#MEM_NAME# != NULL && strlen(pStruct->#MEM_NAME#) + 1 < strLength)\n"
                         "        {\n"
                         "            QNDealloc(NULL, pStruct->#MEM_NAME#);\n"
                         "            pStruct->#MEM_NAME# = NULL;\n"
                         "        }\n";
            // Must come after the release above: a buffer dropped there is NULL by now and is
            // allocated anew, while one that was kept is reused. mxGetString then writes the text
            // with its terminator, strLength bytes counting both.
            lines += "        if (pStruct->#MEM_NAME# == NULL)\n"
                     "        {\n"
                     "            pStruct->#MEM_NAME# = (char*)QNMalloc(NULL, (unsigned int)strLength);\n"
                     "            if (pStruct->#MEM_NAME# == NULL)\n"
                     "            {\n"
                     "                mexErrMsgIdAndTxt(\"QNDDS:Mex\", \"malloc %u for #MEM_NAME# failed.\", "
                     "(unsigned int)strLength);\n"
                     "                return -3;\n"
                     "            }\n"
                     "        }\n"
                     "        mxGetString(fieldArrayPtr, pStruct->#MEM_NAME#, strLength);\n";
            classLines = kToCharLines;
        } else if (kind == KindSequence) {
            const SequenceInfo* q = recordAs<SequenceInfo>(m.type);
            // Used in the length check that struct and value sequences share.
            slots["#BOUND#"] = boundText(q->bound);
            if (q->element.kind == KindStruct) {
                refer(referenced, q->element);
                slots["#ELE_TYPE#"] = structName(q->element);
                slots["#CTYPE_NAME#"] = cppTypeName(q->element);
                // Changes only the heading comment in the generated code; the other uses of
                // #MEM_NAME# in the prologue do not have this suffix.
                prologue = fillTemplate(prologue, "#MEM_NAME#成员", "#MEM_NAME#");
                // The sequence is resized before its buffer is passed on, because the nested
                // converter writes seqLength elements straight into it. The length check comes
                // first, so the casts to DDS_ULong lose nothing.
                lines = std::string(kSeqLengthCheck) +
                        "        DDS_Boolean ensureRet = #CTYPE_NAME#Seq_ensure_length(&pStruct->#MEM_NAME#, "
                        "(::DDS_ULong)seqLength, (::DDS_ULong)seqLength);\n"
                        "        if (!ensureRet)\n"
                        "        {\n"
                        "            mexErrMsgIdAndTxt(\"QNDDS:Mex\", \"ensure length %u for #MEM_NAME# failed.\", "
                        "(unsigned int)seqLength);\n"
                        "        }\n"
                        "        // 递归调用复杂数据类型的转换函数\n"
                        "        ret = #ELE_TYPE#Convert2CStruct(fieldArrayPtr, pStruct->#MEM_NAME#."
                        "get_contiguous_buffer(), (int)seqLength);\n"
                        "        if (ret < 0)\n"
                        "        {\n"
                        "            mexErrMsgIdAndTxt(\"QNDDS:Mex\", \"convert %u element's #MEM_NAME# failed.\", i);\n"
                        "            return -3;\n"
                        "        }\n";
                // One call converts all elements of the sequence, since the element class loops
                // over the struct array.
                classLines = kToCLine;
                classLines.pop_back();
            } else if (isValueKind(q->element.kind)) {
                // Here #ELE_TYPE# names the MATLAB class, unlike in the struct branch, where it
                // names the element struct.
                const Words w = wordsOf(q->element);
                slots["#ELE_TYPE#"] = w.mixed;
                slots["#CTYPE_NAME#"] = w.ctype;
                // Nothing is copied: the sequence is lent the MATLAB array's own data, so that
                // array must stay alive until ReleaseTemporary returns the loan. The class check
                // precedes the cast, and maximum(0) comes before the loan so that the sequence has
                // no buffer of its own when it takes the new one.
                lines = std::string(kSeqLengthCheck) +
                        "        if (!mxIs#ELE_TYPE#(fieldArrayPtr))\n"
                        "        {\n"
                        "            mexErrMsgIdAndTxt(\"QNDDS:Mex\", \"#MEM_NAME# must be #ELE_TYPE# vector.\");\n"
                        "            return -3;\n"
                        "        }\n"
                        "        #CTYPE_NAME#* content = (#CTYPE_NAME#*)mxGet#ELE_TYPE#s(fieldArrayPtr);\n"
                        "        pStruct->#MEM_NAME#.maximum(0);\n"
                        "        pStruct->#MEM_NAME#.loan_contiguous(content, (::DDS_ULong)seqLength, "
                        "(::DDS_ULong)seqLength);\n";
                if (w.isChar)
                    classLines = kUint8Lines;
            } else {
                leaveOut(s, m);
                continue;
            }
        } else {
            leaveOut(s, m);
            continue;
        }
        // The closing brace ends the else opened by the prologue, so variables such as seqLength
        // and content are local to one member and may recur in the next block.
        m_body << fill(prologue + lines + "    }\n", slots) << "\n";
        m_class << fill(classLines, slots);
    }
}

// Both conversion passes meet the same member, and so does every derived struct through its
// lineage; the set keeps this to one warning per generator. It compares addresses, so the members
// must stay where they are while the generator lives.
void MexFunctionGenerator::leaveOut(const StructInfo* s, const MemberInfo& m)
{
    if (!m_leftOut.insert(&m).second)
        return;
    const TypeRef r = m.type;
    std::string what = GenerationContext::kindName(r.kind);
    if (m.shared)
        what = "shared " + what;
    // The element kind is added because it decides whether a sequence can be converted.
    if (r.kind == KindSequence)
        what += " of " + GenerationContext::kindName(recordAs<SequenceInfo>(r)->element.kind);
    Logger::warning() << "member \"" << s->qualifiedName << "::" << m.name << "\" (" << m.sourcePath << ":"
                      << m.loc.line << ":" << m.loc.column << ") of " << what
                      << " type is left out of the MEX conversions\n";
}

// Undoes what emitMembersToC leaves behind in a sample: buffers of unbounded strings and loans of
// MATLAB memory. Other members add no text, so generateStruct can tell from an empty result that
// there is nothing to release.
void MexFunctionGenerator::emitMemberReleases(const StructInfo* s)
{
    for (const MemberInfo& m : s->members) {
        // No warning is needed here, as the two conversion passes have already given it.
        if (m.shared)
            continue;
        const int kind = m.type.kind;
        Slots slots = {{"#MEM_NAME#", m.name}};
        std::string lines;
        // The call is made even if the nested struct has nothing to release, since each struct's
        // file defines the function. An array passes its total count, so [2][3] releases 6
        // elements.
        if (kind == KindStruct) {
            slots["#MEM_TYPE#"] = structName(m.type);
            slots["#BOUND#"] = intToString(static_cast<std::int32_t>(dimensionProduct32(m)));
            slots["#MEM_PTR#"] = firstElement(m);
            lines = m.dimensions.empty() ? "        #MEM_TYPE#ReleaseTemporary(&pStruct->#MEM_NAME#, 1);\n"
                                         : "        #MEM_TYPE#ReleaseTemporary(#MEM_PTR#, #BOUND#);\n";
        } else if (kind == KindString && recordAs<StringInfo>(m.type)->bound <= 0) {
            // Cleared, so that finalising the sample does not free it again.
            lines = "        if (pStruct->#MEM_NAME# != NULL)\n"
                    "        {\n"
                    "            QNDealloc(NULL, pStruct->#MEM_NAME#);\n"
                    "            pStruct->#MEM_NAME# = NULL;\n"
                    "        }\n";
        } else if (kind == KindSequence) {
            // For struct elements only their contents are released; the sequence keeps its own
            // buffer, which ensure_length provided.
            const SequenceInfo* q = recordAs<SequenceInfo>(m.type);
            if (q->element.kind == KindStruct) {
                slots["#MEM_TYPE#"] = structName(q->element);
                lines = "        #MEM_TYPE#ReleaseTemporary(pStruct->#MEM_NAME#.get_contiguous_buffer(), "
                        "pStruct->#MEM_NAME#.length());\n";
            } else if (isValueKind(q->element.kind)) {
                // MATLAB's memory goes back to MATLAB, never to the sample's finaliser.
                lines = "        if (!pStruct->#MEM_NAME#.has_ownership())\n"
                        "        {\n"
                        "            pStruct->#MEM_NAME#.unloan();\n"
                        "        }\n";
            }
        }
        // Empty lines add nothing to the body, which keeps the caller's empty check valid.
        m_body << fill(lines, slots);
    }
}
