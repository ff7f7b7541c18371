// Interfaces: how the checking pass records them and lowers each into the
// request, reply, call and result types that carry it over DDS.
#include "Errors.h"
#include "GeneratorConfig.h"
#include "LineUps.h"
#include "Logger.h"
#include "TextUtil.h"
#include "TypeInfoBuilder.h"

namespace {

template <typename T>
T* at(T* node, const SourceLoc& loc)
{
    node->loc = loc;
    return node;
}

std::unique_ptr<AstDeclarator> makeDeclarator(const std::string& name, const std::vector<std::int64_t>& dims,
                                              const SourceLoc& loc)
{
    std::unique_ptr<AstDeclarator> d;
    if (dims.empty()) {
        d.reset(new AstSimpleDeclarator(name));
    } else {
        auto* a = new AstArrayDeclarator(name);
        a->dimensions = dims;
        d.reset(a);
    }
    d->loc = loc;
    return d;
}

std::unique_ptr<AstStructMember> makeMember(std::unique_ptr<AstTypeSpec> type, const std::string& name,
                                            const std::vector<std::int64_t>& dims, int direction,
                                            const SourceLoc& loc)
{
    auto m = std::make_unique<AstStructMember>();
    m->loc = loc;
    m->type = std::move(type);
    m->declarator = makeDeclarator(name, dims, loc);
    static const char* const texts[] = {"IN", "INOUT", "OUT"};
    m->direction = std::make_unique<AstParameterDirection>(direction == 0 ? 0 : (direction == 2 ? 1 : 2),
                                                           texts[direction]);
    return m;
}

std::unique_ptr<AstTypeSpec> named(const std::string& name, const SourceLoc& loc)
{
    std::unique_ptr<AstTypeSpec> t(new AstScopedName(name));
    t->loc = loc;
    return t;
}

}  // namespace

// A syntax-tree type that the pass resolves back to the same record.
static std::unique_ptr<AstTypeSpec> makeTypeSpec(const TypeRef& t, const SourceLoc& loc)
{
    std::string name;
    switch (t.kind) {
    case KindStruct: name = recordAs<StructInfo>(t)->qualifiedName; break;
    case KindTypedef: name = recordAs<TypedefInfo>(t)->qualifiedName; break;
    case KindEnum: name = recordAs<EnumInfo>(t)->qualifiedName; break;
    case KindUnion: name = recordAs<UnionInfo>(t)->qualifiedName; break;
    case KindSequence: name = recordAs<SequenceInfo>(t)->key; break;
    case KindString: name = recordAs<StringInfo>(t)->key; break;
    case KindBaseType: {
        std::unique_ptr<AstTypeSpec> b(new AstBaseType(recordAs<BaseTypeInfo>(t)->name));
        b->loc = loc;
        return b;
    }
    default: break;
    }
    // Keys of interned records stay absolute so no enclosing module is prefixed.
    return named("::" + name, loc);
}

bool TypeInfoBuilder::visitInterface(AstInterface* node)
{
    place(node->loc);
    InterfaceInfo* info = m_ctx.defineInterface(qualifyName(m_scope, node->name));
    stamp(info, node->loc);
    info->scope = m_scope;
    info->name = node->name;
    info->fileName = m_fileName;
    for (auto& a : node->annotations) {
        if (a->kind == AnnService)
            info->service = true;
        else if (a->kind == AnnRequestTopic)
            info->requestTopic = a->name;
        else if (a->kind == AnnReplyTopic)
            info->replyTopic = a->name;
    }
    for (auto& b : node->bases) {
        TypeRef t = lookupType(m_scope, b->name);
        if (t.kind != KindInterface)
            throw std::string("InexistentParentError: base \"") + b->name + "\" of interface \"" + node->name +
                "\" is no interface (" + m_path + ":" + std::to_string(b->loc.line) + ":" +
                std::to_string(b->loc.column) + ")";
        info->bases.push_back(recordAs<InterfaceInfo>(t));
    }
    InterfaceInfo* outer = m_interface;
    m_interface = info;
    for (auto& m : node->members)
        m->accept(*this);
    m_interface = outer;
    if (m_scope)
        m_scope->definitions.push_back(TypeRef{KindInterface, info});
    // Only the RPC examples take an interface; the others publish a type.
    if (info->service && languageWritesRpc(GeneratorConfig::instance().language()))
        GeneratorConfig::instance().defaultExampleTypeName = info->qualifiedName;
    m_lastInterface = info;
    return true;
}

