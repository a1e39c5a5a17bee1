#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar: its frame and crank alone
# made a compound pendulum, the gravity typed 0.01 rad off the crank and a dynamic study
# typed in the calculation window, the crank free from rest for 15 s in steps h = 0.01 s
# (addin-pendulum-dynamic.script); its result file read back. The crank as the part sheet took
# it from the model: m = 1 kg, its centre d = 0.05 m from the pivot, 0.001 kg.m² about its
# centre, so I = 0.001 + m d² about the pivot; g = 9.81 m/s², released at ε = 0.01 rad.
# - The period of its swing (the mean time between upward crossings of the swing's middle)
#   that of the compound pendulum at that amplitude, T0 / AGM(1, cos(ε/2)) with
#   T0 = 2π √(I / (m g d)), within 1e-5 relative: the fourth-order Runge-Kutta steps of the
#   integrator slow it by (ω h)⁴ / 120, some 1.6e-6 here.
# - Its mechanical energy, kinetic (the solver's) plus potential −m g·G, constant but for what
#   those steps lose: each keeps |R(iωh)|² = 1 − (ωh)⁶/72 + (ωh)⁸/576 of the swing's energy
#   m g d (1 − cos ε), 5.7e-5 of it over the run; the loss at every position within 1% of that.
# usage: check-addin-pendulum.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
. "$(dirname "$0")/cadhost-run.sh"
. "$(dirname "$0")/study-records.sh"
assembly=four-bar.tvkasm
rm -rf pendulum && mkdir pendulum && cd pendulum
cp "$3" "./$assembly"
run "$1" "$2" "$4"
grep -q "^    Résultats <Scénario 1>$" out.txt || fail "no results in the tree:" out.txt
study_results 4 1501
# Two parts, one link and the two parts' weights.
record_values | awk -v parts=2 -v links=1 -v loads=2 "$record_fields"'
END {
  pi = atan2(0, -1); m = 1; d = 0.05; I = 0.001 + m * d * d; g = 9.81; epsilon = 0.01; h = 0.01
  gx = g * cos(epsilon); gy = -g * sin(epsilon)
  omega = sqrt(m * g * d / I); wh = omega * h
  kept = 1 - wh ^ 6 / 72 + wh ^ 8 / 576
  swing = m * g * d * (1 - cos(epsilon))
  if (records != 1501 || abs(parameter(records - 1) - 15) > 1e-9) { printf "%d records up to %.17g s\n", records, parameter(records - 1); bad = 1 }
  if (joint(0, 0, 0) != 0 || part(0, 1, 33) != 0) { printf "not released from rest: %.17g rad, %.17g J\n", joint(0, 0, 0), part(0, 1, 33); bad = 1 }
  low = 1e9; high = -1e9
  for (k = 0; k < records; ++k) {
    angle[k] = joint(k, 0, 0)
    if (angle[k] < low) low = angle[k]
    if (angle[k] > high) high = angle[k]
    energy = part(k, 1, 33) - m * (gx * part(k, 1, 3) + gy * part(k, 1, 4))
    if (k == 0) start = energy
    lost = start - energy; predicted = swing * (1 - kept ^ k)
    if (abs(lost - predicted) > worst) worst = abs(lost - predicted)
    if (abs(lost - predicted) > 0.01 * predicted + 1e-13) {
      printf "position %d: %.6g J lost, the Runge-Kutta steps lose %.6g J\n", k, lost, predicted; bad = 1
    }
  }
  middle = (low + high) / 2; crossings = 0
  for (k = 1; k < records; ++k) {
    a = angle[k - 1] - middle; b = angle[k] - middle
    if (a < 0 && b >= 0) crossing[crossings++] = parameter(k - 1) + (parameter(k) - parameter(k - 1)) * a / (a - b)
  }
  period = crossings > 1 ? (crossing[crossings - 1] - crossing[0]) / (crossings - 1) : 0
  # The arithmetic-geometric mean of 1 and cos(ε/2): the complete elliptic integral of the swing.
  x = 1; y = cos(epsilon / 2)
  for (i = 0; i < 10; ++i) { z = (x + y) / 2; y = sqrt(x * y); x = z }
  expected = 2 * pi * sqrt(I / (m * g * d)) / x
  printf "period %.12g s over %d swings, the compound pendulum %.12g s; energy off the steps loss by %.3g J at most\n", period, crossings - 1, expected, worst
  if (abs(period - expected) > 1e-5 * expected) { print "the period is off"; bad = 1 }
  exit bad
}' || fail "the pendulum of $results is off its closed form"
echo "pendulum ok"
