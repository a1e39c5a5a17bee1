#!/bin/sh
# Runs the CAD program with the add-in on a steel box of 100 x 20 x 10 mm placed at
# (200, 30, 0) mm and adds its part by hand: the sheet shows the mass and inertia the box's
# dimensions give (m = 7800 x 0.1 x 0.02 x 0.01 = 0.156 kg, Ix = m (b² + c²) / 12 = 6.5e-6,
# Iy = 1.313e-4, Iz = 1.352e-4 kg.m², as the edits write them) and its centre in millimetres,
# and the part shows in the tree.
# usage: check-addin-part-by-hand.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
rm -rf by-hand && mkdir by-hand && cd by-hand
cp "$3" ./steel-box.tvkasm
status=0
out=$(QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./steel-box.tvkasm --script "$4" 2>err.txt) || status=$?
[ "$status" = 0 ] || { echo "the script ended with $status:"; cat err.txt; exit 1; }
expect() { printf '%s\n' "$out" | grep -qF -- "$1" || { echo "missing: $1"; printf '%s\n' "$out"; exit 1; }; }
expect '1025 "Boite<1>"'
expect '1044 "0.156000"'
expect '1018 "200.000000"'
expect '1019 "30.000000"'
# Ix = 6.5e-6 written with six decimals: either neighbour of the half.
printf '%s\n' "$out" | grep -qE '1021 "0\.00000[67]"' || { echo "Ix not shown"; exit 1; }
expect '1027 "0.000131"'
expect '1031 "0.000135"'
# The tree's line (the dump's lines quote their texts).
printf '%s\n' "$out" | grep "Boite<1>" | grep -qv '"Boite<1>"' || { echo "no part in the tree"; printf '%s\n' "$out"; exit 1; }
echo "part by hand ok"
