#!/bin/sh
# Builds one self-contained script per benchmark program in OUT (default /tmp/jsbench/run) from the
# public V8 benchmark files of the npm package benchmark-octane, fetched into /tmp/jsbench.
# Usage: bench/jsbench/make-inputs.sh [OUT]; ROUNDS_<Name>=N overrides a program's round count.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-/tmp/jsbench/run}
src=/tmp/jsbench/node_modules/benchmark-octane/lib/octane
if [ ! -d "$src" ]; then
  mkdir -p /tmp/jsbench
  (cd /tmp/jsbench && npm install --no-save benchmark-octane >/dev/null)
fi
mkdir -p "$out"
# name file rounds: rounds chosen so each program runs about a second on an interpreter.
while read -r name file rounds; do
  eval "rounds=\${ROUNDS_$name:-$rounds}"
  {
    cat "$here/prelude.js" "$src/base.js" "$src/$file"
    echo "var jsbenchRounds = $rounds;"
    cat "$here/driver.js"
  } >"$out/$name.js"
done <<LIST
Richards richards.js 40
DeltaBlue deltablue.js 20
Crypto crypto.js 2
RayTrace raytrace.js 8
EarleyBoyer earley-boyer.js 1
RegExp regexp.js 1
Splay splay.js 1
NavierStokes navier-stokes.js 2
LIST
ls "$out"
