#include "JavaRPCGenerator.h"

#include <initializer_list>
#include <vector>

#include "GeneratorConfig.h"
#include "JavaNames.h"
#include "TextUtil.h"

namespace {

void at(CodeWriter& w, int level, std::initializer_list<std::string> text)
{
    w.level = level;
    for (const std::string& l : text)
        w.line(l);
}

// How a parameter or result travels: its kind behind plain typedefs (a
// typedef carried like its target), its Java names and its bound.
struct Value
{
    int kind = KindBaseType;
    bool array = false;
    std::string n;      // first dimension
    std::int64_t bound = 0;
    std::string type;   // Java type of one element
    std::string holder; // "QN" + the capitalized Java type
};

Value describe(const TypeRef& type, const std::vector<std::int64_t>& dimensions)
{
    Value v;
    TypeRef r = type;
    while (r.kind == KindTypedef && r.record && recordAs<TypedefInfo>(r)->dimensions.empty())
        r = recordAs<TypedefInfo>(r)->target;
    v.kind = r.kind;
    v.array = !dimensions.empty();
    if (v.array)
        v.n = std::to_string(dimensions.front());
    if (r.kind == KindString)
        v.bound = recordAs<StringInfo>(r)->bound;
    else if (r.kind == KindSequence)
        v.bound = recordAs<SequenceInfo>(r)->bound;
    // A typedef of a string or base type has no class: it is the String or primitive.
    v.type = javaReferenceName(r.kind == KindString || r.kind == KindBaseType ? r : type);
    v.holder = "QN" + capitalize(v.type);
    return v;
}

bool isVoid(const TypeRef& t) { return t.kind == KindBaseType && recordAs<BaseTypeInfo>(t)->code == 13; }
bool objectKind(int k) { return k == KindStruct || k == KindEnum || k == KindUnion; }
bool plainKind(int k) { return k == KindString || k == KindBaseType; }

std::string resultDeclaration(const OperationSignature& op)
{
    const Value r = describe(op.result, op.resultDimensions);
    return r.type + (r.array ? "[] " : " ");
}

std::string parameterDeclarations(const OperationSignature& op)
{
    std::string list;
    for (const MemberInfo& p : op.parameters) {
        if (!list.empty())
            list += ", ";
        const Value v = describe(p.type, p.dimensions);
        if (v.array)
            list += v.type + "[] " + p.name;
        else if (p.direction != 0 && plainKind(v.kind))
            list += v.holder + " " + p.name;
        else
            list += v.type + " " + p.name;
    }
    return list;
}

std::string header(const OperationSignature& op) { return op.name + "(" + parameterDeclarations(op) + ")"; }

// The value a method returns when it has no result to give.
std::string defaultValue(const OperationSignature& op)
{
    const Value r = describe(op.result, op.resultDimensions);
    if (isVoid(op.result))
        return "";
    if (r.array)
        return "new " + r.type + "[" + r.n + "]";
    if (r.kind == KindString)
        return "\"\"";
    if (r.kind == KindBaseType)
        return r.type == "boolean" ? "false" : "0";
    return "new " + r.type + "()";
}

std::string returnStatement(const OperationSignature& op)
{
    const std::string d = defaultValue(op);
    return d.empty() ? "return;" : "return " + d + ";";
}

bool operation(const InterfaceMemberInfo& m) { return !m.isAttribute; }

std::string packageLine(const ModuleInfo* scope)
{
    const std::string p = javaPackageOf(scope);
    return p.empty() ? std::string() : "package " + p + ";\n\n";
}

// Chinese text goes out as GBK bytes; a file that cannot be written is skipped.
void writeJava(CodeWriter& w, const std::string& path)
{
    std::string encoded;
    if (gb2312FromUtf8(w.text(), encoded))
        w.setText(encoded);
    w.writeToFile(path);
    w.clear();
    w.level = 0;
}

// The generated code reads the request's header, which only @Service
// interfaces get; the checking pass warns about the others.
bool servable(const InterfaceInfo* info) { return info->service; }

std::string exampleImports(const InterfaceInfo* info)
{
    const std::string p = javaPackageOf(info->scope);
    return p.empty() ? std::string() : "import " + p + ".*;\n";
}

}  // namespace

