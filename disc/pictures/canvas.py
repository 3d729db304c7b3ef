"""A picture being drawn texel by texel for the window pictures' scripts: points, boxes, outlines,
unifont glyphs with an optional one-pixel edge, centred texts and the rounded frame cells."""
from unifont import glyph_pixels, text_pixels

CLEAR = (0, 0, 0, 0)


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pix = [[CLEAR] * width for _ in range(height)]

    def put(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pix[y][x] = c

    def fill(self, u, v, w, h, c):
        for y in range(h):
            for x in range(w):
                self.put(u + x, v + y, c)

    def outline(self, u, v, w, h, c, thick=2):
        for y in range(h):
            for x in range(w):
                if x < thick or y < thick or x >= w - thick or y >= h - thick:
                    self.put(u + x, v + y, c)

    def glyph(self, ch, x0, y0, ink, edge=None):
        """Draws one character (with a one-pixel edge where asked); returns its width."""
        width, on = glyph_pixels(ch)
        if edge:
            for (col, row) in on:
                for dx, dy in ((1, 0), (0, 1), (1, 1), (-1, 0), (0, -1)):
                    if (col + dx, row + dy) not in on:
                        self.put(x0 + col + dx, y0 + row + dy, edge)
        for (col, row) in on:
            self.put(x0 + col, y0 + row, ink)
        return width

    def text(self, parts, x, y, w=None, edge=None):
        """Draws (string, ink) parts one after the other, centred in a box of width w (or from x)."""
        total = sum(glyph_pixels(c)[0] for s, _ in parts for c in s)
        x0 = x + (w - total) // 2 if w else x
        for s, ink in parts:
            for c in s:
                x0 += self.glyph(c, x0, y, ink, edge)

    def big_text(self, s, x0, y0, scale, colour):
        """Draws s with unifont glyphs enlarged `scale` times from (x0, y0)."""
        for x, y in text_pixels(s, x0, y0, scale):
            self.put(x, y, colour)

    def frame_cells(self, corner, top, left, centre, field, edge, line):
        """The four cells of a frame type: a rounded corner of radius 6, then edges of two texels of
        border and one of the inner line, then the field."""
        cu, cv = corner
        for y in range(16):
            for x in range(16):
                dx, dy = max(0, 6 - x), max(0, 6 - y)
                r2 = dx * dx + dy * dy
                if r2 > 36:
                    c = CLEAR
                elif r2 > 20 or (x < 2 and y >= 6) or (y < 2 and x >= 6):
                    c = edge
                elif r2 > 12 or x == 2 or y == 2:
                    c = line
                else:
                    c = field
                self.put(cu + x, cv + y, c)
        for y in range(16):
            for x in range(16):
                self.put(top[0] + x, top[1] + y, edge if y < 2 else line if y == 2 else field)
                self.put(left[0] + x, left[1] + y, edge if x < 2 else line if x == 2 else field)
                self.put(centre[0] + x, centre[1] + y, field)
