#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar, built, computed and saved;
# then closes the player while its result chart's menu is open: the script ends with exit 0
# (under the sanitisers, a chart's menu freed with the chart ended the program).
# usage: check-addin-chart-menu-closed.sh CADHOST LIBTORVIK ASSEMBLY COMPUTE-SAVE-SCRIPT MENU-SCRIPT
set -e
folder=chart-menu-closed
. "$(dirname "$0")/saved-four-bar.sh"
status=0
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar.tvkasm --script "$5" >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "$5 ended with $status:" out.txt err.txt
grep -q "Balancier<1>" after.txt || fail "the tree was not read after the player closed:" after.txt
grep -q "outside its document's context" err.txt && fail "the model was reached outside its context:" err.txt
echo "chart menu closed ok"
