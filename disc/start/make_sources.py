#!/usr/bin/env python3
"""Writes the pictures of the sample disc's start-up texture archives (disc/start/): the fade and the
cursor (tex1.gma, both programs), the window frame (tex2.gma) and the loading bar (u001.gma). Run by
hand after a change; the build reads what it wrote."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402


def fade(x, y):
    # plain white: fades and wipes tint it
    return (255, 255, 255, 255)


def cursor(x, y):
    # an arrow pointing up and left, white with a dark edge, on a clear ground
    inside = x <= y and y < 12 and x < 9 or (y >= 8 and 4 <= x <= 6 and y < 15)
    edge = inside and (x == 0 or x == y or y == 11 and x > 6 or x in (4, 6) and y >= 11 or y == 14)
    if not inside:
        return (0, 0, 0, 0)
    return (40, 40, 60, 255) if edge else (250, 250, 240, 255)


def frame(x, y):
    # a window frame: a light border two texels wide around a translucent blue field
    border = min(x, y, 31 - x, 31 - y)
    if border < 2:
        return (230, 230, 250, 255)
    return (30, 50, 120, 200)


def loading(x, y):
    # the loading bar: a rounded frame and stripes that the loading screen slides along
    if y in (0, 15) or x in (0, 63):
        return (200, 200, 220, 255)
    return (240, 200, 60, 255) if (x + y) % 8 < 4 else (200, 140, 30, 255)


write_png(os.path.join(HERE, 'fade.png'), 16, 16, fade)
write_png(os.path.join(HERE, 'cursor.png'), 16, 16, cursor)
write_png(os.path.join(HERE, 'frame.png'), 32, 32, frame)
write_png(os.path.join(HERE, 'loading.png'), 64, 16, loading)
