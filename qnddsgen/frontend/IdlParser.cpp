#include "IdlParser.h"

#include <sstream>
#include <vector>

#include "GeneratorConfig.h"
#include "Logger.h"
#include "TextUtil.h"

namespace idl_parser_yy {

namespace {

struct Failure
{
    Token token;
};

SourceLoc locOf(const Token& t) { return SourceLoc{t.loc.beginLine, t.loc.beginColumn}; }

bool isStructAnnotation(TokenKind k)
{
    switch (k) {
    case TokAnnExtensible: case TokAnnMutable: case TokAnnFinal: case TokAnnKey: case TokAnnOption:
    case TokAnnNested: case TokAnnShared: case TokAnnSpare: case TokAnnRpcRequestType:
    case TokAnnRpcReplyType: case TokAnnBitBound: case TokAnnBitWidth: case TokAnnId:
        return true;
    default:
        return false;
    }
}

const char kMemberAnnotationHint[] =
    "a struct member's annotation follows the member, after its semicolon, as in \"long station; @Key\"; union "
    "cases take none\n";

bool isInterfaceAnnotation(TokenKind k)
{
    return k == TokAnnService || k == TokAnnRequestTopic || k == TokAnnReplyTopic;
}

bool startsTypeSpec(TokenKind k)
{
    switch (k) {
    case TokShort: case TokLong: case TokUnsigned: case TokChar: case TokWchar: case TokFloat:
    case TokDouble: case TokOctet: case TokBoolean: case TokIdentifier: case TokScope: case TokSequence:
    case TokString:
        return true;
    default:
        return false;
    }
}

}  // namespace

struct IdlParser::Impl
{
    Token cur;
    int moduleDepth = 0;
    int sequenceDepth = 0;

    void advance() { yylex(cur); }
    [[noreturn]] void fail() { throw Failure{cur}; }
    bool at(TokenKind k) const { return cur.kind == k; }
    Token expect(TokenKind k)
    {
        if (cur.kind != k)
            fail();
        Token t = cur;
        advance();
        return t;
    }

    std::int64_t positiveLiteral() { return expect(TokPositiveInt).value; }
    std::int64_t nonNegativeLiteral()
    {
        if (at(TokZeroInt))
            return expect(TokZeroInt).value;
        return positiveLiteral();
    }
    std::int64_t signedLiteral()
    {
        if (at(TokNegativeInt))
            return expect(TokNegativeInt).value;
        return nonNegativeLiteral();
    }

    std::unique_ptr<AstRoot> parseDocument()
    {
        advance();
        if (at(TokEnd))
            return nullptr;
        auto root = std::make_unique<AstRoot>();
        while (at(TokInclude)) {
            SourceLoc l = locOf(cur);
            advance();
            expect(TokLess);
            root->includes.push_back(expect(TokFileName).text);
            root->includeLocs.push_back(l);
            expect(TokGreater);
        }
        do {
            root->items.push_back(definition());
        } while (!at(TokEnd));
        return root;
    }

    static std::unique_ptr<AstModule> wrap(std::unique_ptr<AstDefinition> d)
    {
        auto m = std::make_unique<AstModule>();
        m->loc = d->loc;
        m->definitions.push_back(std::move(d));
        return m;
    }

    std::unique_ptr<AstModule> definition()
    {
        if (!at(TokModule))
            return wrap(typeDeclaration());
        if (moduleDepth >= kMaxNesting)
            fail();
        auto m = std::make_unique<AstModule>();
        m->loc = locOf(cur);
        advance();
        m->name = expect(TokIdentifier).text;
        expect(TokLBrace);
        ++moduleDepth;
        std::vector<std::unique_ptr<AstModule>> items;
        do {
            items.push_back(definition());
        } while (!at(TokRBrace));
        --moduleDepth;
        advance();
        expect(TokSemicolon);
        // A body of one plain declaration holds it directly; anything else becomes children.
        if (items.size() == 1 && items[0]->name.empty())
            m->definitions = std::move(items[0]->definitions);
        else
            m->children = std::move(items);
        return m;
    }

