/*
 * Checks how GUIDs, entity ids and instance handles are compared, classified and converted. Two
 * small builders make the values, and most tests walk a table of cases, holding each three-way
 * comparison against its less-than functor. A GUID is ordered field by field, whereas a handle is
 * ordered by validity and then by its raw bytes, so converting a GUID into a handle keeps its
 * bytes but not necessarily its order.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "Guid_t.h"
#include "InstanceHandle_t.h"

namespace {

GUID_t makeGuid(QN_UINT32 host, QN_UINT32 proc, QN_UINT32 part, QN_UINT8 k0, QN_UINT8 k1, QN_UINT8 k2,
                QN_UINT8 kind)
{
    GUID_t g;
    g.m_prefix.m_hostId = host;
    g.m_prefix.m_processId = proc;
    g.m_prefix.m_participantId = part;
    g.m_entityId.entityKey[0] = k0;
    g.m_entityId.entityKey[1] = k1;
    g.m_entityId.entityKey[2] = k2;
    g.m_entityId.entityKind = kind;
    return g;
}

// Fills every value byte with the same number, so the order of two valid handles follows directly
// from their fill values.
DDS_InstanceHandle_t makeHandle(QN_UINT8 fill, bool valid)
{
    DDS_InstanceHandle_t h;
    memset(h.value, fill, sizeof(h.value));
    h.valid = valid ? QN_TRUE : QN_FALSE;
    return h;
}

TEST(Guid, CompareUsesPrefixWordsThenKindThenKey)
{
    // Each row lets an earlier field overrule a later one. In the first, kind 0x02 against 0x03
    // decides although key byte 9 is above 1; in the third, 0x80000000 must count as large, which
    // a signed comparison would turn round. The fifth has equal kinds, so key byte 2 against 1
    // wins over the 0xFF that follows.
    struct Case {
        GUID_t a, b;
        int want;
    } cases[] = {
        {makeGuid(1, 2, 3, 0, 0, 9, 0x02), makeGuid(1, 2, 3, 0, 0, 1, 0x03), -1},
        {makeGuid(1, 2, 3, 0, 0, 1, 0x03), makeGuid(1, 2, 3, 0, 0, 9, 0x02), 1},
        {makeGuid(0x80000000u, 0, 0, 0, 0, 0, 0), makeGuid(1, 0, 0, 0, 0, 0, 0), 1},
        {makeGuid(1, 1, 2, 0, 0, 0, 0), makeGuid(1, 2, 1, 0, 0, 0, 0), -1},
        {makeGuid(1, 1, 1, 0, 2, 0, 7), makeGuid(1, 1, 1, 0, 1, 0xFF, 7), 1},
        {makeGuid(4, 5, 6, 1, 2, 3, 4), makeGuid(4, 5, 6, 1, 2, 3, 4), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GUIDCompare(&c.a, &c.b), c.want);
        // The functor must be false for equal GUIDs, as ordered containers require of a strict
        // ordering.
        EXPECT_EQ(GUIDCompareClass()(c.a, c.b), c.want < 0);
    }
    GuidPrefix_t p1 = {1, 0, 0};
    GuidPrefix_t p2 = {0, 0xFFFFFFFFu, 0};
    EXPECT_EQ(GuidPrefixCompare(&p1, &p2), 1);
    EXPECT_TRUE(GuidPrefixCompareClass()(p2, p1));
}

TEST(Guid, EntityKindTestsMaskTheVendorBits)
{
    // Only the low six bits decide: 0xC2 and 0x42 both reduce to 0x02, a writer, and 0xC7 and 0x47
    // to 0x07, a reader.
    struct Case {
        QN_UINT8 kind;
        bool writer, reader;
    } cases[] = {
        {0x02, true, false}, {0x03, true, false}, {0xC2, true, false}, {0xC3, true, false}, {0x42, true, false},
        {0x04, false, true}, {0x07, false, true}, {0xC4, false, true}, {0xC7, false, true}, {0x47, false, true},
        {0x05, false, false}, {0xC5, false, false}, {0x08, false, false}, {0x09, false, false},
        {0xC1, false, false}, {0x00, false, false},
    };
    for (const Case& c : cases) {
        EntityId_t id = {{0, 0, 1}, c.kind};
        // The result is compared with zero, so any nonzero value counts as yes. The cast to int
        // makes a failure show a number instead of a character.
        EXPECT_EQ(EntityIdIsWriter(&id) != 0, c.writer) << int(c.kind);
        EXPECT_EQ(EntityIdIsReader(&id) != 0, c.reader) << int(c.kind);
    }
}

TEST(Guid, WellKnownIdsAndTheirNumbers)
{
    // The three key bytes form the high part of the number and the kind its lowest byte, so key 00
    // 01 00 with kind 0xC2 gives 0x000100C2.
    struct Case {
        const EntityId_t* id;
        QN_UINT32 want;
    } cases[] = {
        {&ENTITYID_UNKNOWN, 0x00000000u},
        {&ENTITYID_PARTICIPANT, 0x000001C1u},
        {&ENTITYID_SEDP_BUILTIN_TOPIC_WRITER, 0x000002C2u},
        {&ENTITYID_SEDP_BUILTIN_TOPIC_READER, 0x000002C7u},
        {&ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER, 0x000003C2u},
        {&ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER, 0x000003C7u},
        {&ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER, 0x000004C2u},
        {&ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_READER, 0x000004C7u},
        {&ENTITYID_BUILTIN_RAPIDIOINFO_DATA_WRITER, 0x000005C2u},
        {&ENTITYID_BUILTIN_RAPIDIOINFO_DATA_READER, 0x000005C7u},
        {&ENTITYID_BUILTIN_MSGSTATISTICSINFO_DATA_WRITER, 0x00000642u},
        {&ENTITYID_BUILTIN_MSGSTATISTICSINFO_DATA_READER, 0x00000647u},
        {&ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER, 0x000100C2u},
        {&ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER, 0x000100C7u},
        {&ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER, 0x000200C2u},
        {&ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_READER, 0x000200C7u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EntityIdToUINT32(c.id), c.want);
    }
    static const unsigned char zeros[16] = {0};
    EXPECT_EQ(memcmp(&GUID_UNKNOWN, zeros, 16), 0);
    EXPECT_EQ(memcmp(&GUIDPREFIX_UNKNOWN_VALUE, zeros, 12), 0);
    // The sizes show that there is no padding: 12 bytes of prefix plus 4 of entity id fill the 16
    // bytes of a handle exactly.
    EXPECT_EQ(sizeof(GUID_t), 16u);
    EXPECT_EQ(sizeof(GuidPrefix_t), 12u);
}

TEST(InstanceHandle, GuidRoundTripsThroughTheHandleBytes)
{
    GUID_t g = makeGuid(0x01020304u, 0x05060708u, 0x090A0B0Cu, 0x0D, 0x0E, 0x0F, 0x10);
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
    GUIDToDDS_InstanceHandle(&g, &h);
    EXPECT_TRUE(h.valid);
    EXPECT_EQ(memcmp(h.value, &g, 16), 0);
    // The prefix takes bytes 0 to 11, so the entity key starts at 12 and the kind is the last
    // byte.
    EXPECT_EQ(h.value[12], 0x0D);
    EXPECT_EQ(h.value[15], 0x10);
    GUID_t back;
    h.valid = QN_FALSE;  // not looked at
    GUIDFromDDS_InstanceHandle(&back, &h);
    EXPECT_EQ(GUIDCompare(&back, &g), 0);
}

TEST(InstanceHandle, NotValidHandlesOrderFirstAndAreEqualAmongThemselves)
{
    DDS_InstanceHandle_t bad1 = makeHandle(0x11, false);
    DDS_InstanceHandle_t bad2 = makeHandle(0x22, false);
    DDS_InstanceHandle_t zeroValid = makeHandle(0x00, true);
    DDS_InstanceHandle_t big = makeHandle(0xFF, true);
    DDS_InstanceHandle_t low = makeHandle(0x01, true);

    // Compare ignores the bytes of two handles that are not valid, so neither sorts before the
    // other. operator== does tell them apart, so a Compare result of 0 must not be taken to mean
    // ==.
    EXPECT_EQ(DDS_InstanceHandle_t_Compare(&bad1, &bad2), 0);
    EXPECT_FALSE(bad1 < bad2);
    EXPECT_FALSE(bad2 < bad1);
    EXPECT_FALSE(bad1 == bad2);
    EXPECT_TRUE(bad1 == bad1);

    struct Case {
        const DDS_InstanceHandle_t *a, *b;
        int sign;
    } cases[] = {
        {&bad1, &zeroValid, -1}, {&zeroValid, &bad1, 1}, {&low, &big, -1}, {&big, &low, 1}, {&big, &big, 0},
        {&bad2, &big, -1},
    };
    for (const Case& c : cases) {
        int r = DDS_InstanceHandle_t_Compare(c.a, c.b);
        // Reduces the result to -1, 0 or 1, because only the sign of Compare is relied on, not its
        // size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        EXPECT_EQ(*c.a < *c.b, c.sign < 0);
        EXPECT_EQ(DDS_InstanceHandleCompareClass()(*c.a, *c.b), c.sign < 0);
    }
    // A null pointer on either side gives 0, which therefore does not prove that two handles are
    // equal.
    EXPECT_EQ(DDS_InstanceHandle_t_Compare(NULL, &big), 0);
    EXPECT_EQ(DDS_InstanceHandle_t_Compare(&big, NULL), 0);

    static const unsigned char zeros[16] = {0};
    EXPECT_EQ(memcmp(DDS_HANDLE_NIL_NATIVE.value, zeros, 16), 0);
    EXPECT_FALSE(DDS_HANDLE_NIL_NATIVE.valid);
}

TEST(InstanceHandle, HandleOrderIsByteOrderWhileGuidOrderIsByWord)
{
    // Host ids 0x00000100 and 0x00000001: as numbers 256 > 1, but in little-endian
    // memory the first byte is 0x00 against 0x01.
    GUID_t a = makeGuid(0x00000100u, 0, 0, 0, 0, 0, 0);
    GUID_t b = makeGuid(0x00000001u, 0, 0, 0, 0, 0, 0);
    DDS_InstanceHandle_t ha, hb;
    GUIDToDDS_InstanceHandle(&a, &ha);
    GUIDToDDS_InstanceHandle(&b, &hb);
    EXPECT_EQ(GUIDCompare(&a, &b), 1);
    // The handles hold 00 01 00 00 and 01 00 00 00 at the start, so the byte order is the reverse
    // of the word order. Data sorted by one comparison cannot be searched with the other. The
    // expected sign holds on a little-endian host.
    EXPECT_LT(DDS_InstanceHandle_t_Compare(&ha, &hb), 0);
}

}  // namespace
