// Type objects: records, library operations, the CDR form, structural ids
// and conversion from and to type codes.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcessSupport.h"
#include "QNMemPoolImpl.h"
#include "TypeObjectImpl.h"
#include "TypeObjectTestSupport.h"

using namespace typeobjtest;
using wiretest::captureBoth;
using wiretest::hex;

namespace {

// A whole big-endian type object of 36 bytes. Parameter 0 holds the library as a count of 0,
// parameter 1 holds the type id {3, 3}, and 3F020000 ends the list. Each parameter takes 16 bytes:
// 4 bytes of 7F010008, a 4-byte id, a 4-byte length and 4 bytes of value.
const Bytes kEmptyTop33 = hex("7F01000800000000 00000004 00000000 7F01000800000001 00000004 00030003 3F020000");

// Gives the same object in the byte order asked for. In the little-endian form each 2-byte or
// 4-byte field is swapped by itself, so 7F01 0008 becomes 017F 0800. The order of the fields stays
// as it is.
Bytes reversedFields(bool little)
{
    return little ? hex("017F080000000000 04000000 00000000 017F080001000000 04000000 03000300 023F0000")
                  : kEmptyTop33;
}

TEST(TypeObjectWire, EmptyLibraryObjectInBothByteOrders)
{
    // Checks the size, the written bytes and the reading in each order. The size must not depend
    // on the order, since padding and field widths are the same in both.
    for (bool little : {false, true}) {
        TypeObject obj;
        Lib lib;
        obj.m_library = lib.lib;
        obj.m_typeId = typeId(3, 3);
        EXPECT_EQ(36u, TypeObjectGetSize(&obj));
        EXPECT_EQ(reversedFields(little), encode(&obj, little)) << little;

        // The start value is one that a successful read does not give, so a decode that never sets
        // the result fails the check for 0.
        QN_INT32 r = -99;
        Obj back(decode(reversedFields(little), little, &r));
        ASSERT_EQ(0, r);
        EXPECT_EQ(0, TypeIdCompare(&obj.m_typeId, &back->m_typeId));
        EXPECT_EQ(0u, back.size());
    }
}

TEST(TypeObjectWire, TypeIdFormsAndSizes)
{
    // The size depends on the offset because padding is counted. A constructed id is a 2-byte
    // kind, padding to 8 and an 8-byte value: from offset 0 that is 2 + 6 + 8 = 16, from offset 2
    // it is 2 + 4 + 8 = 14. A primitive id is two 2-byte fields: 4 bytes from offset 0, and 5 from
    // offset 1 with one byte of padding.
    struct Case {
        TypeObjectTypeId id;
        QN_UINT32 offset;
        QN_UINT32 size;
        const char* bytesAtOrigin;
    } cases[] = {
        {typeId(22, 0x0102030405060708LL), 0, 16, "0016 000000000000 0102030405060708"},
        {typeId(22, 0x0102030405060708LL), 2, 14, nullptr},
        {typeId(5, 5), 0, 4, "0005 0005"},
        {typeId(5, 5), 1, 5, nullptr},
        {typeId(-1, 7), 0, 16, "FFFF 000000000000 0000000000000007"},  // negative kinds count as constructed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.size, TypeIdGetSize(&c.id, c.offset)) << c.id.m_d << "@" << c.offset;
        // Bytes are compared only for the cases at offset 0, since the serializer here starts at
        // its origin. The cases at other offsets leave the string null and check the size alone.
        if (c.bytesAtOrigin != nullptr) {
            EXPECT_EQ(hex(c.bytesAtOrigin),
                      encodeWith(32, false, [&](CDRSerializer* s) { return TypeIdSerialize(&c.id, s); }));
        }
    }
    // The predicate answers true for kind -1, although the writer gives that id the 16-byte
    // constructed form. The two answers differ for negative kinds, so one cannot stand in for the
    // other.
    TypeObjectTypeId neg = typeId(-1, 7);
    EXPECT_TRUE(TypeIdIsPrimitiveType(&neg));
}

TEST(TypeObjectWire, ElementsWithoutRecordAreKindAndListEnd)
{
    Lib lib;
    for (TypeLibraryElementKind k : {QNBITSET_TYPE_ELEMENT, QNMAP_TYPE_ELEMENT, QNANNOTATION_TYPE_ELEMENT}) {
        lib.add(k);
    }
    // 4 bytes of element count, then 12 for each element: a 4-byte short header with id 0 and
    // length 4, the 4-byte kind and the 4-byte list end. The kinds here are 15, 20 and 23, seen
    // below as 0F, 14 and 17.
    EXPECT_EQ(4u + 3 * 12u, TypeLibraryGetSize(lib.lib, 0));
    const Bytes bytes =
        encodeWith(64, false, [&](CDRSerializer* s) { return TypeLibrarySerialize(lib.lib, s); });
    EXPECT_EQ(hex("00000003 00000004 0000000F 3F020000 00000004 00000014 3F020000 00000004 00000017 3F020000"),
              bytes);
    Lib back;
    Reader r(bytes, false);
    ASSERT_EQ(0, TypeLibraryDeserialize(back.lib, &r));
    ASSERT_EQ(3u, back.lib->m_element._length);
    EXPECT_EQ(QNBITSET_TYPE_ELEMENT, TypeLibraryElementSeq_get_reference(&back.lib->m_element, 0)->m_d);
    // An element without a record has no base type to point at, so callers of this lookup must be
    // ready for null.
    EXPECT_EQ(nullptr, TypeLibraryElementBaseType(TypeLibraryElementSeq_get_reference(&back.lib->m_element, 0)));
}

TEST(TypeObjectFromCode, StringOfBound10HashesItsBigEndianBody)
{
    // Follows one type from its code to its id. The id is derived from the element's serialized
    // body, so a change in the generated name, the flags, the field order or the padding changes
    // the id, and with it the agreement between processes.
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 10));
    Obj obj(TypeObjectFactoryCreateFromTypeCode(str));
    ASSERT_NE(nullptr, obj.p);
    ASSERT_EQ(1u, obj.size());
    TypeLibraryElement* e = obj.element(0);
    ASSERT_EQ(QNSTRING_TYPE_ELEMENT, e->m_d);
    EXPECT_STREQ("string_10_character", e->m_u.m_stringType.m_property.m_name);
    EXPECT_EQ(19, obj->m_typeId.m_d);
    EXPECT_EQ(static_cast<QN_INT64>(0x31973F84C6CBBA2BULL), obj->m_typeId.m_u.m_constructedTypId);
    // The id is kept in two places, on the object as the top type and inside the element's own
    // record, and lookups by id need both to agree.
    EXPECT_EQ(0, TypeIdCompare(&obj->m_typeId, &e->m_u.m_stringType.m_property.m_typeId));

    // The hashed body: own id {0, 0} in place of the final one.
    QNStringType body = e->m_u.m_stringType;
    // The final id cannot be part of the bytes it is computed from, so the body is put back to the
    // state it had when it was hashed.
    body.m_property.m_typeId = typeId(0, 0);
    EXPECT_EQ(112u, StringTypeGetSize(&body));
    // The constructed id makes the record 8 bytes longer. Kind, 4 bytes of padding and the 8-byte
    // value take 14 bytes, where {0, 0} and its 2 bytes of padding took 6. This holds because
    // alignment inside a parameter is counted from the start of its value, not from the start of
    // the body.
    EXPECT_EQ(120u, StringTypeGetSize(&e->m_u.m_stringType));  // its final id is a constructed one
    const Bytes hashed = encodeWith(112, false, [&](CDRSerializer* s) { return StringTypeSerialize(&body, s); });
    // The first parameter has length 0x20 = 32: 2 bytes of flag, 4 of id {0, 0}, 2 of padding, 4
    // of string length and 20 of name.
    Bytes expected = hex("7F01000800000000 00000020 0002 00000000 0000 00000014");
    const char name[] = "string_10_character";
    // sizeof counts the closing NUL as well, which matches the written string length of 0x14 = 20
    // for a name of 19 characters.
    expected.insert(expected.end(), name, name + sizeof(name));
    // Four parameters of 16 bytes and the list end: an empty annotation list, the element type
    // {12, 12} under id 0x64, its empty annotation list under 0x65 and the bound 10 under 0xC8.
    // With the 44 bytes before them the body comes to 44 + 64 + 4 = 112.
    const Bytes tail = hex("7F01000800000001 00000004 00000000 7F01000800000064 00000004 000C000C "
                           "7F01000800000065 00000004 00000000 7F010008000000C8 00000004 0000000A 3F020000");
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(expected, hashed);
}

