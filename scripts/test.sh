#!/usr/bin/env bash
# Installs what is missing; builds the whole tree in Release with warnings as errors and checks
# the solver's formatting; then builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test (Qt offscreen, OpenGL under Xvfb).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

scripts/setup.sh

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.ccache}
# Share cached objects between checkouts in different folders.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1

release=${TORVIK_RELEASE_BUILD:-build/release-werror}
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORVIK_WERROR=ON >/dev/null
cmake --build "$release" --parallel "$(nproc)"
find solver -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run --Werror --style=file

build=${TORVIK_TEST_BUILD:-build/ci}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORVIK_SANITIZE=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export TORVIK_CONFIG_HOME="$top/$build/testconfig"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
# No LSAN_OPTIONS: the sanitised programs carry scripts/lsan.supp themselves, as they do when
# started by hand.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
rm -rf "$TORVIK_CONFIG_HOME" && mkdir -p "$TORVIK_CONFIG_HOME"

cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
