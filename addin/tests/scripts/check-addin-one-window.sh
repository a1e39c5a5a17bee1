#!/bin/sh
# Runs the CAD program with the add-in on the four-bar, opens each add-in window in turn and
# checks that while it is open the mechanism's menu items and toolbar buttons are greyed and
# the document blocked, the curve programs, options, help, About, symbols and archive left
# available (greyed only while the player animates), and that all come back once it is closed.
# usage: check-addin-one-window.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
cp "$3" ./addin-one-window.tvkasm
rm -f one-window-*.txt
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./addin-one-window.tvkasm --script "$4" >one-window.out 2>one-window.err || {
  cat one-window.out one-window.err; exit 1; }
# The items an open window leaves available (one a line: they hold blanks); those of
# `UpdateMenuItem` grey while an animation plays, the symbols and the archive menu item never.
menu_items="Torvik>Options...
Torvik>A propos de Torvik...
Torvik>Rubriques d'aide Torvik
Torvik>Courbes>Définition...
Torvik>Courbes>Import Excel...
Torvik>Courbes>Consultation...
Torvik>Courbes>Choix de l'éditeur...
[Torvik]>Options
[Torvik]>Archivage
[Torvik]>Aide"
always_items="Torvik>Affichage des symboles...
Torvik>Archivage
[Torvik]>Symboles"
IFS='
'
has() { grep -qxF -- "$2" "$1" || { echo "$1: missing: $2"; grep -F -- "$(echo "$2" | cut -d'>' -f1)>" "$1" | head -40; exit 1; }; }
greyed() {
  has "$1" "Torvik>Ajout des composants>Construction automatique [grisé]"
  has "$1" "Torvik>Ajout des composants>Pièce... [grisé]"
  has "$1" "Torvik>Analyse>Calcul mécanique... [grisé]"
  has "$1" "[Torvik]>Calcul mécanique [grisé]"
  for item in $always_items; do has "$1" "$item"; done
  grep -q '^Fichier>.*\[grisé\]' "$1" || { echo "$1: the document is not blocked"; exit 1; }
}
available() {
  has "$1" "Torvik>Ajout des composants>Construction automatique"
  has "$1" "Torvik>Analyse>Calcul mécanique..."
  has "$1" "[Torvik]>Calcul mécanique"
  for item in $menu_items $always_items; do has "$1" "$item"; done
  if grep -q '^Fichier>.*\[grisé\]' "$1"; then echo "$1: the document stays blocked"; exit 1; fi
}
available one-window-none.txt
for window in part part-after-click link link-about load gravity calculation trajectory scale consultation reference \
  simulation options about symbols archive properties; do
  greyed one-window-$window.txt
  for item in $menu_items; do has one-window-$window.txt "$item"; done
done
# The player animating: the same, and the items of `UpdateMenuItem` greyed too.
# Escape in a part's menu over the player closes the menu, and in the symbols opened over it
# closes them: the player still animates.
for file in one-window-playing.txt one-window-playing-after-menu.txt one-window-playing-after-symbols.txt; do
  greyed $file
  for item in $menu_items; do has $file "$item [grisé]"; done
done
available one-window-computed.txt
available one-window-closed.txt
# A click in the tree under the open sheet: the part's menu offers no change...
grep -q 'Modifier.*grisé' one-window-part-tree.txt || { echo "Modifier... offered under the sheet"; cat one-window-part-tree.txt; exit 1; }
grep -q 'Effacer.*grisé' one-window-part-tree.txt || { echo "Effacer... offered under the sheet"; exit 1; }
# ...but its properties, and the mechanism's properties and symbols, stay offered.
for file in one-window-part-tree.txt one-window-link-part-menu.txt one-window-part-mechanism.txt; do
  grep -q 'Propriétés' "$file" || { echo "$file: no Propriétés..."; cat "$file"; exit 1; }
  if grep -q 'Propriétés.*grisé' "$file"; then echo "$file: Propriétés... greyed under the sheet"; cat "$file"; exit 1; fi
done
grep -q 'Modifier.*grisé' one-window-link-part-menu.txt || { echo "Modifier... offered under the link sheet"; exit 1; }
if grep -q 'Affichage des symboles.*grisé' one-window-part-mechanism.txt; then
  echo "the mechanism's symbols greyed under the sheet"; cat one-window-part-mechanism.txt; exit 1
fi
# While the player animates, a part's "Propriétés..." is greyed.
grep -q 'Propriétés.*grisé' one-window-playing-part-menu.txt || {
  echo "Propriétés... offered while the player animates"; cat one-window-playing-part-menu.txt; exit 1; }
# "Archivage" under the link sheet saves nothing and names the sheet.
grep -q "n'est pas archivé : la fenêtre « .* » est ouverte dessus" one-window.out || {
  echo "the archive under the sheet was not refused naming it"; cat one-window.out; exit 1; }
# Nor does a save under the link sheet, which names it.
grep -q "n'est pas enregistré : la fenêtre « Ajout de la liaison » est ouverte dessus" one-window.out || {
  echo "the save under the sheet was not refused naming it"; cat one-window.out; exit 1; }
# The advice on the pivot, shipped beside the add-in, is offered.
grep -q 'CButtonST 1267 "Conseils utiles"$' one-window-link-sheet.txt || { echo "no advice button"; grep 1267 one-window-link-sheet.txt; exit 1; }
echo "one window ok"
