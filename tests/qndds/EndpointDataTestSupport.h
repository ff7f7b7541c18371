/*
 * Ties the create and destroy calls of three sample types together through unique_ptr aliases, so
 * a sample is released even when a test returns early. Small helpers prepare values for a sample's
 * fields, and encode runs a caller's serialize function over the sample and hands back the bytes.
 * Failures in the helpers that check are recorded without ending the test.
 */
#pragma once
// Samples of the publication, subscription and topic codecs shared by their
// tests: owners, builders and the encode/decode steps.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>

#include "DiscoveredReaderData.h"
#include "DiscoveredTopicData.h"
#include "DiscoveredWriterData.h"
#include "RtpsTestSupport.h"

namespace endpointtest {

using rtpstest::Bytes;
using rtpstest::hex;
using rtpstest::In;
using rtpstest::Out;

struct WriterDeleter {
    void operator()(DiscoveredWriterData* s) const { DiscoveredWriterDataDestroySample(nullptr, s, nullptr); }
};
struct ReaderDeleter {
    void operator()(DiscoveredReaderData* s) const { DiscoveredReaderDataDestroySample(nullptr, s, nullptr); }
};
struct TopicDeleter {
    void operator()(DDS_TopicBuiltinTopicData* s) const { DiscoveredTopicDataDestroySample(nullptr, s, nullptr); }
};
using Writer = std::unique_ptr<DiscoveredWriterData, WriterDeleter>;
using Reader = std::unique_ptr<DiscoveredReaderData, ReaderDeleter>;
using Topic = std::unique_ptr<DDS_TopicBuiltinTopicData, TopicDeleter>;

inline Writer newWriter()
{
    return Writer(DiscoveredWriterDataCreateSample(nullptr, false, nullptr));
}
inline Reader newReader()
{
    return Reader(DiscoveredReaderDataCreateSample(nullptr, false, nullptr));
}
inline Topic newTopic()
{
    return Topic(DiscoveredTopicDataCreateSample(nullptr, false, nullptr));
}

// The endpoint GUID of the examples, as it lies on the wire.
const char* const kGuid = "0a0b0c0d 01020304 11223344 00000102";

inline GUID_t exampleGuid(QN_UINT8 kind = 0x02)
{
    // The octets are copied unconverted, so g holds them in wire order on any host; only the last
    // one varies, e.g. kind 0x07 ends the GUID in 00000107.
    GUID_t g;
    Bytes b = hex(kGuid);
    b[15] = kind;
    memcpy(&g, b.data(), 16);
    return g;
}

inline char* dup(const char* s)
{
    // Counts the terminator, so "abc" takes 4 bytes; s must not be null. The memory comes from
    // QNMalloc, so plain free or delete does not match it.
    size_t n = strlen(s) + 1;
    char* t = (char*)QNMalloc(nullptr, (unsigned)n);
    memcpy(t, s, n);
    return t;
}

inline void setOctets(DDS_CharSeq* seq, const std::string& v)
{
    // The length comes from v.size(), so zero octets inside v are kept.
    DDS_CharSeq_from_array(seq, v.data(), (DDS_ULong)v.size());
}

inline void addName(DDS_StringSeq* seq, const char* name)
{
    DDS_String s = (DDS_String)name;
    EXPECT_TRUE(DDS_StringSeq_append_autosize(seq, &s));
}

template <class S, class F>
Bytes encode(const S* s, F serialize, bool le, size_t room = 4096)
{
    // A nonzero result from serialize only records a failure; the bytes are still returned, so
    // callers must not take them as proof of success.
    Out out(room);
    EXPECT_EQ(serialize(s, &out.mb, le, nullptr), 0);
    return out.bytes();
}

}  // namespace endpointtest
