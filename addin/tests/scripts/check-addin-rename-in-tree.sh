#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar with its loads: a load renamed
# in the tree keeps the name typed (not its label with the text after it), a part named after
# its component keeps its name, and both come back so from the saved file.
# usage: check-addin-rename-in-tree.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
cp "$3" ./addin-rename.tvkasm
rm -f tree-renamed.txt tree-reopened.txt
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./addin-rename.tvkasm --script "$4" >rename.out 2>&1 ||
  { echo "the script failed:"; cat rename.out; exit 1; }
grep -q "treeedit Bielle<1> x" rename.out || { echo "the part's rename was not tried"; cat rename.out; exit 1; }
for tree in tree-renamed.txt tree-reopened.txt; do
  expect() { grep -qxF -- "$1" "$tree" || { echo "$tree: missing: $1"; cat "$tree"; exit 1; }; }
  expect "        Effort1x ( Bati<1> )"
  expect "        Bielle<1>"
  if grep -qF "Effort1 ( Bati<1> )" "$tree"; then echo "$tree: the old name or the label kept"; cat "$tree"; exit 1; fi
done
echo "rename in tree ok"
