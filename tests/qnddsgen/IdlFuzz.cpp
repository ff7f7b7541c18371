// Random IDL through every target of qnddsgen. A seed makes one IDL file (and,
// for most seeds, a file it includes): modules nested and reopened across the
// include, structs with keys and bases, unions over every discriminator with
// labels at and next to its limits, enums with and without values, typedefs
// and chains of them through sequences and arrays, bounds and dimensions at
// and next to what each target carries, and names drawn from the keywords of
// every target, the names the generated code makes itself (<T>Seq,
// <T>TypeSupport, ...), case variants and names that collide once modules
// are flattened. Each target's result must be either a refusal that names
// its place with nothing left in the output folder, or files that compile
// with the target's stock toolchain at -Wall -Wextra (gcc, g++, javac, mcs,
// the C++ compiler over Octave's MEX headers), C and C++ objects also linked
// together (a name defined twice in two files), and no two file names that
// differ only in case. For one seed in 20 whose C code builds, the C example
// pair runs too (one pair at a time, in the loopback namespace of the test):
// the subscriber must take samples that print as the one the publisher
// wrote. The run prints each accepted IDL that failed with its seed, target
// and first compiler lines, then the counts.
//
// OMK_IDL_FUZZ_SEED=<n> the first seed (default 1), OMK_IDL_FUZZ_COUNT=<n> the
// number of seeds (default 24), OMK_IDL_FUZZ_SECONDS=<s> runs seeds from a
// random first one for that long instead, OMK_IDL_FUZZ_JOBS=<n> seeds in
// parallel (default 4), OMK_IDL_FUZZ_KEEP=<folder> keeps the IDL of each
// fault there, OMK_IDL_FUZZ_SKIP=<n,m,...> leaves those seeds out,
// OMK_IDL_FUZZ_WERROR=1 fails C, C++, XRCE-C and MEX on a warning too,
// OMK_IDL_FUZZ_REFUSALS=1 prints each refusal's first line,
// OMK_IDL_FUZZ_PRINT=1 prints each seed's IDL and stops.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- children

struct Outcome
{
    int status = -1000;  // exit status; -1000 when killed or not started
    std::string out;
};

// Runs exe in cwd with standard output and error collected; always reaped.
Outcome runTool(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
                std::chrono::seconds limit = std::chrono::seconds(600))
{
    Outcome r;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (failed != 0) {
        ::close(fds[0]);
        r.out = "cannot start " + exe;
        return r;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool killed = false;
    char buf[8192];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000))) <= 0)
            continue;
        const ssize_t got = ::read(fds[0], buf, sizeof buf);
        if (got <= 0)
            break;
        r.out.append(buf, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (!killed && WIFEXITED(st))
        r.status = WEXITSTATUS(st);
    if (killed)
        r.out += "\n(killed after " + std::to_string(limit.count()) + " s)";
    return r;
}

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// ---------------------------------------------------------------- names

// Keywords and reserved names of every target's language and of the code
// the targets write, none of them an IDL keyword.
const char* const kKeywords[] = {
    // C and C++
    "auto", "break", "const_cast", "continue", "do", "else", "extern", "for", "goto", "if", "inline", "int",
    "register", "restrict", "return", "signed", "sizeof", "static", "volatile", "while", "_Bool", "_Complex",
    "_Imaginary", "_Alignas", "_Atomic", "_Generic", "_Noreturn", "_Static_assert", "_Thread_local", "alignas",
    "alignof", "asm", "bool", "catch", "class", "constexpr", "decltype", "delete", "dynamic_cast", "explicit",
    "export", "friend", "mutable", "namespace", "new", "noexcept", "nullptr", "operator", "private", "protected",
    "public", "reinterpret_cast", "static_assert", "static_cast", "template", "this", "thread_local", "throw",
    "try", "typeid", "typename", "using", "virtual", "wchar_t", "and", "or", "not", "xor", "bitand", "compl",
    "NULL", "errno", "assert", "stdin", "main", "std", "size_t", "uint8_t", "int32_t", "EOF",
    // Java
    "abstract", "assert", "byte", "extends", "final", "finally", "implements", "import", "instanceof", "java",
    "native", "null", "package", "strictfp", "super", "synchronized", "throws", "transient", "var", "record",
    "String", "Object", "Integer", "Class", "System", "Override", "List", "Math",
    // C#
    "base", "checked", "decimal", "delegate", "event", "fixed", "foreach", "implicit", "internal", "is", "lock",
    "params", "readonly_", "ref", "sbyte", "sealed", "stackalloc", "uint", "ulong", "unchecked", "unsafe",
    "ushort", "fixed_", "System_", "Dispose", "GetType", "ToString", "Equals", "GetHashCode", "Finalize",
    // MATLAB and Octave
    "end", "function", "elseif", "endfunction", "parfor", "spmd", "global", "persistent", "otherwise",
    "classdef", "methods", "properties", "events", "unwind_protect", "mxArray", "mexFunction",
    // The DDS interface and its generated names
    "DDS", "DDS_Long", "DDS_Char", "DDS_Octet", "DDS_Boolean", "DDS_ReturnCode_t", "QNMemPool", "TypeSupport",
    "DataReader", "DataWriter", "Seq", "TypeCode", "DomainParticipant", "Topic", "InstanceHandle_t",
};

