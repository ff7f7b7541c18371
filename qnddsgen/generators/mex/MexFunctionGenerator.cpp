/*
 * Turns each struct into two files: C++ functions that convert between MATLAB struct arrays and
 * the C++ type, and a MATLAB class that prepares samples before and after those conversions. Three
 * buffers grow side by side: includes and externs, function bodies, and class text. Members are
 * emitted before the function head around them is final, because the head keeps only the
 * declarations that their text uses. Each member pass also appends to whichever class method is
 * open at that moment, so the order of the passes and the closing templates must stay in step.
 */
#include "MexFunctionGenerator.h"

#include <stdexcept>

#include "CppTypeNames.h"
#include "GeneratorConfig.h"
#include "LineUps.h"
#include "Logger.h"
#include "TextUtil.h"

namespace {

// These headers open the generated C++ file. The slot takes the IDL file's base name rather than
// the struct's, so all structs of one IDL file include the same headers.
const char* const kInclude = "#include \"mex.h\"\n"
                             "#include \"matrix.h\"\n"
                             "#include \"DataReaderListener.h\"\n"
                             "#include \"WaitSet.h\"\n"
                             "#include \"Condition.h\"\n"
                             "#include \"#FILE_NAME#.h\"\n"
                             "#include \"#FILE_NAME#DataWriter.h\"\n"
                             "#include \"#FILE_NAME#DataReader.h\"\n"
                             "#include \"#FILE_NAME#TypeSupport.h\"\n"
                             "#include <map>\n";

// Ends inside the per-element loop, so the member blocks can use pStruct and i; kToMatlabTail
// closes the loop and returns the array. declaredIfUsed removes some declarations by exact text,
// so their spacing here must match the strings passed in generateStruct.
const char* const kToMatlabHead =
    "mxArray* #TYPE_NAME#Convert2MatlabStruct(const #CPP_TYPE#* cStruct, int length)\n"
    "{\n"
    "    const char * fieldNames[] =\n"
    "    {\n"
    "        #FIELD_NAMES#\n"
    "    };\n"
    "    mwSize dims[2] = { 1, (mwSize)length };\n"
    "    mxArray* structArrayPtr = mxCreateStructArray(2, dims, sizeof(fieldNames) / sizeof(*fieldNames), "
    "fieldNames); \n"
    "\n"
    "    // 依次赋值成员\n"
    "    int index = 0;\n"
    "    mxArray* fieldValuePtr = NULL;\n"
    "    unsigned int seqLength = 0;\n"
    "\n"
    "    for (int i = 0; i < length; ++i)\n"
    "    {\n"
    "        const #CPP_TYPE#* pStruct = cStruct + i;\n";

const char* const kToMatlabTail = "    }\n"
                                  "    return structArrayPtr;\n"
                                  "}";

// The generated function returns -1 for a non-struct, -2 for a wrong element count and 0 on
// success; the member blocks add -3. Callers of nested converters test for a negative result.
const char* const kToCHead =
    "int #TYPE_NAME#Convert2CStruct(const mxArray* matStruct, #CPP_TYPE#* cStruct, int length)\n"
    "{\n"
    "    // 检查是否为struct类型\n"
    "    if (!mxIsStruct(matStruct))\n"
    "    {\n"
    "        mexErrMsgIdAndTxt(\"QNDDS:Mex\", \"expected an %s struct.\", \"#TYPE_NAME#\");\n"
    "        return -1;\n"
    "    }\n"
    "    // 判断个数是否正确\n"
    "    if (mxGetNumberOfElements(matStruct) != (size_t)length)\n"
    "    {\n"
    "        mexErrMsgIdAndTxt(\"QNDDS:Mex\", \"expected elements count %d in struct array error.\", length);\n"
    "        return -2;\n"
    "    }\n"
    "    // 依次赋值成员\n"
    "    int ret = 0;\n"
    "    mxArray* fieldArrayPtr = NULL;\n"
    "    for (int i = 0; i < length; ++i)\n"
    "    {\n"
    "        #CPP_TYPE#* pStruct = cStruct + i;\n";

const char* const kToCTail = "   }\n"
                             "    return 0;\n"
                             "}";

const char* const kReleaseHead = "void #TYPE_NAME#ReleaseTemporary(#CPP_TYPE#* cStruct, int length) \n"
                                 " {\n"
                                 "    for (int i = 0; i < length; ++i)\n"
                                 "    {\n"
                                 "        #CPP_TYPE#* pStruct = cStruct + i;\n";

const char* const kReleaseTail = "    }\n"
                                 "}\n";
const char* const kNothingToRelease = "    (void)cStruct;\n"
                                      "    (void)length;\n"
                                      "}\n";

// The class text is assembled from the pieces below; each methods block closes itself except those
// left open for member lines or for kEnd3.
const char* const kClassHead = "classdef #TYPE_NAME#\n";
const char* const kTypeSupport = "    methods (Static)\n"
                                 "        function typeSupportInst = GetTypeSupport()\n"
                                 "            typeSupportInst = #TYPE_NAME#Mex('t');\n"
                                 "        end\n"
                                 "    end\n";
// Stops inside the if, so kEnd3 must follow it. The sample is passed through FromC only when the
// call returned 0.
const char* const kRecv =
    "    methods (Static)\n"
    "        % 参数1：由SubTopic函数调用返回的数据读者\n"
    "        % 参数2：等待时间。单位为ms，需要使用int32强制转换\n"
    "        % 参数3：数据接收模式。0为同步等待模式，1为异步消息模式。需要使用int32强制转换\n"
    "        % 在异步消息模式下，会强制处理所有收到的数据。因此，如果处理所收到的数据的速度低于发送的速度，"
    "可能会取出过时数据；\n"
    "        % 在同步等待模式下，每次调用会直接拿到最新数据（可以获取的数据取决于dr qos中history的值），"
    "意味着中间有很多数据会丢失。\n"
    "        function [ret, sample] = Recv(reader, waitms, mode)\n"
    "            [ret, sample] = #TYPE_NAME#Mex('r', reader, waitms, mode);\n"
    "            if ret == 0\n"
    "                sample = #TYPE_NAME#.#TYPE_NAME#FromC(sample);\n";
// Closes three levels: an if or for, the function and the methods block. It serves Recv as well as
// both per-member conversion methods.
const char* const kEnd3 = "            end\n"
                          "        end\n"
                          "    end\n";
// Converts the sample with ToC before kSendTail hands it to the MEX call, since the C++ side
// checks the exact MATLAB class of each value.
const char* const kSendHead = "    methods (Static)\n"
                              "        function ret = Send(writer, sample)\n"
                              "            sample = #TYPE_NAME#.#TYPE_NAME#ToC(sample);\n";
const char* const kSendTail = "            ret = #TYPE_NAME#Mex('s', writer, sample);\n"
                              "        end\n"
                              "    end\n";
const char* const kDelete = "    methods (Static)\n"
                            "        function ret = Delete(reader)\n"
                            "            ret = #TYPE_NAME#Mex('d', reader);\n"
                            "        end\n"
                            "    end\n";
const char* const kFromCHead = "    methods (Static)\n"
                               "        function sample = #TYPE_NAME#FromC(sample)\n"
                               "            for i = 1:length(sample)\n";
const char* const kToCClassHead = "    methods (Static)\n"
                                  "        function sample = #TYPE_NAME#ToC(sample)\n"
                                  "            for i = 1:length(sample)\n";
const char* const kClassEnd = "end\n";

// A head's declaration kept only when the members' text uses it, so that the
// conversion files compile free of unused-variable warnings.
std::string declaredIfUsed(const std::string& head, const std::string& members, const std::string& use,
                           const std::string& declaration)
{
    // A plain text search, so the use string must be one that the member blocks really contain.
    // For example, "ret = " does not match "ensureRet = ", because the case differs.
    if (members.find(use) != std::string::npos)
        return head;
    // If the declaration text is not found exactly, the head comes back unchanged.
    std::string out = head;
    const std::size_t at = out.find(declaration);
    if (at != std::string::npos)
        out.erase(at, declaration.size());
    return out;
}

// The struct and its bases, the root base first.
std::vector<const StructInfo*> lineage(const StructInfo* s)
{
    // Inserting at the front reverses the walk from derived to base: for C derived from B derived
    // from A the result is A, B, C. A null struct gives an empty chain.
    std::vector<const StructInfo*> chain;
    for (const StructInfo* p = s; p; p = p->base)
        chain.insert(chain.begin(), p);
    return chain;
}

}  // namespace

