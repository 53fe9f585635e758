#!/usr/bin/env python3
"""Times whole-process runs of several commands taken in turn, round after round, so that a
shared and noisy machine slows them all alike; prints each median and the ratios to the first.

    bench/interleave.py [--rounds N] NAME='command args' NAME='command args' ...

Example (from a directory holding big.s, big.lua and the floor's arguments):
    bench/interleave.py kc32='build/bench/kc32 -q big.s' \\
        floor='build/bench/bench/kc32_io_floor big.s floor.mac 63850 40' \\
        luac='luac5.4 -o big.luac big.lua'
"""
import argparse
import shlex
import statistics
import subprocess
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=60)
    parser.add_argument("commands", nargs="+", help="NAME='command line'")
    args = parser.parse_args()
    commands = []
    for spec in args.commands:
        name, _, line = spec.partition("=")
        commands.append((name, shlex.split(line)))
    times = {name: [] for name, _ in commands}
    with open("/dev/null", "w") as null:
        for _ in range(args.rounds):
            for name, argv in commands:
                start = time.perf_counter()
                subprocess.run(argv, stdout=null, stderr=null, check=False)
                times[name].append(time.perf_counter() - start)
    medians = {name: statistics.median(values) for name, values in times.items()}
    names = [name for name, _ in commands]
    for name in names:
        print(f"{name:10s} median {medians[name] * 1000:8.3f} ms")
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            print(f"{a}/{b} {medians[a] / medians[b]:.2f}")


if __name__ == "__main__":
    main()
