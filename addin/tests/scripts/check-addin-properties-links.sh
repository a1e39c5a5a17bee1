#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar, built, computed and saved;
# then saves a part's properties text onto links beside the assembly to the study's results
# (absolute link), its study file (relative link) and the computation log: each is refused
# with a message, the files behind stay byte for byte and the links stay links.
# usage: check-addin-properties-links.sh CADHOST LIBTORVIK ASSEMBLY COMPUTE-SAVE-SCRIPT LINKS-SCRIPT
set -e
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
rm -rf properties-links && mkdir properties-links && cd properties-links
cp "$3" ./four-bar.tvkasm
status=0
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar.tvkasm --script "$4" >/dev/null 2>err.txt || status=$?
[ "$status" = 0 ] || fail "$4 ended with $status:" err.txt
folder=$(ls -d ./\{*\} 2>/dev/null)
[ "$(echo "$folder" | wc -w)" = 1 ] || fail "not one study folder after the save: $folder"
[ -s four-bar.log ] || fail "no computation log beside the assembly"
ln -s "$PWD/${folder#./}/four-bar.trs" resultats.txt
ln -s "${folder#./}/four-bar.vsc" etude.txt
ln -s four-bar.log journal.txt
before=$(md5sum "$folder/four-bar.trs" "$folder/four-bar.vsc")
cp four-bar.log log-before.txt
SCRATCH=$PWD QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar.tvkasm --script "$5" >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "$5 ended with $status:" out.txt err.txt
after=$(md5sum "$folder/four-bar.trs" "$folder/four-bar.vsc")
[ "$before" = "$after" ] || fail "a study file changed: $before / $after"
# The second run only adds its own lines to the log.
cmp -s -n "$(wc -c < log-before.txt)" log-before.txt four-bar.log || fail "the log was replaced:" four-bar.log
for l in resultats.txt etude.txt journal.txt; do [ -L "$l" ] || fail "$l is no longer a link"; done
[ "$(grep -c "Impossible d'enregistrer le fichier .*/resultats.txt : c'est un fichier des études de l'assemblage ouvert" out.txt)" = 1 ] ||
  fail "the link to the results not refused:" out.txt err.txt
[ "$(grep -c "Impossible d'enregistrer le fichier .*/etude.txt : c'est un fichier des études de l'assemblage ouvert" out.txt)" = 1 ] ||
  fail "the link to the study file not refused:" out.txt err.txt
[ "$(grep -c "Impossible d'enregistrer le fichier .*/journal.txt : c'est le journal de calcul de l'assemblage ouvert" out.txt)" = 1 ] ||
  fail "the link to the log not refused:" out.txt err.txt
echo "properties links ok"