TEST(TypeObjectFromCode, GeneratedNamesAndSharedElements)
{
    // Collections have no name of their own, so one is built from the bound or the dimensions and
    // the element type. A string element adds plain "string" without its bound: the sequence of
    // string<8> is "sequence_5_string".
    const QN_UINT32 dims[] = {3, 4};
    Tc seqInt(TypeCodeFactoryCreateSequenceTC(factory(), 5, prim(DDS_TK_INT)));
    Tc str8(TypeCodeFactoryCreateStringTC(factory(), 8));
    Tc seqStr(TypeCodeFactoryCreateSequenceTC(factory(), 5, str8));
    Tc arr(TypeCodeFactoryCreateArrayTC(factory(), 2, dims, prim(DDS_TK_INT)));
    struct Case {
        TypeCodeHeader* tc;
        QN_INT16 kind;
        const char* name;
        DDS_ULong elements;
    } cases[] = {{seqInt, 18, "sequence_5_Int32", 1}, {seqStr, 18, "sequence_5_string", 2},
                 {arr, 17, "array_3_4_Int32", 1}};
    for (const Case& c : cases) {
        Obj obj(TypeObjectFactoryCreateFromTypeCode(c.tc));
        ASSERT_NE(nullptr, obj.p) << c.name;
        EXPECT_EQ(c.kind, obj->m_typeId.m_d);
        ASSERT_EQ(c.elements, obj.size());
        // The types a type refers to are added before it, so the top type is the last element. For
        // the sequence of strings, element 0 is the string and element 1 the sequence.
        TypeLibraryElement* top = obj.element(c.elements - 1);
        EXPECT_STREQ(c.name, TypeLibraryElementBaseType(top)->m_property.m_name);
        EXPECT_EQ(QN_IS_MUTABLE, TypeLibraryElementBaseType(top)->m_property.m_flag);
    }
    Obj seq(TypeObjectFactoryCreateFromTypeCode(seqInt));
    TypeObjectTypeId int32 = typeId(5, 5);
    // A primitive element type is written straight into the record as {5, 5} and adds no library
    // element, which is why this sequence needs only one.
    EXPECT_EQ(0, TypeIdCompare(&int32, &seq.element(0)->m_u.m_sequenceType.m_elementType));

    // Both members use the same string type, yet the library gets one string element. The second
    // use finds an element with an equal id and adds nothing, so the count is 2 and not 3.
    Tc s(structCode("S", DDS_EXTENSIBLE_EXTENSIBILITY, {{"a", str8}, {"b", str8}}));
    Obj obj(TypeObjectFactoryCreateFromTypeCode(s));
    ASSERT_EQ(2u, obj.size());
    EXPECT_EQ(QNSTRING_TYPE_ELEMENT, obj.element(0)->m_d);
    EXPECT_EQ(QNSTRUCTURE_TYPE_ELEMENT, obj.element(1)->m_d);
    EXPECT_EQ(0, TypeIdCompare(&obj->m_typeId, &obj.element(1)->m_u.m_structureType.m_property.m_typeId));
}

// Holders of a library made by the shared copies, read from its pool block.
QN_UINT32 libraryHolders(const TypeObject* t)
{
    return reinterpret_cast<const QNMemBlock*>(reinterpret_cast<const char*>(t->m_library) -
                                               QNMemPool::CONTENT_OFFSET)
        ->refCount;
}

// Builtin-topic copies share one library: each copy is its own record, the
// library counts them, and whichever goes last tears it down; the copies
// describe the same type throughout. Without counts (system mode) a share
// is a deep copy.
TEST(TypeObjectFactory, SharedCopiesHoldOneLibraryUntilTheLastGoes)
{
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 16));
    Tc s(structCode("Shared", DDS_FINAL_EXTENSIBILITY, {{"x", prim(DDS_TK_INT)}, {"name", str}}));
    Obj original(TypeObjectFactoryCreateFromTypeCode(s));
    ASSERT_NE(nullptr, original.p);
    // Taken while the original is alive, so the later checks can show that the surviving copies
    // still describe the whole type after other holders are gone.
    const QN_UINT32 size = TypeObjectGetSize(original.p);
    Obj first(TypeObjectShare(original.p));
    // Shared from a copy and not from the original, to show that it makes no difference which
    // holder is asked: the count goes to 3 on the same library.
    Obj second(TypeObjectShare(first.p));
    ASSERT_NE(nullptr, first.p);
    ASSERT_NE(nullptr, second.p);
    EXPECT_NE(original.p, first.p);
    EXPECT_EQ(original->m_library, second->m_library);
    EXPECT_EQ(3u, libraryHolders(original.p));
    // The object that built the library goes first. Its library must stay, because ownership lies
    // with the count and not with the maker.
    original.reset();
    EXPECT_EQ(2u, libraryHolders(first.p));
    EXPECT_EQ(size, TypeObjectGetSize(second.p));
    second.reset();
    EXPECT_EQ(1u, libraryHolders(first.p));
    EXPECT_EQ(size, TypeObjectGetSize(first.p));
    first.reset();

    // The mode is global to the process, so it is put back as soon as the two objects are made. No
    // ASSERT may stand between the two switches: it would return from the test and leave system
    // mode on for the tests that follow.
    QNGlobalMemPoolSetMemMode(QNMemPool::S_SYS_MALLOC_FREE_MODE);
    Obj plain(TypeObjectFactoryCreateFromTypeCode(s));
    Obj copy(TypeObjectShare(plain.p));
    QNGlobalMemPoolSetMemMode(QNMemPool::S_QNDDS_MEMPOOL_MODE);
    // Covers both pointers used below, because sharing a null object gives null, as the last line
    // of this test checks. A failed creation of plain therefore shows up here as well.
    ASSERT_NE(nullptr, copy.p);
    EXPECT_NE(plain->m_library, copy->m_library);
    EXPECT_EQ(size, TypeObjectGetSize(copy.p));
    EXPECT_EQ(nullptr, TypeObjectShare(nullptr));
}

