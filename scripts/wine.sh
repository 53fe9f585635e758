#!/usr/bin/env bash
# Runs a Windows program under wine64 in the project's own prefix (build/wine, made on first
# use), quietly and without any window: what the Windows test runs use as their runner.
#   scripts/wine.sh build/windows-x64/kc32.exe -?
# Its exit code is the program's.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${KC32_WINEPREFIX:-$root/build/wine}
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs when the prefix is made, and no display to show any on.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Test runners may start us with an empty environment; wine wants to know whose prefix it is.
export HOME=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
export USER=${USER:-$(id -un)}
wine64=/usr/lib/wine/wine64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Concurrent first runs make the prefix once.
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine64" wineboot --init >/dev/null 2>&1 </dev/null
      /usr/lib/wine/wineserver -w
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec "$wine64" "$@"
