#!/bin/sh
# Runs the CAD program with the add-in on copies of the four-bar:
# - built, computed and saved; then saved under a new name in another folder, closed and
#   opened again: the copy's study has a new folder holding its study files (the results
#   the same), the tree shows the results and the chain again, and the first
#   folder is untouched;
# - built, computed and closed without a save: the study's folder goes, another
#   assembly's folder beside it stays.
# usage: check-addin-save-as.sh CADHOST LIBTORVIK ASSEMBLY COMPUTE-SAVE-SCRIPT SAVE-AS-SCRIPT UNSAVED-SCRIPT
set -e
folder=save-as
. "$(dirname "$0")/saved-four-bar.sh"
grep -q "^      Chaines$" tree-computed.txt || fail "no chains after the run:" tree-computed.txt
old=$(ls -d ./\{*\} 2>/dev/null)
[ "$(echo "$old" | wc -w)" = 1 ] || fail "not one study folder after the save: $old"
for e in vsc tsc trs; do [ -s "$old/four-bar.$e" ] || fail "missing $old/four-bar.$e"; done
before=$(cd "$old" && ls -l --time-style=+%s.%N && md5sum *)

mkdir copie
run "$1" "$2" ./four-bar.tvkasm "$5"
new=$(ls -d ./copie/\{*\} 2>/dev/null)
[ "$(echo "$new" | wc -w)" = 1 ] || fail "not one study folder beside the copy: $new"
[ "$(basename "$new")" != "$(basename "$old")" ] || fail "the copy kept the study identifier $old"
# Every study file (".ini" too, when the study has one) copied under the new name.
for f in "$old"/four-bar.*; do
  e=${f##*.}
  cmp -s "$f" "$new/four-bar-copie.$e" || fail "four-bar-copie.$e differs from the first study's"
done
[ "$(ls "$new" | wc -l)" = "$(ls "$old" | wc -l)" ] || fail "other files in the new folder: $(ls "$new")"
after=$(cd "$old" && ls -l --time-style=+%s.%N && md5sum *)
[ "$before" = "$after" ] || fail "the first study folder changed"
grep -q "^    Résultats <Scénario 1>$" tree-reopened.txt || fail "no results after the reopening:" tree-reopened.txt
sed -n '/^      Chaines$/,/^      Trajectoires$/p' tree-reopened.txt > chains.txt
sed -n '/^      Chaines$/,/^      Trajectoires$/p' tree-computed.txt > chains-computed.txt
[ "$(grep -c '^        Cycle$' chains.txt)" = 1 ] || fail "not one closed chain after the reopening:" tree-reopened.txt
[ "$(grep -c '^          Pivot' chains.txt)" = 4 ] || fail "the chain has not four links:" chains.txt
cmp -s chains.txt chains-computed.txt || fail "the chains changed:" chains-computed.txt chains.txt

cd .. && rm -rf unsaved && mkdir unsaved && cd unsaved
cp "$3" ./four-bar.tvkasm
mkdir "{00000000-0000-0000-0000-000000000001}"
touch "{00000000-0000-0000-0000-000000000001}/autre.vsc"
run "$1" "$2" ./four-bar.tvkasm "$6"
left=$(ls -d ./\{*\})
[ "$left" = "./{00000000-0000-0000-0000-000000000001}" ] || fail "study folders left after the close: $left"
echo "save as ok"
