#!/usr/bin/env bash
# Times the solver's step and position cases of two vorta64_bench programs side by side in one
# sitting: the runs alternate between the two builds, each pinned to the same cores, and the
# fastest time of each case in each build is kept. Prints both and their ratio (new / old).
#
# usage: bench/compare_vorta64.sh OLD_BENCH NEW_BENCH [ROUNDS] [CORES]
#   OLD_BENCH, NEW_BENCH  the two vorta64_bench programs (Release builds)
#   ROUNDS                alternations (default 5)
#   CORES                 taskset core list (default 6,7)
set -euo pipefail
old=${1:?old vorta64_bench}
new=${2:?new vorta64_bench}
rounds=${3:-5}
cores=${4:-6,7}
filter='BM_RungeKuttaStep|BM_SevenBodyStep|BM_FourBarTurn/kinematic'
results=$(mktemp)
run=$(mktemp)
trap 'rm -f "$results" "$run"' EXIT

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 1; i <= rounds; ++i)); do
  for side in old new; do
    program=$old
    [[ $side == new ]] && program=$new
    # CSV rows: name,iterations,real_time,cpu_time,time_unit,...
    taskset -c "$cores" "$program" --benchmark_filter="$filter" --benchmark_min_time=0.5 \
        --benchmark_out="$run" --benchmark_out_format=csv >/dev/null 2>&1
    awk -F, -v side="$side" '$1 ~ /^"BM_/ { gsub(/"/, "", $1); print side, $1, $3 }' "$run" >>"$results"
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
awk '
  { key = $2; t = $3 + 0
    if ($1 == "old" && (!(key in o) || t < o[key])) o[key] = t
    if ($1 == "new" && (!(key in n) || t < n[key])) n[key] = t
    if (!(key in seen)) { seen[key] = 1; order[++k] = key } }
  END {
    printf "%-36s %12s %12s %8s\n", "case (fastest, ns)", "old", "new", "new/old"
    for (i = 1; i <= k; ++i) {
      key = order[i]
      printf "%-36s %12.0f %12.0f %8.3f\n", key, o[key], n[key], n[key] / o[key]
    }
  }' "$results"
