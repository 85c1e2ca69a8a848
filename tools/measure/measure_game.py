#!/usr/bin/env python3
"""Whole-program figures of the game beside a bare SDL2 window (bare_window.c), both under one Xvfb with
SDL's dummy audio driver, in interleaved rounds (the order alternates), each figure the median of its rounds:

  memory       resident memory after the span of play (VmRSS at --to seconds after the launch)
  first frame  seconds from the launch to the first presented frame
  cpu          processor time over wall time between --from and --to seconds (a run plays: Space is pressed
               every half second), with the frames per second presented meanwhile
  libraries    shared objects mapped at --to
  overdraw     pixels drawn (clears and triangles, cut to the picture) per pixel of the picture, over the span

Usage: tools/measure/measure_game.py [--game build-rel/app/quorvel] [--rounds 5] [--display :40]
The game keeps its saves in a temporary folder; a first unmeasured launch plays the intro through, so the
measured launches start as a returning player's do.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def build_helpers(folder):
    sdl = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], capture_output=True, text=True,
                         check=True).stdout.split()
    bare = os.path.join(folder, "bare_window")
    probe = os.path.join(folder, "present_probe.so")
    subprocess.run(["cc", "-O2", "-o", bare, os.path.join(HERE, "bare_window.c")] + sdl, check=True)
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", probe, os.path.join(HERE, "present_probe.c")] + sdl +
                   ["-ldl"], check=True)
    return bare, probe


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def memory(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "RssAnon", "RssFile", "RssShmem"):
                values[key] = int(rest.split()[0]) / 1024.0
    libraries = set()
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 6 and ".so" in os.path.basename(parts[5]):
                libraries.add(parts[5])
    values["libraries"] = len(libraries)
    return values


def press_keys(display, stop):
    env = dict(os.environ, DISPLAY=display)
    time.sleep(1.5)
    while not stop.is_set():
        subprocess.run(["xdotool", "mousemove", "270", "480", "key", "space"], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        stop.wait(0.5)


def launch(command, display, probe, env_extra, span, keys=True):
    out = tempfile.NamedTemporaryFile(prefix="probe-", delete=False)
    out.close()
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", LD_PRELOAD=probe, MEASURE_OUT=out.name,
               MEASURE_FROM_S=str(span[0]), MEASURE_TO_S=str(span[1]))
    env.pop("SDL_VIDEODRIVER", None)
    env.update(env_extra)
    env["MEASURE_T0_NS"] = str(time.clock_gettime_ns(time.CLOCK_MONOTONIC))
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    stop = threading.Event()
    keys_thread = threading.Thread(target=press_keys, args=(display, stop)) if keys else None
    if keys_thread:
        keys_thread.start()
    result = {}
    try:
        time.sleep(max(0.0, start + span[0] - time.monotonic()))
        cpu0, wall0 = cpu_seconds(process.pid), time.monotonic()
        time.sleep(max(0.0, start + span[1] - time.monotonic()))
        cpu1, wall1 = cpu_seconds(process.pid), time.monotonic()
        result = memory(process.pid)
        result["cpu"] = (cpu1 - cpu0) / (wall1 - wall0)
    finally:
        stop.set()
        if keys_thread:
            keys_thread.join()
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    with open(out.name) as f:
        for line in f:
            key, value = line.split()
            result[key] = float(value)
    os.unlink(out.name)
    if "frames" in result:
        result["fps"] = result.pop("frames") / (span[1] - span[0])
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", default="build-rel/app/quorvel")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--display", default=":40")
    parser.add_argument("--from", dest="start", type=float, default=4.0)
    parser.add_argument("--to", dest="end", type=float, default=12.0)
    parser.add_argument("--no-xvfb", action="store_true", help="use a display that is already running")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="quorvel-measure-")
    xvfb = None
    try:
        bare, probe = build_helpers(work)
        if not args.no_xvfb:
            xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "720x1280x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)
        data = os.path.join(work, "data")
        os.makedirs(data)
        game_env = {"QUORVEL_DATA_DIR": data}
        span = (args.start, args.end)
        launch([args.game], args.display, probe, game_env, span)  # the intro, watched once
        runs = {"game": [], "bare": []}
        for round_index in range(args.rounds):
            order = ["game", "bare"] if round_index % 2 == 0 else ["bare", "game"]
            for name in order:
                command = [args.game] if name == "game" else [bare]
                runs[name].append(launch(command, args.display, probe, game_env if name == "game" else {}, span))
            print(f"round {round_index + 1}/{args.rounds}: " + ", ".join(
                f"{n} rss {runs[n][-1]['VmRSS']:.1f} MiB first {runs[n][-1].get('first', -1):.3f} s "
                f"cpu {runs[n][-1]['cpu'] * 100:.1f}%" for n in order), flush=True)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    def median(name, key):
        return statistics.median(r.get(key, float("nan")) for r in runs[name])

    load = os.getloadavg()
    print(f"\nmedians of {args.rounds} interleaved rounds (load average {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}, "
          f"{os.cpu_count()} processors)")
    print(f"{'figure':<28}{'game':>10}{'bare':>10}{'ratio':>8}")
    rows = [("resident memory (MiB)", "VmRSS"), ("  anonymous (MiB)", "RssAnon"), ("  file-backed (MiB)", "RssFile"),
            ("first frame (s)", "first"), ("processor share (%)", "cpu"), ("frames per second", "fps"),
            ("pixels drawn / screen pixel", "overdraw"),
            ("shared libraries mapped", "libraries")]
    for label, key in rows:
        game, floor = median("game", key), median("bare", key)
        scale = 100.0 if key == "cpu" else 1.0
        ratio = game / floor if floor else float("nan")
        print(f"{label:<28}{game * scale:>10.3f}{floor * scale:>10.3f}{ratio:>7.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
