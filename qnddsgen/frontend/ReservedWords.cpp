#include "ReservedWords.h"

#include <set>

namespace {

// C11, and the words the generated C takes from <stdbool.h>.
const std::set<std::string>& cWords()
{
    static const std::set<std::string> words = {
        "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum", "extern",
        "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return", "short", "signed",
        "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void", "volatile", "while",
        "_Alignas", "_Alignof", "_Atomic", "_Bool", "_Complex", "_Generic", "_Imaginary", "_Noreturn",
        "_Static_assert", "_Thread_local", "bool", "true", "false"};
    return words;
}

// C++20 with the alternative operator spellings.
const std::set<std::string>& cppWords()
{
    static const std::set<std::string> words = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
        "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
        "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
        "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
        "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
        "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
        "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
        "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
        // the GNU compiler's own words, also in its strict modes
        "_Complex", "__complex__", "__real__", "__imag__", "__restrict", "__restrict__", "__attribute__",
        "__extension__", "__typeof__", "__alignof__", "__asm__", "__inline__", "__label__", "__volatile__",
        "__const__", "__signed__", "__int128", "__null"};
    return words;
}

// Java keywords and the literals that cannot be names.
const std::set<std::string>& javaWords()
{
    static const std::set<std::string> words = {
        "abstract", "assert", "boolean", "break", "byte", "case", "catch", "char", "class", "const", "continue",
        "default", "do", "double", "else", "enum", "extends", "final", "finally", "float", "for", "goto", "if",
        "implements", "import", "instanceof", "int", "interface", "long", "native", "new", "package", "private",
        "protected", "public", "return", "short", "static", "strictfp", "super", "switch", "synchronized", "this",
        "throw", "throws", "transient", "try", "void", "volatile", "while", "true", "false", "null", "_"};
    return words;
}

// C# reserved keywords (the contextual ones can be names).
const std::set<std::string>& csharpWords()
{
    static const std::set<std::string> words = {
        "abstract", "as", "base", "bool", "break", "byte", "case", "catch", "char", "checked", "class", "const",
        "continue", "decimal", "default", "delegate", "do", "double", "else", "enum", "event", "explicit", "extern",
        "false", "finally", "fixed", "float", "for", "foreach", "goto", "if", "implicit", "in", "int", "interface",
        "internal", "is", "lock", "long", "namespace", "new", "null", "object", "operator", "out", "override",
        "params", "private", "protected", "public", "readonly", "ref", "return", "sbyte", "sealed", "short",
        "sizeof", "stackalloc", "static", "string", "struct", "switch", "this", "throw", "true", "try", "typeof",
        "uint", "ulong", "unchecked", "unsafe", "ushort", "using", "virtual", "void", "volatile", "while"};
    return words;
}

// MATLAB keywords: the MEX target's field and class names.
const std::set<std::string>& matlabWords()
{
    static const std::set<std::string> words = {
        "break", "case", "catch", "classdef", "continue", "else", "elseif", "end", "for", "function", "global",
        "if", "otherwise", "parfor", "persistent", "return", "spmd", "switch", "try", "while"};
    return words;
}