// Short names, so that definitions meet each other: modules and types that
// flatten to one name (A::B_C and A_B::C), case variants, user names that
// the targets make themselves for another type.
const char* const kShort[] = {
    "A",  "B",  "C",  "S", "T", "a", "b", "s", "A_B", "B_C", "A_B_C", "B_S", "S_T", "Zone", "zone", "ZONE",
    "Spot", "Point", "point", "PointSeq", "SSeq", "SS", "SSA", "SSASeq", "STypeSupport", "SDataReader",
    "SDataWriter", "S_publication", "S_subscription", "PointTypeSupport", "SSeq_is_initialized", "SInitializeEx",
    "Foo", "foo", "FOO", "x", "X", "value", "Value", "id", "Id", "E", "e", "U", "u", "M", "m", "Seq", "_S",
};

bool isIdlKeyword(const std::string& w)
{
    static const std::set<std::string> idl = {
        "module", "struct", "union", "enum", "typedef", "sequence", "string", "wstring", "switch", "case",
        "default", "long", "short", "unsigned", "char", "wchar", "octet", "float", "double", "boolean", "interface",
        "const", "in", "out", "inout", "void", "attribute", "readonly", "oneway", "raises", "any", "TRUE",
        "FALSE", "exception", "native", "fixed", "Object", "local", "abstract", "custom", "valuetype", "truncatable",
        "supports", "public", "private", "factory", "context", "ValueBase", "typeid", "typeprefix", "import",
        "getraises", "setraises", "component", "home", "emits", "publishes", "consumes", "uses", "provides",
        "primarykey", "finder", "eventtype", "multiple", "manages", "int8", "uint8", "int16", "int32", "int64",
        "uint16", "uint32", "uint64", "map", "bitset", "bitfield", "bitmask"};
    return idl.count(w) != 0;
}

class Rng
{
public:
    explicit Rng(std::uint64_t seed) : m_engine(seed) {}
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : m_engine() % n; }
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N])
    {
        return items[below(N)];
    }
    template <class T>
    const T& pick(const std::vector<T>& items)
    {
        return items[below(items.size())];
    }

private:
    std::mt19937_64 m_engine;
};

// ---------------------------------------------------------------- the IDL model

enum class Kind { Struct, Union, Enum, Typedef, Forward };

struct Def
{
    Kind kind;
    std::vector<std::string> path;  // modules, then the name
    std::vector<std::string> literals;  // of an enum
    bool keyable = true;
};

std::string qualified(const std::vector<std::string>& path)
{
    std::string s;
    for (const std::string& p : path)
        s += "::" + p;
    return s;
}

// Writes one or two IDL files from a seed.
class IdlMaker
{
public:
    explicit IdlMaker(std::uint64_t seed) : m_rng(seed)
    {
        const int roll = static_cast<int>(m_rng.below(100));
        m_wild = roll < 40 ? 0 : roll < 80 ? 1 : 2;
    }

    // name -> text of the files; "t.idl" is the one compiled.
    std::map<std::string, std::string> make()
    {
        std::map<std::string, std::string> files;
        std::string main;
        if (m_rng.chance(60)) {
            m_scope.clear();
            files["inc.idl"] = "// included\n" + body(2 + static_cast<int>(m_rng.below(5)), 0);
            main += "#include <inc.idl>\n";
        }
        m_scope.clear();
        main += body(2 + static_cast<int>(m_rng.below(8)), 0);
        // The example type: a struct at the end, so that most files have one.
        if (m_rng.chance(80))
            main += structDef(0);
        files["t.idl"] = main;
        return files;
    }

private:
    std::string indent(int depth) const { return std::string(static_cast<std::size_t>(depth) * 2, ' '); }

