#!/usr/bin/env bash
# End-to-end scenarios of quillor's tunnels, each in network namespaces of
# its own (names carry this shell's PID), joined by veth pairs; every process,
# namespace and simulated card it makes is removed on exit, also on failure.
#   tunnel_e2e.sh basic|multi|restart|hostile|admission|mtu1500|routed|adapterloss|stats|mailbox|mailbox1500|tasklimit <quillor executable>
# Needs root, iproute2, /dev/net/tun, python3 and (basic, mtu1500, mailbox,
# mailbox1500) iperf3; the mailbox scenarios the simulated card's tool hxr5sim
# (beside quillor, or $HXR5SIM); tasklimit a pids cgroup controller (v1 or
# v2), else it exits with code 77 and says why.
set -euo pipefail

scenario=$1
quillor=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
tag="q$$"
work=$(mktemp -d "/tmp/quillor-e2e-$scenario.XXXXXX")
failed=1
# Generous bound of every wait on a condition, seconds: the machine may be loaded.
bound=30
# How many times slower this build runs (a sanitizer build: 4); the bounds on
# round trips under load grow with it.
slowdown=${E2E_SLOWDOWN:-1}
export E2E_SLOWDOWN=$slowdown
source "$here/../lib/netns.sh"

# The simulated cards of the mailbox scenario live on a bus of this run.
hxr5sim=${HXR5SIM:-$(dirname "$quillor")/hxr5sim}
bus="e2e$$"

# The pids cgroups of the run (tasklimit), removed once their processes are gone.
cgroups=()

cleanup() {
    netns_cleanup
    local g end
    for g in "${cgroups[@]}"; do
        end=$((SECONDS + 5))
        until rmdir "$g" 2>/dev/null || ((SECONDS >= end)); do sleep 0.05; done
    done
    [[ $scenario != mailbox* ]] || "$hxr5sim" --bus "$bus" destroy-all >/dev/null 2>&1 || true
    if [[ $failed -ne 0 ]]; then
        for f in "$work"/*/log; do
            [[ -f $f ]] || continue
            echo "----- $f (last lines)"
            tail -n 25 "$f"
        done
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# link <server ns> <client ns> <index>: 10.201.<index>.1 (server) - .2 (client)
link() {
    veth_link "$1" "$2" "v${tag}s$3" "v${tag}c$3" "10.201.$3.1/24" "10.201.$3.2/24"
}

# start <ns> <name> <quillor args...>: runs quillor in its own folder (lock
# file and configuration are per folder); its PID lands in pid_<name>.
start() {
    local ns=$1 name=$2
    shift 2
    netns_spawn "$ns" "$work/$name" "$quillor" "$@"
    printf -v "pid_$name" '%s' "$spawned_pid"
}

alive() { kill -0 "$1" 2>/dev/null; }

# wait_listen <ns> <port>...: a client refuses to start while its server is
# unreachable, so clients start once the server listens.
wait_listen() {
    local ns=$1 port end
    shift
    for port in "$@"; do
        end=$((SECONDS + bound))
        until [[ -n $(ip netns exec "$ns" ss -Hltn "sport = :$port") ]]; do
            ((SECONDS < end)) || fail "nothing listens on port $port in $ns within $bound s"
            sleep 0.05
        done
    done
}

# wait_file <path> <what>: a helper says it is ready by creating a file.
wait_file() {
    local end=$((SECONDS + bound))
    until [[ -e $1 ]]; do
        ((SECONDS < end)) || fail "$2 not ready within $bound s"
        sleep 0.05
    done
}

# wait_idle <ns> <port>: the server has accepted and closed every connection
# on the port (none established, none waiting for the server's close).
wait_idle() {
    local end=$((SECONDS + bound))
    while [[ -n $(ip netns exec "$1" ss -Htn state established state close-wait "sport = :$2") ]]; do
        ((SECONDS < end)) || fail "the server did not close the connection on port $2 within $bound s"
        sleep 0.05
    done
}

# wait_ping <ns> <address> <seconds>
wait_ping() {
    local end=$((SECONDS + $3))
    while ((SECONDS < end)); do
        ip netns exec "$1" ping -c 1 -W 1 "$2" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    fail "no answer from $2 in $1 within $3 s"
}

ping_ok() { ip netns exec "$1" ping -c 3 -i 0.2 -W 2 "$2" >/dev/null || fail "ping $2 from $1"; }

# tunnel_1500: a server and a client (statistics on) over link 1, both
# adapters set to MTU 1500 once the tunnel stands, as for traffic routed
# from ordinary links.
tunnel_1500() {
    make_ns "$srv"
    make_ns "${tag}c1"
    link "$srv" "${tag}c1" 1
    start "$srv" server -m server -t tcp --stats
    wait_listen "$srv" 15000
    start "${tag}c1" client -m client -t tcp -a 10.201.1.1 --stats
    wait_ping "${tag}c1" 100.127.254.1 "$bound"
    ip -n "$srv" link set dev zoktun-s1 mtu 1500
    ip -n "${tag}c1" link set dev zoktun-c1 mtu 1500
}

# wait_log <file> <extended regular expression> <what>: a line that matches
# has been written.
wait_log() {
    local end=$((SECONDS + bound))
    until grep -aEq "$2" "$1" 2>/dev/null; do
        ((SECONDS < end)) || fail "$3 within $bound s"
        sleep 0.05
    done
}

# wait_gone <ns> <interface>
wait_gone() {
    local end=$((SECONDS + bound))
    while ip -n "$1" link show dev "$2" >/dev/null 2>&1; do
        ((SECONDS < end)) || fail "$2 still in $1 after $bound s"
        sleep 0.05
    done
}

# cpu_ms <pid>: the processor time the process has used so far, milliseconds.
cpu_ms() {
    local fields
    read -ra fields <"/proc/$1/stat"
    # utime and stime (clock ticks), counted after the command name, which
    # has no spaces here.
    echo $(((fields[13] + fields[14]) * 1000 / $(getconf CLK_TCK)))
}

# bridge: the far side of the card in slot 0 carried to TCP on the server's
# end of link 1; the TCP client there is the card's other endpoint.
bridge() {
    netns_spawn "$srv" "$work/bridge" "$hxr5sim" --bus "$bus" bridge 0 --listen 10.201.1.1:15000
    pid_bridge=$spawned_pid
    wait_listen "$srv" 15000
}

# largest_frames <log>...: the largest frame either end's statistics lines
# show, read from or written to its adapter.
largest_frames() {
    cat "$@" | sed -n 's/.*\[tun\] recv .* max=\([0-9]*\)B min.* send .* max=\([0-9]*\)B min.*/\1\n\2/p' |
        sort -n | tail -n 1
}