// Endpoints of one type hold one library: type objects made from equal type
// codes, or read from equal bytes, share it until the last holder goes; the
// origins and other types stay apart, and system-mode memory shares nothing.
TEST(TypeObjectFactory, EqualTypesShareOneLibraryWhileItIsHeld)
{
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 16));
    Tc s(structCode("OneLibrary", DDS_FINAL_EXTENSIBILITY, {{"x", prim(DDS_TK_INT)}, {"name", str}}));
    // A separate type code with equal content, so that sharing can only come from comparing the
    // types and not from seeing the same pointer twice.
    Tc same(structCode("OneLibrary", DDS_FINAL_EXTENSIBILITY, {{"x", prim(DDS_TK_INT)}, {"name", str}}));
    Tc other(structCode("OtherLibrary", DDS_FINAL_EXTENSIBILITY, {{"x", prim(DDS_TK_INT)}}));
    Obj first(TypeObjectFactoryCreateShared(s));
    Obj second(TypeObjectFactoryCreateShared(same));
    Obj third(TypeObjectFactoryCreateShared(other));
    ASSERT_NE(nullptr, first.p);
    ASSERT_NE(nullptr, second.p);
    ASSERT_NE(nullptr, third.p);
    EXPECT_EQ(first->m_library, second->m_library);
    EXPECT_EQ(0, TypeIdCompare(&first->m_typeId, &second->m_typeId));
    EXPECT_EQ(2u, libraryHolders(first.p));
    EXPECT_NE(first->m_library, third->m_library);
    EXPECT_EQ(1u, libraryHolders(third.p));

    // Received bytes: the first reading is offered, later ones share it.
    const Bytes wire = encode(first.p, true);
    // The bytes are those of a library already held by first and second, but under another origin.
    // The origin is part of the key, so this lookup finds nothing.
    EXPECT_EQ(nullptr, TypeObjectFindShared(kTypeObjectReadLittleEndian, wire.data(), (QN_UINT32)wire.size()));
    QN_INT32 rc = -1;
    Obj read(decode(wire, true, &rc));
    ASSERT_EQ(0, rc);
    TypeObjectOfferShared(read.p, kTypeObjectReadLittleEndian, wire.data(), (QN_UINT32)wire.size());
    // Offering the same object under the same key again must change nothing. The holder count of 2
    // checked further down is read and again, with none added by the second offer.
    TypeObjectOfferShared(read.p, kTypeObjectReadLittleEndian, wire.data(), (QN_UINT32)wire.size());
    Obj again(TypeObjectFindShared(kTypeObjectReadLittleEndian, wire.data(), (QN_UINT32)wire.size()));
    ASSERT_NE(nullptr, again.p);
    EXPECT_EQ(read->m_library, again->m_library);
    EXPECT_NE(first->m_library, again->m_library);
    EXPECT_EQ(0, TypeIdCompare(&read->m_typeId, &again->m_typeId));
    EXPECT_EQ(2u, libraryHolders(read.p));
    // The same bytes under the big-endian origin are another key. The same byte string read in the
    // other order would mean something else, so it must not match.
    EXPECT_EQ(nullptr, TypeObjectFindShared(kTypeObjectReadBigEndian, wire.data(), (QN_UINT32)wire.size()));
    {
        // Built from a type code: keyed by its own little-endian form, apart from read ones.
        Obj viaCode(TypeObjectFindShared(kTypeObjectFromTypeCode, wire.data(), (QN_UINT32)wire.size()));
        ASSERT_NE(nullptr, viaCode.p);
        EXPECT_EQ(first->m_library, viaCode->m_library);
    }

    // The last holder's release takes the key out.
    read.reset();
    // The library outlives the object that was offered: read is gone, and again holds it alone.
    EXPECT_EQ(1u, libraryHolders(again.p));
    again.reset();
    EXPECT_EQ(nullptr, TypeObjectFindShared(kTypeObjectReadLittleEndian, wire.data(), (QN_UINT32)wire.size()));
    // Both holders made from type codes have to go before the key disappears; with one of them
    // left the lookup below would still succeed.
    first.reset();
    second.reset();
    EXPECT_EQ(nullptr, TypeObjectFindShared(kTypeObjectFromTypeCode, wire.data(), (QN_UINT32)wire.size()));
    Obj fresh(TypeObjectFactoryCreateShared(s));
    ASSERT_NE(nullptr, fresh.p);
    // A count of 1 shows a library built anew after the old one was torn down, not a leftover
    // entry being picked up.
    EXPECT_EQ(1u, libraryHolders(fresh.p));
    third.reset();

    // As in the test above, the switch covers just the creations and is undone before the first
    // ASSERT.
    QNGlobalMemPoolSetMemMode(QNMemPool::S_SYS_MALLOC_FREE_MODE);
    Obj plain(TypeObjectFactoryCreateShared(other));
    Obj plain2(TypeObjectFactoryCreateShared(other));
    QNGlobalMemPoolSetMemMode(QNMemPool::S_QNDDS_MEMPOOL_MODE);
    ASSERT_NE(nullptr, plain2.p);
    EXPECT_NE(plain->m_library, plain2->m_library);
}

// Endpoints of one type come and go on several threads at once: each gets a
// whole type, equal holders share, and once all are gone no key is left.
TEST(TypeObjectFactory, SharingAcrossThreadsKeepsEveryHolderWhole)
{
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 16));
    Tc s(structCode("ThreadShared", DDS_FINAL_EXTENSIBILITY, {{"x", prim(DDS_TK_INT)}, {"name", str}}));
    Bytes wire;
    {
        // Serves only to record the expected bytes. It is released before the threads start, so
        // they begin with no library held and have to create the first one in competition with
        // each other.
        Obj reference(TypeObjectFactoryCreateShared(s));
        ASSERT_NE(nullptr, reference.p);
        wire = encode(reference.p, true);
    }
    const int threads = 4;
    const int rounds = 200;
    // Atomic because all threads add to it. The threads only count what went wrong, and the main
    // thread makes the check once they have ended.
    std::atomic<int> wrong{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value, since the loop goes on changing it while the thread runs. The
        // other names are captured by reference and stay valid because the join below comes before
        // they go out of scope.
        pool.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                // made and read live for one round only, so the count keeps falling and the last
                // release in one thread can meet a lookup or a creation in another.
                Obj made(TypeObjectFactoryCreateShared(s));
                // Half the threads read the bytes as a received announcement.
                Obj read(t % 2 == 0 ? TypeObjectFindShared(kTypeObjectReadLittleEndian, wire.data(),
                                                           (QN_UINT32)wire.size())
                                    : nullptr);
                // Two reading threads can both miss and both decode and offer the same bytes. An
                // offer for a key already taken has to be harmless, and each thread goes on with a
                // complete object either way.
                if (read.p == nullptr && t % 2 == 0) {
                    QN_INT32 rc = -1;
                    read.p = decode(wire, true, &rc);
                    if (rc == 0) {
                        TypeObjectOfferShared(read.p, kTypeObjectReadLittleEndian, wire.data(), (QN_UINT32)wire.size());
                    }
                }
                // Encoding walks the entire library, so comparing the bytes shows that no part of
                // it was released while this thread still held it.
                if (made.p == nullptr || encode(made.p, true) != wire ||
                    (read.p != nullptr && encode(read.p, true) != wire)) {
                    wrong++;
                }
            }
        });
    }
    for (std::thread& th : pool) th.join();
    EXPECT_EQ(0, wrong.load());
    // By now the objects of each round are gone, so a key still found here would mean that a hold
    // was lost or a release did not take its entry out.
    EXPECT_EQ(nullptr, TypeObjectFindShared(kTypeObjectFromTypeCode, wire.data(), (QN_UINT32)wire.size()));
    EXPECT_EQ(nullptr, TypeObjectFindShared(kTypeObjectReadLittleEndian, wire.data(), (QN_UINT32)wire.size()));
}

