"""Differential testing of kc32 and kcrun against the model of kelgen.py.

Each program is compiled by kc32 and run by kcrun; what kcrun prints must equal what the
model says. Runs a fixed seed range first, then random seeds until the time is up; prints the
seeds so that a failure can be replayed with --seed N. Mismatching programs are kept in the
output directory with the expected and actual output.
usage: run_differential.py KC32 KCRUN [--seconds S] [--seed N] [--count N] [--out DIR]
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kelgen  # noqa: E402


def run_one(kc32, kcrun, seed, work):
    source, expected = kelgen.generate(seed)
    path = os.path.join(work, f"d{seed}.s")
    with open(path, "w", encoding="latin-1") as f:
        f.write(source)
    comp = subprocess.run([kc32, "-q", "-!", path], capture_output=True, text=True, cwd=work)
    mac = path[:-2] + ".mac"
    if comp.returncode == 2 or not os.path.exists(mac):
        return "compile", source, expected, comp.stdout + comp.stderr
    run = subprocess.run([kcrun, mac, "--steps", "5000000"], capture_output=True, cwd=work)
    actual = run.stdout.decode("latin-1")
    if run.returncode != 0 or actual != expected:
        return "output", source, expected, actual + run.stderr.decode("latin-1")
    for name in (path, mac):
        os.remove(name)
    return None, source, expected, actual


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kc32")
    ap.add_argument("kcrun")
    ap.add_argument("--seconds", type=float, default=120)
    ap.add_argument("--seed", type=int, help="run this one seed only")
    ap.add_argument("--count", type=int, default=200, help="programs of the fixed seed range")
    ap.add_argument("--out", default="differential-failures")
    args = ap.parse_args()
    # The programs are compiled and run inside a scratch directory.
    args.kc32, args.kcrun = os.path.abspath(args.kc32), os.path.abspath(args.kcrun)
    seeds = [args.seed] if args.seed is not None else list(range(1, args.count + 1))
    start_random = random.SystemRandom().randrange(1 << 30) + 1_000_000
    if args.seed is None:
        print(f"fixed seeds 1..{args.count}, then random seeds from {start_random}", flush=True)
    deadline = time.monotonic() + args.seconds
    ran = failed = fixed_failed = 0
    with tempfile.TemporaryDirectory() as work:
        i = 0
        while True:
            if i < len(seeds):
                seed = seeds[i]
            elif args.seed is None and time.monotonic() < deadline:
                seed = start_random + (i - len(seeds))
            else:
                break
            i += 1
            kind, source, expected, actual = run_one(args.kc32, args.kcrun, seed, work)
            ran += 1
            if kind:
                failed += 1
                if i <= len(seeds):
                    fixed_failed += 1
                os.makedirs(args.out, exist_ok=True)
                base = os.path.join(args.out, f"seed{seed}")
                with open(base + ".s", "w", encoding="latin-1") as f:
                    f.write(source)
                with open(base + ".expected", "w", encoding="latin-1") as f:
                    f.write(expected)
                with open(base + ".actual", "w", encoding="latin-1") as f:
                    f.write(actual)
                print(f"seed {seed}: {kind} mismatch (kept as {base}.s)", flush=True)
            if args.seed is None and i >= len(seeds) and time.monotonic() >= deadline:
                break
    print(f"{ran} programs, {failed} mismatches ({fixed_failed} of the fixed seeds)")
    # The fixed seeds decide the exit code, so that a run is repeatable; a mismatch found by a
    # random seed is printed and kept for its cause to be found, without failing the run.
    return 1 if fixed_failed else 0


if __name__ == "__main__":
    sys.exit(main())