# pids_root: the folder of a pids cgroup hierarchy to make groups in (v1:
# its own mount; v2: a unified mount that gives the controller to its
# groups), in pids_dir; exits with code 77 where there is none.
pids_root() {
    local fs dir type options rest
    while read -r fs dir type options rest; do
        if [[ $type == cgroup && ,$options, == *,pids,* ]]; then
            pids_dir=$dir
            return
        fi
    done </proc/mounts
    while read -r fs dir type options rest; do
        if [[ $type == cgroup2 ]] && grep -qw pids "$dir/cgroup.subtree_control" 2>/dev/null; then
            pids_dir=$dir
            return
        fi
    done </proc/mounts
    echo "no pids cgroup controller can be used here (none mounted, or not given to new groups)"
    exit 77
}

# limit_tasks <pid> [more]: moves the process into a pids cgroup of its own
# whose limit is the number of its tasks now (plus more), as systemd's
# TasksMax or a container's pids limit holds it; the group's folder lands in
# limited.
limit_tasks() {
    limited="$pids_dir/quillor-e2e-$tag-$1"
    mkdir "$limited" || fail "cannot make the pids cgroup $limited"
    cgroups+=("$limited")
    echo "$1" >"$limited/cgroup.procs" || fail "cannot move process $1 into $limited"
    echo $(($(cat "$limited/pids.current") + ${2:-0})) >"$limited/pids.max"
    echo "process $1: at most $(cat "$limited/pids.max") tasks"
}

# refused <group>: the task starts the group's limit has refused so far.
refused() { sed -n 's/^max //p' "$1/pids.events"; }

# floods <ns> <address> <group>: two floods more than the retry's second
# apart, so that the thread is tried again (and said no more); the group's
# limit refuses a thread start about once a second, not one per burst.
floods() {
    local before after start ms
    before=$(refused "$3")
    start=$(date +%s%N)
    flood "$1" "$2"
    sleep 1.5
    flood "$1" "$2"
    ms=$((($(date +%s%N) - start) / 1000000))
    after=$(refused "$3")
    echo "thread starts refused during the floods: $((after - before)) in $ms ms"
    ((after - before <= ms / 1000 + 2)) ||
        fail "$((after - before)) thread starts refused in two floods ($ms ms): tried at every burst"
}

# tcp_tunnel_up [option...]: a server and one client (each with the options
# given), each in a namespace of its own, joined by a veth pair: their TCP
# tunnel up.
tcp_tunnel_up() {
    make_ns "$srv"
    make_ns "${tag}c1"
    link "$srv" "${tag}c1" 1
    start "$srv" server -m server -t tcp "$@"
    wait_listen "$srv" 15000
    start "${tag}c1" client -m client -t tcp -a 10.201.1.1 "$@"
    wait_ping "${tag}c1" 100.127.254.1 "$bound"
}

# flood <ns> <address>: ping -f -l 64 -c 200 through the tunnel; at least
# 150 answered (loaded machines drop a few).
flood() {
    local out got
    out=$(ip netns exec "$1" ping -f -l 64 -c 200 -W 2 "$2" 2>&1 | tail -n 2 || true)
    echo "flood of $2: $out" | head -n 1
    got=$(sed -n 's/.* \([0-9]*\) received.*/\1/p' <<<"$out")
    ((${got:-0} >= 150)) || fail "the flood of $2 from $1: ${got:-no} of 200 answered"
}

srv="${tag}s"
case "$scenario" in
basic)
    make_ns "$srv"
    make_ns "${tag}c1"
    link "$srv" "${tag}c1" 1
    # The control exchange as it crosses the wire, read raw from the veth
    # until both directions have carried every frame the check below looks
    # for: ClientConnect, ChannelDetail, NoOp and Pong towards the server,
    # ReqChannelDetail, UpdateChannelConfig and Ping back.
    ip netns exec "$srv" python3 "$here/wire_capture.py" "v${tag}s1" 15000 60 "$work/wire.json" \
        "$work/wire.ready" 7,3,5,1 2,4,0 &
    pids+=($!)
    capture=$!
    wait_file "$work/wire.ready" "the wire capture"
    start "$srv" server -m server -t tcp
    wait_listen "$srv" 15000
    start "${tag}c1" client -m client -t tcp -a 10.201.1.1
    wait_ping "${tag}c1" 100.127.254.1 "$bound"
    ping_ok "$srv" 100.127.254.2
    ping_ok "${tag}c1" 100.127.254.1
    # The capture ends once it has seen the exchange and the first Ping and
    # Pong (2 s apart), or after its bound.
    wait "$capture" || fail "wire capture"
    ip netns exec "$srv" timeout 60 iperf3 -s -1 -B 100.127.254.1 >"$work/iperf-s.log" 2>&1 &
    pids+=($!)
    wait_listen "$srv" 5201
    ip netns exec "${tag}c1" timeout 60 iperf3 -c 100.127.254.1 -t 2 >"$work/iperf-c.log" 2>&1 ||
        { cat "$work/iperf-c.log"; fail "iperf3 through the tunnel"; }
    grep -E "sender|receiver" "$work/iperf-c.log" || true
    python3 - "$work/wire.json" <<'PY' || fail "control exchange on the wire"
