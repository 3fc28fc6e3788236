#!/usr/bin/env bash
# Builds every fuzz target of the tree (each foo_fuzz.cpp becomes the libFuzzer
# executable foo_fuzz) with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of its own, and runs each one
# for a bounded time. Fails when a target crashes, leaks, trips a sanitizer or
# hangs on one input.
#
#   scripts/fuzz.sh [seconds per target, default 10] [target...]
#
# Seeds: the files of foo_fuzz_corpus/ beside foo_fuzz.cpp, when it exists.
# What libFuzzer finds is kept in $FUZZ_BUILD_DIR/corpus/foo_fuzz for the next
# run; a failing input is saved in $FUZZ_BUILD_DIR/artifacts and named in the
# output, and `build-fuzz/bin/foo_fuzz <that file>` replays it.
# FUZZ_BUILD_DIR (default build-fuzz) moves the build folder, FUZZ_ARGS adds
# libFuzzer options to every run, FUZZ_OPT (default -O1) is the build's
# optimisation: -O0 builds in about half the time and runs inputs more
# slowly, which pays for runs of a few seconds (scripts/test.sh uses it); a
# change of it builds the folder anew.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
build=${FUZZ_BUILD_DIR:-build-fuzz}

# Every fuzz source of the tree, build folders left out.
declare -A source_of
while IFS= read -r f; do
  source_of[$(basename "$f" .cpp)]=$f
done < <(find libzokhxr5 apps platform -name '*_fuzz.cpp' -not -path '*/build*' 2>/dev/null | sort)
if [[ $# -gt 0 ]]; then
  targets=("$@")
else
  mapfile -t targets < <(printf '%s\n' "${!source_of[@]}" | sort)
fi
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz: no *_fuzz.cpp in the tree"
  exit 0
fi
for t in "${targets[@]}"; do
  [[ -n "${source_of[$t]:-}" ]] || { echo "fuzz: no source for target $t" >&2; exit 2; }
done

start=$SECONDS
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DZOK_FUZZ=ON -DZOK_FUZZ_OPT="${FUZZ_OPT:--O1}" \
  -DZOK_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
echo "fuzz: ${#targets[@]} targets built in $((SECONDS - start)) s"
start=$SECONDS

mkdir -p "$build/artifacts" "$build/logs"
failed=()
for t in "${targets[@]}"; do
  seeds=()
  seed_dir="$(dirname "${source_of[$t]}")/${t}_corpus"
  [[ -d "$seed_dir" ]] && seeds=("$seed_dir")
  mkdir -p "$build/corpus/$t"
  log="$build/logs/$t.log"
  # New inputs go to the first folder only, so the committed seeds stay as they are.
  if "$build/bin/$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t-" ${FUZZ_ARGS:-} "$build/corpus/$t" "${seeds[@]}" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz: $t clean, ${runs:-?} inputs in ${seconds} s, corpus $(ls "$build/corpus/$t" | wc -l) files"
  else
    echo "fuzz: $t FAILED (log $log):"
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written|artifact_prefix' "$log" | head -20 | sed 's/^/  /'
    failed+=("$t")
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets clean in $((SECONDS - start)) s"
