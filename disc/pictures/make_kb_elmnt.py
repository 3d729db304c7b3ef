#!/usr/bin/env python3
"""Writes kb_elmnt.png, the shared picture of the kana keyboard and the profile windows (256 x 288:
nothing lies below the blood types, and the shared pictures' memory section has no room to spare), with
glyphs from Debian's unifont (unifont_jp.hex). Run by hand after a change; the build reads what
it wrote.

Cells (u, v of the top-left texel to the bottom-right one):
  cursors: wide (0,0)-(48,16), narrow (48,0)-(64,16); underline (64,0)-(80,16)
  answer rows: left cap (80,0), middle (96,0), right cap (112,0), 16 x 16 each: a pale row under the
    dark words of the quiz and colour windows
  buttons 48 x 16: end (0,16), back (48,16), cancel (96,16), to katakana (144,16), to hiragana
    (192,16), clear (48,240), convert (128,0)
  kana pages 15 x 5 cells of 16 x 16: hiragana (0,32)-(240,112), katakana (0,160)-(240,240);
  letters and digits 15 x 3 cells: (0,112)-(240,160) (its digit row is the birthday pad's strip
    (0,144)-(160,160))
  choices: sex (96,240) and (144,240) 48 x 16; blood types (0,256) (64,256) (128,256) (0,272)
    (64,272) 64 x 16 (their cursor bar is the menu cursor bar of windows.gim)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402
from unifont import glyph_pixels  # noqa: E402

W, H = 256, 288
CLEAR = (0, 0, 0, 0)
INK = (255, 255, 255, 255)
EDGE = (16, 24, 48, 255)
KEY = (40, 64, 140, 255)       # a command key's face
KEY_RIM = (150, 180, 240, 255)
CURSOR = (255, 220, 60, 255)
ROW = (238, 234, 220, 255)     # an answer row's face
ROW_RIM = (150, 156, 172, 255)

pix = [[CLEAR] * W for _ in range(H)]


def put(x, y, c):
    if 0 <= x < W and 0 <= y < H:
        pix[y][x] = c


def glyph(ch, x0, y0):
    """Draws one character with a dark edge; returns its width."""
    width, on = glyph_pixels(ch)
    for (col, row) in on:
        for dx, dy in ((1, 0), (0, 1), (1, 1), (-1, 0), (0, -1)):
            if (col + dx, row + dy) not in on and 0 <= col + dx < width and 0 <= row + dy < 16:
                if pix[y0 + row + dy][x0 + col + dx] == CLEAR:
                    put(x0 + col + dx, y0 + row + dy, EDGE)
    for (col, row) in on:
        put(x0 + col, y0 + row, INK)
    return width


def text(s, x, y, w=None):
    """Draws a text centred in a box of width w (or from x)."""
    total = sum(glyph_pixels(c)[0] for c in s)
    x0 = x + (w - total) // 2 if w else x
    for c in s:
        x0 += glyph(c, x0, y)


def box(u, v, w, h, face, rim):
    for y in range(h):
        for x in range(w):
            edge = x == 0 or y == 0 or x == w - 1 or y == h - 1
            put(u + x, v + y, rim if edge else face)


def outline(u, v, w, h, c, thick=2):
    for y in range(h):
        for x in range(w):
            if x < thick or y < thick or x >= w - thick or y >= h - thick:
                put(u + x, v + y, c)


# cursors and the underline
outline(0, 0, 48, 16, CURSOR)
outline(48, 0, 16, 16, CURSOR)
for x in range(64 + 2, 80 - 2):
    put(x, 14, INK)
    put(x, 15, EDGE)

# the answer rows: a pale face with a grey rim, rounded at the caps' outer ends
for y in range(16):
    for x in range(16):
        for (u, outer) in ((80, x), (112, 15 - x)):
            cut = outer < 2 and (y < 2 - outer or y > 13 + outer)
            rim = y in (0, 15) or outer == 0 or (outer == 1 and y in (1, 14))
            if not cut:
                put(u + x, y, ROW_RIM if rim else ROW)
        put(96 + x, y, ROW_RIM if y in (0, 15) else ROW)

# command keys
for (u, v, label) in ((0, 16, '終了'), (48, 16, '戻る'), (96, 16, '取消'), (144, 16, 'カナ'),
                      (192, 16, 'かな'), (48, 240, '消去'), (128, 0, '変換')):
    box(u, v, 48, 16, KEY, KEY_RIM)
    text(label, u, v, 48)

# the character pages
PAGES = {
    32: ['あいうえおはひふへほぁぃぅぇぉ', 'かきくけこまみむめもっゃゅょ　', 'さしすせそやゆよ　　　゜゛　　',
         'たちつてとらりるれろ　ー？！　', 'なにぬねのわをん　　　　　　　'],
    160: ['アイウエオハヒフヘホァィゥェォ', 'カキクケコマミムメモッャュョ　', 'サシスセソヤユヨ　　　゜゛　　',
          'タチツテトラリルレロ　ー？！　', 'ナニヌネノワヲン　　　　　　　'],
    112: ['ＡＢＣＤＥＦＧＨＩＪＫＬＭ　　', 'ＮＯＰＱＲＳＴＵＶＷＸＹＺ　　', '０１２３４５６７８９　　　　　'],
}
for v0, rows in PAGES.items():
    for r, row in enumerate(rows):
        for c, ch in enumerate(row):
            if ch != '　':
                glyph(ch, 16 * c, v0 + 16 * r)

# choices
for (u, v, w, label) in ((96, 240, 48, '男性'), (144, 240, 48, '女性'), (0, 256, 64, 'Ａ型'),
                         (64, 256, 64, 'Ｂ型'), (128, 256, 64, 'Ｏ型'), (0, 272, 64, 'ＡＢ型'),
                         (64, 272, 64, '不明')):
    text(label, u, v, w)

write_png(os.path.join(HERE, 'kb_elmnt.png'), W, H, lambda x, y: pix[y][x])
