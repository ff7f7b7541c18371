/*
 * Generates the client and service code for the service interfaces of an IDL file, together with
 * example main programs for both sides. CppRPCGenerator fills six buffers in parallel: its
 * constructor writes their openings, generateScope and generateInterface add the classes, and its
 * destructor closes the header guards and writes the files. A generated client method copies its
 * arguments into reqData, calls send_req and copies the results out of repData; the generated
 * listener takes requests, switches on the operation and sends one reply for each. Both sides
 * build their signatures from rpcResultType and rpcParameterList, which keeps them in step.
 */
#include "CppRPCGenerator.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "CTypeNames.h"
#include "CppTypeNames.h"
#include "GeneratorConfig.h"

namespace {

// Project roles of the written files.
const int kRoleTypes = 0;
const int kRoleClient = 3;
const int kRoleService = 4;

// Levels are absolute, not relative to the text before. The level stays set after the call, so
// code that then writes through << or writeIndent has to set the level it wants first.
void at(CodeWriter& w, int level, const std::string& text)
{
    w.level = level;
    w.line(text);
}

void at(CodeWriter& w, int level, std::initializer_list<std::string> text)
{
    for (const std::string& l : text)
        at(w, level, l);
}

// Takes the lists built at run time, such as the failure lines the copy helpers receive; braced
// lists go to the overload above. An empty vector writes nothing.
void at(CodeWriter& w, int level, const std::vector<std::string>& text)
{
    for (const std::string& l : text)
        at(w, level, l);
}

std::string include(const std::string& file) { return "#include \"" + file + "\""; }

// A typedef without dimensions is carried like the type behind it: only
// typedefs of structs and unions have a CopyEx of their own.
TypeRef behind(const TypeRef& t)
{
    TypeRef r = t;
    // An alias of an alias of string ends at the string. An alias with dimensions stops the walk,
    // because it stands for an array and not for the one value behind it, and so it keeps the kind
    // KindTypedef.
    while (r.kind == KindTypedef && recordAs<TypedefInfo>(r)->dimensions.empty())
        r = recordAs<TypedefInfo>(r)->target;
    return r;
}

bool isString(const TypeRef& t) { return behind(t).kind == KindString; }
// Looks at the type as given, while isString looks through typedefs first.
bool isVoid(const TypeRef& t) { return t.kind == KindBaseType && recordAs<BaseTypeInfo>(t)->code == 13; }

// Strings and their aliases appear as std::string in the signatures users see, while the request
// and reply hold them as DDS_Char pointers. That difference is why strings need branches of their
// own in the code below.
std::string elementType(const TypeRef& t) { return isString(t) ? std::string("std::string") : cppTypeName(t); }

// Gives -1 for a type that has no bound, which unbounded() then reports as true. The answer of
// unbounded() therefore means something only once the type is known to be a string or a sequence.
std::int64_t boundOf(const TypeRef& t)
{
    const TypeRef r = behind(t);
    if (r.kind == KindString)
        return recordAs<StringInfo>(r)->bound;
    if (r.kind == KindSequence)
        return recordAs<SequenceInfo>(r)->bound;
    return -1;
}

bool unbounded(const TypeRef& t) { return boundOf(t) <= 0; }

// A typedef of a sequence names the sequence type itself, which has no
// CopyEx of its own: it is copied as the sequence behind it.
TypeRef sequenceBehind(const TypeRef& t)
{
    const TypeRef r = behind(t);
    return r.kind == KindSequence ? r : t;
}

// Base, enum, string and sequence values by what is behind a typedef; the
// others (struct, union, typedefs of those) by their own CopyEx.
int copyKind(const TypeRef& t)
{
    // Example: an alias of an enum gives KindEnum and is assigned directly, while an alias of a
    // struct gives KindTypedef and is copied by the CopyEx declared for the alias.
    const int k = behind(t).kind;
    return k == KindBaseType || k == KindEnum || k == KindString || k == KindSequence ? k : t.kind;
}

bool deepCopied(int kind) { return kind == KindStruct || kind == KindUnion || kind == KindTypedef; }

// The total number of elements over all dimensions, as text for the generated loops: dimensions
// {2, 3} give "6". The loops can then walk a multi-dimensional array as one flat run.
std::string count(const MemberInfo& p)
{
    return std::to_string(static_cast<std::uint32_t>(CodeGenerator::dimensionProduct(p.dimensions)));
}

std::string dims(const std::vector<std::int64_t>& d)
{
    std::string s;
    for (std::int64_t n : d)
        s += "[" + std::to_string(static_cast<std::uint64_t>(n)) + "]";
    return s;
}

// Attributes are passed over wherever operations are written, so the class declarations, the
// client methods and the service cases all cover the same set of members.
bool isOperation(const InterfaceMemberInfo& m) { return !m.isAttribute; }

// Only an @Service interface has the request and reply headers that the RPC
// code reads; the checking pass warns about the others.
bool served(const TypeRef& d) { return d.kind == KindInterface && recordAs<InterfaceInfo>(d)->service; }

// The copy of a sequence value at `level`, grown first when unbounded;
// `fail` leaves the code after either message.
void sequenceCopy(CodeWriter& w, int level, const TypeRef& type, const std::string& dst, const std::string& src,
                  const std::vector<std::string>& fail)
{
    // The written code declares local variables with fixed names, so the caller has to put it in a
    // block of its own. Two sequence parameters in one scope would otherwise declare the same
    // names twice.
    const std::string t = cppTypeName(type);
    // A bounded sequence skips this step. An unbounded one is given the length of the source for
    // both arguments, so a source of 5 elements writes a destination made ready for 5 before the
    // copy starts.
    if (unbounded(sequenceBehind(type))) {
        at(w, level, {"DDS_Boolean qndds_rpc_fc_ensureLenRet = " + dst + ".ensure_length(" + src + ".length(), " +
                          src + ".length());",
                      "if (!qndds_rpc_fc_ensureLenRet)", "{"});
        at(w, level + 1, "printf(\"ensure length for sequence(%d) failed.\\n\", " + src + ".length());");
        for (const std::string& l : fail)
            at(w, level + 1, l);
        at(w, level, "}");
    }
    at(w, level, {t + "* qndds_rpc_fc_tempSeq = " + t + "_copy(&" + dst + ", &" + src + ");",
                  "if (qndds_rpc_fc_tempSeq == NULL)", "{"});
    at(w, level + 1, "printf(\"copy sequence failed.\\n\");");
    for (const std::string& l : fail)
        at(w, level + 1, l);
    at(w, level, "}");
}

// The deep copy of a constructed value at `level`.
void deepCopy(CodeWriter& w, int level, const std::string& t, const std::string& dst, const std::string& src,
              const std::string& message, const std::vector<std::string>& fail)
{
    // Declares qndds_rpc_fc_tempRet, so this text too needs an enclosing block for each use. The
    // type name t is joined directly to "CopyEx", which matches the function names the header
    // generator declares.
    at(w, level, {"Boolean qndds_rpc_fc_tempRet =" + t + "CopyEx(&" + dst + ", &" + src + ", NULL);",
                  "if (!qndds_rpc_fc_tempRet)", "{"});
    at(w, level + 1, "printf(\"" + message + "\\n\");");
    for (const std::string& l : fail)
        at(w, level + 1, l);
    at(w, level, "}");
}

// An array parameter's copy at `level`: values of base and enum types as
// bytes, the others element by element, which a byte copy would share
// strings and sequences of.
void arrayCopy(CodeWriter& w, int level, const MemberInfo& p, const std::string& dst, const std::string& src,
               const std::string& message, const std::vector<std::string>& fail)
{
    // Not for string arrays: they would fall through to a CopyEx that strings do not have, so both
    // callers deal with them in an earlier branch.
    const std::string t = cppTypeName(p.type);
    const int k = copyKind(p.type);
    if (k == KindBaseType || k == KindEnum) {
        // With dimensions {2, 3} and type T the line ends in "sizeof(T) * 6". The size comes from
        // the element type because an array parameter is a pointer inside the function, and sizeof
        // on its name would give the size of that pointer.
        at(w, level, "memcpy(" + dst + ", " + src + ", sizeof(" + t + ") * " + count(p) + ");");
        return;
    }
    // Both sides are cast to a pointer to the first element, so one loop covers any number of
    // dimensions. The outer braces keep the two pointer names local, so several array parameters
    // can follow one another.
    at(w, level, "{");
    at(w, level + 1, {t + "* qndds_rpc_fc_dstEle = (" + t + "*)(" + dst + ");",
                      "const " + t + "* qndds_rpc_fc_srcEle = (const " + t + "*)(" + src + ");",
                      "for (unsigned int i = 0; i < " + count(p) + "; ++i)", "{"});
    // A sequence is copied by its _copy function, which reports failure as NULL, and the other
    // kinds by CopyEx, which reports it as false. The two tests are therefore written differently.
    at(w, level + 2,
       {k == KindSequence ? "if (" + t + "_copy(&qndds_rpc_fc_dstEle[i], &qndds_rpc_fc_srcEle[i]) == NULL)"
                          : "if (!" + t + "CopyEx(&qndds_rpc_fc_dstEle[i], &qndds_rpc_fc_srcEle[i], NULL))",
        "{"});
    at(w, level + 3, "printf(\"" + message + "\\n\");");
    at(w, level + 3, fail);
    at(w, level + 2, "}");
    at(w, level + 1, "}");
    at(w, level, "}");
}

}  // namespace

