#!/usr/bin/env bash
# Builds kc32 in Release and compiles the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${KC32_JOBS:-2}"
echo "== kc32 examples/hello.s"
cd examples
../build/release/kc32 hello.s || true
