#!/usr/bin/env python3
"""Writes ftwin.png, the picture of the ruled fortune panels (256 x 256, at most 16 colours: it shares its memory section with the other window pictures), and
tarot1.png ... tarot6.png, the tarot card sheets (192 x 256: 2 x 2 cells of 96 x 128).
Run by hand after a change; the build reads what it wrote.

ftwin cells (u, v of the top-left texel to the bottom-right one):
  panel bands, left half u 0-184 and right half at the same u: top (0,0)/(0,32) 32 high; text row
    (0,64)/(0,88) 24 high; bottom (0,112)/(0,136) 24 high; strip under the rows (0,160)/(0,168) 8 high
  notebook spine (184,0)-(232,232)
  key labels 80 x 16: close (96,176), right page (96,192), left page (96,208)
  rating: five empty stars (0,240)-(80,256), one filled star (80,240)-(96,256)
Tarot sheets: the card back in cell (0,0) of sheet 1; arcana a in sheet (a + 1) / 4, cell (a + 1) % 4
in the order (0,0), (96,0), (0,128), (96,128), drawn as a card with a + 1 marks.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402

CLEAR = (0, 0, 0, 0)
PAPER = (250, 244, 220, 255)
RIM = (150, 110, 60, 255)
LABEL = (60, 80, 150, 255)
INK = (255, 255, 255, 255)
GOLD = (240, 200, 40, 255)
GREY = (120, 120, 120, 255)


def ftwin():
    W = H = 256
    pix = [[CLEAR] * W for _ in range(H)]

    def band(v, h, top, bottom):
        for y in range(v, v + h):
            for x in range(184):
                c = PAPER
                if top and y - v < 6 or bottom and v + h - 1 - y < 6:
                    c = RIM
                pix[y][x] = c

    for v in (0, 32):
        band(v, 32, True, False)
    for v in (64, 88, 160, 168):
        band(v, 24 if v < 160 else 8, False, False)
    for v in (112, 136):
        band(v, 24, False, True)
    for y in range(232):
        for x in range(184, 232):
            pix[y][x] = RIM if abs(x - 208) < 3 else PAPER
    for v, kind in ((176, 'close'), (192, 'right'), (208, 'left')):
        for y in range(v, v + 16):
            for x in range(96, 176):
                pix[y][x] = LABEL
        cy = v + 8
        for y in range(v + 3, v + 13):
            for x in range(100, 172):
                dx = x - 136
                if kind == 'close' and abs(abs(dx) - abs(y - cy)) < 1.5 and abs(dx) < 5:
                    pix[y][x] = INK
                if kind == 'left' and 0 <= dx - abs(y - cy) < 2 and dx < 6:
                    pix[y][x] = INK
                if kind == 'right' and 0 <= -dx - abs(y - cy) < 2 and dx > -6:
                    pix[y][x] = INK

    def star(u, colour):
        pts = []
        for k in range(10):
            r = 7 if k % 2 == 0 else 3
            a = -math.pi / 2 + k * math.pi / 5
            pts.append((u + 8 + r * math.cos(a), 248 + r * math.sin(a)))
        for y in range(240, 256):
            for x in range(u, u + 16):
                inside = False
                for i in range(10):
                    (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % 10]
                    if (y1 > y + 0.5) != (y2 > y + 0.5):
                        if x + 0.5 < x1 + (y + 0.5 - y1) * (x2 - x1) / (y2 - y1):
                            inside = not inside
                if inside:
                    pix[y][x] = colour

    for i in range(5):
        star(16 * i, GREY)
    star(80, GOLD)
    write_png(os.path.join(HERE, 'ftwin.png'), W, H, lambda x, y: tuple(v >> 4 | (v >> 4) << 4 for v in pix[y][x]))


def tarot():
    cells = ((0, 0), (96, 0), (0, 128), (96, 128))
    sheets = [[[(0, 0, 0, 255)] * 192 for _ in range(256)] for _ in range(6)]

    def card(sheet, cell, face, marks):
        u, v = cells[cell]
        pix = sheets[sheet]
        for y in range(128):
            for x in range(96):
                edge = x < 4 or y < 4 or x > 91 or y > 123
                if face:
                    c = RIM if edge else PAPER
                else:
                    c = GOLD if edge else ((90, 40, 120, 255) if (x // 8 + y // 8) % 2 else (60, 20, 90, 255))
                pix[v + y][u + x] = c
        for m in range(marks):
            row, col = divmod(m, 4)
            for y in range(12 + row * 18, 24 + row * 18):
                for x in range(14 + col * 18, 26 + col * 18):
                    pix[v + y][u + x] = LABEL
        if face:  # the top of the card, so that a reversed card shows upside down
            for y in range(104, 116):
                for x in range(40, 56):
                    pix[v + y][u + x] = GOLD

    card(0, 0, False, 0)
    for a in range(22):
        card((a + 1) // 4, (a + 1) % 4, True, a + 1)
    for k in range(6):
        write_png(os.path.join(HERE, 'tarot%d.png' % (k + 1)), 192, 256, lambda x, y, k=k: sheets[k][y][x])


ftwin()
tarot()
