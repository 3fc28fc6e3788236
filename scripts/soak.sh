#!/usr/bin/env bash
# Soak run of a mailbox tunnel under attack: a server on a simulated card,
# the card's far side bridged to TCP, a TCP client as the other endpoint, in
# network namespaces of this run. For SECONDS (default 120) iperf3 and ping
# run through the tunnel while every 15 s one end is killed with SIGKILL
# (server and client in turn) and started again, and every 10 s the card is
# removed and added again (its bridge started again). After each of these
# the tunnel's recovery time is printed (until a ping through it is answered
# again); at the end the counts of recoveries and of lost frames: pings lost
# while the tunnel was up (not explained by an outage being recovered from).
# It exits 1 when a recovery did not come before the next event or a frame
# was lost while the tunnel was up; the logs then stay (SOAK_KEEP=1 keeps
# them always).
#   soak.sh <quillor executable> [seconds]      (as root)
# Needs iproute2, /dev/net/tun, python3, iperf3, ping and the simulated
# card's tool hxr5sim (beside quillor, or $HXR5SIM). IPERF_RATE (default
# 100M) limits the iperf3 stream, so that the soak measures the tunnel and not
# a machine run out of processor time.
set -euo pipefail

[[ $(id -u) -eq 0 ]] || { echo "soak.sh: needs root (namespaces and TUN adapters)" >&2; exit 2; }
[[ $# -ge 1 ]] || { echo "usage: soak.sh <quillor executable> [seconds]" >&2; exit 2; }
quillor=$(readlink -f "$1")
duration=${2:-120}
hxr5sim=${HXR5SIM:-$(dirname "$quillor")/hxr5sim}
rate=${IPERF_RATE:-100M}
here=$(cd "$(dirname "$0")" && pwd)
tag="qk$$"
bus="soak$$"
srv="${tag}s" cli="${tag}c"
serial=QX0001ZOK0000042
server_ip=100.127.254.1
kill_every=15
replug_every=10
work=$(mktemp -d /tmp/quillor-soak.XXXXXX)
source "$here/lib/netns.sh"

cleanup() {
    local rc=$?
    netns_cleanup
    "$hxr5sim" --bus "$bus" destroy-all >/dev/null 2>&1 || true
    # The logs of a run that failed stay for a look (SOAK_KEEP=1: always).
    if [[ $rc -ne 0 || ${SOAK_KEEP:-0} == 1 ]]; then
        echo "soak: logs in $work" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

fail() {
    echo "soak.sh: $*" >&2
    exit 1
}

sim() { "$hxr5sim" --bus "$bus" "$@" >>"$work/sim.log" 2>&1; }
alive() { kill -0 "$1" 2>/dev/null; }
now() { date +%s.%N; }

# Each long-lived process in a folder of its own (log, lock file); its PID in pid_<name>.
spawn() {  # spawn <ns> <name> <command...>
    local ns=$1 name=$2
    shift 2
    netns_spawn "$ns" "$work/$name" "$@"
    printf -v "pid_$name" '%s' "$spawned_pid"
}
start_server() { spawn "$srv" server "$quillor" -m server --stats; }
start_client() { spawn "$cli" client "$quillor" -m client -t tcp -a 10.201.1.1; }
# wait_listen <ns> <port> <what>: waits (30 s at most) until a TCP port listens in the namespace.
wait_listen() {
    local end=$((SECONDS + 30))
    until [[ -n $(ip netns exec "$1" ss -Hltn "sport = :$2") ]]; do
        ((SECONDS < end)) || fail "$3 does not listen"
        sleep 0.05
    done
}
start_bridge() {
    spawn "$srv" bridge "$hxr5sim" --bus "$bus" bridge 0 --listen 10.201.1.1:15000
    wait_listen "$srv" 15000 "the bridge"
}

# A ping through the tunnel answered within 200 ms.
tunnel_up() { ip netns exec "$cli" ping -c 1 -W 0.2 "$server_ip" >/dev/null 2>&1; }

# wait_up <deadline>: waits for the tunnel until the deadline (seconds since
# the epoch); prints the time it came back, or nothing.
wait_up() {
    while awk -v now="$(now)" -v end="$1" 'BEGIN { exit !(now < end) }'; do
        if tunnel_up; then
            now
            return 0
        fi
        sleep 0.05
    done
    return 1
}

kill_end() {  # kill_end server|client
    local pid_var="pid_$1"
    kill -KILL "${!pid_var}" 2>/dev/null || true
    wait "${!pid_var}" 2>/dev/null || true
    "start_$1"
}

replug() {
    sim remove 0
    wait "$pid_bridge" 2>/dev/null || true  # the bridge ends with its card
    sim create --profile mailbox --serial "$serial" --slot 0
    start_bridge
}

make_ns "$srv"
make_ns "$cli"
veth_link "$srv" "$cli" "v${tag}s" "v${tag}c" 10.201.1.1/24 10.201.1.2/24
sim create --profile mailbox --serial "$serial" --slot 0
export ZOKHXR5_DEVICE_PORT="sim:$bus"
start_server
start_bridge
start_client
[[ -n $(wait_up "$(awk -v t="$(now)" 'BEGIN { printf "%.3f", t + 60 }')") ]] || fail "no tunnel within 60 s"
echo "soak: tunnel up; ${duration} s of SIGKILL every ${kill_every} s (server and client in turn) and a re-plug every ${replug_every} s, under iperf3 (${rate}) and ping"

# Load: a ping every 50 ms (each one's time printed, and every one left
# unanswered), and an iperf3 stream started again whenever it ends.
ip netns exec "$cli" ping -D -O -i 0.05 -W 1 "$server_ip" >"$work/ping.log" 2>&1 &
pids+=($!)
ping_pid=$!
ip netns exec "$srv" iperf3 -s >"$work/iperf-s.log" 2>&1 &
pids+=($!)
# A client started before the server listens would be refused, a run that no event broke off.
wait_listen "$srv" 5201 "iperf3 -s"
(
    end=$((SECONDS + duration + 5))
    while ((SECONDS < end)); do
        ip netns exec "$cli" timeout $((end - SECONDS + 5)) iperf3 -c "$server_ip" -b "$rate" -t $((end - SECONDS)) \
            --connect-timeout 1000 >>"$work/iperf-c.log" 2>&1 && echo ok >>"$work/iperf-runs" ||
            echo failed >>"$work/iperf-runs"
        sleep 0.2
    done
) &
pids+=($!)
iperf_loop=$!

start=$(now)
events="$work/events"
: >"$events"
victim=server
step=1
failed_recoveries=0
while :; do
    t=$((step * 5))
    ((t <= duration)) || break
    kill_now=$((t % kill_every == 0))
    replug_now=$((t % replug_every == 0))
    if ((kill_now || replug_now)); then
        # Wait for the event's time on the run's clock.
        while awk -v now="$(now)" -v at="$(awk -v s="$start" -v t="$t" 'BEGIN { printf "%.3f", s + t }')" \
            'BEGIN { exit !(now < at) }'; do sleep 0.02; done
        what=()
        at=$(now)
        if ((replug_now)); then
            replug
            what+=("card re-plugged")
        fi
        if ((kill_now)); then
            kill_end "$victim"
            what+=("$victim killed")
            [[ $victim == server ]] && victim=client || victim=server
        fi
        # Recovered before the next event (5 s on), or not at all.
        next=$(awk -v s="$start" -v t="$t" 'BEGIN { printf "%.3f", s + t + 5 }')
        label=$(IFS=+; echo "${what[*]}")
        if up=$(wait_up "$next"); then
            took=$(awk -v a="$at" -v b="$up" 'BEGIN { printf "%.2f", b - a }')
            printf 't=%3d s  %-35s recovered in %s s\n' "$t" "$label" "$took"
            echo "$at $up" >>"$events"
        else
            printf 't=%3d s  %-35s NOT recovered within 5 s\n' "$t" "$label"
            echo "$at $next" >>"$events"
            failed_recoveries=$((failed_recoveries + 1))
        fi
    fi
    step=$((step + 1))
done
sleep 2
kill -INT "$ping_pid" 2>/dev/null || true
wait "$ping_pid" 2>/dev/null || true
# The iperf3 run in progress is due to end a few seconds after the last
# event; it is counted once it has (or its time-out has ended it).
wait "$iperf_loop" 2>/dev/null || true

alive "$pid_server" || fail "the server is not running at the end"
alive "$pid_client" || fail "the client is not running at the end"
# Pings lost outside the outages: the outage after each event lasts from the
# event to its recovery (a second more for the answers still on their way).
read -r recoveries sent lost lost_up < <(python3 - "$work/ping.log" "$events" <<'PY'
import re, sys
ping = open(sys.argv[1]).read().splitlines()
windows = [tuple(map(float, l.split())) for l in open(sys.argv[2]) if l.strip()]
answered, unanswered = set(), {}
for line in ping:
    m = re.match(r"\[(\d+\.\d+)\] (.*)", line)
    if not m:
        continue
    t, text = float(m.group(1)), m.group(2)
    seq = re.search(r"icmp_seq=(\d+)", text)
    if not seq:
        continue
    n = int(seq.group(1))
    if "bytes from" in text:
        answered.add(n)
    elif "no answer yet" in text:
        unanswered.setdefault(n, t - 0.05)  # said as the next one leaves
sent = max(answered | set(unanswered) | {0})
lost = [n for n in unanswered if n not in answered]
def in_outage(t):
    return any(a - 0.1 <= t <= b + 1.0 for a, b in windows)
lost_up = [n for n in lost if not in_outage(unanswered[n])]
print(len(windows), sent, len(lost), len(lost_up))
PY
)
iperf_ok=$(grep -c ok "$work/iperf-runs" 2>/dev/null || true)
iperf_failed=$(grep -c failed "$work/iperf-runs" 2>/dev/null || true)
echo "soak: recoveries: $((recoveries - failed_recoveries)) of $recoveries events"
echo "soak: pings: $sent sent, $lost lost, of them lost while the tunnel was up: $lost_up"
echo "soak: lost frames: $lost_up"
echo "soak: iperf3 runs: ${iperf_ok:-0} completed, ${iperf_failed:-0} broken off by the events"
((failed_recoveries == 0 && lost_up == 0)) || exit 1
