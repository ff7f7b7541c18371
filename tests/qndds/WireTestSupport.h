#pragma once
// Helpers shared by the byte-exact codec tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QNDDSBasicTypes.h"

namespace wiretest {

using Bytes = std::vector<QN_UINT8>;

// "00 01 ff" -> {0x00, 0x01, 0xff}; spaces are ignored.
inline Bytes hex(const std::string& text)
{
    Bytes out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<QN_UINT8>(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// What fn printed on stdout followed by what it printed on stderr.
inline std::string captureBoth(const std::function<void()>& fn)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fn();
    std::string out = testing::internal::GetCapturedStdout();
    return out + testing::internal::GetCapturedStderr();
}

}  // namespace wiretest
