#!/usr/bin/env bash
# quillor's main job in one command: sets the machine up, builds, starts a TCP
# tunnel server and client in two network namespaces joined by a veth pair,
# pings through the tunnel, shows the tunnel statistics and cleans up.
#   ./scripts/demo.sh        (as root; otherwise it asks sudo)
set -euo pipefail
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "demo.sh: needs root (namespaces and TUN adapters)" >&2; exit 1; }
    exec sudo "$(readlink -f "$0")" "$@"
fi
cd "$(dirname "$0")/.."

bash scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target quillor zoktun >/dev/null
quillor=$(readlink -f "$build/bin/quillor")

tag="qd$$"
srv="${tag}s" cli="${tag}c"
work=$(mktemp -d /tmp/quillor-demo.XXXXXX)
source scripts/lib/netns.sh
cleanup() {
    netns_cleanup
    rm -rf "$work"
}
trap cleanup EXIT

make_ns "$srv"
make_ns "$cli"
veth_link "$srv" "$cli" "v${tag}s" "v${tag}c" 10.201.1.1/24 10.201.1.2/24

run() {  # run <ns> <name> <args...>
    local ns=$1 name=$2
    shift 2
    netns_spawn "$ns" "$work/$name" "$quillor" "$@"
}
echo "== server: quillor -m server -t tcp --stats    (namespace $srv, 10.201.1.1)"
run "$srv" server -m server -t tcp --stats
echo "== client: quillor -m client -t tcp -a 10.201.1.1 --stats    (namespace $cli)"
run "$cli" client -m client -t tcp -a 10.201.1.1 --stats

for _ in $(seq 1 75); do
    ip netns exec "$cli" ping -c 1 -W 1 100.127.254.1 >/dev/null 2>&1 && break
    sleep 0.2
done
echo "== tunnel adapters"
ip -n "$srv" -4 -brief addr show | grep 100.127 || true
ip -n "$cli" -4 -brief addr show | grep 100.127 || true
echo "== ping through the tunnel, client -> server 100.127.254.1"
ip netns exec "$cli" ping -c 5 -i 0.2 100.127.254.1
echo "== ping through the tunnel, server -> client 100.127.254.2"
ip netns exec "$srv" ping -c 5 -i 0.2 100.127.254.2
sleep 1.2
echo "== tunnel statistics (last lines of each endpoint)"
for name in server client; do
    echo "-- $name"
    grep -a "\[tun\]" "$work/$name/log" | tail -n 2 | sed 's/\x1b\[[0-9;]*m//g'
done
echo "== done; cleaning up"
