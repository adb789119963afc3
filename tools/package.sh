#!/usr/bin/env bash
# Builds the Debian packages with CPack: dist/kv7310tool_<version>_amd64.deb and, with the
# simulated module, dist/kv7310sim_<version>_amd64.deb. Release build with Debian's hardening
# flags, stripped, dependencies from dpkg-shlibdeps.
#   tools/package.sh            build into build-pkg/, packages into dist/
#   tools/package.sh --check    then lintian and a simulated install (tools/check-package.sh)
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
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
    -DCMAKE_STRIP="$PWD/tools/strip-deb.sh"
ninja -C "$build" -j "${KV_JOBS:-$(nproc)}"

dist=$PWD/dist
rm -rf "$dist"
(cd "$build" && cpack -G DEB -B "$dist")
rm -rf "$dist/_CPack_Packages"
ls -l dist/*.deb

if ((check)); then
    exec bash tools/check-package.sh
fi
