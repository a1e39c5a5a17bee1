#!/bin/sh
# Runs a check of this folder as a user runs the program: without the tests' settings
# redirect, with a home of its own, twice in a row, so that the second run meets the
# settings the first one wrote (the machine settings are the build's own, beside lib/).
# usage: run-as-user.sh CHECK ARGUMENTS...
set -e
check="$1"
shift
home="$PWD/as-user-home-$(basename "$check" .sh)"
rm -rf "$home"
mkdir -p "$home"
for run in 1 2; do
  env -u TORVIK_CONFIG_HOME -u XDG_CONFIG_HOME HOME="$home" "$(dirname "$0")/$check" "$@" || {
    echo "$check failed on run $run without the settings redirect"; exit 1; }
done
test -f "$home/.config/torvik/user.ini" || { echo "$check: the runs wrote no settings in their home"; exit 1; }
