#!/bin/sh
# Writes C# for IDL files with qnddsgen, as a user would, into a fresh
# folder per file and compiles every written file against the QNDDS C#
# binding; with "run", compiles them with the copy and compare program and
# runs it with mono.
# generated_csharp.sh compile|run QNDDSGEN MCS MONO BINDING OUT_DIR MIN_CLASSES -- IDL [FLAGS...] [-- IDL [FLAGS...]]...
set -eu
mode=$1 qnddsgen=$2 mcs=$3 mono=$4 binding=$5 out=$6 min=$7
shift 7
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
n=0
sources=""
while [ $# -gt 0 ]; do
  [ "$1" = "--" ] && shift
  idl=$1
  shift
  flags=""
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    flags="$flags $1"
    shift
  done
  n=$((n + 1))
  mkdir "$out/$n"
  # shellcheck disable=SC2086
  (cd "$out/$n" && "$qnddsgen" -i "$idl" -d . -l C# $flags)
  ls "$out/$n"/*.cs >/dev/null
  sources="$sources $out/$n/*.cs"
done
cp "$binding" "$out/"
if [ "$mode" = compile ]; then
  # shellcheck disable=SC2086
  "$mcs" -nologo -target:library -r:"$out/QNDDS_CSharp.dll" -out:"$out/generated.dll" $sources
else
  # shellcheck disable=SC2086
  "$mcs" -nologo -r:"$out/QNDDS_CSharp.dll" -out:"$out/copycompare.exe" $sources "$here/CopyCompare.cs"
  "$mono" "$out/copycompare.exe" "$min"
fi
