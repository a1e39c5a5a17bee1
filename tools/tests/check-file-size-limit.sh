#!/bin/sh
# Each writer under a file-size limit (ulimit -f) below what it writes, as a full disk: the
# program says which file it could not write and why, ends with its failure status (not killed
# by the signal SIGXFSZ, status 153), and the previous file stays byte for byte.
# usage: check-file-size-limit.sh CURVANO_DEMO CADHOST ASSEMBLY
set -u
fail() { echo "FAIL: $1"; [ -f err.txt ] && cat err.txt; exit 1; }
limited() { prlimit --fsize=2048 -- "$@" >out.txt 2>err.txt; }
expect_refusal() { # what, status, file
  [ "$2" -ne 153 ] || fail "$1: killed by SIGXFSZ"
  [ "$2" -eq 1 ] || fail "$1: exit status $2, 1 expected"
  grep -q "$3" err.txt || fail "$1: the message does not name $3"
  grep -q "fichier trop volumineux" err.txt || fail "$1: the message does not give the reason"
  cmp -s "$3" "$3.before" || fail "$1: the previous $3 changed"
}

# A curve of 2,000 points exported over an earlier export, as curve file and spreadsheet.
{ printf '20020704\r\n1\r\n0\r\n2000\r\n'; i=0; while [ $i -lt 2000 ]; do printf '%d.5 %d.25\r\n' $i $i; i=$((i + 1)); done; } > points.crb
for export in export.crb export.xlsx; do
  printf 'the previous export\n' > "$export"
  cp "$export" "$export.before"
  QT_QPA_PLATFORM=offscreen limited "$1" points.crb --export "$export"
  expect_refusal "curve export $export" $? "$export"
done

# The assembly saved in the CAD program.
cp "$3" limited.tvkasm
cp limited.tvkasm limited.tvkasm.before
printf 'save\n' > save.script
QT_QPA_PLATFORM=offscreen limited "$2" limited.tvkasm --script save.script
expect_refusal "assembly save" $? limited.tvkasm
echo "file size limit ok"
