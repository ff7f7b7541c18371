#!/usr/bin/env python3
"""What the user documentation quotes is what the code holds: every block of
code marked `<!-- code: FILE -->` is a run of lines of that file, as it is
there (the programs the package test builds and runs), and every message of
a message table is made of texts the sources write."""
import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.dirname(os.path.dirname(HERE))
DOCS = ["README.md"] + ["docs/" + f for f in sorted(os.listdir(os.path.join(SRC, "docs"))) if f.endswith(".md")]
SOURCE_FOLDERS = ["OMKKernel", "QNBase", "QNTelecom", "ClockService", "qndds", "qnddsgen", "tools"]
MARK = re.compile(r"^<!-- code: (\S+) -->$")
FENCE = re.compile(r"^```")
CJK = re.compile(r"[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]")
# A placeholder (*name*) or an alternative (" / ") separates the parts of a message.
PARTS = re.compile(r"\*[^*]+\*| / ")


def read(path):
    with open(os.path.join(SRC, path), encoding="utf-8") as f:
        return f.read()


def quoted_blocks(text):
    """(line number, file, code lines) of each marked block."""
    lines = text.split("\n")
    blocks = []
    i = 0
    while i < len(lines):
        m = MARK.match(lines[i])
        if m is None:
            i += 1
            continue
        if i + 1 >= len(lines) or not FENCE.match(lines[i + 1]):
            raise AssertionError("line %d: the mark is not followed by a code block" % (i + 1))
        end = i + 2
        while end < len(lines) and not FENCE.match(lines[end]):
            end += 1
        blocks.append((i + 1, m.group(1), lines[i + 2:end]))
        i = end + 1
    return blocks


def is_run_of(code, text):
    lines = text.split("\n")
    n = len(code)
    return any(lines[k:k + n] == code for k in range(len(lines) - n + 1))


def message_cells(text):
    """The first cell holding a CJK character of each table row."""
    cells = []
    for number, line in enumerate(text.split("\n"), 1):
        if not line.startswith("|"):
            continue
        for cell in line.strip().strip("|").split("|"):
            if CJK.search(cell):
                cells.append((number, cell.strip()))
                break
    return cells


def source_text():
    texts = []
    for folder in SOURCE_FOLDERS:
        for root, _, files in os.walk(os.path.join(SRC, folder)):
            for f in files:
                if f.endswith((".c", ".cpp", ".h")):
                    with open(os.path.join(root, f), encoding="utf-8", errors="replace") as fh:
                        texts.append(fh.read())
    # A quote in a message is an escaped one in its string literal.
    return "\n".join(texts).replace('\\"', '"')


class DocsCode(unittest.TestCase):
    def test_checks_find_what_they_look_for(self):
        doc = "x\n<!-- code: a.c -->\n```c\n    int b;\n```\n| 未找到*x*配置 / 无 | y |\n"
        self.assertEqual(quoted_blocks(doc), [(2, "a.c", ["    int b;"])])
        self.assertTrue(is_run_of(["    int b;"], "int a;\n    int b;\n"))
        self.assertFalse(is_run_of(["int b;"], "int a;\n    int b;\n"))
        self.assertEqual(message_cells(doc), [(6, "未找到*x*配置 / 无")])
        self.assertEqual([p for p in PARTS.split("未找到*x*配置 / 无") if p], ["未找到", "配置", "无"])

    def test_quoted_code_is_the_files_code(self):
        found = 0
        for doc in DOCS:
            for line, path, code in quoted_blocks(read(doc)):
                found += 1
                with self.subTest(doc=doc, line=line, file=path):
                    self.assertTrue(os.path.isfile(os.path.join(SRC, path)), "no file " + path)
                    self.assertTrue(is_run_of(code, read(path)), "the block is not a run of lines of " + path)
        self.assertGreater(found, 0)

    def test_messages_are_the_sources_texts(self):
        sources = source_text()
        found = 0
        for doc in DOCS:
            for line, cell in message_cells(read(doc)):
                for part in PARTS.split(cell):
                    part = part.strip()
                    if not CJK.search(part):
                        continue
                    found += 1
                    with self.subTest(doc=doc, line=line, text=part):
                        self.assertTrue(part in sources, "no source writes " + part)
        self.assertGreater(found, 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
