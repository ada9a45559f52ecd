#!/usr/bin/env python3
"""Runs two cases alternately and prints the minimum and median of each and their ratios.

A case is either a whole command (its process timed from start to exit, output to /dev/null, peak
resident memory read from the kernel), or one benchmark of a Google Benchmark program (its own
timing, one process per run). The two cases take turns, A then B, so that a load that comes and
goes on a shared machine lands on both.

  bench/comparer.py [-n 5] commande  'A command line' 'B command line'
  bench/comparer.py [-n 5] benchmark PROGRAM FILTER_A FILTER_B [extra arguments...]

The ratio printed is A / B (the project's side first, the baseline second).
"""
import argparse
import json
import os
import shlex
import statistics
import subprocess
import sys
import time


def run_command(line):
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        proc = subprocess.Popen(line, shell=True, stdout=null)
        _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"failed ({proc.returncode}): {line}")
    # With shell=True the shell may exec the command or wait for it: either way the largest
    # resident set among the process and its children is the command's.
    return elapsed * 1000.0, usage.ru_maxrss / 1024.0


def run_benchmark(program, name, extra):
    out = subprocess.run(
        [program, f"--benchmark_filter=^{name}(/|$)", "--benchmark_format=json"] + extra,
        check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    if not runs:
        sys.exit(f"no benchmark matched {name}")
    if runs[0].get("error_occurred"):
        sys.exit(f"{name}: {runs[0].get('error_message')}")
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}[runs[0]["time_unit"]]
    return runs[0]["real_time"] * scale, None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("-n", type=int, default=5, help="runs of each case (default 5)")
    sub = parser.add_subparsers(dest="mode", required=True)
    c = sub.add_parser("commande")
    c.add_argument("a")
    c.add_argument("b")
    b = sub.add_parser("benchmark")
    b.add_argument("program")
    b.add_argument("a")
    b.add_argument("b")
    b.add_argument("extra", nargs=argparse.REMAINDER)
    args = parser.parse_args()

    if args.mode == "commande":
        labels = (args.a, args.b)
        cases = [lambda: run_command(args.a), lambda: run_command(args.b)]
    else:
        labels = (args.a, args.b)
        cases = [lambda: run_benchmark(args.program, args.a, args.extra),
                 lambda: run_benchmark(args.program, args.b, args.extra)]

    times = ([], [])
    peaks = ([], [])
    for _ in range(args.n):
        for i in (0, 1):
            t, peak = cases[i]()
            times[i].append(t)
            if peak is not None:
                peaks[i].append(peak)

    for i in (0, 1):
        line = f"{'AB'[i]}: min {min(times[i]):9.1f} ms  median {statistics.median(times[i]):9.1f} ms"
        if peaks[i]:
            line += f"  peak {max(peaks[i]):8.1f} MB"
        print(line + f"  {shlex.quote(labels[i]) if len(labels[i]) < 100 else labels[i][:97] + '...'}")
    print(f"ratio A/B: min {min(times[0]) / min(times[1]):.2f}x  "
          f"median {statistics.median(times[0]) / statistics.median(times[1]):.2f}x  (n={args.n})")


if __name__ == "__main__":
    main()