// Client, abstract service and example service all take their return type from here. A string
// result is returned as std::string by value, so it does not depend on the reply buffer that the
// next call overwrites.
std::string rpcResultType(const OperationSignature& op) { return elementType(op.result); }

// Builds the parameter list used for declarations, definitions and overrides alike; a difference
// between them would leave the service's pure virtual functions without an implementation. "in
// string s, out string t, in string a[3]" becomes "const std::string& s, std::string& t,
// std::string a[3]".
std::string rpcParameterList(const OperationSignature& op)
{
    std::string list;
    for (const MemberInfo& p : op.parameters) {
        if (!list.empty())
            list += ", ";
        // Arrays are tested first, whatever their direction. An array parameter is passed as a
        // pointer, so values written to it reach the caller without a reference.
        if (!p.dimensions.empty())
            list += elementType(p.type) + " " + p.name + dims(p.dimensions);
        else if (p.direction != 0)
            list += (isString(p.type) ? std::string("std::string&") : cppTypeName(p.type) + "&") + " " + p.name;
        else if (p.type.kind == KindBaseType)
            list += cppTypeName(p.type) + " " + p.name;
        else
            list += "const " + elementType(p.type) + "& " + p.name;
    }
    return list;
}

CppRPCGenerator::CppRPCGenerator(GenerationContext& context)
    : CodeGenerator(context),
      m_base(context.idlBaseName()),
      m_namespaces(GeneratorConfig::instance().namespaceModules)
{
    // Names of the file being generated, so that an included IDL file's
    // interfaces get their own guards and includes.
    const std::string& b = m_base;
    // The three guards opened in this constructor are closed by the destructor. Text added in
    // between lands inside them, whatever the number of interfaces.
    m_rpcHeader.line("#ifndef " + b + "RPC_h__").line("#define " + b + "RPC_h__");
    m_rpcHeader << kCppBanner;
    m_rpcHeader.line("");
    // For a base name "Calc" this includes Calc.h, CalcDataReader.h, CalcDataWriter.h and
    // CalcTypeSupport.h, then the RPC library headers. The client and service headers include the
    // RPC header and so receive all of them.
    for (const std::string& f : {b + ".h", b + "DataReader.h", b + "DataWriter.h", b + "TypeSupport.h",
                                 std::string("QNDDSRPCRequester.h"), std::string("QNDDSRPCReplier.h"),
                                 std::string("DomainParticipantFactory.h")})
        m_rpcHeader.line(include(f));
    m_rpcHeader.line("");

    m_rpcSource << kCppBanner;
    m_rpcSource.line(include(b + "RPC.h")).line("");

    m_clientHeader.line("#ifndef " + b + "Client_h__").line("#define " + b + "Client_h__");
    m_clientHeader << kCppBanner;
    m_clientHeader.line("").line(include(b + "RPC.h")).line(include("QNDDSRPCListener.h")).line("#include <string>");
    m_clientHeader.line("");

    m_clientSource << kCppBanner;
    m_clientSource.line(include(b + "Client.h")).line("#include <string.h>").line("");

    m_serviceHeader.line("#ifndef " + b + "Service_h__").line("#define " + b + "Service_h__");
    m_serviceHeader << kCppBanner;
    m_serviceHeader.line("").line(include(b + "RPC.h")).line("#include <string>").line("");

    m_serviceSource << kCppBanner;
    m_serviceSource.line(include(b + "Service.h")).line("#include <string.h>").line("");
}

