#!/usr/bin/env bash
# Builds the Debian packages with CPack: dist/kv7310tool_<version>_amd64.deb, and with the
# simulated module dist/kv7310ctl_<version>_amd64.deb and dist/kv7310sim_<version>_amd64.deb.
# Release build with Debian's hardening flags, stripped, dependencies from dpkg-shlibdeps.
# Every date in them is the changelog's, so that one commit always gives the same bytes.
#   tools/package.sh            build into build-pkg/, packages into dist/
#   tools/package.sh --check    then lintian and a simulated install (tools/check-package.sh),
#                               and a second build in build-pkg-again/ that must give the same bytes
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/deps.sh
kv_install_deps

check=0
case ${1:-} in
--check) check=1 ;;
"") ;;
*) echo "unknown option $1" >&2; exit 2 ;;
esac

build=${KV_PKG_BUILD_DIR:-build-pkg}
# The flags Debian builds its own packages with (fortify, stack protector, relro, bindnow).
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"

# Builds the packages in build folder $1 into $2.
build_packages() {
    local dir=$1 out=$2
    # The build folder's own path stays out of the programs (of two maps that fit, the last counts).
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF \
        -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS -ffile-prefix-map=$PWD=. -ffile-prefix-map=$PWD/$dir=." \
        -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_STRIP="$PWD/tools/strip-deb.sh"
    # rcc's resource dates and CPack's file dates: the changelog's.
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$dir/packaging/kv7310tool/changelog" -STimestamp)
    export SOURCE_DATE_EPOCH
    ninja -C "$dir" -j "${KV_JOBS:-$(nproc)}"
    rm -rf "$out"
    (cd "$dir" && cpack -G DEB -B "$out")
    rm -rf "$out/_CPack_Packages"
}

build_packages "$build" "$PWD/dist"
ls -l dist/*.deb

if ((check)); then
    bash tools/check-package.sh
    echo "== a second build gives the same bytes"
    build_packages "$build-again" "$PWD/$build-again/dist"
    for deb in dist/*.deb; do
        cmp "$deb" "$build-again/dist/${deb##*/}" || { echo "${deb##*/} differs between two builds" >&2; exit 1; }
        echo "${deb##*/}: identical"
    done
fi