MexFunctionGenerator::MexFunctionGenerator(GenerationContext& context) : CodeGenerator(context) {}

std::string MexFunctionGenerator::membersText(const std::function<void()>& emit)
{
    // Works only while emit appends to m_body: the new text is whatever lies beyond the old
    // length. Whatever emit writes to m_class stays there.
    const std::string before = m_body.text();
    emit();
    const std::string members = m_body.text().substr(before.size());
    m_body.setText(before);
    return members;
}

std::string MexFunctionGenerator::pStructUsed(const std::string& head, const std::string& members)
{
    // A struct whose members are all left out still compiles without warnings.
    if (members.find("pStruct") != std::string::npos)
        return head;
    // The cast lands inside the loop, because both conversion heads end right after pStruct is
    // declared.
    return head + "        (void)pStruct;\n";
}

std::string MexFunctionGenerator::fillTemplate(const std::string& text, const std::string& slot,
                                               const std::string& value)
{
    std::string out = text;
    if (slot.empty())
        return out;
    // The search resumes behind the inserted value, so a value that contains the slot itself
    // cannot cause an endless loop. With slot "#A#" and value "xx", "#A##A#" becomes "xxxx", the
    // second search starting at position 2.
    for (std::size_t p = out.find(slot); p != std::string::npos; p = out.find(slot, p + value.size()))
        out.replace(p, slot.size(), value);
    return out;
}

