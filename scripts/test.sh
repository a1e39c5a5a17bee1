#!/usr/bin/env bash
# Installs what is missing; checks the solver's formatting; builds the whole tree once, with
# AddressSanitizer and UndefinedBehaviorSanitizer and warnings as errors; then runs every test
# (Qt offscreen, OpenGL under Xvfb), then every test a second time under a French locale.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

scripts/setup.sh

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.ccache}
# Share cached objects between checkouts in different folders.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1

find solver -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run --Werror --style=file

# One build serves both checks: every test runs sanitised, and a warning fails the build. The
# warnings are read from the build's output rather than made errors by -Werror, so objects that
# the compiler cache holds from any build of these flags still count: ccache prints a cached
# object's warnings again.
build=${TORVIK_TEST_BUILD:-build/ci}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORVIK_SANITIZE=ON >/dev/null
build_log=$(mktemp)
trap 'rm -f "$build_log"' EXIT
cmake --build "$build" --parallel "$(nproc)" 2>&1 | tee "$build_log"
if grep -E -q '(^|: )warning: ' "$build_log"; then
  echo "test.sh: the build printed warnings; the tree is kept warning-free:" >&2
  grep -E '(^|: )warning: ' "$build_log" >&2
  exit 1
fi

export QT_QPA_PLATFORM=offscreen
export TORVIK_CONFIG_HOME="$top/$build/testconfig"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
# No LSAN_OPTIONS: the sanitised programs carry scripts/lsan.supp themselves, as they do when
# started by hand.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
rm -rf "$TORVIK_CONFIG_HOME" && mkdir -p "$TORVIK_CONFIG_HOME"

cd "$build"
# Tests leave the build folder as they found it: every file outside CTest's Testing/, the
# tests' own work folders and their settings folder keeps its size and time.
snapshot() {
  find . \( -path ./Testing -o -path ./testwork -o -path ./testconfig -o -path ./testconfig-fr \) -prune -o -type f \
    -printf '%p %s %T@\n' | LC_ALL=C sort
}
before=$(mktemp)
trap 'rm -f "$build_log" "$before"' EXIT
snapshot >"$before"
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@" || status=$?
# Every test again as a French user runs it: every number keeps its decimal point whatever
# the locale. The locale comes with the package locales-all (scripts/setup.sh); a machine
# without it fails here rather than skipping the run.
if ! locale -a 2>/dev/null | grep -qix 'fr_FR\.utf-\?8'; then
  echo "test.sh: the locale fr_FR.UTF-8 is missing (package locales-all, scripts/setup.sh)" >&2
  status=1
else
  french_config="$top/$build/testconfig-fr"
  rm -rf "$french_config" && mkdir -p "$french_config"
  TORVIK_CONFIG_HOME="$french_config" LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8 xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@" || status=$?
fi
if ! changed=$(snapshot | diff "$before" -); then
  echo "test.sh: the tests changed files of the build folder $build:" >&2
  echo "$changed" | sed -n 's/^[<>] //p' | cut -d' ' -f1 | sort -u >&2
  status=1
fi
exit "$status"