    std::string name()
    {
        const int roll = static_cast<int>(m_rng.below(100));
        std::string n;
        const int keywords = m_wild == 2 ? 25 : m_wild, variants = m_wild == 2 ? 10 : 14, longNames = m_wild == 2 ? 4 : 0;
        if (roll < 100 - keywords - variants - longNames)
            n = m_rng.pick(kShort);
        else if (roll < 100 - variants - longNames)
            n = m_rng.pick(kKeywords);
        else if (roll < 100 - longNames) {
            // Case variants and suffixes of names already there.
            if (m_defs.empty())
                n = m_rng.pick(kShort);
            else {
                n = m_rng.pick(m_defs).path.back();
                switch (m_rng.below(4)) {
                case 0: for (char& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch))); break;
                case 1: for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); break;
                case 2: n += m_rng.chance(50) ? "Seq" : "TypeSupport"; break;
                default: n += m_rng.chance(50) ? "_" + std::string(m_rng.pick(kShort)) : "DataWriter"; break;
                }
            }
        } else {
            // Lengths around the identifier and file-name limits of the targets.
            static const std::size_t lengths[] = {31, 32, 63, 64, 200, 235, 236, 245, 250, 251, 255, 256, 511,
                                                  512, 513, 1024, 2000};
            n = std::string(m_rng.pick(lengths), 'L');
            n[0] = 'N';
        }
        if (isIdlKeyword(n))
            n += "_";
        return n;
    }

    // A fresh name in the current scope most of the time; now and then one
    // already there (a second definition the checker must refuse).
    std::string freshName()
    {
        for (int tries = 0; tries < 8; ++tries) {
            std::string n = name();
            std::vector<std::string> path = m_scope;
            path.push_back(n);
            if (!m_used.count(qualified(path)) || m_rng.chance(3)) {
                m_used.insert(qualified(path));
                return n;
            }
        }
        return "N" + std::to_string(m_counter++);
    }

    std::uint64_t bound()
    {
        static const std::uint64_t bounds[] = {1, 2, 3, 8, 100, 255, 256, 65535, 65536, 16777216, 2147483646,
                                               2147483647, 2147483648ULL, 4294967294ULL, 4294967295ULL,
                                               4294967296ULL};
        return m_rng.chance(m_wild == 2 ? 65 : m_wild ? 90 : 100) ? 1 + m_rng.below(16) : m_rng.pick(bounds);
    }

    std::string refTo(const Def& d)
    {
        // Fully qualified, or relative to a module both share, or bare from
        // a nested module (found by searching the enclosing modules).
        const std::vector<std::string>& p = d.path;
        std::size_t common = 0;
        while (common < m_scope.size() && common + 1 < p.size() && m_scope[common] == p[common])
            ++common;
        const int roll = static_cast<int>(m_rng.below(100));
        // The parser takes no leading "::": a name from the root is found by
        // searching outward.
        if (roll < 50 || common == 0)
            return qualified(p).substr(2);
        std::string s;
        for (std::size_t i = common; i < p.size(); ++i)
            s += (i == common ? "" : "::") + p[i];
        return s;
    }

    const char* baseType()
    {
        static const char* const bases[] = {"octet", "char", "short", "unsigned short", "long", "unsigned long",
                                            "long long", "unsigned long long", "float", "double", "long double",
                                            "boolean"};
        return m_rng.pick(bases);
    }

    // A type spec for a member, typedef or sequence element; depth bounds nesting.
    std::string typeSpec(int depth, bool* keyable)
    {
        const int roll = static_cast<int>(m_rng.below(100));
        if (roll < 30)
            return baseType();
        if (roll < 45)
            return m_rng.chance(40) ? "string" : "string<" + std::to_string(bound()) + ">";
        if (roll < 60 && depth < 3) {
            *keyable = false;
            // Sequences of sequences and of strings only now and then: most
            // targets refuse them.
            std::string elem = m_rng.chance(m_wild == 2 ? 40 : m_wild ? 10 : 0) ? typeSpec(depth + 1, keyable) : elementSpec(keyable);
            std::string s = "sequence<" + elem + (m_rng.chance(70) ? ", " + std::to_string(bound()) : "");
            return s + (s.back() == '>' ? " >" : ">");
        }
        std::vector<const Def*> usable;
        for (const Def& d : m_defs)
            if (d.kind != Kind::Forward)
                usable.push_back(&d);
        if (usable.empty())
            return baseType();
        const Def& d = *m_rng.pick(usable);
        if (!d.keyable)
            *keyable = false;
        return refTo(d);
    }

    std::string elementSpec(bool* keyable)
    {
        std::vector<const Def*> usable;
        // Aliases too, now and then: chains of typedefs through sequences.
        const bool aliases = m_rng.chance(40);
        for (const Def& d : m_defs)
            if (d.kind != Kind::Forward && (aliases || d.kind != Kind::Typedef))
                usable.push_back(&d);
        if (usable.empty() || m_rng.chance(50))
            return baseType();
        const Def& d = *m_rng.pick(usable);
        if (!d.keyable)
            *keyable = false;
        return refTo(d);
    }

    std::string dims()
    {
        std::string s;
        const int n = m_rng.chance(75) ? 0 : 1 + static_cast<int>(m_rng.below(2));
        for (int i = 0; i < n; ++i)
            s += "[" + std::to_string(m_rng.chance(80) ? 1 + m_rng.below(4) : bound()) + "]";
        return s;
    }

    std::string annotationsBefore()
    {
        static const char* const ext[] = {"@Extensibility(FINAL_EXTENSIBILITY)\n",
                                          "@Extensibility(MUTABLE_EXTENSIBILITY)\n", "@Nested\n"};
        return m_rng.chance(25) ? indent(m_depth) + m_rng.pick(ext) : "";
    }

    std::string annotated(int depth)
    {
        m_depth = depth;
        return annotationsBefore() + indent(depth);
    }

    std::string structDef(int depth)
    {
        std::string out = annotated(depth) + "struct ";
        const std::string n = freshName();
        out += n;
        std::vector<const Def*> bases;
        for (const Def& d : m_defs)
            if (d.kind == Kind::Struct)
                bases.push_back(&d);
        if (!bases.empty() && m_rng.chance(15))
            out += " : " + refTo(*m_rng.pick(bases));
        out += "\n" + indent(depth) + "{\n";
        const int members = m_rng.chance(5) ? 0 : 1 + static_cast<int>(m_rng.below(5));
        std::set<std::string> names;
        for (int i = 0; i < members; ++i) {
            bool keyable = true;
            const std::string type = typeSpec(0, &keyable);
            std::string member = m_rng.chance(10) ? n : name();
            if (names.count(member) && !m_rng.chance(5))
                member += "_" + std::to_string(i);
            names.insert(member);
            const std::string d = dims();
            out += indent(depth + 1) + type + " " + member + d + ";";
            if (keyable && d.empty() && m_rng.chance(25))
                out += " @Key";
            out += "\n";
        }
        out += indent(depth) + "};\n";
        push({Kind::Struct, path(n), {}, true});
        return out;
    }

    std::string label(const std::string& disc, const Def* e)
    {
        if (e)
            // A label names the literal alone: the parser takes no scoped name there.
            return m_rng.chance(85) && !e->literals.empty() ? m_rng.pick(e->literals) : std::to_string(m_rng.below(4));
        static const std::map<std::string, std::vector<std::string>> edges = {
            {"short", {"-32768", "32767", "32768", "-32769"}},
            {"unsigned short", {"65535", "65536"}},
            {"long", {"-2147483648", "2147483647", "2147483648", "-2147483649"}},
            {"unsigned long", {"4294967295", "4294967296", "2147483648"}},
            {"long long", {"-9223372036854775808", "9223372036854775807", "9223372036854775808", "4294967296"}},
            {"unsigned long long", {"18446744073709551615", "9223372036854775808", "4294967296"}},
            {"char", {"0", "127", "128", "255", "256"}},
            {"octet", {"0", "255", "256"}},
            {"boolean", {"TRUE", "FALSE"}},
        };
        auto it = edges.find(disc);
        if (it != edges.end() && m_rng.chance(m_wild * 20))
            return m_rng.pick(it->second);
        return std::to_string(m_rng.below(5));
    }

    std::string unionDef(int depth)
    {
        static const char* const discs[] = {"short", "unsigned short", "long", "unsigned long", "long long",
                                            "unsigned long long", "char", "octet", "boolean"};
        std::vector<const Def*> enums;
        for (const Def& d : m_defs)
            if (d.kind == Kind::Enum)
                enums.push_back(&d);
        const Def* e = !enums.empty() && m_rng.chance(35) ? m_rng.pick(enums) : nullptr;
        const std::string disc = e ? std::string() : std::string(m_rng.pick(discs));
        const std::string n = freshName();
        // Every draw in a statement of its own: the operands of one
        // expression are evaluated in an order each compiler picks, and a
        // seed must give one file everywhere.
        const std::string lead = annotated(depth);
        const std::string switched = e ? refTo(*e) : disc;
        std::string out = lead + "union " + n + " switch (" + switched + ")\n" + indent(depth) + "{\n";
        const int cases = 1 + static_cast<int>(m_rng.below(4));
        std::set<std::string> labels, names;
        for (int i = 0; i < cases; ++i) {
            std::string l = label(disc, e);
            if (labels.count(l) && !m_rng.chance(5))
                continue;
            labels.insert(l);
            bool keyable = true;
            std::string member = name();
            if (names.count(member))
                member += "_" + std::to_string(i);
            names.insert(member);
            const std::string type = typeSpec(0, &keyable);
            const std::string d = dims();
            out += indent(depth + 1) + "case " + l + ": " + type + " " + member + d + ";\n";
        }
        if (m_rng.chance(30)) {
            bool keyable = true;
            const std::string type = typeSpec(0, &keyable);
            const std::string member = name();
            out += indent(depth + 1) + "default: " + type + " " + member + "_d;\n";
        }
        out += indent(depth) + "};\n";
        push({Kind::Union, path(n), {}, false});
        return out;
    }

    std::string enumDef(int depth)
    {
        const std::string n = freshName();
        std::string out = indent(depth) + "enum " + n + " { ";
        const int count = 1 + static_cast<int>(m_rng.below(4));
        Def d{Kind::Enum, path(n), {}, true};
        static const char* const values[] = {"0", "1", "5", "-1", "2147483647", "2147483648", "-2147483648",
                                             "-2147483649", "4294967295", "6"};
        for (int i = 0; i < count; ++i) {
            // Literals share the enclosing scope with every other name there.
            std::string l = freshName();
            d.literals.push_back(l);
            out += (i ? ", " : "") + l;
            if (m_rng.chance(25))
                out += std::string(" = ") + (m_wild ? m_rng.pick(values) : std::to_string(m_rng.below(7)));
        }
        out += " };\n";
        push(d);
        return indent(depth) + out;
    }

    std::string typedefDef(int depth)
    {
        bool keyable = true;
        std::string type = typeSpec(0, &keyable);
        const std::string n = freshName();
        const std::string d = m_rng.chance(20) ? dims() + "[2]" : "";
        push({Kind::Typedef, path(n), {}, keyable && d.empty()});
        return indent(depth) + "typedef " + type + " " + n + d + ";\n";
    }

    std::string body(int definitions, int depth)
    {
        std::string out;
        for (int i = 0; i < definitions; ++i) {
            const int roll = static_cast<int>(m_rng.below(100));
            if (roll < 22 && depth < 3) {
                // A module, new or reopened (the same name again, or one that
                // flattens onto a type name).
                std::string n;
                std::vector<std::string> known;
                for (const std::string& q : m_modules)
                    known.push_back(q);
                if (!known.empty() && m_rng.chance(40)) {
                    const std::string& q = m_rng.pick(known);
                    const auto cut = q.rfind("::");
                    const std::string parent = cut == std::string::npos || cut == 0 ? "" : q.substr(0, cut);
                    if (parent == qualified(m_scope))
                        n = q.substr(cut + 2);
                }
                if (n.empty())
                    n = name();
                out += indent(depth) + "module " + n + "\n" + indent(depth) + "{\n";
                m_scope.push_back(n);
                m_modules.insert(qualified(m_scope));
                out += body(1 + static_cast<int>(m_rng.below(4)), depth + 1);
                m_scope.pop_back();
                out += indent(depth) + "};\n";
            } else if (roll < 50) {
                out += structDef(depth);
            } else if (roll < 63) {
                out += unionDef(depth);
            } else if (roll < 75) {
                out += enumDef(depth);
            } else if (roll < 95) {
                out += typedefDef(depth);
            } else {
                const std::string n = freshName();
                out += indent(depth) + "struct " + n + ";\n";
                push({Kind::Forward, path(n), {}, true});
            }
        }
        return out;
    }

    std::vector<std::string> path(const std::string& n) const
    {
        std::vector<std::string> p = m_scope;
        p.push_back(n);
        return p;
    }

    void push(Def d) { m_defs.push_back(std::move(d)); }

    Rng m_rng;
    std::vector<std::string> m_scope;
    std::vector<Def> m_defs;
    std::set<std::string> m_used;
    std::set<std::string> m_modules;
    int m_counter = 0;
    int m_depth = 0;
    // Per seed: 0 plain (names that collide, values well inside every
    // limit), 1 tame (now and then a keyword or a value at a limit), 2 wild
    // (keywords, long names, values at and past the limits). Plain and tame
    // seeds get more files past the checker into the toolchains.
    int m_wild = 0;
};

