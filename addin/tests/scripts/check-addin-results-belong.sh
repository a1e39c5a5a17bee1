#!/bin/sh
# Runs the CAD program with the add-in on copies of the four-bar, each computed and saved
# first, then opened again after:
# - a run of 20,000 positions killed while it went: the earlier results, left whole, are not
#   offered as the study's (whose saved conditions are the killed run's), and the user is told;
# - the crank moved, the study computed and the assembly closed with "Non": the results of
#   the moved crank are not offered beside the mechanism as saved, and the user is told;
# - the crank moved, the study computed and the assembly saved: the results are offered,
#   without a word.
# usage: check-addin-results-belong.sh CADHOST LIBTORVIK ASSEMBLY COMPUTE-SAVE-SCRIPT
#        KILLED-SCRIPT UNSAVED-SCRIPT MOVED-SCRIPT REOPEN-SCRIPT
set -e
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
run() {
  status=0
  QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar.tvkasm --script "$3" >out.txt 2>err.txt || status=$?
  [ "$status" = 0 ] || fail "$3 ended with $status:" out.txt err.txt
}
# A folder of its own (named apart from the other tests' folders of the working folder) with
# the four-bar built, computed and saved: $study its study folder.
computed() {
  cd "$top" && rm -rf "$1" && mkdir "$1" && cd "$1"
  cp "$assembly" ./four-bar.tvkasm
  run "$cadhost" "$addin" "$compute"
  study=$(ls -d ./\{*\})
  [ -s "$study/four-bar.trs" ] || fail "no results after the first run in $1"
}
# The results offered: their commands available, the chain they bring back in the tree.
offered() { grep -qx 'Torvik>Résultats>Simulation\.\.\.' menus-reopened.txt && grep -q '^        Cycle$' tree-reopened.txt; }
told() { grep -qF "$1" out.txt || fail "$2: the user is not told \"$1\":" out.txt tree-reopened.txt; }
cadhost=$1 addin=$2 assembly=$3 compute=$4 reopen=$8
top=$(pwd)

computed results-killed
# The results were put in place a minute before the next run began.
touch -d '-1 minute' "$study/four-bar.trs"
earlier=$(md5sum < "$study/four-bar.trs")
QT_QPA_PLATFORM=offscreen "$cadhost" --addin "$addin" ./four-bar.tvkasm --script "$5" >out.txt 2>err.txt &
pid=$!
tries=0
until grep -q '^20000' "$study/four-bar.vsc"; do
  tries=$((tries + 1))
  [ $tries -lt 1200 ] || { kill -9 $pid; fail "the run of 20,000 positions did not begin:" err.txt; }
  sleep 0.1
done
kill -9 $pid
wait $pid || true
[ "$(md5sum < "$study/four-bar.trs")" = "$earlier" ] || fail "the killed run changed the earlier results"
run "$cadhost" "$addin" "$reopen"
offered && fail "the earlier results are offered as the killed run's study's:" menus-reopened.txt tree-reopened.txt
told "ne sont pas proposés : le dernier calcul de l'étude, lancé le" "killed run"

computed results-unsaved
run "$cadhost" "$addin" "$6"
run "$cadhost" "$addin" "$reopen"
offered && fail "the moved crank's results are offered beside the mechanism as saved:" menus-reopened.txt tree-reopened.txt
told "ils ont été calculés sur le mécanisme modifié après son dernier enregistrement" "closed with Non"

computed results-moved
run "$cadhost" "$addin" "$7"
run "$cadhost" "$addin" "$reopen"
offered || fail "the results computed and saved with the moved crank are not offered:" out.txt menus-reopened.txt tree-reopened.txt
grep -q "ne sont pas proposés" out.txt && fail "a word against results that are the study's:" out.txt
echo "results and their study agree"
