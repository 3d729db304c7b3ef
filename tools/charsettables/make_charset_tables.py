#!/usr/bin/env python3
"""Writes browser/host/base/ChrTables.inc, the JIS code tables of the browser's character-set conversion.

Sources are Debian's locales charmaps (glibc's public mappings):
- JIS X 0208: the WINDOWS-31J (code page 932) charmap for rows 1-8, the NEC special characters of row
  13 and rows 16-84, with the Unicode consortium's choice for three cells: 0x2171 U+00A2, 0x2172
  U+00A3, 0x224C U+00AC (code page 932 has U+FFE0, U+FFE1, U+FFE2). Rows 9-12, 14, 15 and 85-94 stay
  empty: no NEC-selected IBM extensions, no IBM extensions, no user-defined area.
- JIS X 0212: the EUC-JP charmap's three-byte codes, with 0x2237 as U+007E (the Unicode consortium's
  mapping; the charmap has U+FF5E), and rows 83-84 (0x7373-0x747E) from the EUC-JP-MS charmap: the
  106 IBM extension characters of code page 932 in the eucJP-ms arrangement.
The reverse tables are the exact inverses; where two codes give one unit the lower code wins. Run once;
the output is committed, so builds need no extra package:

    tools/charsettables/make_charset_tables.py [charmap folder] > browser/host/base/ChrTables.inc
"""
import gzip
import os
import re
import sys

LINE = re.compile(r"^(?:%IRREVERSIBLE%)?<U([0-9A-Fa-f]{4,6})>\s+((?:/x[0-9a-fA-F]{2})+)\s")
JIS0208_OVERRIDES = {0x2171: 0x00A2, 0x2172: 0x00A3, 0x224C: 0x00AC}
JIS0212_OVERRIDES = {0x2237: 0x007E}
JIS0208_ROWS = set(range(1, 9)) | {13} | set(range(16, 85))
REV0208_ROWS = [0x00, 0x03, 0x04] + list(range(0x20, 0x27)) + [0x30, 0x32, 0x33] + list(range(0x4E, 0xA0)) + [0xFF]
REV0212_ROWS = list(range(0x00, 0x05)) + [0x21, 0x32] + list(range(0x4E, 0xA0)) + [0xF9, 0xFA, 0xFF]


def read_charmap(path):
    pairs = {}
    with gzip.open(path, "rt", encoding="ascii", errors="replace") as f:
        in_map = False
        for line in f:
            if line.startswith("CHARMAP"):
                in_map = True
                continue
            if line.startswith("END CHARMAP"):
                break
            m = LINE.match(line) if in_map else None
            if m:
                code = bytes(int(b, 16) for b in m.group(2).split("/x")[1:])
                pairs[code] = int(m.group(1), 16)
    return pairs


def sjis_to_jis(lead, trail):
    row = (lead - 0x81 if lead < 0xA0 else lead - 0xC1) * 2 + 0x21
    if trail >= 0x9F:
        return (row + 1) * 256 + trail - 0x7E
    return row * 256 + trail - (0x1F if trail < 0x7F else 0x20)


def jis0208(folder):
    table = {}
    for code, ucs in read_charmap(os.path.join(folder, "WINDOWS-31J.gz")).items():
        if len(code) != 2:
            continue
        jis = sjis_to_jis(code[0], code[1])
        if (jis >> 8) - 0x20 in JIS0208_ROWS:
            table[jis] = ucs
    table.update(JIS0208_OVERRIDES)
    return table


def jis0212(folder):
    table = {}
    for code, ucs in read_charmap(os.path.join(folder, "EUC-JP.gz")).items():
        if len(code) == 3 and code[0] == 0x8F:
            table[(code[1] - 0x80) * 256 + code[2] - 0x80] = ucs
    table.update(JIS0212_OVERRIDES)
    for code, ucs in read_charmap(os.path.join(folder, "EUC-JP-MS.gz")).items():
        jis = (code[1] - 0x80) * 256 + code[2] - 0x80 if len(code) == 3 and code[0] == 0x8F else 0
        if 0x7373 <= jis <= 0x747E:
            if jis in table:
                sys.exit(f"JIS X 0212 {jis:#x} already holds a character")
            table[jis] = ucs
    return table