import json, sys
w = json.load(open(sys.argv[1]))
up, down = w["to_server"], w["to_client"]
def hexes(frames, key): return [f["hex"] for f in frames if f["key"] == key]
detail = "0300" + "1500" + b'{"messageProtocol":0}'.hex()
config = "0400" + "1c00" + b'{"tunnelIp":"100.127.254.2"}'.hex()
errors = []
if not up and not down:
    print("captured nothing: no frame crossed the wire on port 15000 while the capture ran")
    sys.exit(1)
if not w.get("complete"):
    errors.append("the capture ended before it had seen the whole exchange")
if not up or up[0]["hex"] != "0700010001": errors.append("first client frame is not ClientConnect 07 00 01 00 01")
if detail not in hexes(up, 3): errors.append("ChannelDetail bytes")
if "05000000" not in hexes(up, 5): errors.append("NoOp bytes")
if "01000000" not in hexes(up, 1): errors.append("Pong bytes")
if "02000000" not in hexes(down, 2): errors.append("ReqChannelDetail bytes")
if config not in hexes(down, 4): errors.append("UpdateChannelConfig bytes")
if "00000000" not in hexes(down, 0): errors.append("Ping bytes")
for f in up + down:
    if f["key"] > 7: errors.append("undefined key %d" % f["key"])
    if f["key"] in (0, 1, 2, 5) and len(f["hex"]) != 8: errors.append("payload on key %d" % f["key"])
print("client->server:", [f["hex"][:16] for f in up if f["key"] != 6][:8])
print("server->client:", [f["hex"][:16] for f in down if f["key"] != 6][:8])
if errors:
    print("\n".join(errors)); sys.exit(1)
PY
    ;;
multi)
    make_ns "$srv"
    for k in 1 2 3; do
        make_ns "${tag}c$k"
        link "$srv" "${tag}c$k" "$k"
    done
    start "$srv" server -m server -t tcp -n 3
    wait_listen "$srv" 15000 15001 15002
    for k in 1 2 3; do
        start "${tag}c$k" "client$k" -m client -t tcp -a "10.201.$k.1" -p $((15000 + k - 1))
    done
    for k in 1 2 3; do
        own="100.127.254.$((4 * (k - 1) + 2))"
        peer="100.127.254.$((4 * (k - 1) + 1))"
        wait_ping "${tag}c$k" "$peer" "$bound"
        ip -n "${tag}c$k" -4 addr show | grep -q "inet $own/30" || fail "client $k lacks $own/30"
        ping_ok "$srv" "$own"
    done
    ;;
restart)
    tcp_tunnel_up
    first_server=$pid_server
    kill -KILL "$pid_client"
    wait "$pid_client" 2>/dev/null || true
    # A client refuses to start while its server is unreachable, and the
    # server closes its port for a moment while it drops the dead connection:
    # the new client starts once that is done and the server listens again.
    wait_idle "$srv" 15000
    wait_listen "$srv" 15000
    start "${tag}c1" client -m client -t tcp -a 10.201.1.1
    wait_ping "${tag}c1" 100.127.254.1 "$bound"
    alive "$first_server" || fail "the server did not survive the client's restart"
    kill -TERM "$pid_server"
    wait "$pid_server" 2>/dev/null || true
    start "$srv" server -m server -t tcp
    wait_ping "${tag}c1" 100.127.254.1 "$bound"
    alive "$pid_client" || fail "the client did not survive the server's restart"
    ping_ok "$srv" 100.127.254.2
    ;;
hostile)
    make_ns "$srv"
    make_ns "${tag}c1"
    make_ns "${tag}c2"
    link "$srv" "${tag}c1" 1
    link "$srv" "${tag}c2" 2
    start "$srv" server -m server -t tcp -n 2
    wait_listen "$srv" 15000 15001
    # Each hostile peer in turn on the first port; the server must stay up.
    for kind in garbage oversize openclose; do
        ip netns exec "${tag}c1" python3 - "$kind" <<'PY' || fail "hostile peer $kind could not connect"
import socket, sys, time
kind = sys.argv[1]
payload = {"garbage": b"\xde\xad\xbe\xef" * 16, "oversize": b"\x06\x00\xfb\xff" + b"x" * 100, "openclose": b""}[kind]
for attempt in range(50):
    try:
        s = socket.create_connection(("10.201.1.1", 15000), timeout=2)
        break
    except OSError:
        time.sleep(0.1)
else:
    sys.exit(1)
if payload:
    s.sendall(payload)
    time.sleep(0.3)
