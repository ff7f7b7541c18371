#include "GenerationContext.h"

#include "Errors.h"
#include "GeneratorConfig.h"
#include "TypeInfoBuilder.h"

GenerationContext& GenerationContext::instance()
{
    static GenerationContext context;
    return context;
}

GenerationContext::GenerationContext() { builtinSequences(); }

void GenerationContext::reset()
{
    m_files.clear();
    m_currentFile = nullptr;
    m_symbols.clear();
    m_structs.clear();
    m_interfaces.clear();
    m_fwds.clear();
    m_typedefs.clear();
    m_enums.clear();
    m_enumLiterals.clear();
    m_unions.clear();
    m_sequences.clear();
    m_strings.clear();
    m_baseTypes.clear();
    m_layingOut.clear();
    m_layingOutUnions.clear();
    m_requestHeader = nullptr;
    m_replyHeader = nullptr;
    m_requestHeaderMember = MemberInfo();
    m_replyHeaderMember = MemberInfo();
    lastDataType = TypeRef();
    currentRootScope = nullptr;
    rpcFlag = false;
    diagnosticFile.clear();
    m_records.clear();
    builtinSequences();
}

std::string GenerationContext::kindName(int kind)
{
    switch (kind) {
    case KindFwdStruct:
    case KindStruct: return "struct";
    case KindTypedef: return "typedef";
    case KindEnum: return "enum";
    case KindEnumLiteral: return "enum literal";
    case KindUnion: return "union";
    case KindModule: return "module";
    case KindSequence: return "sequence";
    case KindString: return "string";
    case KindBaseType: return "base";
    default: return "";
    }
}

void GenerationContext::builtinSequences()
{
    struct Row
    {
        const char* name;
        int code;
        const char* constant;
        int size;
        const char* sequence;
    };
    static const Row rows[] = {
        {"octet", 1, "DDS_TK_UCHAR", 1, "OctetSeq"},
        {"char", 2, "DDS_TK_CHAR", 1, "CharSeq"},
        {"short", 3, "DDS_TK_SHORT", 2, "ShortSeq"},
        {"unsigned short", 4, "DDS_TK_USHORT", 2, "UShortSeq"},
        {"long", 5, "DDS_TK_INT", 4, "LongSeq"},
        {"unsigned long", 6, "DDS_TK_UINT", 4, "ULongSeq"},
        {"long long", 7, "DDS_TK_LONGLONG", 8, "LLongSeq"},
        {"unsigned long long", 8, "DDS_TK_ULONGLONG", 8, "ULLongSeq"},
        {"float", 9, "DDS_TK_FLOAT", 4, "FloatSeq"},
        {"double", 10, "DDS_TK_DOUBLE", 8, "DoubleSeq"},
        {"long double", 11, "DDS_TK_DOUBLE", 8, "LDoubleSeq"},
        {"boolean", 12, "DDS_TK_BOOLEAN", 1, "BooleanSeq"},
        {"void", 13, "DDS_TK_VOID", 0, nullptr},
    };
    for (const Row& r : rows) {
        BaseTypeInfo* b = own(new BaseTypeInfo(r.name, r.code, r.constant, r.size));
        if (r.sequence)
            b->sequence = registerSequence(r.sequence, KindBaseType, b);
        m_symbols[r.name] = SymbolEntry{KindBaseType, b, r.name, ""};
        m_baseTypes[r.name] = b;
    }
}

void GenerationContext::selectFile(const std::string& name)
{
    if (name.empty()) {
        m_currentFile = nullptr;
        return;
    }
    FileEntry& e = m_files[name];
    m_currentFile = &e;
    if (e.fileName.empty()) {
        e.fileName = name;
        newScope("");
    }
    currentRootScope = e.globalScope;
}

std::string GenerationContext::idlBaseName() const { return m_currentFile ? m_currentFile->fileName : std::string(); }

std::string GenerationContext::fileOfType(const std::string& qualifiedName) const
{
    const std::string key = qualifiedName.compare(0, 2, "::") == 0 ? qualifiedName : "::" + qualifiedName;
    for (const std::string& k : {key, qualifiedName}) {
        auto it = m_symbols.find(k);
        if (it != m_symbols.end() && it->second.record)
            return it->second.fileName;
    }
    return std::string();
}

std::vector<std::string> GenerationContext::fileNames() const
{
    std::vector<std::string> out;
    for (auto& f : m_files)
        if (!f.first.empty())
            out.push_back(f.first);
    return out;
}

std::vector<std::string> GenerationContext::currentIncludes() const
{
    if (!m_currentFile)
        return {};
    return std::vector<std::string>(m_currentFile->includedFileNames.begin(), m_currentFile->includedFileNames.end());
}

ModuleInfo* GenerationContext::newScope(const std::string& qualifiedName)
{
    ModuleInfo* m = own(new ModuleInfo);
    m->qualifiedName = qualifiedName;
    std::string file = m_currentFile ? m_currentFile->fileName : std::string();
    if (qualifiedName.empty()) {
        if (m_currentFile)
            m_currentFile->globalScope = m;
    } else if (!m_symbols.count(qualifiedName + "::")) {
        m_symbols[qualifiedName + "::"] = SymbolEntry{KindModule, nullptr, qualifiedName, file};
    }
    if (m_currentFile)
        m_currentFile->scopes.push_back(m);
    return m;
}

