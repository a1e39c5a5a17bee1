#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar without a mechanism: its
# parts added by hand, its links built from the mates, the crank driven at 1 rad/s and the
# kinematic study computed (addin-four-bar-by-hand.script). The study's result file then
# holds what the linkage's closure gives at θ = 0.5 rad (record 5), with the mass properties
# the part sheet took from the model (coupler: 2 kg, 0.02 kg.m² about its centre, centre
# halfway between its pivots):
# - the rocker's angle φ from |D + c(cos φ, sin φ) − B| = b (A = 0, D = (0.3, 0), a = 0.1,
#   b = 0.35, c = 0.25 m, B = a(cos θ, sin θ)), turned by φ(0.5) − φ(0) = −0.137383805 rad;
# - the coupler's centre G = (B + C) / 2;
# - its kinetic energy ½ m |v_G|² + ½ I ω₃², the rates ω₃, ω₄ from the closure's derivative
#   a θ̇ (−sin θ, cos θ) + b ω₃ (−sin β, cos β) = c ω₄ (−sin φ, cos φ).
# usage: check-addin-four-bar-by-hand.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
rm -rf four-bar-by-hand && mkdir four-bar-by-hand && cd four-bar-by-hand
cp "$3" ./four-bar.tvkasm
status=0
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar.tvkasm --script "$4" >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "the script ended with $status:" err.txt
# The coupler's sheet showed the component's mass; the parts are the four added by hand, in
# that order, and the links the four pivots of the mates.
grep -qF '1044 "2.000000"' out.txt || fail "the coupler's mass not shown:" out.txt
parts=$(sed -n '/^      Pièces$/,/^      Liaisons$/p' out.txt | tail -n +2 | head -n -1 | tr -d ' ' | tr '\n' ' ')
[ "$parts" = "Bati<1> Manivelle<1> Bielle<1> Balancier<1> " ] || fail "parts: $parts" out.txt
for link in Pivot1 Pivot2 Pivot3 Pivot4; do grep -q "^        $link$" out.txt || fail "no $link:" out.txt; done
grep -q "^    Résultats <Scénario 1>$" out.txt || fail "no results in the tree:" out.txt

results=$(ls ./\{*\}/four-bar.trs 2>/dev/null)
[ "$(echo "$results" | wc -w)" = 1 ] || fail "not one result file: $results"
# Header: record count, stamp, study kind (1: kinematic), magic; then per record the
# parameter and the raw records of the 4 parts (272 bytes each: angles, centre, ...,
# kinetic energy last) and of the 4 links (320 bytes each).
set -- $(od -A n -t d4 -N 16 "$results")
[ "$1" = 11 ] && [ "$3" = 1 ] && [ "$4" = 210206 ] || fail "header: $*"
value() { od -A n -t f8 -j "$1" -N 8 "$results" | tr -d ' '; }
part() { echo $((16 + $1 * 2376 + 8 + $2 * 272 + $3)); }
measured="$(value "$(part 5 3 16)") $(value "$(part 0 3 16)") $(value "$(part 5 2 24)") $(value "$(part 5 2 32)") $(value "$(part 5 2 264)")"
awk -v theta=0.5 -v rate=1 -v measured="$measured" 'BEGIN {
  a = 0.1; b = 0.35; c = 0.25; d = 0.3; m = 2; I = 0.02; pi = atan2(0, -1)
  split(measured, got, " ")
  # The rocker angle of the open linkage (C above the ground line), at θ and at 0.
  for (k = 0; k < 2; ++k) {
    t = k == 0 ? theta : 0
    Bx = a * cos(t); By = a * sin(t)
    r = sqrt((d - Bx) ^ 2 + By ^ 2); cg = (r * r + c * c - b * b) / (2 * r * c)
    phi[k] = atan2(-By, d - Bx) + pi - atan2(sqrt(1 - cg * cg), cg)
  }
  Bx = a * cos(theta); By = a * sin(theta)
  Cx = d + c * cos(phi[0]); Cy = c * sin(phi[0]); beta = atan2(Cy - By, Cx - Bx)
  A11 = -b * sin(beta); A12 = c * sin(phi[0]); R1 = a * sin(theta) * rate
  A21 = b * cos(beta); A22 = -c * cos(phi[0]); R2 = -a * cos(theta) * rate
  det = A11 * A22 - A12 * A21
  w3 = (R1 * A22 - A12 * R2) / det; w4 = (A11 * R2 - R1 * A21) / det
  vx = (-a * sin(theta) * rate - c * sin(phi[0]) * w4) / 2
  vy = (a * cos(theta) * rate + c * cos(phi[0]) * w4) / 2
  want[1] = phi[0] - phi[1]; name[1] = "rocker turned by"
  want[2] = (Bx + Cx) / 2; name[2] = "coupler centre x"
  want[3] = (By + Cy) / 2; name[3] = "coupler centre y"
  want[4] = m * (vx * vx + vy * vy) / 2 + I * w3 * w3 / 2; name[4] = "coupler kinetic energy"
  got[1] = got[1] - got[2]; got[2] = got[3]; got[3] = got[4]; got[4] = got[5]
  bad = 0
  for (i = 1; i <= 4; ++i) {
    diff = got[i] - want[i]
    if (diff < -1e-9 || diff > 1e-9) { printf "%s: %.12g, the closed form gives %.12g\n", name[i], got[i], want[i]; bad = 1 }
  }
  if (want[1] - -0.137383805 > 1e-9 || want[1] - -0.137383805 < -1e-9) { print "closed form off"; bad = 1 }
  exit bad
}' || exit 1
echo "four-bar by hand ok"