// The Java code imports com.qndds.infrastructure and com.qndds.rpc.qntype
// whole, and uses java.lang, java.io and further binding classes by their
// simple names; "com" and "java" start the names it qualifies.
const std::set<std::string>& javaTargetNames()
{
    static const std::set<std::string> names = {
        // java.lang, java.io
        "Integer", "InterruptedException", "Object", "Override", "RuntimeException", "String", "System", "Thread",
        "UnsupportedEncodingException", "com", "java",
        // com.qndds.infrastructure
        "BooleanSeq", "ByteSeq", "CDRDeserializer", "CDRSerializer", "CDRStream", "DoubleSeq",
        "DurabilityQosPolicyKind", "Duration_t", "EndpointQos", "FloatSeq", "HistoryQosPolicyKind", "InstanceHandle_t",
        "InstanceStateKind", "LivelinessChangedStatus", "LongLongSeq", "LongSeq", "MatchedStatus", "Nesting",
        "PrimitiveSeq", "PublicationMatchedStatus", "QNDDSNative", "QNSequence", "ReliabilityQosPolicyKind",
        "RequestedDeadlineMissedStatus", "RequestedIncompatibleQosStatus", "ReturnCode_t", "SampleInfo",
        "SampleInfoSeq", "SampleLostStatus", "SampleRejectedStatus", "SampleStateKind", "ShortSeq", "StatusKind",
        "StringSeq", "SubscriptionMatchedStatus", "Time_t", "TypeCode", "TypeCodeFactory", "TypeCodeImpl",
        "TypeCodeKind", "TypeCodeModifierKind", "TypeCodeText", "ViewStateKind",
        // com.qndds.rpc.qntype
        "QNBoolean", "QNByte", "QNDouble", "QNFloat", "QNInt", "QNLong", "QNShort", "QNString",
        // single classes of the other binding packages
        "ClientParams", "DDSIF", "DataReader", "DataReaderImpl", "DataReaderListener", "DataReaderQos", "DataWriter",
        "DataWriterImpl", "DataWriterQos", "DomainParticipant", "DomainParticipantFactory", "Publisher",
        "QNDDSRPCEntity", "QNDDSRPCEntityListener", "QNDDSReplier", "QNDDSReplierType", "QNDDSRequester",
        "QNDDSRequesterType", "ReplierParams", "ReplyHeader", "ReplyHeaderTypeSupport", "RequestHeader",
        "RequestHeaderTypeSupport", "RequesterParams", "SampleIdentity_t", "ServiceParams", "Subscriber", "Topic",
        "TypeSupport"};
    return names;
}

// The C# code lives in the binding's namespace QNDDS_CSharp, with `using
// System`; every generated struct and union class has Copy, Clone,
// CompareTo and DeepCopy. The binding's sequence classes of base types are
// named qualified (and refused at file level by the C# generator).
const std::set<std::string>& csharpTargetNames()
{
    static const std::set<std::string> names = {
        // System
        "Array", "Console", "GCHandle", "Int32", "IntPtr", "InvalidOperationException", "String", "System", "Thread",
        "QNDDS_CSharp",
        // members of every generated class
        "Clone", "CompareTo", "Copy", "DeepCopy",
        // the binding
        "BasicSequence", "CDRDeserializer", "Constants", "DataReader", "DataReaderListener", "DataReaderQos",
        "DataWriter", "DataWriterListener", "DataWriterQos", "Deserializer", "DomainParticipant",
        "DomainParticipantFactory", "DomainParticipantListener", "DomainParticipantQos", "DurabilityQosPolicy",
        "DurabilityQosPolicyKind", "Duration_t", "EndpointQos", "ExtensibilityKind", "HistoryQosPolicy",
        "HistoryQosPolicyKind", "IQNDDSDeepCopy", "ITypeSupport", "InstanceHandle_t", "KeyHashFn",
        "LivelinessChangedStatus", "MatchedStatus", "Member", "Native", "ObjectSequence", "PublicationMatchedStatus",
        "Publisher", "PublisherListener", "PublisherQos", "QNDDSDataReaderCSharp", "QNDDSDataWriterCSharp",
        "ReliabilityQosPolicy", "ReliabilityQosPolicyKind", "RequestedDeadlineMissedStatus",
        "RequestedIncompatibleQosStatus", "ReturnCode_t", "SampleInfo", "SampleInfoSeq", "SampleLostStatus",
        "SampleNesting", "SampleRejectedStatus", "SequenceBase", "Serializer", "StatusFn", "StatusKind", "Subscriber",
        "SubscriberListener", "SubscriberQos", "SubscriptionMatchedStatus", "TCTypeKind", "Time_t", "Topic",
        "TopicListener", "TopicQos", "TypeCode", "TypeCodeFactory", "TypeCodeModifierKind", "TypePlugin",
        "TypeSupportKeys"};
    return names;
}

