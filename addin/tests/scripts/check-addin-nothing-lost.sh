#!/bin/sh
# Runs the CAD program with the add-in on copies of the four-bar: no computation or change is
# dropped unasked, and a write that fails says why.
# - built and saved, then computed and quit: the save question comes, "Oui" keeps the
#   results, which the reopened assembly offers;
# - computed and saved, then under a file-size limit: "Calcul mécanique..." and the save
#   under a new name name « fichier trop volumineux », and leave every file as it was;
# - computed and saved, computed again and saved, killed before its close: the study's former
#   folder goes at the next start, as the runs' folders do.
# usage: check-addin-nothing-lost.sh CADHOST LIBTORVIK ASSEMBLY COMPUTE-SAVE-SCRIPT
#        COMPUTE-AFTER-SAVE-SCRIPT REOPEN-SCRIPT FILE-SIZE-LIMIT-SCRIPT SAVE-THEN-WAIT-SCRIPT
set -e
assembly=four-bar.tvkasm
. "$(dirname "$0")/cadhost-run.sh"
fresh() { cd "$top" && rm -rf "$1" && mkdir "$1" && cd "$1" && cp "$example" ./four-bar.tvkasm; }
# The results offered: their commands available, the chain they bring back in the tree.
offered() { grep -qx 'Torvik>Résultats>Simulation\.\.\.' menus-reopened.txt && grep -q '^        Cycle$' tree-reopened.txt; }
folders() { ls -d ./\{*\} 2>/dev/null || true; }
# The bytes of the assembly and of every study file beside it (the computation log tells each
# session, that one too).
bytes() { find . -name 'four-bar*' ! -name '*.log' -type f | sort | xargs md5sum; }
cadhost=$1 addin=$2 example=$3 compute=$4 reopen=$6
top=$(pwd)

fresh nothing-lost-quit
run "$cadhost" "$addin" "$5"
grep -q '^      Chaines$' tree-computed.txt || fail "no results after the run:" tree-computed.txt
study=$(folders)
[ "$(echo "$study" | wc -w)" = 1 ] ||
  fail "the results computed after the save were dropped at the quit, unasked (study folders: $study)" err.txt
[ -s "$study/four-bar.trs" ] || fail "the results were not kept in $study"
run "$cadhost" "$addin" "$reopen"
offered || fail "the results saved at the quit are not offered:" out.txt menus-reopened.txt tree-reopened.txt

fresh nothing-lost-limit
run "$cadhost" "$addin" "$compute"
study=$(folders)
earlier=$(bytes)
mkdir copie
# The outputs go through a pipe: the limit is on files only.
{ (ulimit -f 4; QT_QPA_PLATFORM=offscreen exec "$cadhost" --addin "$addin" ./four-bar.tvkasm --script "$7"); \
  echo $? > status.txt; } 2>&1 | cat > out.txt
[ "$(cat status.txt)" = 0 ] || fail "the script under the limit ended with $(cat status.txt):" out.txt
grep -q "Impossible de préparer le dossier de l'étude .*four-bar.trs : fichier trop volumineux" out.txt ||
  fail "the calculation's start does not name the file and its true reason:" out.txt
grep -q "impossible d'écrire .*four-bar-copie.trs (fichier trop volumineux)" out.txt ||
  fail "the save under a new name does not name the file and its true reason:" out.txt
grep -q "entrée-sortie" out.txt && fail "a file-size limit was told as an input-output error:" out.txt
[ "$(bytes)" = "$earlier" ] || fail "the earlier files changed under the limit"
[ "$(folders)" = "$study" ] || fail "study folders left under the limit: $(folders)"
[ -z "$(ls copie)" ] || fail "files left beside the copy: $(ls copie)"

fresh nothing-lost-killed
run "$cadhost" "$addin" "$compute"
former=$(folders)
QT_QPA_PLATFORM=offscreen "$cadhost" --addin "$addin" ./four-bar.tvkasm --script "$8" >out.txt 2>err.txt &
pid=$!
tries=0
until [ -f saved.txt ]; do
  tries=$((tries + 1))
  [ $tries -lt 1200 ] || { kill -9 $pid; fail "the second run was not saved:" out.txt err.txt; }
  sleep 0.1
done
kill -9 $pid
wait $pid || true
[ "$(echo $(folders) | wc -w)" = 2 ] || fail "not the former and the new study folders after the kill: $(folders)"
run "$cadhost" "$addin" "$reopen"
[ -d "$former" ] && fail "the study's former folder $former is left after the next start"
[ "$(echo $(folders) | wc -w)" = 1 ] || fail "not one study folder after the next start: $(folders)"
offered || fail "the results saved before the kill are not offered:" out.txt menus-reopened.txt tree-reopened.txt
echo "nothing lost"
