#!/usr/bin/env bash
# Builds kc32 and kcdump in Release, compiles the bundled example and lists the result.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${KC32_JOBS:-2}"
out=build/example
mkdir -p "$out"
cp examples/textutil.s examples/textstr.inc "$out/"
echo "== kc32 examples/textutil.s"
(cd "$out" && ../release/kc32 textutil.s)
echo "== kcdump textutil.mac"
build/release/tools/kcdump "$out/textutil.mac"