    AnnotationList annotations(bool interfaceSet)
    {
        AnnotationList list;
        while (interfaceSet ? isInterfaceAnnotation(cur.kind) : isStructAnnotation(cur.kind))
            list.push_back(annotation());
        return list;
    }

    std::unique_ptr<AstAnnotation> annotation()
    {
        Token t = cur;
        advance();
        std::unique_ptr<AstAnnotation> a;
        switch (t.kind) {
        case TokAnnExtensible: a = std::make_unique<AstAnnotation>(AnnExtensibility, "", "EXTENSIBLE"); break;
        case TokAnnMutable: a = std::make_unique<AstAnnotation>(AnnExtensibility, "", "MUTABLE"); break;
        case TokAnnFinal: a = std::make_unique<AstAnnotation>(AnnExtensibility, "", "FINAL"); break;
        case TokAnnKey: a = std::make_unique<AstAnnotation>(AnnKey); break;
        case TokAnnOption: a = std::make_unique<AstAnnotation>(AnnOption); break;
        case TokAnnNested: a = std::make_unique<AstAnnotation>(AnnNested); break;
        case TokAnnShared: a = std::make_unique<AstAnnotation>(AnnShared); break;
        case TokAnnSpare: a = std::make_unique<AstAnnotation>(AnnSpare); break;
        case TokAnnRpcRequestType: a = std::make_unique<AstAnnotation>(AnnRpcRequestType); break;
        case TokAnnRpcReplyType: a = std::make_unique<AstAnnotation>(AnnRpcReplyType); break;
        case TokAnnService: a = std::make_unique<AstAnnotation>(AnnService); break;
        case TokAnnBitBound: {
            expect(TokLParen);
            std::int64_t v = positiveLiteral();
            expect(TokRParen);
            a = std::make_unique<AstAnnotation>(AnnBitBound, "", v);
            a->fullValue = v;
            break;
        }
        case TokAnnId: {
            expect(TokLParen);
            std::int64_t v = nonNegativeLiteral();
            expect(TokRParen);
            a = std::make_unique<AstAnnotation>(AnnId, "", v);
            a->fullValue = v;
            break;
        }
        case TokAnnBitWidth: {
            expect(TokLParen);
            std::int64_t v = nonNegativeLiteral();
            expect(TokRParen);
            a = std::make_unique<AstAnnotation>(AnnBitWidth, static_cast<int>(static_cast<std::uint32_t>(v)));
            a->fullValue = v;
            break;
        }
        default: {  // request and reply topics
            expect(TokLParen);
            std::string name = expect(TokIdentifier).text;
            expect(TokRParen);
            a = std::make_unique<AstAnnotation>(t.kind == TokAnnRequestTopic ? AnnRequestTopic : AnnReplyTopic);
            a->name = name;
            break;
        }
        }
        a->loc = locOf(t);
        return a;
    }

    std::unique_ptr<AstDefinition> typeDeclaration()
    {
        SourceLoc l = locOf(cur);
        if (at(TokTypedef)) {
            advance();
            auto td = std::make_unique<AstTypedef>();
            td->loc = l;
            td->definition = variable();
            expect(TokSemicolon);
            return td;
        }
        if (isInterfaceAnnotation(cur.kind) || at(TokInterface)) {
            AnnotationList anns = annotations(true);
            return interfaceDeclaration(std::move(anns), l);
        }
        AnnotationList anns = annotations(false);
        bool annotated = !anns.empty();
        switch (cur.kind) {
        case TokStruct: {
            advance();
            Token name = expect(TokIdentifier);
            if (!annotated && at(TokSemicolon)) {
                advance();
                auto f = std::make_unique<AstFwdStruct>();
                f->name = name.text;
                f->loc = l;
                return f;
            }
            auto s = std::make_unique<AstStruct>();
            s->annotations = std::move(anns);
            s->name = name.text;
            s->loc = l;
            if (at(TokColon)) {
                advance();
                s->baseName = scopedName()->name;
            }
            expect(TokLBrace);
            while (!at(TokRBrace))
                s->members.push_back(member(true));
            advance();
            expect(TokSemicolon);
            return s;
        }
        case TokEnum: {
            advance();
            auto e = std::make_unique<AstEnum>();
            e->annotations = std::move(anns);
            e->loc = l;
            e->name = expect(TokIdentifier).text;
            expect(TokLBrace);
            for (;;) {
                AstEnumerator en;
                en.loc = locOf(cur);
                en.name = expect(TokIdentifier).text;
                if (at(TokEquals)) {
                    advance();
                    en.value = signedLiteral();
                    en.hasValue = true;
                }
                e->enumerators.push_back(en);
                if (!at(TokComma))
                    break;
                advance();
            }
            expect(TokRBrace);
            expect(TokSemicolon);
            return e;
        }
        case TokUnion: {
            advance();
            auto u = std::make_unique<AstUnion>();
            u->annotations = std::move(anns);
            u->loc = l;
            u->name = expect(TokIdentifier).text;
            expect(TokSwitch);
            expect(TokLParen);
            u->discriminator = switchType();
            expect(TokRParen);
            expect(TokLBrace);
            do {
                u->cases.push_back(unionCase());
            } while (!at(TokRBrace));
            advance();
            expect(TokSemicolon);
            return u;
        }
        default:
            fail();
        }
    }

