#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar's STEP file, which holds no
# mate: "Construction automatique", the mates found from the parts' contacts accepted, the
# crank driven at 60 tr/min and a kinematic study of one turn computed, saved
# (addin-step-construct.script). Checks:
# - the list: the four pivots' holes end to end ("Coaxialité (cylindre / cylindre)") and the
#   four pairs of faces pressed together ("Coïncidence (plan / plan)"), every one ticked, no
#   contact left unrecognised;
# - the mechanism: the four parts in the file's order, the frame first, and four pivots, the
#   first two the frame's with the crank and with the rocker;
# - the rocker's angle at every position against Freudenstein's closed form for the crank's
#   angle there, within 1e-9 rad (four-bar-freudenstein.sh);
# - the mates found saved in the assembly file beside the STEP file; that file opened again
#   and built again (addin-step-construct-again.script) without a list, to the same parts and
#   links; the STEP file the same bytes as before.
# The files a STEP file keeps its parts in (".stp" beside it) are copied with it.
# usage: check-addin-step-construct.sh CADHOST LIBTORVIK STEPFILE SCRIPT AGAIN-SCRIPT
set -e
here=$(cd "$(dirname "$0")" && pwd)
cadhost=$1 addin=$2 step=$3 script=$4 again=$5
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
work=step-construct-$(basename "$(dirname "$step")")-$(basename "$step" .step)
rm -rf "$work" && mkdir "$work" && cd "$work"
cp "$step" ./four-bar.step
for part in "$(dirname "$step")"/*.stp; do
  if [ -f "$part" ]; then cp "$part" .; fi
done
cp "$step" ./four-bar.step.before
status=0
QT_QPA_PLATFORM=offscreen "$cadhost" --addin "$addin" ./four-bar.step --script "$script" >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "the run ended with $status:" err.txt out.txt

ticked=$(grep -c '^    item ".*" \[coché\]$' found.txt || true)
pivots=$(grep -c '"Coaxialité (cylindre / cylindre)"$' found.txt || true)
planes=$(grep -c '"Coïncidence (plan / plan)"$' found.txt || true)
[ "$ticked" = 8 ] && [ "$pivots" = 4 ] && [ "$planes" = 4 ] || fail "the mates listed:" found.txt
! grep -q "contact non reconnu" found.txt || fail "a contact left unrecognised:" found.txt

# The parts, then the links with their two parts, of a tree file, on one line.
built() { sed -n '/^      Pièces$/,/^      Efforts$/p' "$1" | tr -d ' ' | tr '\n' ' '; }
expected="Pièces Bati<1> Manivelle<1> Bielle<1> Balancier<1> Liaisons Pivot1 Bati<1> Manivelle<1> \
Pivot2 Bati<1> Balancier<1> Pivot3 Manivelle<1> Bielle<1> Pivot4 Bielle<1> Balancier<1> Efforts "
[ "$(built tree.txt)" = "$expected" ] || fail "parts and links: $(built tree.txt)" tree.txt

results=$(ls ./\{*\}/four-bar.trs 2>/dev/null)
[ "$(echo "$results" | wc -w)" = 1 ] || fail "not one result file: $results"
sh "$here/four-bar-freudenstein.sh" "$results" 0 1 frame-first || fail "the rocker off Freudenstein"

[ -f four-bar.tvkasm ] || fail "no assembly file saved beside the STEP file"
saved=$(grep -o '"type": *"co[a-z]*"' four-bar.tvkasm | sort | uniq -c | tr -s ' ' | tr '\n' ';')
[ "$saved" = ' 4 "type": "coincident"; 4 "type": "concentric";' ] || fail "mates saved: $saved" four-bar.tvkasm
status=0
QT_QPA_PLATFORM=offscreen "$cadhost" --addin "$addin" ./four-bar.tvkasm --script "$again" >out2.txt 2>err2.txt || status=$?
[ "$status" = 0 ] || fail "the second run ended with $status:" err2.txt out2.txt
! grep -q "Contraintes trouvées par contact" shown-again.txt || fail "the list offered again:" shown-again.txt
[ "$(built tree-again.txt)" = "$expected" ] || fail "built again: $(built tree-again.txt)" tree-again.txt
cmp four-bar.step four-bar.step.before || fail "the STEP file changed"
echo "STEP four-bar built from its contacts ok"
