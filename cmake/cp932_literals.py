#!/usr/bin/env python3
"""Copies a C++ source with its narrow string and character literals in CP932 (Shift-JIS).

Game texts are Shift-JIS at run time while sources stay UTF-8. Every compiler takes octal escapes, so
each non-ASCII character inside a plain "..." or '...' literal becomes the octal escapes of its CP932
bytes; comments, prefixed literals (u8"", L"", R"()") and code are copied as they are. A #line
directive keeps diagnostics and __FILE__ on the original file, and no line moves.

usage: cp932_literals.py SOURCE OUTPUT
"""
import sys

PREFIXES = ("u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR")


def escape(text, where):
    out = []
    for ch in text:
        if ord(ch) < 0x80:
            out.append(ch)
            continue
        try:
            data = ch.encode("cp932")
        except UnicodeEncodeError:
            sys.exit("%s: %r has no Shift-JIS code" % (where, ch))
        out.append("".join("\\%03o" % b for b in data))
    return "".join(out)


def convert(src, path):
    out = []
    i, n, line = 0, len(src), 1
    while i < n:
        c = src[i]
        if src.startswith("//", i):
            j = src.find("\n", i)
            j = n if j < 0 else j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif c in "\"'":
            # a prefix (u8, u, U, L, R) or an identifier right before the quote: copy as it is
            k = i
            while k > 0 and (src[k - 1].isalnum() or src[k - 1] == "_"):
                k -= 1
            prefix = src[k:i]
            if c == "'" and prefix[:1].isdigit():  # a digit separator: 1'000
                out.append(c)
                i += 1
                continue
            if prefix not in PREFIXES:
                prefix = ""
            if c == '"' and prefix.endswith("R"):
                d = src.index("(", i)
                j = src.index(")" + src[i + 1:d] + '"', d) + len(src[i + 1:d]) + 2
                out.append(src[i:j])
                line += src.count("\n", i, j)
                i = j
                continue
            j = i + 1
            while j < n and src[j] != c:
                if src[j] == "\\":
                    j += 1
                elif src[j] == "\n":
                    sys.exit("%s:%d: unterminated literal" % (path, line))
                j += 1
            j += 1
            body = src[i:j]
            out.append(escape(body, "%s:%d" % (path, line)) if prefix == "" else body)
            i = j
            continue
        else:
            j = i + 1
        out.append(src[i:j])
        line += src.count("\n", i, j)
        i = j
    return "".join(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    path, output = sys.argv[1], sys.argv[2]
    with open(path, encoding="utf-8") as f:
        src = f.read()
    text = '#line 1 "%s"\n' % path.replace("\\", "\\\\").replace('"', '\\"') + convert(src, path)
    try:
        with open(output, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
