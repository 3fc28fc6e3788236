#!/usr/bin/env bash
# quillor's main job in one command: installs what it needs (scripts/setup.sh
# demo: the compiler, the build tools, the libraries the configure step
# requires and the network tools it runs), builds, starts a tunnel server and
# client in two network namespaces joined by a veth pair, pings through the
# tunnel, shows the tunnel statistics and cleans up; first over TCP, then
# through the mailbox of a simulated HXR5 card (its far side bridged to TCP,
# so the client is the card's other endpoint).
#   ./scripts/demo.sh [tcp|mailbox]     (as root; otherwise it asks sudo)
set -euo pipefail
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "demo.sh: needs root (namespaces and TUN adapters)" >&2; exit 1; }
    exec sudo "$(readlink -f "$0")" "$@"
fi
cd "$(dirname "$0")/.."
case ${1:-both} in
tcp) transports=(tcp) ;;
mailbox) transports=(mailbox) ;;
both) transports=(tcp mailbox) ;;
*) echo "usage: demo.sh [tcp|mailbox]" >&2; exit 2 ;;
esac

bash scripts/setup.sh demo
build=${BUILD_DIR:-build}
# The flags of scripts/test.sh: after the one, the other builds nothing again.
source scripts/lib/build.sh
echo "== building quillor, its adapter library and the simulated card into $build/ (a first build takes a while)"
zok_demo_build "$build"
quillor=$(readlink -f "$build/bin/quillor")
hxr5sim=$(readlink -f "$build/bin/hxr5sim")

tag="qd$$"
bus="demo$$"
srv="${tag}s" cli="${tag}c"
work=$(mktemp -d /tmp/quillor-demo.XXXXXX)
source scripts/lib/netns.sh
cleanup() {
    netns_cleanup
    "$hxr5sim" --bus "$bus" destroy-all >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

run() {  # run <ns> <name> <command...>
    local ns=$1 name=$2
    shift 2
    netns_spawn "$ns" "$work/$name" "$@"
}

wait_listen() {  # wait_listen <ns> <port>
    for _ in $(seq 1 150); do
        [[ -n $(ip netns exec "$1" ss -Hltn "sport = :$2") ]] && return 0
        sleep 0.1
    done
    echo "demo.sh: nothing listens on port $2" >&2
    return 1
}

# show <server log> <client log>: pings both ways and the statistics.
show() {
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
    for log in "$@"; do
        echo "-- $(basename "$(dirname "$log")")"
        grep -a "\[tun\]" "$log" | tail -n 2 | sed 's/\x1b\[[0-9;]*m//g'
    done
}

for transport in "${transports[@]}"; do
    make_ns "$srv"
    make_ns "$cli"
    veth_link "$srv" "$cli" "v${tag}s" "v${tag}c" 10.201.1.1/24 10.201.1.2/24
    if [[ $transport == tcp ]]; then
        echo "== TCP tunnel"
        echo "== server: quillor -m server -t tcp --stats    (namespace $srv, 10.201.1.1)"
        run "$srv" tcp-server "$quillor" -m server -t tcp --stats
        wait_listen "$srv" 15000
    else
        echo "== mailbox tunnel through a simulated HXR5 card"
        echo "== card: hxr5sim --bus $bus create --profile mailbox --serial QX0001ZOK0000042"
        "$hxr5sim" --bus "$bus" create --profile mailbox --serial QX0001ZOK0000042
        echo "== server: ZOKHXR5_DEVICE_PORT=sim:$bus quillor -m server --stats    (namespace $srv)"
        run "$srv" mailbox-server env ZOKHXR5_DEVICE_PORT="sim:$bus" "$quillor" -m server --stats
        echo "== the card's far side on TCP: hxr5sim --bus $bus bridge 0 --listen 10.201.1.1:15000"
        run "$srv" bridge "$hxr5sim" --bus "$bus" bridge 0 --listen 10.201.1.1:15000
        wait_listen "$srv" 15000
    fi
    echo "== client: quillor -m client -t tcp -a 10.201.1.1 --stats    (namespace $cli)"
    run "$cli" "$transport-client" "$quillor" -m client -t tcp -a 10.201.1.1 --stats
    show "$work/$transport-server/log" "$work/$transport-client/log"
    if [[ $transport == mailbox ]]; then
        echo "== tunnels of the mailbox server"
        grep -a "Added HXR5 Card channel" "$work/mailbox-server/log" | sed 's/\x1b\[[0-9;]*m//g'
    fi
    netns_cleanup  # each transport in namespaces of its own
    pids=()
    namespaces=()
done
echo "== done; cleaning up"
