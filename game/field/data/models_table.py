#!/usr/bin/env python3
"""Writes the model table's C++ rows (qujModelTable.inc) from models.tsv.

Every id 0-1707 gets one row; the lines of the TSV cover ranges of ids and later lines override
earlier ones. Placeholders: {n} = id - base as three digits, {f} = the map file name of map id - base.
Motion names are written into a 64-entry list ended by empty strings; at most 47 are allowed.

usage: models_table.py models.tsv out.inc
"""
import sys

ROWS = 1708
MOTIONS = 64
MOTIONS_USED = 47
PREFIX = 'disc0:/PSP_GAME/USRDIR/data/'
COLUMNS = ['first', 'last', 'base', 'folder', 'model', 'motions', 'size']


def map_file_name(m):
    rooms = {99: 1, 100: 2, 101: 3, 102: 4, 103: 5}
    if m in rooms:
        return 'r%03d' % rooms[m]
    if m == 3:
        return 'm300'
    if m == 5:
        return 'm200'
    if 0 <= m < 82:
        return 'm%03d' % m
    if 82 <= m <= 98:
        return 'm%03d' % (m + 18)
    return 'm-01'


def fail(line_no, message):
    sys.exit('models.tsv:%d: %s' % (line_no, message))


def expand(text, n):
    return text.replace('{n}', '%03d' % n).replace('{f}', map_file_name(n))


def main():
    src, dst = sys.argv[1], sys.argv[2]
    rows = [None] * ROWS
    header_seen = False
    with open(src, encoding='utf-8') as f:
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
            try:
                first, last, base, size = int(cols[0]), int(cols[1]), int(cols[2]), int(cols[6])
            except ValueError as e:
                fail(line_no, str(e))
            if not 0 <= first <= last < ROWS:
                fail(line_no, 'ids out of range')
            if not 0 <= size < 32768:
                fail(line_no, 'size out of range')
            folder, model = cols[3], cols[4]
            if not folder.endswith('/') or folder.startswith('/'):
                fail(line_no, 'a folder is relative and ends in "/"')
            motions = [] if cols[5] == '-' else cols[5].split(',')
            if len(motions) > MOTIONS_USED:
                fail(line_no, 'at most %d motions' % MOTIONS_USED)
            for i in range(first, last + 1):
                n = i - base
                rows[i] = (PREFIX + expand(folder, n), expand(model, n), [expand(m, n) for m in motions], size)
    for i, r in enumerate(rows):
        if r is None:
            sys.exit('models.tsv: id %d is not covered' % i)
        for text in [r[0], r[1]] + r[2]:
            if any(c in text for c in '"\\') or not text.isascii():
                sys.exit('models.tsv: id %d: names are plain ASCII' % i)
    with open(dst, 'w', encoding='ascii') as out:
        out.write('// Generated from game/field/data/models.tsv by data/models_table.py: do not edit.\n')
        for i, (folder, model, motions, size) in enumerate(rows):
            names = ', '.join('"%s"' % m for m in motions)
            out.write('  {%d, "%s", "%s", {%s}, %d, 0},\n' % (i, folder, model, names, size))


if __name__ == '__main__':
    main()
