#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar's STEP file: its parts added
# by hand (the frame first), each pivot defined "Par objets" by the two holes of its axis, the
# crank driven at 60 tr/min and a kinematic study of one turn computed (37 positions, 10°
# apart), saved (addin-step-four-bar.script); then opened again from the assembly file saved
# beside the STEP file and computed again (addin-step-four-bar-again.script). Checks:
# - the rocker's angle at every position against Freudenstein's closed form for the crank's
#   angle there, within 1e-9 rad (four-bar-freudenstein.sh; Pivot1 is the crank's pivot with
#   the frame, Pivot4 the rocker's, the rocker its first part);
# - the second run's result file the same bytes as the first's;
# - the STEP file the same bytes as before.
# usage: check-addin-step-four-bar.sh CADHOST LIBTORVIK STEPFILE SCRIPT AGAIN-SCRIPT
set -e
here=$(cd "$(dirname "$0")" && pwd)
cadhost=$1 addin=$2 step=$3 script=$4 again=$5
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
rm -rf step-four-bar && mkdir step-four-bar && cd step-four-bar
cp "$step" ./four-bar.step
cp "$step" ./four-bar.step.before
status=0
QT_QPA_PLATFORM=offscreen "$cadhost" --addin "$addin" ./four-bar.step --script "$script" >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "the first run ended with $status:" err.txt out.txt
[ -f four-bar.tvkasm ] || fail "no assembly file saved beside the STEP file"
results=$(ls ./\{*\}/four-bar.trs 2>/dev/null)
[ "$(echo "$results" | wc -w)" = 1 ] || fail "not one result file: $results"
cp "$results" first.trs
sh "$here/four-bar-freudenstein.sh" "$results" 0 3 rocker-first || fail "the rocker off Freudenstein"

status=0
QT_QPA_PLATFORM=offscreen "$cadhost" --addin "$addin" ./four-bar.tvkasm --script "$again" >out2.txt 2>err2.txt || status=$?
[ "$status" = 0 ] || fail "the second run ended with $status:" err2.txt out2.txt
cmp first.trs "$results" || fail "the results computed again differ"
cmp four-bar.step four-bar.step.before || fail "the STEP file changed"
echo "STEP four-bar ok"
