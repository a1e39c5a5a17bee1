#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar: the calculation script ends
# with exit 0 and the study shows its results; the script that leaves the analysis dialog
# unanswered ends with exit 1 naming its line.
# usage: check-addin-calculation.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT HANGING-SCRIPT
set -e
rm -rf calculation && mkdir calculation && cd calculation
cp "$3" ./four-bar.tvkasm
status=0
out=$(QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar.tvkasm --script "$4" 2>err.txt) || status=$?
[ "$status" = 0 ] || { echo "the calculation script ended with $status:"; cat err.txt; exit 1; }
printf '%s\n' "$out" | grep -q "Résultats" || { echo "no results in the tree:"; printf '%s\n' "$out"; exit 1; }
cp "$3" ./hang.tvkasm
status=0
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./hang.tvkasm --script "$5" >/dev/null 2>err.txt || status=$?
[ "$status" = 1 ] || { echo "the unanswered dialog ended with $status"; cat err.txt; exit 1; }
grep -q ":4: menu Torvik>Analyse>Calcul mécanique...$" err.txt || { echo "the line is not named:"; cat err.txt; exit 1; }
grep -q "did not end within 2 s" err.txt || { echo "no limit told:"; cat err.txt; exit 1; }
echo "calculation ok"
