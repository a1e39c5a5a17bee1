#!/bin/sh
# Runs the CAD program with the add-in on the four-bar and checks that it finds the support
# files shipped with the program: the pivot's advice button and its page, the restitution
# and rebound presets of a point contact.
# usage: check-addin-support-files.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
cp "$3" ./addin-support-files.tvkasm
rm -f support-*.txt
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./addin-support-files.tvkasm --script "$4" >support-files.out 2>support-files.err || {
  cat support-files.out support-files.err; exit 1; }
has() { grep -qF -- "$2" "$1" || { echo "$1: missing: $2"; cat "$1"; exit 1; }; }
has support-link-sheet.txt 'CButtonST 1267 "Conseils utiles"'
has support-advice.txt 'Conseils de la liaison pivot'
has support-restitution.txt 'Coefficients de restitution'
has support-restitution.txt 'Acier / Acier'
has support-restitution.txt 'Pâte'
has support-rebound.txt 'Vitesses de rebond limite'
has support-rebound.txt 'Caoutchouc'
echo "support files ok"
