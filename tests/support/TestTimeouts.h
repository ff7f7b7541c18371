#pragma once
// How long the tests allow, in one place. On an idle machine a test's work
// takes a small part of these. They are sized for the slowest place the
// suite runs: a 2-core machine running the sanitizer build at JOBS=4, or this
// suite at twice the cores, where a process start or a discovery round can
// take a second or more and throughput falls to a twentieth. A wait that
// ends on an event costs nothing when the event comes early, so these are
// generous; a test that needs a tighter bound measures against a baseline of
// its own run instead of a guess at the machine's speed.
#include <chrono>

namespace omktest {

// Something the system does at once, in answer to an event (a match, a
// request), rather than on a period of its own: allowed this long before it
// counts as not done at once. Periods the tests tell apart are a second or
// longer.
constexpr std::chrono::milliseconds kPromptLimit{1000};

// No progress at all (no sample, no answer) for this long: stuck.
constexpr std::chrono::milliseconds kStallLimit{20000};

// A whole multi-process exchange, under CTest's 300 s time-out per test
// (tests/CMakeLists.txt gives the test programs that build projects longer).
constexpr std::chrono::milliseconds kRunLimit{240000};

}  // namespace omktest
