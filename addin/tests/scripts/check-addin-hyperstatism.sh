#!/bin/sh
# Runs the CAD program with the add-in on a copy of the stored four-bar: the hyperstatism
# script ends with exit 0; the assistant shows the degree 3 (4 pivots of 5 unknowns against 3
# moving parts of 6 equations and one mobility: 20 - (18 - 1)) and the four pivots; after
# "Analyser" with the maximum 0 the tabs replace the list, every page is of degree 0 and the
# first tab is "Solution 1 : h = 0"; the picture of the first page is written.
# usage: check-addin-hyperstatism.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
rm -rf hyperstatism && mkdir hyperstatism && cd hyperstatism
cp "$3" ./four-bar-mechanism.tvkasm
status=0
out=$(QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar-mechanism.tvkasm --script "$4" 2>err.txt) || status=$?
[ "$status" = 0 ] || { echo "the hyperstatism script ended with $status:"; cat err.txt; exit 1; }
fail() { echo "$1:"; printf '%s\n' "$out"; exit 1; }
printf '%s\n' "$out" | grep -q 'QLabel 1332 "3"' || fail "no degree 3"
[ "$(printf '%s\n' "$out" | grep -c '^    item "Pivot[1-4] .*" \[coché\]$')" = 4 ] || fail "not four pivots ticked"
printf '%s\n' "$out" | grep -q 'CListCtrlEx 1336 \[caché\]' || fail "the list is not hidden after the analysis"
printf '%s\n' "$out" | grep -q 'QTabWidget 1329 "Solution 1 : h = 0"$' || fail "no first solution of degree 0"
pages=$(printf '%s\n' "$out" | grep -c 'QPlainTextEdit 1077 ')
[ "$pages" -gt 0 ] || fail "no page"
[ "$(printf '%s\n' "$out" | grep -c "QPlainTextEdit 1077 \"Degré d'hyperstaticité = 0\"")" = "$pages" ] ||
  fail "a page not of degree 0"
[ -s hyperstaticite.png ] || { echo "no picture written"; exit 1; }
echo "hyperstatism ok: $pages pages"
