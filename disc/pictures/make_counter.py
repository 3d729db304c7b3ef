#!/usr/bin/env python3
"""Writes counter.png, the count-downs' digits (256 x 256, at most 16 colours).
Run by hand after a change; the build reads what it wrote.

Cells (u, v of the top-left texel):
  quiz count-down: the number k (0-10) in the 48 x 32 cell at (48 (k % 5), 32 (k / 5))
  co-op count-down: digit d (white, shaded) in a 32 x 32 cell at u = 32 (d % 5); the minutes' digits at v 112 (0-4)
    and 145 (5-9), the last seconds' digits (red) at v 176 (0-4) and 208 (5-9); every digit is drawn
    two texels inside its cell, so the rows may meet on a texel
  the co-op count-down's title "残り" at (0, 240)-(32, 256), its minute mark "分" at (32, 240)-(48, 256)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402
from unifont import glyph_pixels  # noqa: E402

CLEAR = (0, 0, 0, 0)
INK = (255, 255, 255, 255)
SHADE = (20, 30, 60, 255)
RED = (255, 110, 90, 255)
RED_SHADE = (60, 10, 10, 255)


def put_text(pix, text, x0, y0, sx, sy, ink, shade):
    """Draws text scaled by (sx, sy) from (x0, y0), with a shade one texel down and right (none: no shade)."""
    x = x0
    for ch in text:
        width, on = glyph_pixels(ch)
        for layer, colour, dx in ((0, shade, 1), (1, ink, 0)):
            if colour is None:
                continue
            for (c, r) in on:
                for yy in range(int(r * sy), int((r + 1) * sy)):
                    for xx in range(int(c * sx), int((c + 1) * sx)):
                        px, py = x + xx + dx, y0 + yy + dx
                        if 0 <= px < 256 and 0 <= py < 256 and (layer == 1 or pix[py][px] == CLEAR):
                            pix[py][px] = colour
        x += int(width * sx)


def pixel_of():
    pix = [[CLEAR] * 256 for _ in range(256)]
    for k in range(11):
        text = str(k)
        u, v = 48 * (k % 5), 32 * (k // 5)
        w = 16 * len(text)
        put_text(pix, text, u + (48 - w) // 2, v + 2, 2, 1.75, INK, SHADE)
    for d in range(10):
        u = 32 * (d % 5)
        for v, ink, shade in ((112 if d < 5 else 145, INK, SHADE), (176 if d < 5 else 208, RED, RED_SHADE)):
            put_text(pix, str(d), u + 8, v + 2, 2, 1.75, ink, shade)
    put_text(pix, '残り', 0, 240, 1, 1, INK, None)
    put_text(pix, '分', 32, 240, 1, 1, INK, None)
    return pix


def main():
    pix = pixel_of()
    write_png(os.path.join(HERE, 'counter.png'), 256, 256, lambda x, y: pix[y][x])


if __name__ == '__main__':
    main()