    std::unique_ptr<AstDefinition> interfaceDeclaration(AnnotationList anns, SourceLoc l)
    {
        expect(TokInterface);
        auto i = std::make_unique<AstInterface>();
        i->annotations = std::move(anns);
        i->loc = l;
        i->name = expect(TokIdentifier).text;
        if (at(TokColon)) {
            do {
                advance();
                i->bases.push_back(scopedName());
            } while (at(TokComma));
        }
        expect(TokLBrace);
        do {
            i->members.push_back(interfaceItem());
        } while (!at(TokRBrace));
        advance();
        expect(TokSemicolon);
        return i;
    }

    std::unique_ptr<AstParameterDirection> direction()
    {
        TokenKind k = cur.kind;
        advance();
        if (k == TokIn)
            return std::make_unique<AstParameterDirection>(0, "IN");
        if (k == TokOut)
            return std::make_unique<AstParameterDirection>(1, "OUT");
        return std::make_unique<AstParameterDirection>(2, "INOUT");
    }
    bool atDirection() const { return at(TokIn) || at(TokOut) || at(TokInout); }

    std::unique_ptr<AstInterfaceMember> interfaceItem()
    {
        auto im = std::make_unique<AstInterfaceMember>();
        im->loc = locOf(cur);
        if (atDirection()) {
            im->attribute = member(false);
            return im;
        }
        SourceLoc l = locOf(cur);
        std::unique_ptr<AstTypeSpec> type;
        bool isVoid = at(TokVoid);
        if (isVoid) {
            type = std::make_unique<AstBaseType>("void");
            type->loc = l;
            advance();
        } else {
            type = typeSpec();
        }
        auto decl = declarator();
        if (!isVoid && at(TokSemicolon)) {
            advance();
            auto m = std::make_unique<AstStructMember>();
            m->loc = l;
            m->type = std::move(type);
            m->declarator = std::move(decl);
            m->direction = std::make_unique<AstParameterDirection>(0, "IN");
            m->annotations = annotations(false);
            im->attribute = std::move(m);
            return im;
        }
        expect(TokLParen);
        auto op = std::make_unique<AstInterfaceOperation>();
        op->loc = l;
        op->type = std::move(type);
        op->declarator = std::move(decl);
        if (!at(TokRParen)) {
            for (;;) {
                auto p = std::make_unique<AstStructMember>();
                p->loc = locOf(cur);
                p->direction = atDirection() ? direction() : std::make_unique<AstParameterDirection>(0, "IN");
                p->type = typeSpec();
                p->declarator = declarator();
                op->parameters.push_back(std::move(p));
                if (!at(TokComma))
                    break;
                advance();
            }
        }
        expect(TokRParen);
        expect(TokSemicolon);
        im->operation = std::move(op);
        return im;
    }