std::string MexFunctionGenerator::frame(const char* text, const StructInfo* s) const
{
    // Slots other than the three filled here, such as #FIELD_NAMES#, are left for the caller.
    std::string t = fillTemplate(text, "#TYPE_NAME#", s->name);
    t = fillTemplate(t, "#CPP_TYPE#", cppTypeName(TypeRef{KindStruct, const_cast<StructInfo*>(s)}));
    return fillTemplate(t, "#FILE_NAME#", m_context.idlBaseName());
}

bool MexFunctionGenerator::generateStruct(StructInfo* s)
{
    m_body.clear();
    m_class.clear();
    StructSet referenced;
    std::string fields;
    // Lists every member, including those the conversions leave out; such a field exists in the
    // MATLAB struct but is never assigned.
    for (const StructInfo* p : lineage(s))
        for (const MemberInfo& m : p->members)
            fields += "\"" + m.name + "\",";
    // Drops the comma after the last name. The lineage must have at least one member, so that
    // there is a comma to drop.
    fields.erase(fields.size() - 1);

    m_head << frame(kInclude, s) << "\n";
    m_class << frame(kClassHead, s) << "\n";
    // Only a struct that is not nested gets the receive, send and delete methods; a nested one
    // still gets its conversions, which the enclosing structs call.
    if (!s->nested) {
        m_body << "\n\n\n\n";
        // The order is fixed: kEnd3 closes kRecv, and kSendTail completes kSendHead.
        for (const char* t : {kTypeSupport, kRecv, kEnd3, kSendHead, kSendTail, kDelete})
            m_class << frame(t, s) << "\n";
    }

    // Opens FromC in the class before the member pass, which adds the lines of its loop body.
    m_class << frame(kFromCHead, s);
    std::string members = membersText([&] {
        for (const StructInfo* p : lineage(s))
            emitMembersToMatlab(p, referenced);
    });
    std::string head = fillTemplate(frame(kToMatlabHead, s), "#FIELD_NAMES#", fields);
    head = declaredIfUsed(head, members, "seqLength", "    unsigned int seqLength = 0;\n");
    // Both declarations go together, since every member block that sets fieldValuePtr also sets
    // index.
    head = declaredIfUsed(head, members, "fieldValuePtr",
                          "    int index = 0;\n    mxArray* fieldValuePtr = NULL;\n");
    m_body << pStructUsed(head, members) << "\n" << members << kToMatlabTail << "\n";
    m_class << kEnd3;
    // Written after the functions that call them, yet still declared first in the file, because
    // m_head is output ahead of m_body. The map gives one extern per struct name.
    for (const auto& r : referenced)
        m_head << "extern mxArray* " << r.first << "Convert2MatlabStruct(const " << r.second
               << "* cStruct, int length);\n";

    // FromC has just been closed by kEnd3, so the ToC pass now adds its lines to a new method.
    m_class << frame(kToCClassHead, s);
    members = membersText([&] {
        for (const StructInfo* p : lineage(s))
            emitMembersToC(p, referenced);
    });
    head = declaredIfUsed(frame(kToCHead, s), members, "ret = ", "    int ret = 0;\n");
    head = declaredIfUsed(head, members, "fieldArrayPtr", "    mxArray* fieldArrayPtr = NULL;\n");
    m_body << pStructUsed(head, members) << "\n" << members << kToCTail << "\n";

    members = membersText([&] {
        for (const StructInfo* p : lineage(s))
            emitMemberReleases(p);
    });
    // With nothing to release the function is still defined, because enclosing structs call it
    // unconditionally. The head is cut just before its loop and the unused parameters are cast to
    // void.
    if (members.empty()) {
        const std::string release = frame(kReleaseHead, s);
        m_body << release.substr(0, release.find("    for")) << kNothingToRelease << "\n";
    } else {
        m_body << frame(kReleaseHead, s) << "\n" << members << kReleaseTail << "\n";
    }
    m_class << kEnd3;
    for (const auto& r : referenced)
        m_head << "extern int " << r.first << "Convert2CStruct(const mxArray* matStruct, " << r.second
               << "* cStruct, int length);\n"
               << "extern void " << r.first << "ReleaseTemporary(" << r.second << "* cStruct, int length);\n";
    if (!s->nested)
        m_body << "\n\n\n\n\n\n";

    const std::string dir = GeneratorConfig::instance().outputDir() + "/";
    // Written in the generated files' encoding; a file that cannot be
    // converted or written fails the run (role -1: no project lists them).
    const auto write = [](const CodeWriter& w, const std::string& path) {
        // The last argument is the message for a failed conversion to GB2312.
        CodeGenerator::writeOutputFile(w, path, -1, gb2312FromUtf8,
                                       "无法将生成文件 \"" + path + "\" 的文字转换为GB2312编码\n");
    };
    const std::string mexPath = dir + s->name + "Mex.cpp";
    CodeWriter out;
    out << m_head.text() << m_body.text();
    write(out, mexPath);
    // The start of this method clears only the other two buffers, so m_head must be emptied here
    // or the next struct's file would begin with this one's includes and externs.
    m_head.clear();
    m_body.clear();

    m_class << kClassEnd << "\n";
    write(m_class, dir + s->name + ".m");
    m_class.clear();
    return true;
}

void installMexGenerators()
{
    // Registers a factory, so each call builds a new generator with its own buffers and its own
    // record of members already warned about.
    installGenerator("MexFunctionGenerator",
                     [](GenerationContext& c) { return std::make_unique<MexFunctionGenerator>(c); });
}
