#!/usr/bin/env python3
"""Whole-program figures of the game beside a bare SDL2 window (bare_window.c), both under one Xvfb with
SDL's dummy audio driver, in interleaved rounds (the order alternates), each figure the median of its rounds.
A third column, "quad", is the bare window drawing one small textured quad a frame: on a software GL that is
what drawing anything at all costs (its shader compiler's code is paged in once a shader is compiled).

  memory       resident memory after the span of play (VmRSS at --to seconds after the launch)
  first frame  seconds from the launch to the first presented frame
  cpu          processor time over wall time between --from and --to seconds (a run plays: Space is pressed
               every half second), with the frames per second presented meanwhile
  libraries    shared objects mapped at --to
  overdraw     pixels drawn (clears and triangles, cut to the picture) per pixel of the picture, over the span

Usage: tools/measure/measure_game.py [--game build-rel/app/quorvel] [--rounds 5] [--display :40]
The game keeps its saves in a temporary folder; a first unmeasured launch plays the intro through, so the
measured launches start as a returning player's do.

With --scene hangar or --scene leaderboard the game alone is measured on a menu screen kept scrolling: a fresh
player goes through the intro, the tutorial and a run to the game-over hub (read from the game's log), then
to the hangar, whose ship strip is dragged back and forth, or signs in on the settings screen and opens the
leaderboard, whose list is dragged upwards (loading its pages) and back. For --seconds the script prints the
frames per second, the main thread's milliseconds a frame outside SDL_RenderPresent and SDL_Delay (game
logic and submitting the draws), inside SDL_RenderPresent (the renderer's flush, the driver, the swap), the
whole frame against the 16.7 ms of 60 frames a second, and the processor time a frame of the main thread
and of the others (the GL driver's, audio) from /proc; --perf FILE records the span with perf.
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


def end(process):
    """Asks the program to quit (SIGTERM: the game saves and closes), and kills it if it has not in 10 s."""
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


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
        end(process)
    with open(out.name) as f:
        for line in f:
            key, value = line.split()
            result[key] = float(value)
    os.unlink(out.name)
    if "frames" in result:
        result["fps"] = result.pop("frames") / (span[1] - span[0])
    return result


WINDOW = (90, 160)  # the game's 540 x 960 window, centred on the 720 x 1280 screen


def xdotool(display, *words):
    subprocess.run(["xdotool", *[str(w) for w in words]], env=dict(os.environ, DISPLAY=display),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def click(display, x, y):
    """A click at a point of the window; held for a few frames, as a hand does."""
    xdotool(display, "mousemove", WINDOW[0] + x, WINDOW[1] + y, "mousedown", 1, "sleep", 0.15, "mouseup", 1)


def drag(display, start, end, steps, seconds):
    """One held drag from start to end (window points) in even steps over the time given."""
    words = ["mousemove", WINDOW[0] + start[0], WINDOW[1] + start[1], "mousedown", 1]
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i / steps
        y = start[1] + (end[1] - start[1]) * i / steps
        words += ["mousemove", int(WINDOW[0] + x), int(WINDOW[1] + y), "sleep", f"{seconds / steps:.4f}"]
    xdotool(display, *words, "mouseup", 1)


def shows(display, x, y, height, colour):
    """Whether a pixel of the column of window pixels from (x, y) down is of the colour ("magenta" the settings'
    buttons' borders, "cyan" the leaderboard rows')."""
    return find(display, x, y, height, colour) is not None


def find(display, x, y, height, colour):
    """The first window row of the column from (x, y) down with a pixel of the colour, or None."""
    text = subprocess.run(["import", "-window", "root", "-display", display, "-crop",
                           f"1x{height}+{WINDOW[0] + x}+{WINDOW[1] + y}", "txt:-"], capture_output=True,
                          text=True).stdout.splitlines()
    if not text:
        return False
    top = float(text[0].rsplit(",", 2)[1])
    for row, line in enumerate(text[1:]):
        r, g, b = (float(v) * 255.0 / top for v in line.split("(", 1)[1].split(")", 1)[0].split(",")[:3])
        if colour == "magenta" and r > 160 and b > 160 and g < 120:
            return y + row
        if colour == "cyan" and g > 200 and b > 200 and r < 140:
            return y + row
    return None


def threads_cpu(pid):
    """Processor seconds per thread: {tid: (name, seconds)}."""
    result = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        result[int(tid)] = (name, (int(fields[11]) + int(fields[12])) / CLOCK_TICKS)
    return result


def measure_scene(args, probe, work):
    data = os.path.join(work, "data")
    os.makedirs(data, exist_ok=True)
    out = os.path.join(work, "probe.txt")
    log_path = os.path.join(work, "game.log")
    env = dict(os.environ, DISPLAY=args.display, SDL_AUDIODRIVER="dummy", LD_PRELOAD=probe, MEASURE_OUT=out,
               MEASURE_ON_SIGNAL="1", QUORVEL_DATA_DIR=data)
    env.pop("SDL_VIDEODRIVER", None)
    log = open(log_path, "w")
    process = subprocess.Popen([args.game], env=env, stdout=log, stderr=subprocess.STDOUT)

    def logged(text):
        with open(log_path) as f:
            return f.read().count(text)

    def until(condition, seconds, every=None):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if condition():
                return True
            if every:
                every()
            time.sleep(0.5)
        return condition()

    def shot(name):
        subprocess.run(["import", "-window", "root", "-display", args.display,
                        os.path.join(args.shots, f"{args.scene}-{name}.png")], check=False)

    try:
        # The intro's pages, then the tutorial and a run, dashing until the run is over.
        until(lambda: False, 10, lambda: xdotool(args.display, "key", "Right"))
        if not until(lambda: logged('"tutorial_complete"'), 120, lambda: xdotool(args.display, "key", "space")):
            raise RuntimeError("the tutorial did not end")
        if not until(lambda: logged('"game_over"'), 120, lambda: xdotool(args.display, "key", "space")):
            raise RuntimeError("no run ended")
        time.sleep(3.0)  # the hub comes in
        if args.scene == "hangar":
            if not until(lambda: logged('"hangar_opened"'), 20, lambda: click(args.display, 205, 892)):
                raise RuntimeError("the hangar did not open")
            time.sleep(2.0)
            # Across the strip to its end and back.
            gestures = [((470, 690), (70, 690)), ((70, 690), (470, 690))]
        else:
            # The settings (its sign-in button), signed in (the leaderboards button: the local backend refuses
            # the first sign-in) and the leaderboard (its rows).
            steps = [((335, 892), (270, 456, 12, "magenta")), ((270, 486), (153, 321, 12, "magenta")),
                     ((153, 351), (270, 256, 12, "cyan"))]
            for (x, y), (px, py, height, colour) in steps:
                if not until(lambda: shows(args.display, px, py, height, colour), 20,
                             lambda: (click(args.display, x, y), time.sleep(1.5))):
                    raise RuntimeError(f"no screen after a click at {x}, {y}")
            time.sleep(1.0)
            # Up the list a screen at a time, the next page asked for with the button at its end while there
            # is one; once six drags up found none (the board is all there), back and forth over it.
            gestures = [((270, 860), (270, 360))] * 6 + [((270, 360), (270, 860))] * 6
        if process.poll() is not None:
            raise RuntimeError("the game stopped")
        shot("before")
        perf = None
        cpu0 = threads_cpu(process.pid)
        process.send_signal(signal.SIGUSR1)
        wall0 = time.monotonic()
        if args.perf:
            perf = subprocess.Popen(["perf", "record", "-g", "-F", "499", "-p", str(process.pid), "-o", args.perf],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        index = 0
        pages = 0
        loading = args.scene == "leaderboard"
        since_more = 0
        drags = 0
        complete = None
        while time.monotonic() - wall0 < args.seconds:
            start, end = gestures[0 if loading else index % len(gestures)]
            drag(args.display, start, end, 30, 0.5)
            index += 1
            if loading:
                more = find(args.display, 270, 300, 620, "magenta")
                since_more = 0 if more is not None else since_more + 1
                if more is not None:
                    click(args.display, 270, more + 12)
                    pages += 1
                loading = since_more < 6
                if not loading:
                    complete = time.monotonic() - wall0
                index = 0 if loading else 6
            drags += 1
            if drags == 1:
                shot("during")
        process.send_signal(signal.SIGUSR2)
        wall1 = time.monotonic()
        cpu1 = threads_cpu(process.pid)
        if perf:
            perf.send_signal(signal.SIGINT)
            perf.wait()
        time.sleep(0.5)  # a present or two after the span writes the figures
        shot("after")
    except RuntimeError:
        shot("failed")
        raise
    finally:
        end(process)
        log.close()
    figures = {}
    with open(out) as f:
        for line in f:
            key, value = line.split()
            figures[key] = float(value)
    if "frame_ms_mean" not in figures:
        raise RuntimeError("no frame was presented in the span")
    frames = figures["frames"]
    main_cpu = sum(s for tid, (name, s) in cpu1.items() if tid == process.pid) - cpu0[process.pid][1]
    others = {}
    for tid, (name, seconds) in cpu1.items():
        if tid != process.pid:
            group = name.rstrip("0123456789-") or name
            others[group] = others.get(group, 0.0) + seconds - cpu0.get(tid, (name, 0.0))[1]
    load = os.getloadavg()
    print(f"{args.scene}: {frames:.0f} frames in {figures['span']:.1f} s kept scrolling"
          + (f", \"More\" pressed {pages} times" if args.scene == "leaderboard" else "")
          + (f", the whole board shown after {complete:.0f} s" if complete is not None else "") +
          f" "
          f"(load average {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}, {os.cpu_count()} processors)")
    print(f"{'per frame (ms)':<44}{'mean':>8}{'median':>8}{'p95':>8}{'max':>8}")
    for label, key in (("whole frame (present to present)", "frame_ms"),
                       ("main thread: logic and draw submission", "busy_ms"),
                       ("main thread: in SDL_RenderPresent", "present_ms")):
        print(f"{label:<44}" + "".join(f"{figures[f'{key}_{s}']:>8.2f}" for s in ("mean", "p50", "p95", "max")))
    print(f"frames per second {frames / figures['span']:.1f}; the mean frame is "
          f"{figures['frame_ms_mean'] / (1000.0 / 60.0):.2f} of the 16.7 ms budget, logic and submission "
          f"{figures['busy_ms_mean'] / (1000.0 / 60.0):.2f}")
    span = wall1 - wall0
    print(f"processor ms a frame: main thread {main_cpu * 1000.0 / frames:.2f}" + "".join(
        f", {name} {seconds * 1000.0 / frames:.2f}" for name, seconds in sorted(others.items(), key=lambda i: -i[1])
        if seconds > 0.0) + f" (processor share of the whole program {(main_cpu + sum(others.values())) / span * 100:.0f}%)")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", default="build-rel/app/quorvel")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--display", default=":40")
    parser.add_argument("--from", dest="start", type=float, default=4.0)
    parser.add_argument("--to", dest="end", type=float, default=12.0)
    parser.add_argument("--no-xvfb", action="store_true", help="use a display that is already running")
    parser.add_argument("--scene", choices=["hangar", "leaderboard"], help="measure a menu screen kept scrolling")
    parser.add_argument("--seconds", type=float, default=20.0, help="the measured span of a --scene")
    parser.add_argument("--perf", help="with --scene: record the span with perf into this file")
    parser.add_argument("--shots", default=tempfile.gettempdir(), help="with --scene: where its screenshots go")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="quorvel-measure-")
    xvfb = None
    try:
        bare, probe = build_helpers(work)
        if not args.no_xvfb:
            xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "720x1280x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)
        if args.scene:
            return measure_scene(args, probe, work)
        data = os.path.join(work, "data")
        os.makedirs(data)
        game_env = {"QUORVEL_DATA_DIR": data}
        span = (args.start, args.end)
        launch([args.game], args.display, probe, game_env, span)  # the intro, watched once
        runs = {"game": [], "bare": [], "quad": []}
        extra = {"game": game_env, "bare": {}, "quad": {"BARE_TEXTURED_QUAD": "1"}}
        for round_index in range(args.rounds):
            order = ["game", "bare", "quad"] if round_index % 2 == 0 else ["quad", "bare", "game"]
            for name in order:
                command = [args.game] if name == "game" else [bare]
                runs[name].append(launch(command, args.display, probe, extra[name], span))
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
    print(f"{'figure':<28}{'game':>10}{'bare':>10}{'ratio':>8}{'quad':>10}{'ratio':>8}")
    rows = [("resident memory (MiB)", "VmRSS"), ("  anonymous (MiB)", "RssAnon"), ("  file-backed (MiB)", "RssFile"),
            ("first frame (s)", "first"), ("processor share (%)", "cpu"), ("frames per second", "fps"),
            ("pixels drawn / screen pixel", "overdraw"),
            ("shared libraries mapped", "libraries")]
    for label, key in rows:
        game, floor, quad = median("game", key), median("bare", key), median("quad", key)
        scale = 100.0 if key == "cpu" else 1.0
        ratio = game / floor if floor else float("nan")
        quad_ratio = game / quad if quad else float("nan")
        print(f"{label:<28}{game * scale:>10.3f}{floor * scale:>10.3f}{ratio:>7.2f}x"
              f"{quad * scale:>10.3f}{quad_ratio:>7.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
