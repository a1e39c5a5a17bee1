#!/bin/sh
# Runs the CAD program with the add-in on a copy of the stored four-bar: the video script ends
# with exit 0 (the player closed after its compressor choice was cancelled, and the assembly
# saved afterwards); the file under a regular file is refused by a message
# naming it and the reason; the recorded file is Motion JPEG with one frame per position shown
# (the last position + 1), its sides multiples of 4; the recording kept when the player was
# closed, after the question, has as many frames; the recording abandoned wrote nothing.
# usage: check-addin-video.sh CADHOST LIBTORVIK ASSEMBLY SCRIPT
set -e
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
rm -rf video && mkdir -p video/video && cd video
cp "$3" ./four-bar-mechanism.tvkasm
status=0
QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar-mechanism.tvkasm --script "$4" >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "the video script ended with $status:" out.txt err.txt
[ -s saved.tvkasm ] || fail "the line after the player's closing did not run:" out.txt err.txt
grep -q "^message \"Torvik\" -> ok: Impossible d'écrire le fichier AVI « four-bar-mechanism.tvkasm/refused.avi » :$" out.txt ||
  fail "no message naming the refused file:" out.txt
grep -q "^  .*four-bar-mechanism.tvkasm/refused.avi.*(.*)\.$" out.txt || fail "no reason given:" out.txt
[ ! -e video/closed.avi ] || fail "the recording abandoned with the player wrote a file"
last=$(sed -n 's/^  QLabel 1301 "\([0-9]*\)"$/\1/p' last.txt)
[ -n "$last" ] || fail "no last position:" last.txt
probe=$(ffprobe -v error -select_streams v:0 -count_packets \
  -show_entries stream=codec_name,width,height,nb_read_packets -of default=noprint_wrappers=1 video/four-bar.avi) ||
  fail "ffprobe cannot read video/four-bar.avi"
value() { printf '%s\n' "$probe" | sed -n "s/^$1=//p"; }
[ "$(value codec_name)" = mjpeg ] || fail "not Motion JPEG: $probe"
[ "$(value nb_read_packets)" = $((last + 1)) ] || fail "not $((last + 1)) frames: $probe"
width=$(value width)
height=$(value height)
[ "$width" -gt 0 ] && [ $((width % 4)) = 0 ] && [ "$height" -gt 0 ] && [ $((height % 4)) = 0 ] ||
  fail "frame sides not positive multiples of 4: $probe"
grep -q '^message "Confirmation" -> yes: Enregistrer le fichier AVI ?$' out.txt ||
  fail "closing the recording player asked nothing:" out.txt
kept=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
  -of default=noprint_wrappers=1:nokey=1 video/kept.avi) || fail "ffprobe cannot read video/kept.avi"
[ "$kept" = $((last + 1)) ] || fail "the video kept at the player's closing has $kept frames, not $((last + 1))"
echo "video ok: $((last + 1)) frames of ${width}x$height"
