#!/usr/bin/env bash
# Runs a Windows program under wine64 in the project's own prefix (build/wine, made on first
# use), quietly and without any window: what the Windows test runs use as their runner.
#   scripts/wine.sh build/windows-x64/kc32.exe -?
# Its exit code is the program's.
#
# Every start needs the prefix's wine server; one that is not running is started, with the
# prefix's services, at a cost of several seconds, and those services keep the first program's
# standard streams open until the server ends. A run of many programs keeps one server alive
# for its whole length, its services started on /dev/null:
#   scripts/wine.sh --keep-server    (starts it, or keeps the running one, until --stop-server)
#   scripts/wine.sh --stop-server
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${KC32_WINEPREFIX:-$root/build/wine}
export WINEDEBUG=-all
# The server is found through a directory under $TMPDIR: test runners that give each run a
# temporary directory of its own (lit does) would not find the server kept for them.
export TMPDIR=/tmp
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
case ${1:-} in
  --keep-server)
    # Exit code 2: a server of this prefix is running already, and serves as well. The server
    # keeps no standard stream of ours: a test runner would wait for it to end.
    status=0
    /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1 || status=$?
    [ "$status" -eq 0 ] || [ "$status" -eq 2 ] || exit "$status"
    # The first program of a server starts the prefix's services, which inherit its standard
    # streams and live as long as the server: started by a test, they would hold the test
    # runner's pipes open and it would wait for them. They start here, on /dev/null.
    exec "$wine64" cmd /c exit 0 </dev/null >/dev/null 2>&1 ;;
  --stop-server) exec /usr/lib/wine/wineserver -k ;;
esac
exec "$wine64" "$@"