bool TypeInfoBuilder::visitInterfaceMember(AstInterfaceMember* node)
{
    InterfaceMemberInfo rec;
    if (node->attribute) {
        node->attribute->accept(*this);
        rec.attribute = m_scratchMember;
        rec.isAttribute = true;
    } else {
        node->operation->accept(*this);
        rec.operation = m_scratchOp;
        m_scratchOp = OperationSignature();
    }
    m_interface->members.push_back(rec);
    return true;
}

bool TypeInfoBuilder::visitInterfaceOperation(AstInterfaceOperation* node)
{
    place(node->loc);
    node->type->accept(*this);
    node->declarator->accept(*this);
    place(node->loc);
    refuseMisplaced(m_lastType, m_lastTypeName, m_interface ? m_interface->name : "", m_lastDeclName, true);
    m_scratchOp.result = m_lastType;
    m_scratchOp.name = m_lastDeclName;
    for (auto& p : node->parameters) {
        p->accept(*this);
        MemberInfo m = m_scratchMember;
        m.direction = directionCode(p->direction ? p->direction->text : "IN");
        m_scratchOp.parameters.push_back(m);
    }
    return true;
}

void TypeInfoBuilder::addRpcSupportTypedefs(AstModule* module)
{
    for (const char* name : {"UnknownOperation", "UnknownException", "UnusedMember"}) {
        auto td = std::make_unique<AstTypedef>();
        td->loc = module->loc;
        td->definition = std::make_unique<AstVariableDefinition>();
        td->definition->type.reset(at(new AstBaseType("octet"), module->loc));
        td->definition->declarator = makeDeclarator(name, {}, module->loc);
        module->definitions.push_back(std::move(td));
    }
}

static void makeAttributeGetter(const MemberInfo& a, OperationSignature& op)
{
    op = OperationSignature();
    op.name = "get" + capitalize(a.name);
    if (!a.dimensions.empty() && GeneratorConfig::instance().language() != "JAVA") {
        op.result = TypeRef{KindBaseType, GenerationContext::instance().lookupBaseType("void")};
        MemberInfo p = a;
        p.direction = 2;
        op.parameters.push_back(p);
    } else {
        op.result = a.type;
        op.resultDimensions = a.dimensions;
    }
}

static void makeAttributeSetter(const MemberInfo& a, OperationSignature& op)
{
    op = OperationSignature();
    op.name = "set" + capitalize(a.name);
    op.result = TypeRef{KindBaseType, GenerationContext::instance().lookupBaseType("void")};
    MemberInfo p = a;
    p.direction = 0;
    op.parameters.push_back(p);
}

static bool isVoid(const TypeRef& t)
{
    return t.kind == KindBaseType && recordAs<BaseTypeInfo>(t)->code == 13;
}

// The language as the messages name it.
static std::string languageName(const std::string& language) { return language == "JAVA" ? "Java" : language; }

