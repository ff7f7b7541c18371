#!/usr/bin/env python3
"""The pipe check of scripts/check-pipes: a table of script lines, and the
project's own scripts."""
import os
import sys
import tempfile
import unittest

from ProjectScript import SRC, load

check_pipes = load("check-pipes", "check_pipes")

# (script body after the shebang and `set -euo pipefail`, lines found)
CASES = [
    ("ldd prog | grep -qF libOMKKernel", [1]),
    ("ldd prog | grep -Fq libOMKKernel", [1]),
    ("dpkg --print-foreign-architectures | grep -qx arm64", [1]),
    ("if ! dpkg-query -W p 2>/dev/null | grep -q 'ok installed'; then :; fi", [1]),
    ("find . | grep -m1 x", [1]),
    ("find . | grep -m 1 x", [1]),
    ("find . | grep --max-count=1 x", [1]),
    ("find . | grep --quiet x", [1]),
    ("find . | grep -l x", [1]),
    ("grep -E x f | head -5 | grep .", [1]),
    ("x=$(nm lib | grep -q sym)", [1]),
    ("cmd |\n  grep -q x", [1]),
    ("cmd \\\n  | LC_ALL=C grep -q x", [1]),
    ("cmd | timeout 5 grep -q x", [1]),
    # Read to the end, or not a pipe at all.
    ("ldd prog | grep -F libOMKKernel", []),
    ("ldd prog | grep -e -q", []),
    ("ldd prog | grep -A1 -B2 x", []),
    ("grep -q x file", []),
    ("grep -q x <<<\"$out\"", []),
    ("a || grep -q x file", []),
    ("echo 'a | grep -q b'", []),
    ("echo \"a | head\"", []),
    ("# ldd prog | grep -q x", []),
    ("case $x in a|b) ;; esac", []),
    ("cmd | sed -n 1,5p", []),
    ("python3 - <<'PY'\nprint('x' | head)\nos.system('a | grep -q b')\nPY\necho done", []),
]


class CheckPipes(unittest.TestCase):
    def run_script(self, body, pipefail=True):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "s")
            with open(path, "w") as f:
                f.write("#!/usr/bin/env bash\n")
                f.write("set -euo pipefail\n" if pipefail else "set -eu\n")
                f.write(body + "\n")
            return [no - 2 for _, no, _, _ in check_pipes.check_file(path)]

    def test_early_readers_under_pipefail_are_found_and_whole_readers_are_not(self):
        for body, lines in CASES:
            with self.subTest(body=body):
                self.assertEqual(self.run_script(body), lines)

    def test_scripts_without_pipefail_are_left_alone(self):
        self.assertEqual(self.run_script("ldd prog | grep -q x", pipefail=False), [])

    def test_the_projects_scripts_have_no_such_pipe(self):
        found = []
        for root in ("scripts", ".ci", "tests"):
            for path in check_pipes.files_below([os.path.join(SRC, root)]):
                found.extend(check_pipes.check_file(path))
        self.assertEqual(["%s:%d: %s" % (os.path.relpath(p, SRC), n, t) for p, n, _, t in found], [])


if __name__ == "__main__":
    unittest.main()
