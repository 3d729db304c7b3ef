#!/bin/sh
# Times each program of make-inputs.sh on our script shell against Debian's duk, mujs and node --jitless
# (apt-get install duktape mujs), interleaved, on one core, with farm-bench; prints farm-bench's reports.
# Usage: bench/jsbench/run.sh SCRIPTSHELL [PROGRAM...]  (SCRIPTSHELL from a -DCMAKE_BUILD_TYPE=Release build)
set -eu
shell=$1
shift
dir=/tmp/jsbench/run
[ -d "$dir" ] || "$(dirname "$0")/make-inputs.sh" "$dir" >/dev/null
programs=${*:-"Richards DeltaBlue Crypto RayTrace EarleyBoyer RegExp Splay NavierStokes"}
for p in $programs; do
  for peer in duk mujs "node --jitless"; do
    echo "== $p: scriptshell vs $peer"
    farm-bench -n 5 --pin 2 --timeout 600 --vs "$peer $dir/$p.js" -- "$shell" -m 48 "$dir/$p.js" || true
  done
done