JavaRPCGenerator::JavaRPCGenerator(GenerationContext& context) : CodeGenerator(context) {}

JavaRPCGenerator::~JavaRPCGenerator() = default;

void JavaRPCGenerator::writeClientMethod(CodeWriter& client, const OperationSignature& op, const InterfaceInfo& info)
{
    const std::string& I = info.name;
    const std::string req = "reqData.data." + op.name + ".";
    const std::string rep = "repData.data." + op.name + ".result.";
    const std::string fail = returnStatement(op);
    CodeWriter in(client), out(client);
    const int l = client.level + 1;
    auto limit = [&](const std::string& x, const Value& v, const std::string& p) {
        if (v.bound <= 0)
            return;
        at(in, l, {"if (" + x + ".length() > " + std::to_string(v.bound) + ") {"});
        at(in, l + 1, {"System.out.println(\"" + p + " can not exceed " + std::to_string(v.bound) + " bytes.\");",
                       "m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;", fail});
        at(in, l, {"}"});
    };
    auto seqCopy = [&](CodeWriter& w, const std::string& dst, const std::string& src, const std::string& message) {
        at(w, l, {"if (" + dst + ".copy(" + src + ") == false) {"});
        at(w, l + 1, {"System.out.println(\"" + message + "\");", "m_lastReturnCode = ReturnCode_t.RETCODE_ERROR;",
                      fail});
        at(w, l, {"}"});
    };
    auto loop = [&](CodeWriter& w, const Value& v, const std::string& line, const std::string& first) {
        at(w, l, {"for(int i = 0;i < " + v.n + ";++i){"});
        if (!first.empty())
            at(w, l + 1, {first});
        at(w, l + 1, {line});
        at(w, l, {"}"});
    };
    auto arraycopy = [&](const std::string& src, const std::string& dst, const std::string& p, const Value& v) {
        return "System.arraycopy(" + src + ", 0, " + dst + ", 0, " + p + ".length < " + v.n + " ? " + p +
               ".length : " + v.n + ");";
    };
    // The outputs are read back only once the whole reply is there, so that
    // an early exit leaves every holder as it was.
    for (const MemberInfo& pm : op.parameters) {
        const std::string& p = pm.name;
        const Value v = describe(pm.type, pm.dimensions);
        const bool sendIn = pm.direction != 2;
        const bool readOut = pm.direction != 0;
        if (!v.array) {
            if (objectKind(v.kind)) {
                if (sendIn)
                    at(in, l, {req + p + ".copy(" + p + ");"});
                if (readOut)
                    at(out, l, {p + ".copy(" + rep + p + ");"});
            } else if (v.kind == KindBaseType || v.kind == KindString) {
                if (sendIn) {
                    const bool holder = pm.direction == 1;
                    if (v.kind == KindString)
                        limit(holder ? p + ".value" : p, v, p);
                    at(in, l, {req + p + " = " + p + (holder ? ".value;" : ";")});
                }
                if (readOut)
                    at(out, l, {p + ".copy(" + rep + p + ");"});
            } else if (v.kind == KindSequence) {
                if (sendIn) {
                    limit(p, v, p);
                    seqCopy(in, req + p, p, pm.direction == 0 ? p + " copy failed" : "copy sequence member " + p +
                                                                                         " failed");
                }
                if (readOut)
                    seqCopy(out, p, rep + p, "copy sequence member " + p + " failed");
            }
        } else if (objectKind(v.kind)) {
            if (sendIn)
                loop(in, v, req + p + "[i].copy(" + p + "[i]);", "");
            if (readOut)
                loop(out, v, p + "[i].copy(" + rep + p + "[i]);",
                     pm.direction == 2 ? p + "[i] = new " + v.type + "();" : "");
        } else if (plainKind(v.kind)) {
            if (sendIn)
                at(in, l, {arraycopy(p, req + p, p, v)});
            if (readOut)
                at(out, l, {arraycopy(rep + p, p, p, v)});
        }
    }
    at(client, client.level, {"public " + resultDeclaration(op) + header(op) + " {"});
    at(client, l, {"reqData.data._e.copy(" + I + "_CallCase." + I + "_" + op.name + ");"});
    client << in.text();
    at(client, l, {"ReturnCode_t ret = send_req();", "if (ret != ReturnCode_t.RETCODE_OK) {"});
    at(client, l + 1, {"System.out.println(\"request failed \" + ret);", fail});
    // A call the service refused or does not know is a failed call too: the
    // holders stay as they were and the result is the default.
    at(client, l, {"}", "if (repData.data." + op.name + "._d != 0) {"});
    at(client, l + 1, {"System.out.println(\"request result exception: \" + repData.data." + op.name + "._d);",
                       "m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;", fail});
    at(client, l, {"}", "if (repData.data.unknownOp != 0) {"});
    at(client, l + 1, {"System.out.println(\"service unknow operation: \" + repData.data._e.ordinal());",
                       "m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;", fail});
    at(client, l, {"}"});
    client << out.text();
    if (!isVoid(op.result))
        at(client, l, {"return repData.data." + op.name + ".result.return_;"});
    at(client, l - 1, {"}", ""});
}