// The struct's id and its members' ids, as 8-byte values.
std::vector<QN_INT64> idsOf(const char* memberName)
{
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 16));
    Tc s(structCode("Pos", DDS_FINAL_EXTENSIBILITY, {{"x", prim(DDS_TK_INT)}, {memberName, str}}));
    Obj obj(TypeObjectFactoryCreateFromTypeCode(s));
    std::vector<QN_INT64> out;
    if (obj.p == nullptr) {
        return out;
    }
    for (DDS_ULong i = 0; i < obj.size(); ++i) {
        out.push_back(TypeLibraryElementBaseType(obj.element(i))->m_property.m_typeId.m_u.m_constructedTypId);
    }
    return out;
}

TEST(TypeObjectFromCode, StructIdsAgreeAcrossProcesses)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        // Converted after the fork, as the parent does later, so the two processes work out the
        // ids separately. An id that depended on an address or on process state could differ.
        const std::vector<QN_INT64> ids = idsOf("name");
        const ssize_t n = write(fds[1], ids.data(), ids.size() * sizeof(QN_INT64));
        // _exit leaves without running the exit handlers or flushing the output buffers inherited
        // from the parent, which would otherwise appear twice.
        _exit(n == static_cast<ssize_t>(ids.size() * sizeof(QN_INT64)) ? 0 : 1);
    }
    // The parent must close its own write end. Otherwise a child that ended early would not give
    // end of file, and the loop would wait for the timeout.
    close(fds[1]);
    std::vector<QN_INT64> child(2, 0);
    pollfd p{fds[0], POLLIN, 0};
    size_t got = 0;
    // Collects 16 bytes, two ids of 8, in as many reads as the pipe needs. Each wait is limited to
    // 10 seconds, so a stuck child fails the test and does not hang it.
    while (got < 16 && poll(&p, 1, 10000) == 1) {
        const ssize_t n = read(fds[0], reinterpret_cast<char*>(child.data()) + got, 16 - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(pid, childtest::reapWithin(pid, &status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(16u, got);
    EXPECT_EQ(idsOf("name"), child);

    // A new member name changes the struct's id because member names are part of what is hashed.
    // The string's id stays, as it depends only on the string type.
    const std::vector<QN_INT64> renamed = idsOf("label");
    ASSERT_EQ(2u, renamed.size());
    EXPECT_EQ(child[0], renamed[0]);  // the string member's type
    EXPECT_NE(child[1], renamed[1]);  // the struct
}

// The codes are built on one another so that the last one, the value type, reaches the others
// except base's siblings in the list by nesting: it inherits from base, and its members bring in
// the union and the keyed struct.
TEST(TypeObjectFromCode, ConvertingBackGivesAnEqualCode)
{
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 8));
    const QN_UINT32 dims[] = {2, 3};
    Tc arr(TypeCodeFactoryCreateArrayTC(factory(), 2, dims, prim(DDS_TK_SHORT)));
    Tc seq(TypeCodeFactoryCreateSequenceTC(factory(), 7, str));
    Tc en(TypeCodeFactoryCreateEnumTC(factory(), "E", 32, DDS_FINAL_EXTENSIBILITY));
    TypeCodeAddMemberToEnum(en, 0, "A", 0);
    TypeCodeAddMemberToEnum(en, 1, "B", 5);
    Tc keyed(TypeCodeFactoryCreateStructTC(factory(), "K", DDS_MUTABLE_EXTENSIBILITY));
    // The member ids 7, 9 and 10 differ from the positions 0, 1 and 2, so a conversion that
    // numbered members by position would fail the comparison. The two flags after the type are key
    // and optional.
    TypeCodeAddMemberToStruct(keyed, 0, 7, "id", prim(DDS_TK_LONGLONG), QN_TRUE, QN_FALSE);
    TypeCodeAddMemberToStruct(keyed, 1, 9, "note", str, QN_FALSE, QN_TRUE);
    TypeCodeAddMemberToStruct(keyed, 2, 10, "e", en, QN_FALSE, QN_FALSE);
    Tc un(TypeCodeFactoryCreateUnionTC(factory(), "U", prim(DDS_TK_INT), 0));
    const QN_UINT32 l1[] = {1, 2}, l2[] = {3};
    TypeCodeAddMemberToUnion(un, 0, "a", 2, l1, arr);
    TypeCodeAddMemberToUnion(un, 1, "b", 1, l2, seq);
    Tc base(structCode("B", DDS_EXTENSIBLE_EXTENSIBILITY, {{"x", prim(DDS_TK_DOUBLE)}}));
    Tc vt(TypeCodeFactoryCreateValueTypeTC(factory(), "D", DDS_MODIFIER_NONE, DDS_EXTENSIBLE_EXTENSIBILITY, base));
    TypeCodeAddMemberToValueType(vt, 0, 0, "u", un, QN_FALSE, QN_FALSE);
    TypeCodeAddMemberToValueType(vt, 1, 1, "k", keyed, QN_FALSE, QN_FALSE);

    // The list runs from simple codes to the nested ones, so the first failure printed points to
    // the smallest type that does not survive the round trip.
    for (TypeCodeHeader* tc : {str.tc, arr.tc, seq.tc, en.tc, keyed.tc, un.tc, base.tc, vt.tc, prim(DDS_TK_CHAR)}) {
        Obj obj(TypeObjectFactoryCreateFromTypeCode(tc));
        ASSERT_NE(nullptr, obj.p) << tc->m_tcType;
        Tc back(TypeObjectToTypeCode(obj.p));
        ASSERT_NE(nullptr, back.tc) << tc->m_tcType;
        EXPECT_TRUE(TypeCodeCompare(tc, back)) << tc->m_tcType;
    }
    Obj intObj(TypeObjectFactoryCreateFromTypeCode(prim(DDS_TK_INT)));
    EXPECT_EQ(0u, intObj.size());
    // Compares pointers, not content: for a primitive the conversion gives back the very code that
    // prim returns, and no new one is made.
    EXPECT_EQ(prim(DDS_TK_INT), TypeObjectToTypeCode(intObj.p));
}

TEST(TypeObjectFromCode, MemberFlagsOfUnionsStructsAndValueTypes)
{
    // The last argument is the position of the default member, here 1, which is member "b".
    Tc un(TypeCodeFactoryCreateUnionTC(factory(), "U", prim(DDS_TK_SHORT), 1));
    const QN_UINT32 l1[] = {1}, l2[] = {2};
    TypeCodeAddMemberToUnion(un, 0, "a", 1, l1, prim(DDS_TK_INT));
    TypeCodeAddMemberToUnion(un, 1, "b", 1, l2, prim(DDS_TK_FLOAT));
    Obj u(TypeObjectFactoryCreateFromTypeCode(un));
    ASSERT_NE(nullptr, u.p);
    const QNUnionMemberSeq& members = u.element(0)->m_u.m_unionType.m_member;
    // The record holds one member more than the type code, because the discriminator goes in
    // first, with id 0 and no labels. Member i of the code is member i + 1 of the record, so the
    // default "b" at position 1 is found at 2.
    ASSERT_EQ(3u, members._length);
    EXPECT_STREQ("discriminator", members._contiguousBuffer[0].m_property.m_name);
    EXPECT_EQ(0, members._contiguousBuffer[0].m_property.m_memberId);
    EXPECT_EQ(0u, members._contiguousBuffer[0].m_label._length);
    EXPECT_EQ(0, members._contiguousBuffer[1].m_property.m_flag);
    EXPECT_EQ(QN_IS_UNION_DEFAULT, members._contiguousBuffer[2].m_property.m_flag);
    EXPECT_EQ(2u, members._contiguousBuffer[2].m_label._contiguousBuffer[0]);

    Tc st(TypeCodeFactoryCreateStructTC(factory(), "S", DDS_FINAL_EXTENSIBILITY));
    TypeCodeAddMemberToStruct(st, 0, 0, "k", prim(DDS_TK_INT), QN_TRUE, QN_FALSE);
    TypeCodeAddMemberToStruct(st, 1, 1, "o", prim(DDS_TK_INT), QN_FALSE, QN_TRUE);
    Obj s(TypeObjectFactoryCreateFromTypeCode(st));
    const QNStructureType& rec = s.element(0)->m_u.m_structureType;
    EXPECT_EQ(QN_IS_FINAL, rec.m_property.m_flag);
    EXPECT_EQ(QN_IS_KEY, rec.m_member._contiguousBuffer[0].m_property.m_flag);
    EXPECT_EQ(QN_IS_OPTIONAL, rec.m_member._contiguousBuffer[1].m_property.m_flag);
    // Kind 0 marks a struct without a base type.
    EXPECT_EQ(0, rec.m_baseType.m_d);

    Tc vt(TypeCodeFactoryCreateValueTypeTC(factory(), "V", DDS_MODIFIER_NONE, DDS_EXTENSIBLE_EXTENSIBILITY, st));
    TypeCodeAddMemberToValueType(vt, 0, 0, "y", prim(DDS_TK_INT), QN_FALSE, QN_FALSE);
    Obj v(TypeObjectFactoryCreateFromTypeCode(vt));
    // The base struct is an element of its own and comes first. V follows and refers to it by id,
    // with just its own member "y" in its list; the inherited "k" and "o" are not repeated.
    ASSERT_EQ(2u, v.size());
    const QNStructureType& vrec = v.element(1)->m_u.m_structureType;
    EXPECT_EQ(0, TypeIdCompare(&vrec.m_baseType, &s->m_typeId));
    EXPECT_EQ(1u, vrec.m_member._length);
    Tc back(TypeObjectToTypeCode(v.p));
    // Struct and value type share one record kind, so what tells them apart on the way back is the
    // base: V has one and becomes a value type, while its base has none and compares equal to the
    // plain struct.
    ASSERT_EQ(DDS_TK_VALUETYPE, TypeCodeGetKind(back));
    EXPECT_EQ(DDS_MODIFIER_NONE, reinterpret_cast<ValueTypeTypeCode*>(back.tc)->m_modifier);
    EXPECT_TRUE(TypeCodeCompare(st, TypeCodeGetBaseType(back)));
}

TEST(TypeObjectFromCode, RefusalsLogTheirMessages)
{
    Lib lib;
    TypeLibraryElement* alias = lib.add(QNALIAS_TYPE_ELEMENT);
    // The id is set by hand so that the lookup of {16, 42} succeeds. The conversion is then
    // refused for being an alias and not because nothing was found.
    alias->m_u.m_aliasType.m_property.m_typeId = typeId(16, 42);
    Lib withBitset;
    withBitset.add(QNBITSET_TYPE_ELEMENT);

    // float128 is listed twice since one call logs two messages: the kind is reported as
    // unsupported, and then the lookup for it fails too. The last case asks for an id the library
    // does not hold.
    struct Case {
        const char* what;
        TypeLibraryImpl* lib;
        TypeObjectTypeId top;
        const char* message;
    } cases[] = {
        {"float128", lib.lib, typeId(11, 11), "unsupported type float128."},
        {"float128 lookup", lib.lib, typeId(11, 11), "find typeelement failed."},
        {"char32", lib.lib, typeId(13, 13), "unsupported type char32."},
        {"alias", lib.lib, typeId(16, 42), "unsupport type alias."},
        {"missing", lib.lib, typeId(22, 1), "find typeelement failed."},
    };
    for (const Case& c : cases) {
        TypeObject obj{c.lib, c.top};
        // A non-null start value shows that the function itself returned null. The same is done
        // wherever a null result is expected in this file.
        TypeCodeHeader* tc = reinterpret_cast<TypeCodeHeader*>(1);
        const std::string out = captureBoth([&] { tc = TypeObjectToTypeCode(&obj); });
        EXPECT_EQ(nullptr, tc) << c.what;
        EXPECT_NE(std::string::npos, out.find(c.message)) << c.what << ": " << out;
    }

    // One element that cannot be copied refuses the entire clone; no object with part of the
    // library comes back.
    TypeObject src{withBitset.lib, typeId(3, 3)};
    TypeObject* clone = reinterpret_cast<TypeObject*>(1);
    std::string out = captureBoth([&] { clone = TypeObjectFactoryCloneTypeObject(&src); });
    EXPECT_EQ(nullptr, clone);
    EXPECT_NE(std::string::npos, out.find("copy typelibrary element failed.")) << out;

    TypeObject empty{lib.lib, typeId(7, 7)};
    // Emptied so that the clone has no element to copy. An object with a primitive top type and an
    // empty library is valid and clones with its id kept.
    TypeLibraryElementSeq_set_length(&lib.lib->m_element, 0);
    Obj copy(TypeObjectFactoryCloneTypeObject(&empty));
    ASSERT_NE(nullptr, copy.p);
    EXPECT_EQ(7, copy->m_typeId.m_d);

    TypeCodeHeader nullCode{DDS_TK_NULL, 0, nullptr};
    TypeObject* made = reinterpret_cast<TypeObject*>(1);
    out = captureBoth([&] { made = TypeObjectFactoryCreateFromTypeCode(&nullCode); });
    EXPECT_EQ(nullptr, made);
    EXPECT_NE(std::string::npos, out.find("unsupported element type.")) << out;
}

TEST(TypeObjectFromCode, AliasCodeLeavesNoType)
{
    // An alias code does not fail as the null code in the test above does. It gives an object with
    // id {0, 0} and an empty library, so callers cannot take a non-null result as proof that there
    // is a type.
    TypeCodeHeader aliasCode{DDS_TK_ALIAS, 0, nullptr};
    Obj obj(TypeObjectFactoryCreateFromTypeCode(&aliasCode));
    ASSERT_NE(nullptr, obj.p);
    EXPECT_EQ(0, obj->m_typeId.m_d);
    EXPECT_EQ(0, obj->m_typeId.m_u.m_constructedTypId);
    EXPECT_EQ(0u, obj.size());
}

TEST(TypeObjectFromCode, NamesThatDoNotFitFailTheConversion)
{
    // 250 characters fit the name field, but the generated sequence name adds the 11 of
    // "sequence_5_" and comes to 261, which does not. The second struct's 300 do not fit even
    // without a prefix. A name that is too long fails the conversion and is not cut short.
    const std::string longName(250, 'n');
    Tc inner(structCode(longName.c_str(), DDS_EXTENSIBLE_EXTENSIBILITY, {{"x", prim(DDS_TK_INT)}}));
    Tc seq(TypeCodeFactoryCreateSequenceTC(factory(), 5, inner));
    const std::string tooLong(300, 'm');
    Tc named(structCode(tooLong.c_str(), DDS_EXTENSIBLE_EXTENSIBILITY, {{"x", prim(DDS_TK_INT)}}));
    for (TypeCodeHeader* tc : {seq.tc, named.tc}) {
        TypeObject* obj = reinterpret_cast<TypeObject*>(1);
        const std::string out = captureBoth([&] { obj = TypeObjectFactoryCreateFromTypeCode(tc); });
        EXPECT_EQ(nullptr, obj);
        EXPECT_NE(std::string::npos, out.find("add type library failed(")) << out;
    }
    // The inner struct converts when used alone, so the failure above comes from the generated
    // name and not from the struct's own.
    Obj fits(TypeObjectFactoryCreateFromTypeCode(inner));
    EXPECT_NE(nullptr, fits.p);
}

// A library of every element kind, nested modules and names of every length
// modulo 4, so every padding path is taken.
TypeObject* corpusObject(Lib& top)
{
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 3));
    const QN_UINT32 dims[] = {2, 2, 5};
    Tc arr(TypeCodeFactoryCreateArrayTC(factory(), 3, dims, prim(DDS_TK_UCHAR)));
    Tc seq(TypeCodeFactoryCreateSequenceTC(factory(), 0, arr));
    Tc en(TypeCodeFactoryCreateEnumTC(factory(), "Ee", 16, DDS_EXTENSIBLE_EXTENSIBILITY));
    TypeCodeAddMemberToEnum(en, 0, "A", 1);
    TypeCodeAddMemberToEnum(en, 1, "Bbb", 2);
    TypeCodeAddMemberToEnum(en, 2, "Cc", 3);
    Tc un(TypeCodeFactoryCreateUnionTC(factory(), "Uuu", en, 0));
    const QN_UINT32 l[] = {1, 2, 3};
    TypeCodeAddMemberToUnion(un, 0, "s", 3, l, seq);
    TypeCodeAddMemberToUnion(un, 1, "st", 1, l, str);
    Tc st(structCode("Sabc", DDS_MUTABLE_EXTENSIBILITY, {{"a", un}, {"bb", prim(DDS_TK_DOUBLE)}, {"ccc", arr}}));
    Tc vt(TypeCodeFactoryCreateValueTypeTC(factory(), "Vv", DDS_MODIFIER_NONE, DDS_FINAL_EXTENSIBILITY, st));
    TypeCodeAddMemberToValueType(vt, 0, 0, "z", prim(DDS_TK_ULONGLONG), QN_TRUE, QN_FALSE);
    TypeObjectTypeId id;
    EXPECT_EQ(0, TypeCodeToTypeLibraryElement(vt, top.lib, &id));

    TypeLibraryElement* alias = top.add(QNALIAS_TYPE_ELEMENT);
    strcpy(alias->m_u.m_aliasType.m_property.m_name, "Al");
    alias->m_u.m_aliasType.m_baseType = id;
    TypeObjectTypeId aliasId;
    // The name and base type must be set before this call, as the id is computed from the record.
    // The result goes into a separate variable and is stored only afterwards.
    EXPECT_EQ(0, GenerateTypeId(&aliasId, alias));
    alias->m_u.m_aliasType.m_property.m_typeId = aliasId;
    top.add(QNMAP_TYPE_ELEMENT);
    Lib inner;
    inner.add(QNBITSET_TYPE_ELEMENT);
    Lib innermost;
    TypeLibraryElement* s2 = innermost.add(QNSTRING_TYPE_ELEMENT);
    strcpy(s2->m_u.m_stringType.m_property.m_name, "w");
    s2->m_u.m_stringType.m_elementType = typeId(13, 13);
    TypeLibraryElement* m2 = inner.add(QNMODULE_ELEMENT);
    strcpy(m2->m_u.m_mod.m_name, "in");
    // release() gives the library up to the module, so it now has one owner and the local Lib no
    // longer holds it. Each inner library is complete before it is handed to the level above.
    m2->m_u.m_mod.m_library = innermost.release();
    TypeLibraryElement* m1 = top.add(QNMODULE_ELEMENT);
    strcpy(m1->m_u.m_mod.m_name, "outer");
    m1->m_u.m_mod.m_library = inner.release();
    // Makes the writer and the reader handle a module whose library pointer is null.
    top.add(QNMODULE_ELEMENT);  // no name, no library

    TypeObject* obj = static_cast<TypeObject*>(QNMalloc(nullptr, sizeof(TypeObject)));
    obj->m_library = top.release();
    obj->m_typeId = id;
    return obj;
}

