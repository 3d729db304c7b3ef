#!/usr/bin/env python3
"""Writes the rank plaque's two pictures into this folder: plaqueA.png (the plaque's middle and right
end: wood grain with a dark rim) and plaqueB.png (the left end, the title columns and the cells of the
rank numerals and of kyu and dan, drawn as gold marks of one to four bars so that each cell differs).
Run it again after a change: python3 make_plaque.py"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_source import write_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
WOOD, DARK, RIM, GOLD, NONE = (150, 98, 48, 255), (120, 74, 34, 255), (70, 40, 18, 255), (235, 200, 70, 255), (0, 0, 0, 0)


def wood(x, y):
    return DARK if (y // 6 + x // 40) % 3 == 0 else WOOD


def plaque_a(x, y):
    if y >= 192 or x >= 240:
        return NONE
    if y < 6 or y >= 186 or x >= 234:
        return RIM
    return wood(x, y)


def cell_mark(x, y, seed):
    """A gold mark inside a 32 x 32 (or 32 x 64) cell: seed % 4 + 1 bars."""
    bars = seed % 4 + 1
    lx, ly = x % 32, y % 32
    if 6 <= lx < 26 and any(4 + 7 * b <= ly < 8 + 7 * b for b in range(bars)):
        return GOLD
    return wood(x, y)


def plaque_b(x, y):
    if x < 32 and y < 192:  # the title column
        return GOLD if 10 <= x < 22 and (y // 12) % 2 == 0 else wood(x, y)
    if 32 <= x < 112 and y < 192:  # the left end
        return RIM if x < 38 or y < 6 or y >= 186 else wood(x, y)
    if 176 <= x < 208 and y < 192:  # the top rank's column
        return GOLD if 8 <= x - 176 < 24 and (y // 8) % 2 == 0 else wood(x, y)
    return cell_mark(x, y, x // 32 + y // 32)


write_png(os.path.join(HERE, "plaqueA.png"), 256, 256, plaque_a)
write_png(os.path.join(HERE, "plaqueB.png"), 256, 256, plaque_b)
