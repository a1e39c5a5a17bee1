#!/bin/sh
# Runs the CAD program with the add-in on a copy of the stored four-bar with the example's
# kinematic study: the curves' units written by their sheet left with "Annuler", a curve then
# consulted reads its units by their short names ("wz(rad/s)"), never by their full names.
# usage: check-addin-curve-units.sh CADHOST LIBTORVIK ASSEMBLY STUDY PREPARE-SCRIPT SCRIPT
set -e
. "$(dirname "$0")/four-bar-study.sh"
four_bar_with_study curve-units "$1" "$2" "$3" "$4" "$5"
run "$1" "$2" "$6"
grep -q "Unités I" units.txt || fail "the units' sheet was not shown:" units.txt
grep -qF "wz(rad/s)" consultation.txt || fail "the curve does not read wz(rad/s):" consultation.txt
! grep -qF "radian/sec" consultation.txt || fail "a unit shown by its full name:" consultation.txt
echo "curve units ok"
