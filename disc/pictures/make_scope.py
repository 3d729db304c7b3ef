#!/usr/bin/env python3
"""Writes scope.png, the iris wipe's mask: 256 x 256, white and opaque outside a centred circle that
touches the edges, transparent inside, with a two-step soft rim. The wipe's square sprite tints it with
the wipe colour, so the corners cover the screen and the circle shows the scene. Run it again after a
change: python3 make_scope.py"""
import math
import struct
import zlib

SIZE = 256
RADIUS = 127.5


def alpha(x, y):
    d = math.hypot(x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2)
    if d < RADIUS - 1.5:
        return 0
    if d < RADIUS - 0.75:
        return 85
    if d < RADIUS:
        return 170
    return 255


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


rows = b"".join(b"\0" + b"".join(bytes((255, 255, 255, alpha(x, y))) for x in range(SIZE)) for y in range(SIZE))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
with open("scope.png", "wb") as f:
    f.write(png)
