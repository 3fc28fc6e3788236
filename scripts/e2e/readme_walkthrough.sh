#!/usr/bin/env bash
# Runs one of the README's walkthroughs as it stands: the lines of the sh
# block after its "<!-- readme-walkthrough: NAME -->" mark, with the built
# quillor and hxr5sim first on the PATH and its names (namespaces, bus, lock
# folders) made unique to this run. Whatever the lines leave behind on a
# failure (processes in its namespaces, the bus, namespaces, folders) is
# removed.
#   readme_walkthrough.sh <tcp|mailbox> <quillor executable>
# Needs root, iproute2, ss, ping, timeout and /dev/net/tun.
set -uo pipefail
if [[ $# -ne 2 ]]; then
    echo "usage: readme_walkthrough.sh <walkthrough name> <quillor executable>" >&2
    exit 2
fi
name=$1
here=$(cd "$(dirname "$0")" && pwd)
readme="$here/../../README.md"
bin=$(dirname "$(readlink -f "$2")")
id=$$
srv="qsrv$id" cli="qcli$id" bus="rd$id"

block=$(awk -v mark="<!-- readme-walkthrough: $name -->" '
             index($0, mark) == 1 { marked = 1; next }
             marked && /^```sh/ { inside = 1; next }
             inside && /^```/ { exit }
             inside { print }' "$readme")
if [[ -z $block ]]; then
    echo "FAIL: no walkthrough block \"$name\" in $readme" >&2
    exit 1
fi
block=$(sed -e "s/qsrv/$srv/g; s/qcli/$cli/g; s/\bdemo\b/$bus/g" <<<"$block")

cleanup() {
    local ns pid
    for ns in "$srv" "$cli"; do
        for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -TERM "$pid" 2>/dev/null || true; done
    done
    "$bin/hxr5sim" --bus "$bus" destroy-all >/dev/null 2>&1 || true
    ip netns del "$srv" 2>/dev/null || true
    ip netns del "$cli" 2>/dev/null || true
    rm -rf "/tmp/$srv" "/tmp/$cli"
}
trap cleanup EXIT

echo "== the README's $name walkthrough, as run:"
printf '%s\n' "$block"
echo "=="
# Bounded as a whole; each line must succeed.
PATH="$bin:$PATH" timeout -k 5 240 bash -e -c "$block"
rc=$?
if [[ $rc -ne 0 ]]; then
    echo "FAIL: the $name walkthrough stopped with exit code $rc" >&2
    for log in "/tmp/$srv/log" "/tmp/$srv/bridge" "/tmp/$cli/log"; do
        [[ -f $log ]] && { echo "----- $log (last lines)"; tail -n 25 "$log"; }
    done
    exit 1
fi
# The walkthrough cleaned up after itself.
if ip netns list | grep -qw -e "$srv" -e "$cli" || [[ -e /tmp/$srv || -e /tmp/$cli ]]; then
    echo "FAIL: the $name walkthrough left namespaces or folders behind" >&2
    exit 1
fi
echo "== the $name walkthrough ran"
