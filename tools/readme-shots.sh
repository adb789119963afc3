#!/usr/bin/env bash
# Makes the README's pictures under Xvfb: docs/splash.png (the splash window as it starts),
# docs/main-window.png (the main window after "读取所有" against the simulated module, values frozen),
# docs/menu.png (its 文件 menu open) and docs/trend.png (实时曲线 after a minute, CH3 failing for a while,
# CH5-CH8 named in bar, cursors A and B placed).
#   bash tools/readme-shots.sh
# With --english, only the English pictures instead: docs/main-window-en.png (after "Read all"),
# docs/comm2-en.png and docs/trend-en.png (the live trend after half a minute).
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
    xdotool windowunmap "$comm2"
    xdotool windowfocus --sync "$main"
    xdotool key alt+t Return # Tools > Live trend…
    trend=$(timeout 20 xdotool search --sync --onlyvisible --name 'Live trend' | head -1)
    xdotool windowmove "$trend" 0 0
    sleep 30
    shoot "$trend" docs/trend-en.png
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

# 实时曲线 against a module whose values move, told through its stdin to fail CH3 for a while.
mkfifo "$work/sim.in"
"$build/kv7310sim" --pty <"$work/sim.in" >"$work/sim2.out" &
sim_pid=$!
exec 3>"$work/sim.in"
wait_until grep -q '^PTY ' "$work/sim2.out"
pty=$(sed -n 's/^PTY //p' "$work/sim2.out")
# CH5-CH8 as pressures in bar, as a user names them in 名称与单位… (the station box holds 0).
printf '[Trend]\nStation0\\Units=bar, bar, bar, bar\nStation0\\Names=进口压力, 出口压力, , \n' \
    >>"$work/config/kv7310tool/kv7310tool.conf"
XDG_CONFIG_HOME=$work/config "$build/kv7310tool" --port "COM1=$pty" 2>"$work/tool2.log" &
tool_pid=$!
main=$(timeout 20 xdotool search --sync --onlyvisible --name '混合型模块' | head -1)
sleep 2.5 # the splash window's time
xdotool mousemove --window "$main" 131 $((106 + bar)) click 1 # 打开
sleep 0.3
xdotool key alt+t Return # 工具 > 实时曲线…
trend=$(timeout 20 xdotool search --sync --onlyvisible --name '实时曲线' | head -1)
xdotool windowmove "$trend" 0 0
xdotool windowsize "$trend" 1260 720
sleep 25
echo "fault failch:3" >&3
sleep 10
echo "fault none" >&3
sleep 25
# 光标 in the second row of controls, then A and B on the plot, either side of CH3's failure.
xdotool mousemove --window "$trend" 318 51 click 1
sleep 0.3
xdotool mousemove --window "$trend" 300 400 click 1
sleep 0.3
xdotool mousemove --window "$trend" 660 400 click 1
sleep 0.3
xdotool mousemove --window "$trend" 1250 710 # the pointer out of the picture's way
sleep 0.5
shoot "$trend" docs/trend.png
exec 3>&-
