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
# tunnel (one stream, then four at once), ping round trip on the idle tunnel (mean, median, 90th and
# 99th percentile), CPU seconds of both endpoints during the transfer and during an
# idle spell, wake-ups per second of each process while idle (voluntary
# context switches of all its threads over the last 4 s of an 8 s quiet
# stretch; for the mailbox row also of the bridge, which stands for the
# card's far side), and peak memory. Prints one table per MTU, then frames per
# second and throughput through the simulated mailbox alone, its transfer
# path against its word path, and FIFO words per second through 'mail'
# transfers of one frame and of runs of frames (the Google benchmarks of the
# mailbox).
#   sudo ./scripts/bench_tunnel.sh [seconds per transfer, default 5]
# BENCH_MTUS picks the MTUs (default "1500 65530"), BENCH_ROWS the rows
# (default "veth quillor service mailbox openvpn"); BENCH_COMPARE names the quillor
# executable of another build (its adapter library beside it), or several
# separated by spaces, each as label=path or a path alone, each measured in a
# row of its own in the same run (for the TCP tunnel and the mailbox tunnel).
# BENCH_ROUNDS runs every row that many times, the rows of a round one after
# the other and the rounds after each other (so that a change of the
# machine's load meets every row alike); the tables give the median of each
# figure and the range of the throughputs. BENCH_CPUS (a taskset CPU list,
# e.g. 0-1) pins every process of the run to those CPUs. BENCH_PERF names a
# folder where the client and the server daemon of each quillor row are
# profiled (perf record -g) during its one-stream transfer; the top entries
# are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $(id -u) -eq 0 ]] || { echo "bench_tunnel.sh: run as root" >&2; exit 1; }
# What it builds, runs and compares with (OpenVPN), which no test set-up installs.
[[ -n ${BENCH_PINNED:-} ]] || bash scripts/setup.sh bench
secs=${1:-5}
idle=5
default_mtu=65530
mtus=${BENCH_MTUS:-1500 $default_mtu}
want=" ${BENCH_ROWS:-veth quillor service mailbox openvpn} "
ovpn_max_mtu=65520
rounds=${BENCH_ROUNDS:-1}
build=${BUILD_DIR:-build}
if [[ -z ${BENCH_PINNED:-} ]]; then
    echo "== building quillor, its adapter library, the simulated card and the mailbox benchmarks into $build/ (a first build takes a while)"
    source scripts/lib/build.sh  # the flags of scripts/test.sh and scripts/demo.sh
    if ! out=$(cmake -S . -B "$build" -G Ninja "${zok_build_flags[@]}" 2>&1 &&
        cmake --build "$build" --target quillor zoktun hxr5sim zokhxr5sim_port quillor_tests_bench 2>&1); then
        printf '%s\n' "$out" | tail -n 40 >&2
        echo "bench_tunnel.sh: the build failed" >&2
        exit 1
    fi
fi
# Every process of the run inherits the pinning (ip netns exec and env keep it).
if [[ -n ${BENCH_CPUS:-} && -z ${BENCH_PINNED:-} ]]; then
    BENCH_PINNED=1 exec taskset -c "$BENCH_CPUS" "$0" "$@"
