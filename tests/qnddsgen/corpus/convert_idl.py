#!/usr/bin/env python3
"""Rewrites an outside IDL file into the dialect qnddsgen reads: block comments
dropped (line numbers kept), a member's leading annotations moved behind its semicolon, @bit_bound
dropped, and a bitmask written as an enum of its bit positions.

usage: convert_idl.py IN OUT"""
import re
import sys


def bitmask_to_enum(match):
    # In place, so that every line keeps its number; an entry without a
    # position takes the one after the previous entry, as the enum numbers it.
    body = re.sub(r"@position\(\s*(\d+)\s*\)\s*(\w+)", r"\2 = \1", match.group(2))
    return "enum %s {%s}" % (match.group(1), body)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    # A dropped comment keeps its line ends, so lines keep their numbers.
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r"@bit_bound\(\s*\d+\s*\)", "", text)
    text = re.sub(r"\bbitmask\s+(\w+)\s*\{(.*?)\}", bitmask_to_enum, text, flags=re.S)
    # "@Key T name;" -> "T name; @Key" (one member per line).
    out = []
    for line in text.split("\n"):
        m = re.fullmatch(r"(\s*)((?:@\w+(?:\([^)]*\))?\s+)+)([^@;]+;)(.*)", line)
        if m:
            line = "%s%s %s%s" % (m.group(1), m.group(3), " ".join(m.group(2).split()), m.group(4))
        out.append(line)
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
