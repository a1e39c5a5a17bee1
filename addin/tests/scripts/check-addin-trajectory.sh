#!/bin/sh
# Runs the CAD program with the add-in on a copy of the stored four-bar with the example's
# kinematic study (the crank at 1 turn a second, 36 steps over 1 s): a trajectory of the
# coupler's centre of gravity relative to the frame is added, exported as a ".trj" text and
# made a CAD curve ("Créer Spline SW"); after the save and a reopening it is in the tree
# again and exports the same points, and the assembly saved again keeps the curve. Every
# point is the middle of B and C within 1e-9 m: crank AB = 0.1 m about A (0, 0), coupler
# BC = 0.35 m, rocker DC = 0.25 m about D (0.3, 0), C above the frame; (0.225, 0.122474487)
# at t = 0 and (0.158242646, 0.174727939) at t = 0.25 s. The text writes six digits after
# the point, so the file is compared within 5e-7 of each value; the assembly file keeps the
# curve's points whole, so they are compared within 1e-9.
# usage: check-addin-trajectory.sh CADHOST LIBTORVIK ASSEMBLY STUDY PREPARE-SCRIPT SCRIPT REOPEN-SCRIPT
set -e
. "$(dirname "$0")/four-bar-study.sh"
four_bar_with_study trajectory "$1" "$2" "$3" "$4" "$5"
run "$1" "$2" "$6"
grep -q "Trajectoire1" tree-trajectory.txt || fail "no trajectory in the tree:" tree-trajectory.txt
[ -s coupler.trj ] || fail "no trajectory file written" out.txt err.txt
# The middle of B and C at time t (awk), into ex and ey.
middle='
  function middle(t,   pi, th, bx, by, dx, dy, d, a, h, mx, my, cx, cy) {
    pi = atan2(0, -1); th = 2 * pi * t; bx = 0.1 * cos(th); by = 0.1 * sin(th)
    dx = 0.3 - bx; dy = -by; d = sqrt(dx * dx + dy * dy)
    a = (0.35 * 0.35 - 0.25 * 0.25 + d * d) / (2 * d); h = sqrt(0.35 * 0.35 - a * a)
    mx = bx + a * dx / d; my = by + a * dy / d
    cx = mx - h * dy / d; cy = my + h * dx / d
    if (my - h * dx / d > cy) { cx = mx + h * dy / d; cy = my - h * dx / d }
    ex = (bx + cx) / 2; ey = (by + cy) / 2
  }
  function abs(v) { return v < 0 ? -v : v }'
check() {
  tr -d '\r' <"$1" | LC_ALL=C awk -v name="$1" "$middle"'
    BEGIN { bad = 0 }
    NR == 1 && $0 !~ /^\/\/ Fichier Trajectoire : .*\.trj$/ { printf "%s: first line %s\n", name, $0; bad++ }
    NR == 3 { count = $1 }
    NR > 3 && NR <= 3 + count {
      t = (NR - 4) / 36; middle(t)
      if (abs($1 - ex) > 5e-7 * abs(ex) + 1e-12 || abs($2 - ey) > 5e-7 * abs(ey) + 1e-12) {
        printf "%s: t = %s gives %s %s, the middle of B and C %.9f %.9f\n", name, t, $1, $2, ex, ey; bad++
      }
      n++
    }
    END { if (count != 37 || n != 37) { printf "%s: %d points, %d announced\n", name, n, count; bad++ } exit bad > 0 }
  ' || fail "$1 does not follow the middle of B and C" "$1"
}
# The curves of an assembly file (canonical form: the top-level "curves" list, one point a
# line), as "name" lines and "x y z" lines.
curves() {
  LC_ALL=C awk '/^  "curves": \[/ { inside = 1; next }
       inside && /^  \]/ { inside = 0 }
       inside && /"name":/ { print }
       inside && /^ *\[/ { gsub(/[][,]/, " "); print $1, $2, $3 }' "$1"
}
# One curve "Courbe1" of 37 points, each the middle of B and C within 1e-9 m, all at one z.
check_curve() {
  curves "$1" >"$2"
  LC_ALL=C awk "$middle"'
    BEGIN { bad = 0 }
    NR == 1 && $0 !~ /"name": "Courbe1"/ { printf "first line %s\n", $0; bad++ }
    NR > 1 {
      if ($0 ~ /"name":/) { printf "another curve: %s\n", $0; bad++; next }
      middle((NR - 2) / 36)
      if (abs($1 - ex) > 1e-9 || abs($2 - ey) > 1e-9) {
        printf "t = %s gives %s %s, the middle of B and C %.9f %.9f\n", (NR - 2) / 36, $1, $2, ex, ey; bad++
      }
      if (NR == 2) z = $3
      else if ($3 != z) { printf "z %s after %s\n", $3, z; bad++ }
      n++
    }
    END { if (n != 37) { printf "%d points\n", n; bad++ } exit bad > 0 }
  ' "$2" || fail "$1: the CAD curve does not follow the middle of B and C" "$2"
}
check coupler.trj
grep -q "^2.250000e-01 *1.224745e-01 " coupler.trj || fail "the first point is not (0.225, 0.122474487):" coupler.trj
grep -q "échoué" out.txt && fail "the CAD curve was refused:" out.txt
check_curve four-bar-mechanism.tvkasm curve.txt
run "$1" "$2" "$7"
grep -q "Trajectoire1" tree-trajectory-reopened.txt || fail "no trajectory after the reopening:" tree-trajectory-reopened.txt
tail -n +2 coupler.trj >a.txt
tail -n +2 coupler-reopened.trj >b.txt
cmp -s a.txt b.txt || fail "the reopened trajectory gives other points:" coupler-reopened.trj
check_curve four-bar-mechanism.tvkasm curve-reopened.txt
cmp -s curve.txt curve-reopened.txt || fail "the reopened assembly saved another curve:" curve.txt curve-reopened.txt
echo "trajectory ok"
