#!/usr/bin/env bash
# Benchmark (not a test): two network namespaces joined by a veth pair (MTU
# 1500, as an ordinary link), and side by side in one run: the bare veth (the
# limit), quillor over TCP (also in service mode, started with the environment
# systemd gives a service), quillor through a simulated card's mailbox (the
# server tunnels through the card, whose far side is bridged to the client
# over TCP; the bridge stands for the card and its CPU is not counted), and OpenVPN in static-key TCP mode without cipher
# or auth. Every row is measured twice: with the tunnel adapters at MTU 1500
# (as routed traffic from ordinary links arrives) and at quillor's default
# adapter MTU (65530), OpenVPN at the same MTU each time (at the default, at
# the largest its framing carries); the bare veth row uses the veth at that MTU. For each: iperf3 TCP throughput through the
# tunnel (one stream, then four at once), ping round trip on the idle tunnel (average and 99th
# percentile), CPU seconds of both endpoints during the transfer and during an
# idle spell, and peak memory. Prints one table per MTU, then frames per
# second and throughput through the simulated mailbox alone, its transfer
# path against its word path, and FIFO words per second through 'mail'
# transfers of one frame and of runs of frames (the Google benchmarks of the
# mailbox).
#   sudo ./scripts/bench_tunnel.sh [seconds per transfer, default 5]
# BENCH_MTUS picks the MTUs (default "1500 65530"), BENCH_ROWS the rows
# (default "veth quillor service mailbox openvpn"); BENCH_COMPARE names the quillor
# executable of another build (its adapter library beside it), measured in a
# row of its own in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $(id -u) -eq 0 ]] || { echo "bench_tunnel.sh: run as root" >&2; exit 1; }
secs=${1:-5}
idle=5
default_mtu=65530
mtus=${BENCH_MTUS:-1500 $default_mtu}
want=" ${BENCH_ROWS:-veth quillor service mailbox openvpn} "
ovpn_max_mtu=65520
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target quillor zoktun hxr5sim zokhxr5sim_port quillor_tests_bench >/dev/null
quillor=$(readlink -f "$build/bin/quillor")
hxr5sim=$(readlink -f "$build/bin/hxr5sim")
command -v openvpn >/dev/null || { echo "bench_tunnel.sh: openvpn missing (scripts/setup.sh installs it)" >&2; exit 1; }

