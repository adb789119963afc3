#!/usr/bin/env bash
# Screenshots of the running tool under Xvfb: shots/NAME-<seconds>.png at each given delay.
#   tools/shot.sh NAME "0.8 2.5" [tool args...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
name=$1 delays=$2
shift 2
mkdir -p shots
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    # Its own process group, so that the tool and the simulated module stop with it and nothing else does.
    setsid ./run.sh "$@" >/tmp/kv-shot.log 2>&1 &
    pid=$!
    t=0
    for d in '"$delays"'; do sleep $(awk -v a="$d" -v b="$t" "BEGIN {print a - b}"); t=$d; import -window root "shots/'"$name"'-$d.png"; done
    kill -- -$pid 2>/dev/null || true; wait' _ "$@"