void GenerationContext::addSymbol(const std::string& key, int kind, InfoRecord* record)
{
    m_symbols[key] = SymbolEntry{kind, record, key, m_currentFile ? m_currentFile->fileName : std::string()};
}

void GenerationContext::conflict(const std::string& key, int kind, int otherKind) const
{
    throw err::NameConflict(diagnosticFile.empty() && m_currentFile ? m_currentFile->fileName : diagnosticFile,
                            modulePart(key), key, kindName(kind), kindName(otherKind), "", "");
}

template <typename T>
T* GenerationContext::defineSimple(const std::string& key, int kind, std::map<std::string, T*>& table)
{
    auto it = m_symbols.find(key);
    if (it != m_symbols.end())
        conflict(key, kind, it->second.kind);
    T* r = own(new T);
    r->qualifiedName = key;
    addSymbol(key, kind, r);
    table[key] = r;
    return r;
}

StructInfo* GenerationContext::defineStruct(const std::string& key)
{
    auto it = m_symbols.find(key);
    if (it != m_symbols.end() && it->second.kind == KindFwdStruct)
        m_symbols.erase(it);
    StructInfo* s = defineSimple(key, KindStruct, m_structs);
    s->sequence = registerSequence(key + "Seq", KindStruct, s);
    return s;
}

UnionInfo* GenerationContext::defineUnion(const std::string& key)
{
    UnionInfo* u = defineSimple(key, KindUnion, m_unions);
    u->sequence = registerSequence(key + "Seq", KindUnion, u);
    return u;
}

EnumInfo* GenerationContext::defineEnum(const std::string& key)
{
    EnumInfo* e = defineSimple(key, KindEnum, m_enums);
    e->sequence = registerSequence(key + "Seq", KindEnum, e);
    return e;
}

EnumLiteralInfo* GenerationContext::defineEnumLiteral(const std::string& key)
{
    return defineSimple(key, KindEnumLiteral, m_enumLiterals);
}

TypedefInfo* GenerationContext::defineTypedef(const std::string& key)
{
    TypedefInfo* t = defineSimple(key, KindTypedef, m_typedefs);
    t->sequence = registerSequence(key + "Seq", KindTypedef, t);
    return t;
}

InterfaceInfo* GenerationContext::defineInterface(const std::string& key)
{
    return defineSimple(key, KindInterface, m_interfaces);
}

FwdStructInfo* GenerationContext::defineFwdStruct(const std::string& key)
{
    auto it = m_symbols.find(key);
    if (it != m_symbols.end()) {
        if (it->second.kind != KindFwdStruct && it->second.kind != KindStruct)
            conflict(key, KindFwdStruct, it->second.kind);
        FwdStructInfo* f = own(new FwdStructInfo);
        f->key = key;
        return f;
    }
    FwdStructInfo* f = own(new FwdStructInfo);
    f->key = key;
    addSymbol(key, KindFwdStruct, f);
    m_fwds[key] = f;
    return f;
}

SequenceInfo* GenerationContext::defineSequence(const std::string& key)
{
    auto it = m_symbols.find(key);
    if (it != m_symbols.end()) {
        if (it->second.kind != KindSequence)
            conflict(key, KindSequence, it->second.kind);
        return m_sequences[key];
    }
    SequenceInfo* s = own(new SequenceInfo);
    s->key = key;
    addSymbol(key, KindSequence, s);
    m_sequences[key] = s;
    return s;
}

StringInfo* GenerationContext::defineString(const std::string& key)
{
    auto it = m_symbols.find(key);
    if (it != m_symbols.end()) {
        if (it->second.kind != KindString)
            conflict(key, KindString, it->second.kind);
        return m_strings[key];
    }
    StringInfo* s = own(new StringInfo);
    s->key = key;
    s->name = key;
    addSymbol(key, KindString, s);
    m_strings[key] = s;
    s->sequence = registerSequence("DDS_StringSeq", KindString, s);
    return s;
}

SequenceInfo* GenerationContext::registerSequence(const std::string& name, int kind, InfoRecord* record)
{
    const GeneratorConfig& cfg = GeneratorConfig::instance();
    std::int64_t bound = cfg.unbounded ? -1 : cfg.sequenceBound;
    SequenceInfo* s = defineSequence(name + "@" + std::to_string(bound));
    s->element = TypeRef{kind, record};
    s->bound = bound;
    s->name = name;
    return s;
}

bool GenerationContext::lookupSymbol(const std::string& key, int& kind, InfoRecord*& record) const
{
    auto it = m_symbols.find(key);
    if (it == m_symbols.end() || it->second.record == nullptr)
        return false;
    kind = it->second.kind;
    record = it->second.record;
    return true;
}

