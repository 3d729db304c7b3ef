#!/usr/bin/env python3
"""Writes the opening screens' pictures: window70.png and window71.png, the left (256 x 240) and right
(224 x 240) parts of the opening picture (a sky over the sea and the island's hill), window72.png (the
ranking heading at (0,0)-(288,32) and a small footer mark at (0,32)-(48,48), on a 512 x 64 sheet), and
colchart.png, the colour therapy chart's twelve 48 x 48 swatches (origins in rows of 48 from (0,0)).
Run by hand after a change; the build reads what it wrote.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402

CLEAR = (0, 0, 0, 0)


def opening(x, y):
    """The whole 480 x 240 picture: sky, sun, hill and sea."""
    horizon = 150
    if (x - 360) ** 2 + (y - 70) ** 2 < 28 ** 2:
        return (255, 236, 160, 255)
    hill = horizon - 60 * math.exp(-((x - 150) / 90.0) ** 2)
    if y >= hill and y < horizon + 4:
        return (70, 150, 70, 255)
    if y < horizon:
        t = y / horizon
        return (int(110 + 90 * t), int(170 + 60 * t), 240, 255)
    t = (y - horizon) / (240 - horizon)
    wave = 12 if (x + 3 * y) % 40 < 3 else 0
    return (int(30 + 20 * t) + wave, int(110 + 30 * t) + wave, int(190 - 20 * t) + wave, 255)


def luckrank(x, y):
    if y < 32 and x < 288:
        border = x < 3 or x > 284 or y < 3 or y > 28
        if border:
            return (160, 110, 40, 255)
        stripe = (x // 12) % 2
        return (250, 210, 90, 255) if stripe else (245, 195, 70, 255)
    if 32 <= y < 48 and x < 48:
        dx, dy = x - 24, y - 40
        return (250, 250, 250, 255) if abs(dx) + abs(dy) * 3 < 20 else CLEAR
    return CLEAR


SWATCHES = [((0, 0), (250, 250, 250)), ((48, 0), (220, 40, 40)), ((96, 0), (245, 150, 40)),
            ((144, 0), (245, 225, 50)), ((0, 48), (60, 170, 70)), ((48, 48), (120, 200, 240)),
            ((96, 48), (40, 80, 200)), ((144, 48), (140, 70, 180)), ((192, 48), (245, 150, 190)),
            ((0, 96), (130, 80, 40)), ((48, 96), (140, 140, 140)), ((96, 96), (25, 25, 25))]


def colchart(x, y):
    for (u, v), rgb in SWATCHES:
        if u <= x < u + 48 and v <= y < v + 48:
            edge = x - u < 2 or x - u > 45 or y - v < 2 or y - v > 45
            return (90, 90, 90, 255) if edge else rgb + (255,)
    return CLEAR


def main():
    write_png(os.path.join(HERE, 'window70.png'), 256, 240, lambda x, y: opening(x, y))
    write_png(os.path.join(HERE, 'window71.png'), 224, 240, lambda x, y: opening(x + 256, y))
    write_png(os.path.join(HERE, 'window72.png'), 512, 64, luckrank)
    write_png(os.path.join(HERE, 'colchart.png'), 256, 256, colchart)


if __name__ == '__main__':
    main()
