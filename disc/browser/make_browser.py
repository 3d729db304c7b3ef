#!/usr/bin/env python3
"""Writes the online task's pictures into this folder: sample.png, the browser's frame buffer picture
(512 x 512, white; the browser draws over it), and cur.png, the pointer (16 x 32, the arrow in the
12 x 24 texels from the top left). Run by hand after a change; the build reads what it wrote."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402

WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
EDGE = (20, 20, 20, 255)


# The arrow's outline, in texels: the tip at (0, 0), the head's base from (0, 16) to (11, 12), a tail
# down to (7, 22).
ARROW = [(0, 0), (11.5, 12.5), (7, 13), (9.5, 21), (7, 22.5), (4.5, 14.5), (0, 17)]


def inside(px, py):
    hit = False
    n = len(ARROW)
    for i in range(n):
        (x1, y1), (x2, y2) = ARROW[i], ARROW[(i + 1) % n]
        if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def pointer(x, y):
    if x >= 12 or y >= 24 or not inside(x + 0.5, y + 0.5):
        return CLEAR
    near = [(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
    edge = any(not (0 <= nx < 12 and 0 <= ny < 24) or not inside(nx + 0.5, ny + 0.5) for nx, ny in near)
    return EDGE if edge else WHITE


def main():
    write_png(os.path.join(HERE, 'sample.png'), 512, 512, lambda x, y: WHITE)
    write_png(os.path.join(HERE, 'cur.png'), 16, 32, pointer)


if __name__ == '__main__':
    main()