    // A member with its trailing annotations, or a directed member without.
    std::unique_ptr<AstStructMember> member(bool)
    {
        auto m = std::make_unique<AstStructMember>();
        m->loc = locOf(cur);
        bool directed = atDirection();
        m->direction = directed ? direction() : std::make_unique<AstParameterDirection>(0, "IN");
        m->type = typeSpec();
        m->declarator = declarator();
        expect(TokSemicolon);
        if (!directed)
            m->annotations = annotations(false);
        return m;
    }

    std::unique_ptr<AstVariableDefinition> variable()
    {
        auto v = std::make_unique<AstVariableDefinition>();
        v->loc = locOf(cur);
        v->type = typeSpec();
        v->declarator = declarator();
        return v;
    }

    std::unique_ptr<AstUnionCase> unionCase()
    {
        auto c = std::make_unique<AstUnionCase>();
        c->loc = locOf(cur);
        if (!at(TokCase) && !at(TokDefault))
            fail();
        while (at(TokCase) || at(TokDefault)) {
            if (at(TokDefault)) {
                advance();
                c->namedLabels.push_back("default");
            } else {
                advance();
                if (at(TokIdentifier)) {
                    c->namedLabels.push_back(expect(TokIdentifier).text);
                } else if (at(TokWideInt)) {
                    // Only an unsigned 64-bit discriminator holds it (checked later).
                    c->numericLabels.push_back(expect(TokWideInt).value);
                    c->wideLabels.insert(c->numericLabels.back());
                } else {
                    c->numericLabels.push_back(signedLiteral());
                }
            }
            expect(TokColon);
        }
        c->member = variable();
        expect(TokSemicolon);
        return c;
    }

    std::unique_ptr<AstTypeSpec> switchType()
    {
        switch (cur.kind) {
        case TokShort: case TokLong: case TokUnsigned: case TokChar: case TokWchar: case TokOctet:
        case TokBoolean:
            return baseType(true);
        case TokIdentifier: case TokScope: return scopedName();
        default: fail();
        }
    }

    // A base type; a switch type takes no floating types.
    std::unique_ptr<AstTypeSpec> baseType(bool integersOnly)
    {
        SourceLoc l = locOf(cur);
        std::string name;
        switch (cur.kind) {
        case TokShort: name = "short"; advance(); break;
        case TokLong:
            advance();
            if (at(TokLong)) {
                advance();
                name = "long long";
            } else if (!integersOnly && at(TokDouble)) {
                advance();
                name = "long double";
            } else {
                name = "long";
            }
            break;
        case TokUnsigned:
            advance();
            if (at(TokShort)) {
                advance();
                name = "unsigned short";
            } else {
                expect(TokLong);
                name = "unsigned long";
                if (at(TokLong)) {
                    advance();
                    name = "unsigned long long";
                }
            }
            break;
        case TokChar: name = "char"; advance(); break;
        case TokWchar: name = "wchar"; advance(); break;
        case TokOctet: name = "octet"; advance(); break;
        case TokBoolean: name = "boolean"; advance(); break;
        case TokFloat:
        case TokDouble:
            if (integersOnly)
                fail();
            name = cur.kind == TokFloat ? "float" : "double";
            advance();
            break;
        default: fail();
        }
        auto t = std::make_unique<AstBaseType>(name);
        t->loc = l;
        return t;
    }

    std::unique_ptr<AstScopedName> scopedName()
    {
        SourceLoc l = locOf(cur);
        std::string text;
        if (at(TokScope)) {
            advance();
            text = "::";
        }
        text += expect(TokIdentifier).text;
        while (at(TokScope)) {
            advance();
            text += "::" + expect(TokIdentifier).text;
        }
        auto s = std::make_unique<AstScopedName>(text);
        s->loc = l;
        return s;
    }