s.close()
PY
        wait_idle "$srv" 15000
        alive "$pid_server" || fail "server died after hostile peer $kind"
    done
    # A partial frame, then silence, on the first port; dropped, it comes
    # straight back (bounded: it stops by itself after 120 s).
    ip netns exec "${tag}c1" python3 -c '
import socket, sys, time
end = time.time() + 120
while time.time() < end:
    try:
        s = socket.create_connection(("10.201.1.1", 15000), timeout=2)
    except OSError:
        time.sleep(0.1)
        continue
    s.sendall(b"\x03\x00\x15\x00{\"mess")
    open(sys.argv[1], "w").close()
    s.settimeout(1)
    while time.time() < end:
        try:
            if not s.recv(4096):
                break
        except socket.timeout:
            continue
        except OSError:
            break
    s.close()' "$work/holder.ready" &
    pids+=($!)
    holder=$!
    wait_file "$work/holder.ready" "the silent peer"
    # The other tunnel of the same server works meanwhile.
    start "${tag}c2" client2 -m client -t tcp -a 10.201.2.1 -p 15001
    wait_ping "${tag}c2" 100.127.254.5 "$bound"
    ping_ok "$srv" 100.127.254.6
    alive "$pid_server" || fail "server died with a partial frame pending"
    # While the silent peer keeps coming back, a real client gets the first
    # tunnel within a few seconds, and keeps it.
    start "${tag}c1" client1 -m client -t tcp -a 10.201.1.1
    wait_ping "${tag}c1" 100.127.254.1 15
    ping_ok "$srv" 100.127.254.2
    ping_ok "${tag}c1" 100.127.254.1
    kill -KILL "$holder"
    ;;
admission)
    # Strangers at the server's port that never finish the handshake, or
    # break its rules, or once started answer no Ping, from the client's
    # namespace and from 200 addresses more: a client that completes it gets
    # the tunnel within 5 s each time (12 s behind a started stranger that
    # answers no Ping: the 7 s it may go without a Pong).
    make_ns "$srv"
    make_ns "${tag}c1"
    link "$srv" "${tag}c1" 1
    for i in $(seq 1 200); do ip -n "${tag}c1" addr add "10.201.3.$i/32" dev "v${tag}c1"; done
    ip -n "$srv" route add 10.201.3.0/24 via 10.201.1.2
    start "$srv" server -m server -t tcp
    wait_listen "$srv" 15000
    # strangers <kind> [options]: strangers.py from the client's namespace.
    strangers() {
        ip netns exec "${tag}c1" python3 "$here/strangers.py" "$@" 10.201.1.1 15000 >>"$work/strangers.log" 2>&1 &
        pids+=($!)
        stranger=$!
    }
    # admitted <what> <seconds>: a client started now has a ping through
    # the tunnel answered within that time.
    admitted() {
        local begin ms limit=$(($2 * slowdown))
        begin=$(date +%s%N)
        start "${tag}c1" client -m client -t tcp -a 10.201.1.1
        until ip netns exec "${tag}c1" ping -n -q -c 1 -i 0.1 -w 1 100.127.254.1 >/dev/null 2>&1; do
            ms=$((($(date +%s%N) - begin) / 1000000))
            ((ms < limit * 1000)) || fail "$1: no tunnel within $limit s"
            alive "$pid_client" || fail "$1: the client ended"
            sleep 0.05
        done
        ms=$((($(date +%s%N) - begin) / 1000000))
        echo "$1: time to tunnel $ms ms"
        ((ms <= limit * 1000)) || fail "$1: time to tunnel $ms ms, above $limit s"
        alive "$pid_server" || fail "$1: the server ended"
    }
    # kept: the strangers still coming, the tunnel carries pings on.
    kept() {
        sleep 2
        ping_ok "${tag}c1" 100.127.254.1
        ping_ok "$srv" 100.127.254.2
    }
    # done_with: the client and the strangers of a case gone.
    done_with() {
        kill -TERM "$pid_client" 2>/dev/null || true
        wait "$pid_client" 2>/dev/null || true
        kill -TERM "$stranger" 2>/dev/null || true
        wait "$stranger" 2>/dev/null || true
    }
    # Details, an answer when greeted, or details and bytes after them; then
    # silence.
    for kind in details answer details-garbage; do
        rm -f "$work/stranger.ready"
        strangers "$kind" --ready "$work/stranger.ready"
        wait_file "$work/stranger.ready" "the stranger ($kind)"
        sleep 0.5
        admitted "one stranger ($kind), then silent" 5
        done_with
    done
    # A stranger planted while the tunnel runs, and the client restarted.
    admitted "the client before the planted stranger" 5
    rm -f "$work/stranger.ready"
    strangers details --ready "$work/stranger.ready"
    wait_file "$work/stranger.ready" "the planted stranger"
    sleep 0.5
    kill -TERM "$pid_client"
    wait "$pid_client" 2>/dev/null || true
    admitted "the client restarted beside a planted stranger" 5
    done_with
    # A new silent stranger every 2 s, each from the next address and held
    # 35 s.
    rm -f "$work/stranger.ready"
    strangers details --rate 0.5 --for 60 --hold 35 --from 10.201.3.1-200 --ready "$work/stranger.ready"
    wait_file "$work/stranger.ready" "the strangers every 2 s"
    # Between two strangers: the one before holds the tunnel some 4 s more,
    # and the next comes after the client's connect, also when the client
    # is slow to start.
    sleep 6.8
    admitted "a silent stranger every 2 s" 5
    kept
    done_with
    # Refused details, each connection held 10 s, from 200 addresses; the
    # client starts 3 s into the flood.
    for kind in refused nodetails; do
        for rate in 20 100; do
            strangers "$kind" --rate "$rate" --for 15 --hold 10 --from 10.201.3.1-200
            sleep 3
            admitted "$kind details at $rate a second" 5
            kept
            done_with
        done
    done
    # Details and a start of its end, unasked, in one write every 2 s.
    strangers started --rate 0.5 --for 60 --hold 35 --from 10.201.3.1-200
    sleep 5
    admitted "a stranger that claims its start every 2 s" 5
    kept
    done_with
    # A steady stream of strangers that ask for a session, send their
    # details and fall silent; the client starts 6 s into it.
    for stream in "10 10.201.3.1-200" "20 -" "100 10.201.3.1-200"; do
        read -r rate from <<<"$stream"
        if [[ $from == - ]]; then
            strangers connect-details --rate "$rate" --for 15 --hold 8
        else
            strangers connect-details --rate "$rate" --for 15 --hold 8 --from "$from"
        fi
        sleep 6
        admitted "details then silence at $rate a second from $([[ $from == - ]] && echo one address || echo 200 addresses)" 5
        kept
        done_with
    done
    # Strangers that complete the handshake and send a Ping, which only a
    # server sends, every 0.3 s.
    strangers started-ping --rate 3.4 --for 15 --hold 8 --from 10.201.3.1-200
    sleep 6
    admitted "a whole handshake and a Ping every 0.3 s" 5
    kept
    done_with
    # A started stranger that asks for fresh sessions and answers no Ping:
    # ended within 7 s of the first Ping it left unanswered, and a client
    # that came 2 s after it has the tunnel within 12 s.
    rm -f "$work/stranger.ready"
    strangers restarter --hold 30 --ready "$work/stranger.ready"
    wait_file "$work/stranger.ready" "the restarter"
    sleep 2
    admitted "a client 2 s after a restarter that answers no Ping" 12
    wait "$stranger" 2>/dev/null || true
    said=$(grep "^restarter: " "$work/strangers.log" | tail -n 1)
    echo "$said"
    [[ $said =~ ended\ ([0-9]+)\ ms\ after ]] || fail "the restarter was not pinged: $said"
    ((BASH_REMATCH[1] <= 7000 * slowdown)) || fail "the restarter kept its connection: $said"
    grep -q "No Client heartbeat PONG received for 7 seconds" "$work/server/log" ||
        fail "the restarter was not ended for its silence"
    grep -q "The tunnel goes to the next client at 10.201.1.2:" "$work/server/log" ||
        fail "the client did not take the tunnel from the restarter at once"
    kept
    done_with
    ! grep -q "Tunnel not started for 30sec" "$work/server/log" || fail "a started stranger held the tunnel 30 s"
    alive "$pid_server" || fail "the server ended"
    grep -v "^strangers: a connection from" "$work/strangers.log"
    ;;
