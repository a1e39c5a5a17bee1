#!/usr/bin/env bash
# Every program of the build's bin/ behaves like a Linux program: --help prints its usage and
# exits 0 (and exits non-zero, naming standard output on standard error, when its standard
# output takes nothing: /dev/full), and an input file that is missing, a directory, empty or
# random bytes is refused with a message on standard error and a non-zero exit, within
# seconds, never by a crash (signal, sanitiser report) and never by echoing raw bytes (the
# message is printable UTF-8 of bounded length).
#
# The table below names each program and how it takes an input file: "@NAME.EXT" stands for
# the file under test, "%" for a scratch output path; a program with no input file has "-" and
# is run with --help only. A program of bin/ the table does not name fails the test, so that
# every new program gets its row. Test executables, their helpers and benchmarks, named with an
# underscore (*_tests, *_bench, tvk_argv_dump), are left to CTest, but for the test programs'
# --help onto a full standard output (their entry point checks it as the programs do). "gl"
# programs draw with OpenGL and run on an X display (the script runs itself under xvfb-run when
# there is none); the others run with Qt's offscreen platform. Rows run three at a time.
#
# usage: program_inputs.sh BUILD_DIR WORK_DIR
set -u
build=$(cd "$1" && pwd)
work=$2

if [ -z "${DISPLAY:-}" ] && [ -z "${PROGRAM_INPUTS_UNDER_XVFB:-}" ] && command -v xvfb-run > /dev/null; then
  PROGRAM_INPUTS_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

# PROGRAM DISPLAY ARGUMENTS (one row per way of taking an input file)
read -r -d '' TABLE <<'EOF'
avi-demo                     offscreen  --sound @sound.wav %.avi
cadhost                      gl         --script @script.txt
cadhost                      gl         @four-bar.tvkasm
calc-demo                    offscreen  --run --study @study.vsc
curvano-demo                 offscreen  @curve.crb --render %.png
curve-preview                offscreen  -
lumetra-demo                 gl         -
picture-gallery              offscreen  -
parlux                       offscreen  --picture %.png @book.ods
parlux                       offscreen  --picture %.png @book.xlsx
parlux                       offscreen  --picture %.png @book.xls
parlux                       offscreen  --picture %.png @mesures.csv
parlux-xls-reader            none       @book.xls Feuil1
rerero-demo                  offscreen  @graph.txt --screenshot %.png
torvik-chart-picture         offscreen  --picture %.png @curve.crb
torvik-construct             none       @four-bar.tvkasm
torvik-demo                  none       -
torvik-mechanism-example     none       @four-bar.tvkasm %.tvkasm
torvik-study-dialog-pictures offscreen  -
torvik-toolbar-icons         offscreen  -
torvik-update-pictures       offscreen  -
tvkcadcheck                  none       @four-bar.tvkasm
tvkcadcheck                  none       @four-bar.step
tvkstepgen                   none       -
tvkstepread                  none       @four-bar.step
vorta-run                    none       @mechanism.dat
EOF

# Failures are lines of $work/failures (rows run side by side write there).
fail() { echo "FAIL: $*" >> "$work/failures"; }

rm -rf "$work"
mkdir -p "$work/runtime"
: > "$work/failures"
chmod 700 "$work/runtime"

