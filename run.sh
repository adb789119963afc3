#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool with a simulated module on COM1.
#   ./run.sh                 simulated module on COM1 (a pseudo-terminal)
#   ./run.sh --no-sim        no simulated module: the tool sees only the real serial ports
#   ./run.sh --sim-opt ARG   pass ARG to the simulated module (repeatable), e.g. --sim-opt --baud=19200
# Any other argument goes to the tool, e.g. --port COM2=/dev/ttyUSB1.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
source tools/deps.sh
kv_install_deps

build=${KV_BUILD_DIR:-build}
if [[ ! -f $build/build.ninja ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
targets=(kv7310tool)
ninja -C "$build" -t query kv7310sim >/dev/null 2>&1 && targets+=(kv7310sim)
ninja -C "$build" -t query kv7310ctl >/dev/null 2>&1 && targets+=(kv7310ctl)
ninja -C "$build" "${targets[@]}"

use_sim=1
sim_opts=()
tool_args=()
while (($#)); do
    case $1 in
    --no-sim) use_sim=0 ;;
    --sim-opt) sim_opts+=("$2"); shift ;;
    --sim-opt=*) sim_opts+=("${1#--sim-opt=}") ;;
    *) tool_args+=("$1") ;;
    esac
    shift
done

helper_pid=
cleanup() {
    if [[ -n $helper_pid ]]; then
        kill "$helper_pid" 2>/dev/null
        wait "$helper_pid" 2>/dev/null
    fi
    rm -rf "${dir:-}"
    true
}
trap cleanup EXIT

# Waits up to 5 s for a file to appear (and, with a pattern, to hold a matching line).
wait_for() {
    for _ in $(seq 100); do
        if [[ -e $1 ]] && { [[ -z ${2:-} ]] || grep -q "$2" "$1"; }; then return 0; fi
        sleep 0.05
    done
    return 1
}

if ((use_sim)); then
    dir=$(mktemp -d)
    if [[ -x $build/kv7310sim ]]; then
        # The module ignores the end of its stdin and runs until we stop it.
        "$build/kv7310sim" --pty "${sim_opts[@]}" </dev/null >"$dir/sim.out" &
        helper_pid=$!
        wait_for "$dir/sim.out" '^PTY ' || { echo "the simulated module did not start" >&2; exit 1; }
        device=$(sed -n 's/^PTY //p' "$dir/sim.out" | head -1)
        echo "Simulated module on COM1 ($device)"
    else
        # No simulator built: a bare pseudo-terminal pair, so COM1 at least opens and closes.
        socat "pty,raw,echo=0,link=$dir/com1" "pty,raw,echo=0,link=$dir/peer" &
        helper_pid=$!
        wait_for "$dir/com1" || { echo "socat did not create the pseudo-terminal" >&2; exit 1; }
        device=$dir/com1
        echo "Pseudo-terminal on COM1 ($device)"
    fi
    # The simulated module starts at 9600: so does the port panel, until a rate is remembered.
    tool_args=(--port "COM1=$device" --first-baud 9600 "${tool_args[@]}")
fi

status=0
"$build/kv7310tool" "${tool_args[@]}" || status=$?
exit $status
