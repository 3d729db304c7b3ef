"""The glyphs of Debian's unifont (unifont_jp.hex) for the sample disc's picture sources: a character's
width and the pixels it sets."""

FONT = '/usr/share/unifont/unifont_jp.hex'


def _load():
    glyphs = {}
    with open(FONT) as f:
        for line in f:
            code, _, bits = line.strip().partition(':')
            glyphs[int(code, 16)] = bits
    return glyphs


_GLYPHS = _load()


def glyph_pixels(ch):
    """(width, set of (column, row) set) of a character; (16, empty) when the font lacks it."""
    bits = _GLYPHS.get(ord(ch))
    if bits is None:
        return 16, set()
    width = len(bits) // 4  # 32 hex digits: 8 wide, 64: 16 wide
    on = set()
    for row in range(16):
        word = int(bits[row * width // 4:(row + 1) * width // 4], 16)
        for col in range(width):
            if word & (1 << (width - 1 - col)):
                on.add((col, row))
    return width, on


def text_width(s, scale=1):
    """The width of s in pixels with its glyphs enlarged `scale` times."""
    return sum(glyph_pixels(ch)[0] for ch in s) * scale


def text_pixels(s, x0, y0, scale=1):
    """The pixels (x, y) that s sets drawn from (x0, y0) with its glyphs enlarged `scale` times."""
    x = x0
    for ch in s:
        width, on = glyph_pixels(ch)
        for (cx, cy) in on:
            for dy in range(scale):
                for dx in range(scale):
                    yield x + cx * scale + dx, y0 + cy * scale + dy
        x += width * scale
