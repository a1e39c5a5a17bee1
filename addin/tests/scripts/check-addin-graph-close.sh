#!/bin/sh
# Runs the CAD program with the add-in on a copy of the stored four-bar: the graph script
# ends with exit 0 after "Fermeture" from the structure graph's menu; the window was open with
# its drawing area, and the lines after its closing ran (trees listed, assembly saved).
# usage: check-addin-graph-close.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
rm -rf graph-close && mkdir graph-close && cd graph-close
cp "$3" ./four-bar-mechanism.tvkasm
status=0
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar-mechanism.tvkasm --script "$4" >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "the graph script ended with $status:" out.txt err.txt
grep -q "^ *QWidget 1004$" graph.txt || fail "no drawing area in the graph window:" graph.txt
[ -s trees.txt ] || fail "the trees were not listed after the closing:" err.txt
[ -s saved.tvkasm ] || fail "the assembly was not saved after the closing:" err.txt
echo "graph close ok"
