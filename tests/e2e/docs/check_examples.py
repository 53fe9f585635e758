#!/usr/bin/env python3
"""Compiles the Kel examples of a Markdown guide and checks what kc32 says about each.

Fenced blocks are recognised by their info string:

  ```kel            must compile with exit code 0
  ```kel-warning    must compile with exit code 1 (warnings, no errors)
  ```kel-error      must fail with exit code 2
  ```kel-file       not compiled; written first, for the other examples to include

Words after the tag set options: name=FILE (the file name the example is written to; for
kel-file it is required), args=OPTION (one extra command-line option, repeatable).
An ```output block that follows a compiled example (before the next example) holds the
diagnostic lines kc32 prints for it, which must match exactly and in order; kel-warning and
kel-error examples must have one.

Usage: check_examples.py KC32 GUIDE.md WORKDIR
"""
import os
import re
import shutil
import subprocess
import sys

DIAGNOSTIC = re.compile(r"^(Note|Warning|Error) +\d{4} ")
EXPECTED_EXIT = {"kel": 0, "kel-warning": 1, "kel-error": 2}


def read_blocks(path):
    """Returns (line number, tag, options, text) for every fenced block."""
    blocks = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        if lines[i].startswith("```"):
            words = lines[i][3:].split()
            start = i + 1
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                i += 1
            if i == len(lines):
                sys.exit(f"{path}:{start}: fenced block not closed")
            tag = words[0] if words else ""
            options = {}
            for w in words[1:]:
                key, _, value = w.partition("=")
                options.setdefault(key, []).append(value)
            blocks.append((start, tag, options, "\n".join(lines[start:i]) + "\n"))
        i += 1
    return blocks


def main():
    kc32, guide, workdir = (os.path.abspath(a) for a in sys.argv[1:4])
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    blocks = read_blocks(guide)

    for line, tag, options, text in blocks:
        if tag == "kel-file":
            with open(os.path.join(workdir, options["name"][0]), "w", newline="\n") as f:
                f.write(text)

    failures = 0
    checked = 0
    for n, (line, tag, options, text) in enumerate(blocks):
        if tag not in EXPECTED_EXIT:
            continue
        expected = None
        for _, later_tag, _, later_text in blocks[n + 1:]:
            if later_tag == "output":
                expected = later_text.rstrip("\n").split("\n")
            if later_tag == "output" or later_tag.startswith("kel"):
                break
        name = options.get("name", [f"example{line}.s"])[0]
        with open(os.path.join(workdir, name), "w", newline="\n") as f:
            f.write(text)
        run = subprocess.run([kc32, "-q"] + options.get("args", []) + [name], cwd=workdir,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             encoding="latin-1", timeout=60)
        said = [l for l in run.stdout.split("\n") if DIAGNOSTIC.match(l)]
        problems = []
        if run.returncode != EXPECTED_EXIT[tag]:
            problems.append(f"exit code {run.returncode}, expected {EXPECTED_EXIT[tag]}")
        if expected is None and tag != "kel":
            problems.append("no output block with the expected diagnostics")
        if expected is not None and [l.rstrip() for l in said] != expected:
            problems.append("diagnostics differ:\n  expected: " + "\n            ".join(expected)
                            + "\n  printed:  " + "\n            ".join(said))
        checked += 1
        if problems:
            failures += 1
            print(f"{guide}:{line}: {tag} example: " + "; ".join(problems))
            print("  kc32 said:\n    " + "\n    ".join(run.stdout.strip().split("\n")))

    if checked == 0:
        sys.exit(f"{guide}: no Kel examples found")
    print(f"{checked} examples checked, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
