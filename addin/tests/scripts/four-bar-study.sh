# Sourced by the checks that run the CAD program with the add-in on a copy of the stored
# four-bar and a study of the example's: failing with the files that tell why, and the copy made.
# fail MESSAGE FILE...: the message and the files that exist, then exit 1.
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
# What a check adds after each run (a script sets its own after sourcing this file).
check_run() { :; }
# run CADHOST LIBTORVIK SCRIPT: the script on the copy, its outputs in out.txt and err.txt.
run() {
  status=0
  QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar-mechanism.tvkasm --script "$3" >out.txt 2>err.txt || status=$?
  [ "$status" = 0 ] || fail "$3 ended with $status:" out.txt err.txt
  check_run "$3"
}
# four_bar_with_study FOLDER CADHOST LIBTORVIK ASSEMBLY STUDY PREPARE-SCRIPT: FOLDER made anew
# and entered, the assembly copied into it and opened once by PREPARE-SCRIPT (which makes the
# study's folder), then the study alone in that folder: the conditions the first opening wrote
# would take its place.
four_bar_with_study() {
  rm -rf "$1" && mkdir "$1" && cd "$1"
  cp "$4" ./four-bar-mechanism.tvkasm
  run "$2" "$3" "$6"
  folder=$(ls -d ./\{*\} 2>/dev/null)
  [ "$(echo "$folder" | wc -w)" = 1 ] || fail "not one study folder: $folder"
  rm -f "$folder"/*
  cp "$5" "$folder/four-bar-mechanism.vsc"
}
