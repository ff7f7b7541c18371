#!/usr/bin/env python3
"""Independent CDR encoder for the dynamic-data byte test: prints the
encoding of the reference sample, big-endian then little-endian, as hex."""
import struct
import sys


class Cdr:
    def __init__(self, order):
        self.order = order
        self.out = bytearray()

    def align(self, n):
        while len(self.out) % n:
            self.out.append(0)

    def put(self, fmt, value):
        size = struct.calcsize(fmt)
        self.align(size)
        self.out += struct.pack(self.order + fmt, value)

    def string(self, text):
        raw = text.encode() + b"\0"
        self.put("I", len(raw))
        self.out += raw


def encode(order):
    c = Cdr(order)
    c.put("B", 1)                      # bool f
    c.put("i", -7)                     # long l
    c.string("hello")                  # string<32> s
    q = [1, -2, 3]                     # sequence<short, 10> q
    c.put("I", len(q))
    for v in q:
        c.put("h", v)
    for v in (10, 20, 30, 40):         # long a[4]
        c.put("i", v)
    c.put("h", 2)                      # union u switch(short): case 2 double y
    c.put("d", 2.5)
    c.put("b", ord("Z"))               # struct Inner { char c; long long z; }
    c.put("q", 0x0102030405060708)
    return c.out.hex()


sys.stdout.write(encode(">") + "\n" + encode("<") + "\n")