// ---------------------------------------------------------------- targets

const char* const kTargets[] = {"C", "C++", "JAVA", "C#", "XRCE-C", "MEX"};

struct Tools
{
    std::string qnddsgen = QNDDSGEN_EXE;
    std::string cc = C_COMPILER, cxx = CXX_COMPILER;
    std::string javac = JAVAC_EXE, jar = QNDDS_JAR;
    std::string mcs = MCS_EXE, binding = CSHARP_BINDING;
    std::string xrce = XRCE_RUNTIME_DIR, mexShim = MEX_SHIM_DIR, mexFlags = MEX_INCLUDE_FLAGS;
    std::string core = QNDDS_INCLUDE_DIR, cpp = QNDDS_CPP_INCLUDE_DIR;
    std::string library = QNDDS_LIBRARY, linkFlags = LINK_SANITIZER_FLAGS;
};

std::vector<std::string> filesOf(const std::string& dir, const std::string& ext)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ext)
            found.push_back(it->path().string());
    std::sort(found.begin(), found.end());
    return found;
}

bool isMain(const std::string& path)
{
    for (const char* tail : {"_publication", "_subscription", "_clientMain", "_serviceMain"})
        for (const char* ext : {".c", ".cpp"}) {
            const std::string t = std::string(tail) + ext;
            if (path.size() >= t.size() && path.compare(path.size() - t.size(), t.size(), t) == 0)
                return true;
        }
    return false;
}

