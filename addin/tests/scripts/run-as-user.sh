#!/bin/sh
# Runs a check of this folder as a user runs the program: without the tests' settings
# redirect, with a home of its own, twice in a row, so that the second run meets the
# settings the first one wrote (the machine settings are the build's own, beside lib/). The
# check runs in a folder of its own, apart from the same check run with the redirect.
# usage: run-as-user.sh CHECK ARGUMENTS...
set -e
scripts=$(cd "$(dirname "$0")" && pwd)
check="$1"
shift
work="$PWD/as-user-$(basename "$check" .sh)"
rm -rf "$work"
mkdir -p "$work/home"
cd "$work"
for run in 1 2; do
  env -u TORVIK_CONFIG_HOME -u XDG_CONFIG_HOME HOME="$work/home" "$scripts/$check" "$@" || {
    echo "$check failed on run $run without the settings redirect"; exit 1; }
done
test -f "$work/home/.config/torvik/user.ini" || { echo "$check: the runs wrote no settings in their home"; exit 1; }
