#!/usr/bin/env bash
# The chrconv tool against the iconv command on 10 MB inputs: time with hyperfine (Debian's hyperfine;
# the two commands alternate run by run), peak memory with GNU time. Run by hand from the repository
# root after a build: bash bench/chrconv_vs_iconv.sh [BUILD_DIR]. The inputs are made in a temporary
# folder from a page of Japanese text, one line of ASCII markup in four.
set -euo pipefail
build=${1:-build}
tool=$build/tools/chrconv/chrconv
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import random, sys
random.seed(7)
chars = []
for r in range(0x21, 0x7f):
    for c in range(0x21, 0x7f):
        try:
            chars.append(bytes([r | 0x80, c | 0x80]).decode('euc_jp'))
        except UnicodeDecodeError:
            pass
lines, size, i = [], 0, 0
while size < 10 * 1024 * 1024:
    s = '<p class="news"><a href="/bottle/mail.php?id=%d">' % i if i % 4 == 0 else \
        ''.join(random.choice(chars) for _ in range(30)) + ' ascii text, %d.' % i
    lines.append(s)
    size += len(s.encode('cp932', errors='ignore')) + 1
    i += 1
text = ('\n'.join(lines) + '\n').encode('cp932', errors='ignore').decode('cp932')
open(sys.argv[1] + '/page.sjis', 'wb').write(text.encode('cp932'))
open(sys.argv[1] + '/page.eucjp', 'wb').write(text.encode('euc_jp', errors='ignore'))
open(sys.argv[1] + '/page.utf8', 'wb').write(text.encode('utf-8'))
PY
# source set (ours, iconv's), target set (ours, iconv's), input
cases=("Shift_JIS CP932 UTF-8 UTF-8 page.sjis" "EUC-JP EUC-JP UTF-8 UTF-8 page.eucjp"
       "UTF-8 UTF-8 Shift_JIS CP932 page.utf8" "UTF-8 UTF-8 EUC-JP EUC-JP-MS page.utf8")
for c in "${cases[@]}"; do
  read -r from ifrom to ito file <<<"$c"
  echo "== $from -> $to"
  hyperfine -N --warmup 2 --runs 20 \
    "$tool --replace -f $from -t $to -o /dev/null $work/$file" \
    "iconv -c -f $ifrom -t $ito -o /dev/null $work/$file"
  for cmd in "$tool --replace -f $from -t $to -o /dev/null $work/$file" "iconv -c -f $ifrom -t $ito -o /dev/null $work/$file"; do
    /usr/bin/time -f "peak %M KB: $cmd" $cmd
  done
done
