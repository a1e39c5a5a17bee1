#!/bin/sh
# Runs the CAD program with the add-in on a copy of the stored four-bar with the example's
# kinematic study (the crank at 1 turn a second, 36 steps over 1 s): a simple curve of the
# rocker's angular speed about Z is added, shown, saved as a curve file and that file shown
# through "Courbes > Consultation..."; after the save and a reopening the curve is in the tree
# again and shows the same values. Every point follows the four-bar's closed form within
# 1e-9 rad/s: crank AB = 0.1 m about A (0, 0), coupler BC = 0.35 m, rocker DC = 0.25 m about
# D (0.3, 0), C above the frame; ω4 = ω2 (AB × BC) / (DC × BC) with ω2 = 2π rad/s (−π at
# t = 0, 2.599892961 rad/s at t = 0.25 s).
# usage: check-addin-curves.sh CADHOST LIBTORVIK ASSEMBLY STUDY PREPARE-SCRIPT SCRIPT REOPEN-SCRIPT
set -e
. "$(dirname "$0")/four-bar-study.sh"
four_bar_with_study curves "$1" "$2" "$3" "$4" "$5"
run "$1" "$2" "$6"
grep -q "^        Courbe1$" tree-curve.txt || fail "no curve in the tree:" tree-curve.txt
[ -s rocker-rate.crb ] || fail "no curve file written"
# The curve file: version, smoothing, periodicity, count, then the points.
check() {
  tr -d '\r' <"$1" | LC_ALL=C awk -v name="$1" '
    function closed(t,   th, bx, by, dx, dy, d, a, h, mx, my, cx, cy, c2x, c2y) {
      th = 2 * pi * t; bx = 0.1 * cos(th); by = 0.1 * sin(th)
      dx = 0.3 - bx; dy = -by; d = sqrt(dx * dx + dy * dy)
      a = (0.35 * 0.35 - 0.25 * 0.25 + d * d) / (2 * d); h = sqrt(0.35 * 0.35 - a * a)
      mx = bx + a * dx / d; my = by + a * dy / d
      cx = mx - h * dy / d; cy = my + h * dx / d
      c2x = mx + h * dy / d; c2y = my - h * dx / d
      if (c2y > cy) { cx = c2x; cy = c2y }
      return 2 * pi * (bx * (cy - by) - by * (cx - bx)) / ((cx - 0.3) * (cy - by) - cy * (cx - bx))
    }
    function abs(v) { return v < 0 ? -v : v }
    BEGIN { pi = atan2(0, -1); bad = 0 }
    NR == 4 { count = $1 }
    NR > 4 && NR <= 4 + count {
      n++
      if (abs($2 - closed($1)) > 1e-9) { printf "%s: t = %s gives %s, the closed form %.12f\n", name, $1, $2, closed($1); bad++ }
      if (abs($1) < 1e-12 && abs($2 + pi) > 1e-9) bad++
      if (abs($1 - 0.25) < 1e-12 && abs($2 - 2.599892961) > 1e-9) { printf "%s: %s at 0.25 s\n", name, $2; bad++ }
    }
    END { if (count != 37 || n != 37) { printf "%s: %d points, %d announced\n", name, n, count; bad++ } exit bad > 0 }
  ' || fail "$1 does not follow the closed form" "$1"
}
check rocker-rate.crb
# The curve file shown in Curvano: 37 rows, the first at t = 0.
[ "$(grep -c '^    item "[0-9]' curve-file.txt)" = 37 ] || fail "the curve file is not shown with its 37 points:" curve-file.txt
run "$1" "$2" "$7"
grep -q "^        Courbe1$" tree-reopened.txt || fail "no curve after the reopening:" tree-reopened.txt
cmp -s rocker-rate.crb rocker-rate-reopened.crb || fail "the reopened curve shows other values:" rocker-rate-reopened.crb
echo "curves ok"
