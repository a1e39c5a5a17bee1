#!/bin/sh
# Runs the CAD program with the add-in on a copy of the stored four-bar with the example's
# kinematic study: the curve window of a simple curve's "Consulter..." names the quantity in
# its banner; the study is duplicated and computed again, and an inter-study curve of both
# studies' rocker curves lists each curve with its study and its quantity and axis.
# usage: check-addin-curve-titles.sh CADHOST LIBTORVIK ASSEMBLY STUDY PREPARE-SCRIPT SCRIPT STUDIES-SCRIPT
set -e
. "$(dirname "$0")/four-bar-study.sh"
four_bar_with_study curve-titles "$1" "$2" "$3" "$4" "$5"
run "$1" "$2" "$6"
title="Vitesse du centre d'inertie de Balancier<1> par rapport à Bati<1>"
grep -qF "QLabel 1095 \"$title\"" consultation.txt || fail "the banner does not name the quantity:" consultation.txt
# The copy's name holds the time it was made.
copy=$(awk '/^  Etude / && !/^  Etude 01\/01\/2026 00:00:00/ { sub(/^  /, ""); sub(/ \*$/, ""); print; exit }' tree-studies.txt)
[ -n "$copy" ] || fail "no copy of the study:" tree-studies.txt
sed "s|@STUDY2@|$copy|" "$7" >studies.script
run "$1" "$2" ./studies.script
# Each row of the curve list: the study, then the curve's label and its reference.
for study in "Etude 01/01/2026 00:00:00" "$copy"; do
  grep -A1 -F "item \"$study\"" inter-study.txt | grep -qF "columns \"$title [Rz]\" \"Bati<1>\"" ||
    fail "no curve of $study labelled by its quantity:" inter-study.txt
done
echo "curve titles ok"
