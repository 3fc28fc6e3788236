#!/usr/bin/env bash
# Benchmark (not a test): reading an MCS flash image into its bytes, side by
# side in one run on the same file: `objcopy -I ihex -O binary` (binutils)
# and CHXR5MCSfile opening, checking and extracting it (the library's Google
# benchmark BM_MCSOpenAndExtract). For each size the image is made from
# random bytes by objcopy itself (16-byte records, segment and linear address
# records); objcopy's output is compared with those bytes, and the library's
# benchmark checks it extracts every byte. Prints wall time and peak resident
# memory of each reader (the median of the runs; peak from /usr/bin/time for
# objcopy, from the benchmark's own peak reading for the library, the binary's
# start-up memory included).
#   ./scripts/bench_mcsfile.sh [data MiB per image..., default 32 90]
# BENCH_RUNS runs each reader that many times (default 3), alternating.
# BENCH_COMPARE=<zokhxr5_tests_bench of another build> runs that build's
# library beside them on the same files (e.g. the one before a change).
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(32 90)
runs=${BENCH_RUNS:-3}
build=${BUILD_DIR:-build}
for tool in objcopy /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "bench_mcsfile.sh: $tool missing (scripts/setup.sh bench installs it)" >&2; exit 1; }
done
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target zokhxr5_tests_bench >/dev/null
bench=$(readlink -f "$build/bin/zokhxr5_tests_bench")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# library <benchmark binary> <name>: one run of its BM_MCSOpenAndExtract on
# the image, its time and peak noted in $work/<name>.time and .peak.
library() {
  ZOK_MCS_BENCH_IMAGE="$work/image.mcs" ZOK_MCS_BENCH_BYTES="$bytes" "$1" \
    --benchmark_filter='^BM_MCSOpenAndExtract/' --benchmark_format=json >"$work/$2.json" 2>/dev/null
  python3 - "$work/$2.json" "$work/$2" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
if b.get("error_occurred"):
    sys.exit("bench_mcsfile.sh: the library's benchmark failed: " + b.get("error_message", "?"))
with open(sys.argv[2] + ".time", "a") as t:
    print(b["real_time"] / 1000.0, file=t)
with open(sys.argv[2] + ".peak", "a") as p:
    print(round(b["peak_rss_MiB"]), file=p)
PY
}

printf '%-9s %-9s %-9s %-28s %9s %12s\n' data file lines reader time peak
for mib in "${sizes[@]}"; do
  bytes=$((mib << 20))
  head -c "$bytes" /dev/urandom >"$work/data.bin"
  objcopy -I binary -O ihex "$work/data.bin" "$work/image.mcs"
  rm -f "$work"/obj.* "$work"/lib.* "$work"/cmp.*
  for ((r = 0; r < runs; r++)); do
    /usr/bin/time -f '%e %M' -o "$work/t" objcopy -I ihex -O binary "$work/image.mcs" "$work/out.bin"
    read -r secs kib <"$work/t"
    echo "$secs" >>"$work/obj.time"
    echo "$((kib / 1024))" >>"$work/obj.peak"
    cmp -s "$work/out.bin" "$work/data.bin" || { echo "bench_mcsfile.sh: objcopy's output differs" >&2; exit 1; }
    rm -f "$work/out.bin"
    library "$bench" lib
    [[ -z ${BENCH_COMPARE:-} ]] || library "$BENCH_COMPARE" cmp
  done
  file_mib=$(( $(stat -c %s "$work/image.mcs") >> 20 ))
  lines=$(wc -l <"$work/image.mcs")
  printf '%-9s %-9s %-9s %-28s %8.2fs %8s MiB\n' "$mib MiB" "$file_mib MiB" "$lines" \
    "objcopy -I ihex -O binary" "$(median <"$work/obj.time")" "$(median <"$work/obj.peak")"
  printf '%-9s %-9s %-9s %-28s %8.2fs %8s MiB\n' "" "" "" "CHXR5MCSfile open+extract" \
    "$(median <"$work/lib.time")" "$(median <"$work/lib.peak")"
  [[ -z ${BENCH_COMPARE:-} ]] || printf '%-9s %-9s %-9s %-28s %8.2fs %8s MiB\n' "" "" "" "  the same, BENCH_COMPARE" \
    "$(median <"$work/cmp.time")" "$(median <"$work/cmp.peak")"
done
