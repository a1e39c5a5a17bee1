#!/bin/sh
# Runs the CAD program with the add-in on a copy of the slider-crank, which has no mechanism,
# with the stored four-bar opened second: the link sheet on the four-bar shows every kind's page
# in turn and types, ticks and picks on it, then finishes a pivot; the load sheet does the same
# for every load kind, then finishes a motor. Nothing reaches the model outside its document's
# context (the add-in says so on the standard error when it happens), and what the sheets
# finish goes to the four-bar's tree alone.
# usage: check-addin-sheets-context.sh CADHOST LIBTORVIK FIRST SECOND CURVE LINKS-SCRIPT LOADS-SCRIPT
set -e
. "$(dirname "$0")/cadhost-run.sh"
check_run() {
  ! grep -q "outside its document's context" err.txt || fail "$1 reached the model outside its context:" err.txt
}
rm -rf sheets-context && mkdir sheets-context && cd sheets-context
assembly=slider-crank.tvkasm
cp "$3" ./slider-crank.tvkasm
cp "$4" ./four-bar-mechanism.tvkasm
cp "$5" ./piston-position.crb
# tree N: the lines of the N-th add-in tree of trees.txt (the documents in their opening order).
tree() { awk -v n="$1" '/^\[/ { ++k } k == n' trees.txt; }
# under TREE FOLDER: the items right under that folder of the tree.
under() { tree "$1" | awk -v f="$2" '$0 == "      " f { on = 1; next } on && /^      [^ ]/ { on = 0 } on && /^        [^ ]/'; }
run "$1" "$2" "$6"
[ -z "$(under 1 Liaisons)" ] || fail "the slider-crank's tree got a link:" trees.txt
under 2 Liaisons | grep -q "^        Pivot5$" || fail "the finished pivot is not in the four-bar's tree:" trees.txt
run "$1" "$2" "$7"
[ -z "$(under 1 Efforts)" ] || fail "the slider-crank's tree got a load:" trees.txt
under 2 Efforts | grep -q "^        Couple moteur5 ( Pivot2 )$" || fail "the finished motor is not in the four-bar's tree:" trees.txt
echo "sheets context ok"
