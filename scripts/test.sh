#!/usr/bin/env bash
# Builds kc32 and runs every test: unit and end-to-end tests in a Debug build and again under
# AddressSanitizer + UndefinedBehaviorSanitizer, the differential tests of kc32 and kcrun for a
# bounded time, the fuzzer for a bounded time, and the package
# check (the .deb is built, checked with lintian, unpacked into a scratch root, and the kc32 in
# it compiles the example).
#
# The builds' and the test runners' own output goes to build/test.log; the console gets one
# line per stage with its count and time, the output of whatever failed, and a last line
# "N passed, M failed". The exit code is 1 when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1

jobs=${KC32_JOBS:-2}
mkdir -p build
log=build/test.log
: >"$log"
echo "test: the runners' output goes to $log"
total_passed=0
total_failed=0

# Runs a command with its output appended to the log under a heading; its exit code is kept.
logged() {
  printf '\n==== %s\n' "$*" >>"$log"
  "$@" >>"$log" 2>&1
}

elapsed() {
  local s=$((SECONDS - $1))
  if [ "$s" -ge 60 ]; then printf '%dm%02ds' $((s / 60)) $((s % 60)); else printf '%ds' "$s"; fi
}

# One console line for a stage, and its counts added to the whole run's.
report() {
  local stage=$1 passed=$2 failed=$3 started=$4 note=${5:-}
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  printf '%-9s %d passed, %d failed (%s)%s\n' "$stage:" "$passed" "$failed" "$(elapsed "$started")" "$note"
}

# Configures and builds a preset; on failure shows the end of the build's output.
build_preset() {
  local preset=$1
  shift
  local mark
  mark=$(wc -l <"$log")
  if logged cmake --preset "$preset" && logged cmake --build --preset "$preset" -j "$jobs" "$@"; then
    return 0
  fi
  tail -n +"$((mark + 1))" "$log" | grep -E -B2 -A8 'error|FAILED' | head -n 60
  return 1
}

# The unit tests (one ctest test each) and the end-to-end suite (one ctest test that runs lit,
# whose own summary gives its counts).
test_preset() {
  local preset=$1 started=$SECONDS
  if ! build_preset "$preset"; then
    report "$preset" 0 1 "$started" "  build failed"
    return
  fi
  local unit_log e2e_log passed=0 failed=0 line
  unit_log=$(mktemp) e2e_log=$(mktemp)
  ctest --preset "$preset" -j "$jobs" -E '^(e2e|kcrun_check_e2e)$' >"$unit_log" 2>&1
  ctest --preset "$preset" -R '^e2e$' -V >"$e2e_log" 2>&1
  local e2e_status=$?
  # kcrun --check over every file the end-to-end suite compiled: after the suite.
  ctest --preset "$preset" -R '^kcrun_check_e2e$' >>"$unit_log" 2>&1
  local check_status=$?
  cat "$unit_log" "$e2e_log" >>"$log"

  # "100% tests passed, 0 tests failed out of 420"
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$unit_log" | tail -n 1)
  if [[ $line =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=${BASH_REMATCH[1]}
    passed=$((BASH_REMATCH[2] - failed))
  else
    failed=1
  fi
  # lit's summary: "Passed: N", "Failed: N", and the rarer outcomes. ctest -V puts "NNN: "
  # before each line of the running test's output (and repeats the output without it when the
  # test fails): only the prefixed lines are read.
  local n kind lit_failed=0 retried=0
  while IFS=: read -r kind n; do
    case $kind in
      Passed | Expectedly\ Failed) passed=$((passed + n)) ;;
      Passed\ With\ Retry)
        passed=$((passed + n))
        retried=$n
        ;;
      Unsupported) ;;
      *) lit_failed=$((lit_failed + n)) ;;
    esac
  done < <(sed -nE 's/^[0-9]+:   (Passed|Passed With Retry|Failed|Expectedly Failed|Unexpectedly Passed|Unresolved|Timed Out|Unsupported) *: *([0-9]+)$/\1:\2/p' "$e2e_log")
  if [ "$check_status" -eq 0 ]; then passed=$((passed + 1)); else lit_failed=$((lit_failed + 1)); fi
  # A suite that ended without its summary (a crash, a timeout) counts as one failure.
  [ "$e2e_status" -ne 0 ] && [ "$lit_failed" -eq 0 ] && lit_failed=1
  failed=$((failed + lit_failed))
  local note=""
  [ "$retried" -gt 0 ] && note="  ($retried passed only when run again)"
  report "$preset" "$passed" "$failed" "$started" "$note"

  if [ "$failed" -gt 0 ]; then
    # Failing unit tests with their output (the presets show it on failure): the unit log
    # without the lines of the tests that passed. Then each failing end-to-end case's report.
    [ "$failed" -gt "$lit_failed" ] &&
      grep -vE '^ *Start +[0-9]+:|Test +#[0-9]+: .* Passed|^Test project|^$' "$unit_log" | head -n 200
    local reports
    reports=$(sed -nE '/^[0-9]+: \*{20} TEST .* FAILED \*{20}/,/^[0-9]+: \*{20}$/s/^[0-9]+: //p' "$e2e_log")
    if [ -n "$reports" ]; then
      head -n 200 <<<"$reports"
    elif [ "$lit_failed" -gt 0 ]; then
      tail -n 30 "$e2e_log"
    fi
  fi
  rm -f "$unit_log" "$e2e_log"
}

