#!/bin/sh
# The four-bar's kinematic study of one turn (37 positions, 10° apart) checked against
# Freudenstein's closed form, from its result file.
# - The crank's angle θ and the rocker's angle φ are those of their pivots with the frame: the
#   joint's rotation q1 about its axis X (a link record's first value), turned to the +z sense
#   by the z component of X (the first row of the link's frame, at byte 256 of the record) and
#   by the order of the link's parts. The loop closure solves these joint coordinates; once it
#   has converged (corrections below 1e-7) the last Newton correction leaves them some 1e-14 rad
#   off the closed form. φ is checked within 1e-9 rad at every position:
#   K1 cos φ − K2 cos θ + K3 = cos(θ − φ), K1 = d/a, K2 = d/c, K3 = (a² − b² + c² + d²)/(2ac),
#   a = 0.1, b = 0.35, c = 0.25, d = 0.3 m, on the branch of the assembled linkage (C above the
#   ground line: φ0 = 78.46°, cos φ0 = 0.2, at θ = 0).
# - The parts' own angles (a part record's third value, the angle about z) are checked as
#   well, within 1e-9 rad: the solver recovers a part's Cardan angles from its orientation by
#   a Newton iteration on three of its entries, then refines them against the whole matrix
#   (the iteration alone left the rocker's angle up to 4.3e-9 rad off near 90°).
# usage: four-bar-freudenstein.sh RESULTS CRANK-LINK ROCKER-LINK ROCKER-ORDER
#   CRANK-LINK, ROCKER-LINK: the links' places in the record (from 0), the crank's link having
#   the frame as its first part; ROCKER-ORDER: frame-first or rocker-first.
set -e
results=$1 crank=$2 rocker=$3 order=$4
fail() { echo "$1"; exit 1; }
# Header: record count, stamp, study kind (1: kinematic), magic; per record the parameter,
# the 4 parts (272 bytes each) and the 4 links (320 bytes each).
set -- $(od -A n -t d4 -N 16 "$results")
[ "$1" = 37 ] && [ "$3" = 1 ] && [ "$4" = 210206 ] || fail "header: $*"
value() { od -A n -t f8 -j "$1" -N 8 "$results" | tr -d ' '; }
record() { echo $((16 + $1 * 2376)); }
part() { echo $(($(record "$1") + 8 + $2 * 272 + $3)); }
link() { echo $(($(record "$1") + 8 + 4 * 272 + $2 * 320 + $3)); }
# One turn: the last position at 1 s.
[ "$(value "$(record 36)")" = 1 ] || fail "last position at $(value "$(record 36)") s"
measured=""
k=0
while [ $k -lt 37 ]; do
  measured="$measured $(value "$(link $k "$crank" 0)") $(value "$(link $k "$crank" 256)")"
  measured="$measured $(value "$(link $k "$rocker" 0)") $(value "$(link $k "$rocker" 256)")"
  measured="$measured $(value "$(part $k 1 16)") $(value "$(part $k 3 16)")"
  k=$((k + 1))
done
awk -v measured="$measured" -v sense="$([ "$order" = rocker-first ] && echo -1 || echo 1)" '
function freudenstein(theta,   A, B, C) {
  # A t² + B t + C = 0 in t = tan(φ/2); the root of the assembled branch.
  A = cos(theta) - K1 - K2 * cos(theta) + K3
  B = -2 * sin(theta)
  C = K1 - (K2 + 1) * cos(theta) + K3
  return 2 * atan2((-B - sqrt(B * B - 4 * A * C)) / (2 * A), 1)
}
function wrapped(x) {
  while (x > pi) x -= 2 * pi
  while (x < -pi) x += 2 * pi
  return x < 0 ? -x : x
}
function check(what, theta, turned, tolerance, k,   diff) {
  diff = wrapped(turned - (freudenstein(theta) - phi0))
  if (diff > worst[what]) worst[what] = diff
  if (diff > tolerance) {
    printf "position %d, %s: crank %.12g, rocker turned %.12g, Freudenstein %.12g\n", k, what, theta, turned, freudenstein(theta) - phi0
    bad = 1
  }
}
BEGIN {
  a = 0.1; b = 0.35; c = 0.25; d = 0.3; pi = atan2(0, -1)
  K1 = d / a; K2 = d / c; K3 = (a * a - b * b + c * c + d * d) / (2 * a * c)
  n = split(measured, got, " ") / 6
  phi0 = freudenstein(0)
  if (phi0 - atan2(sqrt(1 - 0.04), 0.2) > 1e-12 || phi0 - atan2(sqrt(1 - 0.04), 0.2) < -1e-12) {
    printf "branch: closed form %.15g at θ = 0\n", phi0; bad = 1
  }
  for (k = 0; k < n; ++k) {
    g = 6 * k
    theta = got[g + 1] * got[g + 2]
    rocker = sense * got[g + 3] * got[g + 4]
    if (k == 0) { rocker0 = rocker; part0 = got[g + 6] }
    check("joint", theta, rocker - rocker0, 1e-9, k)
    check("part", got[g + 5], got[g + 6] - part0, 1e-9, k)
  }
  if (got[1] != 0 || got[5] != 0) { printf "the crank starts at %g (joint), %g (part)\n", got[1], got[5]; bad = 1 }
  printf "worst rocker deviation over %d positions: %.3g rad (joint), %.3g rad (part)\n", n, worst["joint"], worst["part"]
  exit bad
}'
