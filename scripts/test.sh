#!/usr/bin/env bash
# Sets up the machine (scripts/setup.sh: every package the tests use), builds
# everything and runs every test.
# Tests that need root or network namespaces skip themselves elsewhere.
# Every stage runs even when an earlier one failed (a stage that needs a
# failed build is reported as not run); the failing stages are listed at the
# end and the exit code is then 1.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh tests || exit 1
build=${BUILD_DIR:-build}
source scripts/lib/build.sh

failed=()
times_shown=()
# The processor time of this shell's finished children, user and system, in
# clock ticks: what the processes of the stages cost, whatever their number.
child_ticks() {
  local stat f
  read -r stat </proc/$$/stat
  stat=${stat##*) }  # after the command name
  read -r -a f <<<"$stat"
  echo $((f[13] + f[14]))  # cutime + cstime
}
ticks_per_second=$(getconf CLK_TCK)
# stage <name> <command...>: runs the command, noting a failure, and shows
# its wall time and processor time.
stage() {
  local name=$1 rc=0 start=$SECONDS ticks
  shift
  echo "== test.sh: $name"
  ticks=$(child_ticks)
  "$@" || rc=$?
  local wall=$((SECONDS - start)) cpu=$((($(child_ticks) - ticks) / ticks_per_second))
  times_shown+=("$(printf '%-32s %6d s %7d CPU-s' "$name" "$wall" "$cpu")")
  echo "== test.sh: $name took $wall s, $cpu CPU-s"
  if [[ $rc -ne 0 ]]; then
    echo "== test.sh: $name FAILED"
    failed+=("$name")
    return 1
  fi
}

configure_and_build() {  # <build folder> <cmake arguments...> -- <build arguments...>
  local dir=$1 args=()
  shift
  while [[ $1 != -- ]]; do args+=("$1"); shift; done
  shift
  cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null && cmake --build "$dir" -j "$(nproc)" "$@"
}

demo_build_is_up_to_date() {
  local out
  out=$(zok_demo_build "$build" 2>&1) || { printf '%s\n' "$out"; return 1; }
  if grep -E 'Building|Linking|Generating' <<<"$out"; then
    echo "the demo's build after this one built the steps above again"
    return 1
  fi
  echo "the demo's build has nothing to do"
}

stage "format check" bash scripts/check-format.sh
# shellcheck disable=SC2086 # CMAKE_ARGS is a list of arguments
if stage "build" configure_and_build "$build" "${zok_build_flags[@]}" ${CMAKE_ARGS:-} --; then
  stage "tests" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
  # The demo builds into the same folder with the same flags: after the
  # build above it has nothing left to build.
  if [[ -z ${CMAKE_ARGS:-} ]]; then
    stage "demo build up to date" demo_build_is_up_to_date
  fi
else
  failed+=("tests (not run: the build failed)")
fi

# The threaded modules' tests once more under ThreadSanitizer (locks,
# threads, shared memory, signals): the base library, the device library, the
# ancillary-data library, the simulated card, the daemon, the service manager
# and the adapter library, their root tests too. Through ctest, in parallel,
# as in the main build: each module's tests carry its test executable's name
# as a label, and <module>_all builds every test executable of the module
# that ctest runs (one left out would stand in ctest as a failing
# <name>_NOT_BUILT), and nothing else. Skipped when the main build is itself a
# sanitizer build.
if [[ "${CMAKE_ARGS:-}" != *ZOK_SANITIZE* ]]; then
  tsan="$build-tsan"
  tsan_modules=(zokbase_tests zokhxr5_tests zokanc_tests zokhxr5sim_tests quillor_tests zokservicemanager_tests
    zoktun_tests)
  if stage "ThreadSanitizer build" configure_and_build "$tsan" -DZOK_SANITIZE=thread -- --target "${tsan_modules[@]/%/_all}"; then
    labels="^($(IFS='|'; echo "${tsan_modules[*]}"))\$"
    TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" stage "ThreadSanitizer tests" \
      ctest --test-dir "$tsan" -L "$labels" --output-on-failure -j "$(nproc)" --timeout 600
  else
    failed+=("ThreadSanitizer tests (not run: the build failed)")
  fi
fi

# Every fuzz target (*_fuzz.cpp) for a few seconds, in a clang build of its
# own (scripts/fuzz.sh; FUZZ_SECONDS per target), built at -O0 (FUZZ_OPT):
# for runs this short the build is most of the cost. Skipped, like the stage
# above, when the main build is a sanitizer build.
if [[ "${CMAKE_ARGS:-}" != *ZOK_SANITIZE* ]]; then
  FUZZ_OPT="${FUZZ_OPT:--O0}" FUZZ_BUILD_DIR="$build-fuzz" stage "fuzzing" bash scripts/fuzz.sh "${FUZZ_SECONDS:-5}"
fi

echo "== test.sh: time per stage (wall, processor time of its processes):"
printf '  %s\n' "${times_shown[@]}"
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "== test.sh: failed stages:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "== test.sh: every stage passed"
