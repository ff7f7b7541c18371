// Untrusted sample bytes through the dynamic-data reader, as a subscriber
// meets them: nothing may read outside the input or allocate past what the
// input can fill, and whatever reads must serialise to its computed size,
// print, copy and compare equal to its copy.
//
// Input: [selector][flags][cut] payload...
//   selector % 6 picks the type: 0 primitives and strings, 1 a sequence of
//   structures, 2 a union, 3 a value type, 4 "DDS_ZeroCopyBytes", 5 the
//   fragment form (payload: offset u16, total u16, header u8, then bytes).
//   flags bit 0: little-endian stream; cut splits the payload in two blocks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzChain.h"
#include "MessageBlock.h"
#include "QNDynamicData.h"
#include "QuietDdsLog.h"
#include "TypeCodeImpl.h"

namespace {

// Set during static initialisation, so the logger is quieted before the first input is handled.
const bool g_quiet = fuzzsupport::quietDdsLog();

// A trap ends the process in every build, unlike assert, which NDEBUG removes, so the fuzzer
// records a failed check as a crash.
void check(bool ok) {
    if (!ok) __builtin_trap();
}

TypeCodeFactoryImpl* f() { return TypeCodeFactoryGetInstance(); }
TypeCodeHeader* prim(TCTypeKind k) { return TypeCodeFactoryGetPrimitiveTC(f(), k); }

// A member's place in the list becomes both of its numeric arguments, and the first member alone
// gets QN_TRUE for the first of the two trailing flags.
TypeCodeHeader* structOf(const char* name, std::initializer_list<std::pair<const char*, TypeCodeHeader*>> members) {
    TypeCodeHeader* s = TypeCodeFactoryCreateStructTC(f(), name, DDS_EXTENSIBLE_EXTENSIBILITY);
    QN_UINT32 i = 0;
    for (const auto& m : members) {
        TypeCodeAddMemberToStruct(s, i, i, m.first, m.second, i == 0 ? QN_TRUE : QN_FALSE, QN_FALSE);
        ++i;
    }
    return s;
}

// The six types, made once and kept for the process.
struct Types {
    // Indexed directly by the selector, so a new type needs a larger array, a larger modulus in
    // the entry point and a new line in the input description.
    TypeCodeHeader* t[6];
    Types() {
        TypeCodeHeader* str16 = TypeCodeFactoryCreateStringTC(f(), 16);
        TypeCodeHeader* str8 = TypeCodeFactoryCreateStringTC(f(), 8);
        TypeCodeHeader* shorts = TypeCodeFactoryCreateSequenceTC(f(), 8, prim(DDS_TK_SHORT));
        const QN_UINT32 three[] = {3};
        TypeCodeHeader* longs3 = TypeCodeFactoryCreateArrayTC(f(), 1, three, prim(DDS_TK_INT));
        t[0] = structOf("Scalars", {{"b", prim(DDS_TK_BOOLEAN)}, {"l", prim(DDS_TK_INT)}, {"s", str16},
                                    {"q", shorts}, {"a", longs3}, {"o", prim(DDS_TK_UCHAR)}, {"d", prim(DDS_TK_DOUBLE)}});
        TypeCodeHeader* item = structOf("Item", {{"a", prim(DDS_TK_SHORT)}, {"b", str8}});
        TypeCodeHeader* items = TypeCodeFactoryCreateSequenceTC(f(), 5, item);
        t[1] = structOf("Items", {{"n", prim(DDS_TK_INT)}, {"items", items}});
        TypeCodeHeader* u = TypeCodeFactoryCreateUnionTC(f(), "U", prim(DDS_TK_SHORT), 0);
        // Member d is listed under two labels, so the union has three members but four labels.
        const QN_UINT32 l1[] = {1}, l2[] = {2}, l3[] = {3, 0xFFFFFFFFu};
        TypeCodeAddMemberToUnion(u, 0, "x", 1, l1, prim(DDS_TK_INT));
        TypeCodeAddMemberToUnion(u, 1, "s", 1, l2, str8);
        TypeCodeAddMemberToUnion(u, 2, "d", 2, l3, prim(DDS_TK_DOUBLE));
        t[2] = structOf("HasUnion", {{"k", prim(DDS_TK_INT)}, {"u", u}});
        TypeCodeHeader* base = structOf("Base", {{"x", prim(DDS_TK_INT)}});
        TypeCodeHeader* vt = TypeCodeFactoryCreateValueTypeTC(f(), "Derived", DDS_MODIFIER_NONE,
                                                              DDS_EXTENSIBLE_EXTENSIBILITY, base);
        // Positions start again at 0 here although Base already holds x, so inherited and own
        // members are numbered separately.
        TypeCodeAddMemberToValueType(vt, 0, 0, "y", prim(DDS_TK_SHORT), QN_FALSE, QN_FALSE);
        TypeCodeAddMemberToValueType(vt, 1, 1, "s", str8, QN_FALSE, QN_FALSE);
        t[3] = vt;
        // The bound is the largest signed 32-bit value, so it hardly limits a length read from the
        // input; the reader has to hold that length against the bytes that are left.
        TypeCodeHeader* octets = TypeCodeFactoryCreateSequenceTC(f(), 0x7fffffff, prim(DDS_TK_UCHAR));
        // Built by hand because structOf would set the flag on the first member, and here no
        // member has it.
        TypeCodeHeader* zc = TypeCodeFactoryCreateStructTC(f(), "DDS_ZeroCopyBytes", DDS_EXTENSIBLE_EXTENSIBILITY);
        TypeCodeAddMemberToStruct(zc, 0, 0, "totalLength", prim(DDS_TK_UINT), QN_FALSE, QN_FALSE);
        TypeCodeAddMemberToStruct(zc, 1, 1, "offset", prim(DDS_TK_UINT), QN_FALSE, QN_FALSE);
        TypeCodeAddMemberToStruct(zc, 2, 2, "value", octets, QN_FALSE, QN_FALSE);
        t[4] = zc;
        // The fragment form can give offsets and totals up to 65535, far past this bound of 1000,
        // so oversized fragments are tried too.
        TypeCodeHeader* bulk = TypeCodeFactoryCreateSequenceTC(f(), 1000, prim(DDS_TK_UCHAR));
        t[5] = structOf("Bulk", {{"n", prim(DDS_TK_INT)}, {"bulk", bulk}});
    }
};

const Types& types() {
    static Types t;
    return t;
}

void exercise(const QNDynamicData* d, bool little) {
    const DDS_Long size = QNDynamicDataGetSerializeSize(d, 0);
    // Must come before the cast below, which would turn a negative size into an enormous
    // allocation.
    check(size >= 0);
    // The 16 spare bytes let a small overrun show up as a wrong write position instead of a failed
    // write: for a computed size of 12 the buffer holds 28, and m_wrPtr must still end at 12.
    std::vector<QN_INT8> out(static_cast<size_t>(size) + 16);
    MessageBlock mb;
    MessageBlockInit(&mb, out.data(), static_cast<QN_UINT32>(out.size()), nullptr, false);
    CDRSerializer s;
    CDRSerializerInitial(&s, &mb, little);
    check(QNDynamicDataSerialize(d, &s) == DDS_RETCODE_OK);
    check(static_cast<DDS_Long>(mb.m_wrPtr) == size);
    (void)QNDynamicDataGetSerializeKeySize(d, 0);
    (void)QNDynamicDataGetSerializeSizeEx(d, 0, DDS_BOOLEAN_TRUE);
    char* text = QNDynamicDataGetPrintableString(d);
    QNDynamicDataReleasePrintableString(text);
    // Both start as null because the result of the call is ignored and the release below runs
    // whatever it was.
    char* typeRow = nullptr;
    char* valueRow = nullptr;
    (void)QNDynamicDataGetPrintRow(d, &typeRow, &valueRow);
    QNDynamicDataReleasePrintRow(typeRow, valueRow);
    // The copy is made from the sample's own type, so one routine serves all six selectors.
    QNDynamicData* copy = QNDynamicDataNew(d->_type, &DEFAULT_DYNAMIC_DATA_PROPERTY);
    check(copy != nullptr);
    check(QNDynamicDataCopy(copy, d) == DDS_RETCODE_OK);
    check(QNDynamicDataEqual(copy, d));
    QNDynamicDataDelete(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const unsigned selector = data[0] % 6;
    const bool little = (data[1] & 1) != 0;
    const uint8_t* p = data + 3;
    size_t n = size - 3;
    DDS_ULong offset = 0, total = 0, header = 0;
    if (selector == 5) {
        if (n < 5) return 0;
        // These two fields are read low byte first whatever the stream's byte order: 0x34 0x12
        // gives 0x1234. Nothing here relates offset to total, so an offset beyond the total
        // reaches the reader as well.
        offset = p[0] | (p[1] << 8);
        total = p[2] | (p[3] << 8);
        header = p[4];
        p += 5;
        n -= 5;
    }
    // The modulus n + 1 allows a cut at either end and avoids dividing by zero when the payload is
    // empty. With n = 10 and a cut byte of 25, 25 % 11 = 3 gives blocks of 3 and 7 bytes.
    fuzzsupport::Chain chain(p, n, data[2] % (n + 1));
    CDRDeserializer d;
    CDRDeserializerInitial(&d, chain.first(), little);
    QNDynamicData* sample = QNDynamicDataNew(types().t[selector], &DEFAULT_DYNAMIC_DATA_PROPERTY);
    check(sample != nullptr);
    // A separate copy of exactly n bytes, so that a sanitizer can notice the fragment reader going
    // past its end.
    const std::vector<char> payload(p, p + n);
    const DDS_ReturnCode_t r =
        selector == 5 ? QNDynamicDataDeserializeEx(sample, &d, 0, offset, total, payload.data(), n, header)
                      : QNDynamicDataDeserialize(sample, &d);
    // Checked before the result is looked at, since a failed read must also leave the block
    // positions in order.
    check(chain.intact());
    if (r == DDS_RETCODE_OK) {
        exercise(sample, little);
    }
    // Reached after a failed read too, so freeing a partly filled sample is exercised as well.
    QNDynamicDataDelete(sample);
    return 0;
}