tag="qb$$"
A="${tag}a" B="${tag}b"
VA="v${tag}a" VB="v${tag}b"
work=$(mktemp -d /tmp/quillor-bench.XXXXXX)
source scripts/lib/netns.sh
bus="bench$$"
cleanup() {
    netns_cleanup
    "$hxr5sim" --bus "$bus" destroy-all >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

make_ns "$A"
make_ns "$B"
veth_link "$A" "$B" "$VA" "$VB" 10.202.0.1/24 10.202.0.2/24

tck=$(getconf CLK_TCK)
cpu() { [[ -n ${1:-} ]] && awk -v t="$tck" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat" || echo 0; }
hwm() { [[ -n ${1:-} ]] && awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status" || echo -; }
sub() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

wait_ping() {  # wait_ping <ns> <address>
    for _ in $(seq 1 100); do
        ip netns exec "$1" ping -c 1 -W 1 "$2" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}

# wait_link <ns> <interface>: the interface exists (a tunnel adapter appears
# once the tunnel is agreed).
wait_link() {
    for _ in $(seq 1 150); do
        ip -n "$1" link show dev "$2" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}

set_mtu() {  # set_mtu <ns> <interface> <mtu>
    ip -n "$1" link set dev "$2" mtu "$3"
}

rows=()
# measure <table> <name> <server address in A> <pid in A> <pid in B>
measure() {
    local table=$1 name=$2 addr=$3 pa=${4:-} pb=${5:-}
    wait_ping "$B" "$addr" || { rows+=("$table|$name|no connection||||||||"); return; }
    sleep 1
    local rtt_avg rtt_p99
    read -r rtt_avg rtt_p99 <<<"$(ip netns exec "$B" ping -c 100 -i 0.05 "$addr" 2>/dev/null |
        sed -n 's/.*time=\([0-9.]*\).*/\1/p' | sort -n |
        awk '{ v[NR] = $1; s += $1 } END { if (NR == 0) { print "- -"; exit } i = int(NR * 0.99); if (i < 1) i = 1; printf "%.3f %.3f\n", s / NR, v[i] }')"
    # idle CPU
    local a0 b0 a1 b1
    a0=$(cpu "$pa"); b0=$(cpu "$pb")
    sleep "$idle"
    a1=$(cpu "$pa"); b1=$(cpu "$pb")
    local idle_a idle_b
    idle_a=$(sub "$a0" "$a1"); idle_b=$(sub "$b0" "$b1")
    # transfer
    ip netns exec "$A" timeout $((secs + 15)) iperf3 -s -1 -B "$addr" >/dev/null 2>&1 &
    local ip3=$!
    sleep 0.5
    a0=$(cpu "$pa"); b0=$(cpu "$pb")
    local gbit
    gbit=$(ip netns exec "$B" timeout $((secs + 10)) iperf3 -c "$addr" -t "$secs" -J 2>/dev/null |
        python3 -c 'import json,sys; d=json.load(sys.stdin); print("%.2f" % (d["end"]["sum_received"]["bits_per_second"] / 1e9))' 2>/dev/null || echo fail)
    a1=$(cpu "$pa"); b1=$(cpu "$pb")
    wait "$ip3" 2>/dev/null || true
    # The same with four streams at once.
    ip netns exec "$A" timeout $((secs + 15)) iperf3 -s -1 -B "$addr" >/dev/null 2>&1 &
    ip3=$!
    sleep 0.5
    local gbit4
    gbit4=$(ip netns exec "$B" timeout $((secs + 10)) iperf3 -c "$addr" -t "$secs" -P 4 -J 2>/dev/null |
        python3 -c 'import json,sys; d=json.load(sys.stdin); print("%.2f" % (d["end"]["sum_received"]["bits_per_second"] / 1e9))' 2>/dev/null || echo fail)
    wait "$ip3" 2>/dev/null || true
    rows+=("$table|$name|$gbit|$gbit4|$rtt_avg|$rtt_p99|$(sub "$a0" "$a1")|$(sub "$b0" "$b1")|$idle_a|$idle_b|$(hwm "$pa")/$(hwm "$pb")")
}

start() {  # start <ns> <name> <command...>; PID in last_pid
    local ns=$1 name=$2
    shift 2
    netns_spawn "$ns" "$work/$name" "$@"
    last_pid=$spawned_pid
}

stop_all() {
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do
        for _ in $(seq 1 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$p" 2>/dev/null || true
    done
    pids=()
}

# quillor_pair <table> <mtu> <row name> <quillor command...>: a server and a
# client, adapters set to the MTU once the tunnel stands, then measured.
quillor_pair() {
    local table=$1 mtu=$2 name=$3
    shift 3
    start "$A" "qs$table${name//[^a-z]/}" "$@" -m server -t tcp
    local qa=$last_pid
    sleep 0.5  # a client that finds no server listening gives up at once
    start "$B" "qc$table${name//[^a-z]/}" "$@" -m client -t tcp -a 10.202.0.1
    local qb=$last_pid
    if wait_link "$A" zoktun-s1 && wait_link "$B" zoktun-c1 && wait_ping "$B" 100.127.254.1; then
        set_mtu "$A" zoktun-s1 "$mtu"
        set_mtu "$B" zoktun-c1 "$mtu"
    fi
    measure "$table" "$name" 100.127.254.1 "$qa" "$qb"
    stop_all
}

# mailbox_pair <table> <mtu>: a mailbox server on a simulated card in A, the
# card's far side bridged to TCP in A, and a TCP client in B as the card's
# other endpoint.
mailbox_pair() {
    local table=$1 mtu=$2
    "$hxr5sim" --bus "$bus" create --profile mailbox --serial QX0001ZOK0000042 --slot 0 >/dev/null
    start "$A" "ms$table" env ZOKHXR5_DEVICE_PORT="sim:$bus" "$quillor" -m server
    local qa=$last_pid
    start "$A" "mb$table" "$hxr5sim" --bus "$bus" bridge 0 --listen 10.202.0.1:15000
    sleep 0.5
    start "$B" "mc$table" "$quillor" -m client -t tcp -a 10.202.0.1
    local qb=$last_pid
    if wait_link "$A" zoktun-s1 && wait_link "$B" zoktun-c1 && wait_ping "$B" 100.127.254.1; then
        set_mtu "$A" zoktun-s1 "$mtu"
        set_mtu "$B" zoktun-c1 "$mtu"
    fi
    measure "$table" "quillor (mailbox, sim card)" 100.127.254.1 "$qa" "$qb"
    stop_all
    "$hxr5sim" --bus "$bus" destroy-all >/dev/null
}

openvpn --genkey secret "$work/static.key" >/dev/null 2>&1

row() { [[ $want == *" $1 "* ]]; }

for mtu in $mtus; do
    if row veth; then
        set_mtu "$A" "$VA" "$mtu"
        set_mtu "$B" "$VB" "$mtu"
        measure "$mtu" "bare veth" 10.202.0.1
        set_mtu "$A" "$VA" 1500
        set_mtu "$B" "$VB" 1500
    fi
    row quillor && quillor_pair "$mtu" "$mtu" "quillor" "$quillor"
    [[ -n ${BENCH_COMPARE:-} ]] && quillor_pair "$mtu" "$mtu" "quillor (compared build)" "$(readlink -f "$BENCH_COMPARE")"
    # The same tunnel with both ends in service mode, as systemd runs them.
    row service && quillor_pair "$mtu" "$mtu" "quillor (service mode)" \
        env -u SYSTEMD_EXEC_PID INVOCATION_ID="bench$$" "$quillor" -s on
    row mailbox && mailbox_pair "$mtu" "$mtu"
    row openvpn || continue

    # OpenVPN's TCP framing carries at most 65535 bytes with its own 9 bytes
    # of header, so its adapter MTU stops short of quillor's default.
    omtu=$((mtu < ovpn_max_mtu ? mtu : ovpn_max_mtu))
    common=(--dev tun --secret "$work/static.key" --cipher none --auth none --disable-dco
        --sndbuf 0 --rcvbuf 0 --tcp-nodelay --verb 1 --tun-mtu "$omtu" --mssfix 0)
    start "$A" "ovs$mtu" openvpn "${common[@]}" --proto tcp-server --lport 1194 --ifconfig 10.9.0.1 10.9.0.2
    oa=$last_pid
    start "$B" "ovc$mtu" openvpn "${common[@]}" --proto tcp-client --remote 10.202.0.1 1194 \
        --ifconfig 10.9.0.2 10.9.0.1
    ob=$last_pid
    oname="openvpn (static key, tcp, none)"
    [[ $omtu -eq $mtu ]] || oname="openvpn (static key, MTU $omtu)"
    measure "$mtu" "$oname" 10.9.0.1 "$oa" "$ob"
    stop_all
done

for mtu in $mtus; do
    echo
    echo "Adapter MTU $mtu (bare veth at that MTU; tunnels carried over a veth of MTU 1500)"
    printf "%-32s %8s %8s %9s %9s %10s %10s %10s %10s %12s\n" tunnel "Gbit/s" "4 str" "rtt ms" "p99 ms" \
        "cpu-s srv" "cpu-s cli" "idle srv" "idle cli" "peak MB s/c"
    for r in "${rows[@]}"; do
        IFS='|' read -r t n g g4 ra rp cs cc is ic m <<<"$r"
        [[ $t == "$mtu" ]] || continue
        printf "%-32s %8s %8s %9s %9s %10s %10s %10s %10s %12s\n" "$n" "$g" "$g4" "$ra" "$rp" "$cs" "$cc" "$is" "$ic" "$m"
    done
done
echo "(Gbit/s: one stream, 4 str: four streams at once; cpu-s: CPU seconds during the ${secs} s one-stream transfer; idle: CPU seconds over ${idle} s idle)"
if row mailbox; then
    echo
    echo "Simulated mailbox alone, one frame per iteration: transfer path ('mail') against word path (registers);"
    echo "then the 'mail' path alone, FIFO words per second with one frame and with runs of frames per transfer"
    "$build/bin/quillor_tests_bench" --benchmark_filter='BM_Mail' --benchmark_min_time=0.3 2>/dev/null |
        grep BM_Mail || echo "(the mailbox benchmark did not run)"
fi
