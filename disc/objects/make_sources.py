#!/usr/bin/env python3
"""Writes the picture and mesh sources of the sample disc's objects: the cloth, grass and wood textures
and the hill's mesh (disc/objects/), and the effect sheet of the 3D sprites and ground shadows
(disc/pictures/effect.png). Run by hand after a change; the build reads what it wrote."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402


def noise(x, y, seed):
    n = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xffffffff
    n = ((n ^ (n >> 13)) * 1274126177) & 0xffffffff
    return (n >> 24) / 255.0


def cloth(x, y):
    # a blue weave with darker threads every fourth texel
    thread = (x % 4 == 0) or (y % 4 == 0)
    k = 0.75 if thread else 1.0
    n = noise(x, y, 1) * 0.1
    return (int((50 + 30 * n) * k), int((80 + 30 * n) * k), int((190 + 40 * n) * k), 255)


def grass(x, y):
    n = noise(x, y, 2)
    tuft = ((x // 8) + (y // 8)) % 2
    g = 140 + int(60 * n) - 20 * tuft
    return (40 + int(30 * n), g, 50 + int(20 * n), 255)


def wood(x, y):
    grain = ((x * 3 + (y % 7)) % 16) * 3
    edge = x < 2 or y < 2 or x > 29 or y > 29
    return (64, 48, 32, 255) if edge else (192 + grain // 2, 128 + grain, 64 + grain // 2, 255)


# The effect sheet: 256 x 128, cells of 32 x 32 (an eighth of the width, a quarter of the height).
# Colours come from five hues and sixteen alpha steps, so the sheet keeps within a 256-colour palette.
HUES = {'white': (255, 255, 255), 'yellow': (255, 230, 90), 'blue': (90, 160, 255), 'black': (0, 0, 0),
        'pink': (255, 140, 200)}


def soft_disc(cx, cy, r, x, y, hard=0.0):
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / r
    if d >= 1.0:
        return 0.0
    return 1.0 if d < hard else (1.0 - d) / (1.0 - hard) if hard < 1.0 else 1.0


def star(cx, cy, r, x, y):
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    a = math.atan2(dy, dx)
    reach = r * (0.45 + 0.55 * abs(math.cos(2.5 * a)) ** 3)
    d = math.hypot(dx, dy)
    return max(0.0, 1.0 - d / reach) if reach > 0 else 0.0


def ring(cx, cy, r, w, x, y):
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    return max(0.0, 1.0 - abs(d - r) / w)


def effect(x, y):
    col, row = x // 32, y // 32
    lx, ly = x % 32, y % 32
    hue, a = 'white', 0.0
    if row in (0, 1):
        frame = row * 8 + col  # the puff: 15 frames, growing and fading
        if frame < 15:
            t = frame / 14.0
            a = soft_disc(16, 16, 6 + 9 * t, lx, ly, 0.3) * (1.0 - 0.8 * t)
    elif row == 2:
        if col < 4:
            hue, a = 'yellow', star(16, 16, 8 + 3 * col, lx, ly)
        elif col < 6:
            a = soft_disc(16, 16, 10 + 4 * (col - 4), lx, ly, 0.5)
        elif col == 6:
            hue, a = 'blue', ring(16, 16, 11, 3, lx, ly)
    else:
        if col == 0:  # the ground shadow: dark in the middle, fading to the edge
            hue, a = 'black', soft_disc(16, 16, 15, lx, ly, 0.35)
        elif col in (1, 2) and (x - 32) // 16 < 3:  # twinkle and glitter: small stars in 16 x 16 cells
            sx, sy = (x - 32) // 16, ly // 16
            hue, a = ('pink' if sy else 'yellow'), star(8, 8, 6, x % 16, ly % 16)
        elif col == 5:
            d = soft_disc(16, 20, 8, lx, ly, 0.6)
            tip = 1.0 if (ly < 20 and abs(lx + 0.5 - 16) < (ly - 6) * 0.6 and ly >= 6) else 0.0
            hue, a = 'blue', max(d, tip)
        elif 3 <= col <= 5 and ly < 8:  # the spin strip: 8 cells of 8 x 8, a bar turning
            cell = (x - 104) // 8
            if 0 <= cell < 8:
                ang = cell * math.pi / 8
                px, py = x % 8 + 0.5 - 4, ly + 0.5 - 4
                along = abs(px * math.cos(ang) + py * math.sin(ang))
                across = abs(-px * math.sin(ang) + py * math.cos(ang))
                a = 1.0 if along < 3.5 and across < 1.0 else 0.0
    level = int(round(max(0.0, min(1.0, a)) * 15))
    r, g, b = HUES[hue]
    return (r, g, b, level * 17) if level else (0, 0, 0, 0)


def hill_height(x, z):
    # y grows downward: bumps rise to negative y
    return -12.0 * math.sin(x / 25.0) * math.cos(z / 30.0) - 8.0 * math.sin((x + z) / 45.0)


def write_hill(path, size=320, cells=16):
    step = size / cells
    lines = ['# The sample hill: a 320 x 320 field of 16 x 16 cells whose height is',
             '# y = -12 sin(x / 25) cos(z / 30) - 8 sin((x + z) / 45) (the world\'s y grows downward).',
             '# Faces turn counter-clockwise seen from above (from -y); normals point up.']
    for k in range(cells + 1):
        for i in range(cells + 1):
            x, z = i * step, k * step
            lines.append('v %g %.4f %g' % (x, hill_height(x, z), z))
    for k in range(cells + 1):
        for i in range(cells + 1):
            lines.append('vt %g %g' % (i * step / 40.0, k * step / 40.0))
    for k in range(cells + 1):
        for i in range(cells + 1):
            x, z, e = i * step, k * step, 0.5
            fx = (hill_height(x + e, z) - hill_height(x - e, z)) / (2 * e)
            fz = (hill_height(x, z + e) - hill_height(x, z - e)) / (2 * e)
            n = math.sqrt(fx * fx + 1 + fz * fz)
            lines.append('vn %.4f %.4f %.4f' % (fx / n, -1 / n, fz / n))
    for k in range(cells):
        for i in range(cells):
            a = k * (cells + 1) + i + 1
            b, c, d = a + 1, a + cells + 2, a + cells + 1
            corner = lambda v: '%d/%d/%d' % (v, v, v)
            lines.append('f %s %s %s' % (corner(a), corner(b), corner(c)))
            lines.append('f %s %s %s' % (corner(a), corner(c), corner(d)))
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    write_png(os.path.join(HERE, 'cloth.png'), 32, 32, cloth)
    write_png(os.path.join(HERE, 'grass.png'), 64, 64, grass)
    write_png(os.path.join(HERE, 'wood.png'), 32, 32, wood)
    write_png(os.path.join(HERE, '..', 'pictures', 'effect.png'), 256, 128, effect)
    write_hill(os.path.join(HERE, 'hill.obj'))
