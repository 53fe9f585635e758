#!/usr/bin/env bash
# Checks the packages of a Release build (build/release): CPack writes the .deb and the
# .tar.gz, lintian finds nothing to report in the .deb, and the kc32 unpacked from it into a
# scratch root compiles the installed example, which the unpacked kcdump then lists.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=build/release/packages
rm -rf "$packages"
cpack --preset release
deb=$(echo "$packages"/kc32_*.deb)
[ -f "$deb" ] && [ -f "$(echo "$packages"/kc32-*.tar.gz)" ]

echo "== lintian $deb"
lintian --fail-on error,warning "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for page in kc32 kcdump kcrun; do gzip -t "$root/usr/share/man/man1/$page.1.gz"; done
test -f "$root/usr/share/doc/kc32/copyright"

# The example is compiled where it was installed, from another directory: the include is
# found beside the main source.
mkdir "$root/run"
cd "$root/run"
"$root/usr/bin/kc32" -q "$root/usr/share/doc/kc32/examples/textutil.s" "$root/run/textutil.mac"
"$root/usr/bin/kcdump" textutil.mac >listing
grep -q '^entry [0-9A-F]* main ++main++$' listing
"$root/usr/bin/kcrun" --check textutil.mac
echo "package: $deb installs, and its kc32 compiles the example"