CppRPCGenerator::~CppRPCGenerator()
{
    // Only the headers have a guard to close, so the three source buffers are written as they are.
    for (CodeWriter* w : {&m_rpcHeader, &m_clientHeader, &m_serviceHeader})
        w->line("#endif").line("");
    // All six files are written, also when the IDL file has no service interface; they then hold
    // little more than their openings. The RPC pair goes to both programs' common role, the other
    // pairs to the client and the service.
    writeCppOutputFile(m_rpcHeader, m_base + "RPC.h", kRoleTypes);
    writeCppOutputFile(m_clientHeader, m_base + "Client.h", kRoleClient);
    writeCppOutputFile(m_serviceHeader, m_base + "Service.h", kRoleService);
    writeCppOutputFile(m_rpcSource, m_base + "RPC.cpp", kRoleTypes);
    writeCppOutputFile(m_clientSource, m_base + "Client.cpp", kRoleClient);
    writeCppOutputFile(m_serviceSource, m_base + "Service.cpp", kRoleService);
}

bool CppRPCGenerator::generateScope(ModuleInfo* scope)
{
    if (!scope)
        return true;
    const bool named = m_namespaces && !scope->name.empty();
    CodeWriter* const all[] = {&m_rpcHeader,    &m_clientHeader, &m_serviceHeader,
                               &m_rpcSource,    &m_clientSource, &m_serviceSource};
    // The braces go into all six buffers, because a class declared inside a namespace has to be
    // defined inside the same one. Opening and closing loops must cover the same list.
    if (named)
        for (CodeWriter* w : all)
            w->line("namespace " + scope->name).line("{");
    for (const TypeRef& d : scope->definitions)
        dispatchDefinition(d);
    if (named)
        for (CodeWriter* w : all)
            w->line("}");
    return true;
}

