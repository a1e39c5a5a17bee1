#!/bin/sh
# Runs the CAD program with the add-in on copies of the four-bar, each computed and saved
# first, then opened again after:
# - a run of 20,000 positions killed while it went: it went into a folder of its own, which
#   the next start removes; the saved study's folder is as saved and its results are offered;
# - the crank moved, the study computed and the assembly closed with "Non": the run's folder
#   went at the close, and the saved study's results are offered beside the mechanism as
#   saved, without a word;
# - the crank moved, the study computed and the assembly saved: the results are offered,
#   without a word;
# - two windows on one assembly: the second read the file before the first saved its run
#   (moved crank), computed 90 positions and closed with "Non": the file the first saved
#   offers the first's results, byte for byte, and no folder of the second's run is left.
# usage: check-addin-results-belong.sh CADHOST LIBTORVIK ASSEMBLY COMPUTE-SAVE-SCRIPT
#        KILLED-SCRIPT UNSAVED-SCRIPT MOVED-SCRIPT REOPEN-SCRIPT SECOND-WINDOW-SCRIPT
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
silent() { grep -q "ne sont pas proposés" out.txt && fail "$1: a word against results that are the study's:" out.txt; true; }
# The study folders beside the assembly: only the one named.
only() { [ "$(ls -d ./\{*\})" = "$1" ] || fail "$2: other study folders are left: $(ls -d ./\{*\})"; }
cadhost=$1 addin=$2 assembly=$3 compute=$4 reopen=$8 second=$9
top=$(pwd)

computed results-killed
earlier=$(cat "$study"/four-bar.* | md5sum)
QT_QPA_PLATFORM=offscreen "$cadhost" --addin "$addin" ./four-bar.tvkasm --script "$5" >out.txt 2>err.txt &
pid=$!
tries=0
until grep -qs '^20000' ./\{*\}/four-bar.vsc; do
  tries=$((tries + 1))
  [ $tries -lt 1200 ] || { kill -9 $pid; fail "the run of 20,000 positions did not begin:" err.txt; }
  sleep 0.1
done
kill -9 $pid
wait $pid || true
[ "$(cat "$study"/four-bar.* | md5sum)" = "$earlier" ] || fail "the killed run changed the saved study's files"
run "$cadhost" "$addin" "$reopen"
offered || fail "the saved study's results are not offered after a killed run:" out.txt menus-reopened.txt tree-reopened.txt
silent "killed run"
only "$study" "killed run"

computed results-unsaved
earlier=$(cat "$study"/four-bar.* | md5sum)
run "$cadhost" "$addin" "$6"
[ "$(cat "$study"/four-bar.* | md5sum)" = "$earlier" ] || fail "a run closed with Non changed the saved study's files"
only "$study" "closed with Non"
run "$cadhost" "$addin" "$reopen"
offered || fail "the saved study's results are not offered after a run closed with Non:" out.txt menus-reopened.txt
silent "closed with Non"

computed results-moved
run "$cadhost" "$addin" "$7"
run "$cadhost" "$addin" "$reopen"
offered || fail "the results computed and saved with the moved crank are not offered:" out.txt menus-reopened.txt tree-reopened.txt
silent "moved and saved"

computed results-two-windows
cp ./four-bar.tvkasm ./as-read-by-the-second.tvkasm
run "$cadhost" "$addin" "$7"
first=$(ls -d ./\{*\})
[ "$first" != "$study" ] || fail "the first window's run went into the saved study's folder"
firstResults=$(md5sum < "$first/four-bar.trs")
mv ./four-bar.tvkasm ./as-saved-by-the-first.tvkasm
cp ./as-read-by-the-second.tvkasm ./four-bar.tvkasm
run "$cadhost" "$addin" "$second"
# The second window wrote no file: the assembly is the one the first saved.
mv ./as-saved-by-the-first.tvkasm ./four-bar.tvkasm
only "$first" "the second window closed with Non"
[ "$(md5sum < "$first/four-bar.trs")" = "$firstResults" ] || fail "the second window changed the first's results"
run "$cadhost" "$addin" "$reopen"
offered || fail "the first window's results are not offered:" out.txt menus-reopened.txt tree-reopened.txt
silent "two windows"
[ "$(md5sum < "$first/four-bar.trs")" = "$firstResults" ] || fail "the first window's results changed at the reopening"
echo "results and their study agree"
