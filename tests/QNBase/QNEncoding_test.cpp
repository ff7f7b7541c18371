#include "QNBase/QNEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {
const std::string kUtf8Zh = "中文测试";  // UTF-8 literal
const std::string kGbZh = "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4";
}  // namespace

TEST(QNEncoding, EmptyInputGivesEmptyResult)
{
    EXPECT_EQ(base::qnWideCharToMultiByte(L"", base::UTF8), "");
    EXPECT_EQ(base::qnMultiByteToWideChar("", base::UTF8), L"");
    EXPECT_EQ(base::qnEncodingConvert("", base::UTF8, base::GB2312), "");
}

TEST(QNEncoding, Gb2312RoundTrip)
{
    const std::string utf8 = base::qnEncodingConvert(kGbZh, base::GB2312, base::UTF8);
    EXPECT_EQ(utf8, kUtf8Zh);
    EXPECT_EQ(base::qnEncodingConvert(utf8, base::UTF8, base::GB2312), kGbZh);
    EXPECT_EQ(base::qnEncodingConvert("abc 123", base::UTF8, base::GB2312), "abc 123");
}

TEST(QNEncoding, BadOrUnmappableTextGivesEmpty)
{
    struct Case { std::string text; base::Charset from; base::Charset to; };
    const Case cases[] = {
        {"a€b", base::UTF8, base::GB2312},             // no euro sign in GB2312
        {"中😀", base::UTF8, base::GB2312},            // outside the set
        {"ok\xFF", base::UTF8, base::UTF8},             // invalid UTF-8, same sets
        {"x\xE4\xB8", base::UTF8, base::GB2312},        // truncated at the end
        {"\xD6", base::GB2312, base::UTF8},             // half a GB2312 character
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::qnEncodingConvert(c.text, c.from, c.to), "") << c.text;
}

TEST(QNEncoding, WideConversions)
{
    const std::wstring wide = L"中文测试";
    EXPECT_EQ(base::qnMultiByteToWideChar(kUtf8Zh, base::UTF8), wide);
    EXPECT_EQ(base::qnMultiByteToWideChar(kGbZh, base::GB2312), wide);
    EXPECT_EQ(base::qnWideCharToMultiByte(wide, base::UTF8), kUtf8Zh);
    EXPECT_EQ(base::qnWideCharToMultiByte(wide, base::GB2312), kGbZh);
    EXPECT_EQ(base::qnWideCharToMultiByte(std::wstring(L"ab\0cd", 5), base::UTF8), "ab");
    EXPECT_EQ(base::qnMultiByteToWideChar(std::string("ab\0cd", 5), base::UTF8), L"ab");
    EXPECT_EQ(base::qnWideCharToMultiByte(L"€", base::GB2312), "");
    EXPECT_EQ(base::qnMultiByteToWideChar("\xFF\xFE", base::UTF8), L"");
}

TEST(QNEncoding, CodecNames)
{
    EXPECT_STREQ(base::details::getCodecName(base::UTF8), "UTF-8");
    EXPECT_STREQ(base::details::getCodecName(base::NativeCharset), "UTF-8");
    EXPECT_STREQ(base::details::getCodecName(base::GB2312), "GB2312");
    EXPECT_STREQ(base::details::getCodecName(base::Default), "");
    EXPECT_STREQ(base::details::getCodecName(static_cast<base::Charset>(7)), "");
}
