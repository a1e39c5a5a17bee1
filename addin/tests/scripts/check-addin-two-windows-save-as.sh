#!/bin/sh
# Runs the CAD program with the add-in twice on one copy of the built four-bar: B reads it and
# types the gravity's Y -3; A, started once B holds the file, types -7 and saves; then B does
# "Enregistrer sous..." onto that very file, answering "Oui" to the file dialog's « existe
# déjà »: the changed-on-disk question comes as for a save, and "Annuler" keeps A's -7; then
# the same with B saving under another name (copie.tvkasm) before its save-as.
# usage: check-addin-two-windows-save-as.sh CADHOST LIBTORVIK ASSEMBLY B-SCRIPT A-SCRIPT READ-SCRIPT
set -e
assembly=fb.tvkasm
. "$(dirname "$0")/cadhost-run.sh"
# One round: EARLIER is the line B runs before its save-as (none, or a save under another name,
# after which B's closing has nothing to ask).
round() {
  rm -rf two-windows-save-as && mkdir two-windows-save-as && cd two-windows-save-as
  cp "$3" ./fb.tvkasm
  # B's wait while A saves: 30 s, far more than A's run takes.
  awk -v earlier="$7" '/^# WAIT/ { for (i = 0; i < 300; i++) print "try window jamais wait"; next }
    /^# EARLIER/ { if (earlier != "") print earlier; next }
    /^window saveQuestion/ && earlier != "" { next } { print }' "$4" > b.script
  QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./fb.tvkasm --script b.script >b-out.txt 2>b-err.txt &
  b=$!
  tries=0
  until [ -f b-ready.txt ]; do
    tries=$((tries + 1))
    [ $tries -lt 1200 ] || { kill -9 $b; fail "B did not get ready:" b-err.txt; }
    sleep 0.1
  done
  run "$1" "$2" "$5"
  [ -f b-saving.txt ] && fail "A saved after B's save-as began: B's wait is too short for this machine" b-err.txt
  status=0
  wait $b || status=$?
  [ "$status" = 0 ] || fail "B ended with $status (its save-as over A's save not asked about? $7):" b-out.txt b-err.txt
  run "$1" "$2" "$6"
  grep -q '1129 "-7"' gravity.txt || fail "A's gravity is not what the file holds ($7):" gravity.txt
  cd ..
}
round "$@" ""
round "$@" "save ./copie.tvkasm"
echo "two windows: the save-as asked first, also after a save under another name"
