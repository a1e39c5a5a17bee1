#!/bin/sh
# Runs the CAD program with the add-in on a copy of the slider-crank: its parts, links and
# loads put together by hand (LOADS-SCRIPT: (−1000, 0, 0) N on the piston's pin, the unknown
# torque on the crank's pivot Pivot1), then one study chosen, typed and computed in the
# calculation window (STUDY-SCRIPT) and its result file read back. Crank r = 0.1 m, rod
# l = 0.4 m, the crank's angle θ = 10° per position over one turn (37 records):
# - every kind: Pivot1 turned by θ, the crank's own angle about z θ and the rod's
#   −asin(r sin θ / l) (the angles the solver recovers from the parts' orientations; near a
#   quarter turn its Newton iteration alone stopped up to 6e-5 rad off), and the piston's pin
#   (its centre of gravity above it) at x = r cos θ + √(l² − r² sin² θ) from the crank's
#   pivot, within 1e-9;
# - static and mixed: the force as typed, and the unknown torque that holds it that of virtual
#   work, T = F r sin θ (1 + r cos θ / √(l² − r² sin² θ)), F = 1000 N, within 1e-8 relative
#   (and 1e-12 of its scale F r at the dead centres, where it is zero: rounding there leaves
#   some 1e-13 N·m); the slider's component Fy (along z, out of the plane) imposed at 50 N on
#   the "Hyperstaticité" tab, held along z by the three pivots in turn (each link's force is
#   the one on its second part, on its own axes: the pivots' x along z), within 1e-9 N;
# - mixed (kinematic and static: equilibrium along the motion, no inertia), the crank at
#   60 tr/min for 1 s, θ = 2π t: the piston's velocity ẋ = −ω r sin θ (1 + r cos θ / √(...)),
#   the torque's power −T ω within 1e-8 relative as the torque (a load acting between two
#   parts records the moment on the first, the frame here; the crank takes the opposite), and
#   the two loads' powers summing to zero (virtual power).
# A STEP file in place of the assembly (LOADS-SCRIPT "-"): the study script builds the
# mechanism from the parts' contacts first; the tree then holds the frame's pivot with the
# crank (Pivot1), the piston's slider on the frame and the rod's two pivots, and the list no
# contact left unrecognised.
# usage: check-addin-slider-crank.sh CADHOST LIBTORVIK ASSEMBLY LOADS-SCRIPT STUDY-SCRIPT
#   geometric|static|mixed
set -e
. "$(dirname "$0")/cadhost-run.sh"
. "$(dirname "$0")/study-records.sh"
assembly=slider-crank.${3##*.}
work=slider-crank-$6-${3##*.}
rm -rf "$work" && mkdir "$work" && cd "$work"
cp "$3" "./$assembly"
[ "$4" = - ] || run "$1" "$2" "$4"
run "$1" "$2" "$5"
if [ "$4" = - ]; then
  ! grep -q "contact non reconnu" found.txt || fail "a contact left unrecognised:" found.txt
  built=$(sed -n '/^      Pièces$/,/^      Efforts$/p' tree.txt | tr -d ' ' | tr '\n' ' ')
  expected="Pièces Bati<1> Manivelle<1> Bielle<1> Piston<1> Liaisons Pivot1 Bati<1> Manivelle<1> \
Glissière2 Bati<1> Piston<1> Pivot3 Manivelle<1> Bielle<1> Pivot4 Bielle<1> Piston<1> Efforts "
  [ "$built" = "$expected" ] || fail "parts and links: $built" tree.txt found.txt
fi
grep -q "^    Résultats <Scénario 1>$" out.txt || fail "no results in the tree:" out.txt
case $6 in
  geometric) kind=0 loads=0 ;;
  static) kind=2 loads=2 ;;
  mixed) kind=3 loads=2 ;;
  *) fail "unknown study: $6" ;;
esac
study_results $kind 37
record_values | awk -v parts=4 -v links=4 -v loads=$loads -v kind=$kind "$record_fields"'
function report(what, k, got, want) { printf "position %d, %s: %.17g, the closed form %.17g\n", k, what, got, want; bad = 1 }
function near(what, k, got, want, tolerance) {
  if (abs(got - want) > worst[what]) worst[what] = abs(got - want)
  if (abs(got - want) > tolerance) report(what, k, got, want)
}
END {
  r = 0.1; l = 0.4; F = 1000; imposed = 50; pi = atan2(0, -1); omega = 2 * pi
  for (k = 0; k < records; ++k) {
    # Positions 0 to 36 over 0 to 360° in the untimed kinds, 1/36 s apart at 1 turn/s.
    theta = kind == 3 ? omega * parameter(k) : 2 * pi * k / 36
    if (kind == 3) near("time", k, parameter(k), k / 36, 1e-12)
    else near("position", k, parameter(k), k, 0)
    s = sin(theta); root = sqrt(l * l - r * r * s * s); lever = r * s * (1 + r * cos(theta) / root)
    near("Pivot1 angle", k, joint(k, 0, 0), theta, 1e-9)
    near("crank angle", k, part(k, 1, 2), theta, 1e-9)
    near("rod angle", k, part(k, 2, 2), -atan2(r * s, root), 1e-9)
    near("piston x", k, part(k, 3, 3), r * cos(theta) + root, 1e-9)
    if (kind < 2) continue
    near("force x", k, load(k, 0, 6), -F, 0)
    near("Glissière1 Fy", k, joint(k, 3, 19), imposed, 1e-9)
    for (j = 0; j < 3; ++j) near("Pivot" j + 1 " axial force", k, joint(k, j, 18), -imposed, 1e-9)
    torque = load(k, 1, 11)
    near("torque", k, torque, F * lever, 1e-8 * abs(F * lever) + 1e-12 * F * r)
    if (kind != 3) continue
    near("piston velocity", k, part(k, 3, 9), -omega * lever, 1e-9)
    near("torque power", k, load(k, 1, 12), -omega * F * lever, 1e-8 * abs(omega * F * lever) + 1e-12 * omega * F * r)
    near("power of the loads", k, load(k, 0, 12) + load(k, 1, 12), 0, 1e-8 * omega * F * r)
  }
  if (records != 37) { printf "%d records\n", records; bad = 1 }
  for (what in worst) printf "worst %s deviation: %.3g\n", what, worst[what]
  exit bad
}' || fail "the $6 study of $results is off its closed form"
echo "slider-crank $6 study ok"