mtu1500)
    tunnel_1500
    ip netns exec "$srv" timeout 60 iperf3 -s -1 -B 100.127.254.1 >"$work/iperf-s.log" 2>&1 &
    pids+=($!)
    wait_listen "$srv" 5201
    # A bounded transfer, and pings through the same tunnel meanwhile.
    ip netns exec "${tag}c1" timeout 60 iperf3 -c 100.127.254.1 -t 3 -J >"$work/iperf-c.json" 2>&1 &
    pids+=($!)
    transfer=$!
    ip netns exec "${tag}c1" ping -c 20 -i 0.1 -W 5 100.127.254.1 >"$work/ping.log" || true
    wait "$transfer" || { cat "$work/iperf-c.json"; fail "iperf3 through the tunnel at MTU 1500"; }
    python3 - "$work/iperf-c.json" "$work/ping.log" <<'PY' || fail "transfer and pings at MTU 1500"
import json, os, re, sys
d = json.load(open(sys.argv[1]))
gbit = d["end"]["sum_received"]["bits_per_second"] / 1e9
ping = open(sys.argv[2]).read()
print("iperf3 at MTU 1500: %.2f Gbit/s" % gbit)
print(ping.strip().splitlines()[-1] if ping.strip() else "ping: no output")
loss = re.search(r"(\d+) received", ping)
rtt = re.search(r"= [\d.]+/([\d.]+)/([\d.]+)/", ping)
errors = []
if gbit <= 0:
    errors.append("nothing carried")
# Generous bounds for a loaded machine: the ping queues behind the transfer's
# data, but neither waits for it to end nor gets lost for long.
if not loss or int(loss.group(1)) < 15:
    errors.append("fewer than 15 of 20 pings answered under load")
elif float(rtt.group(2)) > 2000 * int(os.environ["E2E_SLOWDOWN"]):
    errors.append("a ping took over %d s under load" % (2 * int(os.environ["E2E_SLOWDOWN"])))
if errors:
    print("\n".join(errors)); sys.exit(1)
PY
    # No packet above the MTU went onto the wire or came off it: what either
    # end read from or wrote to its adapter fits the MTU (frames of 4 bytes
    # more).
    largest=$(largest_frames "$work/server/log" "$work/client/log")
    echo "largest frame through either adapter: ${largest:-none} bytes"
    [[ -n $largest && $largest -le 1504 ]] || fail "a frame of ${largest:-no} bytes at MTU 1500"
    ;;
