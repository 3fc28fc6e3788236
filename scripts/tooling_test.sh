#!/usr/bin/env bash
# Checks that the tree's own tooling says when something is wrong: the style
# check fails on a misformatted file and names it, the configure step
# stops with a message on a missing library folder or module, the
# daemon's core may include nothing of the areas above it, the demo's set-up
# installs only the demo's packages and says little, the test command's none
# that only the benchmarks use, and the record check
# says when a build lacks the records. Exit 77 (skip)
# when clang-format is missing. The argument, when given, is a configured
# build folder of this tree (the daemon's layering rules are taken from it).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect <name> <exit code wanted: 0 or non-zero> <text the output must hold> <command...>
expect() {
  local name=$1 want=$2 text=$3
  shift 3
  local out rc
  out=$("$@" 2>&1)
  rc=$?
  if [[ $want == 0 && $rc -ne 0 ]] || [[ $want != 0 && $rc -eq 0 ]]; then
    fail "$name: exit code $rc"
    printf '%s\n' "$out"
  elif [[ "$out" != *"$text"* ]]; then
    fail "$name: output lacks '$text'"
    printf '%s\n' "$out"
  else
    echo "ok: $name"
  fi
}

# The style check.
if command -v clang-format >/dev/null; then
  printf 'int  main( ){return 0;}\n' >"$work/misformatted.cpp"
  printf 'int main() { return 0; }\n' >"$work/formatted.cpp"
  expect "style check fails on a misformatted file" 1 "$work/misformatted.cpp" \
    bash "$root/scripts/check-format.sh" "$work/misformatted.cpp" "$work/formatted.cpp"
  expect "style check passes a formatted file" 0 "1 files in style" \
    bash "$root/scripts/check-format.sh" "$work/formatted.cpp"
else
  echo "skip: clang-format is not installed (scripts/packages.d/code-style.txt)"
  skipped=1
fi

# The folder helpers, each in a small project of its own.
# project <name> <CMake lines>: a project that uses cmake/Zok.cmake.
project() {
  mkdir -p "$work/$1"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(t LANGUAGES NONE)\ninclude(%s/cmake/Zok.cmake)\n%s\n' \
    "$root" "$2" >"$work/$1/CMakeLists.txt"
}
configure() { cmake -S "$work/$1" -B "$work/$1/build"; }

project missing-dir 'zok_library(lib DIRS ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/src/linux)'
mkdir -p "$work/missing-dir/src"
expect "a library's missing folder fails the configure step" 1 \
  "lib: the listed folder" configure missing-dir

project missing-test-dir 'zok_tests(lib_tests DIRS ${CMAKE_CURRENT_SOURCE_DIR}/linux)'
expect "a test folder that is missing fails the configure step" 1 \
  "lib_tests: the listed folder" configure missing-test-dir

project missing-module 'zok_modules(present absent)'
mkdir -p "$work/missing-module/present"
touch "$work/missing-module/present/CMakeLists.txt"
expect "a missing module folder fails the configure step" 1 \
  "module absent: no such folder" configure missing-module

project unlisted-module 'zok_modules(present)'
mkdir -p "$work/unlisted-module/present" "$work/unlisted-module/forgotten"
touch "$work/unlisted-module/present/CMakeLists.txt" "$work/unlisted-module/forgotten/CMakeLists.txt"
expect "a module that is not listed fails the configure step" 1 \
  "module forgotten has a CMakeLists.txt but is not listed" configure unlisted-module

project fake-in-library 'zok_library(lib DIRS ${CMAKE_CURRENT_SOURCE_DIR}/src)'
mkdir -p "$work/fake-in-library/src"
touch "$work/fake-in-library/src/clock.cpp" "$work/fake-in-library/src/clock_fake.h"
expect "a test double in a library folder fails the configure step" 1 \
  "test doubles and helpers belong in the module's testing/ folder" configure fake-in-library

# A portable source that includes a POSIX header fails the build; the same
# include in the OS folder builds.
mkdir -p "$work/portable/src/linux"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(t LANGUAGES CXX)\ninclude(%s/cmake/Zok.cmake)\n%s\n' "$root" \
  'zok_library(lib DIRS ${CMAKE_CURRENT_SOURCE_DIR}/src OS_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/src/linux)' \
  >"$work/portable/CMakeLists.txt"
