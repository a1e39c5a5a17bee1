#!/usr/bin/env bash
# Parlux's reading by two builds side by side: each workbook of a folder read by both builds'
# `parlux_bench --read=FILE`, alternately, each run a fresh process under /usr/bin/time -v.
# usage: compare_parlux.sh BEFORE_BENCH AFTER_BENCH FOLDER [ROUNDS] [CORES]
# Prints, per workbook, the median elapsed time in ms (fastest-slowest), the largest peak
# resident size and the exit status of each build, and after/before of the medians; then the
# load average before and after the sitting.
set -euo pipefail
before=$1 after=$2 folder=$3 rounds=${4:-5} cores=${5:-6,7}

# One run: elapsed ms, peak kB and exit status, on one line.
run() {
  local out start end peak status
  out=$(mktemp)
  start=$(date +%s%N)
  taskset -c "$cores" /usr/bin/time -v "$1" --read="$2" >/dev/null 2>"$out" || true
  end=$(date +%s%N)
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$out")
  status=$(sed -n 's/.*Exit status: //p' "$out")
  rm -f "$out"
  echo "$(((end - start) / 1000000)) $peak $status"
}

# The median, fastest and slowest of the times given, as "median (fastest-slowest)".
summary() {
  sort -n | awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2;
    printf "%d (%d-%d)", m, t[1], t[NR] }'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '| workbook | before | after | after/before |\n|---|---|---|---|\n'
for file in "$folder"/*; do
  a=() b=()
  for ((i = 0; i < rounds; ++i)); do
    a+=("$(run "$before" "$file")")
    b+=("$(run "$after" "$file")")
  done
  line() {
    printf '%s\n' "$@" | awk '{ print $1 }' | summary
    printf ', %d MB, exit %s' "$(printf '%s\n' "$@" | awk '{ if ($2 > p) p = $2 } END { print int(p / 1024 + 0.5) }')" \
      "$(printf '%s\n' "$@" | awk '{ print $3 }' | sort -u | paste -sd/)"
  }
  ma=$(printf '%s\n' "${a[@]}" | awk '{ print $1 }' | summary | cut -d' ' -f1)
  mb=$(printf '%s\n' "${b[@]}" | awk '{ print $1 }' | summary | cut -d' ' -f1)
  printf '| `%s` | %s | %s | %s |\n' "$(basename "$file")" "$(line "${a[@]}")" "$(line "${b[@]}")" \
    "$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf "%.2f", (a > 0 ? b / a : 0) }')"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
