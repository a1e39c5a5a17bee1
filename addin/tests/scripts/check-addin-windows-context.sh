#!/bin/sh
# Runs the CAD program with the add-in on a copy of the stored four-bar with the example's
# kinematic study (36 steps over 1 s), where no test installs a context: the player's windows
# work on their own document (the chart of "Courbe1" draws its one series of 37 values, with
# the curve's caption and source text; a click on a part's name in "Sélection" leaves that
# part alone selected in the CAD document); every other result window that stays open beside
# the CAD program is clicked; nothing reaches the model outside its document's context (the
# add-in says so on the standard error when it happens).
# usage: check-addin-windows-context.sh CADHOST LIBTORVIK ASSEMBLY STUDY PREPARE-SCRIPT PLAYER-SCRIPT WINDOWS-SCRIPT
set -e
. "$(dirname "$0")/four-bar-study.sh"
check_run() {
  ! grep -q "outside its document's context" err.txt || fail "$1 reached the model outside its context:" err.txt
}
four_bar_with_study windows-context "$1" "$2" "$3" "$4" "$5"
run "$1" "$2" "$6"
head -n 1 chart.txt | grep -q '^QDialog 18067 "Courbe1"$' || fail "the chart is not captioned with its curve:" chart.txt
grep -q '^  QChartView 1519 {1 séries, 37 points}$' chart.txt || fail "the chart does not draw the curve's 37 values:" chart.txt
grep -q '^  QLabel 1520 "..*"' chart.txt || fail "the chart has no source text:" chart.txt
[ -s chart.png ] || fail "no picture of the chart"
alone() { [ "$(cut -d' ' -f1 "$1" | tr '\n' ' ')" = "$2 " ]; }
alone crank.txt Manivelle-1 || fail "a click on the crank's name does not select it alone:" crank.txt
alone coupler.txt Bielle-1 || fail "a click on the coupler's name does not select it alone:" coupler.txt
run "$1" "$2" "$7"
echo "windows context ok"
