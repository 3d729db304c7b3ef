#!/usr/bin/env python3
"""Writes m022.obj, the terrain of map 22 (the player's home), beside this script.

A 1568 x 1568 field (the 40 x 40 grid of 39.2-unit cells) in 20 x 20 squares. The middle is flat at
y 0 where the player walks; a low ridge rises along the far side (z near 1568) and the ground falls
towards the sea on the other three sides. The world's y grows downward, so heights are negative.
Faces turn counter-clockwise seen from above (from -y); normals point up; the texture repeats every
two cells.
"""
import math
import os

N = 20
SIZE = 1568.0


def height(x, z):
    edge = min(x, SIZE - x, z)
    fall = 0.0 if edge > 160 else (160 - edge) * 0.3
    ridge = -60.0 * max(0.0, (z - 1150) / 418.0) ** 2
    bumps = -6.0 * math.sin(x / 90.0) * math.cos(z / 110.0) if 200 < z < 1150 else 0.0
    flat = 360 < x < 700 and 200 < z < 560  # around the start cell and the house
    return fall + ridge + (0.0 if flat else bumps)


def write_terrain(out, height, title, extra_z=()):
    """Writes the terrain of the height function (x, z) -> y into out: 20 x 20 squares, with more rows
    of vertices at the extra z values (where a shore needs them)."""
    lines = ['# Terrain of %s, written by make_sources.py: a 1568 x 1568 field of 20 x 20 squares.' % title]
    step = SIZE / N
    xs = [i * step for i in range(N + 1)]
    zs = sorted(set(xs) | set(extra_z))
    for z in zs:
        for x in xs:
            lines.append('v %g %.3f %g' % (x, height(x, z), z))
    for z in zs:
        for x in xs:
            lines.append('vt %g %g' % (x / 78.4, z / 78.4))
    for z in zs:
        for x in xs:
            e = 0.5
            fx = (height(x + e, z) - height(x - e, z)) / (2 * e)
            fz = (height(x, z + e) - height(x, z - e)) / (2 * e)
            n = math.sqrt(fx * fx + 1 + fz * fz)
            lines.append('vn %.4f %.4f %.4f' % (fx / n, -1 / n, fz / n))
    corner = lambda v: '%d/%d/%d' % (v, v, v)
    for j in range(len(zs) - 1):
        for i in range(N):
            a = j * (N + 1) + i + 1
            b, c, d = a + 1, a + N + 2, a + N + 1
            lines.append('f %s %s %s' % (corner(a), corner(b), corner(c)))
            lines.append('f %s %s %s' % (corner(a), corner(c), corner(d)))
    with open(out, 'w') as f:
        f.write('\n'.join(lines) + '\n')


def main():
    write_terrain(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'm022.obj'), height, 'map 22')


if __name__ == '__main__':
    main()
