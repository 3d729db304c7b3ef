#!/usr/bin/env python3
"""Writes the loading pictures loading1.png .. loading4.png (480 x 272, at most 16 colours each, so they
keep a 4-bit palette): the island under four skies (morning, noon, evening, night), and weather.png
(64 x 64), the cells of the rain and snow effects: a streak at x 0-7, a splash at x 8-31, a snow flake at
x 32-55 over rows 0-30 and the drop seen from above at x 56-63. Run it again after a change:
python3 make_loading.py"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from png_source import write_png  # noqa: E402

W, H = 480, 272
SKIES = [
    ((250, 200, 150), (140, 190, 240), (255, 240, 200)),  # morning: sky low, sky high, sun
    ((120, 190, 250), (40, 110, 220), (255, 255, 220)),   # noon
    ((250, 150, 90), (120, 70, 140), (255, 210, 120)),    # evening
    ((30, 40, 90), (5, 10, 40), (240, 240, 210)),         # night: the moon
]
SEA = (30, 90, 170)
SEA_LIGHT = (90, 150, 210)
SAND = (230, 210, 150)
GRASS = (70, 150, 60)
TREE = (40, 100, 40)
BAR = (20, 20, 20)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def loading(index):
    low, high, sun = SKIES[index]
    sun_x = 80 + index * 100
    sun_y = 60 if index != 2 else 120

    def pixel(x, y):
        if y >= 248:  # the band the gauge is drawn over
            return BAR + (255,)
        horizon = 170
        # the island: a low hill with a beach and three trees
        hill = horizon - 40 * math.exp(-((x - 300) / 90.0) ** 2)
        if abs(x - 300) < 170 and y >= hill and y < horizon + 6:
            for tx in (250, 300, 350):
                if abs(x - tx) < 4 and hill - 26 < y:
                    return TREE + (255,)
            return (GRASS if y < horizon else SAND) + (255,)
        for tx in (250, 300, 350):
            crown_y = horizon - 40 * math.exp(-((tx - 300) / 90.0) ** 2) - 30
            if (x - tx) ** 2 + (y - crown_y) ** 2 < 14 ** 2:
                return TREE + (255,)
        if y >= horizon:
            return (SEA_LIGHT if (y // 6 + x // 40) % 5 == 0 else SEA) + (255,)
        if (x - sun_x) ** 2 + (y - sun_y) ** 2 < 22 ** 2:
            return sun + (255,)
        # four bands of sky from high to low
        band = min(3, y * 4 // horizon)
        return mix(high, low, band / 3.0) + (255,)

    return pixel


def weather(x, y):
    if x < 8:  # streak: a thin falling line
        a = 200 if x in (3, 4) and y % 16 < 12 else 0
        return (255, 255, 255, a)
    if x < 32:  # splash: a small crown at the bottom
        cx, cy = 20, 56
        d = math.hypot(x - cx, (y - cy) * 2)
        a = 200 if 6 < d < 10 and y <= cy else 0
        return (255, 255, 255, a)
    if x < 56:  # snow flake: a soft disc
        if y > 30:
            return (255, 255, 255, 0)
        d = math.hypot(x - 43.5, y - 15.5)
        a = 255 if d < 8 else (128 if d < 10 else 0)
        return (255, 255, 255, a)
    # drop seen from above: a short stroke
    a = 220 if x in (59, 60) and 20 < y < 44 else 0
    return (255, 255, 255, a)


here = os.path.dirname(os.path.abspath(__file__))
for i in range(len(SKIES)):
    write_png(os.path.join(here, 'loading%d.png' % (i + 1)), W, H, loading(i))
write_png(os.path.join(here, 'weather.png'), 64, 64, weather)
