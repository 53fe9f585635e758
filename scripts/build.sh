#!/usr/bin/env bash
# Builds kc32 and kcdump in Release, compiles the bundled example in place and shows the start
# of its listing. The build's own output goes to build/build.log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

mkdir -p build
log=build/build.log
start=$SECONDS
echo "build: kc32 and kcdump, Release (log: $log)"
if ! { cmake --preset release && cmake --build --preset release -j "${KC32_JOBS:-2}"; } >"$log" 2>&1; then
  tail -n 30 "$log"
  echo "build: FAILED (the whole output is in $log)"
  exit 1
fi
echo "build: done in $((SECONDS - start)) s"

echo "== build/release/kc32 examples/textutil.s"
status=0
build/release/kc32 examples/textutil.s || status=$?
mac=examples/textutil.mac
if [ "$status" -gt 1 ] || [ ! -f "$mac" ]; then
  echo "build: the example did not compile (exit code $status)"
  exit 1
fi
echo "== $mac: $(wc -c <"$mac") bytes"
listing=build/textutil.lst
build/release/tools/kcdump "$mac" >"$listing"
head -n 22 "$listing"
echo "... $(($(wc -l <"$listing") - 22)) more lines: build/release/tools/kcdump $mac | less"