fi
quillor=$(readlink -f "$build/bin/quillor")
hxr5sim=$(readlink -f "$build/bin/hxr5sim")
command -v openvpn >/dev/null || { echo "bench_tunnel.sh: openvpn missing (scripts/setup.sh bench installs it)" >&2; exit 1; }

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
# Voluntary context switches of all threads of a process: each is a wait
# that ended, a wake-up.
switches() {
    [[ -n ${1:-} ]] || { echo 0; return; }
    cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'
}
per_sec() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { printf "%.1f", (b - a) / t }'; }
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
round=1
quiet=8    # the quiet stretch after the pings, seconds
counted=4  # its last seconds, over which idle CPU and wake-ups are counted
# measure <table> <name> <server address in A> <pid in A> <pid in B> [<pid of a third process>]
measure() {
    local table=$1 name=$2 addr=$3 pa=${4:-} pb=${5:-} pc=${6:-}
    wait_ping "$B" "$addr" || { rows+=("$round|$table|$name|no connection|||||||||||||"); return; }
    # Pinged as a user would an idle tunnel: after a quiet spell.
    sleep 3
    local rtt_avg rtt_med rtt_p90 rtt_p99
    # Mean, median, 90th and 99th percentile (nearest rank) of the round trips.
    read -r rtt_avg rtt_med rtt_p90 rtt_p99 <<<"$(ip netns exec "$B" ping -c 100 -i 0.05 "$addr" 2>/dev/null |
        sed -n 's/.*time=\([0-9.]*\).*/\1/p' | sort -n |
        awk 'function rank(p,  i) { i = int(NR * p + 0.999999); return v[i < 1 ? 1 : i] }
            { v[NR] = $1; s += $1 }
            END { if (NR == 0) { print "- - - -"; exit }
                  printf "%.3f %.3f %.3f %.3f\n", s / NR, rank(0.5), rank(0.9), rank(0.99) }')"
    # idle: CPU and wake-ups over the last seconds of a quiet stretch
    sleep $((quiet - counted))
    local a0 b0 a1 b1 wa0 wb0 wc0
    a0=$(cpu "$pa"); b0=$(cpu "$pb")
    wa0=$(switches "$pa"); wb0=$(switches "$pb"); wc0=$(switches "$pc")
    sleep "$counted"
    a1=$(cpu "$pa"); b1=$(cpu "$pb")
    local idle_a idle_b wake_a wake_b wake_c="-"
    idle_a=$(sub "$a0" "$a1"); idle_b=$(sub "$b0" "$b1")
    wake_a=$(per_sec "$wa0" "$(switches "$pa")" "$counted")
    wake_b=$(per_sec "$wb0" "$(switches "$pb")" "$counted")
    [[ -n $pc ]] && wake_c=$(per_sec "$wc0" "$(switches "$pc")" "$counted")
    [[ -n $pa ]] || wake_a="-"
    [[ -n $pb ]] || wake_b="-"
    # transfer
    ip netns exec "$A" timeout $((secs + 15)) iperf3 -s -1 -B "$addr" >/dev/null 2>&1 &
    local ip3=$!
    sleep 0.5
    a0=$(cpu "$pa"); b0=$(cpu "$pb")
    local perf_pids=() end pid
    if [[ -n ${BENCH_PERF:-} && -n $pb ]]; then
        mkdir -p "$BENCH_PERF"
        for end in client server; do
            pid=$pb
            [[ $end == server ]] && pid=$pa
            [[ -n $pid ]] || continue
            perf record -q -g -p "$pid" -o "$BENCH_PERF/$table-${name//[^a-z0-9]/}-$end-r$round.data" -- \
                sleep $((secs > 2 ? secs - 1 : 1)) >/dev/null 2>&1 &
            perf_pids+=($!)
        done
    fi
    local gbit
    gbit=$(ip netns exec "$B" timeout $((secs + 10)) iperf3 -c "$addr" -t "$secs" -J 2>/dev/null |
        python3 -c 'import json,sys; d=json.load(sys.stdin); print("%.2f" % (d["end"]["sum_received"]["bits_per_second"] / 1e9))' 2>/dev/null || echo fail)
    a1=$(cpu "$pa"); b1=$(cpu "$pb")
    for pid in "${perf_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    wait "$ip3" 2>/dev/null || true
    # The same with four streams at once.
    ip netns exec "$A" timeout $((secs + 15)) iperf3 -s -1 -B "$addr" >/dev/null 2>&1 &
    ip3=$!
    sleep 0.5
    local gbit4
    gbit4=$(ip netns exec "$B" timeout $((secs + 10)) iperf3 -c "$addr" -t "$secs" -P 4 -J 2>/dev/null |
        python3 -c 'import json,sys; d=json.load(sys.stdin); print("%.2f" % (d["end"]["sum_received"]["bits_per_second"] / 1e9))' 2>/dev/null || echo fail)
    wait "$ip3" 2>/dev/null || true
    rows+=("$round|$table|$name|$gbit|$gbit4|$rtt_avg|$rtt_med|$rtt_p90|$rtt_p99|$(sub "$a0" "$a1")|$(sub "$b0" "$b1")|$idle_a|$idle_b|$wake_a|$wake_b|$wake_c|$(hwm "$pa")/$(hwm "$pb")")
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

# mailbox_pair <table> <mtu> <row name> <quillor executable>: a mailbox
# server on a simulated card in A, the card's far side bridged to TCP in A
# (the bridge of the executable's build), and a TCP client in B as the
# card's other endpoint.
mailbox_pair() {
    local table=$1 mtu=$2 name=$3 q=$4
    local sim
    sim="$(dirname "$q")/hxr5sim"
    "$sim" --bus "$bus" create --profile mailbox --serial QX0001ZOK0000042 --slot 0 >/dev/null
    start "$A" "ms$table${name//[^a-z]/}" env ZOKHXR5_DEVICE_PORT="sim:$bus" "$q" -m server
    local qa=$last_pid
    start "$A" "mb$table${name//[^a-z]/}" "$sim" --bus "$bus" bridge 0 --listen 10.202.0.1:15000
    local qc=$last_pid
    sleep 0.5
    start "$B" "mc$table${name//[^a-z]/}" "$q" -m client -t tcp -a 10.202.0.1
    local qb=$last_pid
    if wait_link "$A" zoktun-s1 && wait_link "$B" zoktun-c1 && wait_ping "$B" 100.127.254.1; then
        set_mtu "$A" zoktun-s1 "$mtu"
        set_mtu "$B" zoktun-c1 "$mtu"
    fi
    measure "$table" "$name" 100.127.254.1 "$qa" "$qb" "$qc"
    stop_all
    "$hxr5sim" --bus "$bus" destroy-all >/dev/null
}

openvpn --genkey secret "$work/static.key" >/dev/null 2>&1

row() { [[ $want == *" $1 "* ]]; }
# A build compared: "label=path", or a path alone ("compared build").
compare_label() { [[ $1 == *=* ]] && echo "${1%%=*}" || echo "compared build"; }
compare_path() { echo "${1#*=}"; }

for ((round = 1; round <= rounds; round++)); do
    for mtu in $mtus; do
        if row veth; then
            set_mtu "$A" "$VA" "$mtu"
            set_mtu "$B" "$VB" "$mtu"
            measure "$mtu" "bare veth" 10.202.0.1
            set_mtu "$A" "$VA" 1500
            set_mtu "$B" "$VB" 1500
        fi
        row quillor && quillor_pair "$mtu" "$mtu" "quillor" "$quillor"
        for c in ${BENCH_COMPARE:-}; do
            quillor_pair "$mtu" "$mtu" "quillor ($(compare_label "$c"))" "$(readlink -f "$(compare_path "$c")")"
        done
        # The same tunnel with both ends in service mode, as systemd runs them.
        row service && quillor_pair "$mtu" "$mtu" "quillor (service mode)" \
            env -u SYSTEMD_EXEC_PID INVOCATION_ID="bench$$" "$quillor" -s on
        row mailbox && mailbox_pair "$mtu" "$mtu" "quillor (mailbox, sim card)" "$quillor"
        if row mailbox; then
            for c in ${BENCH_COMPARE:-}; do
                mailbox_pair "$mtu" "$mtu" "quillor (mailbox, $(compare_label "$c"))" \
                    "$(readlink -f "$(compare_path "$c")")"
            done
        fi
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
done

# The median of each figure over the rounds (memory: of each end), and the
# range of the two throughputs when there was more than one round.
printf '%s\n' "${rows[@]}" | python3 -c '
import sys, statistics
mtus = sys.argv[1].split()
rounds = int(sys.argv[2])
order, rows = [], {}
for line in sys.stdin:
    f = line.rstrip("\n").split("|")
    if len(f) < 17:
        continue
    key = (f[1], f[2])
    if key not in rows:
        order.append(key)
        rows[key] = []
    rows[key].append(f[3:])
def num(v):
    try:
        return float(v)
    except ValueError:
        return None
def med(values, digits):
    nums = [num(v) for v in values]
    nums = [n for n in nums if n is not None]
    if not nums:
        return values[0] if values else "-"
    return "%.*f" % (digits, statistics.median(nums))
def spread(values):
    nums = sorted(n for n in (num(v) for v in values) if n is not None)
    return "%.2f-%.2f" % (nums[0], nums[-1]) if len(nums) > 1 else ""
digits = [2, 2, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1]
head = ("tunnel", "Gbit/s", "4 str", "rtt ms", "med ms", "p90 ms", "p99 ms", "cpu-s srv", "cpu-s cli", "idle srv", "idle cli",
        "wake/s srv", "wake/s cli", "wake/s 3rd", "peak MB s/c")
for mtu in mtus:
    print()
    print("Adapter MTU %s (bare veth at that MTU; tunnels carried over a veth of MTU 1500)%s" %
          (mtu, ", median of %d rounds" % rounds if rounds > 1 else ""))
    print("%-34s %8s %8s %7s %7s %7s %7s %9s %9s %8s %8s %10s %10s %10s %12s" % head)
    for key in order:
        if key[0] != mtu:
            continue
        runs = rows[key]
        cols = list(zip(*runs))
        out = [med(list(cols[i]), digits[i]) for i in range(13)]
        mem = [m.split("/") for m in cols[13]]
        memtext = "/".join(med([m[i] if i < len(m) else "-" for m in mem], 1) for i in range(2))
        print("%-34s %8s %8s %7s %7s %7s %7s %9s %9s %8s %8s %10s %10s %10s %12s" % ((key[1],) + tuple(out) + (memtext,)))
        if rounds > 1:
            print("%-34s %8s %8s" % ("  (range)", spread(cols[0]), spread(cols[1])))
' "$mtus" "$rounds"
echo "(Gbit/s: one stream, 4 str: four streams at once; cpu-s: CPU seconds during the ${secs} s one-stream transfer;"
echo " idle: CPU seconds, wake/s: wake-ups per second (voluntary context switches of all threads), both over the"
echo " last ${counted} s of ${quiet} s idle; wake/s 3rd: the mailbox row's bridge, which stands for the card's far side)"
echo "(rtt: mean, med: median, p90, p99: percentiles of the round trips of 100 pings, 0.05 s apart, after 3 s idle)"
[[ -n ${BENCH_CPUS:-} ]] && echo "(every process pinned to CPUs $BENCH_CPUS)"
echo "(load average at the end: $(cut -d' ' -f1-3 /proc/loadavg))"
if [[ -n ${BENCH_PERF:-} ]]; then
    for data in "$BENCH_PERF"/*.data; do
        [[ -e $data ]] || continue
        echo
        echo "Daemon profile $(basename "$data" .data) (perf report --no-children --sort sym, top entries):"
        # head ends the report early: its broken pipe is no failure of the run.
        perf report -i "$data" --no-children --sort sym --stdio -g none 2>/dev/null | grep -E "^ +[0-9]" | head -25 ||
            true
    done
fi
if row mailbox; then
    echo
    echo "Simulated mailbox alone, one frame per iteration: transfer path ('mail') against word path (registers);"
    echo "then the 'mail' path alone, FIFO words per second with one frame and with runs of frames per transfer"
    "$build/bin/quillor_tests_bench" --benchmark_filter='BM_Mail' --benchmark_min_time=0.3 2>/dev/null |
        grep BM_Mail || echo "(the mailbox benchmark did not run)"
fi
