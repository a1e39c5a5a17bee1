# Sourced by the save-as checks, whose first four arguments are CADHOST LIBTORVIK ASSEMBLY
# COMPUTE-SAVE-SCRIPT: makes the folder named by $folder afresh and goes into it, then runs the
# CAD program with the add-in on a copy of the four-bar there, built, computed and saved.
# fail MESSAGE FILE...: the message and the files that exist, then exit 1.
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
# run CADHOST LIBTORVIK ASSEMBLY SCRIPT: the script on that assembly, its errors in err.txt.
run() {
  status=0
  QT_QPA_PLATFORM=offscreen "$1" --addin "$2" "$3" --script "$4" >/dev/null 2>err.txt || status=$?
  [ "$status" = 0 ] || fail "$4 ended with $status:" err.txt
}
rm -rf "$folder" && mkdir "$folder" && cd "$folder"
cp "$3" ./four-bar.tvkasm
run "$1" "$2" ./four-bar.tvkasm "$4"
