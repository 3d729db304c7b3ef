#!/usr/bin/env python3
"""Writes progress.png (the download window, 256 x 32) and bro_kb.png (the browser keypad, 128 x 256),
both of at most 16 colours. Run by hand after a change; the build reads what they wrote.

progress.png cells (texel rectangles):
  icon step f (0-9): (16 f, 0)-(16 f + 16, 16), a ring of ten dots lit up to dot f
  label: (0, 16)-(80, 32) "ロード中"; frame of the large form: (80, 16)-(96, 32), one colour
  bar: (96, 16)-(101, 24); bar background: (104, 16)-(109, 24)
bro_kb.png cells:
  body (0, 0)-(104, 96): the value box at the top, digit keys 0-4 and 5-9 in 18-texel steps from
  (0, 21) and (0, 39), the delete and cancel keys at (0, 59) and (45, 59), the enter key at (45, 77)
  digit d: (8 d, 96)-(8 d + 8, 112); field label n (1-6): (16 (n - 1), 112)-(16 n, 128)
  wide cursor (0, 128)-(48, 152); key cursor (48, 128)-(72, 152)
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402
from unifont import glyph_pixels  # noqa: E402

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
DIM = (90, 100, 120, 255)
NAVY = (20, 40, 90, 210)
ORANGE = (250, 160, 40, 255)
GREY = (60, 60, 70, 255)
PANEL = (230, 225, 205, 255)
KEY = (250, 248, 240, 255)
INK = (30, 30, 40, 255)
BOX = (40, 50, 70, 255)
CURSOR = (240, 80, 40, 255)


def canvas(w, h):
    return [[CLEAR] * w for _ in range(h)]


def fill(pix, x0, y0, x1, y1, colour):
    for y in range(y0, y1):
        for x in range(x0, x1):
            pix[y][x] = colour


def outline(pix, x0, y0, x1, y1, colour, width=2):
    for y in range(y0, y1):
        for x in range(x0, x1):
            if x < x0 + width or x >= x1 - width or y < y0 + width or y >= y1 - width:
                pix[y][x] = colour


def text(pix, s, x, y, colour):
    for ch in s:
        width, on = glyph_pixels(ch)
        for (c, r) in on:
            if 0 <= y + r < len(pix) and 0 <= x + c < len(pix[0]):
                pix[y + r][x + c] = colour
        x += width


def progress():
    pix = canvas(256, 32)
    for f in range(10):
        for dot in range(10):
            a = 2 * math.pi * dot / 10 - math.pi / 2
            cx, cy = 16 * f + 8 + round(5.5 * math.cos(a)), 8 + round(5.5 * math.sin(a))
            fill(pix, cx - 1, cy - 1, cx + 1, cy + 1, WHITE if dot <= f else DIM)
    text(pix, 'ロード中', 8, 16, WHITE)
    fill(pix, 80, 16, 96, 32, NAVY)
    fill(pix, 96, 16, 101, 24, ORANGE)
    fill(pix, 104, 16, 109, 24, GREY)
    return pix


def keypad():
    pix = canvas(128, 256)
    fill(pix, 0, 0, 104, 96, PANEL)
    outline(pix, 0, 0, 104, 96, BOX)
    fill(pix, 26, 0, 80, 18, BOX)
    for d in range(10):
        x, y = 18 * (d % 5), 21 + 18 * (d // 5)
        fill(pix, x + 3, y + 3, x + 21, y + 21, KEY)
        text(pix, str(d), x + 8, y + 4, INK)
    for x, y, label in ((0, 59, '削除'), (45, 59, '取消'), (45, 77, '決定')):
        fill(pix, x + 3, y + 3, x + 45, y + 21, KEY)
        text(pix, label, x + 8, y + 4, INK)
    for d in range(10):
        text(pix, str(d), 8 * d, 96, WHITE)
    for n in range(1, 7):
        text(pix, '%d' % n, 16 * (n - 1) + 4, 112, ORANGE)
    outline(pix, 0, 128, 48, 152, CURSOR)
    outline(pix, 48, 128, 72, 152, CURSOR)
    return pix


def main():
    for name, pix in (('progress.png', progress()), ('bro_kb.png', keypad())):
        write_png(os.path.join(HERE, name), len(pix[0]), len(pix), lambda x, y, p=pix: p[y][x])


if __name__ == '__main__':
    main()
