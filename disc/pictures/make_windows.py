#!/usr/bin/env python3
"""Writes windows.png, the shared picture of the window frames, cursor bars and marks (256 x 256, at
most 16 colours: the disc stores it indexed at 4 bits a texel).
Run by hand after a change; the build reads what it wrote.

Cells (u, v of the top-left texel, 16 x 16 unless noted):
  frames, corner / top edge / left edge / centre: type 0 (96,0) (112,0) (192,176) (128,0);
    type 1 (144,0) (160,0) (208,176) (176,0); type 2 (192,0) (208,0) (224,176) (224,0);
    type 3 (0,80) (16,80) (224,112) (32,80); type 4 and the scroll bar (0,0) (16,0) (0,16) (32,0)
  scroll bar: arrows (0,16) (16,16), arrow back (32,16), track top (0,0), body (16,0), thumb (32,0)
  menu cursor bars: kind 0 (192,48) (208,48) (224,48); kind 2 (192,64) (208,64) (224,64)
  list underline (112,64); dialog buttons: selected (192,16) 48 x 16, not selected (192,32) 48 x 16,
  the one-button picture (160,128) 64 x 16; next-page mark frames (240,16) (240,32) (240,48)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402

W = H = 256
pix = [[(0, 0, 0, 0)] * W for _ in range(H)]

FILL = (24, 40, 96, 220)       # the window's field
EDGE = (250, 250, 255, 255)    # its light border
SHADE = (120, 140, 200, 255)   # the line inside the border


def put(x, y, c):
    if 0 <= x < W and 0 <= y < H:
        pix[y][x] = c


def frame_cells(corner, top, left, centre, fill=FILL, edge=EDGE, shade=SHADE):
    # corner: a rounded border of radius 6; edges: two texels of border then the field
    cu, cv = corner
    for y in range(16):
        for x in range(16):
            dx, dy = max(0, 6 - x), max(0, 6 - y)
            r2 = dx * dx + dy * dy
            if r2 > 36:
                c = (0, 0, 0, 0)
            elif r2 > 20 or (x < 2 and y >= 6) or (y < 2 and x >= 6):
                c = edge
            elif r2 > 12 or x == 2 or y == 2:
                c = shade
            else:
                c = fill
            put(cu + x, cv + y, c)
    tu, tv = top
    lu, lv = left
    for y in range(16):
        for x in range(16):
            put(tu + x, tv + y, edge if y < 2 else shade if y == 2 else fill)
            put(lu + x, lv + y, edge if x < 2 else shade if x == 2 else fill)
            put(centre[0] + x, centre[1] + y, fill)


def bar(u, v, w, colour, rim):
    # a bar of w texels as high as a row of text: its rims on the cell's first and last rows, outside
    # the glyphs, so the bar never hides the word on it
    for y in range(16):
        for x in range(w):
            put(u + x, v + y, rim if y in (0, 15) else colour)


frame_cells((96, 0), (112, 0), (192, 176), (128, 0))
frame_cells((144, 0), (160, 0), (208, 176), (176, 0), fill=(70, 30, 90, 220))
frame_cells((192, 0), (208, 0), (224, 176), (224, 0), fill=(30, 80, 40, 220))
frame_cells((0, 80), (16, 80), (224, 112), (32, 80), fill=(20, 30, 70, 230))

# Scroll bar and frame type 4 share the top-left cells: track, thumb and arrows.
for y in range(16):
    for x in range(16):
        put(x, y, (160, 160, 170, 255) if x in (6, 9) else (0, 0, 0, 0))            # track top
        put(16 + x, y, (160, 160, 170, 255) if x in (6, 9) else (0, 0, 0, 0))       # track body
        put(32 + x, y, (255, 230, 120, 255) if 3 <= x <= 12 and 3 <= y <= 12 else (0, 0, 0, 0))  # thumb
        up = y >= 4 and abs(x - 7.5) <= (y - 4) * 0.7 and y <= 11
        down = y <= 11 and abs(x - 7.5) <= (11 - y) * 0.7 and y >= 4
        put(x, 16 + y, (255, 255, 255, 255) if up else (0, 0, 0, 0))
        put(16 + x, 16 + y, (255, 255, 255, 255) if down else (0, 0, 0, 0))
        put(32 + x, 16 + y, (255, 255, 255, 255) if 1 <= x <= 14 and 1 <= y <= 14 else (0, 0, 0, 0))

# Menu cursor bars (kind 0 amber, kind 2 pale) and the list window's cursor bar inside the latter.
bar(192, 48, 48, (200, 150, 30, 120), (255, 230, 140, 220))
bar(192, 64, 48, (170, 200, 250, 150), (230, 240, 255, 220))
# List underline: a dotted line on the cell's last row, under the glyphs of the row's text.
for x in range(16):
    put(112 + x, 64 + 15, (255, 255, 255, 255) if x % 4 < 2 else (0, 0, 0, 0))

# Dialog buttons: the selected one bright, the other dim; the one-button picture with a cross mark.
for y in range(16):
    for x in range(48):
        rim = y in (1, 14) or x in (1, 46)
        if 1 <= y <= 14 and 1 <= x <= 46:
            put(192 + x, 16 + y, (255, 255, 255, 255) if rim else (240, 150, 40, 255))
            put(192 + x, 32 + y, (160, 160, 170, 255) if rim else (60, 70, 100, 255))
for y in range(16):
    for x in range(64):
        if 1 <= y <= 14 and 1 <= x <= 62:
            rim = y in (1, 14) or x in (1, 62)
            cross = 4 <= y <= 11 and 24 <= x <= 39 and (abs((x - 24) * 0.5 - (y - 4)) < 1 or
                                                      abs((39 - x) * 0.5 - (y - 4)) < 1)
            put(160 + x, 128 + y, (255, 255, 255, 255) if rim or cross else (70, 110, 200, 255))

# Next-page mark: a downward triangle that bobs over three frames.
for frame, v in enumerate((16, 32, 48)):
    for y in range(16):
        for x in range(16):
            ty = y - frame
            tri = 4 <= ty <= 11 and abs(x - 7.5) <= (11 - ty) * 0.6
            put(240 + x, v + y, (255, 230, 120, 255) if tri else (0, 0, 0, 0))

# Every channel in 4-bit steps (0, 17, ... 255): the window colours as they were drawn, sixteen of them,
# so the disc stores the picture indexed at 4 bits a texel (it shares its memory section with the other
# window pictures and the loading picture).
write_png(os.path.join(HERE, 'windows.png'), W, H, lambda x, y: tuple(v >> 4 | (v >> 4) << 4 for v in pix[y][x]))
