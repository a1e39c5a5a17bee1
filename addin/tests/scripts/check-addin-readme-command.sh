#!/bin/sh
# Runs the README's command, the CAD program with the add-in and a STEP file named on the
# command line without a script, as a user does: the window closed after the files opened
# (TVK_CADHOST_QUIT_AFTER_MS). Checks:
# - the four-bar's STEP file opens (exit 0, nothing on standard error), under a name with
#   accents and spaces and with an extension in capitals too, and two files at once (cadhost says nothing: Qt's own
#   notices aside, no line of its own on standard error);
# - a STEP file refused before the window opens says why in French, naming the file (exit 1):
#   not STEP, truncated, empty, missing.
# usage: check-addin-readme-command.sh CADHOST LIBTORVIK STEPFILE
set -e
cadhost=$1 addin=$2 step=$3
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
rm -rf readme-command && mkdir readme-command && cd readme-command
cp "$step" ./my-design.step
cp "$step" "./Bâti de presse é.STP"
# opens FILE...: the README's command on the files ends in success, silent.
opens() {
  status=0
  TVK_CADHOST_QUIT_AFTER_MS=200 QT_QPA_PLATFORM=offscreen "$cadhost" --addin "$addin" "$@" >out.txt 2>err.txt || status=$?
  [ "$status" = 0 ] || fail "$1 ended with $status:" err.txt out.txt
  ! grep -q "^cadhost" err.txt || fail "$1 said:" err.txt
}
opens ./my-design.step
opens "./Bâti de presse é.STP"
opens ./my-design.step "./Bâti de presse é.STP"
# refused FILE TEXT: the command ends with 1 and says TEXT about FILE.
refused() {
  status=0
  TVK_CADHOST_QUIT_AFTER_MS=200 QT_QPA_PLATFORM=offscreen "$cadhost" --addin "$addin" "$1" >out.txt 2>err.txt || status=$?
  [ "$status" = 1 ] || fail "$1 ended with $status:" err.txt out.txt
  grep -qF "cadhost: $1: $2" err.txt || fail "$1 refused otherwise than with « $2 »:" err.txt
}
printf '{"format": "tvkasm"}\n' >not-step.step
refused ./not-step.step "pas un fichier STEP (il ne commence pas par ISO-10303-21;)"
head -c 2000 my-design.step >truncated.stp
refused ./truncated.stp "tronqué : il ne finit pas par END-ISO-10303-21;"
: >empty.step
refused ./empty.step "fichier vide"
refused ./missing.step "fichier introuvable"
echo "the README's command opens STEP files ok"
