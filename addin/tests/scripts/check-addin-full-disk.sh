#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar under a file-size limit of
# zero (a full disk): "Calcul" names the study file it cannot write and the system's reason,
# and no study file is left behind.
# usage: check-addin-full-disk.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
rm -rf full-disk && mkdir full-disk && cd full-disk
cp "$3" ./four-bar.tvkasm
# The outputs go through a pipe: the limit is on files only.
{ (ulimit -f 0; QT_QPA_PLATFORM=offscreen exec "$1" --addin "$2" ./four-bar.tvkasm --script "$4"); \
  echo $? > status.txt; } 2>&1 | cat > out.txt
[ "$(cat status.txt)" = 0 ] || fail "the script ended with $(cat status.txt):" out.txt
grep -q "four-bar.vsc ne peut pas être écrit : .*fichier trop volumineux" out.txt ||
  fail "the failed write of the study file is not named with its reason:" out.txt
grep -q "ne peut pas être lue" out.txt && fail "the study file was said unreadable:" out.txt
left=$(find . -name '*.vsc')
[ -z "$left" ] || fail "a study file was left: $left"
echo "full disk ok"
