# Network namespaces joined by veth pairs, for the demo, the benchmark and the
# end-to-end tests. Sourced; the caller sets `tag` (unique per run, e.g. with
# $$) and calls netns_cleanup from its exit trap, which ends every process
# started with netns_spawn and removes every namespace made with make_ns.
pids=()
namespaces=()

netns_cleanup() {
    local p ns
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
    # Each gets a few seconds to end in order (a daemon removes its adapter
    # and lock file); whatever still runs then is killed.
    local end=$((SECONDS + 5))
    for p in "${pids[@]}"; do
        while kill -0 "$p" 2>/dev/null && ((SECONDS < end)); do sleep 0.05; done
        kill -KILL "$p" 2>/dev/null || true
    done
    for ns in "${namespaces[@]}"; do ip netns del "$ns" 2>/dev/null || true; done
}

# make_ns <name>: a namespace with its loopback up.
make_ns() {
    ip netns add "$1"
    namespaces+=("$1")
    ip -n "$1" link set lo up
}

# veth_link <ns a> <ns b> <interface a> <interface b> <address/prefix a> <address/prefix b>
veth_link() {
    ip link add "$3" netns "$1" type veth peer name "$4" netns "$2"
    ip -n "$1" addr add "$5" dev "$3"
    ip -n "$2" addr add "$6" dev "$4"
    ip -n "$1" link set "$3" up
    ip -n "$2" link set "$4" up
}

# netns_spawn <ns> <folder> <command...>: runs the command in the namespace
# from its own folder (which is also its TMPDIR, so each quillor has its own
# lock file), output appended to <folder>/log; its PID lands in spawned_pid.
netns_spawn() {
    local ns=$1 folder=$2
    shift 2
    mkdir -p "$folder" && chmod 0700 "$folder"  # a lock folder nobody else can write
    (cd "$folder" && TMPDIR="$folder" exec ip netns exec "$ns" "$@" >>"$folder/log" 2>&1) &
    spawned_pid=$!
    pids+=("$spawned_pid")
}
