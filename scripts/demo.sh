#!/usr/bin/env bash
# Installs what is missing, builds a release tree and runs the main job on a bundled example.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

scripts/setup.sh

build=${TORVIK_DEMO_BUILD:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORVIK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"

if [ -x "$build/bin/vorta-run" ]; then
  exec "$build/bin/vorta-run" examples/slider-crank/slider-crank.DAT \
    --out "$build/slider-crank.csv" --work "$build"
elif [ -x "$build/bin/torvik-demo" ]; then
  exec "$build/bin/torvik-demo"
else
  echo "demo: nothing to run yet"
fi