test_preset debug

# Differential testing: generated programs compiled by kc32 and run by kcrun must print what
# the generator's model of the language says. A fixed range of seeds, then random ones (the
# first is printed) for the rest of the time.
if [ "${KC32_SKIP_DIFFERENTIAL:-0}" != 1 ]; then
  started=$SECONDS
  seconds=${KC32_DIFFERENTIAL_SECONDS:-120}
  mark=$(wc -l <"$log")
  if logged python3 tests/differential/run_differential.py build/debug/kc32 build/debug/runner/kcrun \
    --seconds "$seconds" --out build/differential-failures; then
    report diff 1 0 "$started" "  $(tail -n 1 "$log")"
  else
    report diff 0 1 "$started"
    tail -n +"$((mark + 1))" "$log" | tail -n 40
  fi
fi

test_preset sanitize

# Windows: both presets build, the 32-bit one without a single warning; the 64-bit build with
# the tests runs its unit tests and the end-to-end suite under wine64 (scripts/wine.sh, one
# quiet prefix in build/wine); and each preset's `package` target makes its .zip, which must
# hold the programs, README and docs.
if [ "${KC32_SKIP_WINDOWS:-0}" != 1 ]; then
  started=$SECONDS
  mark=$(wc -l <"$log")
  if ! build_preset windows-x86; then
    report windows 0 1 "$started" "  windows-x86 build failed"
  elif tail -n +"$((mark + 1))" "$log" | grep -q 'warning:'; then
    report windows 0 1 "$started" "  windows-x86 build has warnings"
    tail -n +"$((mark + 1))" "$log" | grep -A4 'warning:' | head -n 40
  else
    report windows-x86 1 0 "$started"
  fi

  # The unit tests and the end-to-end suite under wine64 (KC32_SKIP_WINE=1 leaves them out);
  # ctest keeps one wine server for each of its runs.
  if [ "${KC32_SKIP_WINE:-0}" != 1 ]; then
    test_preset windows-x64-tests
  fi

  started=$SECONDS
  failed=0
  for preset in windows-x86 windows-x64; do
    if build_preset "$preset" && logged cmake --build --preset "$preset" --target package; then
      zip=$(echo build/"$preset"/packages/kc32-*.zip)
      listing=$(unzip -Z1 "$zip" 2>>"$log") || listing=""
      for want in kc32.exe kcdump.exe README.md docs/language.md; do
        grep -q "/$want\$" <<<"$listing" || { echo "windows: $zip lacks $want"; failed=$((failed + 1)); }
      done
    else
      failed=$((failed + 1))
    fi
  done
  report win-zip $((failed == 0 ? 1 : 0)) "$failed" "$started"
fi

# The fuzzer: one test that passes when a bounded run finds nothing.
if [ "${KC32_SKIP_FUZZ:-0}" != 1 ]; then
  started=$SECONDS
  seconds=${KC32_FUZZ_SECONDS:-60}
  if ! build_preset fuzz; then
    report fuzz 0 1 "$started" "  build failed"
  else
    mark=$(wc -l <"$log")
    if logged bash fuzz/run.sh build/fuzz/fuzz/kc32_fuzz "$seconds"; then
      report fuzz 1 0 "$started" "  ${seconds} s without findings"
    else
      report fuzz 0 1 "$started"
      tail -n +"$((mark + 1))" "$log" | tail -n 80
    fi
  fi
fi

# The package: a Release build of kc32 and kcdump only, the .deb and .tar.gz from it, lintian
# on the .deb, and the unpacked kc32 and kcdump run on the example.
if [ "${KC32_SKIP_PACKAGE:-0}" != 1 ]; then
  started=$SECONDS
  if ! build_preset release; then
    report package 0 1 "$started" "  build failed"
  else
    mark=$(wc -l <"$log")
    if logged bash scripts/check_package.sh; then
      report package 1 0 "$started"
    else
      report package 0 1 "$started"
      tail -n +"$((mark + 1))" "$log" | tail -n 40
    fi
  fi
fi

echo "$total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