routed)
    # Traffic from the client's side through the tunnel, routed by the
    # server's namespace to a third one over a link of MTU 1500 that cuts
    # large packets in software (as a link without segmentation offload
    # does). The third end advertises a smaller segment size than the MTU
    # allows, so segments cut to a size of our own would show.
    tunnel_1500
    far="${tag}f"
    make_ns "$far"
    veth_link "$srv" "$far" "v${tag}sf" "v${tag}f" 10.205.0.1/24 10.205.0.2/24
    ip netns exec "$srv" python3 "$here/routed_stream.py" nooffload "v${tag}sf"
    ip netns exec "$srv" sysctl -qw net.ipv4.ip_forward=1
    ip -n "${tag}c1" route add 10.205.0.0/24 dev zoktun-c1
    ip -n "$far" route add 100.127.254.0/30 via 10.205.0.1 advmss 1200
    ip netns exec "$far" python3 "$here/routed_stream.py" capture "v${tag}f" 100.127.254.2 60 \
        "$work/capture.json" "$work/capture.ready" &
    pids+=($!)
    capture=$!
    ip netns exec "$far" python3 "$here/routed_stream.py" receive 10.205.0.2 7000 60 "$work/received.json" \
        "$work/receive.ready" &
    pids+=($!)
    receiver=$!
    wait_file "$work/capture.ready" "the capture"
    wait_file "$work/receive.ready" "the receiver"
    ip netns exec "${tag}c1" timeout 60 python3 "$here/routed_stream.py" send 10.205.0.2 7000 $((4 << 20)) \
        "$work/sent.json" || fail "the stream to the third namespace"
    wait "$receiver" || fail "the receiver in the third namespace"
    kill -TERM "$capture"
    wait "$capture" || fail "the capture in the third namespace"
    python3 - "$work/sent.json" "$work/received.json" "$work/capture.json" <<'PY' || fail "routed stream"
import json, sys
sent, got, seen = (json.load(open(p)) for p in sys.argv[1:4])
print("sent %d bytes, %d arrived; %d packets seen at the far end (%d still to be cut), the largest %d bytes"
      % (sent["bytes"], got["bytes"], seen["packets"], seen["joined"], seen["largest"]))
errors = []
if got != sent:
    errors.append("the stream did not arrive whole")
if seen["packets"] == 0:
    errors.append("no packet of the stream was seen at the far end")
# Segments of at most 1200 bytes (timestamps included) and 40 of headers.
if seen["largest"] > 1240:
    errors.append("a packet of %d bytes left the far end" % seen["largest"])
if errors:
    print("\n".join(errors)); sys.exit(1)
PY
    ;;
adapterloss)
    # Someone deletes a running tunnel's adapter, first the server's, then
    # the client's: that end says so, once, makes the adapter anew under the
    # same name, and pings pass again. Its processor time over the episode
    # stays a small part of the time the episode took: no loop spins on the
    # dead adapter meanwhile.
    tcp_tunnel_up
    for end in server client; do
        if [[ $end == server ]]; then
            ns=$srv dev=zoktun-s1 pid=$pid_server
        else
            ns=${tag}c1 dev=zoktun-c1 pid=$pid_client
        fi
        log="$work/$end/log"
        said="The adapter $dev is gone"
        # What was set by hand goes with the adapter.
        ip -n "$ns" link set dev "$dev" mtu 1500
        cpu_before=$(cpu_ms "$pid")
        start_ns=$(date +%s%N)
        ip -n "$ns" link del "$dev"
        wait_log "$log" "$said" "the $end did not say that its adapter $dev was gone"
        end_at=$((SECONDS + bound))
        until ip -n "$ns" -4 addr show dev "$dev" 2>/dev/null | grep -q "inet "; do
            ((SECONDS < end_at)) || fail "the $end's adapter $dev not back with its address within $bound s"
            sleep 0.05
        done
        wait_ping "${tag}c1" 100.127.254.1 "$bound"
        ping_ok "$srv" 100.127.254.2
        ping_ok "${tag}c1" 100.127.254.1
        ip -n "$ns" link show dev "$dev" | grep -q "mtu 65530" || fail "the $end's adapter made anew: $(ip -n "$ns" link show dev "$dev")"
        used=$(($(cpu_ms "$pid") - cpu_before))
        took=$((($(date +%s%N) - start_ns) / 1000000))
        echo "the $end's adapter deleted and made anew: $used ms of processor time in $took ms"
        # A loop spinning on the dead adapter takes a whole processor.
        ((used * 4 < took)) || fail "the $end used $used ms of processor time in the $took ms of the episode"
        said_count=$(grep -ac "$said" "$log")
        [[ $said_count -eq 1 ]] || fail "the $end said $said_count times that its adapter was gone"
        alive "$pid" || fail "the $end did not survive the loss of its adapter"
    done
    ! grep -aq "The adapter zoktun-c1 is gone" "$work/server/log" || fail "the server named the client's adapter"
    ! grep -aq "The adapter zoktun-s1 is gone" "$work/client/log" || fail "the client named the server's adapter"
    ;;
stats)
    # The statistics count frames, the packet and its 4-byte header: a
    # ping's packets of 84 bytes show as 88 on both ends, each way, in the
    # line of each end's tunnel (the server's first on port 15000, the
    # client's).
    tcp_tunnel_up --stats
    ping_ok "${tag}c1" 100.127.254.1
    rate='avg=[0-9.]+B/sec peak=[0-9.]+B/sec'
    for end in server:tcp_0_15000 client:tcp_client; do
        wait_log "$work/${end%%:*}/log" \
            "\\[${end#*:}\\] \\[tun\\] recv $rate max=88B min=88B \\| send $rate max=88B min=88B\$" \
            "the ${end%%:*}'s statistics: no line of 88-byte frames each way"
    done
    ;;
