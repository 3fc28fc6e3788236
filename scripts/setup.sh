#!/usr/bin/env bash
# Installs, only when missing, every Debian package the build and the tests use.
# Non-interactive and idempotent; does nothing when all is present.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache git pkg-config
  nlohmann-json3-dev libmbedtls-dev libgtest-dev libgmock-dev libbenchmark-dev
  iproute2 iputils-ping iperf3 procps python3 libltc-dev
)
# Packages that later work adds are listed in scripts/packages.d/*.txt, one a
# line; each file is named after what its packages are for and says so in a
# comment line.
here=$(cd "$(dirname "$0")" && pwd)
if compgen -G "$here/packages.d/*.txt" >/dev/null; then
  while read -r p; do
    [[ -n "$p" && "$p" != \#* ]] && packages+=("$p")
  done < <(cat "$here"/packages.d/*.txt)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
