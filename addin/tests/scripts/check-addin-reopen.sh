#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar: builds the mechanism,
# saves, closes and opens the assembly again, and checks that the tab shows the same tree.
# usage: check-addin-reopen.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
# A copy in the working folder: the add-in writes beside the assembly.
cp "$3" ./addin-reopen.tvkasm
rm -f tree-before.txt tree-after.txt
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./addin-reopen.tvkasm --script "$4" >/dev/null 2>&1
expect() { grep -qxF -- "$1" tree-before.txt || { echo "missing: $1"; cat tree-before.txt; exit 1; }; }
expect "[Torvik v13.0] CTvkTreeCtrl"
expect "        Pivot1"
expect "          Bati<1>"
expect "          Manivelle<1>"
cmp tree-before.txt tree-after.txt || { echo "the tree changed:"; diff tree-before.txt tree-after.txt; exit 1; }
echo "reopen ok"