    std::unique_ptr<AstTypeSpec> typeSpec()
    {
        SourceLoc l = locOf(cur);
        if (at(TokIdentifier) || at(TokScope))
            return scopedName();
        if (at(TokSequence)) {
            if (sequenceDepth >= kMaxNesting)
                fail();
            advance();
            expect(TokLess);
            ++sequenceDepth;
            auto element = typeSpec();
            --sequenceDepth;
            std::int64_t bound = -1;
            if (at(TokComma)) {
                advance();
                bound = positiveLiteral();
            }
            expect(TokGreater);
            auto s = std::make_unique<AstSequenceType>(std::move(element), bound);
            s->loc = l;
            return s;
        }
        if (at(TokString)) {
            advance();
            std::int64_t bound = -1;
            if (at(TokLess)) {
                advance();
                bound = positiveLiteral();
                expect(TokGreater);
            }
            auto s = std::make_unique<AstStringType>(bound, false);
            s->loc = l;
            return s;
        }
        if (!startsTypeSpec(cur.kind))
            fail();
        return baseType(false);
    }

    std::unique_ptr<AstDeclarator> declarator()
    {
        Token name = expect(TokIdentifier);
        std::unique_ptr<AstDeclarator> d;
        if (at(TokLBracket)) {
            auto a = std::make_unique<AstArrayDeclarator>(name.text);
            while (at(TokLBracket)) {
                advance();
                a->dimensions.push_back(positiveLiteral());
                expect(TokRBracket);
            }
            d = std::move(a);
        } else {
            d = std::make_unique<AstSimpleDeclarator>(name.text);
        }
        d->loc = locOf(name);
        return d;
    }
};

IdlParser::IdlParser(const std::string& path) : m_path(path), m_impl(new Impl) {}

IdlParser::~IdlParser() = default;

int IdlParser::parse()
{
    IdlScanner::instance().setPath(m_path);
    m_impl->moduleDepth = 0;
    m_impl->sequenceDepth = 0;
    std::unique_ptr<AstRoot> root;
    try {
        root = m_impl->parseDocument();
    } catch (const Failure& f) {
        // A literal above 2^63-1 fits nowhere but a case label.
        const bool range = f.token.kind == TokBadInt || f.token.kind == TokWideInt;
        error(f.token.loc, range ? "integer literal out of range" : "syntax error");
        // An annotation where none may stand is mostly a member's written before it.
        if (isStructAnnotation(f.token.kind) || isInterfaceAnnotation(f.token.kind))
            Logger::info() << kMemberAnnotationHint;
        return 1;
    }
    if (root) {
        root->path = m_path;
        GeneratorConfig::instance().setRoot(root.release());
    }
    return 0;
}

void IdlParser::error(const Location& location, const std::string& message)
{
    std::string text = sourceTextOf(IdlScanner::instance().text(), location);
    Logger::error() << "failed to parse file \"" << m_path << "\", " << message << " near \"" << text << "\" from ("
                    << location.beginLine << ", " << location.beginColumn << ") to (" << location.endLine << ", "
                    << location.endColumn << ")\n";
    IdlScanner::instance().setLine(1);
}

std::string IdlParser::sourceText(const std::string& path, const Location& location)
{
    // The file the parser just read, read again: bounded and never blocking
    // should it have been swapped meanwhile.
    std::string all;
    if (!readRegularFile(path, kMaxFileBytes, all)) {
        Logger::error() << "open file \"" << path << "\"\n";
        return std::string();
    }
    return sourceTextOf(all, location);
}

std::string IdlParser::sourceTextOf(const std::string& text, const Location& location)
{
    const long first = location.beginLine - 1;
    const long last = location.endLine - 1;
    long a = location.beginColumn - 1;
    long b = location.endColumn - 1;
    std::string out;
    std::istringstream in(text);
    std::string line;
    for (long i = 0; i <= last && std::getline(in, line); ++i) {
        if (i < first)
            continue;
        const long len = static_cast<long>(line.size());
        if (a < 0) {
            b += -a;
            a = 0;
        } else if (a >= len) {
            a = len > 0 ? len - 1 : 0;
        }
        if (first == last) {
            long count = b - a;
            if (count > 0 && a < len)
                out += line.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(count));
            break;
        }
        if (i == first) {
            out += line.substr(static_cast<std::size_t>(std::min(a, len))) + "\n";
        } else if (i == last) {
            out += line.substr(0, static_cast<std::size_t>(std::max(0L, std::min(b, len))));
        } else {
            out += line + "\n";
        }
    }
    return out;
}

}  // namespace idl_parser_yy
