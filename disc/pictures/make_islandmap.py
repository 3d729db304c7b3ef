#!/usr/bin/env python3
"""Writes the island map window's pictures: mapNNa.png and mapNNb.png, the island of development stage
NN in two parts, for every stage whose open areas differ from the stage before (disc/pictures.cmake
gives the stages between them the same pair), and netmap.png, the second island. Run by hand after a
change (with a stage number to write that stage's pair alone); the build reads what it wrote.

The island picture is 336 x 272: its left 272 columns are map00a.png, the rest the left 64 columns
of map00b.png. The ten by eight areas of 32 x 32 lie at (2 + 32 c, 2 + 32 r). Land is where an area is
open once every statue stands; areas not open yet in the stage lie under cloud.
map00b.png (256 x 272) also holds: the area marker (64,8)-(96,40), the player's dot (64,40)-(72,48),
a crossword square (72,40)-(80,48) and the crossword outlines (184,184)-(208,208) (side 0),
(184,128)-(240,184) (5), (96,128)-(184,216) (8), (96,0)-(224,128) (12, whose top-left 106 x 106 serves
side 10).
netmap.png (256 x 224): the second island (0,56)-(104,224) with its areas of 32 x 32 at
(4 + 32 c, 60 + 32 r), and the same graphics eight texels to the right (the marker and the dot where
they are on map00b.png).
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402

CLEAR = (0, 0, 0, 0)
SEA = (40, 110, 190, 255)
SEA_LIGHT = (70, 150, 215, 255)
SAND = (235, 215, 150, 255)
GRASS = (90, 170, 80, 255)
GRASS_DARK = (60, 135, 60, 255)
CLOUD = (236, 238, 244, 255)
MARK = (230, 40, 40, 255)
INK = (30, 30, 40, 255)
PANEL = (250, 246, 225, 255)
OPEN_CELL = (255, 255, 255, 255)

FULL = [".##..##.#.", ".###.####.", ".########.", "#########.", "#########.", ".######...", ".#########",
        "...###...."]
# The open areas of each development stage (rows 0-7, columns 0-9), as the island map window opens
# them; stages with the same areas share one pair of pictures (GROUPS: stage -> the stage drawn).
STAGE_ROWS = [
    (0, ".......... .......... ..#....... .......... .......... .......... .......... .........."),
    (1, ".......... .......... ..#....... ..#....... .......... .......... .......... .........."),
    (2, ".......... .......... ..#....... ..###..... .......... .......... .......... .........."),
    (3, ".......... .......... ..#....... #####..... #####..... .####..... ....#..... .........."),
    (6, ".##....... .###...... .##....... #####..... #####..... .####..... ....#..... .........."),
    (7, ".##....... .###...... .##....... #####..... #####..... .####..... .####..... .........."),
    (8, ".##....... .###...... .##....... #####..... #####..... .####..... .####..... ...##....."),
    (9, ".##....... .###...... .###...... #####..... #####..... .####..... .####..... ...##....."),
    (13, ".##....... .###...... .###...... ########.. ######.... .####..... .####..... ...##....."),
    (14, ".##....... .###...... .###...... ########.. ########.. .#####.... .#######.. ...##....."),
    (16, ".##....... .###...... .###...... ########.. ########.. .#####.... .######### ...##....."),
    (17, ".##....... .###...##. .###...#.. ########.. ########.. .#####.... .######### ...##....."),
    (18, ".##....... .###...##. .###..###. #########. ########.. .#####.... .######### ...##....."),
    (19, ".##..##... .###.####. .########. #########. ########.. .#####.... .######### ...##....."),
    (20, ".##..##... .###.####. .########. #########. ########.. .#####.... .######### ...###...."),
    (21, ".##..##.#. .###.####. .########. #########. ########.. .#####.... .######### ...###...."),
    (23, ".##..##.#. .###.####. .########. #########. #########. .#####.... .######### ...###...."),
    (24, ".##..##.#. .###.####. .########. #########. #########. .######... .######### ...###...."),
]
STAGES = {stage: rows.split() for stage, rows in STAGE_ROWS}
GROUPS = {s: max(d for d in STAGES if d <= s) for s in range(25)}


def island(width, height, areas, origin, open_now):
    """A picture of land over the given areas ((c, r) -> True), the closed ones under cloud."""
    ox, oy = origin
    pix = [[SEA] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            best = 99.0
            near = None
            for (c, r) in areas:
                x0, y0 = ox + 32 * c, oy + 32 * r
                dx = max(x0 - x, 0, x - (x0 + 31))
                dy = max(y0 - y, 0, y - (y0 + 31))
                d = math.hypot(dx, dy)
                if d < best:
                    best, near = d, (c, r)
            wobble = 1.5 * math.sin(x * 0.31) + 1.5 * math.cos(y * 0.27)
            if best < 4 + wobble:
                c = GRASS if ((x // 6 + y // 6) % 5) else GRASS_DARK
                if best > 0:
                    c = SAND
                if not open_now.get(near, False):
                    c = tuple((a + 2 * b) // 3 for a, b in zip(c[:3], CLOUD[:3])) + (255,)
                pix[y][x] = c
            elif (x * 7 + y * 3) % 23 == 0:
                pix[y][x] = SEA_LIGHT
    return pix


def graphics(pix, shift):
    """Marker, dot, square and the crossword outlines; the overlay's u shifted by `shift`."""
    def put(x, y, c):
        if 0 <= y < len(pix) and 0 <= x < len(pix[0]):
            pix[y][x] = c

    for y in range(32):
        for x in range(32):
            if x < 3 or y < 3 or x >= 29 or y >= 29:
                put(64 + x, 8 + y, MARK)
            else:
                put(64 + x, 8 + y, CLEAR)
    for y in range(8):
        for x in range(8):
            inside = (x - 3.5) ** 2 + (y - 3.5) ** 2 <= 13
            put(64 + x, 40 + y, MARK if inside else CLEAR)
            put(72 + shift + x, 40 + y, INK if 0 < x < 7 and 0 < y < 7 else CLEAR)
    for (u, v, size, n) in ((96, 0, 128, 12), (96, 128, 88, 8), (184, 128, 56, 5), (184, 184, 24, 0)):
        u += shift
        for y in range(size):
            for x in range(size):
                put(u + x, v + y, INK if x < 1 or y < 1 or x >= size - 1 or y >= size - 1 else PANEL)
        for cy in range(n):
            for cx in range(n):
                x0 = 2 + 10 * cx + 2 * (cx // 3)
                y0 = 2 + 10 * cy + 2 * (cy // 3)
                for y in range(8):
                    for x in range(8):
                        put(u + x0 + x, v + y0 + y, OPEN_CELL)


def stage_pair(stage):
    rows = STAGES[stage]
    areas = {(c, r) for r in range(8) for c in range(10) if FULL[r][c] == '#'}
    open_now = {(c, r): rows[r][c] == '#' for r in range(8) for c in range(10)}
    full = island(336, 272, areas, (2, 2), open_now)
    a = [row[:272] for row in full]
    b = [[CLEAR] * 256 for _ in range(272)]
    for y in range(272):
        b[y][:64] = full[y][272:]
    graphics(b, 0)
    write_png(os.path.join(HERE, 'map%02da.png' % stage), 272, 272, lambda x, y: a[y][x])
    write_png(os.path.join(HERE, 'map%02db.png' % stage), 256, 272, lambda x, y: b[y][x])


def net_map():
    areas = {(c, r) for r in range(3) for c in range(3)} | {(1, 3), (1, 4)}
    pic = island(104, 168, areas, (4, 4), {a: True for a in areas})
    pix = [[CLEAR] * 256 for _ in range(224)]
    for y in range(168):
        pix[56 + y][:104] = pic[y]
    graphics(pix, 8)
    write_png(os.path.join(HERE, 'netmap.png'), 256, 224, lambda x, y: pix[y][x])


for drawn in (sorted(STAGES) if len(sys.argv) < 2 else [int(sys.argv[1])]):
    stage_pair(drawn)
net_map()
