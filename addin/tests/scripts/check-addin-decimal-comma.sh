#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar: "2,75" typed as the
# calculation window's duration and as a grid cell is never read as 75 or 2. The duration is
# refused by its name when "Calcul" is pressed and nothing is computed; the cell keeps the
# number it held and its refusal names it. With "2.75" the study is computed.
# usage: check-addin-decimal-comma.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
rm -rf decimal-comma && mkdir decimal-comma && cd decimal-comma
cp "$3" ./four-bar.tvkasm
status=0
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar.tvkasm --script "$4" >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "the script ended with $status:" err.txt
# The duration shows what was typed; "Calcul" refused it by its name and computed nothing.
grep -q '1022 "2,75"' comma-window.txt || fail "the duration is not as typed:" comma-window.txt
grep -q '^message "Torvik" -> ok: Le champ « Durée du mouvement (sec) » doit contenir un nombre !$' out.txt ||
  fail "the duration is not refused by its name:" out.txt
grep -q "Résultats <" comma-trees.txt && fail "a study was computed with the comma:" comma-trees.txt
# The crank's speed typed "2,75" kept the number it held (0), never 75 or 2, and the cell
# that refused it was named.
sed -n '/CCineGridCtrl 1024/,/ScrollLeftButton/p' comma-window.txt | grep -q 'columns "Pivot.*" "Uniforme" "0.000000"' ||
  fail "the cell took another number:" comma-window.txt
grep -q '^message "[^"]*" -> ok: Le champ « .* n° 1 » doit contenir un nombre !$' out.txt ||
  fail "the cell's refusal is not named:" out.txt
grep -q '1022 "2.75"' point-window.txt || fail "the duration with a point is not as typed:" point-window.txt
grep -q "^    Résultats <" out.txt || fail "the study with a point has no results:" out.txt
echo "decimal comma ok"
