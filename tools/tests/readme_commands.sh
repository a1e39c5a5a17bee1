#!/usr/bin/env bash
# The commands of the README and of the pages of docs/ that name a build folder, run as
# written: each must exit 0 in a
# sanitised build without ASAN_OPTIONS or LSAN_OPTIONS in the environment (the programs carry
# their own leak suppressions; a leak of the project's code still makes them exit 1), and the
# pictures and files they make must equal the committed ones, whatever fonts the machine has.
#
# They run in a scratch folder holding copies of the inputs they read (the add-in writes its
# computation log beside the assembly, the pictures land in docs/pictures/), with build/ci and
# build/dev standing for the build folder under test. Every fenced command of the README and of
# docs/*.md that names build/ci must be in the table below. Left out: the command that rewrites
# Curvano's reference image in the source tree, and the test programs the pages name, which
# CTest runs.
#
# usage: readme_commands.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -u
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$3

# One command a line, as the README writes it (continued lines joined).
read -r -d '' COMMANDS <<'EOF'
QT_QPA_PLATFORM=offscreen build/ci/bin/curvano-demo examples/curves/piston-position.crb examples/curves/piston-speed.crb examples/curves/piston-acceleration.crb --render piston.png
build/ci/bin/tvkcadcheck examples/assemblies/*.tvkasm
build/ci/bin/torvik-construct examples/assemblies/four-bar.tvkasm
xvfb-run -a build/dev/bin/lumetra-demo docs/pictures/lumetra-gallery.png
QT_QPA_PLATFORM=offscreen build/ci/bin/picture-gallery docs/pictures/picture-set.png
QT_QPA_PLATFORM=offscreen build/ci/bin/parlux --sheet Mesures --tick t --tick angle --picture docs/pictures/parlux.png converter/tests/data/mesures.ods
build/ci/bin/avi-demo --codec mjpeg --frames 37 square.avi
QT_QPA_PLATFORM=offscreen build/ci/bin/avi-demo --compressor-picture docs/pictures/compressor-choice.png
build/ci/bin/torvik-mechanism-example examples/assemblies/four-bar.tvkasm examples/assemblies/four-bar-mechanism.tvkasm
xvfb-run -a build/ci/bin/cadhost examples/assemblies/four-bar.tvkasm --script examples/scripts/cadhost-picture.txt --size 760x480
xvfb-run -a build/ci/bin/torvik-study-dialog-pictures docs/pictures
xvfb-run -a build/ci/bin/torvik-update-pictures docs/pictures
QT_QPA_PLATFORM=offscreen build/ci/bin/calc-demo --grab docs/pictures/calculation-window.png
QT_QPA_PLATFORM=offscreen build/ci/bin/calc-demo --loads --study examples/four-bar/four-bar-kinematic.vsc --page efforts --grab docs/pictures/calculation-loads-page.png
QT_QPA_PLATFORM=offscreen build/ci/bin/calc-demo --loads --study examples/four-bar/four-bar-kinematic.vsc --page ddl1 --grab docs/pictures/calculation-dof-page.png
QT_QPA_PLATFORM=offscreen build/ci/bin/calc-demo --dialog analyse --grab docs/pictures/calculation-analysis.png
QT_QPA_PLATFORM=offscreen build/ci/bin/calc-demo --dialog curseur --study examples/four-bar/four-bar-kinematic.vsc --grab docs/pictures/calculation-cursor-properties.png
QT_QPA_PLATFORM=offscreen build/ci/bin/curvano-demo examples/curves/piston-position.crb examples/curves/piston-speed.crb examples/curves/piston-acceleration.crb --together --picture docs/pictures/curvano-window.png
QT_QPA_PLATFORM=offscreen build/ci/bin/curvano-demo examples/curves/piston-position.crb --export piston.xlsx
QT_QPA_PLATFORM=offscreen build/ci/bin/curvano-demo examples/curves/piston-position.crb --report out/piston.htm
QT_QPA_PLATFORM=offscreen build/ci/bin/rerero-demo examples/graph/five-parts.txt --screenshot docs/pictures/rerero-window.png
QT_QPA_PLATFORM=offscreen build/ci/bin/torvik-chart-picture --factor 2=0.1 --cursor 12 --picture docs/pictures/torvik-chart.png examples/curves/piston-position.crb examples/curves/piston-speed.crb
QT_QPA_PLATFORM=offscreen build/ci/bin/curve-preview --picture docs/pictures/curve-preview-refused.png examples/curves/abscisses-decroissantes.crb
xvfb-run -a build/ci/bin/cadhost --script examples/scripts/file-dialog-picture.txt --size 760x480
xvfb-run -a build/ci/bin/cadhost examples/step/two-level.step --script examples/scripts/cadhost-step-picture.txt --size 760x480
scratch=$(mktemp -d) && cp examples/assemblies/four-bar.tvkasm "$scratch" && xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so "$scratch/four-bar.tvkasm" --script examples/scripts/torvik-tab-picture.txt --size 900x520
scratch=$(mktemp -d) && cp examples/assemblies/four-bar-mechanism.tvkasm "$scratch" && xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so "$scratch/four-bar-mechanism.tvkasm" --script examples/scripts/torvik-symbols-picture.txt --size 900x520
scratch=$(mktemp -d) && cp examples/assemblies/four-bar.tvkasm "$scratch" && xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so "$scratch/four-bar.tvkasm" --script examples/scripts/torvik-dialogs-pictures.txt --size 900x520
scratch=$(mktemp -d) && cp examples/assemblies/four-bar-mechanism.tvkasm "$scratch" && xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so "$scratch/four-bar-mechanism.tvkasm" --script examples/scripts/torvik-property-pictures.txt --size 900x520
scratch=$(mktemp -d) && cp examples/assemblies/gear-pair.tvkasm "$scratch" && xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so "$scratch/gear-pair.tvkasm" --script examples/scripts/torvik-link-sheet-pictures.txt --size 900x520
scratch=$(mktemp -d) && cp examples/assemblies/belt.tvkasm "$scratch" && xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so "$scratch/belt.tvkasm" --script examples/scripts/torvik-belt-picture.txt --size 900x520
scratch=$(mktemp -d) && cp examples/assemblies/slider-crank.tvkasm "$scratch" && xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so "$scratch/slider-crank.tvkasm" --script examples/scripts/torvik-load-sheet-pictures.txt --size 900x520
scratch=$(mktemp -d) && cp examples/assemblies/four-bar-mechanism.tvkasm "$scratch" && xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so "$scratch/four-bar-mechanism.tvkasm" --script examples/scripts/torvik-hyperstatism-picture.txt --size 900x520
scratch=$(mktemp -d) && cp examples/assemblies/four-bar-mechanism.tvkasm "$scratch" && mkdir "$scratch/{909fff4e-e0dd-78cc-f81a-d115e1e94dbb}" && cp examples/four-bar/four-bar-kinematic.vsc "$scratch/{909fff4e-e0dd-78cc-f81a-d115e1e94dbb}/four-bar-mechanism.vsc" && xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so "$scratch/four-bar-mechanism.tvkasm" --script examples/scripts/torvik-curves-pictures.txt --size 900x520
scratch=$(mktemp -d) && cp examples/assemblies/four-bar-mechanism.tvkasm "$scratch" && mkdir "$scratch/{909fff4e-e0dd-78cc-f81a-d115e1e94dbb}" && cp examples/four-bar/four-bar-kinematic.vsc "$scratch/{909fff4e-e0dd-78cc-f81a-d115e1e94dbb}/four-bar-mechanism.vsc" && xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so "$scratch/four-bar-mechanism.tvkasm" --script examples/scripts/torvik-trajectory-picture.txt --size 900x520
scratch=$(mktemp -d) && cp examples/assemblies/four-bar-mechanism.tvkasm "$scratch" && mkdir "$scratch/{909fff4e-e0dd-78cc-f81a-d115e1e94dbb}" && cp examples/four-bar/four-bar-kinematic.vsc "$scratch/{909fff4e-e0dd-78cc-f81a-d115e1e94dbb}/four-bar-mechanism.vsc" && xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so "$scratch/four-bar-mechanism.tvkasm" --script examples/scripts/torvik-axoids-picture.txt --size 900x520
scratch=$(mktemp -d) && cp examples/assemblies/four-bar-mechanism.tvkasm "$scratch" && xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so --revision 21.0.0 "$scratch/four-bar-mechanism.tvkasm" --script examples/scripts/torvik-export-picture.txt --size 900x520
scratch=$(mktemp -d) && cp examples/assemblies/four-bar-mechanism.tvkasm examples/curves/piston-position.crb "$scratch" && SCRATCH="$scratch" xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so "$scratch/four-bar-mechanism.tvkasm" --script examples/scripts/torvik-study-pictures.txt --size 900x520
scratch=$(mktemp -d) && cp examples/assemblies/four-bar-mechanism.tvkasm "$scratch" && xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so "$scratch/four-bar-mechanism.tvkasm" --script examples/scripts/torvik-simulation-picture.txt --size 900x520
scratch=$(mktemp -d) && cp examples/assemblies/four-bar-mechanism.tvkasm "$scratch" && xvfb-run -a build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so "$scratch/four-bar-mechanism.tvkasm" --script examples/scripts/torvik-simulation-recording-picture.txt --size 900x520
EOF

# The commands that are not run here: the fuzzers' runs of minutes, the build command, the
# commands on a user's own files, and the test program that CTest runs.
read -r -d '' LEFT_OUT <<'EOF'
build/ci/bin/tvkcadcheck examples/assemblies/*.tvkasm # exit 0: valid, every mate holds
build/ci/bin/tvkcadcheck --verbose four-bar.tvkasm # every mate with its residuals
build/ci/bin/tvkcadcheck --write my-assembly.tvkasm # canonical form, in place
build/ci/bin/parlux_xlsx_fuzz --seconds=300
build/ci/bin/parlux_ods_fuzz --seconds=300
cmake --build build/ci --target cadhost torvik_addin
build/ci/bin/cadhost --addin build/ci/lib/libtorvik.so my-design.step
TORVIK_LAYOUT_PICTURES="$PWD/docs/pictures" QT_QPA_PLATFORM=offscreen build/ci/bin/torvik_layout_tests --gtest_filter='*LoadsOnPart*:*KinematicTorsor*:*Equiprojectivity*'
TORVIK_LAYOUT_PICTURES="$PWD/docs/pictures" QT_QPA_PLATFORM=offscreen build/ci/bin/torvik_layout_tests --gtest_filter='*BeltPage*:*CamPage*:*SpringPage*:*SpringDrawingTraction*'
EOF

# What the commands make that the tree holds, byte for byte. Not compared: cadhost-torvik.png
# (the new study is named after the date and time), piston.png (its footer dates it), the
# export and archive dialogs' pictures (they show the scratch folder's path), the About box's, the curve
# dialogs' and the link and load sheets' (the machine's fonts) and the update windows' (the site's port,
# the bytes come as they come).
read -r -d '' MADE <<'EOF'
docs/pictures/lumetra-gallery.png
docs/pictures/picture-set.png
docs/pictures/parlux.png
docs/pictures/compressor-choice.png
examples/assemblies/four-bar-mechanism.tvkasm
docs/pictures/cadhost.png
docs/pictures/cadhost-torvik-symbols.png
docs/pictures/cadhost-torvik-belt.png
docs/pictures/cadhost-torvik-axoids.png
docs/pictures/cadhost-torvik-trajectory.png
docs/pictures/torvik-trajectory-consultation.png
docs/pictures/cadhost-torvik-hidden-part.png
docs/pictures/torvik-hyperstaticite.png
docs/pictures/torvik-symbols-dialog.png
docs/pictures/torvik-reference-position.png
docs/pictures/torvik-documents.png
docs/pictures/torvik-configurations.png
docs/pictures/torvik-comment.png
docs/pictures/torvik-frame-change.png
docs/pictures/torvik-editor-choice.png
docs/pictures/torvik-symbols-hide-links.png
docs/pictures/cadhost-torvik-hidden-links.png
docs/pictures/torvik-merge.png
docs/pictures/torvik-password.png
docs/pictures/torvik-unlock.png
docs/pictures/torvik-simulation.png
docs/pictures/torvik-simulation-recording.png
docs/pictures/calculation-window.png
docs/pictures/calculation-loads-page.png
docs/pictures/calculation-dof-page.png
docs/pictures/calculation-analysis.png
docs/pictures/calculation-cursor-properties.png
docs/pictures/curvano-window.png
docs/pictures/rerero-window.png
docs/pictures/torvik-chart.png
EOF

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The fenced commands of the README and of docs/ naming build/ci, each joined into one line.
readme_commands() {
  awk '/^```sh$/ { inside = 1; line = ""; next }
       /^```/ { inside = 0; next }
       inside {
         text = $0; sub(/[ \t]+$/, "", text)
         if (text ~ /\\$/) { sub(/[ \t]*\\$/, " ", text); line = line text; next }
         line = line text; gsub(/[ \t]+/, " ", line); sub(/^ /, "", line)
         if (line ~ /build\/ci/) print line
         line = ""
       }' "$src/README.md" "$src"/docs/*.md
}
while IFS= read -r documented; do
  grep -qxF -- "$documented" <<<"$COMMANDS" || grep -qxF -- "$documented" <<<"$LEFT_OUT" ||
    fail "the documented command is not in the table: $documented"
done < <(readme_commands)

rm -rf "$work"
mkdir -p "$work/build" "$work/docs/pictures" "$work/converter/tests/data" "$work/config"
cp -r "$src/examples" "$work/examples"
cp "$src/converter/tests/data/mesures.ods" "$work/converter/tests/data/"
ln -s "$build" "$work/build/ci"
ln -s "$build" "$work/build/dev"
cd "$work" || exit 1

while IFS= read -r command; do
  echo "\$ $command"
  # As a person's shell runs it: no sanitiser options, no platform chosen for Qt, settings
  # of the run's own.
  run_documented() {
    env -u ASAN_OPTIONS -u LSAN_OPTIONS -u QT_QPA_PLATFORM TORVIK_CONFIG_HOME="$work/config" \
      bash -c "$command" >"$work/output.txt" 2>&1
  }
  run_documented
  status=$?
  # The leak checker's own tracer sometimes dies while it stops the program's threads at exit
  # (a sanitised build only). That says nothing of the command: it runs once more. A leak it
  # finds is reported differently and still fails.
  if [ "$status" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$work/output.txt" &&
     ! grep -q "detected memory leaks" "$work/output.txt"; then
    echo "(the leak checker failed on its own at exit; the command runs once more)"
    run_documented
    status=$?
  fi
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$work/output.txt"
    fail "exit $status: $command"
  fi
done <<<"$COMMANDS"

for made in docs/pictures/cadhost-torvik.png docs/pictures/part-sheet-definition.png docs/pictures/part-sheet-kinetic.png \
  docs/pictures/options-links.png docs/pictures/options-symbols.png docs/pictures/options-misc.png \
  docs/pictures/link-sheet-kinds.png docs/pictures/link-sheet-gear.png \
  docs/pictures/load-sheet-kinds.png docs/pictures/load-sheet-force.png docs/pictures/load-gravity.png \
  docs/pictures/torvik-property.png docs/pictures/torvik-error.png docs/pictures/torvik-error-list.png \
  docs/pictures/torvik-export.png docs/pictures/torvik-archive.png docs/pictures/torvik-about.png docs/pictures/torvik-curves-parametric.png \
  docs/pictures/torvik-curves-multiple.png docs/pictures/torvik-curves-inter-study.png \
  docs/pictures/torvik-update-version.png docs/pictures/torvik-update-download.png piston.png piston.xlsx out/piston.htm square.avi $MADE; do
  [ -f "$made" ] || fail "not made: $made"
done
while read -r made; do
  cmp -s "$made" "$src/$made" || fail "$made differs from the committed one"
done <<<"$MADE"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "every documented command exited 0 and made the committed files"
