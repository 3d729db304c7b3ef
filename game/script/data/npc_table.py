#!/usr/bin/env python3
"""Writes the resident manager's master placement tables (voraNPCTable.inc) from npc.tsv.

Each row becomes a 20-byte placement record of the main placement table ("main") or of the field object
table ("object"), in file order; both tables end with a zero row. Every row is checked: kinds 1-1707,
maps 0-103, cells 0-39 or 255 255, script numbers 0-110, byte fields 0-255, at most 99 main rows and
25 object rows.

usage: npc_table.py npc.tsv out.inc
"""
import sys

COLUMNS = ['table', 'kind', 'motion', 'flag', 'loop', 'wander', 'chosen', 'map', 'x', 'y', 'heading',
           'script', 'resident']
LIMITS = {'main': 99, 'object': 25}


def fail(line_no, message):
    sys.exit('npc.tsv:%d: %s' % (line_no, message))


def check_row(line_no, r):
    try:
        ints = {k: int(r[k], 0) for k in COLUMNS if k not in ('table', 'heading')}
        heading = float(r['heading'])
    except ValueError as e:
        fail(line_no, str(e))
    if r['table'] not in LIMITS:
        fail(line_no, 'table must be main or object')
    if not 1 <= ints['kind'] <= 1707:
        fail(line_no, 'kind outside 1-1707')
    if not 0 <= ints['map'] <= 103:
        fail(line_no, 'map outside 0-103')
    cell = (ints['x'], ints['y'])
    if cell != (255, 255) and not (0 <= cell[0] <= 39 and 0 <= cell[1] <= 39):
        fail(line_no, 'cell outside 0-39 (or 255 255)')
    if not 0 <= ints['script'] <= 110:
        fail(line_no, 'script outside 0-110')
    for k in ('motion', 'flag', 'loop', 'wander', 'chosen', 'resident'):
        if not 0 <= ints[k] <= 255:
            fail(line_no, k + ' outside 0-255')
    return ints, heading


def record(ints, heading):
    return '    {%d, %d, %d, %d, %d, %d, %d, %d, %d, {0, 0}, %sf, %d, %d, {0, 0}},\n' % (
        ints['kind'], ints['motion'], ints['flag'], ints['loop'], ints['wander'], ints['chosen'],
        ints['map'], ints['x'], ints['y'], repr(heading), ints['script'], ints['resident'])


def main():
    src, dst = sys.argv[1], sys.argv[2]
    tables = {'main': [], 'object': []}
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
            r = dict(zip(COLUMNS, cols))
            ints, heading = check_row(line_no, r)
            tables[r['table']].append(record(ints, heading))
            if len(tables[r['table']]) > LIMITS[r['table']]:
                fail(line_no, 'more than %d %s rows' % (LIMITS[r['table']], r['table']))
    with open(dst, 'w', encoding='ascii') as out:
        out.write('// Generated from game/script/data/npc.tsv by data/npc_table.py: do not edit.\n')
        for name, table in (('kVoraNPCMainTable', 'main'), ('kVoraNPCFieldObjectTable', 'object')):
            out.write('const voraNPCInitData %s[] = {\n' % name)
            out.writelines(tables[table])
            out.write('    {},\n};\n')


if __name__ == '__main__':
    main()