bool CppRPCGenerator::generateInterface(InterfaceInfo* info)
{
    // An interface that is not a service writes nothing and counts as success, so it does not stop
    // the scope.
    if (!info->service)
        return true;
    const std::string& I = info->name;
    // The lowered types are declared under their flattened names in prefix mode.
    const std::string T = m_namespaces ? I : flattenCName(info->qualifiedName);
    at(m_rpcHeader, 0, {"QNDDSRPCRequester(" + T + "_Request, " + T + "_Reply);",
                        "QNDDSRPCReplier(" + T + "_Request, " + T + "_Reply);"});
    // The requester and replier implementations are included as source text, which reads its types
    // from TReq and TRep. The macros are undefined afterwards so that the next interface of the
    // file can define them again.
    at(m_rpcSource, 0, {"#define TReq " + T + "_Request", "#define TRep " + T + "_Reply",
                        include("QNDDSRPCRequester.cpp"), include("QNDDSRPCReplier.cpp"), "#undef TRep",
                        "#undef TReq"});

    CodeWriter& ch = m_clientHeader;
    at(ch, 0, {"class " + I + "Client{", "public:"});
    at(ch, 1, {I + "Client(ClientParams &clntParams);", "~" + I + "Client();", "int send_req();"});
    for (const InterfaceMemberInfo& m : info->members)
        if (isOperation(m))
            at(ch, 1, rpcResultType(m.operation) + " " + m.operation.name + "(" + rpcParameterList(m.operation) + ");");
    // A failed call returns a value-initialised result, which may equal a
    // real one: the caller tells them apart by this code, as in Java.
    at(ch, 1, {"// The outcome of the last call: RETCODE_OK when its reply was read; RETCODE_BAD_PARAMETER when",
               "// the client or the service refused its values, RETCODE_TIMEOUT when no reply came in time.",
               "DDS_ReturnCode_t last_return_code() const;"});
    at(ch, 0, "protected:");
    // One request, one reply and one return code serve all operations of a client object. Each
    // call overwrites what the one before left there, so calls on the same object must not
    // overlap.
    at(ch, 1, {T + "_RequestRequester *m_requester;", T + "_Request reqData;", T + "_Reply repData;",
               "Duration_t waitTime;", "DDS_ReturnCode_t m_lastReturnCode;"});
    at(ch, 0, "};");

    CodeWriter& sh = m_serviceHeader;
    at(sh, 0, {"class " + I + "Service", "{", "public:"});
    at(sh, 1, {I + "Service(ServiceParams &serParams);", I + "Service(" + I + "Service &other);",
               I + "Service &operator=(const " + I + "Service &other);", "virtual ~" + I + "Service();"});
    // The operations are pure virtual, so a user derives from the service class and implements
    // each of them before an object can be made.
    for (const InterfaceMemberInfo& m : info->members)
        if (isOperation(m))
            at(sh, 1, "virtual " + rpcResultType(m.operation) + " " + m.operation.name + "(" +
                          rpcParameterList(m.operation) + ") = 0;");
    // The listener is a nested class with a pointer back to the service, because requests arrive
    // at the listener while the operations are members of the service.
    at(sh, 1, {"class  " + I + "ServiceListener :public QNDDSRPCEntityListener", "{", "public:"});
    at(sh, 2, {I + "ServiceListener(" + I + "Service *service);",
               "void on_request_received(QNDDSRPCEntity* replierEntity);"});
    at(sh, 1, "protected:");
    at(sh, 2, {I + "Service *m_service;", T + "_ReplyReplier *m_replier;"});
    at(sh, 1, "};");
    at(sh, 0, "protected:");
    at(sh, 1, T + "_ReplyReplier *m_replier;");
    at(sh, 0, "};");

    CodeWriter& cs = m_clientSource;
    at(cs, 0, {I + "Client::" + I + "Client(ClientParams &clntParams)", "{"});
    // The service name is the plain interface name, and the service constructor below sets the
    // same one. The two have to agree for client and service to find each other, so a change here
    // needs the same change there.
    at(cs, 1, {"clntParams.service_name(\"" + I + "\");",
               "m_requester = new " + T + "_RequestRequester(clntParams, NULL);", T + "_RequestInitialize(&reqData);",
               T + "_ReplyInitialize(&repData);", "waitTime.sec = 20;", "waitTime.nanosec = 0;",
               "m_lastReturnCode = DDS::RETCODE_OK;"});
    at(cs, 0, {"};", I + "Client:: ~" + I + "Client()", "{"});
    // Mirrors the constructor: both samples were initialised there and are finalised here, and the
    // requester it created is deleted.
    at(cs, 1, {T + "_ReplyFinalize(&repData);", T + "_RequestFinalize(&reqData);", "delete m_requester;",
               "m_requester = NULL;"});
    at(cs, 0, {"};", "DDS_ReturnCode_t " + I + "Client::last_return_code() const", "{"});
    at(cs, 1, "return m_lastReturnCode;");
    at(cs, 0, {"};", "int " + I + "Client::send_req()", "{"});
    // Every step's failure fails the call; replies to earlier requests are
    // dropped by the requester.
    at(cs, 1, "DDS_ReturnCode_t res = m_requester->send_request(reqData);");
    // The three steps share one failure check. The call of send_request was written before the
    // loop, and the other two calls are written just ahead of their check, so the result has the
    // order send, wait, take, and the message names the step that failed.
    for (const char* step : {"send_request", "wait_for_replies", "take_reply"}) {
        if (std::string(step) == "wait_for_replies")
            at(cs, 1, "res = m_requester->wait_for_replies(waitTime);");
        else if (std::string(step) == "take_reply")
            at(cs, 1, "res = m_requester->take_reply(repData);");
        at(cs, 1, {"if (DDS::RETCODE_OK != res)", "{"});
        at(cs, 2, {std::string("printf(\"") + step + " failed %d\\n\", res);", "m_lastReturnCode = res;",
                   "return -1;"});
        at(cs, 1, "}");
    }
    // The service copies the operation of the request into its reply, in the default case too. A
    // reply for a different operation is therefore not the answer to this call and ends it with
    // RETCODE_ERROR.
    at(cs, 1, {"if (reqData.data._d != repData.data._d)", "{"});
    at(cs, 2, {"m_lastReturnCode = DDS::RETCODE_ERROR;", "return -1;"});
    at(cs, 1, {"}", "return 0;"});
    at(cs, 0, "};");

    CodeWriter& ss = m_serviceSource;
    // The full name of the nested class for definitions outside it: for Calc it is
    // "CalcService::CalcServiceListener".
    const std::string L = I + "Service::" + I + "ServiceListener";
    at(ss, 0, {I + "Service::" + I + "Service(ServiceParams &serParams)", "{"});
    // The listener has to exist before the replier, whose constructor takes it. It gets the
    // service itself, so that it can call the operations.
    at(ss, 1, {I + "ServiceListener *listener = new " + I + "ServiceListener(this);",
               "serParams.service_name(\"" + I + "\");",
               "m_replier = new " + T + "_ReplyReplier(serParams, listener);"});
    at(ss, 0, {"};", I + "Service:: ~" + I + "Service()", "{"});
    at(ss, 1, {"delete m_replier;", "m_replier = NULL;"});
    at(ss, 0, {"};", L + "::" + I + "ServiceListener(" + I + "Service *service)", "{"});
    at(ss, 1, "m_service = service;");
    at(ss, 0, {"};", "void " + L + "::on_request_received(QNDDSRPCEntity* replierEntity)", "{"});
    at(ss, 1, {"m_replier = dynamic_cast<" + T + "_ReplyReplier*>(replierEntity);", "//转化为回复者",
               T + "_RequestSeq data;", "DDS_ReturnCode_t res = m_replier->take_requests(data);",
               "if (DDS::RETCODE_OK != res)", "{"});
    // Finding no data is a normal outcome and returns without a message; any other code is printed
    // first.
    at(ss, 2, {"if (DDS::RETCODE_NO_DATA == res)", "{"});
    at(ss, 3, "return;");
    at(ss, 2, {"}", "printf(\"take request failed %d\\n\", res);", "return;"});
    at(ss, 1, {"}", "for (size_t dataIndex = 0; dataIndex < data.length(); dataIndex++)", "{"});
    // A fresh reply per request, finalised once it is sent.
    at(ss, 2, {"//数据处理", T + "_Reply repData;", T + "_ReplyInitialize(&repData);",
               "SampleIdentity_t requestId = data[dataIndex].header.requestId;",
               "switch (data[dataIndex].data._d)", "{", "default:", "{"});
    // The convention the Java service keeps too: 1 for an operation it does not know.
    at(ss, 3, {"repData.data._d = data[dataIndex].data._d;", "repData.data._u.unknownOp = 1;", "break;"});
    at(ss, 2, "}");
    for (const InterfaceMemberInfo& m : info->members) {
        if (!isOperation(m))
            continue;
        // Each operation is written on both sides in the same pass: its method goes to the client
        // source, and its case goes into the switch that is still open in the service source.
        const OperationSignature op = m.operation;
        writeClientMethod(I, op);
        writeServiceCase(I, op);
    }
    // The first brace ends the switch. The reply is sent after it for refused and unknown
    // operations as well, so their clients get an answer and need not wait for the timeout.
    at(ss, 2, {"}", "//回复应答", "res = m_replier->send_reply(repData, requestId);", "if (DDS::RETCODE_OK != res)",
               "{"});
    at(ss, 3, "printf(\"reply failed\\n\");");
    at(ss, 2, {"}", T + "_ReplyFinalize(&repData);"});
    // The loan goes back after the loop, because the cases read their arguments in place from the
    // taken requests until the last reply is sent.
    at(ss, 1, {"}", "m_replier->return_loan(data);"});
    at(ss, 0, "};");
    return true;
}

