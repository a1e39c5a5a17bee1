#!/bin/sh
# Runs the CAD program with the add-in on the four-bar, opens each add-in window in turn
# and checks that while it is open the mechanism's menu items and toolbar buttons, and every
# command that opens another window of the add-in, are greyed and the document blocked, and
# that they come back once it is closed.
# usage: check-addin-one-window.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
cp "$3" ./addin-one-window.tvkasm
rm -f one-window-*.txt
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./addin-one-window.tvkasm --script "$4" >one-window.out 2>one-window.err || {
  cat one-window.out one-window.err; exit 1; }
# The commands that open another window of the add-in (one a line: they hold blanks).
window_items="Torvik>Options...
Torvik>A propos de Torvik...
Torvik>Affichage des symboles...
Torvik>Archivage
Torvik>Courbes>Consultation...
Torvik>Courbes>Choix de l'éditeur...
[Torvik]>Options
[Torvik]>Symboles
[Torvik]>Archivage"
IFS='
'
has() { grep -qxF -- "$2" "$1" || { echo "$1: missing: $2"; exit 1; }; }
greyed() {
  has "$1" "Torvik>Ajout des composants>Construction automatique [grisé]"
  has "$1" "Torvik>Ajout des composants>Pièce... [grisé]"
  has "$1" "Torvik>Analyse>Calcul mécanique... [grisé]"
  has "$1" "[Torvik]>Calcul mécanique [grisé]"
  for item in $window_items; do has "$1" "$item [grisé]"; done
  grep -q '^Fichier>.*\[grisé\]' "$1" || { echo "$1: the document is not blocked"; exit 1; }
}
available() {
  has "$1" "Torvik>Ajout des composants>Construction automatique"
  has "$1" "Torvik>Analyse>Calcul mécanique..."
  has "$1" "[Torvik]>Calcul mécanique"
  for item in $window_items; do has "$1" "$item"; done
  if grep -q '^Fichier>.*\[grisé\]' "$1"; then echo "$1: the document stays blocked"; exit 1; fi
}
available one-window-none.txt
for window in part part-after-click link load gravity calculation trajectory scale consultation reference simulation \
  options about symbols archive properties; do
  greyed one-window-$window.txt
done
available one-window-computed.txt
available one-window-closed.txt
# A click in the tree under the open sheet: the part's menu offers no change.
grep -q 'Modifier.*grisé' one-window-part-tree.txt || { echo "Modifier... offered under the sheet"; cat one-window-part-tree.txt; exit 1; }
grep -q 'Effacer.*grisé' one-window-part-tree.txt || { echo "Effacer... offered under the sheet"; exit 1; }
# Nor a window of its own: the part's and the mechanism's properties, the symbols.
grep -q 'Propriétés.*grisé' one-window-part-tree.txt || { echo "Propriétés... offered under the sheet"; exit 1; }
for item in 'Propriétés.*grisé' 'Affichage des symboles.*grisé'; do
  grep -q "$item" one-window-part-mechanism.txt || { echo "$item not under the sheet:"; cat one-window-part-mechanism.txt; exit 1; }
done
# The advice on the pivot, shipped beside the add-in, is offered.
grep -q 'CButtonST 1267 "Conseils utiles"$' one-window-link-sheet.txt || { echo "no advice button"; grep 1267 one-window-link-sheet.txt; exit 1; }
echo "one window ok"
