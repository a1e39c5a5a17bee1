#!/bin/sh
# Runs the CAD program with the add-in on the four-bar and the slider-crank, opens the part
# sheet over the four-bar and goes to the slider-crank: the four-bar stays shown, its
# mechanism's commands greyed in the menus and in the tree, until the sheet is closed; then
# the slider-crank is shown and its tree offers its construction.
# usage: check-addin-two-documents.sh CADHOST LIBTORVIK FOUR_BAR SLIDER_CRANK SCRIPT
set -e
cp "$3" ./two-documents-four-bar.tvkasm
cp "$4" ./two-documents-slider-crank.tvkasm
rm -f two-documents-*.txt
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./two-documents-four-bar.tvkasm --script "$5" >two-documents.out \
  2>two-documents.err || { cat two-documents.out two-documents.err; exit 1; }
shown() {
  grep -q "/$2 \*\$" "$1" || { echo "$1: $2 is not the document shown"; cat "$1"; exit 1; }
}
shown two-documents-under-sheet.txt two-documents-four-bar.tvkasm
grep -qxF "Torvik>Ajout des composants>Construction automatique [grisé]" two-documents-menus.txt || {
  echo "the construction is offered under the sheet"; exit 1; }
grep -q 'Construction automatique.*grisé' two-documents-tree-menu.txt || {
  echo "the tree offers its construction under the sheet"; cat two-documents-tree-menu.txt; exit 1; }
shown two-documents-after.txt two-documents-slider-crank.tvkasm
grep -q 'Construction automatique' two-documents-after-menu.txt || { echo "no construction"; exit 1; }
if grep -q 'Construction automatique.*grisé' two-documents-after-menu.txt; then
  echo "the construction stays greyed once the sheet is closed"; cat two-documents-after-menu.txt; exit 1
fi
echo "two documents ok"
