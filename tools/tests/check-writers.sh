#!/usr/bin/env bash
# Every program of bin/ that writes, run as on a disk that refuses its bytes, each time with an
# earlier target file present, in three ways:
# - zero: under a file-size limit of 0 (ulimit -f 0) with standard output to /dev/full;
# - full: a disk that fills once a few KB are written: a file-size limit of 4 KB (ulimit -f 4),
#   standard output to a file under the same limit. (A small tmpfs would need a mount, which
#   the test cannot count on; the limit refuses the write past 4 KB as a full disk does, the
#   reason aside.) A program whose files all fit may succeed, each file then as big as an
#   unconstrained run makes it;
# - readonly: its folders read-only (as user nobody when the test runs as root, whom no mode
#   stops); the rows that write only to standard output are left out.
# A refusing program must end with a failure status (not killed by SIGXFSZ, status 153), name
# its target (or standard output) and the system's reason on standard error, and leave every
# file of its folder as it was: the earlier target byte for byte, no partial file, no temporary,
# no file or folder it made for the target (a report's pictures, their empty folder).
#
# The table names the program, how it draws (offscreen, gl on an X display, none), the target
# whose earlier version must stay ("-": standard output only) and the arguments. "@LIB" stands
# for the build's lib folder. Rows run in folders of their own holding copies of the inputs.
#
# usage: check-writers.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -u
source_dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
mkdir -p "$3" && work=$(cd "$3" && pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${CHECK_WRITERS_UNDER_XVFB:-}" ] && command -v xvfb-run > /dev/null; then
  CHECK_WRITERS_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

# PROGRAM DISPLAY TARGET ARGUMENTS
read -r -d '' TABLE <<'EOF'
avi-demo                     offscreen out.avi                        --codec mjpeg --frames 5 out.avi
avi-demo                     offscreen picture.png                    --compressor-picture picture.png
cadhost                      offscreen four-bar.tvkasm                four-bar.tvkasm --script save.script
cadhost                      offscreen trees.txt                      four-bar.tvkasm --addin @LIB/libtorvik.so --script trees.script
cadhost                      offscreen copie.tvkasm                   four-bar.tvkasm --addin @LIB/libtorvik.so --script store.script
cadhost                      offscreen menus.txt                      --script menus.script
cadhost                      offscreen window.png                     four-bar.tvkasm --script capture.script
calc-demo                    offscreen grab.png                       --grab grab.png
curve-preview                offscreen preview.png                    --picture preview.png points.crb
curvano-demo                 offscreen render.png                     points.crb --render render.png
curvano-demo                 offscreen picture.png                    points.crb --picture picture.png
curvano-demo                 offscreen export.crb                     points.crb --export export.crb
curvano-demo                 offscreen export.xlsx                    points.crb --export export.xlsx
curvano-demo                 offscreen report.htm                     points.crb --report report.htm
lumetra-demo                 gl        gallery.png                    gallery.png
parlux                       offscreen picture.png                    --picture picture.png
rerero-demo                  offscreen shot.png                       graph.txt --screenshot shot.png
torvik-chart-picture         offscreen chart.png                      --picture chart.png points.crb
torvik-construct             none      -                              four-bar.tvkasm
torvik-mechanism-example     none      out.tvkasm                     four-bar.tvkasm out.tvkasm
torvik-study-dialog-pictures offscreen pictures/torvik-merge.png      pictures
torvik-toolbar-icons         offscreen pictures/toolbar-small.png     pictures
torvik-update-pictures       offscreen pictures/torvik-update-version.png pictures
tvkcadcheck                  none      four-bar.tvkasm                --write four-bar.tvkasm
tvkstepgen                   none      plates.step                    plates 2 plates.step
tvkstepgen                   none      external/four-bar.step         examples . .
tvkstepread                  none      -                              plate-two-holes.step
vorta-run                    none      results.csv                    four-bar.DAT --out results.csv
vorta-run                    none      -                              four-bar.DAT --out -
vorta-run                    none      study.vsc                      four-bar.DAT --write-study --study study.vsc
EOF

# The system's reasons for a write refused by the limit, by /dev/full, by the folder's mode.
REASONS='fichier trop volumineux|espace disque insuffisant|accès refusé'
# The full disk's size, in the 1024-byte blocks of ulimit -f.
FULL_DISK_KB=4

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"

# The inputs every row may read, and an earlier version of every target.
prepare() {
  local dir=$1 target=$2
  mkdir -p "$dir/pictures" "$dir/external"
  cp "$source_dir/examples/assemblies/four-bar.tvkasm" "$source_dir/examples/assemblies/slider-crank.tvkasm" "$source_dir/examples/graph/five-parts.txt" "$dir/"
  mv "$dir/five-parts.txt" "$dir/graph.txt"
  cp "$source_dir/examples/step/plate-two-holes.step" "$dir/"
  cp "$source_dir/examples/four-bar/four-bar.DAT" "$source_dir/examples/four-bar/four-bar.vsc" "$dir/"
  { printf '20020704\r\n1\r\n0\r\n200\r\n'; i=0; while [ $i -lt 200 ]; do printf '%d.5 %d.25\r\n' $i $i; i=$((i + 1)); done; } > "$dir/points.crb"
  printf 'save\n' > "$dir/save.script"
  printf 'trees trees.txt\n' > "$dir/trees.script"
  # A save under a new name, for which the add-in makes the study's new folder.
  printf 'menu Torvik>Ajout des composants>Construction automatique\nsave copie.tvkasm\n' > "$dir/store.script"
  printf 'menus menus.txt\n' > "$dir/menus.script"
  printf 'capture-window window.png\n' > "$dir/capture.script"
  # The earlier files: what a previous run left, here a few bytes of their own.
  for earlier in out.avi picture.png trees.txt menus.txt window.png grab.png render.png export.crb export.xlsx \
                 report.htm gallery.png shot.png chart.png out.tvkasm copie.tvkasm results.csv study.vsc preview.png plates.step \
                 external/four-bar.step four-bar.log \
                 pictures/torvik-merge.png pictures/torvik-password.png pictures/torvik-unlock.png \
                 pictures/toolbar-small.png pictures/toolbar-large.png \
                 pictures/torvik-update-version.png pictures/torvik-update-download.png; do
    [ -e "$dir/$earlier" ] || printf 'the earlier %s\n' "$earlier" > "$dir/$earlier"
  done
  [ "$target" = - ] || [ -e "$dir/$target" ] || fail "the table's target $target is not prepared"
}

# Every file of the row's folder with its checksum (the settings folder aside).
snapshot() { (cd "$1" && find . -path ./config -prune -o -type f -print0 | sort -z | xargs -0 md5sum); }
# Every file of the row's folder with its size.
sizes() { (cd "$1" && find . -path ./config -prune -o -type f -printf '%p %s\n' | sort); }
# Every folder of the row's folder.
folders() { (cd "$1" && find . -path ./config -prune -o -type d -print | sort); }

# Runs the row's program in its folder $dir, as the variant says; sets $status and $message.
run_row() {
  local variant=$1 limit=unlimited out=/dev/null
  local -a words environment=(env) user=()
  read -r -a words <<< "${arguments//@LIB/$build/lib}"
  if [ "$display" = gl ]; then environment+=(-u QT_QPA_PLATFORM); else environment+=(QT_QPA_PLATFORM=offscreen); fi
  environment+=("TORVIK_CONFIG_HOME=$dir/config" "XDG_RUNTIME_DIR=$work/runtime")
  case $variant in
    zero) limit=0 out=/dev/full ;;
    full) limit=$FULL_DISK_KB out=$work/stdout-$row ;;
    reference) out=$work/stdout-$row-reference ;;
    readonly)
      mkdir -p "$dir/config"
      if [ "$(id -u)" = 0 ]; then
        chown -R nobody "$dir/config" "$work/runtime"
        user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
        # The X display's cookie, which only its owner reads, handed to nobody.
        if [ -n "${XAUTHORITY:-}" ] && [ -r "$XAUTHORITY" ]; then
          install -m 644 "$XAUTHORITY" "$work/runtime/Xauthority"
          environment+=("XAUTHORITY=$work/runtime/Xauthority")
        fi
      fi
      find "$dir" -path "$dir/config" -prune -o -type d -exec chmod a-w {} + ;;
  esac
  rm -f "$out.tmp"
  # Standard error through a pipe, which no file-size limit touches.
  message=$(cd "$dir" && "${user[@]}" "${environment[@]}" timeout -k 5 120 \
              sh -c 'ulimit -f "$1"; shift; exec "$@" > "$0"' "$out" "$limit" "$build/bin/$program" "${words[@]}" \
              2>&1 < /dev/null)
  status=$?
  if [ "$variant" = readonly ]; then
    find "$dir" -path "$dir/config" -prune -o -type d -exec chmod u+w {} +
    [ "$(id -u)" = 0 ] && chown -R root "$work/runtime"
  fi
  return 0
}

