#!/bin/sh
# Files an open document holds are never replaced by what the user writes elsewhere: a design
# opened from its STEP file keeps it (directly and through a link); with two assemblies open,
# the properties text, an archive and a Velkora export written from one onto the other's
# assembly or results (directly or through links) are refused with a message; a trajectory
# exported onto links to its own assembly and results is refused; every file stays byte for
# byte.
# usage: check-addin-held-files.sh CADHOST LIBTORVIK ASSEMBLY STEP COMPUTE-SAVE-SCRIPT STEP-SCRIPT OTHER-SCRIPT
#        TRAJECTORY-SCRIPT
set -e
fail() { echo "$1"; shift; for f in "$@"; do [ -f "$f" ] && cat "$f"; done; exit 1; }
rm -rf held-files && mkdir held-files && cd held-files
status=0

# The STEP design, alone in its folder and with an assembly file of its name beside it (the
# design then opens without a path of its own and still holds its file).
for step in step step-beside; do
  mkdir $step && cp "$4" $step/four-bar.step && ln -s four-bar.step $step/dessin.txt
  [ $step = step ] || cp "$3" $step/four-bar.tvkasm
  before=$(md5sum $step/four-bar.step)
  (cd $step && SCRATCH=$PWD QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar.step --script "$6" >out.txt 2>err.txt) ||
    status=$?
  [ "$status" = 0 ] || fail "$6 ended with $status:" $step/out.txt $step/err.txt
  [ "$before" = "$(md5sum $step/four-bar.step)" ] || fail "the STEP file changed ($step)"
  [ -L $step/dessin.txt ] || fail "the link to the STEP file is no longer a link ($step)"
  [ "$(grep -c "Impossible d'enregistrer le fichier .*/four-bar.step : c'est un fichier que l'assemblage ouvert utilise" $step/out.txt)" = 1 ] ||
    fail "the STEP file not refused ($step):" $step/out.txt $step/err.txt
  [ "$(grep -c "Impossible d'enregistrer le fichier .*/dessin.txt : c'est un fichier que l'assemblage ouvert utilise" $step/out.txt)" = 1 ] ||
    fail "the link to the STEP file not refused ($step):" $step/out.txt $step/err.txt
done

# Two assemblies, each computed and saved.
mkdir made && cp "$3" made/four-bar.tvkasm
(cd made && QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar.tvkasm --script "$5" >/dev/null 2>err.txt) || status=$?
[ "$status" = 0 ] || fail "$5 ended with $status:" made/err.txt
cp -r made A && cp -r made B
folder=$(cd B && ls -d \{*\})
[ "$(echo "$folder" | wc -w)" = 1 ] || fail "not one study folder after the save: $folder"
ln -s "$PWD/B/$folder/four-bar.trs" resultats-B.txt
ln -s "$PWD/B/$folder/four-bar.trs" resultats-B.zip
ln -s B/four-bar.tvkasm assemblage-B.tdf
before=$(md5sum B/four-bar.tvkasm "B/$folder/four-bar.trs" "B/$folder/four-bar.vsc")
SCRATCH=$PWD QT_QPA_PLATFORM=offscreen "$1" --addin "$2" --script "$7" >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "$7 ended with $status:" out.txt err.txt
[ "$before" = "$(md5sum B/four-bar.tvkasm "B/$folder/four-bar.trs" "B/$folder/four-bar.vsc")" ] ||
  fail "a file of the other assembly changed" out.txt
for l in resultats-B.txt resultats-B.zip assemblage-B.tdf; do [ -L "$l" ] || fail "$l is no longer a link"; done
for text in "B/four-bar.tvkasm : c'est le fichier de l'assemblage ouvert" \
            "resultats-B.txt : c'est un fichier des études de l'assemblage ouvert" \
            "resultats-B.zip : c'est un fichier des études de l'assemblage ouvert" \
            "assemblage-B.tdf : c'est le fichier de l'assemblage ouvert"; do
  [ "$(grep -c "Impossible d'enregistrer le fichier .*$text" out.txt)" = 1 ] || fail "not refused: $text" out.txt err.txt
done
# A trajectory exported onto links to the open assembly (".trj") and to its results (".xlsx").
cp -r made T
ln -s four-bar.tvkasm T/asm.trj
ln -s "$folder/four-bar.trs" T/resultats.xlsx
before=$(md5sum T/four-bar.tvkasm "T/$folder/four-bar.trs")
(cd T && SCRATCH=$PWD QT_QPA_PLATFORM=offscreen "$1" --addin "$2" ./four-bar.tvkasm --script "$8" >out.txt 2>err.txt) ||
  status=$?
[ "$status" = 0 ] || fail "$8 ended with $status:" T/out.txt T/err.txt
[ "$before" = "$(md5sum T/four-bar.tvkasm "T/$folder/four-bar.trs")" ] || fail "the trajectory replaced a held file" T/out.txt
for l in T/asm.trj T/resultats.xlsx; do [ -L "$l" ] || fail "$l is no longer a link"; done
for text in "asm.trj : c'est le fichier de l'assemblage ouvert" \
            "resultats.xlsx : c'est un fichier des études de l'assemblage ouvert"; do
  [ "$(grep -c "Impossible d'enregistrer le fichier .*$text" T/out.txt)" = 1 ] || fail "not refused: $text" T/out.txt T/err.txt
done
echo "held files ok"