// The first lines with "error" in them, or the end of the output.
std::string firstErrors(const std::string& out)
{
    std::istringstream in(out);
    std::string line, picked;
    int n = 0;
    while (std::getline(in, line) && n < 6)
        // The assembler says "Error:" (a symbol defined twice in one file).
        if (line.find("error") != std::string::npos || line.find("Error:") != std::string::npos ||
            line.find("multiple definition") != std::string::npos) {
            picked += "    " + line.substr(0, 400) + "\n";
            ++n;
        }
    if (picked.empty())
        picked = "    " + out.substr(out.size() > 600 ? out.size() - 600 : 0) + "\n";
    return picked;
}

struct Result
{
    enum Class { Refused, Compiled, Fault, Skipped } cls = Skipped;
    std::string detail;
};

// Compiles what qnddsgen wrote into dir/out; an empty text when it built.
std::string compile(const Tools& t, const std::string& target, const std::string& dir)
{
    const std::string out = dir + "/out";
    auto tool = [&](const std::string& exe, const std::vector<std::string>& args, const std::string& cwd) {
        Outcome r = runTool(exe, args, cwd);
        if (r.status == 0)
            return std::string();
        std::string line = fs::path(exe).filename().string();
        return line + ": " + std::to_string(r.status) + "\n" + firstErrors(r.out);
    };
    auto cFamily = [&](const std::string& exe, std::vector<std::string> flags, const std::string& ext,
                       bool link) -> std::string {
        const std::vector<std::string> sources = filesOf(out, ext);
        if (sources.empty())
            return "no " + ext + " file written";
        flags.insert(flags.end(), {"-Wall", "-Wextra", "-I" + out, "-c"});
        if (std::getenv("OMK_IDL_FUZZ_WERROR"))
            flags.push_back("-Werror");
        std::vector<std::string> args = flags;
        args.insert(args.end(), sources.begin(), sources.end());
        std::string err = tool(exe, args, out);
        if (!err.empty() || !link)
            return err;
        // The objects of one program together: a name defined in two files.
        std::vector<std::string> objects = {"-r", "-nostdlib", "-o", dir + "/all.o"};
        for (const std::string& s : sources)
            if (!isMain(s))
                objects.push_back(fs::path(s).stem().string() + ".o");
        return objects.size() > 4 ? tool(exe, objects, out) : std::string();
    };
    if (target == "C")
        return cFamily(t.cc, {"-std=c11", "-I" + t.core, "-I" + t.cpp}, ".c", true);
    if (target == "C++")
        return cFamily(t.cxx, {"-std=c++17", "-I" + t.core, "-I" + t.cpp}, ".cpp", true);
    if (target == "XRCE-C")
        return cFamily(t.cc, {"-std=c11", "-I" + t.xrce}, ".c", true);
    if (target == "MEX") {
        std::vector<std::string> flags = {"-std=c++17", "-DMX_HAS_INTERLEAVED_COMPLEX=1", "-I" + t.mexShim,
                                          "-I" + t.core, "-I" + t.cpp};
        for (const std::string& f : words(t.mexFlags))
            flags.push_back(f);
        return cFamily(t.cxx, flags, ".cpp", false);
    }
    if (target == "JAVA") {
        std::vector<std::string> args = {"-nowarn", "-encoding", "GBK", "-cp", t.jar, "-d", dir + "/classes"};
        const std::vector<std::string> sources = filesOf(out, ".java");
        if (sources.empty())
            return "no .java file written";
        args.insert(args.end(), sources.begin(), sources.end());
        return tool(t.javac, args, dir);
    }
    if (target == "C#") {
        std::vector<std::string> args = {"-nologo", "-warn:0", "-target:library", "-r:" + t.binding,
                                         "-out:" + dir + "/generated.dll"};
        const std::vector<std::string> sources = filesOf(out, ".cs");
        if (sources.empty())
            return "no .cs file written";
        args.insert(args.end(), sources.begin(), sources.end());
        return tool(t.mcs, args, dir);
    }
    return "unknown target";
}

