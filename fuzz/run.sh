#!/usr/bin/env bash
# Runs the fuzzer for a bounded time from the committed seed corpus. Fails on any finding.
set -euo pipefail
fuzzer=${1:?fuzzer binary}
seconds=${2:-60}
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
cp "$here"/corpus/* "$work/corpus/" 2>/dev/null || true
for f in "$here"/../tests/e2e/Inputs/*/*.s "$here"/../tests/e2e/Inputs/*.s "$here"/../tests/e2e/*/*.in \
         "$here"/../examples/*.s "$here"/../examples/*.si "$here"/../examples/*.inc; do
  [ -f "$f" ] && cp "$f" "$work/corpus/" || true
done
echo "fuzz: ${seconds}s from $(ls "$work/corpus" | wc -l) seeds"
ASAN_OPTIONS=detect_leaks=1 "$fuzzer" "$work/corpus" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 2>"$work/log" || {
    tail -n 60 "$work/log"
    ls "$work/artifacts"
    for a in "$work"/artifacts/*; do [ -f "$a" ] && cp "$a" "$here/" ; done
    echo "fuzz: FAILED (artifacts copied into fuzz/)"
    exit 1
  }
grep -E 'stat::number_of_executed_units|Done' "$work/log" | tail -n 2
echo "fuzz: no findings"
