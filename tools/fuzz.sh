#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for SECONDS (default 30), on as many
# workers as there are cores (at most 8). Any crash, sanitizer report or broken property fails.
# Called by ./test.sh --fuzz; the corpus grows in build-fuzz/corpus, findings land in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-30}
dir=build-fuzz
targets=(fuzz_codec fuzz_channel fuzz_simrequest fuzz_replies fuzz_document fuzz_line)

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DKV_FUZZ=ON
ninja -C "$dir"

# The wire frames of the tests, one file each, as the seeds of every target without its own
# folder of seeds in fuzz/seeds.
seeds=$dir/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
n=0
while IFS= read -r line; do
    [[ -z $line || $line == \#* ]] && continue
    n=$((n + 1))
    if [[ $line == text:* ]]; then
        printf '%s' "${line#text:}" >"$seeds/seed-$n"
    else
        hex=${line// /}
        printf "$(sed 's/../\\x&/g' <<<"$hex")" >"$seeds/seed-$n"
    fi
done <fuzz/seeds/frames.txt

workers=$(nproc)
((workers > 8)) && workers=8
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp
export QT_QPA_PLATFORM=offscreen

failed=()
summary=()
for t in "${targets[@]}"; do
    run=$PWD/$dir/run/$t
    corpus=$PWD/$dir/corpus/$t
    findings=$PWD/$dir/findings/$t
    seed_dir=$PWD/$seeds
    [[ -d fuzz/seeds/$t ]] && seed_dir=$PWD/fuzz/seeds/$t
    rm -rf "$run" "$findings"
    mkdir -p "$run" "$corpus" "$findings"
    echo "== $t: $seconds s on $workers workers"
    rc=0
    (cd "$run" && "$PWD/../../fuzz/$t" -max_total_time="$seconds" -jobs="$workers" -workers="$workers" \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seed_dir" \
        >/dev/null 2>&1) || rc=$?
    runs=$(cat "$run"/fuzz-*.log | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s += $1} END {print s + 0}')
    summary+=("$t: $runs runs in $seconds s on $workers workers, $((runs / seconds)) per second")
    if ((rc != 0)) || grep -lqE '^==[0-9]+==ERROR|property does not hold|^SUMMARY:' "$run"/fuzz-*.log; then
        failed+=("$t")
        for log in "$run"/fuzz-*.log; do
            grep -qE '^==[0-9]+==ERROR|property does not hold|^SUMMARY:|deadly signal|timeout' "$log" || continue
            echo "--- $log"
            grep -E -A40 '^==[0-9]+==ERROR|property does not hold|deadly signal|ALARM' "$log" | head -80
        done
        ls -l "$findings"
    fi
done
printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
    echo "Fuzzing found faults in: ${failed[*]} (inputs in $dir/findings)" >&2
    exit 1
fi
echo "Fuzzing found nothing."