void JavaRPCGenerator::writeDispatchBranch(CodeWriter& service, const OperationSignature& op,
                                           const InterfaceInfo& info, int index)
{
    const std::string& I = info.name;
    const std::string cur = "curData.data." + op.name + ".";
    const std::string res = "repData.data." + op.name + ".result.";
    const std::string bad = "repData.data." + op.name + "._d = 2;";
    const int l = service.level;
    CodeWriter after(service);
    std::string args;
    auto bounded = [&](CodeWriter& w, const std::string& x, std::int64_t bound, const char* what,
                       const std::vector<std::string>& otherwise) {
        if (bound <= 0) {
            for (const std::string& s : otherwise)
                at(w, l + 1, {s});
            return;
        }
        const std::string b = std::to_string(bound);
        at(w, l + 1, {"if (" + x + ".length() > " + b + ") {"});
        at(w, l + 2, {std::string("System.out.println(\"return ") + what + " can not exceed " + b + " bytes.\");",
                      bad});
        at(w, l + 1, {"} else {"});
        for (const std::string& s : otherwise)
            at(w, l + 2, {s});
        at(w, l + 1, {"}"});
    };
    auto seqBack = [&](const std::string& dst, const std::string& src, const std::string& message) {
        return std::vector<std::string>{"if (" + dst + ".copy(" + src + ") == false) {",
                                        "    System.out.println(\"" + message + "\");", "    " + bad, "}"};
    };
    at(service, l, {(index == 0 ? "if (" : "} else if (") + I + "_CallCase." + I + "_" + op.name +
                        ".ordinal() == (curData.data._e.ordinal())) {"});
    at(service, l + 1, {"repData.data._e = " + I + "_CallCase." + I + "_" + op.name + ";",
                        "repData.data." + op.name + "._d = 0;"});
    for (const MemberInfo& pm : op.parameters) {
        const std::string& p = pm.name;
        const Value v = describe(pm.type, pm.dimensions);
        const std::string tmp = "tmp" + capitalize(p);
        std::string arg = cur + p;
        if (pm.direction != 0 && !v.array && plainKind(v.kind)) {
            at(service, l + 1, {v.holder + " " + tmp + " = new " + v.holder + "(" +
                                (pm.direction == 1 ? cur + p : std::string()) + ");"});
            arg = tmp;
            if (v.kind == KindString)
                bounded(after, tmp + ".value", v.bound, "string", {res + p + " = " + tmp + ".value;"});
            else
                at(after, l + 1, {res + p + " = " + tmp + ".value;"});
        } else if (pm.direction == 2) {
            arg = res + p;
            if (!v.array && v.kind == KindSequence && v.bound > 0) {
                const std::string b = std::to_string(v.bound);
                at(after, l + 1, {"if (" + res + p + ".length() > " + b + ") {"});
                at(after, l + 2, {"System.out.println(\"return sequence can not exceed " + b + " bytes.\");", bad});
                at(after, l + 1, {"}"});
            }
        } else if (pm.direction == 1 && !v.array && v.kind == KindSequence) {
            bounded(after, cur + p, v.bound, "sequence",
                    seqBack(res + p, cur + p, "copy sequence member " + p + " failed"));
        } else if (pm.direction == 1 && !v.array && objectKind(v.kind)) {
            at(after, l + 1, {res + p + ".copy(" + cur + p + ");"});
        } else if (pm.direction == 1 && v.array && objectKind(v.kind)) {
            at(after, l + 1, {"for (int index = 0;index < " + v.n + ";++index) {"});
            at(after, l + 2, {res + p + "[index].copy(" + cur + p + "[index]);"});
            at(after, l + 1, {"}"});
        } else if (pm.direction == 1 && v.array && plainKind(v.kind)) {
            at(after, l + 1, {"System.arraycopy(" + cur + p + ", 0, " + res + p + ", 0, " + v.n + ");"});
        }
        args += (args.empty() ? "" : ", ") + arg;
    }
    const Value r = describe(op.result, op.resultDimensions);
    const bool result = !isVoid(op.result);
    at(service, l + 1, {(result ? r.type + (r.array ? "[]" : "") + " tmpReturn = " : std::string()) + "myService." +
                        op.name + "(" + args + ");"});
    service << after.text();
    if (!result)
        return;
    const std::string ret = "repData.data." + op.name + ".result.return_";
    if (r.array && (objectKind(r.kind) || r.kind == KindSequence)) {
        at(service, l + 1, {"for (int index = 0;index < " + r.n + ";++index) {"});
        at(service, l + 2, {ret + "[index].copy(tmpReturn[index]);"});
        at(service, l + 1, {"}"});
    } else if (r.array && plainKind(r.kind)) {
        at(service, l + 1, {"System.arraycopy(tmpReturn, 0, " + ret + ", 0, " + r.n + ");"});
    } else if (!r.array && objectKind(r.kind)) {
        at(service, l + 1, {ret + ".copy(tmpReturn);"});
    } else if (!r.array && r.kind == KindBaseType) {
        at(service, l + 1, {ret + " = tmpReturn;"});
    } else if (!r.array && r.kind == KindString) {
        bounded(service, "tmpReturn", r.bound, "string", {ret + " = tmpReturn;"});
    } else if (!r.array && r.kind == KindSequence) {
        bounded(service, "tmpReturn", r.bound, "sequence", seqBack(ret, "tmpReturn", "copy return sequence failed"));
    }
}

