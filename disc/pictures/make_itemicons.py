#!/usr/bin/env python3
"""Writes itemicon-i001.png, the item icon sheet of the sample disc: 256 x 256, four by four icons of
64 x 64, each a coloured round tag with a darker rim and a white mark, one colour per icon. Every
item's icon record points into this sheet (game/hobi/hobiItemWin.cpp). Run it again after a change:
python3 make_itemicons.py"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from png_source import write_png  # noqa: E402

COLOURS = [
    (230, 80, 60), (240, 160, 40), (230, 210, 50), (120, 200, 70),
    (60, 170, 110), (60, 180, 200), (70, 120, 220), (140, 90, 210),
    (210, 90, 180), (180, 120, 80), (130, 130, 130), (240, 130, 150),
    (100, 200, 180), (200, 180, 120), (90, 90, 160), (160, 200, 60),
]


def pixel(x, y):
    icon = (y // 64) * 4 + x // 64
    cx, cy = x % 64 - 31.5, y % 64 - 31.5
    d2 = cx * cx + cy * cy
    r, g, b = COLOURS[icon]
    if d2 > 28 * 28:
        return (0, 0, 0, 0)
    if d2 > 24 * 24:
        return (r // 2, g // 2, b // 2, 255)
    # a white bar whose length tells the icons apart
    if abs(cy) < 4 and abs(cx) < 4 + icon:
        return (255, 255, 255, 255)
    return (r, g, b, 255)


write_png('itemicon-i001.png', 256, 256, pixel)
