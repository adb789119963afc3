#!/usr/bin/env bash
# kv7310ctl dump over Modbus TCP on loopback against the simulated module, next to mbpoll -m tcp
# reading the same blocks (one call a block, as mbpoll reads one block a call), taken in turn:
# the median of each and of the ratios pair by pair.
#   bench/dumptcp.sh [build-dir=build] [runs=10]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}
runs=${2:-10}
command -v mbpoll >/dev/null || { echo "mbpoll is missing (bash tools/deps.sh)" >&2; exit 2; }

work=$(mktemp -d)
sim_pid=
cleanup() {
    [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$build/kv7310sim" --tcp 127.0.0.1:0 --freeze --log "$work/frames.log" </dev/null >"$work/sim.out" &
sim_pid=$!
for _ in $(seq 100); do
    grep -q '^TCP ' "$work/sim.out" 2>/dev/null && break
    sleep 0.05
done
port=$(awk '/^TCP /{print $2}' "$work/sim.out" | cut -d: -f2)
[[ -n $port ]] || { echo "the simulated module did not start" >&2; exit 1; }
export XDG_CONFIG_HOME=$work/home # no window's port map

dump() { "$build/kv7310ctl" dump - --port "tcp://127.0.0.1:$port" >/dev/null; }
dump
# The blocks of one dump, from the requests the module took: "RX tid tid 00 00 len len 01 03 AH AL CH CL".
mapfile -t blocks < <(grep ' RX ' "$work/frames.log" | awk '{print $10, $11 $12, $13 $14}')
polls() {
    for b in "${blocks[@]}"; do
        read -r fn addr count <<<"$b"
        mbpoll -m tcp -p "$port" -a 1 -0 -1 -t "$([[ $fn == 04 ]] && echo 3 || echo 4)" \
            -r $((16#$addr)) -c $((16#$count)) 127.0.0.1 >/dev/null
    done
}
polls

now_us() { echo $(($(date +%s%N) / 1000)); }
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
a=() b=() r=()
for ((i = 0; i < runs; i++)); do
    t=$(now_us); dump; ta=$(($(now_us) - t))
    t=$(now_us); polls; tb=$(($(now_us) - t))
    a+=("$ta") b+=("$tb") r+=("$(awk -v a="$ta" -v b="$tb" 'BEGIN {printf "%.3f", a / b}')")
done

printf 'kv7310ctl dump over Modbus TCP:   %6.1f ms  (%d blocks, median of %d runs)\n' \
    "$(printf '%s\n' "${a[@]}" | median | awk '{print $1 / 1000}')" "${#blocks[@]}" "$runs"
printf 'mbpoll -m tcp, one call a block:  %6.1f ms\n' "$(printf '%s\n' "${b[@]}" | median | awk '{print $1 / 1000}')"
printf 'ratio dump / mbpoll, pair by pair: %.3f (median)\n' "$(printf '%s\n' "${r[@]}" | median)"
