#!/usr/bin/env python3
"""The storage's commit and load beside their floors in instructions, which no other program on the
machine changes: runs storage_bench's processor-time variants under callgrind (files in /dev/shm when there
is one) and prints, per step, the instructions a call of the project's side and of its floor takes.

The project's commit is the main thread's commitOnce (set, commit, the frame that delivers the completion)
plus the worker's task of Storage2::saveData; its load is loadOnce plus the worker's task of
Storage2::loadStorageData. The floors are commitFloorOnce and loadFloorOnce.

    tools/storage_instructions.py build-bench/bench/storage_bench
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

STEPS = {
    "commitOnce": r"^\(anonymous namespace\)::commitOnce\(",
    "commitWorker": r"^services::Storage2::saveData\(.*\)::\{lambda\(\)#\d+\}::operator\(\)\(\)$",
    "commitFloorOnce": r"^\(anonymous namespace\)::commitFloorOnce\(",
    "loadOnce": r"^\(anonymous namespace\)::loadOnce\(",
    "loadWorker": r"^services::Storage2::loadStorageData\(.*\)::\{lambda\(\)#\d+\}::operator\(\)\(\) const$",
    "loadFloorOnce": r"^\(anonymous namespace\)::loadFloorOnce\(",
}


def per_call(profile):
    """Calls and inclusive instructions of every function called, from callgrind's calls= lines."""
    calls, cost = {}, {}
    names, callee, pending = {}, None, None

    def name(token):
        match = re.match(r"\((\d+)\)(?: (.*))?", token)
        if not match:
            return token
        if match.group(2):
            names[match.group(1)] = match.group(2)
        return names.get(match.group(1), match.group(1))

    with open(profile, errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("fn="):
                name(line[3:])
            elif line.startswith("cfn="):
                callee = name(line[4:])
            elif line.startswith("calls="):
                pending = int(line[6:].split()[0])
            elif pending is not None and line[:1] and (line[0].isdigit() or line[0] in "+-*"):
                fields = line.split()
                calls[callee] = calls.get(callee, 0) + pending
                cost[callee] = cost.get(callee, 0) + (int(fields[1]) if len(fields) > 1 else 0)
                pending = None
    return calls, cost


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bench", help="the storage_bench program (a Release build)")
    parser.add_argument("--seconds", type=float, default=2.0, help="benchmark time per variant")
    options = parser.parse_args()

    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    with tempfile.TemporaryDirectory(dir=base) as folder:
        profile = os.path.join(folder, "callgrind.out")
        environment = dict(os.environ, TMPDIR=folder)
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + profile, options.bench,
                        "--benchmark_filter=Processor", f"--benchmark_min_time={options.seconds}"],
                       env=environment, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        calls, cost = per_call(profile)

    totals = {}
    for step, pattern in STEPS.items():
        found = [f for f in calls if re.search(pattern, f)]
        if len(found) != 1:
            sys.exit(f"{step}: {len(found)} functions match {pattern} in the profile")
        totals[step] = (calls[found[0]], cost[found[0]])
    figures = {step: total / count for step, (count, total) in totals.items()}
    # Each measured step starts one worker task; the benchmarks' set-up starts a few more (the first load
    # of a storage, from no file, for the commits), which cost next to nothing. Per measured step:
    figures["commitWorker"] = totals["commitWorker"][1] / totals["commitOnce"][0]
    figures["loadWorker"] = totals["loadWorker"][1] / totals["loadOnce"][0]

    print(f"{'instructions':<14} {'storage':>12} {'floor':>12} {'ratio':>8} {'target':>8}")
    for label, ours, floor, target in (
            ("commit", figures["commitOnce"] + figures["commitWorker"], figures["commitFloorOnce"], 1.0),
            ("load", figures["loadOnce"] + figures["loadWorker"], figures["loadFloorOnce"], 1.2)):
        print(f"{label:<14} {ours:12,.0f} {floor:12,.0f} {ours / floor:7.2f}x {target:7.2f}x")
    print(f"  main thread: commit {figures['commitOnce']:,.0f}, load {figures['loadOnce']:,.0f}; "
          f"worker: commit {figures['commitWorker']:,.0f}, load {figures['loadWorker']:,.0f}")


if __name__ == "__main__":
    main()
