"""Runs `kcrun --check` over every compiled file the end-to-end tests left behind.

A file counts as written by kc32 when a source of the same name (.s, .si, .ui) lies beside it;
files the tests make by hand to be damaged have none. A compiled file that kc32 writes and
kcrun rejects is a fault in one of the two.
usage: check_compiled.py E2E_OUTPUT_DIR [RUNNER...] KCRUN
(a runner, such as scripts/wine.sh, starts a kcrun built for another system)
"""
import os
import subprocess
import sys

# Written by a test itself, not by kc32, beside a source of the same name.
NOT_COMPILED = {os.path.join("interrupted_runs.test.tmp.dir", "big.mac")}


def compiled_files(root):
    for directory, _, names in os.walk(root):
        lower = {n.lower() for n in names}
        for name in sorted(names):
            base, ext = os.path.splitext(name)
            path = os.path.join(directory, name)
            if any(path.endswith(skip) for skip in NOT_COMPILED):
                continue
            if name.lower() in ("yavui.dat", "yavcfg.dat"):
                yield path
            elif ext.lower() == ".mac" and any((base + e).lower() in lower for e in (".s", ".si", ".ui")):
                yield path


def main():
    root, kcrun = sys.argv[1], sys.argv[2:]
    files = list(compiled_files(root))
    rejected = 0
    for start in range(0, len(files), 100):
        batch = files[start:start + 100]
        run = subprocess.run(kcrun + ["--check"] + batch, capture_output=True, text=True)
        if run.returncode != 0:
            rejected += run.stderr.count("\n")
            sys.stdout.write(run.stderr)
    print(f"{len(files)} compiled files checked, {rejected} problems")
    if not files:
        print("no compiled files found: run the e2e tests first")
        return 1
    return 1 if rejected else 0


if __name__ == "__main__":
    sys.exit(main())