bool JavaRPCGenerator::generateInterface(InterfaceInfo* info)
{
    if (!servable(info))
        return true;
    const std::string& I = info->name;
    const std::string package = packageLine(info->scope);
    const std::string folder = javaOutputFolder(info->scope) + "/" + I;

    CodeWriter& c = m_client;
    c << package;
    at(c, 0, {"import com.qndds.infrastructure.Duration_t;", "import com.qndds.infrastructure.ReturnCode_t;",
              "import com.qndds.rpc.ClientParams;", "import com.qndds.infrastructure.*;",
              "import com.qndds.rpc.qntype.*;", "", "public class " + I + "Client {"});
    at(c, 1, {"protected " + I + "_Requester m_requester;", "protected " + I + "_Request reqData;",
              "protected " + I + "_Reply repData;", "protected Duration_t waitTime;",
              "protected ReturnCode_t m_lastReturnCode = ReturnCode_t.RETCODE_OK;", "",
              "public " + I + "Client(ClientParams clntParams) {"});
    at(c, 2, {"clntParams.service_name(\"" + I + "\");", "m_requester = new " + I + "_Requester(clntParams, null);",
              "reqData = new " + I + "_Request();", "repData = new " + I + "_Reply();", "waitTime = new Duration_t();",
              "waitTime.sec = 20;", "waitTime.nanosec = 0;"});
    at(c, 1, {"}", "", "/** The outcome of the last call: RETCODE_OK when its reply was read. */",
              "public ReturnCode_t last_return_code() {"});
    at(c, 2, {"return m_lastReturnCode;"});
    at(c, 1, {"}", "", "public ReturnCode_t send_req() {"});
    at(c, 2, {"ReturnCode_t res = m_requester.send_request(reqData);", "if (ReturnCode_t.RETCODE_OK == res)"});
    at(c, 3, {"res = m_requester.wait_for_replies(waitTime);"});
    at(c, 2, {"m_lastReturnCode = res;", "if (ReturnCode_t.RETCODE_OK != res)", "{"});
    at(c, 3, {"System.out.println(\"wait_for_replies failed(\" + res + \")\");", "return res;"});
    // A reply object of its own per call: the client returns results of
    // object kinds by reference, and a later reply must not overwrite them.
    at(c, 2, {"}", "repData = new " + I + "_Reply();", "m_requester.take_reply(repData);",
              "if (!(reqData.data._e.ordinal() == repData.data._e.ordinal()))", "{"});
    at(c, 3, {"m_lastReturnCode = ReturnCode_t.RETCODE_ERROR;", "return ReturnCode_t.RETCODE_ERROR;"});
    at(c, 2, {"}", "return ReturnCode_t.RETCODE_OK;"});
    at(c, 1, {"}", ""});
    for (const InterfaceMemberInfo& m : info->members)
        if (operation(m))
            writeClientMethod(c, m.operation, *info);
    at(c, 1, {"public ReturnCode_t destroy() {"});
    at(c, 2, {"return m_requester.destroy();"});
    at(c, 1, {"}"});
    c << "}";
    writeJava(c, folder + "Client.java");

    CodeWriter& s = m_service;
    s << package;
    at(s, 0, {"import com.qndds.rpc.QNDDSRPCEntity;", "import com.qndds.rpc.QNDDSRPCEntityListener;",
              "import com.qndds.rpc.idl.SampleIdentity_t;", "import com.qndds.rpc.ServiceParams;",
              "import com.qndds.infrastructure.*;", "import com.qndds.rpc.qntype.*;", "",
              "class " + I + "ServiceListener implements QNDDSRPCEntityListener {", ""});
    at(s, 1, {"protected " + I + "Service myService;", "protected " + I + "_Replier myReplier;",
              "public " + I + "ServiceListener(" + I + "Service service){"});
    at(s, 2, {"myService = service;"});
    at(s, 1, {"}", "", "@Override", "public void on_request_received(QNDDSRPCEntity qnddsrpcEntity) {"});
    at(s, 2, {"myReplier = (" + I + "_Replier)qnddsrpcEntity;", I + "_RequestSeq data = new " + I + "_RequestSeq();",
              "ReturnCode_t res = myReplier.take_requests(data, 0x7fffffff);", "if (ReturnCode_t.RETCODE_OK != res)",
              "{"});
    at(s, 3, {"if (ReturnCode_t.RETCODE_NO_DATA == res)", "{"});
    at(s, 4, {"return;"});
    at(s, 3, {"}", "System.out.println(\"take request failed \" + res);", "return;"});
    at(s, 2, {"}", "for (int i = 0; i < data.length(); i++)", "{"});
    // A reply of its own per request: no result of one call leaks into the next.
    at(s, 3, {I + "_Reply repData = new " + I + "_Reply();", I + "_Request curData = data.get_at(i);", "//数据处理",
              "SampleIdentity_t requestId = curData.header.requestId;"});
    int index = 0;
    for (const InterfaceMemberInfo& m : info->members)
        if (operation(m)) {
            s.level = 3;
            writeDispatchBranch(s, m.operation, *info, index++);
        }
    const int u = index > 0 ? 4 : 3;
    if (index > 0)
        at(s, 3, {"} else {"});
    at(s, u, {"repData.data._e = curData.data._e;", "repData.data.unknownOp = 1;",
              "System.out.println(\"unknow operation : \" + curData.data._e.ordinal());"});
    if (index > 0)
        at(s, 3, {"}"});
    at(s, 3, {"//回复应答", "res = myReplier.send_reply(repData, requestId);", "if (ReturnCode_t.RETCODE_OK != res)",
              "{"});
    at(s, 4, {"System.out.println(\"reply failed\");"});
    at(s, 3, {"}"});
    at(s, 2, {"}"});
    at(s, 1, {"}", "", "@Override", "public void on_reply_received(QNDDSRPCEntity qnddsrpcEntity) {", "", "}"});
    at(s, 0, {"};", "", "public abstract class " + I + "Service {", ""});
    at(s, 1, {"protected " + I + "_Replier m_replier;", "", "public " + I + "Service(ServiceParams serParams) {"});
    at(s, 2, {I + "ServiceListener listener = new " + I + "ServiceListener(this);",
              "serParams.service_name(\"" + I + "\");", "m_replier = new " + I + "_Replier(serParams, listener);"});
    at(s, 1, {"}", ""});
    for (const InterfaceMemberInfo& m : info->members)
        if (operation(m))
            at(s, 1, {"public abstract " + resultDeclaration(m.operation) + header(m.operation) + ";"});
    at(s, 1, {"public ReturnCode_t destroy() {"});
    at(s, 2, {"return m_replier.destroy();"});
    at(s, 1, {"}"});
    at(s, 0, {"}"});
    writeJava(s, folder + "Service.java");

    struct Frame
    {
        CodeWriter* w;
        const char* role;
        const char* seq;
        const char* writer;
        const char* reader;
        const char* params;
    };
    for (const Frame& f : {Frame{&m_replier, "Replier", "_RequestSeq,", "_ReplyDataWriter,", "_RequestDataReader,",
                                 "ReplierParams"},
                           Frame{&m_requester, "Requester", "_ReplySeq,", "_RequestDataWriter,", "_ReplyDataReader,",
                                 "RequesterParams"}}) {
        CodeWriter& w = *f.w;
        const std::string role = f.role;
        w << package;
        at(w, 0, {"import com.qndds.rpc." + std::string(f.params) + ";", "import com.qndds.rpc.QNDDSRPCEntityListener;",
                  "import com.qndds.rpc.QNDDS" + role + ";", "",
                  "public class " + I + "_" + role + " extends QNDDS" + role + "<"});
        at(w, 1, {I + "_Request,", I + "_Reply,", I + f.seq, I + f.writer, I + f.reader, I + "_RequestTypeSupport,",
                  I + "_ReplyTypeSupport> {", "public " + I + "_" + role + "(" + f.params +
                                                  " params, QNDDSRPCEntityListener listener) {"});
        at(w, 2, {"super(params, listener);"});
        at(w, 1, {"}"});
        w << "}";
        writeJava(w, folder + "_" + role + ".java");
    }
    return true;
}