printf '#include <cstdint>\n#include "clock.h"\nint64_t portableNow() { return systemNow(); }\n' >"$work/portable/src/clock.cpp"
printf '#include <cstdint>\nint64_t systemNow();\n' >"$work/portable/src/clock.h"
printf '#include <unistd.h>\n#include <cstdint>\nint64_t systemNow() { return getpid(); }\n' >"$work/portable/src/linux/clock.cpp"
build() { cmake -S "$work/$1" -B "$work/$1/build" -G Ninja >/dev/null && cmake --build "$work/$1/build"; }
expect "POSIX headers in the OS folder build" 0 "Linking" build portable
printf '#include <sys/socket.h>\n' >>"$work/portable/src/clock.h"
expect "a POSIX header in a portable file fails the build" 1 "src/clock.h: <sys/socket.h>" build portable

# The layering check: a library that includes a header of a library it does
# not link fails the build, naming both; so does a public header that
# includes a private one; two libraries that link each other stop the
# configure step, naming the circle; a library that links what it includes
# builds.
layered() {  # <name> <CMake lines>: a C++ project with folders low/, high/ of a library each
  mkdir -p "$work/$1/low/include" "$work/$1/low/src" "$work/$1/high/src"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(t LANGUAGES CXX)\ninclude(%s/cmake/Zok.cmake)\n%s\n' \
    "$root" "$2" >"$work/$1/CMakeLists.txt"
  printf '#pragma once\nint low();\n' >"$work/$1/low/include/low.h"
  printf '#pragma once\nint lowDetail();\n' >"$work/$1/low/src/low_detail.h"
  printf '#include "low.h"\n#include "low_detail.h"\nint lowDetail() { return 1; }\nint low() { return lowDetail(); }\n' \
    >"$work/$1/low/src/low.cpp"
  printf '#include "low.h"\nint high() { return low(); }\n' >"$work/$1/high/src/high.cpp"
}
low='zok_library(low DIRS ${CMAKE_CURRENT_SOURCE_DIR}/low/src PUBLIC_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/low/include PRIVATE_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/low/src'
high='zok_library(high DIRS ${CMAKE_CURRENT_SOURCE_DIR}/high/src'
layered layers-down "$low)
$high LINK low)"
expect "a library that links what it includes builds" 0 "Linking" build layers-down
layered layers-unlinked "$low)
$high)
target_include_directories(high PRIVATE \${CMAKE_CURRENT_SOURCE_DIR}/low/include)"
expect "a header of a library not linked fails the build" 1 \
  "high/src/high.cpp: low.h belongs to low, which high does not link" build layers-unlinked
layered layers-private "$low)
$high LINK low)"
printf '#pragma once\n#include "low_detail.h"\nint low();\n' >"$work/layers-private/low/include/low.h"
expect "a public header that includes a private one fails the build" 1 \
  "low.h: low_detail.h is private to low" build layers-private
layered layers-circle "$low LINK high)
$high LINK low)"
expect "two libraries that link each other fail the configure step" 1 \
  "Libraries that link each other in a circle: " configure layers-circle

# The daemon's rooms, with the rules the build gives them: a file of the
# core that includes a header of the channels, the adapter or the program
# fails the check, naming the header and its owner, and so does one of the
# channels that includes the card object (only the card area may; it links
# the device library privately); the core's own headers and those below it
# pass.
if [[ -n $build ]]; then
  includes_in() {  # <target> <header>...: the target's check of one file of its own that includes them
    local target=$1 probe="$work/probe-$1"
    shift
    mkdir -p "$probe"
    printf '#include "%s"\n' "$@" >"$probe/probe.cpp"
    { grep -v '^FILE ' "$build/apps/quillor/${target}_layering.txt"
      echo "PRIVATE $target $probe"
      echo "FILE $probe/probe.cpp"; } >"$work/$target-rules.txt"
    cmake -DRULES="$work/$target-rules.txt" -DSTAMP="$work/$target.stamp" -P "$root/cmake/zok_include_check.cmake"
  }
  if [[ ! -f $build/apps/quillor/quillor_core_layering.txt ]]; then
    fail "the daemon's rooms: no layering rules in $build"
  else
    expect "the daemon's core includes its own headers and those below it" 0 "" \
      includes_in quillor_core tunnel_manager.h channel_if.h logger.h
    expect "the daemon's core may not include a channel's header" 1 \
      "tcp_channel.h belongs to quillor_channels, which quillor_core does not link" \
      includes_in quillor_core tcp_channel.h
    expect "the daemon's core may not include the adapter's header" 1 \
      "windows_tun.h belongs to quillor_adapter, which quillor_core does not link" \
      includes_in quillor_core windows_tun.h
    expect "the daemon's core may not include the program's headers" 1 \
      "quillor_app.h belongs to quillor_app, which quillor_core does not link" includes_in quillor_core quillor_app.h
    expect "the daemon's channels reach a card through its entry" 0 "" includes_in quillor_channels card_entry.h
    expect "the daemon's channels may not include the card object" 1 \
      "chxr5_card.h belongs to zokhxr5_card, which quillor_channels does not link" \
      includes_in quillor_channels chxr5_card.h
  fi
