#!/bin/sh
# Runs the CAD program with the add-in on a copy of the four-bar: its frame and crank alone
# made a compound pendulum, the gravity typed at an angle ε below the crank and a dynamic
# study typed in the calculation window, the crank free from rest for 15 s in steps
# h = 0.01 s (SCRIPT); its result file read back. The crank as the part sheet took it from
# the model: m = 1 kg, its centre d = 0.05 m from the pivot, 0.001 kg.m² about its centre, so
# I = 0.001 + m d² about the pivot; g = 9.81 m/s², released at ε from the bottom.
# - The period of its swing (the mean time between upward crossings of the swing's middle)
#   that of the compound pendulum at that amplitude, T0 / AGM(1, cos(ε/2)) with
#   T0 = 2π √(I / (m g d)) (the complete elliptic integral through the arithmetic-geometric
#   mean), within 1e-5 relative: the fourth-order Runge-Kutta steps of the integrator shift
#   it by some (ω h)⁴ / 120, 1.6e-6 here.
# - Its mechanical energy, kinetic (the solver's) plus potential −m g·G, constant but for what
#   those steps lose. In small swings each step keeps |R(iωh)|² = 1 − (ωh)⁶/72 + (ωh)⁸/576 of
#   the swing's energy m g d (1 − cos ε), ω = √(m g d / I): 5.7e-5 of it over the run, and the
#   loss at every position is within 1% of that. Released level the step's loss changes
#   along the swing (which is slower than ω but near the bottom) and the energy goes up and
#   down by some 1e-6 of it within a swing: it stays within what small swings at ω lose over
#   the whole run, 5.7e-5 of the swing's energy (3.3e-5 here at most).
# usage: check-addin-pendulum.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT small|level
#   small: ε = 0.01 rad; level: ε = π/2, the crank released level.
set -e
. "$(dirname "$0")/cadhost-run.sh"
. "$(dirname "$0")/study-records.sh"
assembly=four-bar.tvkasm
case $5 in
  small) release=0.01 ;;
  level) release=1.5707963267948966 ;;
  *) fail "unknown swing: $5" ;;
esac
rm -rf "pendulum-$5" && mkdir "pendulum-$5" && cd "pendulum-$5"
cp "$3" "./$assembly"
run "$1" "$2" "$4"
grep -q "^    Résultats <Scénario 1>$" out.txt || fail "no results in the tree:" out.txt
study_results 4 1501
# Two parts, one link and the two parts' weights.
record_values | awk -v parts=2 -v links=1 -v loads=2 -v epsilon="$release" "$record_fields"'
END {
  pi = atan2(0, -1); m = 1; d = 0.05; I = 0.001 + m * d * d; g = 9.81; h = 0.01
  gx = g * cos(epsilon); gy = -g * sin(epsilon)
  omega = sqrt(m * g * d / I); wh = omega * h
  kept = 1 - wh ^ 6 / 72 + wh ^ 8 / 576
  swing = m * g * d * (1 - cos(epsilon))
  small = epsilon < 0.1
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
    if (abs(lost) > drift) drift = abs(lost)
    if (small ? abs(lost - predicted) > 0.01 * predicted + 1e-13 : abs(lost) > swing * (1 - kept ^ (records - 1))) {
      printf "position %d: %.6g J lost, the Runge-Kutta steps lose %.6g J\n", k, lost, predicted; bad = 1
    }
  }
  middle = (low + high) / 2; crossings = 0
  for (k = 1; k < records; ++k) {
    a = angle[k - 1] - middle; b = angle[k] - middle
    if (a < 0 && b >= 0) crossing[crossings++] = parameter(k - 1) + (parameter(k) - parameter(k - 1)) * a / (a - b)
  }
  period = crossings > 1 ? (crossing[crossings - 1] - crossing[0]) / (crossings - 1) : 0
  x = 1; y = cos(epsilon / 2)
  for (i = 0; i < 10; ++i) { z = (x + y) / 2; y = sqrt(x * y); x = z }
  expected = 2 * pi * sqrt(I / (m * g * d)) / x
  printf "period %.12g s over %d swings, the compound pendulum %.12g s\n", period, crossings - 1, expected
  printf "energy of %.6g J: %.3g J lost at most, %.3g J off the small swings loss\n", swing, drift, worst
  if (abs(period - expected) > 1e-5 * expected) { print "the period is off"; bad = 1 }
  exit bad
}' || fail "the pendulum of $results is off its closed form"
echo "pendulum ($5 swing) ok"
