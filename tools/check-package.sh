#!/usr/bin/env bash
# Checks the packages tools/package.sh left in dist/: lintian finds no error, apt would install
# them here (a simulated install, dependencies resolved against this machine's package lists),
# and the unpacked kv7310tool package holds what its desktop entry names and runs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

shopt -s nullglob
debs=(dist/*.deb)
((${#debs[@]})) || { echo "no packages in dist/ (run tools/package.sh)" >&2; exit 1; }
for name in kv7310tool kv7310ctl kv7310sim; do
    found=(dist/${name}_*_amd64.deb)
    ((${#found[@]} == 1)) || { echo "expected one dist/${name}_<version>_amd64.deb" >&2; exit 1; }
done
# The command-line package stays headless: Qt Core and the C/C++ runtime, no widgets, no fonts;
# it is its own RTU master on the port, so it needs no Modbus library either.
ctl_depends=$(dpkg-deb -f dist/kv7310ctl_*_amd64.deb Depends)
echo "kv7310ctl depends: $ctl_depends"
if grep -Eq 'libqt6(gui|widgets|serialport)|fonts-|libmodbus' <<<"$ctl_depends"; then
    echo "kv7310ctl pulls in more than Qt Core" >&2
    exit 1
fi
grep -q 'libqt6core6' <<<"$ctl_depends" || { echo "kv7310ctl does not depend on Qt Core" >&2; exit 1; }
grep -q 'kv7310ctl' <<<"$(dpkg-deb -f dist/kv7310tool_*_amd64.deb Recommends)" ||
    { echo "kv7310tool does not recommend kv7310ctl" >&2; exit 1; }

echo "== lintian"
status=0
report=$(lintian --fail-on error --display-info --pedantic --color never "${debs[@]}" 2>&1) || status=$?
grep -v '^running with root privileges' <<<"$report" || true
((status == 0)) || { echo "lintian reports errors" >&2; exit 1; }

echo "== simulated install"
apt-get install --simulate --no-install-recommends "${debs[@]/#/./}" | grep -E '^(Inst|Conf) kv7310'

echo "== contents"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
entry=("$root"/usr/share/applications/*.desktop)
exec_line=$(sed -n 's/^Exec=//p' "${entry[0]}")
icon=$(sed -n 's/^Icon=//p' "${entry[0]}")
[[ -x $root/usr/bin/${exec_line%% *} ]] || { echo "Exec=$exec_line is not in the package" >&2; exit 1; }
[[ -f $root/usr/share/icons/hicolor/48x48/apps/$icon.png ]] || { echo "Icon=$icon is not in the package" >&2; exit 1; }
"$root/usr/bin/${exec_line%% *}" --version
for page in "$root"/usr/share/man/man1/*.1.gz; do
    man -l "$page" >/dev/null
    echo "man page ${page##*/} renders"
done
echo "Packages checked: ${debs[*]}"
