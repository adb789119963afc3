#!/usr/bin/env bash
# kv7310ctl dump at 9600 baud against the simulated module (paced output): wall time and
# transactions, next to what the window needs for the same reads and to a shell loop of mbpoll
# reading the same registers one call each.
#   bench/dump.sh [build-dir=build] [runs=5]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}
runs=${2:-5}
window_ms=450 # measured request-to-field time of one window read (bench/latency.cpp)
command -v mbpoll >/dev/null || { echo "mbpoll is missing (bash tools/deps.sh)" >&2; exit 2; }

work=$(mktemp -d)
sim_pid=
cleanup() {
    [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$build/kv7310sim" --pty --freeze --baud 9600 --log "$work/frames.log" </dev/null >"$work/sim.out" &
sim_pid=$!
for _ in $(seq 100); do
    grep -q '^PTY ' "$work/sim.out" 2>/dev/null && break
    sleep 0.05
done
dev=$(awk '/^PTY /{print $2}' "$work/sim.out")
[[ -n $dev ]] || { echo "the simulated module did not start" >&2; exit 1; }

now_ms() { echo $(($(date +%s%N) / 1000000)); }
requests() { grep -c ' RX ' "$work/frames.log" || true; }

best=
for ((i = 0; i < runs; i++)); do
    start=$(now_ms)
    "$build/kv7310ctl" dump "$work/backup.json" --port "$dev" 2>/dev/null
    took=$(($(now_ms) - start))
    [[ -z $best || $took -lt $best ]] && best=$took
done
transactions=$(($(requests) / runs))

# The registers of one dump, from the requests the module took: "01 03 AH AL CH CL".
mapfile -t blocks < <(grep ' RX ' "$work/frames.log" | head -n "$transactions" | awk '{print $3, $5 $6, $7 $8}')
registers=()
for b in "${blocks[@]}"; do
    read -r _ addr count <<<"$b"
    for ((k = 0; k < 16#$count; k++)); do registers+=($((16#$addr + k))); done
done

# The window reads one register a click, except the two "读取所有" of offsets and corrections.
keys=$(grep -c '^    "' "$work/backup.json")
window_reads=$((keys + 1 - 3 - 3)) # settings and calibration keys, the ID, minus the read-alls

before=$(requests)
start=$(now_ms)
for r in "${registers[@]}"; do
    mbpoll -m rtu -b 9600 -P none -a 1 -0 -r "$r" -c 1 -t 4 -1 "$dev" >/dev/null
done
mbpoll_ms=$(($(now_ms) - start))
mbpoll_tx=$(($(requests) - before))

printf 'kv7310ctl dump, 9600 baud:  %5d ms  %3d transactions (best of %d runs)\n' "$best" "$transactions" "$runs"
printf 'window, same values:        %5d ms  %3d reads x %d ms\n' $((window_reads * window_ms)) "$window_reads" "$window_ms"
printf 'mbpoll, one call a register:%5d ms  %3d transactions (%d registers)\n' "$mbpoll_ms" "$mbpoll_tx" "${#registers[@]}"
