#!/bin/sh
# Runs the CAD program with the add-in on a copy of the stored four-bar: the simulation script
# ends with exit 0; the player opened at position 0 with its four parts listed, each moved;
# the steps of 3 showed 3, 9, 0 and 10; while playing "Animer" was pushed and "Pause"
# enabled; "Arrêter" stopped it at 0; the assembly saved after the player closed has every
# component where the example has it.
# usage: check-addin-simulation.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
rm -rf simulation && mkdir simulation && cd simulation
cp "$3" ./four-bar-mechanism.tvkasm
status=0
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar-mechanism.tvkasm --script "$4" >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "the simulation script ended with $status:" err.txt
position() { grep -q "^  QLabel 1301 \"$2\"$" "$1" || fail "$1 does not show position $2:" "$1"; }
position opened.txt 0
for part in Bati Manivelle Bielle Balancier; do
  grep -q "^ *item \"$part<1>\"$" opened.txt || fail "no row $part<1> in the selection:" opened.txt
done
grep -q "CColorEdit 1075 \"Bati<1>\"" opened.txt || fail "the frame is not the reference part:" opened.txt
position at3.txt 3
position at9.txt 9
position at0.txt 0
position at10.txt 10
grep -q "^  CButtonST 1291 \"Animer\" \[coché\]$" playing.txt || fail "Animer is not pushed while playing:" playing.txt
grep -q "^  CButtonST 1292 \"Pause\"$" playing.txt || fail "Pause is not enabled while playing:" playing.txt
position stopped.txt 0
grep -q "^  CButtonST 1293 \"Arrêter\" \[coché\]$" stopped.txt || fail "Arrêter is not pushed once stopped:" stopped.txt
grep -q "^  CButtonST 1292 \"Pause\" \[grisé\]$" stopped.txt || fail "Pause is not greyed once stopped:" stopped.txt
# The components' placements: the example's, line for line.
placements() { awk '/"components": \[/ { on = 1 } on && /"mates": \[/ { on = 0 } on' "$1"; }
placements "$3" >expected.txt
placements closed.tvkasm >closed.txt
[ -s expected.txt ] || fail "no components in the example"
cmp -s expected.txt closed.txt || { diff expected.txt closed.txt; fail "the components are not back in place"; }
echo "simulation ok"
