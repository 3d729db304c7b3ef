#!/usr/bin/env python3
"""Writes the item table's C++ rows (wemItemTable.inc) from items.tsv.

The TSV is UTF-8; names and descriptions become Shift-JIS bytes (Python's 'cp932' codec, the code page
the game's other texts are compiled to), written as octal escapes so that no compiler character set is
involved. Every row is checked: ids in order 0-288, four-character codes, texts that fit their fields.

usage: items_table.py items.tsv out.inc
"""
import sys

NAME_SIZE = 40
DESC_SIZE = 624
ROWS = 289
COLUMNS = ['id', 'code', 'name', 'price', 'rank', 'colour', 'category', 'fortune', 'bonus', 'flags',
           'model', 'sub', 'values', 'description']


def c_bytes(data):
    out = []
    for b in data:
        if b in (0x22, 0x5c):
            out.append('\\' + chr(b))
        elif 0x20 <= b < 0x7f:
            out.append(chr(b))
        else:
            out.append('\\%03o' % b)
    return '"' + ''.join(out) + '"'


def fail(line_no, message):
    sys.exit('items.tsv:%d: %s' % (line_no, message))


def main():
    src, dst = sys.argv[1], sys.argv[2]
    rows = []
    with open(src, encoding='utf-8') as f:
        header_seen = False
        for line_no, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            cols = line.split('\t')
            if not header_seen:
                if cols != COLUMNS:
                    fail(line_no, 'header must be: ' + ' '.join(COLUMNS))
                header_seen = True
                continue
            if len(cols) != len(COLUMNS):
                fail(line_no, 'expected %d columns, found %d' % (len(COLUMNS), len(cols)))
            r = dict(zip(COLUMNS, cols))
            try:
                ident = int(r['id'])
                ints = {k: int(r[k], 0) for k in ('price', 'rank', 'colour', 'category', 'bonus', 'flags', 'model', 'sub')}
                fortune = [int(v) for v in r['fortune'].split(',')]
            except ValueError as e:
                fail(line_no, str(e))
            if ident != len(rows):
                fail(line_no, 'id %d out of order' % ident)
            code = r['code'].encode('ascii')
            if len(code) != 4:
                fail(line_no, 'code must be four characters')
            name = r['name'].encode('cp932')
            desc = r['description'].encode('cp932')
            if len(name) >= NAME_SIZE:
                fail(line_no, 'name longer than %d bytes' % (NAME_SIZE - 1))
            if len(desc) >= DESC_SIZE:
                fail(line_no, 'description longer than %d bytes' % (DESC_SIZE - 1))
            if len(fortune) != 6:
                fail(line_no, 'six fortune points expected')
            if not -1 <= ints['rank'] <= 9 or not -1 <= ints['colour'] <= 9 or not -1 <= ints['category'] <= 26:
                fail(line_no, 'rank, colour or category out of range')
            if r['values'] not in ('fixed', 'ours'):
                fail(line_no, 'values must be fixed or ours')
            rows.append((code, name, ints, fortune, desc))
    if len(rows) != ROWS:
        sys.exit('items.tsv: %d rows, %d expected' % (len(rows), ROWS))
    with open(dst, 'w', encoding='ascii') as out:
        out.write('// Generated from game/state/data/items.tsv by data/items_table.py: do not edit.\n')
        for code, name, v, fortune, desc in rows:
            out.write('  {{%s}, %s, %d, %d, %d, %d, {0, 0}, {%s}, %d, 0x%xu, %s, %d, %d},\n' % (
                ', '.join("'%s'" % chr(c) for c in code), c_bytes(name), v['price'], v['rank'], v['colour'],
                v['category'], ', '.join(map(str, fortune)), v['bonus'], v['flags'], c_bytes(desc),
                v['model'], v['sub']))


if __name__ == '__main__':
    main()
