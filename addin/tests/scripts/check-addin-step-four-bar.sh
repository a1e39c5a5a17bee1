#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar's STEP file: its parts added
# by hand (the frame first), each pivot defined "Par objets" by the two holes of its axis, the
# crank driven at 60 tr/min and a kinematic study of one turn computed (37 positions, 10°
# apart), saved (addin-step-four-bar.script); then opened again from the assembly file saved
# beside the STEP file and computed again (addin-step-four-bar-again.script). Checks:
# - the rocker's angle at every position against Freudenstein's closed form for the crank's
#   angle there: K1 cos φ − K2 cos θ + K3 = cos(θ − φ), K1 = d/a, K2 = d/c,
#   K3 = (a² − b² + c² + d²)/(2ac), a = 0.1, b = 0.35, c = 0.25, d = 0.3 m, on the branch of
#   the assembled linkage (C above the ground line), within 1e-8 rad: the solver closes the
#   loop to its position tolerance (1e-7 m), which leaves the rocker a few 1e-9 rad off;
# - the second run's result file the same bytes as the first's;
# - the STEP file the same bytes as before.
# usage: check-addin-step-four-bar.sh CADHOST LIBTORVIK STEPFILE SCRIPT AGAIN-SCRIPT
set -e
cadhost=$1 addin=$2 step=$3 script=$4 again=$5
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
rm -rf step-four-bar && mkdir step-four-bar && cd step-four-bar
cp "$step" ./four-bar.step
cp "$step" ./four-bar.step.before
status=0
QT_QPA_PLATFORM=offscreen "$cadhost" --addin "$addin" ./four-bar.step --script "$script" >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "the first run ended with $status:" err.txt out.txt
[ -f four-bar.tvkasm ] || fail "no assembly file saved beside the STEP file"
results=$(ls ./\{*\}/four-bar.trs 2>/dev/null)
[ "$(echo "$results" | wc -w)" = 1 ] || fail "not one result file: $results"
cp "$results" first.trs
# Header: record count, stamp, study kind (1: kinematic), magic; per record the parameter,
# the 4 parts (272 bytes each, the angle at 16) and the 4 links (320 bytes each).
set -- $(od -A n -t d4 -N 16 "$results")
[ "$1" = 37 ] && [ "$3" = 1 ] && [ "$4" = 210206 ] || fail "header: $*"
value() { od -A n -t f8 -j "$1" -N 8 "$results" | tr -d ' '; }
# One turn: the last position at 1 s.
[ "$(value $((16 + 36 * 2376)))" = 1 ] || fail "last position at $(value $((16 + 36 * 2376))) s"
part() { echo $((16 + $1 * 2376 + 8 + $2 * 272 + $3)); }
measured=""
k=0
while [ $k -lt 37 ]; do
  measured="$measured $(value "$(part $k 1 16)") $(value "$(part $k 3 16)")"
  k=$((k + 1))
done
awk -v measured="$measured" 'BEGIN {
  a = 0.1; b = 0.35; c = 0.25; d = 0.3; pi = atan2(0, -1)
  K1 = d / a; K2 = d / c; K3 = (a * a - b * b + c * c + d * d) / (2 * a * c)
  n = split(measured, got, " ")
  tolerance = 1e-8
  bad = 0; worst = 0
  for (k = 0; k < n / 2; ++k) {
    theta = got[2 * k + 1]
    # Freudenstein: A t² + B t + C = 0 in t = tan(φ/2); the root of the assembled branch.
    A = cos(theta) - K1 - K2 * cos(theta) + K3
    B = -2 * sin(theta)
    C = K1 - (K2 + 1) * cos(theta) + K3
    phi = 2 * atan2((-B - sqrt(B * B - 4 * A * C)) / (2 * A), 1)
    if (k == 0) phi0 = phi
    want = phi - phi0
    turned = got[2 * k + 2] - got[2]
    diff = turned - want
    while (diff > pi) diff -= 2 * pi
    while (diff < -pi) diff += 2 * pi
    if (diff < 0) diff = -diff
    if (diff > worst) worst = diff
    if (diff > tolerance) { printf "position %d: crank %.12g, rocker turned %.12g, Freudenstein %.12g\n", k, theta, turned, want; bad = 1 }
  }
  # The linkage as assembled: the rocker at 78.46° (cos φ0 = 0.2) when the crank is at 0.
  if (got[1] != 0 || phi0 - atan2(sqrt(1 - 0.04), 0.2) > 1e-12 || phi0 - atan2(sqrt(1 - 0.04), 0.2) < -1e-12) {
    printf "branch: crank %g, closed form %.15g\n", got[1], phi0; bad = 1
  }
  printf "worst rocker deviation %.3g rad over %d positions\n", worst, n / 2
  exit bad
}' || exit 1

status=0
QT_QPA_PLATFORM=offscreen "$cadhost" --addin "$addin" ./four-bar.tvkasm --script "$again" >out2.txt 2>err2.txt || status=$?
[ "$status" = 0 ] || fail "the second run ended with $status:" err2.txt out2.txt
cmp first.trs "$results" || fail "the results computed again differ"
cmp four-bar.step four-bar.step.before || fail "the STEP file changed"
echo "STEP four-bar ok"
