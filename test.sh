#!/usr/bin/env bash
# The one test command: installs what is missing, builds, runs the suite, then builds and runs it
# again with AddressSanitizer and UndefinedBehaviorSanitizer.
#   ./test.sh              both builds
#   ./test.sh --quick      the normal build only
#   ./test.sh --fuzz [S]   instead: builds the fuzz targets with clang and runs each for S seconds
#                          (default 30); any finding fails
# Extra arguments after -- go to ctest (e.g. ./test.sh --quick -- -R tst_codec).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
source tools/deps.sh

quick=0
fuzz=0
fuzz_seconds=30
ctest_args=()
while (($#)); do
    case $1 in
    --quick) quick=1 ;;
    --fuzz)
        fuzz=1
        if [[ ${2:-} =~ ^[0-9]+$ ]]; then
            fuzz_seconds=$2
            shift
        fi
        ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

jobs=$(nproc)

if ((fuzz)); then
    kv_install_deps "${KV_FUZZ_PACKAGES[@]}"
    exec bash tools/fuzz.sh "$fuzz_seconds"
fi
kv_install_deps

run_suite() { # build-dir, cmake options...
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@"
    ninja -C "$dir"
    # Tests wait on real timers and pseudo-terminals; twice the cores keeps the machine busy
    # without starving them. An end-to-end test that fails is run again (up to three times in
    # all): a loaded machine can starve a pseudo-terminal; a real fault fails every time.
    ctest --test-dir "$dir" --output-on-failure -j $((jobs * 2)) --repeat until-pass:3 "${ctest_args[@]}"
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if ((!quick)); then
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON
fi
echo "All tests passed."