TEST(TypeObjectWire, SizesEqualTheBytesWritten)
{
    Lib top;
    Obj obj(corpusObject(top));
    ASSERT_GE(obj.size(), 10u);
    for (bool little : {false, true}) {
        const Bytes bytes = encode(obj.p, little);
        // Size calculation and writing are separate code that must agree on each padding byte,
        // because the size is what buffers are allocated with. A new field has to be added to
        // both.
        EXPECT_EQ(TypeObjectGetSize(obj.p), bytes.size());
        QN_INT32 r = -99;
        Obj back(decode(bytes, little, &r));
        ASSERT_EQ(0, r);
        // Writing the decoded object again and comparing bytes checks the content of all records
        // without comparing them field by field.
        EXPECT_EQ(bytes, encode(back.p, little));
        ASSERT_EQ(obj.size(), back.size());
        for (DDS_ULong i = 0; i < obj.size(); ++i) {
            EXPECT_EQ(obj.element(i)->m_d, back.element(i)->m_d);
        }
        // Each element body from an origin of its own.
        for (DDS_ULong i = 0; i < obj.size(); ++i) {
            const TypeLibraryElement* e = obj.element(i);
            Lib one;
            // The result is not checked, since bitset and map elements do not copy. add has
            // already set the kind, and for those kinds the kind is all that is written, so the
            // size check still has meaning.
            TypeLibraryElementCopy(one.add(e->m_d), e);
            const Bytes b = encodeWith(TypeLibraryGetSize(one.lib, 0), little,
                                       [&](CDRSerializer* s) { return TypeLibrarySerialize(one.lib, s); });
            EXPECT_EQ(TypeLibraryGetSize(one.lib, 0), b.size()) << e->m_d;
        }
    }
    TypeObject* copy = reinterpret_cast<TypeObject*>(1);
    captureBoth([&] { copy = TypeObjectFactoryCloneTypeObject(obj.p); });
    EXPECT_EQ(nullptr, copy);  // map and bitset elements do not copy
}