# The checks of a refusal: a failure status, the target and a reason named.
refused() {
  local what=$1 name=$2
  if [ "$status" -eq 0 ]; then
    fail "$what: exit 0 although nothing could be written"
  elif [ "$status" -eq 153 ]; then
    fail "$what: killed by SIGXFSZ"
  elif [ "$status" -ge 124 ]; then
    fail "$what: exit status $status (timeout or signal)"
  fi
  grep -qF "$name" <<< "$message" || fail "$what: the message does not name $name"
  grep -qE "$REASONS" <<< "$message" || fail "$what: the message gives no reason"
}

row=0
while read -r program display target arguments; do
  [ -n "$program" ] || continue
  row=$((row + 1))
  if [ ! -x "$build/bin/$program" ]; then
    fail "$program is not built"
    continue
  fi
  if [ "$display" = gl ] && [ -z "${DISPLAY:-}" ]; then
    echo "skipped: $program $arguments (no X display)"
    continue
  fi
  name=$([ "$target" = - ] && echo "standard output" || basename "$target")
  # What an unconstrained run writes: the sizes a complete file has.
  dir="$work/$row-$program-reference"
  prepare "$dir" "$target"
  run_row reference
  [ "$status" -eq 0 ] || fail "$program $arguments: exit $status unconstrained: $message"
  complete=$(sizes "$dir")
  complete_out=$(stat -c %s "$work/stdout-$row-reference")
  for variant in zero full readonly; do
    [ "$variant" = readonly ] && [ "$target" = - ] && continue
    failed_before=$failures
    dir="$work/$row-$program-$variant"
    prepare "$dir" "$target"
    before=$(snapshot "$dir")
    folders_before=$(folders "$dir")
    run_row "$variant"
    what="$program $arguments ($variant)"
    after=$(snapshot "$dir")
    if [ "$status" -ne 0 ] && [ "$(folders "$dir")" != "$folders_before" ]; then
      fail "$what: refused, its folders changed: $(diff <(echo "$folders_before") <(folders "$dir") | grep '^[<>]' | tr '\n' ' ')"
    fi
    if [ "$variant" = full ] && [ "$status" -eq 0 ]; then
      # Everything fitted: every file as an unconstrained run makes it, standard output too.
      [ "$(sizes "$dir")" = "$complete" ] || fail "$what: exit 0 with files unlike an unconstrained run's"
      [ "$(stat -c %s "$work/stdout-$row")" = "$complete_out" ] || fail "$what: exit 0 with a short standard output"
    elif [ "$variant" = full ]; then
      refused "$what" "$name"
      # Each file as it was or whole: one that fitted may have been written before another did not.
      declare -A was=() whole=()
      while read -r sum file; do was[$file]=$sum; done <<< "$before"
      while read -r file size; do whole[$file]=$size; done <<< "$complete"
      while read -r sum file; do
        # A file that was not there is one the refused writer made for its target: it goes.
        [ -n "${was[$file]:-}" ] || fail "$what: $file left by a refused write"
        [ "${was[$file]:-}" = "$sum" ] || [ "${whole[$file]:-}" = "$(stat -c %s "$dir/$file")" ] ||
          fail "$what: $file neither as it was nor whole"
        unset "was[$file]"
      done <<< "$after"
      [ "${#was[@]}" = 0 ] || fail "$what: files gone: ${!was[*]}"
    else
      refused "$what" "$name"
      [ "$before" = "$after" ] || fail "$what: the folder changed: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | tr '\n' ' ')"
    fi
    [ "$failures" -eq "$failed_before" ] || echo "  its message: $message"
  done
done <<< "$TABLE"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "every writer refused and kept the earlier files"
