#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar, built, computed and saved;
# then a result curve's report made with the folder the curve window proposes (the study's):
# the report's page stands in the study folder, the data file is written, the tree still reads,
# and the model is never reached outside its document's context.
# usage: check-addin-report-default-folder.sh CADHOST LIBTORVIK ASSEMBLY COMPUTE-SAVE-SCRIPT REPORT-SCRIPT
set -e
folder=report-default-folder
. "$(dirname "$0")/saved-four-bar.sh"
status=0
SCRATCH=$PWD QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar.tvkasm --script "$5" >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "$5 ended with $status:" out.txt err.txt
grep -q "Impossible" out.txt && fail "a write was refused:" out.txt
ls ./\{*\}/*.htm >/dev/null 2>&1 || fail "no report in the study folder:" out.txt
[ -s donnees.txt ] || fail "the data file was not written:" out.txt
grep -q "Balancier<1>" after.txt || fail "the tree was not read afterwards:" after.txt
grep -q "outside its document's context" err.txt && fail "the model was reached outside its context:" err.txt
echo "report in the default folder ok"