def reverse(table):
    rev = {}
    for jis in sorted(table):
        rev.setdefault(table[jis], jis)
    return rev


def check(j0208, j0212, r0208, r0212):
    def count(table, lo, hi):
        return sum(1 for c in table if lo <= c <= hi)

    problems = []
    if count(j0208, 0x2D21, 0x2D7E) != 83:
        problems.append("row 13 does not hold 83 characters")
    if sorted(c for c in j0208 if c >> 8 == 0x74) != list(range(0x7421, 0x7427)):
        problems.append("row 84 does not hold 0x7421-0x7426")
    if count(j0212, 0x7373, 0x747E) != 106:
        problems.append("rows 83-84 of JIS X 0212 do not hold 106 characters")
    if any(u > 0xFFFF for u in list(j0208.values()) + list(j0212.values())):
        problems.append("a code maps outside UCS-2")
    if sorted({u >> 8 for u in r0208}) != REV0208_ROWS:
        problems.append(f"JIS X 0208 reverse rows differ: {sorted({u >> 8 for u in r0208})}")
    if sorted({u >> 8 for u in r0212}) != REV0212_ROWS:
        problems.append(f"JIS X 0212 reverse rows differ: {sorted({u >> 8 for u in r0212})}")
    expect = {0x2252: 0x2262, 0x2261: 0x2261, 0x222B: 0x2269, 0x221A: 0x2265, 0x22A5: 0x225D,
              0x2220: 0x225C, 0x2235: 0x2268, 0x2229: 0x2241, 0x222A: 0x2240, 0xFF5E: 0x2141}
    for u, jis in expect.items():
        if r0208.get(u) != jis:
            problems.append(f"U+{u:04X} does not go to {jis:#x}")
    if r0212.get(0x2116) != 0x2271 or j0212.get(0x7373) != 0x2170 or j0212.get(0x747E) != 0x9ED1:
        problems.append("JIS X 0212 rows 83-84 are not in the eucJP-ms arrangement")
    if problems:
        sys.exit("\n".join(problems))


def write_array(out, decl, values, per_line=12):
    out.write(f"{decl} = {{\n")
    for i in range(0, len(values), per_line):
        out.write(" " + ",".join(f" 0x{v:04X}" for v in values[i:i + per_line]) + ",\n")
    out.write("};\n")


def write_reverse(out, name, rev):
    rows = sorted({u >> 8 for u in rev})
    for row in rows:
        values = [rev.get(row * 256 + low, 0) for low in range(256)]
        write_array(out, f"static const uint16_t k{name}Row{row:02X}[256]", values, 16)
    out.write(f"const uint16_t* const chr{name}Rows[256] = {{\n")
    names = [f"k{name}Row{r:02X}" if r in rows else "nullptr" for r in range(256)]
    for i in range(0, 256, 8):
        out.write("    " + ", ".join(names[i:i + 8]) + ",\n")
    out.write("};\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/i18n/charmaps"
    j0208, j0212 = jis0208(folder), jis0212(folder)
    r0208, r0212 = reverse(j0208), reverse(j0212)
    check(j0208, j0212, r0208, r0212)
    out = sys.stdout
    out.write("// Generated by tools/charsettables/make_charset_tables.py from Debian's WINDOWS-31J, EUC-JP and\n")
    out.write("// EUC-JP-MS charmaps. JIS X 0208 then JIS X 0212, each 94 x 94 units indexed by\n")
    out.write("// (row - 0x21) x 94 + (cell - 0x21), 0 unmapped; then the reverse tables, rows of 256 JIS codes\n")
    out.write("// by the high byte of the UCS-2 unit, absent rows null. Do not edit.\n")
    forward = []
    for table in (j0208, j0212):
        forward += [table.get(r * 256 + c, 0) for r in range(0x21, 0x7F) for c in range(0x21, 0x7F)]
    write_array(out, "const uint16_t chrJisToUcs2Table[2 * 94 * 94]", forward)
    write_reverse(out, "Ucs2ToJisX0208", r0208)
    write_reverse(out, "Ucs2ToJisX0212", r0212)


if __name__ == "__main__":
    main()