// The macros of the C library headers the generated C and C++ code includes:
// no name can be spelled as one.
const std::set<std::string>& cMacros()
{
    static const std::set<std::string> names = {"NULL",     "EOF",          "errno",        "assert",   "stdin",
                                                "stdout",   "stderr",       "offsetof",     "BUFSIZ",   "RAND_MAX",
                                                "SEEK_SET", "SEEK_CUR",     "SEEK_END",     "MB_CUR_MAX",
                                                "EXIT_SUCCESS", "EXIT_FAILURE", "FILENAME_MAX", "FOPEN_MAX"};
    return names;
}

// The types of the C library headers and of the library's interface that the
// generated C and C++ code names at file scope.
bool isCTargetTypeName(const std::string& name)
{
    static const std::set<std::string> names = {
        "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t", "intptr_t",
        "uintptr_t", "intmax_t", "uintmax_t", "size_t", "ptrdiff_t", "wchar_t", "FILE", "fpos_t", "div_t", "ldiv_t",
        "lldiv_t", "va_list", "QNMemPool", "CDRSerializer", "CDRDeserializer", "CDRStream", "TypeCodeHeader",
        "QNDDSTypePlugin", "QNSequenceElementOps", "MessageBlock", "DDS", "index", "rindex", "main",
        // parameters of the type functions and type supports that a type's
        // name stands after: a type of that name would be hidden there
        "self", "sample", "pool", "dst", "src", "cdr", "result", "ts", "alignment", "seq"};
    // The library's C names all start with DDS_.
    return names.count(name) != 0 || name.compare(0, 4, "DDS_") == 0;
}

}  // namespace

bool isTargetTypeName(const std::string& language, const std::string& name)
{
    if (language == "JAVA")
        return javaTargetNames().count(name) != 0;
    if (language == "C#")
        return csharpTargetNames().count(name) != 0;
    if (language == "MEX") {
        // The MEX interface's own types and the gateway function.
        static const std::set<std::string> mex = {"mexFunction", "mxArray", "mwSize", "mwIndex", "mwSignedIndex",
                                                  "mxClassID", "mxComplexity", "mxChar", "mxLogical", "mxDouble",
                                                  "mxSingle", "mxInt8", "mxUint8", "mxInt16", "mxUint16", "mxInt32",
                                                  "mxUint32", "mxInt64", "mxUint64"};
        if (mex.count(name) != 0)
            return true;
    }
    // The C interface's type code is a file-scope struct; C++ has it in DDS.
    if ((language == "C" || language == "XRCE-C") && name == "TypeCode")
        return true;
    if (language == "C" || language == "C++" || language == "MEX" || language == "XRCE-C")
        return isCTargetTypeName(name);
    return false;
}

bool isTargetMemberName(const std::string& language, const std::string& name, bool unionCase)
{
    if (language == "JAVA")
        return unionCase && (name == "_d" || name == "_e");
    if (language == "C#") {
        // The class's own members, and the types its code names inside it.
        static const std::set<std::string> names = {"Clone", "CompareTo", "Copy", "DeepCopy", "Array",
                                                    "String", "System", "QNDDS_CSharp", "SampleNesting"};
        return names.count(name) != 0 || (unionCase && name == "_d");
    }
    return false;
}

bool isReservedWord(const std::string& language, const std::string& name)
{
    if (language == "C" || language == "XRCE-C")
        return cWords().count(name) != 0 || cMacros().count(name) != 0;
    if (language == "C++")
        return cppWords().count(name) != 0 || cMacros().count(name) != 0;
    if (language == "MEX")
        return cppWords().count(name) != 0 || matlabWords().count(name) != 0 || cMacros().count(name) != 0;
    if (language == "JAVA")
        return javaWords().count(name) != 0;
    if (language == "C#")
        return csharpWords().count(name) != 0;
    return false;
}
