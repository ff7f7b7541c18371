#!/bin/sh
# Writes C# for IDL files with qnddsgen, as a user would, into a fresh
# folder per file and compiles every written file against the QNDDS C#
# binding; with "run", compiles them with the copy and compare program and
# runs it with mono; with "codec", runs the C twin program named in place of
# MIN_CLASSES for its dump, compiles the files with the codec check and runs it
# over that dump with the golden print and type-code texts given after the IDL
# files (CODEC_GOLDEN="print typecodes"); with "nesting", compiles them with
# the nesting check and runs it over the folder named in place of MIN_CLASSES.
# EMULATOR runs a cross-built qnddsgen ("-" for none).
# generated_csharp.sh compile|run|codec|nesting EMULATOR QNDDSGEN MCS MONO BINDING OUT_DIR MIN_CLASSES -- IDL [FLAGS...] [-- IDL [FLAGS...]]...
set -eu
mode=$1 emulator=$2 qnddsgen=$3 mcs=$4 mono=$5 binding=$6 out=$7 min=$8
shift 8
[ "$emulator" = "-" ] && emulator=""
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
  (cd "$out/$n" && $emulator "$qnddsgen" -i "$idl" -d . -l C# $flags)
  ls "$out/$n"/*.cs >/dev/null
  sources="$sources $out/$n/*.cs"
done
cp "$binding" "$out/"
if [ "$mode" = compile ]; then
  # shellcheck disable=SC2086
  "$mcs" -nologo -target:library -r:"$out/QNDDS_CSharp.dll" -out:"$out/generated.dll" $sources
elif [ "$mode" = codec ]; then
  "$min" > "$out/dump.txt"
  # shellcheck disable=SC2086
  "$mcs" -nologo -r:"$out/QNDDS_CSharp.dll" -out:"$out/codeccheck.exe" $sources "$here/CodecCheck.cs"
  # shellcheck disable=SC2086
  "$mono" "$out/codeccheck.exe" "$out/dump.txt" $CODEC_GOLDEN >"$out/generated_output.txt"
elif [ "$mode" = nesting ]; then
  # shellcheck disable=SC2086
  "$mcs" -nologo -r:"$out/QNDDS_CSharp.dll" -out:"$out/nestingcheck.exe" $sources "$here/NestingCheck.cs"
  "$mono" "$out/nestingcheck.exe" "$min"
else
  # shellcheck disable=SC2086
  "$mcs" -nologo -r:"$out/QNDDS_CSharp.dll" -out:"$out/copycompare.exe" $sources "$here/CopyCompare.cs"
  "$mono" "$out/copycompare.exe" "$min"
fi
