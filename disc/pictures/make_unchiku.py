#!/usr/bin/env python3
"""Writes unchiku.png, the trivia window's notebook picture (256 x 256, at most 16 colours).
Run by hand after a change; the build reads what it wrote.

Cells (u, v of the top-left texel to the bottom-right one):
  legends 64 x 16, key marks on coloured labels: (0,0) circle, (0,16) cross, (64,0) R, (0,32) left,
    (64,32) right, (64,16) L
  book heading (0,48)-(96,64): a ribbon
  cursor bar (96,48)-(128,64): left end, middle, right end
  heading rule (0,64)-(16,80): a line in its two lowest rows; ruled line (16,64)-(32,80)
  page paper (0,80)-(256,256): lined notebook paper (the page's right piece reuses its left part)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402

CLEAR = (0, 0, 0, 0)
PAPER = (252, 248, 232, 255)
RULE = (170, 190, 220, 255)
HEAD = (120, 90, 150, 255)
LABEL = (90, 120, 90, 255)
MARK = (255, 255, 255, 255)
BAR = (250, 210, 120, 200)


def mark(kind, x, y):
    """True where the 10 x 10 mark of a key covers (x, y) of its box."""
    if kind == 'circle':
        d = (x - 4.5) ** 2 + (y - 4.5) ** 2
        return 12 <= d <= 25
    if kind == 'cross':
        return abs(x - y) <= 1 or abs(x + y - 9) <= 1
    if kind == 'left':
        return x >= 2 and abs(y - 4.5) <= (x - 2) * 0.6
    if kind == 'right':
        return x <= 7 and abs(y - 4.5) <= (7 - x) * 0.6
    if kind == 'L':
        return (2 <= x <= 3) or (y >= 8 and 2 <= x <= 8)
    if kind == 'R':
        stem = 2 <= x <= 3
        bowl = 2 <= x <= 7 and (y <= 1 or 4 <= y <= 5) or 6 <= x <= 7 and y <= 5
        leg = y >= 6 and y - 1 <= x <= y
        return stem or bowl or leg
    return False


def pixel_of():
    pix = [[CLEAR] * 256 for _ in range(256)]
    for (u, v), kind in (((0, 0), 'circle'), ((0, 16), 'cross'), ((64, 0), 'R'), ((0, 32), 'left'),
                         ((64, 32), 'right'), ((64, 16), 'L')):
        for y in range(v + 1, v + 15):
            for x in range(u + 2, u + 62):
                pix[y][x] = LABEL
        for y in range(10):
            for x in range(10):
                if mark(kind, x, y):
                    pix[v + 3 + y][u + 27 + x] = MARK
    for y in range(48, 64):
        for x in range(96):
            if 2 <= y - 48 <= 13 and 4 <= x <= 91:
                pix[y][x] = HEAD
    for y in range(48, 64):
        for x in range(96, 128):
            if 1 <= y - 48 <= 14:
                pix[y][x] = BAR
    for y in range(64, 80):
        for x in range(16):
            pix[y][x] = HEAD if y - 64 >= 14 else CLEAR
        for x in range(16, 32):
            pix[y][x] = RULE if y - 64 == 15 else CLEAR
    for y in range(80, 256):
        for x in range(256):
            c = PAPER
            if (y - 80) % 24 == 23:
                c = RULE
            pix[y][x] = c
    return pix


def main():
    pix = pixel_of()
    write_png(os.path.join(HERE, 'unchiku.png'), 256, 256, lambda x, y: pix[y][x])


if __name__ == '__main__':
    main()
