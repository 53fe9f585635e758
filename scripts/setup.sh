#!/usr/bin/env bash
# Installs what building and testing kc32 needs, when it is missing. Safe to run again.
set -euo pipefail

need=()
have() { command -v "$1" >/dev/null 2>&1; }
have cmake || need+=(cmake)
have ninja || need+=(ninja-build)
have g++ || need+=(g++)
have clang++-14 || need+=(clang-14)
[ -f /usr/lib/llvm-14/build/utils/lit/lit.py ] && [ -x /usr/lib/llvm-14/bin/FileCheck ] \
  && [ -x /usr/lib/llvm-14/bin/not ] || need+=(llvm-14-tools)
[ -f /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a ] \
  || ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 \
  || need+=(libclang-rt-14-dev)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev googletest)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
have python3 || need+=(python3)
# lit's per-test time limit needs psutil; the interrupted-run tests hold a write back with strace.
/usr/bin/python3 -c 'import psutil' >/dev/null 2>&1 || need+=(python3-psutil)
have strace || need+=(strace)
have hyperfine || need+=(hyperfine)

if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${need[@]}"
fi
