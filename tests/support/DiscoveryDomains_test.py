#!/usr/bin/env python3
"""Every test's discovery domain is its own: two tests on one domain hear each
other's participants when CTest runs them side by side."""
import os
import re
import sys

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "DiscoveryDomains.h")


def main():
    text = open(HEADER, encoding="utf-8").read()
    owners = {}
    bad = []
    for name, value in re.findall(r"\b(k\w+)\s*=\s*(\d+)\s*,", text):
        n = int(value)
        if n > 232:
            bad.append(f"{name} = {n}: above 232, its ports do not fit in 16 bits")
        if n in owners:
            bad.append(f"{name} = {n}: already {owners[n]}'s")
        owners.setdefault(n, name)
    if len(owners) < 50:
        bad.append(f"only {len(owners)} domains read from {HEADER}: has its form changed?")
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
