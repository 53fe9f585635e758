#!/usr/bin/env python3
"""Compiles one corpus with two kc32 binaries and compares everything they produce: the console
text, the exit code and every file left in the working directory. A change meant to make kc32
faster without changing what it does must come out IDENTICAL.

    bench/compare_outputs.py OLD_KC32 NEW_KC32 [--bench-dir DIR] [--e2e-dir DIR] [--jobs N]

The corpus:
  - examples/ and fuzz/corpus/ of this checkout;
  - with --e2e-dir (for instance build/debug/tests/e2e-out after a test run), every directory
    under it that holds a .s or .ui file, compiled there with its neighbours (includes, lists);
  - with --bench-dir (a bench build's bench/ folder), generated programs at several sizes and
    every scaling shape at its largest size and one past it;
  - programs of the differential tests' generator (tests/differential/kelgen.py);
  - two truncated copies of every single-file source, for the error paths.
Each source is compiled plain and again with -m -v -d and an explicit output name; each .ui also
with -s into a folder. Both binaries run in the same directory (copied afresh for each run), so
names and positions in messages compare equal.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHAPES = {  # largest admissible count of each shape
    "ifs": 3454, "forward_calls": 5954, "case_branches": 2056,
    "goto_labels": 1984, "includes": 13099, "backward_calls": 5954,
}


def option_sets(name):
    stem = os.path.splitext(name)[0]
    sets = [[name], ["-m", "-v", "-dCMPSYM=3", name, stem + "_x.mac"]]
    if name.lower().endswith(".ui"):
        sets.append(["-sinstall_dir", name])
    return sets


def special_files(directory, names):
    """Names copytree leaves out: pipes, sockets and devices a test made, which no run reads."""
    import stat
    return [n for n in names
            if not stat.S_ISREG(os.lstat(os.path.join(directory, n)).st_mode)
            and not stat.S_ISDIR(os.lstat(os.path.join(directory, n)).st_mode)
            and not os.path.islink(os.path.join(directory, n))]


def snapshot(directory):
    files = {}
    for base, _, names in os.walk(directory):
        for n in names:
            path = os.path.join(base, n)
            if not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                files[os.path.relpath(path, directory)] = f.read()
    return files


def run_one(binary, source_dir, work, argv):
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(source_dir, work, symlinks=True, ignore=special_files)
    try:
        p = subprocess.run([binary, "-!", "-q"] + argv, cwd=work, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        result = (p.returncode, p.stdout)
    except subprocess.TimeoutExpired:
        result = ("timeout", b"")
    return result, snapshot(work)


def build_corpus(args, scratch):
    """A list of (directory, source file name) pairs."""
    cases = []

    def add_dir(d):
        for n in sorted(os.listdir(d)):
            if os.path.isfile(os.path.join(d, n)) and n.lower().endswith((".s", ".ui")):
                cases.append((d, n))

    def add_single(name, text, truncate=True):
        d = os.path.join(scratch, "single", str(len(cases)))
        os.makedirs(d)
        with open(os.path.join(d, name), "wb") as f:
            f.write(text)
        cases.append((d, name))
        if truncate and len(text) > 3:
            for part in (3, 2):
                cut = len(text) * (part - 1) // part
                t = os.path.join(scratch, "single", "%d_cut%d" % (len(cases), part))
                os.makedirs(t)
                with open(os.path.join(t, name), "wb") as f:
                    f.write(text[:cut])
                cases.append((t, name))

    add_dir(os.path.join(ROOT, "examples"))
    corpus = os.path.join(ROOT, "fuzz", "corpus")
    for n in sorted(os.listdir(corpus)):
        with open(os.path.join(corpus, n), "rb") as f:
            add_single("fuzz.s", f.read())
    if args.e2e_dir:
        for base, _, names in sorted(os.walk(args.e2e_dir)):
            if any(n.lower().endswith((".s", ".ui")) for n in names):
                add_dir(base)
    kelgen = os.path.join(ROOT, "tests", "differential", "kelgen.py")
    for seed in range(1, args.programs + 1):
        out = subprocess.run([sys.executable, kelgen, str(seed)], stdout=subprocess.PIPE,
                             check=True).stdout
        add_single("gen.s", out.split(b"--- expected ---\n")[0])
    if args.bench_dir:
        prog = os.path.join(args.bench_dir, "kc32_gen_program")
        for n in (1, 7, 40, 325):
            add_single("prog.s", subprocess.run([prog, str(n)], stdout=subprocess.PIPE,
                                                check=True).stdout, truncate=n < 100)
        shape = os.path.join(args.bench_dir, "kc32_gen_shape")
        included = subprocess.run([shape, "--included"], stdout=subprocess.PIPE,
                                  check=True).stdout
        for name, largest in SHAPES.items():
            for n in (largest // 4, largest, largest + 1):
                d = os.path.join(scratch, "shape", "%s_%d" % (name, n))
                os.makedirs(d)
                with open(os.path.join(d, "shape.s"), "wb") as f:
                    f.write(subprocess.run([shape, name, str(n)], stdout=subprocess.PIPE,
                                           check=True).stdout)
                with open(os.path.join(d, "step.inc"), "wb") as f:
                    f.write(included)
                cases.append((d, "shape.s"))
    return cases


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--bench-dir")
    parser.add_argument("--e2e-dir")
    parser.add_argument("--programs", type=int, default=900, help="generated programs")
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    old, new = os.path.abspath(args.old), os.path.abspath(args.new)
    scratch = tempfile.mkdtemp(prefix="kc32-compare-")
    try:
        cases = build_corpus(args, scratch)
        runs = [(d, argv) for d, n in cases for argv in option_sets(n)]

        def compare(index):
            d, argv = runs[index]
            work = os.path.join(scratch, "work%d" % index, os.path.basename(d))
            a = run_one(old, d, work, argv)
            b = run_one(new, d, work, argv)
            shutil.rmtree(os.path.dirname(work), ignore_errors=True)
            return None if a == b else (d, argv, a, b)

        with ThreadPoolExecutor(max_workers=args.jobs) as pool:
            results = list(pool.map(compare, range(len(runs))))
        differences = [r for r in results if r is not None]
        for d, argv, a, b in differences[:20]:
            print("DIFFERENT: in %s: kc32 %s" % (d, " ".join(argv)))
            if a[0] != b[0]:
                print("  console or exit code: %r / %r" % (a[0][0], b[0][0]))
            for name in sorted(set(a[1]) | set(b[1])):
                if a[1].get(name) != b[1].get(name):
                    print("  file differs: %s" % name)
        print("%d runs over %d sources: %s" % (len(runs), len(cases),
              "IDENTICAL" if not differences else "%d DIFFERENT" % len(differences)))
        return 1 if differences else 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
