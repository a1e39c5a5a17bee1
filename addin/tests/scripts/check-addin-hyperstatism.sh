#!/bin/sh
# Runs the CAD program with the add-in on a copy of the stored four-bar: the hyperstatism
# script ends with exit 0, the assistant shows the degree 3 and its picture is written.
# usage: check-addin-hyperstatism.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
rm -rf hyperstatism && mkdir hyperstatism && cd hyperstatism
cp "$3" ./four-bar-mechanism.tvkasm
status=0
out=$(QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar-mechanism.tvkasm --script "$4" 2>err.txt) || status=$?
[ "$status" = 0 ] || { echo "the hyperstatism script ended with $status:"; cat err.txt; exit 1; }
printf '%s\n' "$out" | grep -q 'QLabel 1332 "3"' || { echo "no degree 3:"; printf '%s\n' "$out"; exit 1; }
printf '%s\n' "$out" | grep -q 'QTreeWidget 1336' || { echo "no link list:"; printf '%s\n' "$out"; exit 1; }
[ -s hyperstaticite.png ] || { echo "no picture written"; exit 1; }
echo "hyperstatism ok"
