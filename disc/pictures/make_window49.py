#!/usr/bin/env python3
"""Writes window49.png, the co-op start and end banners (256 x 160, at most 16 colours: the disc stores
it at 4 bits a texel), with glyphs from Debian's unifont (unifont_jp.hex). Run by hand after a change;
the build reads what it wrote.

Cells (u, v of the top-left texel to the bottom-right one):
  start (0,0)-(256,80): a blue ribbon with 協力プレイ開始
  end (0,80)-(176,160): an orange ribbon with 終了！
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402
from canvas import Canvas  # noqa: E402
from unifont import text_width  # noqa: E402

W, H = 256, 160
CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
SHADOW = (30, 30, 60, 255)
BLUE = (40, 90, 200, 255)
BLUE_LIGHT = (110, 160, 240, 255)
BLUE_DARK = (20, 50, 130, 255)
ORANGE = (230, 120, 30, 255)
ORANGE_LIGHT = (250, 190, 90, 255)
ORANGE_DARK = (160, 70, 10, 255)

canvas = Canvas(W, H)
pix, put, text = canvas.pix, canvas.put, canvas.big_text


def ribbon(v0, w, h, light, mid, dark, words, scale):
    # a band with notched ends, lighter at the top and darker at the bottom, the words shadowed
    for y in range(h):
        for x in range(w):
            notch = abs(y - h // 2) // 2
            if x < 12 - notch or x >= w - 12 + notch:
                continue
            if y < 4 or y >= h - 4:
                c = dark
            elif y < h // 3:
                c = light
            else:
                c = mid
            put(x, v0 + y, c)
    tw = text_width(words, scale)
    x0, y0 = (w - tw) // 2, v0 + (h - 16 * scale) // 2
    text(words, x0 + 2, y0 + 2, scale, SHADOW)
    text(words, x0, y0, scale, WHITE)


ribbon(0, 256, 80, BLUE_LIGHT, BLUE, BLUE_DARK, '協力プレイ開始', 2)
ribbon(80, 176, 80, ORANGE_LIGHT, ORANGE, ORANGE_DARK, '終了！', 3)
write_png(os.path.join(HERE, 'window49.png'), W, H, lambda x, y: pix[y][x])