// Walks the parameters once and fills two buffers: req with the code that runs before the call and
// rep with the code that runs after it. At the end they are placed on either side of send_req, so
// a parameter that travels both ways is handled in one turn of the loop.
void CppRPCGenerator::writeClientMethod(const std::string& I, const OperationSignature& op)
{
    const std::string rt = rpcResultType(op);
    const bool hasResult = !isVoid(op.result);
    // A failed call returns a value-initialised result, never reply data.
    const std::string bail = hasResult ? "return " + rt + "();" : std::string("return;");
    // Every way out of a failed call leaves its code for last_return_code().
    auto failed = [&](const std::string& code) {
        return std::vector<std::string>{"m_lastReturnCode = DDS::" + code + ";", bail};
    };
    const std::vector<std::string> refused = failed("RETCODE_BAD_PARAMETER"), broken = failed("RETCODE_ERROR"),
                                   noMemory = failed("RETCODE_OUT_OF_RESOURCES");
    // Puts a message in front of the failure lines, so that one call of at() writes the whole body
    // of an error branch.
    auto then = [](std::string first, const std::vector<std::string>& rest) {
        std::vector<std::string> all = {std::move(first)};
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    const std::string rep0 = "repData.data._u." + op.name + "._u.result.";
    CodeWriter req, rep;
    req.level = rep.level = 1;
    for (const MemberInfo& p : op.parameters) {
        const std::string& n = p.name;
        const std::string t = cppTypeName(p.type);
        const std::string r = "reqData.data._u." + op.name + "." + n;
        const std::string o = rep0 + n;
        const int k = copyKind(p.type);
        const std::string b = std::to_string(boundOf(p.type));
        // A direction of 2 means the value only comes back, so nothing is put into the request.
        // Direction 0 is the reverse and is skipped in the reply part below, while direction 1
        // passes through both.
        if (p.direction != 2) {
            if (!p.dimensions.empty() && isString(p.type)) {
                const std::string e = "qndds_rpc_fc_" + n + "Ptr[i]";
                at(req, 1, "{");
                at(req, 2, {"std::string* qndds_rpc_fc_" + n + "Ptr = (std::string*)" + n + ";",
                            "for (unsigned int i = 0; i < " + count(p) + "; ++i)", "{"});
                at(req, 3, {"DDS_Char** qndds_rpc_fc_dataInRep = (DDS_Char**)" + r + ";",
                            "DDS_Char*& qndds_rpc_fc_curStringEle = qndds_rpc_fc_dataInRep[i];"});
                // strlen measures the text now held, not the size of its buffer. The comparison
                // adds 1, so an element of equal length is allocated anew as well: with 3
                // characters held and 3 to store, 3 < 4 is true.
                if (unbounded(p.type)) {
                    at(req, 3, {"if (NULL == qndds_rpc_fc_curStringEle || strlen(qndds_rpc_fc_curStringEle) < " + e +
                                    ".length() + 1)",
                                "{"});
                    at(req, 4, {"QNDealloc(NULL, qndds_rpc_fc_curStringEle);",
                                "qndds_rpc_fc_curStringEle = (DDS_Char*)QNMalloc(NULL, " + e + ".length() + 1);",
                                "if (NULL == qndds_rpc_fc_curStringEle)", "{"});
                    at(req, 5, then("printf(\"malloc for string index %d length %zu failed.\\n\", i, " + e +
                                        ".length() + 1);",
                                    noMemory));
                    at(req, 4, "}");
                } else {
                    // A bounded string is not reallocated; its length is checked and the call is
                    // refused before anything is sent. With a bound of 8, a string of 8 passes and
                    // one of 9 fails.
                    at(req, 3, {"if (" + e + ".length() > " + b + ")", "{"});
                    at(req, 4, then("printf(\"string can not exceed %d\\n\", " + b + ");", refused));
                }
                // The leading brace closes the length test opened by whichever branch ran above,
                // so both branches have to leave exactly one block open.
                at(req, 3, {"}", "strcpy(qndds_rpc_fc_curStringEle, qndds_rpc_fc_" + n + "Ptr[i].c_str());"});
                at(req, 2, "}");
                at(req, 1, "}");
            } else if (!p.dimensions.empty()) {
                arrayCopy(req, 1, p, r, n, "copy failed.", broken);
            } else if (k == KindEnum || k == KindBaseType) {
                at(req, 1, r + " = " + n + ";");
            } else if (k == KindString && unbounded(p.type)) {
                // A terminated string of n characters occupies at least n + 1 bytes, so a new one
                // of up to n characters fits without allocation. With 5 characters held, 5 more
                // fit in place, while 6 lead to a new buffer of 7 bytes.
                at(req, 1, {"if (" + r + " == NULL || strlen(" + r + ") < " + n + ".length())", "{"});
                at(req, 2, {"QNDealloc(NULL, (void*)" + r + ");",
                            r + " = (DDS_Char*)QNMalloc(NULL, " + n + ".length() + 1);", "if (NULL == " + r + ")",
                            "{"});
                at(req, 3, then("printf(\"malloc for " + r + "(%zu) failed.\\n\", " + n + ".length() + 1);", noMemory));
                at(req, 2, "}");
                at(req, 1, {"}", "strcpy(" + r + ", " + n + ".c_str()); "});
            } else if (k == KindString) {
                at(req, 1, {"if (" + b + " < " + n + ".length())", "{"});
                at(req, 2, then("printf(\"" + n + " can not exceed %d bytes.\\n\", " + b + ");", refused));
                at(req, 1, {"}", "strcpy(" + r + ", " + n + ".c_str()); "});
            } else if (k == KindSequence) {
                // The block gives the fixed local names of sequenceCopy a scope of their own, so
                // an operation can have several sequence parameters.
                at(req, 1, "{");
                sequenceCopy(req, 2, p.type, r, n, broken);
                at(req, 1, "}");
            } else {
                at(req, 1, "{");
                deepCopy(req, 2, t, r, n, "copy failed.", broken);
                // deepCopy leaves the level at 2, so it is set back before the indent is written.
                // The brace goes out without a line end, and the text that follows starts on the
                // same line.
                req.level = 1;
                req.writeIndent();
                req << "}";
            }
        }
        if (p.direction != 0) {
            // The parameter is cast to a flat std::string pointer, so one index runs through all
            // dimensions, the same way the request side walks it.
            if (!p.dimensions.empty() && isString(p.type)) {
                at(rep, 1, "{");
                at(rep, 2, {"std::string* qndds_rpc_fc_" + n + "Ptr = (std::string*)" + n + ";",
                            "for (unsigned int i = 0; i < " + count(p) + "; ++i)", "{"});
                // A null element reads as an empty string.
                at(rep, 3, {"DDS_Char* qndds_rpc_fc_repEle = ((DDS_Char**)(" + o + "))[i];",
                            "qndds_rpc_fc_" + n + "Ptr[i] = NULL == qndds_rpc_fc_repEle ? \"\" : qndds_rpc_fc_repEle;"});
                at(rep, 2, "}");
                at(rep, 1, "}");
            } else if (!p.dimensions.empty()) {
                arrayCopy(rep, 1, p, n, o, "copy struct failed.", broken);
            } else if (k == KindString) {
                // A std::string cannot be assigned from a null pointer, so an unset string in the
                // reply is turned into an empty one.
                at(rep, 1, n + " = NULL == " + o + " ? \"\" : " + o + ";");
            } else if (k == KindEnum || k == KindBaseType) {
                at(rep, 1, n + " = " + o + ";");
            } else if (k == KindSequence) {
                at(rep, 1, "{");
                // The roles are swapped against the request: the caller's sequence is the
                // destination, and it is the one made longer when unbounded.
                sequenceCopy(rep, 2, p.type, n, o, broken);
                at(rep, 1, "}");
            } else {
                at(rep, 1, "{");
                deepCopy(rep, 2, t, n, o, "copy struct failed.", broken);
                rep.level = 1;
                rep.writeIndent();
                rep << "}";
            }
        }
    }
    // Written last in rep because it returns: output parameters copied after it would never reach
    // the caller. The member is called return_ since return itself is a keyword.
    if (hasResult) {
        const std::string ret = rep0 + "return_";
        if (isString(op.result))
            at(rep, 1, "return NULL == " + ret + " ? std::string() : std::string(" + ret + ");");
        else
            at(rep, 1, "return " + ret + ";");
    }

    CodeWriter& w = m_clientSource;
    at(w, 0, {rt + " " + I + "Client::" + op.name + "(" + rpcParameterList(op) + ")", "{"});
    // The code is reset before any argument is copied, because the copying can already fail and
    // set its own. Without the reset, a success would still show the failure of the call before.
    at(w, 1, {"m_lastReturnCode = DDS::RETCODE_OK;", "reqData.data._d = " + I + "_" + op.name + ";"});
    w << req.text() << "\n";
    // ret is tested first, so the reply is read only when send_req has taken one. After a failed
    // send, repData may still hold the reply of an earlier call.
    at(w, 1, {"int ret = send_req();", "if (ret < 0 || REMOTE_EX_OK != repData.data._u." + op.name + "._d)", "{"});
    // send_req has left its code; a reply that says the service refused the values leaves this one.
    at(w, 2, {" printf(\"send request failed(%d).\\n\", ret);", "if (ret >= 0)", "{"});
    at(w, 3, "m_lastReturnCode = DDS::RETCODE_BAD_PARAMETER;");
    at(w, 2, {"}", bail});
    at(w, 1, "}");
    w << rep.text() << "\n";
    at(w, 0, "};");
}

// Writes one case of the listener's switch in four stages: string arguments are turned into
// std::string locals, the service is called, output parameters are copied into the reply, and the
// result follows. The locals sit in the braces of the case, so operations may reuse parameter
// names.
void CppRPCGenerator::writeServiceCase(const std::string& I, const OperationSignature& op)
{
    CodeWriter& w = m_serviceSource;
    const std::string rt = rpcResultType(op);
    const std::string rep0 = "repData.data._u." + op.name + "._u.result.";
    // This value in the reply is what makes the client method report RETCODE_BAD_PARAMETER for a
    // call that did reach the service.
    const std::vector<std::string> fail = {
        "repData.data._u." + op.name + "._d = REMOTE_EX_INVALID_ARGUMENT;", "break;"};
    auto req = [&](const MemberInfo& p) { return "data[dataIndex].data._u." + op.name + "." + p.name; };

    at(w, 2, {"case " + I + "_" + op.name + ":", "{"});
    // Success is entered first and replaced by the failure lines when a copy is refused, so the
    // good path needs no further step.
    at(w, 3, {"repData.data._d = " + I + "_" + op.name + ";", "repData.data._u." + op.name + "._d = REMOTE_EX_OK;"});
    for (const MemberInfo& p : op.parameters) {
        // Only strings need a local, since the service takes std::string and the request holds
        // character pointers. Other parameters are handed over directly from the request or the
        // reply.
        if (!isString(p.type))
            continue;
        const std::string& n = p.name;
        if (p.dimensions.empty()) {
            // A string that only comes back starts out empty; the others start with the text of
            // the request.
            at(w, 3, p.direction != 2 ? "std::string " + n + " = " + req(p) + ";" : "std::string " + n + ";");
            continue;
        }
        at(w, 3, {"std::string " + n + dims(p.dimensions) + ";",
                  "std::string* qndds_rpc_fc_" + n + "Ptr = (std::string*)" + n + ";"});
        if (p.direction != 2) {
            at(w, 3, {"for (unsigned int i = 0; i < " + count(p) + "; ++i)", "{"});
            at(w, 4, "qndds_rpc_fc_" + n + "Ptr[i] = ((DDS_Char**)(" + req(p) + "))[i];");
            at(w, 3, "}");
        }
    }
    // The service returns by value, and binding the result to a const reference keeps it alive to
    // the end of the case, where it is copied into the reply.
    std::string call = isVoid(op.result) ? "m_service->" + op.name + "("
                                         : "const " + rt + "& qndds_rpc_fc_retVal = m_service->" + op.name + "(";
    bool first = true;
    for (const MemberInfo& p : op.parameters) {
        call += first ? "" : ",";
        first = false;
        // A parameter that only comes back is passed as the reply's own member, so the service
        // writes straight into the reply. One that goes both ways is passed as the request's
        // member and changed there.
        call += isString(p.type) ? p.name : (p.direction != 2 ? req(p) : rep0 + p.name);
    }
    at(w, 3, call + ");");

    for (const MemberInfo& p : op.parameters) {
        // Input parameters have nothing to return and are left out of the reply.
        if (p.direction == 0)
            continue;
        const std::string& n = p.name;
        const std::string o = rep0 + n;
        const std::string t = cppTypeName(p.type);
        const std::string b = std::to_string(boundOf(p.type));
        if (isString(p.type) && p.dimensions.empty()) {
            at(w, 3, "{");
            if (unbounded(p.type)) {
                // Same rule as for strings in the client: the reply's buffer is replaced only when
                // the text it holds is shorter than the new one.
                at(w, 4, {"if (" + o + " == NULL || strlen(" + o + ") < " + n + ".length())", "{"});
                at(w, 5, {"QNDealloc(NULL, (void*)" + o + ");",
                          o + " = (DDS_Char*)QNMalloc(NULL, " + n + ".length() + 1);", "if (NULL == " + o + ")", "{"});
                at(w, 6, "printf(\"malloc for " + o + "(%zu) failed.\\n\", " + n + ".length() + 1);");
                at(w, 6, fail);
                at(w, 5, "}");
            } else {
                at(w, 4, {"if (" + b + " < " + n + ".length())", "{"});
                at(w, 5, "printf(\" return string can not exceed %d bytes.\\n\", " + b + ");");
                at(w, 5, fail);
            }
            at(w, 4, {"}", "strcpy(" + o + ", " + n + ".c_str()); "});
            at(w, 3, "}");
        } else if (isString(p.type)) {
            const std::string e = "qndds_rpc_fc_" + n + "Ptr[i]";
            at(w, 3, "{");
            at(w, 4, {"for (unsigned int i = 0; i < " + count(p) + "; ++i)", "{"});
            at(w, 5, {"DDS_Char** qndds_rpc_fc_dataInRep = (DDS_Char**)" + o + ";",
                      "DDS_Char*& qndds_rpc_fc_curStringEle = qndds_rpc_fc_dataInRep[i];"});
            if (unbounded(p.type)) {
                at(w, 5, {"if (NULL == qndds_rpc_fc_curStringEle || strlen(qndds_rpc_fc_curStringEle) < " + e +
                              ".length() + 1)",
                          "{"});
                at(w, 6, {"QNDealloc(NULL, qndds_rpc_fc_curStringEle);",
                          "qndds_rpc_fc_curStringEle = (DDS_Char*)QNMalloc(NULL, " + e + ".length() + 1);",
                          "if (NULL == qndds_rpc_fc_curStringEle)", "{"});
                at(w, 7, "printf(\"malloc for string index %d length %zu failed.\\n\", i, " + e + ".length() + 1);");
                at(w, 7, fail);
                at(w, 6, "}");
            } else {
                at(w, 5, {"if (" + e + ".length() > " + b + ")", "{"});
                at(w, 6, "printf(\"string can not exceed %d\\n\", " + b + ");");
                at(w, 6, fail);
            }
            at(w, 5, {"}", "strcpy(qndds_rpc_fc_curStringEle, qndds_rpc_fc_" + n + "Ptr[i].c_str());"});
            at(w, 4, "}");
            at(w, 3, "}");
        } else if (p.direction == 1) {
            // Direction 1 alone gets here with a non-string type, and its changed value still lies
            // in the request and has to be moved over. Non-string values of direction 2 are in the
            // reply already and need no code.
            const std::string r = req(p);
            at(w, 3, "{");
            const int k = copyKind(p.type);
            if (!p.dimensions.empty()) {
                arrayCopy(w, 4, p, o, r, "copy struct failed.", fail);
            } else if (k == KindEnum || k == KindBaseType) {
                at(w, 4, o + " = " + r + ";");
            } else if (deepCopied(k)) {
                at(w, 4, "{");
                deepCopy(w, 5, t, o, r, "copy struct failed.", {});
                at(w, 4, "}");
            } else if (k == KindSequence) {
                sequenceCopy(w, 4, p.type, o, r, fail);
            }
            at(w, 3, "}");
        }
    }

    if (!isVoid(op.result)) {
        // The result has three ways into the reply: types with a CopyEx are copied by it, strings
        // get the length or bound check used for output parameters, and the remaining kinds are
        // assigned.
        const std::string ret = rep0 + "return_";
        const std::string b = std::to_string(boundOf(op.result));
        if (deepCopied(copyKind(op.result))) {
            at(w, 3, "{");
            deepCopy(w, 4, rt, ret, "qndds_rpc_fc_retVal", "copy struct failed.", {});
            at(w, 3, "}");
        } else if (isString(op.result) && unbounded(op.result)) {
            at(w, 3, {"if (" + ret + " == NULL || strlen(" + ret + ") < qndds_rpc_fc_retVal.length())", "{"});
            at(w, 4, {"QNDealloc(NULL, (void*)" + ret + ");",
                      ret + " = (DDS_Char*)QNMalloc(NULL, qndds_rpc_fc_retVal.length() + 1);", "if (NULL == " + ret + ")",
                      "{"});
            at(w, 5, "printf(\"malloc for " + ret + "(%zu) failed.\\n\", qndds_rpc_fc_retVal.length() + 1);");
            at(w, 5, fail);
            at(w, 4, "}");
            at(w, 3, {"}", "strcpy(" + ret + ", qndds_rpc_fc_retVal.c_str()); "});
        } else if (isString(op.result)) {
            // The bound is inclusive: with a bound of 8, a result of 8 characters is stored, and
            // one of 9 turns the reply into REMOTE_EX_INVALID_ARGUMENT.
            at(w, 3, {"if (" + b + " < qndds_rpc_fc_retVal.length())", "{"});
            at(w, 4, "printf(\" return string can not exceed %d bytes.\\n\", " + b + ");");
            at(w, 4, fail);
            at(w, 3, {"}", "strcpy(" + ret + ", qndds_rpc_fc_retVal.c_str()); "});
        } else {
            at(w, 3, ret + " = qndds_rpc_fc_retVal;");
        }
    }
    // Ends the good path of the case, so that it does not run on into the next operation's.
    at(w, 3, "break;");
    at(w, 2, "}");
}

namespace {

// The settings are written inside a block comment, so the example runs without them until the user
// removes the comment marks. The names readerQos and writerQos are the ones used in the
// commented-out lines that follow each parameter object, which have to be enabled together with
// them.
void qosComment(CodeWriter& w)
{
    at(w, 1, {"/*", "//用户可选择是否手动配置Qos", "DataReaderQos readerQos;", "DDS_DefaultDataReaderQosInitial(&readerQos);",
              "readerQos.reliability.kind = RELIABLE_RELIABILITY_QOS;",
              "readerQos.durability.kind = TRANSIENT_LOCAL_DURABILITY_QOS;",
              "readerQos.history.kind = KEEP_ALL_HISTORY_QOS;", "DataWriterQos  writerQos;",
              "DDS_DefaultDataWriterQosInitial(&writerQos);", "writerQos.reliability.kind = RELIABLE_RELIABILITY_QOS;",
              "writerQos.durability.kind = TRANSIENT_LOCAL_DURABILITY_QOS;",
              "writerQos.history.kind = KEEP_ALL_HISTORY_QOS;", "//TODO 在这里修改Qos等配置", "*/", ""});
}

}  // namespace

CppRPCClientMainGenerator::CppRPCClientMainGenerator(GenerationContext& context)
    : CodeGenerator(context), m_base(context.idlBaseName())
{
    m_writer.line(include(GeneratorConfig::instance().idlName() + "Client.h")).line("");
}

CppRPCClientMainGenerator::~CppRPCClientMainGenerator()
{
    writeCppOutputFile(m_writer, m_base + "_clientMain.cpp", kRoleClient);
}

// Each call writes a complete main function, so one output file can take a single call. A null
// scope still gives a main that does nothing but return 0. Interfaces are taken from the given
// scope's own definitions.
bool CppRPCClientMainGenerator::generateScope(ModuleInfo* scope)
{
    at(m_writer, 0, {"int main()", "{"});
    qosComment(m_writer);
    if (scope)
        for (const TypeRef& d : scope->definitions)
            if (served(d))
                generateInterface(recordAs<InterfaceInfo>(d));
    at(m_writer, 1, "return 0;");
    at(m_writer, 0, "}");
    return true;
}

bool CppRPCClientMainGenerator::generateInterface(InterfaceInfo* info)
{
    const std::string& I = info->name;
    // The variable names start with the interface name, so several interfaces can share one main.
    // The client is deleted after the place marked for remote calls, which have to be added before
    // that line.
    at(m_writer, 1, {"ClientParams " + I + "clientParams; ", "//" + I + "clientParams.datareader_qos(readerQos);",
                     "//" + I + "clientParams.datawriter_qos(writerQos);",
                     I + "Client *" + I + "client = new " + I + "Client(" + I + "clientParams); ",
                     "//@todo 在此处调用远程操作", "", "delete " + I + "client; ", I + "client = NULL;", ""});
    return true;
}

CppRPCServiceMainGenerator::CppRPCServiceMainGenerator(GenerationContext& context)
    : CodeGenerator(context), m_base(context.idlBaseName())
{
    m_writer.line(include(GeneratorConfig::instance().idlName() + "Service.h")).line("");
}

CppRPCServiceMainGenerator::~CppRPCServiceMainGenerator()
{
    writeCppOutputFile(m_writer, m_base + "_serviceMain.cpp", kRoleService);
}

bool CppRPCServiceMainGenerator::generateScope(ModuleInfo* scope)
{
    // The list is gathered once and used for three passes, because the classes have to stand at
    // file level before main, while the objects and their cleanup belong inside it.
    std::vector<const InterfaceInfo*> interfaces;
    if (scope)
        for (const TypeRef& d : scope->definitions)
            if (served(d))
                interfaces.push_back(recordAs<InterfaceInfo>(d));
    for (const InterfaceInfo* i : interfaces)
        writeServiceClass(i);
    at(m_writer, 0, {"int main()", "{"});
    qosComment(m_writer);
    for (const InterfaceInfo* i : interfaces)
        writeServiceParams(i);
    // main has no work of its own after creating the services: requests are handled in
    // on_request_received, and the loop keeps the process running for it.
    at(m_writer, 1, {"while (true)", "{"});
    at(m_writer, 2, "QNSleep(3000);");
    at(m_writer, 1, "}");
    for (const InterfaceInfo* i : interfaces)
        writeServiceCleanup(i);
    at(m_writer, 1, "return 0;");
    at(m_writer, 0, "}");
    return true;
}

// Writes a ready class named after the interface, "MyCalcService" for Calc, with a body for each
// operation. Result and parameters come from the functions used for the abstract class; if one
// signature differed, the class would stay abstract and the "new" in main would not compile.
void CppRPCServiceMainGenerator::writeServiceClass(const InterfaceInfo* info)
{
    const std::string& I = info->name;
    CodeWriter& w = m_writer;
    at(w, 0, {"class My" + I + "Service :public " + I + "Service", "{", "public:"});
    at(w, 1, {"// TODO 在此实现service类中的纯虚函数", "My" + I + "Service(ServiceParams &SerParams) :" + I + "Service(SerParams)",
              "{", "", "};", "virtual ~My" + I + "Service()", "{", "", "};"});
    for (const InterfaceMemberInfo& m : info->members) {
        if (!isOperation(m))
            continue;
        const OperationSignature& op = m.operation;
        at(w, 1, {"virtual " + rpcResultType(op) + " " + op.name + "(" + rpcParameterList(op) + ")", "{"});
        at(w, 2, "// TODO 在此实现具体操作");
        // A result the user has not written yet is value-initialised.
        if (!isVoid(op.result))
            at(w, 2, "return " + rpcResultType(op) + "();");
        at(w, 1, "};");
    }
    at(w, 0, {"protected:", "", "};", ""});
}

void CppRPCServiceMainGenerator::writeServiceParams(const InterfaceInfo* info)
{
    const std::string& I = info->name;
    // The parameter object is a local of main and the service constructor takes it by reference,
    // so it is declared before the service. The QoS lines between them have to take effect before
    // the service is created.
    at(m_writer, 1, {"ServiceParams " + I + "SerParams; ", "//" + I + "SerParams.datareader_qos(readerQos);",
                     "//" + I + "SerParams.datawriter_qos(writerQos);",
                     "My" + I + "Service *" + I + "service = new My" + I + "Service(" + I + "SerParams); ", ""});
}

void CppRPCServiceMainGenerator::writeServiceCleanup(const InterfaceInfo* info)
{
    at(m_writer, 1, {"delete " + info->name + "service; ", ""});
}