void TypeInfoBuilder::lowerInterface(InterfaceInfo* info, AstModule* module, const SourceLoc& loc)
{
    const std::string I = info->name;
    const std::string language = GeneratorConfig::instance().language();
    // The request and reply headers exist only where RPC code is written.
    const bool samples = !info->service || languageWritesRpc(language);
    if (!info->service)
        Logger::warning() << "Interface \"" << I << "\" is not marked @Service: no " << languageName(language)
                          << " RPC classes or examples are written for it\n";
    else if (!samples)
        Logger::warning() << "Interface \"" << I << "\" is marked @Service, but -l " << language
                          << " writes no RPC code: its request and reply types \"" << I << "_Request\" and \"" << I
                          << "_Reply\", which need the RPC headers, are left out\n";
    auto q = [&](const std::string& n) { return "::" + qualifyName(m_scope, n); };
    auto nested = [&](AnnotationList& anns) { anns.push_back(std::make_unique<AstAnnotation>(AnnNested)); };
    auto placeholder = [&](AstStruct* s, int direction) {
        s->members.push_back(makeMember(named(q("UnusedMember"), loc), "dummy", {}, direction, loc));
        s->placeholderMember = true;
    };
    std::vector<std::string> ops;

    for (std::size_t i = 0; i < info->members.size(); ++i) {
        if (info->members[i].isAttribute) {
            MemberInfo a = info->members[i].attribute;
            InterfaceMemberInfo getter, setter;
            makeAttributeGetter(a, getter.operation);
            makeAttributeSetter(a, setter.operation);
            info->members.push_back(getter);
            info->members.push_back(setter);
            continue;
        }
        const OperationSignature op = info->members[i].operation;
        ops.push_back(op.name);
        const std::string base = I + "_" + op.name;

        auto in = std::make_unique<AstStruct>();
        in->loc = loc;
        in->name = base + "_In";
        nested(in->annotations);
        for (auto& p : op.parameters)
            if (p.direction != 2)
                in->members.push_back(makeMember(makeTypeSpec(p.type, loc), p.name, p.dimensions, 0, loc));
        if (in->members.empty())
            placeholder(in.get(), 0);

        auto out = std::make_unique<AstStruct>();
        out->loc = loc;
        out->name = base + "_Out";
        nested(out->annotations);
        std::string result = "return_";
        char digit = '1';
        for (auto& p : op.parameters) {
            if (p.direction == 0)
                continue;
            out->members.push_back(makeMember(makeTypeSpec(p.type, loc), p.name, p.dimensions, 2, loc));
            if (p.name == result)
                result += digit++;
        }
        if (!isVoid(op.result))
            out->members.push_back(makeMember(makeTypeSpec(op.result, loc), result, op.resultDimensions, 2, loc));
        if (out->members.empty())
            placeholder(out.get(), 2);

        auto res = std::make_unique<AstUnion>();
        res->loc = loc;
        res->name = base + "_Result";
        nested(res->annotations);
        res->resultUnion = true;
        res->discriminator.reset(at(new AstBaseType("long"), loc));
        auto c = std::make_unique<AstUnionCase>();
        c->loc = loc;
        c->namedLabels.push_back("RETCODE_OK");
        c->member = std::make_unique<AstVariableDefinition>();
        c->member->type = named(q(base + "_Out"), loc);
        c->member->declarator = makeDeclarator("result", {}, loc);
        res->cases.push_back(std::move(c));

        module->definitions.push_back(std::move(in));
        module->definitions.push_back(std::move(out));
        module->definitions.push_back(std::move(res));
    }

    auto callCase = std::make_unique<AstEnum>();
    callCase->loc = loc;
    callCase->name = I + "_CallCase";
    callCase->generated = true;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        AstEnumerator en;
        en.name = I + "_" + ops[i];
        en.value = static_cast<std::int64_t>(i);
        en.loc = loc;
        callCase->enumerators.push_back(en);
    }

    auto makeCallUnion = [&](const std::string& name, const std::string& suffix, bool resultUnion) {
        auto u = std::make_unique<AstUnion>();
        u->loc = loc;
        u->name = I + name;
        nested(u->annotations);
        u->resultUnion = resultUnion;
        u->discriminator = named(q(I + "_CallCase"), loc);
        for (auto& op : ops) {
            auto c = std::make_unique<AstUnionCase>();
            c->loc = loc;
            c->namedLabels.push_back(I + "_" + op);
            c->member = std::make_unique<AstVariableDefinition>();
            c->member->type = named(q(I + "_" + op + suffix), loc);
            c->member->declarator = makeDeclarator(op, {}, loc);
            u->cases.push_back(std::move(c));
        }
        auto d = std::make_unique<AstUnionCase>();
        d->loc = loc;
        d->namedLabels.push_back("default");
        d->member = std::make_unique<AstVariableDefinition>();
        d->member->type = named(q("UnknownOperation"), loc);
        d->member->declarator = makeDeclarator("unknownOp", {}, loc);
        u->cases.push_back(std::move(d));
        return u;
    };
    auto call = makeCallUnion("_Call", "_In", false);
    auto ret = makeCallUnion("_Return", "_Result", true);

    auto makeSample = [&](const std::string& name, const std::string& dataType, int rpcAnnotation) {
        auto s = std::make_unique<AstStruct>();
        s->loc = loc;
        s->name = I + name;
        if (info->service)
            s->annotations.push_back(std::make_unique<AstAnnotation>(rpcAnnotation));
        s->members.push_back(makeMember(named(q(I + dataType), loc), "data", {}, 0, loc));
        return s;
    };
    auto reply = makeSample("_Reply", "_Return", AnnRpcReplyType);
    reply->replyStruct = true;
    auto request = makeSample("_Request", "_Call", AnnRpcRequestType);

    module->definitions.push_back(std::move(callCase));
    module->definitions.push_back(std::move(call));
    module->definitions.push_back(std::move(ret));
    if (!samples)
        return;
    module->definitions.push_back(std::move(reply));
    module->definitions.push_back(std::move(request));
}
