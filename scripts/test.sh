#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
# Tests that need root or network namespaces skip themselves elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${BUILD_DIR:-build}
bash scripts/check-format.sh
cmake -S . -B "$build" -G Ninja ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600

# The base library's tests once more under ThreadSanitizer (locks, threads,
# shared memory). Skipped when the main build is itself a sanitizer build.
if [[ "${CMAKE_ARGS:-}" != *ZOK_SANITIZE* ]]; then
  tsan="$build-tsan"
  cmake -S . -B "$tsan" -G Ninja -DZOK_SANITIZE=thread >/dev/null
  cmake --build "$tsan" -j "$(nproc)" --target zokbase_tests
  TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" "$tsan/bin/zokbase_tests" --gtest_brief=1
fi