TEST(TypeObjectWire, ReaderRules)
{
    // Building blocks for the inputs below: an empty library, the top id {3, 3} and the list end.
    // Joined in this order they give the 36 bytes of the empty object.
    const Bytes lib = hex("7F01000800000000 00000004 00000000");
    const Bytes top = hex("7F01000800000001 00000004 00030003");
    const Bytes end = hex("3F020000");
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // An unknown id is skipped by its length, unless bit 0x40000000 is set in it, which makes the
    // reader refuse. A library declared with length 0 still reads its 4-byte count and so passes
    // its own end. A length of 0x40 = 64 with 4 bytes left runs past the input. The truncated
    // header has 4 of its 12 bytes. A list that simply stops at the end of the input is accepted.
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
        const char* message;
    } cases[] = {
        {"no list end", cat({lib, top}), true, nullptr},
        {"unknown id skipped", cat({hex("7F01000800000005 00000004 DEADBEEF"), lib, top, end}), true, nullptr},
        {"must understand", cat({hex("7F01000840000005 00000004 DEADBEEF"), lib, top, end}), false,
         "do not understand must understad member"},
        {"value past length", cat({hex("7F01000800000000 00000000 00000000"), top, end}), false,
         "move to next header failed("},
        {"length past input", cat({top, hex("7F01000800000007 00000040 00000000")}), false,
         "move to next header failed("},
        {"huge element count", hex("7F01000800000000 00000004 7FFFFFFF"), false,
         "set type library element sequence maximun failed("},
        {"truncated header", hex("7F010008"), false, "deserialize parameter header failed."},
    };
    for (const Case& c : cases) {
        QN_INT32 r = 0;
        TypeObject* raw = nullptr;
        const std::string out = captureBoth([&] { raw = decode(c.bytes, false, &r); });
        // Takes over the decoded object before the checks, so it is released whichever way they
        // turn out.
        Obj obj(raw);
        EXPECT_EQ(c.ok, r == 0) << c.what << ": " << out;
        if (c.ok) {
            EXPECT_EQ(3, obj->m_typeId.m_d) << c.what;
        } else {
            EXPECT_NE(std::string::npos, out.find(c.message)) << c.what << ": " << out;
        }
    }

    // Annotation usages are read as a bare count. The count 2 gives a sequence of length 2 with no
    // bodies after it, and the 4 bytes are used up.
    Bytes two = hex("00000002");
    Reader r(two, false);
    QNAnnotationUsageSeq ann;
    QNAnnotationUsageSeq_initialize(&ann);
    ASSERT_EQ(0, AnnotationTypeMemberDeserialize(&ann, &r));
    EXPECT_EQ(2u, ann._length);
    EXPECT_EQ(0u, CDRDeserializerGetBufferLength(&r));
    QNAnnotationUsageSeq_finalize(&ann);
}

