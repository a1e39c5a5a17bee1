#!/bin/sh
# The programs' messages name what they wrote or refused, run in a folder of their own that
# goes with the check: avi-demo writes a name ending in ".avi" in any case as given and names
# the file it wrote (".avi" added to a name without it); Parlux refuses a --time span that is
# no number from 1 to 5000 as a bad argument (exit 2), naming it, before it reads or writes
# anything, and takes "2,75".
# usage: check-program-messages.sh AVI-DEMO PARLUX WORKBOOK
set -u
avi=$1 parlux=$2 workbook=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }

# avi-demo NAME WRITTEN: writes WRITTEN and says so.
video() {
  "$avi" --frames 3 "$1" >out.txt 2>err.txt || fail "avi-demo $1 failed:" err.txt
  [ "$(cat out.txt)" = "$2: 3 frames at 15 a second" ] || fail "avi-demo $1 said:" out.txt
  [ -s "$2" ] || fail "avi-demo $1 wrote no $2: $(ls)"
  [ "$(ls | grep -v '^\(out\|err\)\.txt$' | wc -l)" = 1 ] || fail "avi-demo $1 wrote: $(ls)"
  rm -f "$2"
}
video "vidéo démo.AVI" "vidéo démo.AVI"
video "film.Avi" "film.Avi"
video "film" "film.avi"

for span in 0,5 abc 99999; do
  status=0
  QT_QPA_PLATFORM=offscreen "$parlux" --time "$span" --picture window.png "$workbook" >out.txt 2>err.txt || status=$?
  [ "$status" = 2 ] || fail "parlux --time $span ended with $status:" err.txt
  grep -qxF "parlux: --time $span : Entrez un nombre compris entre 1 et 5000." err.txt ||
    fail "parlux --time $span said:" err.txt
  [ ! -e window.png ] || fail "parlux --time $span wrote its picture"
done
QT_QPA_PLATFORM=offscreen "$parlux" --sheet Mesures --time 2,75 --picture window.png "$workbook" >out.txt 2>err.txt ||
  fail "parlux --time 2,75 failed:" err.txt
[ -s window.png ] || fail "parlux --time 2,75 wrote no picture"
echo "program messages ok"
