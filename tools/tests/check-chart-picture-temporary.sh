#!/usr/bin/env bash
# torvik-chart-picture's settings file in the temporary folder: a link standing where the file
# might be made, put there by another user of the folder, is never followed, and the file it
# names stays as it was. usage: check-chart-picture-temporary.sh SOURCE BUILD WORK
set -euo pipefail
source_dir=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work/tmp"
cd "$work"
printf 'kept\n' > victim
# The link at the name the program's own process number would give, made just before the
# program starts in that process.
TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen bash -c \
  'ln -s "$1" "$TMPDIR/torvik-chart-picture-$$.ini"; exec "$2" --factor 2=0.1 --picture chart.png "$3"' \
  link "$work/victim" "$build/bin/torvik-chart-picture" "$source_dir/examples/curves/piston-position.crb"
if [ "$(cat victim)" != kept ]; then
  echo "the file a link named was written through it" >&2
  exit 1
fi
[ -s chart.png ] || { echo "no picture" >&2; exit 1; }
echo "chart picture temporary ok"