std::string missingTool(const Tools& t, const std::string& target)
{
    if (target == "JAVA" && (t.javac.empty() || t.jar.empty()))
        return "javac";
    if (target == "C#" && (t.mcs.empty() || t.binding.empty()))
        return "mcs";
    if (target == "MEX" && t.mexFlags.empty())
        return "mkoctfile";
    return "";
}

// Two written files whose names differ only in case are one file where the
// file system folds case (Windows, macOS).
std::string caseClash(const std::string& out)
{
    std::map<std::string, std::string> folded;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string p = it->path().string();
        std::string f = p;
        for (char& ch : f)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        auto [at, fresh] = folded.emplace(f, p);
        if (!fresh)
            return "file names differ only in case: " + fs::path(at->second).filename().string() + " and " +
                fs::path(p).filename().string() + "\n";
    }
    return "";
}

bool digitsAt(const std::string& s, std::size_t& at)
{
    const std::size_t from = at;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])))
        ++at;
    return at > from;
}

// An error line that gives its place: "(file.idl:line:column)", "from (line,
// column)" or "line N, column M"; or the one refusal of a whole file.
bool namesAPlace(const std::string& out)
{
    if (out.find("[Error] No valid type found to generate example") != std::string::npos)
        return true;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[Error] ", 0) != 0)
            continue;
        for (std::size_t at = line.find(".idl:"); at != std::string::npos; at = line.find(".idl:", at + 1)) {
            std::size_t p = at + 5;
            if (digitsAt(line, p) && p < line.size() && line[p] == ':' && digitsAt(line, ++p) && p < line.size() &&
                line[p] == ')')
                return true;
        }
        for (const char* lead : {"from (", "line "}) {
            for (std::size_t at = line.find(lead); at != std::string::npos; at = line.find(lead, at + 1)) {
                std::size_t p = at + std::strlen(lead);
                const char* sep = lead[0] == 'f' ? ", " : ", column ";
                if (digitsAt(line, p) && line.compare(p, std::strlen(sep), sep) == 0) {
                    p += std::strlen(sep);
                    if (digitsAt(line, p))
                        return true;
                }
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------- example pairs

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lets the C example pair show what it exchanges: the publisher prints the
// sample it writes into sent.txt, the subscriber prints line by line.
bool showExchange(const std::string& out)
{
    std::string pub = readAll(out + "/t_publication.c"), sub = readAll(out + "/t_subscription.c");
    const std::string call = "DataWriter_register_instance(exampleWriter, &data);";
    const std::size_t at = pub.find(call), lead = pub.rfind(' ', at);
    const std::size_t main = sub.find("int main()\n{\n");
    if (at == std::string::npos || lead == std::string::npos || main == std::string::npos)
        return false;
    const std::string type = pub.substr(lead + 1, at - lead - 1);
    pub.insert(at + call.size(), "\n    if (freopen(\"sent.txt\", \"w\", stdout) == NULL)\n        return -1;\n    " + type +
                                     "PrintData(&data);\n    fflush(stdout);");
    sub.insert(main + 13, "    setvbuf(stdout, NULL, _IOLBF, 0);\n");
    std::ofstream(out + "/t_publication.c") << pub;
    std::ofstream(out + "/t_subscription.c") << sub;
    return true;
}

pid_t spawnChild(const std::vector<std::string>& argv, const std::string& cwd, int in, int out)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, out, 2);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The examples never free their QoS records; that is theirs to leak.
    std::vector<std::string> env = {"ASAN_OPTIONS=detect_leaks=0"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the child until the deadline, then kills it; its exit status or -1000.
int reapBy(pid_t pid, std::chrono::steady_clock::time_point deadline)
{
    int st = 0;
    for (;;) {
        const pid_t got = ::waitpid(pid, &st, WNOHANG);
        if (got == pid)
            return WIFEXITED(st) ? WEXITSTATUS(st) : -1000;
        if (got < 0 && errno != EINTR)
            return -1000;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
            }
            return -1000;
        }
        // A short poll on nothing: the child has no descriptor to wait on here.
        ::poll(nullptr, 0, 20);
    }
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// One pair at a time: the examples all meet on one domain.
std::mutex g_pairLock;
std::atomic<std::uint64_t> g_pairs{0};

// Links and runs the C example pair; an empty text when the subscriber took
// samples that print as the one the publisher wrote.
std::string exchange(const Tools& t, const std::string& dir)
{
    const std::string out = dir + "/out";
    std::vector<std::string> objects;
    for (const std::string& src : filesOf(out, ".c"))
        if (!isMain(src))
            objects.push_back(fs::path(src).stem().string() + ".o");
    for (const char* role : {"publication", "subscription"}) {
        std::vector<std::string> args = {"-o", std::string(role) + ".exe", std::string("t_") + role + ".o"};
        args.insert(args.end(), objects.begin(), objects.end());
        args.insert(args.end(), {t.library, "-lpthread", "-ldl", "-lrt"});
        for (const std::string& f : words(t.linkFlags))
            args.push_back(f);
        Outcome r = runTool(t.cxx, args, out);
        if (r.status != 0)
            return "linking the " + std::string(role) + " example: " + std::to_string(r.status) + "\n" +
                firstErrors(r.out);
    }
    std::lock_guard<std::mutex> one(g_pairLock);
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        return "no pipe for the pair\n";
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return "no pipe for the pair\n";
    }
    const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t sub = spawnChild({out + "/subscription.exe"}, out, input[0], output[1]);
    const pid_t pub = spawnChild({out + "/publication.exe"}, out, devnull, devnull);
    ::close(input[0]);
    ::close(output[1]);
    ::close(devnull);
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char buf[4096];
    while (sub > 0 && pub > 0 && occurrences(said, "received data") < 3) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{output[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t got = ::read(output[0], buf, sizeof buf);
        if (got <= 0)
            break;
        said.append(buf, static_cast<std::size_t>(got));
    }
    // The end of its input ends a C subscriber.
    ::close(input[1]);
    const int subStatus = sub > 0 ? reapBy(sub, std::chrono::steady_clock::now() + std::chrono::seconds(30)) : -1000;
    for (ssize_t got; (got = ::read(output[0], buf, sizeof buf)) > 0;)
        said.append(buf, static_cast<std::size_t>(got));
    ::close(output[0]);
    if (pub > 0) {
        ::kill(pub, SIGKILL);
        reapBy(pub, std::chrono::steady_clock::now() + std::chrono::seconds(10));
    }
    std::string sent = readAll(out + "/sent.txt");
    sent = sent.substr(0, sent.find("send a data"));
    const std::string tail = "\n    " + said.substr(said.size() > 600 ? said.size() - 600 : 0) + "\n";
    if (sub <= 0 || pub <= 0)
        return "cannot start the example pair\n";
    if (occurrences(said, "received data") < 3)
        return "the subscriber took no three samples in 60 s:" + tail;
    if (subStatus != 0)
        return "the subscriber ended with " + std::to_string(subStatus) + tail;
    if (sent.empty())
        return "the publisher printed no sample\n";
    // Each take prints its samples after "received data".
    std::size_t samples = 0;
    for (std::size_t at = said.find("received data\n"); at != std::string::npos;) {
        at += 14;
        const std::size_t end = said.find("received data\n", at);
        std::string chunk = said.substr(at, end == std::string::npos ? std::string::npos : end - at);
        for (; chunk.compare(0, sent.size(), sent) == 0; ++samples)
            chunk.erase(0, sent.size());
        if (!chunk.empty() && chunk != "take failed.\n")
            return "the subscriber printed other values than the publisher wrote:\n    sent: " + sent.substr(0, 300) +
                "\n    took: " + chunk.substr(0, 300) + "\n";
        at = end;
    }
    if (samples == 0)
        return "the subscriber printed no sample:" + tail;
    ++g_pairs;
    return std::string();
}

Result runTarget(const Tools& t, const std::string& target, const std::string& dir,
                 const std::map<std::string, std::string>& files, bool pair = false)
{
    Result res;
    if (!missingTool(t, target).empty())
        return res;
    fs::create_directories(dir);
    for (const auto& [name, text] : files)
        std::ofstream(dir + "/" + name) << text;
    Outcome gen = runTool(t.qnddsgen, {"-i", "t.idl", "-d", "out", "-l", target, "-e", "normal"}, dir);
    if (gen.status != 0) {
        // A refusal names its place and leaves nothing.
        std::error_code ec;
        const bool empty = !fs::exists(dir + "/out") || fs::is_empty(dir + "/out", ec);
        if (gen.status != 255)
            res = {Result::Fault, "qnddsgen ended with " + std::to_string(gen.status) + "\n" + firstErrors(gen.out)};
        else if (!namesAPlace(gen.out))
            res = {Result::Fault, "refused without a place:\n    " + gen.out.substr(0, 400) + "\n"};
        else if (!empty)
            res = {Result::Fault, "refused but left files in out/\n"};
        else
            res = {Result::Refused, gen.out};
        return res;
    }
    std::string err = caseClash(dir + "/out");
    pair = pair && target == "C" && showExchange(dir + "/out");
    if (err.empty())
        err = compile(t, target, dir);
    if (err.empty() && pair)
        err = exchange(t, dir);
    if (err.empty())
        res = {Result::Compiled, ""};
    else
        res = {Result::Fault, err};
    return res;
}

std::uint64_t envNumber(const char* name, std::uint64_t fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

}  // namespace

int main()
{
    const Tools tools;
    const bool timed = envNumber("OMK_IDL_FUZZ_SECONDS", 0) != 0;
    const auto seconds = std::chrono::seconds(envNumber("OMK_IDL_FUZZ_SECONDS", 0));
    std::uint64_t first = envNumber("OMK_IDL_FUZZ_SEED", 0);
    if (timed && first == 0)
        first = std::random_device()() % 1000000000ULL + 1000;
    if (first == 0)
        first = 1;
    const std::uint64_t count = timed ? ~0ULL : envNumber("OMK_IDL_FUZZ_COUNT", 24);
    const unsigned jobs = static_cast<unsigned>(std::max<std::uint64_t>(1, envNumber("OMK_IDL_FUZZ_JOBS", 4)));
    const char* keep = std::getenv("OMK_IDL_FUZZ_KEEP");
    const bool showRefusals = std::getenv("OMK_IDL_FUZZ_REFUSALS") != nullptr;
    std::set<std::uint64_t> skipped;
    if (const char* skip = std::getenv("OMK_IDL_FUZZ_SKIP")) {
        std::string list = skip;
        std::replace(list.begin(), list.end(), ',', ' ');
        for (const std::string& w : words(list))
            skipped.insert(std::strtoull(w.c_str(), nullptr, 10));
    }

    if (std::getenv("OMK_IDL_FUZZ_PRINT")) {
        for (std::uint64_t s = first; s < first + std::min<std::uint64_t>(count, 100); ++s) {
            for (const auto& [name, text] : IdlMaker(s).make())
                std::printf("// seed %" PRIu64 " %s\n%s\n", s, name.c_str(), text.c_str());
        }
        return 0;
    }

    const std::string work = fs::temp_directory_path().string() + "/qnddsgen_idl_fuzz_" + std::to_string(::getpid());
    fs::create_directories(work);
    std::printf("seeds from %" PRIu64 " (OMK_IDL_FUZZ_SEED=%" PRIu64 " repeats this run), %u in parallel\n", first,
                first, jobs);
    std::fflush(stdout);

    std::mutex lock;
    std::atomic<std::uint64_t> next{0};
    std::map<std::string, std::map<Result::Class, std::uint64_t>> counts;
    std::uint64_t idls = 0, faults = 0, faultyIdls = 0;
    const auto start = std::chrono::steady_clock::now();
    auto worker = [&] {
        for (;;) {
            const std::uint64_t i = next++;
            if (i >= count || (timed && std::chrono::steady_clock::now() - start >= seconds))
                return;
            const std::uint64_t seed = first + i;
            if (skipped.count(seed))
                continue;
            const auto files = IdlMaker(seed).make();
            const std::string dir = work + "/" + std::to_string(seed);
            std::vector<std::pair<std::string, Result>> results;
            for (const char* target : kTargets) {
                std::string sub = target;
                std::replace(sub.begin(), sub.end(), '+', 'p');
                std::replace(sub.begin(), sub.end(), '#', 's');
                // One seed in 20 also runs its C example pair; of the
                // residues, 2 gives the fixed seeds 1-200 five C files that build.
                results.emplace_back(target, runTarget(tools, target, dir + "/" + sub, files, seed % 20 == 2));
            }
            std::error_code ec;
            fs::remove_all(dir, ec);
            std::lock_guard<std::mutex> g(lock);
            ++idls;
            bool faulty = false;
            for (const auto& [target, r] : results) {
                ++counts[target][r.cls];
                if (r.cls == Result::Refused && showRefusals) {
                    const auto at = r.detail.find("[Error] ");
                    std::printf("REFUSED seed %" PRIu64 " %s: %s\n", seed, target.c_str(),
                                r.detail.substr(at, r.detail.find('\n', at) - at).substr(0, 300).c_str());
                }
                if (r.cls != Result::Fault)
                    continue;
                ++faults;
                faulty = true;
                std::printf("FAULT seed %" PRIu64 " target %s (OMK_IDL_FUZZ_SEED=%" PRIu64
                            " OMK_IDL_FUZZ_COUNT=1 repeats it)\n%s",
                            seed, target.c_str(), seed, r.detail.c_str());
            }
            if (faulty) {
                ++faultyIdls;
                if (keep) {
                    fs::create_directories(keep, ec);
                    for (const auto& [name, text] : files)
                        std::ofstream(std::string(keep) + "/" + std::to_string(seed) + "_" + name) << text;
                }
            }
            if (idls % 500 == 0)
                std::printf("... %" PRIu64 " IDL files, %" PRIu64 " faults\n", idls, faults);
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < jobs; ++j)
        threads.emplace_back(worker);
    for (std::thread& th : threads)
        th.join();
    std::error_code ec;
    fs::remove_all(work, ec);

    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%" PRIu64 " IDL files in %.0f s, %" PRIu64
                " faults (accepted and not built, or refused without a place or with files left) in %" PRIu64
                " files\n",
                idls, took, faults, faultyIdls);
    std::printf("  %" PRIu64 " C example pairs exchanged equal samples\n", g_pairs.load());
    for (const auto& entry : counts) {
        const std::string& target = entry.first;
        const auto& byClass = entry.second;
        auto get = [&byClass](Result::Class c) -> std::uint64_t {
            auto it = byClass.find(c);
            return it == byClass.end() ? 0 : it->second;
        };
        std::printf("  %-7s refused %" PRIu64 ", compiled %" PRIu64 ", faults %" PRIu64 ", skipped %" PRIu64 "\n",
                    target.c_str(), get(Result::Refused), get(Result::Compiled), get(Result::Fault),
                    get(Result::Skipped));
    }
    return faults == 0 && idls > 0 ? 0 : 1;
}
