#!/usr/bin/env bash
# Start-up and idle figures of the tool, under Xvfb:
#   time from process start to the main window shown, the 100-number port probe, RSS of the idle
#   tool, and its CPU over 60 s with COM1 (a pseudo-terminal) open.
#   bench/startup.sh [runs=5] [cpu-seconds=60]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-5}
cpu_seconds=${2:-60}
build=${KV_BUILD_DIR:-build}
[[ -x $build/kv7310tool ]] || { echo "build first: ./run.sh or ninja -C $build" >&2; exit 1; }

if [[ -z ${DISPLAY:-} ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

tmp=$(mktemp -d)
socat "pty,raw,echo=0,link=$tmp/com1" "pty,raw,echo=0,link=$tmp/peer" &
socat_pid=$!
pid=
trap 'kill $socat_pid ${pid:-} 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do [[ -e $tmp/com1 ]] && break; sleep 0.05; done
export XDG_CONFIG_HOME=$tmp/config   # a first start every time, nothing remembered
export QT_LOGGING_RULES="kv.timing.info=true;kv.controls.info=true"

ticks=$(getconf CLK_TCK)
cpu_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_of() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

echo "run  shown_ms  splash_ms  probe_ms  rss_idle_kB"
for run in $(seq "$runs"); do
    log=$tmp/run$run.log
    start=$(date +%s%3N)
    "$build/kv7310tool" --port "COM1=$tmp/com1" 2>"$log" &
    pid=$!
    for _ in $(seq 200); do grep -q 'main window shown' "$log" && break; sleep 0.02; done
    shown=$(sed -n 's/.*main window shown at \([0-9]*\) ms.*/\1/p' "$log")
    splash=$(sed -n 's/.*splash shown at \([0-9]*\) ms.*/\1/p' "$log")
    probe=$(sed -n 's/.*opened in \([0-9.]*\) ms.*/\1/p' "$log")
    sleep 1 # the splash closes half a second after the main window came up
    printf '%3d  %8d  %9d  %8s  %11d\n' "$run" $((shown - start)) $((splash - start)) "$probe" "$(rss_of $pid)"
    if ((run < runs)); then kill $pid; wait $pid 2>/dev/null || true; pid=; fi
done

# Open COM1 from the panel of the last run: "打开" (cmdOpenPort) where the tool says it sits.
at=$(sed -n 's/.*control cmdOpenPort at \([0-9]*\) \([0-9]*\).*/\1 \2/p' "$log" | tail -1)
[[ -n $at ]] || { echo "the tool did not say where cmdOpenPort is" >&2; exit 1; }
win=$(xdotool search --sync --onlyvisible --name '混合型模块' | head -1)
xdotool mousemove --window "$win" $at click 1
dev=$(readlink -f "$tmp/com1")
is_open() { [[ $(ls -l "/proc/$pid/fd" 2>/dev/null) == *"$dev"* ]]; }
for _ in $(seq 100); do is_open && break; sleep 0.05; done
is_open || { echo "COM1 did not open" >&2; import -window root shots/bench-fail.png; ls -l /proc/$pid/fd; echo $dev; exit 1; }
c0=$(cpu_of $pid)
sleep "$cpu_seconds"
c1=$(cpu_of $pid)
echo "idle with COM1 open: $(awk -v a="$c0" -v b="$c1" -v t="$ticks" -v s="$cpu_seconds" \
    'BEGIN {printf "%.2f", 100 * (b - a) / t / s}') % of one core over ${cpu_seconds} s, RSS $(rss_of $pid) kB"
kill $pid