JavaRPCClientMainGenerator::JavaRPCClientMainGenerator(GenerationContext& context) : CodeGenerator(context) {}

JavaRPCClientMainGenerator::~JavaRPCClientMainGenerator() = default;

bool JavaRPCClientMainGenerator::generateInterface(InterfaceInfo* info)
{
    if (!servable(info))
        return true;
    const std::string& I = info->name;
    CodeWriter& w = m_writer;
    w.clear();
    w << exampleImports(info);
    at(w, 0, {"import com.qndds.domain.DomainParticipantFactory;", "import com.qndds.rpc.ClientParams;",
              "import com.qndds.rpc.qntype.*;", "", "public class " + I + "Client_main{"});
    at(w, 1, {"public static void main(String args[]) {"});
    at(w, 2, {"DomainParticipantFactory.get_instance();", "ClientParams " + I + "ClnParams = new ClientParams();",
              I + "Client " + I + "client = new " + I + "Client(" + I + "ClnParams);", "//@todo 在此处调用远程操作", "",
              I + "client.destroy();", "DomainParticipantFactory.finalize_instance();"});
    at(w, 1, {"}"});
    at(w, 0, {"};"});
    writeJava(w, GeneratorConfig::instance().outputDir() + "/" + I + "Client_main.java");
    return true;
}