# Every program of bin/ has a row.
for program in "$build"/bin/*; do
  name=$(basename "$program")
  case "$name" in *_*) continue ;; esac
  [ -x "$program" ] && [ -f "$program" ] || continue
  grep -q "^$name " <<< "$TABLE" || fail "$name is in bin/ but not in the table of program_inputs.sh"
  grep -qF "| \`$name\` |" "$(dirname "$0")/../../docs/programs.md" || fail "$name is in bin/ but not in docs/programs.md"
done

# Runs PROGRAM with its arguments under the row's display; the exit status in $status, the
# outputs in $out (or $run_output when set: /dev/full) and $err.
run() {
  local display=$1
  shift
  local -a environment=(env)
  if [ "$display" = gl ]; then environment+=(-u QT_QPA_PLATFORM); else environment+=(QT_QPA_PLATFORM=offscreen); fi
  environment+=("TORVIK_CONFIG_HOME=$row_dir/config" "XDG_RUNTIME_DIR=$work/runtime")
  (cd "$row_dir" && timeout -k 5 30 "${environment[@]}" "$@" > "${run_output:-$out}" 2> "$err" < /dev/null)
  status=$?
}

# Lines Qt's platforms write whatever the program does: they are not the program's message.
PLATFORM_NOISE='^(QStandardPaths: |This plugin does not support )'

# True when the file holds a sanitiser report.
sanitiser_report() { grep -qE 'ERROR: (Address|Leak|Memory|Thread)Sanitizer|runtime error:' "$1"; }

# True when the file is printable UTF-8 text (no control character but line end and tab).
printable() {
  perl -e 'local $/; my $t = <STDIN>; utf8::decode($t) or exit 1;
           exit($t =~ /[\x00-\x08\x0b-\x1f\x7f-\x9f\x{fffd}]/ ? 1 : 0)' < "$1"
}

# Checks that NAME's --help onto a standard output that takes nothing fails with a message on
# standard error naming it: a usage never written is no success.
check_help_to_full_output() {
  local name=$1 display=$2
  run_output=/dev/full run "$display" "$build/bin/$name" --help
  if [ "$status" -eq 0 ]; then
    fail "$name --help > /dev/full exits 0"
  elif [ "$status" -gt 128 ] || sanitiser_report "$err"; then
    fail "$name --help > /dev/full exits $status: $(head -c 300 "$err")"
  elif ! grep -q 'standard output' "$err"; then
    fail "$name --help > /dev/full exits $status without naming standard output: $(head -c 300 "$err")"
  fi
}

# Checks one row of the table: NAME DISPLAY ARGUMENTS.
check_row() {
  local name=$1 display=$2 arguments=$3 row_dir=$4
  local program="$build/bin/$name" out="$row_dir/out" err="$row_dir/err" status kind case_dir input what
  mkdir -p "$row_dir"

  run "$display" "$program" --help
  if [ "$status" -ne 0 ]; then
    fail "$name --help exits $status: $(head -c 300 "$err")"
  elif ! grep -qi 'usage' "$out"; then
    fail "$name --help prints no usage on standard output"
  fi
  check_help_to_full_output "$name" "$display"

  [ "$arguments" = - ] && return
  for kind in missing directory empty random; do
    case_dir="$row_dir/$kind"
    mkdir -p "$case_dir"
    local -a args=()
    for argument in $arguments; do
      case "$argument" in
        @*)
          input="$case_dir/${argument#@}"
          case "$kind" in
            directory) mkdir "$input" ;;
            empty) : > "$input" ;;
            random) perl -e 'srand(68); print map { chr int rand 256 } 1 .. 4096' > "$input" ;;
          esac
          args+=("$input")
          ;;
        %*) args+=("$case_dir/output${argument#%}") ;;
        *) args+=("$argument") ;;
      esac
    done
    run "$display" "$program" "${args[@]}"
    what="$name $arguments ($kind input)"
    if [ "$status" -eq 0 ]; then
      fail "$what exits 0"
    elif [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
      fail "$what does not finish within 30 s"
    elif [ "$status" -gt 128 ]; then
      fail "$what is killed by signal $((status - 128))"
    fi
    if sanitiser_report "$err"; then
      fail "$what: sanitiser report: $(grep -m1 -E 'ERROR|runtime error' "$err")"
    elif ! grep -vE "$PLATFORM_NOISE" "$err" | grep -q '[^[:space:]]'; then
      fail "$what exits $status without a message on standard error"
    elif ! printable "$err" || [ "$(wc -c < "$err")" -gt 4000 ]; then
      fail "$what: the message is not bounded printable text: $(head -c 200 "$err" | od -c | head -5)"
    fi
  done
}

# The rows run three at a time.
row=0
while read -r name display arguments; do
  [ -n "$name" ] && [ -x "$build/bin/$name" ] || continue  # not built in this build
  row=$((row + 1))
  check_row "$name" "$display" "$arguments" "$work/$row-$name" &
  while [ "$(jobs -rp | wc -l)" -ge 3 ]; do wait -n; done
done <<< "$TABLE"
# The test programs' --help onto a full standard output, three at a time too.
for program in "$build"/bin/*_tests "$build"/bin/stavelo_video_memcheck; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  row=$((row + 1))
  row_dir="$work/$row-$name"
  mkdir -p "$row_dir"
  out="$row_dir/out" err="$row_dir/err" check_help_to_full_output "$name" offscreen &
  while [ "$(jobs -rp | wc -l)" -ge 3 ]; do wait -n; done
done
wait

if [ -s "$work/failures" ]; then
  cat "$work/failures"
  echo "$(wc -l < "$work/failures") failures"
  exit 1
fi
echo "every program answers --help and refuses missing, directory, empty and random input files"
