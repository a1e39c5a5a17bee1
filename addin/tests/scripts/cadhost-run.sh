# Sourced by the checks that run the CAD program with the add-in on a copy of an assembly in
# the current folder (named by $assembly): failing with the files that tell why, and the runs.
# fail MESSAGE FILE...: the message and the files that exist, then exit 1.
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
# What a check adds after each run (a script sets its own after sourcing this file).
check_run() { :; }
# run CADHOST LIBTORVIK SCRIPT: the script on the copy, its outputs in out.txt and err.txt.
run() {
  status=0
  QT_QPA_PLATFORM=offscreen "$1" --addin "$2" "./$assembly" --script "$3" >out.txt 2>err.txt || status=$?
  [ "$status" = 0 ] || fail "$3 ended with $status:" out.txt err.txt
  check_run "$3"
}
