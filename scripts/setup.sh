#!/usr/bin/env bash
# Installs what building, testing, measuring and packaging kc32 needs, when it is missing, on a
# Debian machine. Prints one line per step. Safe to run again: on a machine that has everything
# it only looks, which takes a few milliseconds.
set -euo pipefail

need=()
have() { command -v "$1" >/dev/null 2>&1; }
have cmake || need+=(cmake)
have ninja || need+=(ninja-build)
have g++ || need+=(g++)
have cc || need+=(gcc)            # a test compiles the generated bound-interface C files
have clang++-14 || need+=(clang-14)
[ -f /usr/lib/llvm-14/build/utils/lit/lit.py ] && [ -x /usr/lib/llvm-14/bin/FileCheck ] \
  && [ -x /usr/lib/llvm-14/bin/not ] || need+=(llvm-14-tools)
compgen -G '/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null \
  || need+=(libclang-rt-14-dev)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev googletest)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
have python3 || need+=(python3)
# lit's per-test time limit needs psutil; the interrupted-run tests hold a write back with strace.
/usr/bin/python3 -c 'import psutil' >/dev/null 2>&1 || need+=(python3-psutil)
have strace || need+=(strace)
have hyperfine || need+=(hyperfine)
# Measuring: instruction counts, and the Lua compiler the generated program is compared with.
have valgrind || need+=(valgrind)
have luac5.4 || need+=(lua5.4)
have xxd || need+=(xxd)          # end-to-end tests write hand-made files with it
have dpkg-deb || need+=(dpkg)     # CPack's .deb, and `dpkg -x` in the package check
have lintian || need+=(lintian)
have file || need+=(file)         # CPack's .deb generator inspects the binaries with it
have gzip || need+=(gzip)         # man pages and the changelog are installed compressed
# Windows builds: the MinGW-w64 cross compilers (the posix thread model, which the C++ thread
# support needs) and wine64, which runs the 64-bit executables and their tests here.
have x86_64-w64-mingw32-g++-posix || need+=(g++-mingw-w64-x86-64-posix)
have i686-w64-mingw32-g++-posix || need+=(g++-mingw-w64-i686-posix)
[ -x /usr/lib/wine/wine64 ] || need+=(wine64)  # Debian keeps it out of PATH
have unzip || need+=(unzip)       # the check of the Windows .zip archives

if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  log=$(mktemp "${TMPDIR:-/tmp}/kc32-setup.XXXXXX")
  trap 'rm -f "$log"' EXIT
  # apt's own progress goes to the log; it is shown only when a step fails.
  step() {
    local what=$1
    shift
    echo "setup: $what"
    if ! "$@" >"$log" 2>&1; then
      tail -n 30 "$log"
      echo "setup: FAILED: $what"
      exit 1
    fi
  }
  step "updating the package lists" $sudo_cmd apt-get update -q
  step "installing ${need[*]}" env DEBIAN_FRONTEND=noninteractive \
    $sudo_cmd apt-get install -y -q "${need[@]}"
fi

# The presets need CMake 3.25 or later.
version=$(cmake --version | sed -n '1s/^cmake version \([0-9][0-9.]*\).*/\1/p')
IFS=. read -r major minor _ <<<"${version:-0.0}"
if [ "${major:-0}" -lt 3 ] || { [ "$major" -eq 3 ] && [ "${minor:-0}" -lt 25 ]; }; then
  echo "setup: cmake ${version:-(unknown version)} is too old: the presets need 3.25 or later"
  exit 1
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "setup: ready (cmake $version)"
else
  echo "setup: everything present (cmake $version)"
fi
