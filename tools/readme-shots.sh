#!/usr/bin/env bash
# Makes the README's pictures under Xvfb: docs/splash.png (the splash window as it starts),
# docs/main-window.png (the main window after "读取所有" against the simulated module, values frozen),
# docs/menu.png (its 文件 menu open), docs/main-window-tcp.png (after "读取所有" through COM5 mapped to
# the simulated module behind a Modbus TCP gateway on 127.0.0.1:1502) and docs/trend.png (实时曲线
# after a minute, CH3 failing for a while, CH5-CH8 named in bar, cursors A and B placed).
#   bash tools/readme-shots.sh
# With --english, only the English pictures instead: docs/main-window-en.png (after "Read all"),
# docs/comm2-en.png and docs/trend-en.png (the live trend as in trend.png, the module temperature
# shown too).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
kv_install_deps

build=${KV_BUILD_DIR:-build}
[[ -f $build/build.ninja ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" kv7310tool kv7310sim
mkdir -p docs

english=0
[[ " $* " == *" --english "* ]] && english=1
if [[ ${1:-} != --inside ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "${BASH_SOURCE[0]}" --inside "$@"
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

# 实时曲线 against a module whose values move, told through its stdin to fail CH3 for a while:
# trend_shot MAIN-TITLE TREND-TITLE CH5-CH8-NAMES MODULE-TEMP-X CURSORS-X OUTPUT [TOOL-ARGS...]
trend_shot() {
    local main_title=$1 trend_title=$2 names=$3 temp_x=$4 cursors_x=$5 out=$6 main trend bar
    shift 6
    rm -f "$work/sim.in"
    mkfifo "$work/sim.in"
    "$build/kv7310sim" --pty <"$work/sim.in" >"$work/sim2.out" &
    sim_pid=$!
    exec 3>"$work/sim.in"
    wait_until grep -q '^PTY ' "$work/sim2.out"
    local pty
    pty=$(sed -n 's/^PTY //p' "$work/sim2.out")
    # CH5-CH8 as pressures in bar, as a user names them in 名称与单位… (the station box holds 0).
    printf '[Config]\nComPort=0\nBaudrate=5\n[Trend]\nStation0\\Units=bar, bar, bar, bar\nStation0\\Names=%s\n' \
        "$names" >"$work/config/kv7310tool/kv7310tool.conf"
    XDG_CONFIG_HOME=$work/config "$build/kv7310tool" "$@" --port "COM1=$pty" 2>"$work/tool2.log" &
    tool_pid=$!
    main=$(timeout 20 xdotool search --sync --onlyvisible --name "$main_title" | head -1)
    wait_until bash -c "! xdotool search --onlyvisible --pid $tool_pid | grep -qvx $main" # splash gone
    bar=$(($(xdotool getwindowgeometry --shell "$main" | sed -n 's/^HEIGHT=//p') - 896))
    xdotool mousemove --window "$main" 131 $((106 + bar)) click 1 # 打开
    sleep 0.3
    xdotool windowfocus --sync "$main"
    xdotool key alt+t Return # 工具 > 实时曲线…
    trend=$(timeout 20 xdotool search --sync --onlyvisible --name "$trend_title" | head -1)
    xdotool windowmove "$trend" 0 0
    xdotool windowsize "$trend" 1260 720
    [[ -z $temp_x ]] || { sleep 0.5; xdotool mousemove --window "$trend" "$temp_x" 21 click 1; }
    sleep 25
    echo "fault failch:3" >&3
    sleep 10
    echo "fault none" >&3
    sleep 25
    # The cursors' box in the second row of controls, then A and B on the plot, either side of
    # CH3's failure.
    xdotool mousemove --window "$trend" "$cursors_x" 51 click 1
    sleep 0.3
    xdotool mousemove --window "$trend" 300 400 click 1
    sleep 0.3
    xdotool mousemove --window "$trend" 660 400 click 1
    sleep 0.3
    xdotool mousemove --window "$trend" 1250 710 # the pointer out of the picture's way
    sleep 0.5
    shoot "$trend" "$out"
    exec 3>&-
}

if ((english)); then
    XDG_CONFIG_HOME=$work/config "$build/kv7310tool" --lang en --port "COM1=$pty" 2>"$work/tool.log" &
    tool_pid=$!
    main=$(timeout 20 xdotool search --sync --onlyvisible --name 'Hybrid Module' | head -1)
    wait_until bash -c "! xdotool search --onlyvisible --pid $tool_pid | grep -qvx $main" # splash gone
    bar=$(($(xdotool getwindowgeometry --shell "$main" | sed -n 's/^HEIGHT=//p') - 896))
    xdotool mousemove --window "$main" 131 $((106 + bar)) click 1 # Open (cmdOpenPort)
    sleep 0.3
    xdotool mousemove --window "$main" 98 $((411 + bar)) click 1 # Read all (Command12)
    wait_until grep -q ' TX ' "$work/frames.log"
    sleep 1
    xdotool mousemove --window "$main" 660 20
    shoot "$main" docs/main-window-en.png
    xdotool mousemove --window "$main" 612 $((148 + bar)) click 1 # Port 2 (Command33)
    comm2=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -1)
    sleep 0.5
    shoot "$comm2" docs/comm2-en.png
    kill "$tool_pid" "$sim_pid"
    wait "$tool_pid" "$sim_pid" 2>/dev/null || true
    tool_pid= sim_pid=
    # CH5-CH8 as pressures, the module temperature ticked; 'Module temp.' and 'Cursors' stand
    # further right than in Chinese.
    trend_shot 'Hybrid Module' 'Live trend' 'Inlet, Outlet, , ' 226 340 docs/trend-en.png --lang en
    exit 0
fi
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
# Clicks at the buttons' centres, in window pixels from the layout tables (twips / 15), below
# the menu bar: the window is the form's 896 pixels and the bar.
bar=$(($(xdotool getwindowgeometry --shell "$main" | sed -n 's/^HEIGHT=//p') - 896))
xdotool mousemove --window "$main" 131 $((106 + bar)) click 1 # 打开 (cmdOpenPort)
sleep 0.3
xdotool mousemove --window "$main" 98 $((411 + bar)) click 1 # 读取所有 (Command12)
wait_until grep -q ' TX ' "$work/frames.log"
sleep 1 # the reply's idle gap, Timer1 and a repaint
xdotool mousemove --window "$main" 660 20 # the pointer away from the buttons
shoot "$main" docs/main-window.png

# The 文件 menu: a window of its own, so the picture is cut from the screen.
xdotool mousemove --window "$main" 24 $((bar / 2)) click 1
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$main")"
import -window root -strip "$work/screen.png"
convert "$work/screen.png" -crop "420x180+$X+$Y" +repage -dither None -colors 256 \
    -define png:compression-level=9 -define png:exclude-chunks=date,time PNG8:docs/menu.png
echo "docs/menu.png: $(identify -format '%wx%h' docs/menu.png)"
xdotool key Escape
kill "$tool_pid" "$sim_pid"
wait "$tool_pid" "$sim_pid" 2>/dev/null || true

# COM5 mapped to the simulated module behind a Modbus TCP gateway: the monitor shows the MBAP frames.
"$build/kv7310sim" --tcp 127.0.0.1:1502 --freeze </dev/null >"$work/sim.out" &
sim_pid=$!
wait_until grep -q '^TCP ' "$work/sim.out"
XDG_CONFIG_HOME=$work/config "$build/kv7310tool" --port COM5=tcp://127.0.0.1:1502 2>"$work/tool.log" &
tool_pid=$!
main=$(timeout 20 xdotool search --sync --onlyvisible --name '混合型模块' | head -1)
wait_until bash -c "! xdotool search --onlyvisible --pid $tool_pid | grep -qvx $main" # splash gone
xdotool mousemove --window "$main" 131 $((106 + bar)) click 1 # 打开
sleep 1 # connected: the monitor says 已连接
xdotool mousemove --window "$main" 98 $((411 + bar)) click 1 # 读取所有
sleep 1.5
xdotool mousemove --window "$main" 660 20
shoot "$main" docs/main-window-tcp.png
kill "$tool_pid" "$sim_pid"
wait "$tool_pid" "$sim_pid" 2>/dev/null || true
tool_pid= sim_pid=

trend_shot '混合型模块' '实时曲线' '进口压力, 出口压力, , ' '' 318 docs/trend.png
