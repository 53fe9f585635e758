#!/usr/bin/env bash
# Builds kc32 and runs every test: unit and end-to-end tests in a Debug build and again under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=${KC32_JOBS:-2}
for preset in debug sanitize; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done

if [ "${KC32_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== fuzz build"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  bash fuzz/run.sh build/fuzz/fuzz/kc32_fuzz "${KC32_FUZZ_SECONDS:-60}"
fi
