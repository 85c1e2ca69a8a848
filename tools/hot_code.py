#!/usr/bin/env python3
"""Writes app/HotCode.ld, the list of the game's functions that run while it starts and a run is played, which
the optimised link places together at the front of the program's code. A process maps its program's code in
blocks around each page it touches, so code that runs spread among code that does not keeps most of the
program resident; gathered, the blocks hold what runs.

The game runs once normally (the intro is watched) and once under valgrind's callgrind with Space pressed every
0.6 s until a run has ended, the hub has shown and a second run has ended, in a window of its own display,
with SDL's dummy audio driver and a temporary data folder. Every function of the program that callgrind saw
run is listed, in the program's own order. Run it again after large changes to the code (names that no longer exist are passed over
by the link; new code that runs simply lies with the rest until then):

  tools/hot_code.py --game build-rel/app/quorvel --display :50
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "..", "app", "HotCode.ld")


def press_space(env, every, stop):
    time.sleep(1.5)
    while not stop.is_set():
        subprocess.run(["xdotool", "mousemove", "270", "480", "key", "space"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        stop.wait(every)


def play(command, env, seconds, every, stop_signal, log=None, until=None, times=1):
    """Runs the game with Space pressed; stops it after the seconds, or once its log shows the text the number
    of times and a few seconds more have passed."""
    output = open(log, "w") if log else subprocess.DEVNULL
    # A shell's background job ignores SIGINT, and the ignoring is inherited: the game would not stop.
    process = subprocess.Popen(command, env=env, stdout=output, stderr=subprocess.STDOUT,
                               preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    stop = threading.Event()
    keys = threading.Thread(target=press_space, args=(env, every, stop))
    keys.start()
    try:
        end = time.monotonic() + seconds
        while time.monotonic() < end and process.poll() is None:
            time.sleep(1.0)
            if until:
                with open(log, errors="replace") as f:
                    if f.read().count(until) >= times:
                        time.sleep(5.0)  # the hub comes in
                        break
    finally:
        stop.set()
        keys.join()
        process.send_signal(stop_signal)
        try:
            process.wait(timeout=900)  # callgrind writes its profile as the game is stopped
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        if log:
            output.close()
    return process.pid


def executed_functions(profile, program):
    """Mangled names of the functions of the program in a callgrind profile (written without demangling)."""
    objects, functions, names = {}, {}, set()

    def name_of(value, table):
        if value.startswith("("):
            number, _, rest = value[1:].partition(")")
            if rest.strip():
                table[number] = rest.strip()
            return table.get(number, "")
        return value

    current = None
    callee_object = None
    with open(profile, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("ob="):
                current = name_of(line[3:], objects)
            elif line.startswith("cob="):
                callee_object = name_of(line[4:], objects)
            elif line.startswith("fn="):
                name = name_of(line[3:], functions)
                callee_object = None
                if os.path.realpath(current or "") == program:
                    names.add(name)
            elif line.startswith("cfn="):
                name = name_of(line[4:], functions)
                if os.path.realpath(callee_object or current or "") == program:
                    names.add(name)
                callee_object = None
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", default="build-rel/app/quorvel")
    parser.add_argument("--display", default=":50")
    parser.add_argument("--seconds", type=float, default=900.0,
                        help="at most this long under callgrind (it stops a few seconds after the second run ends)")
    parser.add_argument("--no-xvfb", action="store_true", help="use a display that is already running")
    args = parser.parse_args()
    program = os.path.realpath(args.game)

    work = tempfile.mkdtemp(prefix="quorvel-hot-code-")
    xvfb = None
    try:
        if not args.no_xvfb:
            xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "720x1280x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)
        env = dict(os.environ, DISPLAY=args.display, SDL_AUDIODRIVER="dummy",
                   QUORVEL_DATA_DIR=os.path.join(work, "data"))
        env.pop("SDL_VIDEODRIVER", None)
        os.makedirs(env["QUORVEL_DATA_DIR"])
        play([program], env, 12.0, 0.5, signal.SIGTERM)  # the intro, watched once
        # One profile a process (%p): anything the game starts must not write over the game's own.
        log = os.path.join(work, "game.log")
        pid = play(["valgrind", "--tool=callgrind", f"--callgrind-out-file={work}/callgrind.%p", "--demangle=no",
                    "--dump-instr=no", program], env, args.seconds, 0.6, signal.SIGINT, log, '"game_over"', 2)
        profile = os.path.join(work, f"callgrind.{pid}")
        with open(log, errors="replace") as f:
            if f.read().count('"game_over"') < 2:
                print("warning: fewer than two runs came to their end under callgrind; try more --seconds",
                      file=sys.stderr)
        executed = executed_functions(profile, program)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    # The program's own order (by address), so that what lay together in a source file still does.
    symbols = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True,
                             check=True).stdout.splitlines()
    # Every name at an address that ran: a section is named after one of a function's aliases (a constructor's
    # complete and base object forms share their code), which need not be the one callgrind reports.
    functions = []
    for line in symbols:
        parts = line.split()
        if len(parts) == 3 and parts[1] in "tTwWi":
            functions.append((int(parts[0], 16), parts[2]))
    ran = {address for address, name in functions if name in executed}
    ordered = sorted((address, name) for address, name in functions if address in ran)
    lines = ["/* Generated by tools/hot_code.py: the functions that run while the game starts and a run is played,",
             "   placed together at the front of the program's code. Do not edit; run the tool again. */",
             "SECTIONS", "{", "  .text.hot.quorvel : {"]
    seen = set()
    for _, name in ordered:
        if name in seen:
            continue
        seen.add(name)
        section = ".text.startup." if name.startswith("_GLOBAL__sub_I") else ".text."
        lines.append(f"    *({section}{name})")
    lines += ["  }", "}", "INSERT BEFORE .text;"]
    with open(OUTPUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{len(seen)} functions of {len(symbols)} symbols listed in {os.path.relpath(OUTPUT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
