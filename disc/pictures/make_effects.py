#!/usr/bin/env python3
"""Writes the field effects' own disc content beside the other sources: the pictures hair.png (four
vertical strands, one a quarter of the width each) and e003_t01.png (a leaf chip, used whole) in
disc/pictures/, and the text models of the ring (e002.mdl, model 428) and the water splash (e009.mdl,
model 435, with the nodes Hashira_01-05 and Suiteki_01-05 that the splash fades one by one) in
disc/maps/. Run by hand after a change; the build reads what it wrote."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402


def hair(x, y):
    # 64 x 64: four strips of 16, each a wavy strand thinning to its ends
    strip, lx = x // 16, x % 16
    centre = 8 + 3 * math.sin(y / 9.0 + strip * 1.7)
    width = 2.5 * math.sin(math.pi * (y + 0.5) / 64.0)
    a = max(0.0, 1.0 - abs(lx + 0.5 - centre) / max(width, 0.01))
    shade = (110 + 30 * strip, 70 + 10 * strip, 40)
    return (*shade, int(round(a * 15)) * 17)


def leaf(x, y):
    # 32 x 32: a green leaf chip, an ellipse along the diagonal with a darker vein
    u, v = (x + 0.5 - 16) / 16.0, (y + 0.5 - 16) / 16.0
    a_, b_ = (u + v) / math.sqrt(2), (u - v) / math.sqrt(2)
    inside = (a_ / 0.95) ** 2 + (b_ / 0.45) ** 2 <= 1.0
    if not inside:
        return (0, 0, 0, 0)
    vein = abs(b_) < 0.06
    return (60, 110, 40, 255) if vein else (110, 170, 60, 255)


def ring_model():
    lines = ['# Effect model e002 (model 428), written by disc/pictures/make_effects.py: a flat ring of',
             '# radius 30 in the ground plane for the glow and ring effects (faded by its object\'s alpha).',
             'node ring -', 'material glow lighting 0 colour 1 1 0.7 1', 'mesh ring ring colour normal float',
             'use glow']
    for k in range(16):
        a = 2 * math.pi * k / 16
        cx, cz = 30 * math.cos(a), 30 * math.sin(a)
        lines.append('box %.2f -1 %.2f %.2f 0 %.2f c 1 1 0.7 1' % (cx - 4, cz - 4, cx + 4, cz + 4))
    return lines


def splash_model():
    lines = ['# Effect model e009 (model 435), written by disc/pictures/make_effects.py: the water splash,',
             '# five pillars (Hashira_01-05) and five drops (Suiteki_01-05), each a node of its own.',
             'node splash -']
    for k in range(5):
        a = 2 * math.pi * k / 5
        lines.append('node Hashira_%02d splash t %.2f 0 %.2f' % (k + 1, 12 * math.cos(a), 12 * math.sin(a)))
    for k in range(5):
        a = 2 * math.pi * (k + 0.5) / 5
        lines.append('node Suiteki_%02d splash t %.2f -40 %.2f' % (k + 1, 22 * math.cos(a), 22 * math.sin(a)))
    lines.append('material water lighting 0 colour 0.7 0.85 1 1')
    for k in range(5):
        lines += ['mesh pillar%d Hashira_%02d colour normal float' % (k + 1, k + 1), 'use water',
                  'box -3 -%d -3 3 0 3 c 0.7 0.85 1 1' % (30 + 6 * k)]
    for k in range(5):
        lines += ['mesh drop%d Suiteki_%02d colour normal float' % (k + 1, k + 1), 'use water',
                  'box -2 -2 -2 2 2 2 c 0.7 0.85 1 1']
    return lines


def prop_model():
    """The scenes' effect object, which the staff roll places at (0, -10, 70) scaled (2, 1.2, 2) behind
    its resident (who stands at the origin: the character task leaves the staff roll's figure where it
    was made): a small island floating in the dark, a round meadow whose top lies level with the
    resident's feet (local y 8.3) over a cone of earth, with a palm tree and a chest."""
    top, sides = 8.3, 24

    def ring(radius, y, cx, cz):
        return [(cx + radius * math.cos(2 * math.pi * k / sides), y, cz + radius * math.sin(2 * math.pi * k / sides))
                for k in range(sides)]

    def band(upper, lower, colour, slope, fall):
        """The side faces between two rings of the same centre, facing out: brightest where they face the
        camera (towards -z), and darker towards the lower ring (by the factor fall)."""
        out = []
        for k in range(sides):
            a = 2 * math.pi * (k + 0.5) / sides
            n = '%.3f %.3f %.3f' % (math.cos(a), slope, math.sin(a))
            light = 0.7 + 0.3 * max(0.0, -math.sin(a))
            quad = [upper[k], lower[k], lower[(k + 1) % sides], upper[(k + 1) % sides]]
            for j, (x, y, z) in enumerate(quad):
                f = light * (fall if j in (1, 2) else 1.0)
                out.append('v %.2f %.2f %.2f n %s c %.3f %.3f %.3f 1' % (x, y, z, n, *(c * f for c in colour)))
        return out

    lines = ['# Effect model e011 (model 437), written by disc/pictures/make_effects.py: a small island',
             '# floating in the dark, a round meadow over a cone of earth with a palm tree and a chest; the',
             '# staff roll places it at (0, -10, 70) scaled (2, 1.2, 2) behind its resident, who stands',
             '# at the origin on the meadow\'s level. The world\'s y grows downward.',
             'node island -',
             'material meadow lighting 0',
             'material earth lighting 0',
             'material bark lighting 0',
             'material frond lighting 0',
             'material chest lighting 0',
             'mesh ground island colour normal float']
    grass, earth = (0.45, 0.8, 0.35), (0.7, 0.5, 0.3)
    cx, cz = -10.0, -20.0
    rim, lip, foot = ring(50, top, cx, cz), ring(50, top + 6, cx, cz), ring(16, top + 50, cx, cz)
    faces, count = [], 0

    def quads(vertices):
        nonlocal count
        for q in range(len(vertices) // 4):
            i = count + 4 * q
            faces.extend(['f %d %d %d' % (i, i + 1, i + 2), 'f %d %d %d' % (i, i + 2, i + 3)])
        count += len(vertices)
        return vertices

    # the meadow's top (a fan about its centre), its green lip and the earth below
    lines.append('use meadow')
    lines.append('v %.2f %.2f %.2f n 0 -1 0 c %.2f %.2f %.2f 1' % (cx, top, cz, *grass))
    lines += ['v %.2f %.2f %.2f n 0 -1 0 c %.2f %.2f %.2f 1' % (x, y, z, *grass) for (x, y, z) in rim]
    faces += ['f 0 %d %d' % (1 + (k + 1) % sides, 1 + k) for k in range(sides)]
    count = 1 + sides
    lines += quads(band(rim, lip, grass, 0.0, 0.85))
    lines += faces
    faces.clear()
    lines.append('use earth')
    lines += quads(band(lip, foot, earth, 0.3, 0.5))
    lines += faces
    # the palm tree behind the resident's left: a leaning trunk of six blocks and six fronds
    lines.append('use bark')
    x, y = -32.0, top
    for k in range(6):
        lines.append('box %.2f %.2f 2 %.2f %.2f 8 c 0.65 0.45 0.25 1' % (x - 3, y - 17, x + 3, y))
        x, y = x + 1.5, y - 17
    lines.append('use frond')
    for k in range(6):
        a = 2 * math.pi * k / 6
        dx, dz = 20 * math.cos(a), 20 * math.sin(a)
        lines.append('box %.2f %.2f %.2f %.2f %.2f %.2f c 0.35 0.75 0.3 1' % (
            x + min(0, dx) - 3, y - 3, 5 + min(0, dz) - 3, x + max(0, dx) + 3, y + 3, 5 + max(0, dz) + 3))
    lines += ['use chest', 'box 18 %.2f -38 30 %.2f -30 c 0.9 0.6 0.2 1' % (top - 9, top)]
    return lines


def main():
    write_png(os.path.join(HERE, 'hair.png'), 64, 64, hair)
    write_png(os.path.join(HERE, 'e003_t01.png'), 32, 32, leaf)
    maps = os.path.join(HERE, '..', 'maps')
    for name, lines in (('e002.mdl', ring_model()), ('e009.mdl', splash_model()), ('e011.mdl', prop_model())):
        with open(os.path.join(maps, name), 'w') as f:
            f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
