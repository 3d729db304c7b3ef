#!/usr/bin/env python3
"""Writes windows.png, the shared picture of the window frames, bars, marks, labels, swatches and icons
(256 x 256, sixteen colours: the disc stores it indexed at 4 bits a texel, since it shares its memory
section with the other window pictures, the loading picture and the item icons), with glyphs from
Debian's unifont (unifont_jp.hex). Run by hand after a change; the build reads what it wrote.

Cells (u, v of the top-left texel, 16 x 16 unless a size is given):
  frames, corner / top edge / left edge / centre: type 0 (96,0) (112,0) (192,176) (128,0), dark, for
    white text; type 1 (144,0) (160,0) (208,176) (176,0), dark with a yellow inner line; type 2
    (192,0) (208,0) (224,176) (224,0), paper, for the lists' dark text (the icon panel's dividers are
    (224,0)-(232,8) of its centre); type 3 (0,80) (16,80) (224,112) (32,80), slate, light enough for
    dark and coloured words and dark enough for white ones
  scroll bar (and frame type 4): track top (0,0), track body (16,0), thumb (32,0), arrows up (0,16)
    and down (16,16), arrow back (32,16) (white, tinted by the list)
  cursor bars, left cap / middle / right cap, outlines whose ends lie in the inner half of the caps
    (8-wide caps take u 200-208 and 224-232): kind 0 (192,48) (208,48) (224,48) yellow about a
    slate band; kind 2 (192,64) (208,64) (224,64) blue about nothing
  ruled line (96,64) and underline (112,64): a white line on the cell's last row, under the glyphs of
    the row's text (tinted by their windows)
  dialog buttons 48 x 16: selected (192,16), not selected (192,32); the close button (160,128) 64 x 16
  next-page mark frames (240,16) (240,32) (240,48); list mark (240,0)
  bars 24 high: left cap (232,80) 8 wide, middle (240,80) 8 wide, right cap (248,80) 8 wide
  icon panel: cell (96,16) 32 x 32, cursor (128,16) 32 x 32, mark (160,16) 32 x 32
  guide labels: (0,32) 64 x 16 L/R pages, (0,48) 64 x 16 cross back, (48,64) 48 x 16 triangle
    description; the status window's icons over them (72,32) and (72,48) 20 x 16, each with its sign
    where the label below has its own (left and right, cross); the purchase
    window's (144,48) buy, (144,64) sell, (144,80) quantity, (144,96) back, each 48 x 16
  equip mark (96,48); item description labels: price (160,176) 32 x 16, colour (160,160) 80 x 16
  status window: tabs 48 x 16 at (48 i, 192), the current one at (48 i, 208); the star colours
    (240,104) 16 x 112 (yellow, blue, pink, orange, purple, green, red from the top); the search
    path's top rank emblem (0,136) 112 x 16
  colour swatches (16 c, 224) for the ten lucky colours; item category icons (16 k, 240)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402
from canvas import Canvas  # noqa: E402
from unifont import glyph_pixels  # noqa: E402

W = H = 256
CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)
# the ten lucky colours (the item colour table's), which give the swatches, stars and icons their hues
YELLOW = (249, 217, 29, 255)
ORANGE = (246, 124, 63, 255)
RED = (222, 22, 8, 255)
PINK = (245, 157, 204, 255)
BLUE = (30, 163, 201, 255)
GREEN = (26, 153, 89, 255)
PURPLE = (105, 59, 153, 255)
BROWN = (159, 68, 14, 255)
DARK = (24, 40, 96, 220)       # the field of frames 0 and 1 and of the bars
SLATE = (112, 128, 178, 235)   # the field of frame 3
PAPER = (246, 242, 228, 240)   # the field of frame 2
GREY = (150, 156, 172, 255)    # inner lines, the track, dim marks
PLATE = (32, 44, 84, 255)      # labels' and buttons' faces
PALETTE = {CLEAR, WHITE, BLACK, YELLOW, ORANGE, RED, PINK, BLUE, GREEN, PURPLE, BROWN, DARK, SLATE, PAPER,
           GREY, PLATE}
LUCKY = [WHITE, YELLOW, ORANGE, RED, PINK, BLUE, GREEN, PURPLE, BROWN, BLACK]
STARS = [YELLOW, BLUE, PINK, ORANGE, PURPLE, GREEN, RED]

canvas = Canvas(W, H)
pix, put, fill, glyph, text, frame_cells = (canvas.pix, canvas.put, canvas.fill, canvas.glyph, canvas.text,
                                            canvas.frame_cells)


def plate(u, v, w, h, face, rim=None):
    """A face with its four corners cut and an optional one-pixel rim."""
    for y in range(h):
        for x in range(w):
            corner = (x in (0, w - 1)) and (y in (0, h - 1))
            if corner:
                continue
            side = x in (0, w - 1) or y in (0, h - 1)
            put(u + x, v + y, rim if rim and side else face)


def cursor_bar(v, colour, face):
    """A cursor bar of three cells from (192, v): a thin outline over the row with its face inside, its
    ends in the caps' inner halves (where a menu's row text begins and ends, in the glyphs' empty first
    and last columns)."""
    for y in range(16):
        for x in range(200, 232):
            put(x, v + y, colour if y in (0, 15) or x in (200, 231) else face)


def star(u, v, colour):
    """A five-pointed star with a black edge in a 16 x 16 cell."""
    import math
    points = []
    for i in range(10):
        r = 7.2 if i % 2 == 0 else 3.0
        a = -math.pi / 2 + i * math.pi / 5
        points.append((7.5 + r * math.cos(a), 8.0 + r * math.sin(a)))

    def inside(px, py):
        hit = False
        for i in range(10):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % 10]
            if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit

    on = {(x, y) for y in range(16) for x in range(16) if inside(x + 0.5, y + 0.5)}
    for (x, y) in on:
        for dx, dy in ((1, 0), (0, 1), (-1, 0), (0, -1)):
            if (x + dx, y + dy) not in on and 0 <= x + dx < 16 and 0 <= y + dy < 16:
                put(u + x + dx, v + y + dy, BLACK)
    for (x, y) in on:
        put(u + x, v + y, colour)


def disc(u, v, cx, cy, r, colour):
    for y in range(16):
        for x in range(16):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                put(u + x, v + y, colour)


def rows(u, v, art, colours):
    """A 16 x 16 picture from 16 strings, one letter per texel ('.' clear)."""
    for y, line in enumerate(art):
        for x, ch in enumerate(line):
            if ch != '.':
                put(u + x, v + y, colours[ch])


# ---- frames
frame_cells((96, 0), (112, 0), (192, 176), (128, 0), DARK, WHITE, GREY)
frame_cells((144, 0), (160, 0), (208, 176), (176, 0), DARK, WHITE, YELLOW)
frame_cells((192, 0), (208, 0), (224, 176), (224, 0), PAPER, BROWN, GREY)
frame_cells((0, 80), (16, 80), (224, 112), (32, 80), SLATE, WHITE, GREY)

# ---- scroll bar: track, thumb, arrows, the arrows' back
for y in range(16):
    for x in range(16):
        put(x, y, GREY if x in (6, 9) else CLEAR)
        put(16 + x, y, GREY if x in (6, 9) else CLEAR)
        if 3 <= x <= 12 and 3 <= y <= 12:
            put(32 + x, y, BLACK if x in (3, 12) or y in (3, 12) else YELLOW)
        up = 4 <= y <= 11 and abs(x - 7.5) <= (y - 4) * 0.7
        down = 4 <= y <= 11 and abs(x - 7.5) <= (11 - y) * 0.7
        put(x, 16 + y, WHITE if up else CLEAR)
        put(16 + x, 16 + y, WHITE if down else CLEAR)
        put(32 + x, 16 + y, WHITE if 1 <= x <= 14 and 1 <= y <= 14 else CLEAR)

# ---- cursor bars
cursor_bar(48, YELLOW, SLATE)  # a lighter band over a dark menu
cursor_bar(64, BLUE, CLEAR)  # over the lists' paper

# ---- the ruled line and the underline: one white row at the cell's foot
for x in range(16):
    put(96 + x, 79, WHITE)
    put(112 + x, 79, WHITE)

# ---- dialog buttons (the words are drawn over them) and the close button
plate(192, 16, 48, 16, ORANGE, WHITE)
plate(192, 32, 48, 16, PLATE, GREY)
plate(160, 128, 64, 16, PLATE, WHITE)
text([('×', YELLOW), ('とじる', WHITE)], 160, 128, 64)

# ---- next-page mark (a triangle bobbing over three frames) and the list mark (a yellow star)
for frame, v in enumerate((16, 32, 48)):
    for y in range(16):
        for x in range(16):
            ty = y - frame
            if 4 <= ty <= 11 and abs(x - 7.5) <= (11 - ty) * 0.6:
                put(240 + x, v + y, YELLOW)
star(240, 0, YELLOW)

# ---- bars 24 high: a dark strip with a white rim, rounded at the caps' outer ends
def in_bar(x, y):
    """Whether texel (x, y) of the bar's 24 texel long strip (x 0-23: left cap, middle, right cap) lies
    on it: rows 1-22, the ends rounded with a radius of 6."""
    if not 1 <= y <= 22:
        return False
    cx = 6.5 if x < 6 else 16.5 if x > 17 else x + 0.5
    cy = 7.5 if y < 7 else 16.5 if y > 16 else y + 0.5
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= 36.0


for y in range(24):
    for x in range(24):
        if not in_bar(x, y):
            continue
        rim = any(not in_bar(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)) if 0 <= x + dx < 24)
        put(232 + x, 80 + y, WHITE if rim else DARK)


# ---- icon panel: the cell's slot, the cursor and the mark
for y in range(32):
    for x in range(32):
        corner = min(x, 31 - x) + min(y, 31 - y) < 3
        if corner:
            continue
        rim = x in (0, 31) or y in (0, 31)
        put(96 + x, 16 + y, GREY if rim else PLATE)
        if x < 3 or y < 3 or x > 28 or y > 28:
            put(128 + x, 16 + y, YELLOW)
star(176, 16, YELLOW)

# ---- guide labels: button signs in yellow, words in white, on a dark plate
LABELS = [
    (0, 32, 64, [('LR', YELLOW), ('ﾍﾟｰｼﾞ', WHITE)]),
    (0, 48, 64, [('×', YELLOW), ('戻る', WHITE)]),
    (48, 64, 48, [('△', YELLOW), ('説明', WHITE)]),
    (144, 48, 48, [('○', YELLOW), ('買う', WHITE)]),
    (144, 64, 48, [('○', YELLOW), ('売る', WHITE)]),
    (144, 80, 48, [('↑↓', YELLOW), ('数', WHITE)]),
    (144, 96, 48, [('×', YELLOW), ('戻る', WHITE)]),
    (160, 176, 32, [('価格', WHITE)]),
    (160, 160, 80, [('カラー：', WHITE)]),
]
for (u, v, w, parts) in LABELS:
    plate(u, v, w, 16, PLATE)
    text(parts, u, v, w)

# the status window's icons, laid over the first 20 texels of the page label and of the back label:
# each holds its button sign where the label holds its own, so the window's guides read as one label
# each (left and right turn its pages; cross leaves it, as the label says)
for (u, v, sign, label) in ((72, 32, '◀▶', LABELS[0]), (72, 48, '×', LABELS[1])):
    _, _, w, parts = label
    start = (w - sum(glyph_pixels(c)[0] for s, _ in parts for c in s)) // 2
    plate(u, v, 20, 16, PLATE)
    fill(u + 19, v, 1, 16, PLATE)
    text([(sign, YELLOW)], u + start, v)

# ---- equip mark: a white E on a red plate
plate(96, 48, 16, 16, RED, WHITE)
text([('E', WHITE)], 96, 48, 16)

# ---- status window: tabs, the star colours, the top rank's emblem
for i, name in enumerate(['基本', '持ち物', '運勢', '心理', '記録']):
    plate(48 * i, 192, 48, 16, PLATE, GREY)
    text([(name, GREY)], 48 * i, 192, 48)
    plate(48 * i, 208, 48, 16, BLUE, WHITE)
    text([(name, WHITE)], 48 * i, 208, 48, BLACK)
for i, colour in enumerate(STARS):
    star(240, 104 + 16 * i, colour)
text([('★', YELLOW), ('探し道名人', YELLOW), ('★', YELLOW)], 0, 136, 112)

# ---- colour swatches: the ten lucky colours with a grey rim
for c, colour in enumerate(LUCKY):
    plate(16 * c, 224, 16, 16, colour, GREY)

# ---- item category icons, by the column the item window gives each tab
ICON_COLOURS = {'w': WHITE, 'k': BLACK, 'y': YELLOW, 'o': ORANGE, 'r': RED, 'p': PINK, 'b': BLUE, 'g': GREEN,
                'v': PURPLE, 'n': BROWN, 'e': GREY}
ICONS = {
    0: ['................', '.....nnnnnn.....', '....nnnnnnnn....', '...nnnnnnnnnn...', '...kkkkkkkkkk...',
        '....yyyyyyyy....', '....yyyyyyyy....', '....yyyyyyyy....', '....yyyyyyyy....', '.....yyyyyy.....',
        '.....yyyyyy.....', '......yyyy......', '.......yy.......', '................', '................',
        '................'],  # an acorn
    1: ['........g.......', '.......gg.......', '......gn........', '.....rrnrr......', '...rrrrrrrrr....',
        '..rrwrrrrrrrr...', '..rwwrrrrrrrr...', '..rrrrrrrrrrr...', '..rrrrrrrrrrr...', '..rrrrrrrrrrr...',
        '...rrrrrrrrr....', '...rrrrrrrrr....', '....rrrrrrr.....', '.....rr.rr......', '................',
        '................'],  # an apple
    2: ['................', '.....g....g.....', '.....g...gg.....', '....gg...g...g..', '....g...gg..gg..',
        '..g.g...g...g...', '..ggg..gg..gg...', '...gg..g...g....', '...g..gg..gg....', '...g..g...g.....',
        '...gg.g..gg.....', '....ggg.gg......', '.....gggg.......', '.....nnnn.......', '................',
        '................'],  # fishing grass
    4: ['......kkkk......', '......wwww......', '......kkkk......', '.......bb.......', '.......bb.......',
        '......bbbb......', '.....bbbbbb.....', '....bbwbbbbb....', '....bwwbbbbb....', '....bwbbbbbb....',
        '....bbbbbbbb....', '....bbbbbbbb....', '....bbbbbbbb....', '.....bbbbbb.....', '................',
        '................'],  # an empty bottle
    7: ['................', '...pp.....pp....', '..pppp...pppp...', '.pppppp.pppppp..', '.ppwpppppppppp..',
        '.pwwpppppppppp..', '.ppppppppppppp..', '..pppppppppppp..', '...pppppppppp...', '....pppppppp....',
        '.....pppppp.....', '......pppp......', '.......pp.......', '................', '................',
        '................'],  # a heart: the lucky items
    8: ['................', '.....vvvvvv.....', '...vvvvvvvvvv...', '..vvwwvvvvvvvv..', '..vwwvvvvvvvvv..',
        '.vvwvvvvvvvvvvv.', '.vvvvvvvvvvvvvv.', '.vvvvvvvvvvvvvv.', '.vvvvvvvvvvvvvv.', '.vvvvvvvvvvvvvv.',
        '..vvvvvvvvvvvv..', '..vvvvvvvvvvvv..', '...vvvvvvvvvv...', '.....vvvvvv.....', '................',
        '................'],  # a soul orb
    10: ['................', '...rrr....rrr...', '..rrrrrwwrrrrr..', '.rrrrrrrrrrrrrr.', '.rrrrrrrrrrrrrr.',
         '.rrrrrrrrrrrrrr.', '.rr.rrrrrrrr.rr.', '....rrrrrrrr....', '....rrrrrrrr....', '....rrrrrrrr....',
         '....rrrrrrrr....', '....rrrrrrrr....', '....rrrrrrrr....', '................', '................',
         '................'],  # a shirt: the outfits
    12: ['................', '..nn............', '..nn............', '..nn............', '..nn............',
         '..nn............', '..nnnnnnnnnnnn..', '..nnnnnnnnnnnn..', '..nnnnnnnnnnnn..', '..nn........nn..',
         '..nn........nn..', '..nn........nn..', '..nn........nn..', '................', '................',
         '................'],  # a chair: the furniture
    13: ['................', '.....yyyy.......', '....yy..yy......', '....y....y......', '....yy..yy......',
         '.....yyyy.......', '......yy........', '......yy........', '......yyyy......', '......yy........',
         '......yyy.......', '......yy........', '......yyyy......', '................', '................',
         '................'],  # a key: the search items
    14: ['................', '..oo........oo..', '.oooo......oooo.', '.ooooo.kk.ooooo.', '.oowoookkooowoo.',
         '..ooooookkooooo.', '...ooookkoooo...', '.......kk.......', '...ooookkoooo...', '..oooo.kk.oooo..',
         '..ooo..kk..ooo..', '...o...kk...o...', '................', '................', '................',
         '................'],  # a butterfly: the memo butterflies
    15: ['......yyyy......', '.....yyyyyy.....', '.....yyyyyy.....', '......yyyy......', '....yyyyyyyy....',
         '...yyyyyyyyyy...', '...yy.yyyy.yy...', '...yy.yyyy.yy...', '......yyyy......', '......yyyy......',
         '.....yy..yy.....', '.....yy..yy.....', '...eeeeeeeeee...', '...eeeeeeeeee...', '................',
         '................'],  # a statue: the sage statues
}
for k in range(16):
    if k in ICONS:
        rows(16 * k, 240, ICONS[k], ICON_COLOURS)
    else:
        disc(16 * k, 240, 8, 8, 3.5, GREY)  # the columns no tab uses

used = {c for row in pix for c in row}
assert used <= PALETTE and len(PALETTE) == 16, used - PALETTE
write_png(os.path.join(HERE, 'windows.png'), W, H, lambda x, y: pix[y][x])
