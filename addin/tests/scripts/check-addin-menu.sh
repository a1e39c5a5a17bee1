#!/bin/sh
# Runs the CAD program with the add-in on the four-bar and checks the "&Torvik" menu before
# and after the automatic construction: link and calculation greyed, then available.
# usage: check-addin-menu.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
# A copy in the working folder: the add-in writes its computation log beside the assembly.
cp "$3" ./addin-menu.tvkasm
out=$(QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./addin-menu.tvkasm --script "$4" 2>/dev/null)
before=$(printf '%s\n' "$out" | sed -n '1,/^\[Torvik\]>Aide/p')
after=$(printf '%s\n' "$out" | sed '1,/^\[Torvik\]>Aide/d')
expect() { printf '%s\n' "$1" | grep -qxF -- "$2" || { echo "missing: $2"; exit 1; }; }
expect "$before" "Torvik>Ajout des composants>Construction automatique"
expect "$before" "Torvik>Ajout des composants>Liaison... [grisé]"
expect "$before" "Torvik>Analyse>Calcul mécanique... [grisé]"
expect "$after" "Torvik>Ajout des composants>Liaison..."
expect "$after" "Torvik>Analyse>Calcul mécanique..."
expect "$after" "Torvik>Résultats>Simulation... [grisé]"
expect "$after" "[Torvik]>Calcul mécanique"
echo "menu ok"