JavaRPCServiceMainGenerator::JavaRPCServiceMainGenerator(GenerationContext& context) : CodeGenerator(context) {}

JavaRPCServiceMainGenerator::~JavaRPCServiceMainGenerator() = default;

bool JavaRPCServiceMainGenerator::generateInterface(InterfaceInfo* info)
{
    if (!servable(info))
        return true;
    const std::string& I = info->name;
    CodeWriter& w = m_writer;
    w.clear();
    w.level = 1;
    CodeWriter fields(w), methods(w);
    w.level = 0;
    for (const InterfaceMemberInfo& m : info->members) {
        if (m.isAttribute) {
            const MemberInfo& a = m.attribute;
            const Value v = describe(a.type, a.dimensions);
            const std::string f = "protected " + v.type + (v.array ? "[]" : "") + " m_" + a.name;
            if (v.array)
                at(fields, 1, {f + " = new " + v.type + "[" + v.n + "];"});
            else if (v.kind == KindBaseType)
                at(fields, 1, {f + ";"});
            else
                at(fields, 1, {f + " = new " + v.type + "();"});
            continue;
        }
        const OperationSignature& op = m.operation;
        at(methods, 1, {"@Override", "public " + resultDeclaration(op) + header(op) + " {"});
        // The stub returns a default so that the example compiles as written.
        at(methods, 2, {"//@todo 在此实现具体操作"});
        if (!isVoid(op.result))
            at(methods, 2, {returnStatement(op)});
        at(methods, 1, {"}", ""});
    }
    w << exampleImports(info);
    at(w, 0, {"import com.qndds.domain.DomainParticipantFactory;", "import com.qndds.rpc.ServiceParams;",
              "import com.qndds.infrastructure.*;", "import com.qndds.rpc.qntype.*;", "",
              "class My" + I + "Service extends " + I + "Service{"});
    w << fields.text();
    at(w, 1, {"", "public My" + I + "Service(ServiceParams serParams) {"});
    at(w, 2, {"super(serParams);"});
    at(w, 1, {"}", ""});
    w << methods.text();
    at(w, 0, {"}", "", "public class " + I + "Service_main{"});
    at(w, 1, {"public static void main(String args[]) {"});
    at(w, 2, {"DomainParticipantFactory.get_instance();", "ServiceParams " + I + "SerParams = new ServiceParams();",
              "My" + I + "Service " + I + "service = new My" + I + "Service(" + I + "SerParams);", "try{"});
    at(w, 3, {"Thread.sleep(30000);"});
    at(w, 2, {"}catch(InterruptedException e){"});
    at(w, 3, {"e.printStackTrace();"});
    at(w, 2, {"}", I + "service.destroy();", "DomainParticipantFactory.finalize_instance();"});
    at(w, 1, {"}"});
    at(w, 0, {"};"});
    writeJava(w, GeneratorConfig::instance().outputDir() + "/" + I + "Service_main.java");
    return true;
}
