#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar, built, computed and saved;
# then saved beside itself as "FOUR-BAR.tvkasm", a name that differs only by case and is
# another file: each file has a study folder of its own, its study files named after it, and
# both reopen with their results.
# usage: check-addin-save-as-case.sh CADHOST LIBTORVIK ASSEMBLY COMPUTE-SAVE-SCRIPT CASE-SCRIPT
set -e
folder=save-as-case
. "$(dirname "$0")/saved-four-bar.sh"
first=$(ls -d ./\{*\})
run "$1" "$2" ./four-bar.tvkasm "$5"
[ -f FOUR-BAR.tvkasm ] && [ -f four-bar.tvkasm ] || fail "not two files: $(ls)"
folders=$(ls -d ./\{*\})
[ "$(echo "$folders" | wc -w)" = 2 ] || fail "not two study folders: $folders"
for f in $folders; do
  if [ "$f" = "$first" ]; then name=four-bar; else name=FOUR-BAR; fi
  for e in vsc tsc trs; do [ -s "$f/$name.$e" ] || fail "missing $f/$name.$e: $(ls "$f")"; done
done
for t in tree-capitals.txt tree-first.txt; do
  grep -q "^    Résultats <Scénario 1>$" "$t" || fail "no results in $t:" "$t"
done
echo "save-as by case ok"