mailbox)
    # The default transport: a server tunnels through each supported card it
    # finds on the (simulated) bus, named by model and serial.
    serial=QX0001ZOK0000042
    card="TibuIP25G_$serial"
    sim() { "$hxr5sim" --bus "$bus" "$@" >/dev/null; }
    make_ns "$srv"
    make_ns "${tag}c1"
    link "$srv" "${tag}c1" 1
    sim create --profile mailbox --serial "$serial" --slot 0
    export ZOKHXR5_DEVICE_PORT="sim:$bus"
    start "$srv" server -m server --stats
    server_log="$work/server/log"
    wait_log "$server_log" "Server::init: OK" "the server not started"
    ! grep -aq "No supported HXR5 cards found" "$server_log" || fail "the server did not find the card"
    bridge
    start "${tag}c1" client -m client -t tcp -a 10.201.1.1
    wait_ping "${tag}c1" 100.127.254.1 "$bound"
    grep -aq "\[$card\] TunnelManager initialized OK" "$server_log" || fail "no tunnel named $card"
    ping_ok "$srv" 100.127.254.2
    ping_ok "${tag}c1" 100.127.254.1
    ip netns exec "${tag}c1" ping -c 50 -i 0.02 -W 2 100.127.254.1 >"$work/ping.log" || fail "50 pings through the card"
    tail -n 1 "$work/ping.log"
    ip netns exec "$srv" timeout 60 iperf3 -s -1 -B 100.127.254.1 >"$work/iperf-s.log" 2>&1 &
    pids+=($!)
    wait_listen "$srv" 5201
    ip netns exec "${tag}c1" timeout 60 iperf3 -c 100.127.254.1 -t 2 -J >"$work/iperf-c.json" 2>&1 ||
        { cat "$work/iperf-c.json"; fail "iperf3 through the card"; }
    python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
print("iperf3 through the card: %.2f Gbit/s" % (d["end"]["sum_received"]["bits_per_second"] / 1e9))' \
        "$work/iperf-c.json" || fail "iperf3 result"

    # A card of another model is registered (its missing serial is reported)
    # but gets no tunnel.
    sim create --profile legacy --slot 1
    wait_log "$server_log" "No serial number retrieved for HXR5 card" "the other card not registered"

    # A card whose serial becomes readable only after 3 s: the running tunnel
    # carries every ping meanwhile, none held up for anything like the wait,
    # then the card gets its tunnel, named by its serial.
    sim create --profile mailbox --serial QX0002ZOK0000043 --serial-delay 3000 --slot 2
    ip netns exec "${tag}c1" ping -c 15 -i 0.2 100.127.254.1 >"$work/ping-wait.log" || true
    python3 - "$work/ping-wait.log" <<'PY' || { cat "$work/ping-wait.log"; fail "the tunnel stalled while a serial was waited for"; }
import re, sys
text = open(sys.argv[1]).read()
got = re.search(r"(\d+) received", text)
rtt = re.search(r"= [\d.]+/[\d.]+/([\d.]+)/", text)
print("while a serial was waited for:", text.strip().splitlines()[-1])
# A stall would hold a ping for most of the 3 s wait.
sys.exit(0 if got and int(got.group(1)) == 15 and rtt and float(rtt.group(1)) < 1500 else 1)
PY
    wait_log "$server_log" "Added HXR5 Card channel: [0-9]+ TibuIP25G_QX0002ZOK0000043" "no tunnel for the late card"

    # Removing the card drops its tunnel; adding it again brings one back,
    # and the TCP peer (reconnecting on its own) gets the tunnel again.
    sim remove 0
    wait_gone "$srv" zoktun-s1
    wait "$pid_bridge" 2>/dev/null || true
    sim create --profile mailbox --serial "$serial" --slot 0
    end=$((SECONDS + bound))
    until (($(grep -acE "Added HXR5 Card channel: [0-9]+ $card" "$server_log") == 2)); do
        ((SECONDS < end)) || fail "no tunnel for the card added again within $bound s"
        sleep 0.05
    done
    bridge
    # The card gets its own network again (the late card holds the second),
    # and its adapter's name: rules made for zoktun-s1 apply to it still.
    wait_ping "${tag}c1" 100.127.254.1 "$bound"
    ping_ok "$srv" 100.127.254.2
    ip -n "$srv" link show dev zoktun-s1 >/dev/null 2>&1 || fail "the card added again has no adapter zoktun-s1"
    alive "$pid_server" || fail "the server did not survive"
    added=$(grep -ac "Added HXR5 Card channel" "$server_log")
    [[ $added -eq 3 ]] || fail "$added tunnels added; expected 3 (the card twice, the late card once)"
    ;;
