#!/usr/bin/env python3
"""Writes the pictures of the diary, newspaper, star panel and jigsaw windows (at most 16 colours
each). Run by hand after a change; the build reads what it wrote.

notebook.png (256 x 256), cells (u, v of the top-left texel):
  writing area (48,0) 16 x 16 paper; news mark (128,0) 16 x 16; next-page arrow (80,0), (96,0),
  (112,0) 16 x 16 each
  large digits 0-9 at (16d,32) 16 x 16; small digits 0-9 at (160+8d,32) 8 x 16
  moon ages 0-29 at (32(a%8), 48+32(a/8)) 32 x 32
  weekday header (0,176)-(224,192), Sunday red, Saturday blue
  day cells (0,192) blank, (32,192) a day, (64,192) today, 32 x 32; cursor (96,192)-(128,224)
  frame tiles 3 x 3 of 16 at (128,208); binding ring (176,208) 16 x 16
  captions 64 x 16, a button's mark and what it does: (0,224) circle open, (64,224) cross back, (0,240)
  L/R month, (64,240) up/down page, (0,16) triangle newspaper; (64,16) 48 x 16 left/right day
newsppr.png (512 x 256): the page (0,0)-(256,240) and its right part (256,0)-(384,240), masthead
  strip (0,240)-(16,256), ruled line (16,240)-(32,256)
sp_elmnt.png (128 x 128): unlit star (48,16); lit star of colour c (80,16c); captions (0,32)-(64,48)
  "のこり" over the stars still needed and (0,48)-(64,64) "手持ち" over the fragments held; frame
  cells: corners 16 x 32 at (0,64) and (32,64), edges (16,64), rows (0..48, 96) and (0..48, 112)
starpanel_a.png, starpanel_b.png (256 x 256, 224 x 192 used): a night sky, and the same with the
  constellation's lines drawn in
jigsaw_sheet.png (256 x 64, "data/jigsaw/window30.gim"): board frame tiles (0,0), spare frame tiles
  (48,0), cell background (96,0), piece outline (144,0), cursor (192,0), legends (0,48) circle move,
  (48,48) triangle reset
jigsaw_picture.png (256 x 256, 240 x 192 used): an island at sea in 5 x 4 tiles of 48
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402
from canvas import Canvas  # noqa: E402

CLEAR = (0, 0, 0, 0)
PAPER = (252, 248, 232, 255)
RULE = (170, 190, 220, 255)
INK = (60, 50, 70, 255)
RED = (217, 60, 60, 255)
BLUE = (60, 100, 180, 255)
GOLD = (240, 200, 40, 255)
WHITE = (255, 255, 255, 255)
GREY = (140, 140, 140, 255)
NIGHT = (20, 30, 70, 255)
SEA = (40, 110, 180, 255)
SAND = (230, 210, 150, 255)
GREEN = (60, 150, 70, 255)

# 3 x 5 digit glyphs
DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
          "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"]


def digit_at(d, x, y, w, h):
    """True where digit d covers (x, y) of a w x h box."""
    gx, gy = (x - w // 4) * 3 // max(1, w // 2), (y - h // 6) * 5 // max(1, h * 2 // 3)
    return 0 <= gx < 3 and 0 <= gy < 5 and DIGITS[d][gy * 3 + gx] == '1'


# The diary's button captions: a button's mark in gold and what it does in white on an ink plate.
NOTEBOOK_CAPTIONS = [
    (0, 224, 64, '○', 'ひらく'),   # circle opens the day's page
    (64, 224, 64, '×', 'もどる'),  # cross leaves the calendar, or the page for the calendar
    (0, 240, 64, 'LR', '月'),      # L and R change the month
    (64, 240, 64, '↑↓', 'ﾍﾟｰｼﾞ'),  # up and down leaf through the day's text
    (0, 16, 64, '△', '新聞'),      # triangle opens the day's newspaper
    (64, 16, 48, '◀▶', '日'),      # left and right change the day
]


def caption(canvas, u, v, w, sign, word, face=INK):
    """A w x 16 plate with its corners cut, the sign and the word centred on it."""
    for y in range(16):
        for x in range(w):
            if x in (0, w - 1) and y in (0, 15):
                continue
            canvas.put(u + x, v + y, face)
    canvas.text([(sign, GOLD), (word, WHITE)], u, v, w)


def notebook():
    def px(x, y):
        if y < 16:
            if 48 <= x < 64:
                return PAPER
            if 80 <= x < 128:
                f = (x - 80) // 16
                lx, ly = (x - 80) % 16, y
                return INK if abs(lx - 8) <= (ly - 4 - f) and 4 + f <= ly < 12 else CLEAR
            if 128 <= x < 144:
                return RED if (x - 136) ** 2 + (y - 8) ** 2 < 30 else CLEAR
            return CLEAR
        if y < 32:
            return CLEAR
        if y < 48:
            if x < 160:
                return INK if digit_at(x // 16, x % 16, y - 32, 16, 16) else CLEAR
            if x < 240:
                return INK if digit_at((x - 160) // 8, (x - 160) % 8, y - 32, 8, 16) else CLEAR
            return CLEAR
        if y < 176:
            a = (y - 48) // 32 * 8 + x // 32
            if a > 29:
                return CLEAR
            cx, cy = x % 32 - 16, (y - 48) % 32 - 16
            if cx * cx + cy * cy > 196:
                return CLEAR
            phase = math.cos(2 * math.pi * a / 30)
            lit = cx > phase * math.sqrt(max(0, 196 - cy * cy)) if a < 15 else cx < -phase * math.sqrt(
                max(0, 196 - cy * cy))
            return GOLD if lit else NIGHT
        if y < 192:
            if x < 224:
                col = x // 32
                c = RED if col == 0 else BLUE if col == 6 else INK
                return c if (x % 32 - 16) ** 2 + (y - 184) ** 2 < 12 else PAPER
            if x >= 128 and x < 192:
                return GOLD if abs(x - 160) + abs(y - 184) < 7 else CLEAR
            return CLEAR
        if y < 224 and x < 128:
            kind, lx, ly = x // 32, x % 32, (y - 192)
            edge = lx == 0 or ly == 0 or lx == 31 or ly == 31
            if kind == 0:
                return (235, 230, 215, 255)
            if kind == 1:
                return RULE if edge else PAPER
            if kind == 2:
                return RED if edge or lx == 1 or ly == 1 or lx == 30 or ly == 30 else (255, 236, 220, 255)
            return (240, 160, 40, 255) if edge or lx == 1 or ly == 1 or lx == 30 or ly == 30 else CLEAR
        if 208 <= y and 128 <= x < 176:
            lx, ly = x - 128, y - 208
            return INK if lx < 2 or ly < 2 or lx >= 46 or ly >= 46 else PAPER
        if 208 <= y < 224 and 176 <= x < 192:
            return GREY if (x - 184) ** 2 + (y - 216) ** 2 < 36 else CLEAR
        return CLEAR

    canvas = Canvas(256, 256)
    for y in range(256):
        for x in range(256):
            canvas.put(x, y, px(x, y))
    for (u, v, w, sign, word) in NOTEBOOK_CAPTIONS:
        caption(canvas, u, v, w, sign, word)
    write_png(os.path.join(HERE, 'notebook.png'), 256, 256, lambda x, y: canvas.pix[y][x])


def newspaper():
    def px(x, y):
        if y < 240 and x < 384:
            edge = x < 2 or y < 2 or y >= 238 or x >= 382
            return INK if edge else (245, 240, 225, 255)
        if y >= 240 and x < 16:
            return (200, 60, 60, 255)
        if y >= 240 and x < 32:
            return RULE if y >= 254 else CLEAR
        return CLEAR

    write_png(os.path.join(HERE, 'newsppr.png'), 512, 256, px)


STAR_COLOURS = [(250, 230, 60, 255), (80, 140, 250, 255), (250, 140, 200, 255), (250, 150, 50, 255),
                (170, 90, 220, 255), (80, 200, 90, 255), (230, 50, 50, 255)]


def star(x, y):
    return abs(x - 8) + abs(y - 8) < 7 and (abs(x - 8) < 2 or abs(y - 8) < 2 or abs(x - 8) + abs(y - 8) < 4)


def sp_elmnt():
    def px(x, y):
        if 16 <= y < 32 and 48 <= x < 64:
            return GREY if star(x - 48, y - 16) else CLEAR
        if 80 <= x < 96 and y < 112:
            return STAR_COLOURS[y // 16] if star(x - 80, y % 16) else CLEAR
        if 64 <= y < 128 and x < 48:
            lx, ly = x, y - 64
            return (200, 200, 240, 255) if lx < 2 or lx >= 46 or ly < 2 else (30, 30, 80, 255)
        return CLEAR

    canvas = Canvas(128, 128)
    for y in range(128):
        for x in range(128):
            canvas.put(x, y, px(x, y))
    # the captions over the column of the stars the panel still needs and over the fragments held
    caption(canvas, 0, 32, 64, '', 'のこり', (60, 60, 110, 255))
    caption(canvas, 0, 48, 64, '', '手持ち', (60, 60, 110, 255))
    write_png(os.path.join(HERE, 'sp_elmnt.png'), 128, 128, lambda x, y: canvas.pix[y][x])


def star_panels():
    stars = [(17, 81), (140, 9), (173, 24), (180, 39), (60, 120), (110, 150)]

    def sky(x, y, lines):
        if x >= 224 or y >= 192:
            return CLEAR
        if (x * 7 + y * 13) % 97 == 0:
            return WHITE
        if lines:
            for (ax, ay), (bx, by) in zip(stars, stars[1:]):
                dx, dy = bx - ax, by - ay
                t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / float(dx * dx + dy * dy)))
                if (ax + t * dx - x) ** 2 + (ay + t * dy - y) ** 2 < 1.5:
                    return GOLD
        return NIGHT

    write_png(os.path.join(HERE, 'starpanel_a.png'), 256, 256, lambda x, y: sky(x, y, False))
    write_png(os.path.join(HERE, 'starpanel_b.png'), 256, 256, lambda x, y: sky(x, y, True))


def jigsaw():
    def sheet(x, y):
        if y < 48 and x < 96:
            lx, ly = x % 48, y
            return (150, 110, 60, 255) if lx < 3 or ly < 3 or lx >= 45 or ly >= 45 else (230, 220, 200, 255)
        if y < 48 and x < 144:
            return (200, 190, 170, 255)
        if y < 48 and x < 192:
            lx, ly = x - 144, y
            return GREY if lx == 0 or ly == 0 or lx == 47 or ly == 47 else CLEAR
        if y < 48 and x < 240:
            lx, ly = x - 192, y
            return (240, 120, 40, 255) if lx < 3 or ly < 3 or lx >= 45 or ly >= 45 else CLEAR
        return CLEAR

    def picture(x, y):
        if x >= 240 or y >= 192:
            return CLEAR
        d = (x - 120) ** 2 / 1.6 + (y - 110) ** 2
        if y < 70:
            return (150, 200, 240, 255) if (x - 190) ** 2 + (y - 35) ** 2 > 300 else GOLD
        if d < 2500:
            return GREEN if d < 1600 else SAND
        return SEA

    canvas = Canvas(256, 64)
    for y in range(64):
        for x in range(256):
            canvas.put(x, y, sheet(x, y))
    # the legends under the board: circle picks a piece up and puts it down, triangle shuffles anew
    caption(canvas, 0, 48, 48, '○', '移動')
    caption(canvas, 48, 48, 48, '△', 'ﾘｾｯﾄ')
    write_png(os.path.join(HERE, 'jigsaw_sheet.png'), 256, 64, lambda x, y: canvas.pix[y][x])
    write_png(os.path.join(HERE, 'jigsaw_picture.png'), 256, 256, picture)


notebook()
newspaper()
sp_elmnt()
star_panels()
jigsaw()
