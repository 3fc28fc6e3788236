#!/usr/bin/env bash
# Installs, only when missing, the Debian packages of one set:
#   demo   what scripts/demo.sh builds and runs: the compiler, the build
#          tools, the libraries the configure step requires and the network
#          tools
#   tests  (the default) everything the build and the tests use
#          (scripts/test.sh)
#   bench  what the benchmarks build, run and compare quillor with
#          (scripts/bench_tunnel.sh runs it: OpenVPN among them, whose package
#          enables its service, so that no test set-up installs it)
#   all    every list
# The packages are listed in scripts/packages.d/*.txt, one a line, each file
# named after what its packages are for; its "# set: demo", "# set: tests"
# or "# set: bench" line says which set it belongs to (a file without one
# counts as the tests'). The demo's set is part of every set.
# Non-interactive and idempotent; does nothing when all is present. apt's
# output goes to a log file, shown when the install fails.
#   scripts/setup.sh [demo|tests|bench|all] [--dry-run]
# --dry-run prints the packages it would install, one a line, and installs
# nothing (DPKG_ADMINDIR, which dpkg-query reads, can point it at another
# package database).
set -euo pipefail

set_name=tests dry_run=0
for arg in "$@"; do
  case $arg in
  demo | tests | bench | all) set_name=$arg ;;
  --dry-run) dry_run=1 ;;
  *) echo "usage: setup.sh [demo|tests|bench|all] [--dry-run]" >&2; exit 2 ;;
  esac
done

here=$(cd "$(dirname "$0")" && pwd)
packages=()
declare -A listed
for file in "$here"/packages.d/*.txt; do
  [[ -e $file ]] || continue
  list_set=$(sed -n 's/^# set: *//p' "$file" | head -n 1)
  case ${list_set:-tests} in
  demo) ;;
  tests | bench) [[ $set_name == "${list_set:-tests}" || $set_name == all ]] || continue ;;
  *) echo "setup.sh: $file: unknown set '$list_set' (demo, tests or bench)" >&2; exit 2 ;;
  esac
  while read -r p; do
    [[ -n "$p" && "$p" != \#* && -z ${listed[$p]:-} ]] || continue
    listed[$p]=1
    packages+=("$p")
  done <"$file"
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ $dry_run -eq 1 ]]; then
  [[ ${#missing[@]} -eq 0 ]] || printf '%s\n' "${missing[@]}"
  exit 0
fi
[[ ${#missing[@]} -eq 0 ]] && exit 0

log=$(mktemp "${TMPDIR:-/tmp}/quillor-setup.XXXXXX.log")
echo "setup: installing for the $set_name set: ${missing[*]} (apt's output in $log)"
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
# Only missing packages are named, and --no-upgrade keeps apt from upgrading
# a named one that is there after all; a package whose dependencies need
# newer versions of installed ones still upgrades those.
if ! {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends --no-upgrade "${missing[@]}"
} </dev/null >"$log" 2>&1; then
  echo "setup: the install failed; the last lines of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
fi
echo "setup: installed ${#missing[@]} packages"