mailbox1500)
    # Through the card at an ordinary MTU: a bounded transfer and a fast
    # ping at the same time. The ping queues behind the transfer's data, so
    # its round trips are judged against their own median: a stall of 100 ms
    # holds up the ten pings sent during it, five of them by more than 50 ms.
    make_ns "$srv"
    make_ns "${tag}c1"
    link "$srv" "${tag}c1" 1
    "$hxr5sim" --bus "$bus" create --profile mailbox --serial QX0001ZOK0000042 --slot 0 >/dev/null
    export ZOKHXR5_DEVICE_PORT="sim:$bus"
    start "$srv" server -m server --stats
    wait_log "$work/server/log" "Server::init: OK" "the server not started"
    bridge
    start "${tag}c1" client -m client -t tcp -a 10.201.1.1 --stats
    wait_ping "${tag}c1" 100.127.254.1 "$bound"
    ip -n "$srv" link set dev zoktun-s1 mtu 1500
    ip -n "${tag}c1" link set dev zoktun-c1 mtu 1500
    ip netns exec "$srv" timeout 60 iperf3 -s -1 -B 100.127.254.1 >"$work/iperf-s.log" 2>&1 &
    pids+=($!)
    wait_listen "$srv" 5201
    ip netns exec "${tag}c1" timeout 60 iperf3 -c 100.127.254.1 -t 4 -J >"$work/iperf-c.json" 2>&1 &
    pids+=($!)
    transfer=$!
    sleep 0.5  # the transfer under way
    ip netns exec "${tag}c1" timeout 30 ping -c 200 -i 0.01 -W 2 100.127.254.1 >"$work/ping.log" || true
    wait "$transfer" || { cat "$work/iperf-c.json"; fail "iperf3 through the card at MTU 1500"; }
    python3 - "$work/iperf-c.json" "$work/ping.log" <<'PY' || fail "transfer and pings through the card at MTU 1500"
import json, os, re, statistics, sys
d = json.load(open(sys.argv[1]))
gbit = d["end"]["sum_received"]["bits_per_second"] / 1e9
rtts = [float(t) for t in re.findall(r"time=([\d.]+) ms", open(sys.argv[2]).read())]
# A stall is 50 ms over the median (a sanitizer build's, longer).
stall = 50 * int(os.environ["E2E_SLOWDOWN"])
print("iperf3 through the card at MTU 1500: %.2f Gbit/s" % gbit)
errors = []
if gbit <= 0:
    errors.append("nothing carried")
if len(rtts) < 190:
    errors.append("%d of 200 pings answered under load" % len(rtts))
else:
    median = statistics.median(rtts)
    late = [r for r in rtts if r > median + stall]
    print("pings under load: %d answered, median %.2f ms, largest %.2f ms, %d over median + %d ms"
          % (len(rtts), median, max(rtts), len(late), stall))
    if len(late) > 3:
        errors.append("%d pings held up by over %d ms: a stall" % (len(late), stall))
    if max(rtts) > 20 * stall:
        errors.append("a ping took over %d ms" % (20 * stall))
if errors:
    print("\n".join(errors)); sys.exit(1)
PY
    alive "$pid_server" || fail "the server did not survive"
    ;;
tasklimit)
    # Each end under a task limit that leaves it no thread to spare: the
    # server's adapter session cannot open at first (it is tried again, and
    # opens once the limit allows one thread more), and a burst that would
    # start a channel's receiving thread finds none; each end says so once
    # and carries the traffic on its run loop.
    pids_root
    make_ns "$srv"
    make_ns "${tag}c1"
    link "$srv" "${tag}c1" 1
    start "$srv" server -m server -t tcp
    wait_listen "$srv" 15000
    limit_tasks "$pid_server"
    server_limit=$limited
    start "${tag}c1" client -m client -t tcp -a 10.201.1.1
    wait_log "$work/server/log" "Error starting tunnel!" "the server's session not refused"
    alive "$pid_server" || fail "the server ended when its session could not open"
    echo $(($(cat "$server_limit/pids.current") + 1)) >"$server_limit/pids.max"
    wait_ping "${tag}c1" 100.127.254.1 "$bound"
    floods "${tag}c1" 100.127.254.1 "$server_limit"
    alive "$pid_server" || fail "the server ended under a burst at its task limit"
    ping_ok "${tag}c1" 100.127.254.1
    ping_ok "$srv" 100.127.254.2
    limit_tasks "$pid_client"
    client_tasks=$(cat "$limited/pids.max")
    floods "$srv" 100.127.254.2 "$limited"
    alive "$pid_client" || fail "the client ended under a burst at its task limit"
    ping_ok "$srv" 100.127.254.2
    ping_ok "${tag}c1" 100.127.254.1
    for end in server client; do
        said=$(grep -ac "cannot start the receiving thread (Resource temporarily unavailable)" "$work/$end/log" || true)
        [[ $said -eq 1 ]] || fail "the $end said $said times that its receiving thread cannot start; once expected"
        ! grep -aq FATAL "$work/$end/log" || fail "the $end logged a fatal error"
    done
    # A client started under a limit that leaves its adapter session no
    # thread: its tunnel resets and tries again, and comes up once the limit
    # allows one thread more.
    kill -TERM "$pid_client"
    wait "$pid_client" 2>/dev/null || true
    group="$pids_dir/quillor-e2e-$tag-late"
    mkdir "$group" && cgroups+=("$group")
    # One task fewer than the client ran with: none for the adapter library's.
    echo $((client_tasks - 1)) >"$group/pids.max"
    # As netns_spawn does, but in the group from its first moment (inside
    # the namespace the cgroup folders are not mounted).
    mkdir -m 0700 "$work/late"
    (cd "$work/late" && echo "$BASHPID" >"$group/cgroup.procs" && TMPDIR="$work/late" exec ip netns exec \
        "${tag}c1" "$quillor" -m client -t tcp -a 10.201.1.1 >>"$work/late/log" 2>&1) &
    pid_late=$!
    pids+=("$pid_late")
    wait_log "$work/late/log" "Error creating Wintun session!" "the late client's session not refused"
    echo "$client_tasks" >"$group/pids.max"
    wait_ping "${tag}c1" 100.127.254.1 "$bound"
    alive "$pid_late" || fail "the late client ended"
    ;;
*)
    fail "unknown scenario $scenario"
    ;;
esac
failed=0
echo "PASS: $scenario"