else
  echo "skip: the daemon's rooms (no build folder given)"
fi

project listed-modules 'zok_modules(present)'
mkdir -p "$work/listed-modules/present" "$work/listed-modules/notes"
touch "$work/listed-modules/present/CMakeLists.txt"
expect "listed modules configure" 0 "Generating done" configure listed-modules

# The build-information header: a configure of the same commit leaves it as
# it is (a later clock included), so nothing that shows it is built again.
project build-info 'zok_build_info()'
header="$work/build-info/build/generated/zok_build_info.h"
SOURCE_DATE_EPOCH=1000000000 configure build-info >/dev/null
before=$(cat "$header" 2>/dev/null; stat -c %Y "$header" 2>/dev/null)
SOURCE_DATE_EPOCH=1000086400 configure build-info >/dev/null
after=$(cat "$header" 2>/dev/null; stat -c %Y "$header" 2>/dev/null)
if [[ -z $before ]]; then
  fail "build information: no header made"
elif [[ $before != "$after" ]]; then
  fail "build information: a second configure rewrote the header"
  diff <(printf '%s\n' "$before") <(printf '%s\n' "$after")
else
  echo "ok: a second configure leaves the build information as it is"
fi

# The set-up's package sets, asked of an empty package database, as on a
# machine where nothing is installed: the demo's asks for none of the
# packages only the tests or the benchmarks use, the tests' (the default)
# for none that only the benchmarks use (OpenVPN, whose package enables its
# service), the benchmarks' for what they compare with and none of the
# tests' own, and each has the demo's; the full set still has every list's.
mkdir -p "$work/dpkg" && : >"$work/dpkg/status"
wanted() { DPKG_ADMINDIR="$work/dpkg" bash "$root/scripts/setup.sh" "$@" --dry-run; }
demo_set=$(wanted demo) tests_set=$(wanted) bench_set=$(wanted bench) all_set=$(wanted all)
tests_only=(ffmpeg tshark libgstreamer-plugins-base1.0-dev clang srecord dwarves systemd)
bench_only=(openvpn time)
bench_uses=(openvpn iperf3 procps python3 libbenchmark-dev binutils time)
# lacks <set's packages> <package>...: those of them it lacks
lacks() {
  local set=$1 p missing=()
  shift
  for p in "$@"; do grep -qx -- "$p" <<<"$set" || missing+=("$p"); done
  echo "${missing[*]}"
}
# asks_none <set's packages> <package>...: those of them it asks for
asks_none() {
  local set=$1 p asked=()
  shift
  for p in "$@"; do grep -qx -- "$p" <<<"$set" && asked+=("$p"); done
  echo "${asked[*]}"
}
check_set() {  # <what> <found: empty means ok> <failure text>
  if [[ -n $2 ]]; then fail "$3: $2"; else echo "ok: $1"; fi
}
if [[ -z $demo_set ]]; then
  fail "the demo's set-up asks for nothing on an empty machine"
else
  check_set "the demo's set-up asks for none of the tests' or the benchmarks' own packages" \
    "$(asks_none "$demo_set" "${tests_only[@]}" "${bench_only[@]}")" "the demo's set-up asks for what only others use"
fi
check_set "the tests' set-up, the default, asks for none of the benchmarks' own packages" \
  "$(asks_none "$tests_set" "${bench_only[@]}")" "the tests' set-up asks for what only the benchmarks use"
