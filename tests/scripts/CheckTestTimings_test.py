#!/usr/bin/env python3
"""The timing check of scripts/check-test-timings: a table of test checks,
and the project's own tests."""
import os
import unittest

from ProjectScript import SRC, load

check = load("check-test-timings", "check_test_timings")

# (a test body, found)
CASES = [
    # How late, how long, how fast: held to a bare figure.
    ("EXPECT_LT(took, milliseconds(50));", True),
    ("EXPECT_LE(took, static_cast<int64_t>(c.ms) + 500) << c.ms;", True),
    ("EXPECT_LT(std::chrono::steady_clock::now() - t0,\n          std::chrono::seconds(3));", True),
    ("ASSERT_LT(msSince(start), 1000);", True),
    ("EXPECT_NEAR(double(serverAt + skew), double(v[0]), 80.0 * kMs) << round;", False),
    ("EXPECT_NEAR(double(elapsedMs), 1000.0, 80.0);", True),
    ("EXPECT_GT(5000, waited);", True),
    ("EXPECT_LE(run.ev.duration, 100000u);", True),
    ("EXPECT_LT(worst, 100 * 1000000LL) << worst / 1000000 << \" ms\";", True),
    ("EXPECT_GE(rateDuring, rateBefore / 2) << \"model \" << i;", True),
    ("EXPECT_LT(double(r->lastLowCpuNs), 3.0 * double(r->firstLowCpuNs));", True),
    # Lower bounds, shared allowances, named figures, counts and orders.
    ("EXPECT_GE(took, milliseconds(450));", False),
    ("EXPECT_GE(waited, 90);", False),
    ("EXPECT_LT(took, milliseconds(500) + omktest::kPromptLimit);", False),
    ("EXPECT_LT(waited, 50 + omktest::kPromptLimit.count());", False),
    ("EXPECT_LT(double(r->lastLowCpuNs), omktest::kLoadRatio * double(r->firstLowCpuNs));", False),
    ("EXPECT_LT(took, toolOwnEnd) << c.knob;", False),
    ("EXPECT_LE(ms, afterMs);", False),
    ("EXPECT_GT(r.clientTime[i], previous[i]);", False),
    ("EXPECT_EQ(31u, r.seen.size());", False),
    ("EXPECT_LT(cancels.load(), 100);", False),
    ("// EXPECT_LT(took, milliseconds(50));\nEXPECT_TRUE(ok);", False),
    ("/* EXPECT_LT(took,\n   milliseconds(50)); */", False),
    ("EXPECT_LT(took, limit) << \"took(\" << 50 << \")\";", False),
]


class CheckTestTimings(unittest.TestCase):
    def test_times_held_to_bare_figures_are_found_and_allowed_bounds_are_not(self):
        for body, found in CASES:
            with self.subTest(body=body):
                self.assertEqual(bool(check.findings_in_text(body)), found)

    def test_the_line_of_a_check_spread_over_lines_is_its_first(self):
        text = "int a;\n\nEXPECT_LT(took,\n          milliseconds(50));\n"
        self.assertEqual([line for line, _ in check.findings_in_text(text)], [3])

    def test_the_projects_tests_hold_no_time_to_a_fixed_figure(self):
        found = []
        for path in check._files([os.path.join(SRC, "tests")]):
            with open(path, encoding="utf-8", errors="replace") as f:
                for line, text in check.findings_in_text(f.read()):
                    found.append("%s:%d: %s" % (os.path.relpath(path, SRC), line, text))
        self.assertEqual(found, [])


if __name__ == "__main__":
    unittest.main()
