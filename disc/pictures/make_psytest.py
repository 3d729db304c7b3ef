#!/usr/bin/env python3
"""Writes psytest1.png ... psytest3.png, the psychology tests' picture sheets (256 x 256, at most 16
colours): picture p is cell p mod 25 of sheet p div 25, the 48 x 48 square at (48 (c mod 5), 48 (c div 5)).
Each picture is a simple figure (circle, square, triangle, diamond or star) in one of five colours on
a pale card, so that neighbouring pictures differ. Run by hand after a change; the build reads what
it wrote.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402

CLEAR = (0, 0, 0, 0)
CARD = (250, 246, 236, 255)
EDGE = (120, 110, 100, 255)
COLOURS = [(220, 70, 70, 255), (70, 140, 220, 255), (80, 170, 80, 255), (230, 170, 40, 255),
           (160, 90, 190, 255)]


def inside(shape, x, y):
    dx, dy = x - 23.5, y - 23.5
    if shape == 0:
        return dx * dx + dy * dy < 15 ** 2
    if shape == 1:
        return abs(dx) < 13 and abs(dy) < 13
    if shape == 2:
        return -13 < dy < 13 and abs(dx) < (dy + 13) * 0.6
    if shape == 3:
        return abs(dx) + abs(dy) < 17
    angle = math.atan2(dy, dx)
    r = math.hypot(dx, dy)
    return r < 9 + 7 * (0.5 + 0.5 * math.cos(5 * angle))


def sheet(n):
    def pixel(x, y):
        cx, cy = x // 48, y // 48
        if cx >= 5 or cy >= 5:
            return CLEAR
        p = 25 * n + 5 * cy + cx
        if p > 67:
            return CLEAR
        lx, ly = x % 48, y % 48
        if lx < 2 or ly < 2 or lx > 45 or ly > 45:
            return EDGE
        if inside(p % 5, lx, ly):
            return COLOURS[(p // 5) % 5]
        return CARD
    return pixel


def main():
    for n in range(3):
        write_png(os.path.join(HERE, 'psytest%d.png' % (n + 1)), 256, 256, sheet(n))


if __name__ == '__main__':
    main()