template <typename T>
static T* findIn(const std::map<std::string, T*>& table, const std::string& key)
{
    auto it = table.find(key);
    return it == table.end() ? nullptr : it->second;
}

BaseTypeInfo* GenerationContext::lookupBaseType(const std::string& name) const { return findIn(m_baseTypes, name); }
StructInfo* GenerationContext::lookupStruct(const std::string& key) const { return findIn(m_structs, key); }
SequenceInfo* GenerationContext::lookupSequence(const std::string& key) const { return findIn(m_sequences, key); }
StringInfo* GenerationContext::lookupString(const std::string& key) const { return findIn(m_strings, key); }

SequenceInfo* sequenceCompanionOf(int kind, InfoRecord* record)
{
    if (!record)
        return nullptr;
    switch (kind) {
    case KindStruct: return static_cast<StructInfo*>(record)->sequence;
    case KindTypedef: return static_cast<TypedefInfo*>(record)->sequence;
    case KindEnum: return static_cast<EnumInfo*>(record)->sequence;
    case KindUnion: return static_cast<UnionInfo*>(record)->sequence;
    case KindString: return static_cast<StringInfo*>(record)->sequence;
    case KindBaseType: return static_cast<BaseTypeInfo*>(record)->sequence;
    default: return nullptr;
    }
}

std::int64_t effectiveSequenceBound(std::int64_t bound)
{
    const GeneratorConfig& cfg = GeneratorConfig::instance();
    if (bound > 0)
        return bound;
    return cfg.unbounded ? -1 : cfg.sequenceBound;
}

std::int64_t effectiveStringBound(std::int64_t bound)
{
    const GeneratorConfig& cfg = GeneratorConfig::instance();
    if (bound > 0)
        return bound;
    return cfg.unbounded ? -1 : cfg.stringBound;
}

std::string modulePart(const std::string& key)
{
    auto pos = key.find("::");
    return pos == std::string::npos ? std::string() : key.substr(0, pos);
}

TypeRef GenerationContext::resolveTypedef(TypeRef ref)
{
    // Typedef chains are bounded by the checking pass.
    while (ref.kind == KindTypedef && ref.record)
        ref = static_cast<TypedefInfo*>(ref.record)->target;
    return ref;
}

bool GenerationContext::typedefsHoldArray(TypeRef ref)
{
    for (; ref.kind == KindTypedef && ref.record; ref = static_cast<TypedefInfo*>(ref.record)->target)
        if (!static_cast<TypedefInfo*>(ref.record)->dimensions.empty())
            return true;
    return false;
}

std::string GenerationContext::findMarkedMember(const StructInfo* s, bool& fromBase)
{
    for (int depth = 0; s && depth < 1000; ++depth) {
        if (!s->hasKey)
            return std::string();
        std::string found;
        for (const MemberInfo& m : s->members)
            if (m.key)
                found = m.name;
        if (!found.empty()) {
            fromBase = depth > 0;
            return found;
        }
        s = s->base;
    }
    return std::string();
}

void GenerationContext::resolveForwardReferences(TypeInfoBuilder& builder)
{
    for (auto& f : m_fwds) {
        FwdStructInfo* fwd = f.second;
        StructInfo* s = lookupStruct(fwd->key.substr(0, fwd->key.size() - 1));
        if (s) {
            fwd->resolved = s;
        } else if (fwd->usedByShared) {
            err::UnresolvedSymbol e(builder.diagnosticFile(), builder.currentScopeName(), fwd->name, "");
            e.locate(fwd->sourcePath, fwd->loc.line, fwd->loc.column);
            throw e;
        }
    }
}

static StructInfo* makeHeader(GenerationContext& ctx, const std::string& name, std::int64_t dimension,
                              BaseTypeInfo* octet, std::vector<std::unique_ptr<InfoRecord>>& records)
{
    (void)ctx;
    auto* scope = new ModuleInfo;
    records.emplace_back(scope);
    auto* s = new StructInfo;
    records.emplace_back(s);
    s->name = name;
    s->qualifiedName = "::" + name;
    s->fileName = name;
    s->nested = true;
    s->scope = scope;
    MemberInfo m;
    m.type = TypeRef{KindBaseType, octet};
    m.name = "requestId";
    m.dimensions = {dimension};
    m.baseType = true;
    s->members.push_back(m);
    return s;
}

const MemberInfo& GenerationContext::requestHeaderType()
{
    if (!m_requestHeader) {
        m_requestHeader = makeHeader(*this, "RequestHeader", 284, lookupBaseType("octet"), m_records);
        m_requestHeaderMember.type = TypeRef{KindStruct, m_requestHeader};
        m_requestHeaderMember.name = "header";
    }
    return m_requestHeaderMember;
}

const MemberInfo& GenerationContext::replyHeaderType()
{
    if (!m_replyHeader) {
        m_replyHeader = makeHeader(*this, "ReplyHeader", 32, lookupBaseType("octet"), m_records);
        m_replyHeaderMember.type = TypeRef{KindStruct, m_replyHeader};
        m_replyHeaderMember.name = "header";
    }
    return m_replyHeaderMember;
}