TEST(TypeObjectWire, SequenceBodyUnderIdSixKeepsTheKind)
{
    Tc seq(TypeCodeFactoryCreateSequenceTC(factory(), 9, prim(DDS_TK_INT)));
    Obj obj(TypeObjectFactoryCreateFromTypeCode(seq));
    Bytes bytes = encode(obj.p, false);
    // Moves the sequence body from id 7 to id 6. The kind comes from the element's separate
    // discriminator, so the reader still makes a sequence and reads its bound. Big-endian encoding
    // is used because the patterns are written that way.
    patch(bytes, hex("7F01000800000007"), hex("7F01000800000006"));
    QN_INT32 r = -1;
    Obj back(decode(bytes, false, &r));
    ASSERT_EQ(0, r);
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(QNSEQUENCE_TYPE_ELEMENT, back.element(0)->m_d);
    EXPECT_EQ(9u, back.element(0)->m_u.m_sequenceType.m_bound);
}

TEST(TypeObjectWire, HostileInputsFailBeforeAnythingIsBuilt)
{
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 10));
    Obj obj(TypeObjectFactoryCreateFromTypeCode(str));
    const Bytes good = encode(obj.p, false);
    const Bytes nameNul = hex("6368617261637465 7200");  // "character\0"
    // Each patch swaps bytes for the same number of bytes, so the enclosing lengths stay true and
    // the reader gets as far as the rule being tested. The name length 0x120 is 288, and the
    // annotation count 0x41 is the 65 quoted in the message.
    struct Case {
        const char* what;
        Bytes from, to;
        const char* message;
    } cases[] = {
        {"name without its NUL", nameNul, hex("6368617261637465 7278"),
         "deserialize type property member object name failed."},
        {"name longer than its array", hex("00000014 737472"), hex("00000120 737472"),
         "deserialize type property member object name failed."},
        {"annotation count", hex("7F01000800000001 00000004 00000000"), hex("7F01000800000001 00000004 00000041"),
         "ensure annotation usage sequence length failed(65)."},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        patch(bytes, c.from, c.to);
        QN_INT32 r = 0;
        TypeObject* raw = nullptr;
        const std::string out = captureBoth([&] { raw = decode(bytes, false, &r); });
        Obj bad(raw);
        EXPECT_NE(0, r) << c.what;
        EXPECT_NE(std::string::npos, out.find(c.message)) << c.what << ": " << out;
    }

    // Modules nest at most eight deep on the wire.
    for (int depth : {8, 9}) {
        TypeLibraryImpl* inner = Lib::make();
        // Wraps the library in one more module per round, starting from an empty one. After the
        // loop inner is the outermost library, with exactly depth modules below it.
        for (int i = 0; i < depth; ++i) {
            Lib outer;
            TypeLibraryElement* m = outer.add(QNMODULE_ELEMENT);
            strcpy(m->m_u.m_mod.m_name, "m");
            m->m_u.m_mod.m_library = inner;
            inner = outer.release();
        }
        TypeObject nested{inner, typeId(1, 1)};
        const Bytes bytes = encode(&nested, true);
        // After the last release() no Lib owns this library, and nested only points to it. The
        // sequence is finalized first, because it lives inside the block that is freed next.
        TypeLibraryElementSeq_finalize(&inner->m_element);
        QNDealloc(nullptr, inner);
        QN_INT32 r = 0;
        TypeObject* raw = nullptr;
        const std::string out = captureBoth([&] { raw = decode(bytes, true, &r); });
        Obj back(raw);
        EXPECT_EQ(depth <= 8, r == 0) << depth << ": " << out;
    }
}

