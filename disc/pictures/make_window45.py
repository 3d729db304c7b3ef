#!/usr/bin/env python3
"""Writes window45.png, the shared picture of the completion badge and the two "qualified" stamps
(240 x 240, at most 16 colours: the disc stores it at 4 bits a texel), with glyphs from Debian's
unifont (unifont_jp.hex). Run by hand after a change; the build reads what it wrote.

Cells (u, v of the top-left texel to the bottom-right one):
  badge (0,0)-(96,64): a gold rosette with 完成 (the crossword's and the jigsaw's completion)
  qualified stamp 0 (0,64)-(216,152) and stamp 1 (0,152)-(240,240): red seals with 合格
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402
from canvas import Canvas  # noqa: E402

W = H = 240
CLEAR = (0, 0, 0, 0)
GOLD = (240, 190, 40, 255)
GOLD_DARK = (180, 120, 20, 255)
GOLD_LIGHT = (255, 235, 140, 255)
RIBBON = (200, 50, 60, 255)
RIBBON_DARK = (140, 30, 40, 255)
INK = (90, 40, 10, 255)
WHITE = (255, 255, 255, 255)
SEAL = (215, 40, 40, 255)
SEAL_LIGHT = (250, 120, 110, 255)

canvas = Canvas(W, H)
pix, put, text = canvas.pix, canvas.put, canvas.big_text


def badge():
    # two ribbon tails under a scalloped gold disc, the word on a light band across it
    cx, cy = 48, 28
    for y in range(64):
        for x in range(96):
            for side in (-1, 1):
                tx = x - (cx + 12 * side)
                if 40 <= y < 64 and abs(tx + side * (y - 40) * 0.3) < 7 and not (y > 56 and abs(tx) < 3):
                    put(x, y, RIBBON if abs(tx) < 5 else RIBBON_DARK)
    for y in range(64):
        for x in range(96):
            a = math.atan2(y - cy, x - cx)
            r = math.hypot(x - cx, y - cy)
            edge = 27 + 2 * math.cos(12 * a)
            if r <= edge:
                put(x, y, GOLD_DARK if r > edge - 2.5 else GOLD if r > 20 else GOLD_LIGHT)
    for y in range(19, 37):
        for x in range(14, 82):
            if pix[y][x] != CLEAR:
                put(x, y, WHITE if y in (19, 36) else GOLD_LIGHT)
    text('完成', 16, 12, 2, INK)


def stamp(v0, w, h):
    # a seal: a thick rounded red rim, the word in the middle, a few worn specks
    for y in range(h):
        for x in range(w):
            dx = max(12 - x, 0, x - (w - 13))
            dy = max(12 - y, 0, y - (h - 13))
            r = math.hypot(dx, dy)
            if r > 12:
                continue
            rim = r > 6 or x < 6 or y < 6 or x >= w - 6 or y >= h - 6
            if rim and (x * 13 + y * 7) % 29 != 0:
                put(x, v0 + y, SEAL)
            elif rim:
                put(x, v0 + y, SEAL_LIGHT)
    scale = 4
    tw = 2 * 16 * scale
    text('合格', (w - tw) // 2, v0 + (h - 16 * scale) // 2, scale, SEAL)


badge()
stamp(64, 216, 88)
stamp(152, 240, 88)
write_png(os.path.join(HERE, 'window45.png'), W, H, lambda x, y: pix[y][x])
