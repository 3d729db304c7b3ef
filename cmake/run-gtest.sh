#!/bin/sh
# Runs a GoogleTest program and fails it when the program ended before its tests did: a test that
# reaches the game's exit paths would otherwise end the process with 0 and look like a pass.
marker=$(mktemp -u "${TMPDIR:-/tmp}/gtest-exit.XXXXXX")
TEST_PREMATURE_EXIT_FILE=$marker "$@"
rc=$?
if [ -e "$marker" ]; then
  rm -f "$marker"
  echo "the test program ended before its tests finished (exit code $rc)" >&2
  [ $rc -eq 0 ] && rc=1
fi
exit $rc
