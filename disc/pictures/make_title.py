#!/usr/bin/env python3
"""Writes the title screen's pictures: title.png (480 x 304: the title picture in rows 0-271, the menu
items in rows 272-287 and the item under the cursor in rows 288-303, three cells of 80 x 16) and the
three boot logos tqalogo.png, vytlogo.png, quorlogo.png (480 x 272). Each stays within 256 colours
(the disc stores them as 8-bit palette pictures). Letters come from Debian's unifont
(/usr/share/unifont/unifont_jp.hex, package unifont). Run by hand after a change; the build reads what
it wrote."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402

UNIFONT = '/usr/share/unifont/unifont_jp.hex'


def load_glyphs(text):
    wanted = {ord(c) for c in text}
    glyphs = {}
    with open(UNIFONT) as f:
        for line in f:
            code, bits = line.strip().split(':')
            if int(code, 16) in wanted:
                glyphs[int(code, 16)] = bits
    return glyphs


class Canvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.pix = [[colour] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.pix[y][x] = c

    def text(self, glyphs, s, x0, y0, scale, colour, outline=None):
        """Draws s with its top-left at (x0, y0); a full-width glyph is 16 x 16 texels times scale."""
        cells = []
        x = x0
        for ch in s:
            bits = glyphs[ord(ch)]
            gw = len(bits) // 4  # 8 or 16 texels wide
            for row in range(16):
                word = int(bits[row * gw // 4:(row + 1) * gw // 4], 16)
                for col in range(gw):
                    if word & (1 << (gw - 1 - col)):
                        cells.append((x + col * scale, y0 + row * scale))
            x += gw * scale
        if outline:
            for cx, cy in cells:
                for dy in range(-1, scale + 1):
                    for dx in range(-1, scale + 1):
                        self.put(cx + dx, cy + dy, outline)
        for cx, cy in cells:
            for dy in range(scale):
                for dx in range(scale):
                    self.put(cx + dx, cy + dy, colour)

    @staticmethod
    def width(glyphs, s, scale):
        return sum(len(glyphs[ord(c)]) // 4 for c in s) * scale

    def centred(self, glyphs, s, cx, y, scale, colour, outline=None):
        self.text(glyphs, s, cx - self.width(glyphs, s, scale) // 2, y, scale, colour, outline)

    def write(self, path):
        write_png(path, self.w, self.h, lambda x, y: self.pix[y][x])


def band(top, bottom, t):
    """One of 32 steps between two colours (keeps the pictures within their palette)."""
    t = int(t * 31) / 31.0
    return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)


def title_picture(glyphs):
    c = Canvas(480, 304, (0, 0, 0, 0))
    for y in range(272):
        for x in range(480):
            if y < 176:
                col = band((70, 140, 220), (200, 228, 250), y / 176.0)
            else:
                col = band((40, 130, 200), (20, 70, 150), (y - 176) / 96.0)
            c.pix[y][x] = col
    # the sun and the island with its hill and a palm
    for y in range(272):
        for x in range(480):
            if (x - 390) ** 2 + (y - 60) ** 2 < 26 ** 2:
                c.pix[y][x] = (255, 240, 170, 255)
            dx, dy = (x - 240) / 150.0, (y - 190) / 34.0
            if dx * dx + dy * dy < 1.0 and y < 200:
                c.pix[y][x] = (232, 214, 150, 255) if dx * dx + dy * dy > 0.75 else (70, 160, 80, 255)
            hx, hy = (x - 210) / 70.0, (y - 176) / 40.0
            if hx * hx + hy * hy < 1.0 and y <= 176:
                c.pix[y][x] = (50, 130, 60, 255)
    for y in range(120, 176):
        for x in range(300 + (176 - y) // 8, 306 + (176 - y) // 8):
            c.pix[y][x] = (120, 80, 40, 255)
    for k in range(-40, 41):
        for t in range(4):
            c.put(313 + k, 118 + abs(k) // 3 + t, (40, 120, 50, 255))
    c.centred(glyphs, '吉吉の島', 240, 28, 4, (255, 255, 255, 255), (30, 60, 120, 255))
    # the menu items: plain in rows 272-287, under the cursor in rows 288-303
    for i, label in enumerate(('はじめから', 'つづきから', 'スタッフ')):
        for y in range(288, 304):
            for x in range(80 * i, 80 * i + 80):
                c.pix[y][x] = (30, 60, 140, 230)
        c.centred(glyphs, label, 80 * i + 40, 272, 1, (255, 255, 255, 255), (20, 40, 90, 255))
        c.centred(glyphs, label, 80 * i + 40, 288, 1, (255, 230, 90, 255))
    return c


def logo(glyphs, lines, background, ink):
    c = Canvas(480, 272, background + (255,))
    y = 136 - sum(16 * s for _, s in lines) // 2 - 8 * (len(lines) - 1)
    for text, scale in lines:
        c.centred(glyphs, text, 240, y, scale, ink + (255,))
        y += 16 * scale + 16
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    logos = {
        'tqalogo.png': ([('quj', 5), ('presents', 2)], (0, 0, 0), (255, 255, 255)),
        'vytlogo.png': ([('island', 4), ('sample disc', 2)], (255, 255, 255), (30, 60, 120)),
        'quorlogo.png': ([('吉吉の島', 4)], (0, 0, 0), (255, 230, 90)),
    }
    text = '吉吉の島はじめからつづきからスタッフ' + ''.join(t for v in logos.values() for t, _ in v[0])
    glyphs = load_glyphs(text)
    title_picture(glyphs).write(os.path.join(out, 'title.png'))
    for name, (lines, bg, ink) in logos.items():
        logo(glyphs, lines, bg, ink).write(os.path.join(out, name))


if __name__ == '__main__':
    main()
