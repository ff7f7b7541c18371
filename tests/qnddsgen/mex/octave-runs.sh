#!/bin/sh
# Runs an octave-cli command line `count` times, one process after the other.
# Each run must print "MEX-OK" and exit with 0: a crash while Octave ends,
# after the script has passed, fails the test too. Prints "MEX-RUNS-OK" at
# the end when every run passed.
count=$1
shift
i=1
while [ "$i" -le "$count" ]; do
  out=$("$@" 2>&1)
  rc=$?
  case $out in
    *MEX-OK*) seen=1 ;;
    *) seen=0 ;;
  esac
  if [ "$rc" -ne 0 ] || [ "$seen" -ne 1 ]; then
    printf '%s\n' "$out"
    echo "run $i of $count: exit status $rc"
    exit 1
  fi
  i=$((i + 1))
done
echo "MEX-RUNS-OK ($count runs)"
