// Type-code wrappers and their factory over the core type codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <set>
#include <string>

#include "CDRStream.h"
#include "MallocFaultHook.h"
#include "QNDDSCppWrapper.h"
#include "QosTestSupport.h"
#include "TypeCodeCPlusPlusImpl.h"
#include "TypeCodeImpl.h"
#include "TypeObject.h"

// Every new and delete of this binary goes through malloc and free, so the
// nothrow form (the one wrappers are made with) can be counted and failed.
namespace newfault {
bool failNothrow = false;
bool tracking = false;
std::set<void*>* live = nullptr;  // nothrow blocks made while tracking
}  // namespace newfault

void* operator new(std::size_t n)
{
    void* p = std::malloc(n != 0 ? n : 1);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    if (newfault::failNothrow) {
        return nullptr;
    }
    void* p = std::malloc(n != 0 ? n : 1);
    if (newfault::tracking && p != nullptr) {
        newfault::tracking = false;  // the set's own node comes from plain new
        newfault::live->insert(p);
        newfault::tracking = true;
    }
    return p;
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
// Every delete form frees through this: one calling another would pair an
// inlined malloc with a call of operator delete, which GCC at -O2 flags.
static void releaseBlock(void* p) noexcept
{
    if (newfault::tracking && p != nullptr) {
        newfault::tracking = false;  // erasing frees a node of the set
        newfault::live->erase(p);
        newfault::tracking = true;
    }
    std::free(p);
}
void operator delete(void* p) noexcept { releaseBlock(p); }
void operator delete[](void* p) noexcept { releaseBlock(p); }
void operator delete(void* p, std::size_t) noexcept { releaseBlock(p); }
void operator delete[](void* p, std::size_t) noexcept { releaseBlock(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { releaseBlock(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { releaseBlock(p); }

namespace {

using DDS::TypeCode;
using DDS::TypeCodeFactory;
using qostest::LogCapture;

const char kInvalid[] = "invalid typecode parameter.";

// Type codes the factory did not make.
class UnboundWrapper : public DDS::TypeCodeCPlusPlusImpl {};
class UnrelatedTypeCode : public TypeCode {
public:
    TCTypeKind getKind() const override { return DDS_TK_INT; }
    bool compare(const TypeCode*) const override { return false; }
    const char* getName() const override { return nullptr; }
    int getMemberCount() const override { return -1; }
    const char* getMemberName(unsigned) const override { return nullptr; }
    int getIndexByName(const char*) const override { return -1; }
    TypeCode* getMemberType(unsigned) const override { return nullptr; }
    int getLabelCount(unsigned) const override { return -1; }
    int getLabel(unsigned, unsigned, TypeCodeExceptionCode*) const override { return -1; }
    int getDefaultIndex() const override { return -1; }
    int getEnumVal(unsigned, TypeCodeExceptionCode*) const override { return -1; }
    const char* getEnumString(unsigned, TypeCodeExceptionCode*) const override { return nullptr; }
    bool isMemberKey(unsigned, TypeCodeExceptionCode*) const override { return false; }
    int getArrayDimensionCount() const override { return -1; }
    int getArrayDimension(unsigned) const override { return -1; }
    int getMaxLength() const override { return -1; }
    const TypeCode* getBaseType() const override { return nullptr; }
    const TypeCode* getElementType() const override { return nullptr; }
    int addMemberToEnum(unsigned, const char*, unsigned) override { return -1; }
    int addMemberToUnion(unsigned, const char*, unsigned, unsigned*, const TypeCode*) override { return -1; }
    int addMemberToStruct(unsigned, unsigned, const char*, const TypeCode*, bool, bool) override { return -1; }
    int addMemberToValueType(unsigned, unsigned, const char*, const TypeCode*, bool, bool) override { return -1; }
    int printIDL() const override { return -1; }
    char* getPrintableString() const override { return nullptr; }
    void releasePrintableString(char*) const override {}
    TypeCodeHeader* getImpl() override { return nullptr; }
    bool hasKey() const override { return false; }
};

class TypeCodeCppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TypeCodeFactory::finalize();
        TypeCodeFactoryFinalize();
        QNDealloc(nullptr, QNMalloc(nullptr, 8));  // the process-wide pool is made once, not counted
        newfault::live = &m_live;
        newfault::tracking = true;
    }
    void TearDown() override
    {
        newfault::failNothrow = false;
        mallocfault::disarm();
        EXPECT_TRUE(core() == nullptr || core()->m_typecodes.size() == 0) << "codes left registered";
        TypeCodeFactory::finalize();
        newfault::tracking = false;
        EXPECT_TRUE(m_live.empty()) << m_live.size() << " wrappers or factories not released";
        newfault::live = nullptr;
    }

    static TypeCodeFactory& factory() { return TypeCodeFactory::getInstance(); }
    static TypeCodeFactoryImpl* core()
    {
        DDS::TypeCodeFactoryCPlusPlusImpl* f = DDS::TypeCodeFactoryCPlusPlusImpl::m_instance;
        return f != nullptr ? f->m_cTcFactory : nullptr;
    }
    static TypeCode* prim(TCTypeKind k) { return factory().getPrimitiveTC(k); }

    // A keyed struct with a primitive, a bounded string, a sequence of an inner
    // struct, an array and an enum, every member given as a wrapper.
    TypeCode* buildStruct()
    {
        TypeCode* inner = factory().createStructTC("Inner", DDS_FINAL_EXTENSIBILITY);
        inner->addMemberToStruct(MAX_UINT32_VALUE, MAX_UINT32_VALUE, "x", prim(DDS_TK_DOUBLE), false, false);
        m_given = {prim(DDS_TK_INT), factory().createStringTC(32), factory().createSequenceTC(5, inner)};
        const unsigned dims[] = {2, 3};
        m_given.push_back(factory().createArrayTC(2, dims, prim(DDS_TK_SHORT)));
        TypeCode* en = factory().createEnumTC("Color", 32, DDS_EXTENSIBLE_EXTENSIBILITY);
        en->addMemberToEnum(MAX_UINT32_VALUE, "RED", 0);
        m_given.push_back(en);
        TypeCode* s = factory().createStructTC("M::Keyed", DDS_EXTENSIBLE_EXTENSIBILITY);
        for (size_t i = 0; i < m_given.size(); ++i) {
            const std::string name = "m" + std::to_string(i);
            EXPECT_EQ(int(i + 1), s->addMemberToStruct(MAX_UINT32_VALUE, MAX_UINT32_VALUE, name.c_str(),
                                                       m_given[i], i == 0, false));
        }
        EXPECT_TRUE(factory().deleteTC(inner));
        return s;
    }
    void deleteGiven()
    {
        for (TypeCode* t : m_given) {
            EXPECT_TRUE(factory().deleteTC(t));
        }
        m_given.clear();
    }

    std::vector<TypeCode*> m_given;
    std::set<void*> m_live;
};

// Every member, element and base type below tc answers with a wrapper of
// the same core code.
void expectWrappedGraph(const TypeCode* tc, int depth = 0)
{
    ASSERT_NE(nullptr, tc);
    ASSERT_LT(depth, 16);
    TypeCode* self = const_cast<TypeCode*>(tc);
    EXPECT_EQ(self, self->getImpl()->m_userObject);
    const TCTypeKind k = tc->getKind();
    if (k == DDS_TK_SEQUENCE || k == DDS_TK_ARRAY) {
        expectWrappedGraph(tc->getElementType(), depth + 1);
    }
    if (k == DDS_TK_VALUETYPE) {
        expectWrappedGraph(tc->getBaseType(), depth + 1);
    }
    if (k == DDS_TK_STRUCT || k == DDS_TK_UNION || k == DDS_TK_VALUETYPE) {
        for (int i = 0; i < tc->getMemberCount(); ++i) {
            expectWrappedGraph(tc->getMemberType(unsigned(i)), depth + 1);
        }
    }
}

TEST_F(TypeCodeCppTest, PrimitiveWrappersAreSharedAndSurviveDelete)
{
    struct Case {
        TCTypeKind kind;
        bool primitive;
    } cases[] = {{DDS_TK_CHAR, true},       {DDS_TK_UCHAR, true},  {DDS_TK_BOOLEAN, true},
                 {DDS_TK_SHORT, true},      {DDS_TK_USHORT, true}, {DDS_TK_INT, true},
                 {DDS_TK_UINT, true},       {DDS_TK_LONGLONG, true}, {DDS_TK_ULONGLONG, true},
                 {DDS_TK_FLOAT, true},      {DDS_TK_DOUBLE, true}, {DDS_TK_STRING, false},
                 {DDS_TK_STRUCT, false},    {DDS_TK_NULL, false},  {static_cast<TCTypeKind>(19), false}};
    for (const Case& c : cases) {
        TypeCode* a = prim(c.kind);
        if (!c.primitive) {
            EXPECT_EQ(nullptr, a) << c.kind;
            continue;
        }
        ASSERT_NE(nullptr, a) << c.kind;
        EXPECT_EQ(a, prim(c.kind));
        EXPECT_EQ(TypeCodeFactoryGetPrimitiveTC(core(), c.kind), a->getImpl());
        EXPECT_TRUE(factory().deleteTC(a));
        EXPECT_EQ(c.kind, a->getKind());
        EXPECT_EQ(a, prim(c.kind));
        EXPECT_EQ(a, factory().cloneTC(a));
    }
}

TEST_F(TypeCodeCppTest, ArgumentsOfAnotherClassAreRefused)
{
    UnrelatedTypeCode unrelated;
    UnboundWrapper unbound;  // of the class, but bound to no core code
    TypeCode* str = factory().createStringTC(8);
    TypeCode* st = factory().createStructTC("S", DDS_EXTENSIBLE_EXTENSIBILITY);
    TypeCode* un = factory().createUnionTC("U", prim(DDS_TK_INT), 0);
    TypeCode* vt = factory().createValueTypeTC("V", DDS_MODIFIER_NONE, DDS_EXTENSIBLE_EXTENSIBILITY, st);
    ASSERT_TRUE(str && st && un && vt);
    unsigned labels[] = {1};
    const unsigned dims[] = {4};
    const std::vector<std::pair<const char*, std::function<bool(const TypeCode*)>>> ops = {
        {"createSequenceTC", [&](const TypeCode* a) { return factory().createSequenceTC(10, a) == nullptr; }},
        {"createArrayTC", [&](const TypeCode* a) { return factory().createArrayTC(1, dims, a) == nullptr; }},
        {"createUnionTC", [&](const TypeCode* a) { return factory().createUnionTC("U2", a, 0) == nullptr; }},
        {"createValueTypeTC",
         [&](const TypeCode* a) {
             return factory().createValueTypeTC("V2", DDS_MODIFIER_NONE, DDS_FINAL_EXTENSIBILITY, a) == nullptr;
         }},
        {"cloneTC", [&](const TypeCode* a) { return factory().cloneTC(a) == nullptr; }},
        {"deleteTC", [&](const TypeCode* a) { return !factory().deleteTC(const_cast<TypeCode*>(a)); }},
        {"compare", [&](const TypeCode* a) { return !str->compare(a); }},
        {"addMemberToStruct",
         [&](const TypeCode* a) { return st->addMemberToStruct(0, 0, "m", a, false, false) == -1; }},
        {"addMemberToValueType",
         [&](const TypeCode* a) { return vt->addMemberToValueType(0, 0, "m", a, false, false) == -1; }},
        {"addMemberToUnion", [&](const TypeCode* a) { return un->addMemberToUnion(0, "m", 1, labels, a) == -1; }},
    };
    for (const TypeCode* arg : {static_cast<const TypeCode*>(nullptr), static_cast<const TypeCode*>(&unrelated),
                                static_cast<const TypeCode*>(&unbound)}) {
        for (const auto& op : ops) {
            LogCapture log;
            EXPECT_TRUE(op.second(arg)) << op.first;
            ASSERT_EQ(1u, log.records().size()) << op.first;
            EXPECT_EQ(QNLOG_ERROR, log.records()[0].type);
            EXPECT_EQ(kInvalid, log.records()[0].text) << op.first;
        }
    }
    EXPECT_EQ(0, st->getMemberCount());
    EXPECT_EQ(1, un->getMemberCount());
    EXPECT_EQ(5u, core()->m_typecodes.size());  // the four made here and the value type's base copy
    for (TypeCode* t : {vt, un, st, str}) {
        EXPECT_TRUE(factory().deleteTC(t));
    }
}

TEST_F(TypeCodeCppTest, MemberTypesAreWrappedCopiesOfTheGivenOnes)
{
    TypeCode* s = buildStruct();
    ASSERT_EQ(int(m_given.size()), s->getMemberCount());
    EXPECT_TRUE(s->hasKey());
    for (size_t i = 0; i < m_given.size(); ++i) {
        TypeCode* m = s->getMemberType(unsigned(i));
        ASSERT_NE(nullptr, m) << i;
        EXPECT_TRUE(m->compare(m_given[i])) << i;
        // Shared primitive codes are the one object; the rest are the struct's own copies.
        EXPECT_EQ(i == 0, m == m_given[i]) << i;
    }
    const TypeCode* inner = s->getMemberType(2)->getElementType();
    ASSERT_NE(nullptr, inner);
    EXPECT_STREQ("Inner", inner->getName());
    EXPECT_EQ(prim(DDS_TK_DOUBLE), inner->getMemberType(0));
    expectWrappedGraph(s);

    TypeCode* clone = factory().cloneTC(s);
    ASSERT_NE(nullptr, clone);
    EXPECT_NE(s, clone);
    EXPECT_TRUE(clone->compare(s));
    expectWrappedGraph(clone);

    // The struct's copies outlive the codes they were made from.
    deleteGiven();
    EXPECT_EQ(32, s->getMemberType(1)->getMaxLength());
    char* text = s->getPrintableString();
    ASSERT_NE(nullptr, text);
    EXPECT_NE(nullptr, strstr(text, "M::Keyed")) << text;
    s->releasePrintableString(text);
    EXPECT_TRUE(factory().deleteTC(clone));
    EXPECT_TRUE(factory().deleteTC(s));
}

TEST_F(TypeCodeCppTest, WrapperTypeCodeWrapsACoreGraph)
{
    TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
    TypeCodeHeader* inner = TypeCodeFactoryCreateStructTC(f, "In", DDS_EXTENSIBLE_EXTENSIBILITY);
    TypeCodeAddMemberToStruct(inner, MAX_UINT32_VALUE, MAX_UINT32_VALUE, "a",
                              TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_LONGLONG), QN_TRUE, QN_FALSE);
    TypeCodeHeader* seq = TypeCodeFactoryCreateSequenceTC(f, 3, inner);
    TypeCodeHeader* un = TypeCodeFactoryCreateUnionTC(f, "Un", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_SHORT), 0);
    const QN_UINT32 l1[] = {1};
    TypeCodeAddMemberToUnion(un, 0, "s", 1, l1, seq);
    TypeCodeHeader* vt = TypeCodeFactoryCreateValueTypeTC(f, "Vt", DDS_MODIFIER_NONE, DDS_FINAL_EXTENSIBILITY, inner);
    TypeCodeAddMemberToValueType(vt, MAX_UINT32_VALUE, MAX_UINT32_VALUE, "u", un, QN_FALSE, QN_FALSE);
    TypeCodeAddMemberToValueType(vt, MAX_UINT32_VALUE, MAX_UINT32_VALUE, "q", seq, QN_FALSE, QN_FALSE);
    TypeCodeHeader* top = TypeCodeFactoryCreateStructTC(f, "Top", DDS_MUTABLE_EXTENSIBILITY);
    TypeCodeAddMemberToStruct(top, MAX_UINT32_VALUE, MAX_UINT32_VALUE, "v", vt, QN_FALSE, QN_FALSE);
    TypeCodeAddMemberToStruct(top, MAX_UINT32_VALUE, MAX_UINT32_VALUE, "q", seq, QN_FALSE, QN_FALSE);
    for (TypeCodeHeader* t : {vt, seq, un, inner}) {
        TypeCodeFactoryDeleteTC(f, t);
    }

    EXPECT_EQ(nullptr, factory().wrapperTypeCode(nullptr));
    TypeCode* w = factory().wrapperTypeCode(top);
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(w, factory().wrapperTypeCode(top));
    EXPECT_EQ(top, w->getImpl());
    expectWrappedGraph(w);
    EXPECT_STREQ("In", w->getMemberType(0)->getBaseType()->getName());
    EXPECT_TRUE(factory().deleteTC(w));
}

TEST_F(TypeCodeCppTest, CreateFromTypeObjectWrapsTheWholeCode)
{
    TypeCode* s = buildStruct();
    TypeObject* obj = TypeObjectFactoryCreateFromTypeCode(s->getImpl());
    ASSERT_NE(nullptr, obj);
    EXPECT_EQ(nullptr, factory().createFromTypeObject(nullptr));
    TypeCode* back = factory().createFromTypeObject(obj);
    ASSERT_NE(nullptr, back);
    EXPECT_TRUE(back->compare(s));
    expectWrappedGraph(back);
    EXPECT_TRUE(factory().deleteTC(back));

    // No wrapper to be had: the converted code is not kept either.
    const size_t before = core()->m_typecodes.size();
    newfault::failNothrow = true;
    EXPECT_EQ(nullptr, factory().createFromTypeObject(obj));
    EXPECT_EQ(nullptr, factory().createStructTC("T", DDS_EXTENSIBLE_EXTENSIBILITY));
    newfault::failNothrow = false;
    EXPECT_EQ(before, core()->m_typecodes.size());

    TypeObjectFactoryDeleteTypeObject(obj);
    QNDealloc(nullptr, obj);
    deleteGiven();
    EXPECT_TRUE(factory().deleteTC(s));
}

TEST_F(TypeCodeCppTest, FinalizeReleasesPrimitiveWrappersAndStartsOver)
{
    factory().finalize();  // no factory yet: nothing to do
    TypeCode* i1 = prim(DDS_TK_INT);
    ASSERT_NE(nullptr, i1);
    TypeCodeFactory::finalize();
    EXPECT_EQ(nullptr, DDS::TypeCodeFactoryCPlusPlusImpl::m_instance);
    EXPECT_EQ(nullptr, g_typeCodeFactoryImpl);
    TypeCode* i2 = prim(DDS_TK_INT);
    ASSERT_NE(nullptr, i2);
    EXPECT_EQ(DDS_TK_INT, i2->getKind());
    EXPECT_EQ(core(), TypeCodeFactoryGetInstance());
    EXPECT_EQ(nullptr, core()->m_userObject);  // the factory itself carries no wrapper
    TypeCode* s = factory().createStructTC("After", DDS_EXTENSIBLE_EXTENSIBILITY);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(1, s->addMemberToStruct(0, 0, "i", i2, false, false));
    EXPECT_EQ(i2, s->getMemberType(0));
    EXPECT_TRUE(factory().deleteTC(s));
}

TEST_F(TypeCodeCppTest, MissingCoreFactoryIsNeverUsed)
{
    mallocfault::arm(1);  // the core factory's own record
    TypeCodeFactory& f = factory();
    mallocfault::disarm();
    ASSERT_EQ(nullptr, core());
    const unsigned dims[] = {1};
    EXPECT_EQ(nullptr, f.getPrimitiveTC(DDS_TK_INT));
    EXPECT_EQ(nullptr, f.createStructTC("S", DDS_EXTENSIBLE_EXTENSIBILITY));
    EXPECT_EQ(nullptr, f.createEnumTC("E", 32, DDS_EXTENSIBLE_EXTENSIBILITY));
    EXPECT_EQ(nullptr, f.createStringTC(4));
    EXPECT_EQ(nullptr, f.createArrayTC(1, dims, nullptr));
    EXPECT_EQ(nullptr, f.wrapperTypeCode(nullptr));
    EXPECT_EQ(nullptr, f.createFromTypeObject(nullptr));
    EXPECT_EQ(0u, mallocfault::live());

    // The next call finds the core factory and binds it.
    TypeCodeFactory& again = factory();
    EXPECT_EQ(&f, &again);
    ASSERT_NE(nullptr, core());
    EXPECT_EQ(&DDS::TypeCodeFactoryCPlusPlusImpl::wrapperUserObjectFun, core()->m_wapperFunc);
    EXPECT_EQ(&DDS::TypeCodeFactoryCPlusPlusImpl::deleteUserObjectFun, core()->m_deleteFunc);
    EXPECT_NE(nullptr, again.getPrimitiveTC(DDS_TK_INT));
}

}  // namespace
