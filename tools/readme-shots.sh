#!/usr/bin/env bash
# Makes the README's pictures under Xvfb: docs/splash.png (the splash window as it starts) and
# docs/main-window.png (the main window after "读取所有" against the simulated module, values frozen).
#   bash tools/readme-shots.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
kv_install_deps

build=${KV_BUILD_DIR:-build}
[[ -f $build/build.ninja ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" kv7310tool kv7310sim
mkdir -p docs

if [[ ${1:-} != --inside ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "${BASH_SOURCE[0]}" --inside
fi

work=$(mktemp -d)
sim_pid=
tool_pid=
cleanup() {
    set +e # a killed child's status must not end the clean-up before the simulator is stopped
    for pid in $tool_pid $sim_pid; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 20 s for a command to succeed.
wait_until() {
    for _ in $(seq 200); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "timed out: $*" >&2
    return 1
}
# Stores a visible window's picture, without the X server's black around it.
shoot() { # window-id output
    import -window "$1" -strip "$work/shot.png"
    # 256 colours keep a window's flat areas exact and the file small.
    convert "$work/shot.png" -strip -dither None -colors 256 -define png:compression-level=9 \
        -define png:exclude-chunks=date,time "PNG8:$2"
    echo "$2: $(identify -format '%wx%h' "$2"), $(stat -c %s "$2") bytes"
}

"$build/kv7310sim" --pty --freeze --log "$work/frames.log" </dev/null >"$work/sim.out" &
sim_pid=$!
wait_until grep -q '^PTY ' "$work/sim.out"
pty=$(sed -n 's/^PTY //p' "$work/sim.out")

# A settings store of its own: the first port (COM1, the simulated module) at 9600 baud.
mkdir -p "$work/config/kv7310tool"
printf '[Config]\nComPort=0\nBaudrate=5\n' >"$work/config/kv7310tool/kv7310tool.conf"
XDG_CONFIG_HOME=$work/config QT_LOGGING_RULES='kv.timing.info=true' \
    "$build/kv7310tool" --port "COM1=$pty" 2>"$work/tool.log" &
tool_pid=$!

# The splash window: the tool's only window until the main one comes.
wait_until grep -q 'splash shown' "$work/tool.log"
splash=$(xdotool search --sync --onlyvisible --pid "$tool_pid" | head -1)
sleep 0.4 # let it paint its picture
shoot "$splash" docs/splash.png

main=$(timeout 20 xdotool search --sync --onlyvisible --name '混合型模块' | head -1)
wait_until bash -c "! xdotool search --onlyvisible --pid $tool_pid | grep -qvx $main" # splash gone
# Clicks at the buttons' centres, in window pixels from the layout tables (twips / 15).
xdotool mousemove --window "$main" 131 106 click 1 # 打开 (cmdOpenPort)
sleep 0.3
xdotool mousemove --window "$main" 98 411 click 1 # 读取所有 (Command12)
wait_until grep -q ' TX ' "$work/frames.log"
sleep 1 # the reply's idle gap, Timer1 and a repaint
xdotool mousemove --window "$main" 660 20 # the pointer away from the buttons
shoot "$main" docs/main-window.png
