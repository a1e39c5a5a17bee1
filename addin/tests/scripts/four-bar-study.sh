# Sourced by the checks that run the CAD program with the add-in on a copy of the stored
# four-bar and a study of the example's: the runs of cadhost-run.sh, and the copy made.
. "$(dirname "$0")/cadhost-run.sh"
assembly=four-bar-mechanism.tvkasm
# four_bar_with_study FOLDER CADHOST LIBTORVIK ASSEMBLY STUDY PREPARE-SCRIPT: FOLDER made anew
# and entered, the assembly copied into it and opened once by PREPARE-SCRIPT (which makes the
# study's folder and saves the assembly with it), then the study alone in that folder: the conditions the first opening wrote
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
