#!/usr/bin/env bash
# Installs the device library from a build folder into a temporary prefix,
# builds an application outside the tree against it with find_package
# (libzokhxr5/zokhxr5/testing/installed_app, which sets no C++ standard: the
# package carries it), and runs it on a simulated card that it opens by
# serial number (eight characters, as device specifications take them). The
# card is made with the installed hxr5sim and reached through the installed
# libzokhxr5sim.so: nothing comes from the build tree but the installation.
# Fails when the installed package does not build, the application does not
# run, or a header private to the library was installed.
# Usage: installed_library_test.sh <build folder>
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
work=$(mktemp -d)
prefix="$work/prefix"
hxr5sim="$prefix/bin/hxr5sim"
bus="installed$$"
cleanup() {
  [[ -x "$hxr5sim" ]] && "$hxr5sim" --bus "$bus" destroy-all >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
for private in register_database.h hxr5_register_ioctl.h hxr5_device_port_system.h; do
  [[ -e "$prefix/include/zokhxr5/$private" ]] && fail "the private header $private was installed"
done
for installed in bin/hxr5sim lib/libzokhxr5sim.so; do
  [[ -e "$prefix/$installed" ]] || fail "the simulated card's $installed was not installed"
done
cmake -S "$root/libzokhxr5/zokhxr5/testing/installed_app" -B "$work/app" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }
cmake --build "$work/app" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build"; }
[[ -e "$work/app/libzokhxr5sim.so" ]] && fail "the simulated driver lies beside the application"
"$hxr5sim" --bus "$bus" create --profile mailbox --serial AB123456 >/dev/null || fail "hxr5sim create"
out=$(env -u LD_LIBRARY_PATH ZOKHXR5_DEVICE_PORT="sim:$bus" "$work/app/installed_app" AB123456 2>&1) ||
  { echo "$out"; fail "run"; }
echo "$out"
for line in "devices: 1" "serial AB123456" "register 0: kRegGlobalControl" "ancillary packet: empty"; do
  [[ "$out" == *"$line"* ]] || fail "the output lacks '$line'"
done
echo "ok: an application outside the tree builds and runs against the installed library"