TEST(TypeObjectLibrary, CyclicIdsStopTheConversion)
{
    Lib lib;
    TypeLibraryElement* s = lib.add(QNSTRUCTURE_TYPE_ELEMENT);
    QNStructureType& rec = s->m_u.m_structureType;
    strcpy(rec.m_property.m_name, "Loop");
    rec.m_property.m_typeId = typeId(22, 77);
    QNMemberSeq_ensure_length(&rec.m_member, 1, 1);
    QNMember* m = QNMemberSeq_get_reference(&rec.m_member, 0);
    strcpy(m->m_property.m_name, "self");
    // The member's type is the struct itself. The ids are set by hand, since an id computed from
    // the content could not contain itself. The conversion follows ids without end here, so only
    // its depth limit stops it.
    m->m_property.m_typeId = typeId(22, 77);
    TypeObject obj{lib.lib, typeId(22, 77)};
    TypeCodeHeader* tc = reinterpret_cast<TypeCodeHeader*>(1);
    const std::string out = captureBoth([&] { tc = TypeObjectToTypeCode(&obj); });
    EXPECT_EQ(nullptr, tc);
    EXPECT_NE(std::string::npos, out.find("nested deeper than")) << out;
    // The codes built on the way down must be released when the conversion gives up. The list
    // belongs to the whole factory, so codes still held by anyone else would show up here too.
    EXPECT_TRUE(TypeCodeFactoryGetInstance()->m_typecodes.size() == 0u);

    // Shared ids without a cycle: twenty levels of two members each would be
    // a code of a million nodes.
    Lib dag(20);
    for (QN_INT16 level = 0; level < 20; ++level) {
        QNStructureType& st = dag.add(QNSTRUCTURE_TYPE_ELEMENT)->m_u.m_structureType;
        snprintf(st.m_property.m_name, sizeof(st.m_property.m_name), "S%d", level);
        st.m_property.m_typeId = typeId(22, level + 1);
        QNMemberSeq_ensure_length(&st.m_member, 2, 2);
        for (QN_UINT32 i = 0; i < 2; ++i) {
            QNMember* mem = QNMemberSeq_get_reference(&st.m_member, i);
            snprintf(mem->m_property.m_name, sizeof(mem->m_property.m_name), "m%u", i);
            mem->m_property.m_memberId = static_cast<TypeObjectMemberId>(i);
            // Both members point to the level below, whose id equals this level's number; level 0
            // uses int32. Each level doubles the work: id 20 reaches 2^20 = 1,048,576 int members
            // through only 20 elements. The depth is harmless, so a separate limit on the number
            // of references has to stop it.
            mem->m_property.m_typeId = level == 0 ? typeId(5, 5) : typeId(22, level);
        }
    }
    TypeObject wide{dag.lib, typeId(22, 20)};
    const std::string wideOut = captureBoth([&] { tc = TypeObjectToTypeCode(&wide); });
    EXPECT_EQ(nullptr, tc);
    EXPECT_NE(std::string::npos, wideOut.find("type refers to more than")) << wideOut.substr(0, 200);
    // The same library from id 5 expands to 31 structs and 32 int members, which is under the
    // limit. The refusal thus depends on the type asked for and not on the library it is in.
    TypeObject narrow{dag.lib, typeId(22, 5)};
    Tc small(TypeObjectToTypeCode(&narrow));
    EXPECT_NE(nullptr, small.tc);
}

TEST(TypeObjectLibrary, AddFindAndCopy)
{
    Tc str(TypeCodeFactoryCreateStringTC(factory(), 4));
    Obj obj(TypeObjectFactoryCreateFromTypeCode(str));
    const TypeLibraryElement* strElem = obj.element(0);

    Lib lib;
    ASSERT_EQ(0, AddElementToTypeLibrary(strElem, lib.lib));
    // Adding an element whose id is already present succeeds and changes nothing, so callers need
    // not look first.
    ASSERT_EQ(0, AddElementToTypeLibrary(strElem, lib.lib));
    EXPECT_EQ(1u, lib.lib->m_element._length);

    Lib inner;
    TypeLibraryElementCopy(inner.add(QNSTRING_TYPE_ELEMENT), strElem);
    Lib holder;
    TypeLibraryElement* mod = holder.add(QNMODULE_ELEMENT);
    strcpy(mod->m_u.m_mod.m_name, "M");
    mod->m_u.m_mod.m_library = inner.release();
    ASSERT_EQ(0, AddElementToTypeLibrary(mod, lib.lib));
    ASSERT_EQ(0, AddElementToTypeLibrary(mod, lib.lib));
    EXPECT_EQ(3u, lib.lib->m_element._length);  // modules never compare equal

    TypeLibraryElement* copy = TypeLibraryElementSeq_get_reference(&lib.lib->m_element, 1);
    // The copy has a library of its own. If the pointer were shared, both modules would release
    // the same one.
    ASSERT_NE(mod->m_u.m_mod.m_library, copy->m_u.m_mod.m_library);
    EXPECT_EQ(1u, copy->m_u.m_mod.m_library->m_element._length);

    Lib search;
    TypeLibraryElementCopy(search.add(QNMODULE_ELEMENT), mod);
    TypeLibraryImpl* nested = TypeLibraryElementSeq_get_reference(&search.lib->m_element, 0)->m_u.m_mod.m_library;
    // The search goes down into modules and returns a pointer into the searched library itself,
    // here the copy nested in search, so it is valid only as long as that library.
    EXPECT_EQ(TypeLibraryElementSeq_get_reference(&nested->m_element, 0),
              FindTypeInTypeLibrary(search.lib, &obj->m_typeId));
    // Elements are tried in order, and a bitset ends the search with an error. The string that
    // would match stands behind it and is not reached, so a null result does not prove that the
    // type is absent.
    Lib blocked;
    blocked.add(QNBITSET_TYPE_ELEMENT);
    TypeLibraryElementCopy(blocked.add(QNSTRING_TYPE_ELEMENT), strElem);
    TypeLibraryElement* found = reinterpret_cast<TypeLibraryElement*>(1);
    const std::string out = captureBoth([&] { found = FindTypeInTypeLibrary(blocked.lib, &obj->m_typeId); });
    EXPECT_EQ(nullptr, found);
    EXPECT_NE(std::string::npos, out.find("type(15) of TypeLibraryElement out of range.")) << out;

    TypeLibraryElement bits;
    TypeLibraryElementInitialize(&bits, nullptr, DDS_BOOLEAN_FALSE);
    TypeLibraryElement target;
    TypeLibraryElementInitialize(&target, nullptr, DDS_BOOLEAN_FALSE);
    bits.m_d = QNBITSET_TYPE_ELEMENT;
    // The copy reports failure but has already given the target the source's kind, so a target
    // must still be finalized after a failed copy.
    EXPECT_FALSE(TypeLibraryElementCopy(&target, &bits));
    EXPECT_EQ(QNBITSET_TYPE_ELEMENT, target.m_d);
    TypeLibraryElementFinalize(&target, nullptr, DDS_BOOLEAN_FALSE);
    // A second call on the same element must do no harm: finalizing has to leave it in a state
    // that can be finalized again.
    TypeLibraryElementFinalize(&target, nullptr, DDS_BOOLEAN_FALSE);
    TypeLibraryElementFinalize(&bits, nullptr, DDS_BOOLEAN_FALSE);
}

}  // namespace
