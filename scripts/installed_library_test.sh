#!/usr/bin/env bash
# Installs the device library from a build folder into a temporary prefix,
# builds an application outside the tree against it with find_package
# (libzokhxr5/zokhxr5/testing/installed_app), and runs it on a simulated card
# that it opens by serial number (eight characters, as device specifications
# take them). Fails when the installed package does not
# build, the application does not run, or a header private to the library
# was installed.
# Usage: installed_library_test.sh <build folder> <hxr5sim executable>
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
hxr5sim=$2
work=$(mktemp -d)
bus="installed$$"
cleanup() {
  "$hxr5sim" --bus "$bus" destroy-all >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
for private in register_database.h hxr5_register_ioctl.h hxr5_device_port_system.h; do
  [[ -e "$work/prefix/include/zokhxr5/$private" ]] && fail "the private header $private was installed"
done
cmake -S "$root/libzokhxr5/zokhxr5/testing/installed_app" -B "$work/app" -G Ninja \
  -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }
cmake --build "$work/app" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build"; }
# The simulated driver the device port loads from the application's folder.
cp "$build/bin/libzokhxr5sim.so" "$work/app/"
"$hxr5sim" --bus "$bus" create --profile mailbox --serial AB123456 >/dev/null || fail "hxr5sim create"
out=$(ZOKHXR5_DEVICE_PORT="sim:$bus" "$work/app/installed_app" AB123456 2>&1) || { echo "$out"; fail "run"; }
echo "$out"
for line in "devices: 1" "serial AB123456" "register 0: kRegGlobalControl" "ancillary packet: empty"; do
  [[ "$out" == *"$line"* ]] || fail "the output lacks '$line'"
done
echo "ok: an application outside the tree builds and runs against the installed library"