[[ $tests_set == "$(wanted tests)" ]] || fail "the set-up's default is not the tests' set"
check_set "the tests' set-up has the demo's packages and the tests' own" \
  "$(lacks "$tests_set" $demo_set "${tests_only[@]}")" "the tests' set-up lacks"
check_set "the benchmarks' set-up has what they use and compare with, and the demo's packages" \
  "$(lacks "$bench_set" $demo_set "${bench_uses[@]}")" "the benchmarks' set-up lacks"
check_set "the benchmarks' set-up asks for none of the tests' own packages" \
  "$(asks_none "$bench_set" "${tests_only[@]}")" "the benchmarks' set-up asks for what only the tests use"
check_set "the full set-up has the demo's packages and every list's" \
  "$(lacks "$all_set" "${tests_only[@]}" "${bench_only[@]}" $(grep -hv '^#' "$root"/scripts/packages.d/*.txt))" \
  "the full set-up lacks"

# The install itself, with an apt-get of a page of output that succeeds or
# fails: one line of what it installs and one that it did, apt's output
# only when it failed.
mkdir -p "$work/fake-bin"
cat >"$work/fake-bin/apt-get" <<'EOF'
#!/usr/bin/env bash
for i in $(seq 1 300); do echo "Unpacking package $i"; done
[[ $1 == install && -n ${FAKE_APT_FAILS:-} ]] && { echo "E: Unable to locate package nosuch"; exit 100; }
exit 0
EOF
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/fake-bin/sudo"
chmod +x "$work/fake-bin/apt-get" "$work/fake-bin/sudo"
install_with_fake_apt() { PATH="$work/fake-bin:$PATH" TMPDIR="$work" DPKG_ADMINDIR="$work/dpkg" bash "$root/scripts/setup.sh" demo; }
out=$(install_with_fake_apt 2>&1)
if [[ $? -ne 0 || $(wc -l <<<"$out") -ne 2 || $out != *"setup: installing for the demo set: "* ]]; then
  fail "a set-up that installs prints two lines"
  printf '%s\n' "$out" | head -n 5
else
  echo "ok: a set-up that installs prints two lines"
fi
FAKE_APT_FAILS=1 expect "a set-up whose install fails shows apt's last lines" 1 \
  "E: Unable to locate package nosuch" install_with_fake_apt

# What the test command and the tunnel benchmark install, each run until its
# set-up (whose install fails here, so that neither goes on; nor can either
# build, should it not set up first): the test command's names no OpenVPN,
# the benchmark's does.
mkdir -p "$work/no-build-bin"
printf '#!/usr/bin/env bash\necho "cmake: not here" >&2\nexit 1\n' >"$work/no-build-bin/cmake"
chmod +x "$work/no-build-bin/cmake"
first_install() {  # <script> [arguments...]: its line of what it installs
  FAKE_APT_FAILS=1 PATH="$work/fake-bin:$work/no-build-bin:$PATH" TMPDIR="$work" DPKG_ADMINDIR="$work/dpkg" \
    bash "$@" 2>&1 | grep -m 1 '^setup: installing for the '
}
installs=$(first_install "$root/scripts/test.sh")
if [[ $installs != "setup: installing for the tests set: "* ]]; then
  fail "the test command's set-up: '$installs'"
elif grep -qw openvpn <<<"$installs"; then
  fail "the test command installs OpenVPN: $installs"
else
  echo "ok: the test command installs the tests' set, without OpenVPN"
fi
if [[ $(id -u) -eq 0 ]]; then
  installs=$(first_install "$root/scripts/bench_tunnel.sh")
  if [[ $installs != "setup: installing for the bench set: "* ]] || ! grep -qw openvpn <<<"$installs"; then
    fail "the tunnel benchmark's set-up does not install OpenVPN: '$installs'"
  else
    echo "ok: the tunnel benchmark installs what it compares with"
  fi
else
  echo "skip: the tunnel benchmark's set-up (it runs as root only)"
fi

# The record check on a build that has only the demo's targets says what
# build it needs.
mkdir -p "$work/demo-build/bin" && touch "$work/demo-build/bin/quillor"
expect "the record check on the demo's build asks for the full build" 1 \
  "Build everything first: cmake --build $work/demo-build" \
  bash "$root/scripts/check-record-layouts.sh" "$work/demo-build"

[[ $failures -gt 0 ]] && exit 1
[[ ${skipped:-0} -eq 1 ]] && exit 77
exit 0
