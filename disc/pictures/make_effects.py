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


def main():
    write_png(os.path.join(HERE, 'hair.png'), 64, 64, hair)
    write_png(os.path.join(HERE, 'e003_t01.png'), 32, 32, leaf)
    maps = os.path.join(HERE, '..', 'maps')
    for name, lines in (('e002.mdl', ring_model()), ('e009.mdl', splash_model())):
        with open(os.path.join(maps, name), 'w') as f:
            f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
