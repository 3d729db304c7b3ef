#!/usr/bin/env python3
"""Writes cw_elmnt.png, the crossword window's picture (192 x 256), with glyphs from Debian's unifont
(unifont_jp.hex). Run by hand after a change; the build reads what it wrote.

Cells (u, v of the top-left texel to the bottom-right one):
  the hint panes' frame (frame type 4: corner (0,0), top edge (16,0), left edge (0,16), centre (32,0),
    16 x 16 each; dark, for the hints' white text), the corner also the glyph table's last entry,
    which no open cell shows; open cell (48,0); cursor (64,0); blocked cell (80,0); blocked-cell
    cursors across (64,32) and down (80,32)
  across bar caps and middle (48,16)-(56,32), (64,16)-(80,32), (88,16)-(96,32); down bar (96,0)-(112,8),
    (96,16)-(112,32), (96,40)-(112,48)
  hint labels: down (112,16)-(176,32), across (112,32)-(176,48)
  board frame: corners (112,0) (128,0) (144,0) (160,0), edges top (96,192) bottom (112,192) left
    (128,192) right (144,192), filler (160,192), each 16 x 16 and stretched
  column numbers (0,48)-(192,64); row numbers (0,64)-(16,256)
  kana glyphs 16 x 16 at (16 + 16 col, 64 + 16 row): rows 0-4 the kana panel (with the two mark keys
    at row 4, columns 7 and 8), rows 6-8 the voiced kana; the guide labels (16,144)-(160,160)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402
from canvas import Canvas  # noqa: E402


W, H = 192, 256
CLEAR = (0, 0, 0, 0)
PAPER = (250, 248, 236, 255)
INK = (24, 24, 40, 255)
RIM = (150, 150, 165, 255)
WHITE = (255, 255, 255, 255)
EDGE = (16, 24, 48, 255)
BLOCK = (40, 52, 96, 255)
CURSOR = (255, 200, 40, 255)
BAR = (80, 170, 255, 255)
WOOD = (150, 100, 60, 255)
WOOD_DARK = (100, 64, 36, 255)
LABEL = (60, 110, 200, 255)
PANE = (20, 36, 80, 210)

canvas = Canvas(W, H)
pix, put, fill, glyph, outline = canvas.pix, canvas.put, canvas.fill, canvas.glyph, canvas.outline


def text(s, x, y, ink, edge=None, w=None):
    canvas.text([(s, ink)], x, y, w, edge)


def cell(u, v, face=PAPER):
    """A white square with a thin grey rim (lighter than the ink, so that the voiced marks at a glyph's
    corner stay visible): a cell of the board."""
    fill(u, v, 16, 16, face)
    for i in range(16):
        put(u + i, v, RIM)
        put(u, v + i, RIM)
        put(u + i, v + 15, RIM)
        put(u + 15, v + i, RIM)


# the hint panes' frame: a rounded corner of radius 6, edges of two texels of white border and one of
# a grey line, then the dark field
canvas.frame_cells((0, 0), (16, 0), (0, 16), (32, 0), PANE, WHITE, RIM)

# open and blocked cells, cursors
cell(48, 0)
outline(64, 0, 16, 16, CURSOR)
cell(80, 0, BLOCK)
outline(64, 32, 16, 16, CURSOR)
for i in range(3, 13):
    put(64 + i, 32 + 8, CURSOR)  # across arrow on a blocked cell
    put(64 + i, 32 + 7, CURSOR)
outline(80, 32, 16, 16, CURSOR)
for i in range(3, 13):
    put(80 + 8, 32 + i, CURSOR)
    put(80 + 7, 32 + i, CURSOR)

# the word bars: a thin blue frame drawn over the word's cells
for (u, v, w, h, sides) in ((48, 16, 8, 16, 'ltb'), (64, 16, 16, 16, 'tb'), (88, 16, 8, 16, 'rtb'),
                            (96, 0, 16, 8, 'tlr'), (96, 16, 16, 16, 'lr'), (96, 40, 16, 8, 'blr')):
    for y in range(h):
        for x in range(w):
            on = ('l' in sides and x < 1) or ('r' in sides and x >= w - 1) or \
                 ('t' in sides and y < 1) or ('b' in sides and y >= h - 1)
            if on:
                put(u + x, v + y, BAR)

# the hint labels
fill(112, 16, 64, 16, LABEL)
text('たて', 112, 16, WHITE, EDGE, 64)
fill(112, 32, 64, 16, LABEL)
text('よこ', 112, 32, WHITE, EDGE, 64)

# the board frame: wood corners and edges (the dark rim on the outer side), a light filler
for u in (112, 128, 144, 160):
    fill(u, 0, 16, 16, WOOD)
    outline(u, 0, 16, 16, WOOD_DARK, 3)
for (u, side) in ((96, 't'), (112, 'b'), (128, 'l'), (144, 'r')):
    fill(u, 192, 16, 16, WOOD)
    for i in range(16):
        for k in range(3):
            x, y = {'t': (i, k), 'b': (i, 15 - k), 'l': (k, i), 'r': (15 - k, i)}[side]
            put(u + x, 192 + y, WOOD_DARK)
fill(160, 192, 16, 16, (226, 214, 180, 255))

# column numbers along v 48-64 and row numbers along u 0-16, one per cell
for i in range(12):
    label = str(i + 1)
    text(label, 16 * i, 48, WHITE, EDGE, 16)
    text(label, 0, 64 + 16 * i, WHITE, EDGE, 16)

# the kana glyphs: the panel rows, then the voiced rows
PANEL = ['アイウエオハヒフヘホ', 'カキクケコマミムメモ', 'サシスセソヤユヨ　　', 'タチツテトラリルレロ', 'ナニヌネノワン゜゛ー']
VOICED = ['ガギグゲゴバビブベボ', 'ザジズゼゾパピプペポ', 'ダヂヅデド']
for r, row in enumerate(PANEL):
    for c, ch in enumerate(row):
        u, v = 16 + 16 * c, 64 + 16 * r
        cell(u, v)
        if ch != '　':
            glyph(ch, u, v + 1, INK)  # a pixel down: the voiced marks clear the word bar
for r, row in enumerate(VOICED):
    for c, ch in enumerate(row):
        u, v = 16 + 16 * c, 64 + 16 * (6 + r)
        cell(u, v)
        glyph(ch, u, v + 1, INK)

# the guide labels under the board
text('○:入力', 16, 144, WHITE, EDGE, 72)
text('×:戻る', 88, 144, WHITE, EDGE, 72)

write_png(os.path.join(HERE, 'cw_elmnt.png'), W, H, lambda x, y: pix[y][x])

