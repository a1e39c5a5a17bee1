#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar with its loads: a load and a
# part renamed in the tree keep the name typed (not their label with the text after it), a
# part named after its component refuses a new name, and both names come back from the file.
# usage: check-addin-rename-in-tree.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
cp "$3" ./addin-rename.tvkasm
rm -f tree-renamed.txt tree-reopened.txt
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./addin-rename.tvkasm --script "$4" >rename.out 2>&1 ||
  { echo "the script failed:"; cat rename.out; exit 1; }
grep -q "skipped: the item Bielle<1> takes no new name" rename.out ||
  { echo "the part named after its component took a new name"; cat rename.out; exit 1; }
for tree in tree-renamed.txt tree-reopened.txt; do
  expect() { grep -qxF -- "$1" "$tree" || { echo "$tree: missing: $1"; cat "$tree"; exit 1; }; }
  expect "        Effort1x ( Bati<1> )"
  expect "        Bielle<1>x ( Bielle<1> )"
  if grep -qF ")x" "$tree" || grep -qF "Effort1 ( Bati<1> )" "$tree"; then
    echo "$tree: the label stored as the name, or the old name kept"; cat "$tree"; exit 1
  fi
done
echo "rename in tree ok"
