#!/usr/bin/env python3
"""Times commands in turn: round after round, each command once per round,
so that a machine whose speed drifts (other jobs, frequency changes) slows
every command alike. Prints, per command, the median wall, user and system
time over the rounds, in seconds, and the wall time of every round
("walls"), as JSON.

    bench/alternate.py ROUNDS WARMUP NAME COMMAND [NAME COMMAND ...]

A command is split at blanks and run without a shell, its standard output
thrown away; a command that fails stops the measurement.
"""
import json
import os
import statistics
import sys
import time


def run(argv):
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        null = os.open(os.devnull, os.O_WRONLY)
        os.dup2(null, 1)
        try:
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("alternate.py: %s failed (status %d)" % (" ".join(argv), os.waitstatus_to_exitcode(status)))
    return wall, usage.ru_utime, usage.ru_stime


def main():
    if len(sys.argv) < 5 or len(sys.argv) % 2 != 1:
        sys.exit(__doc__)
    rounds, warmup = int(sys.argv[1]), int(sys.argv[2])
    commands = list(zip(sys.argv[3::2], [c.split() for c in sys.argv[4::2]]))
    times = {name: [] for name, _ in commands}
    for r in range(warmup + rounds):
        for name, argv in commands:
            t = run(argv)
            if r >= warmup:
                times[name].append(t)
    result = {}
    for name, _ in commands:
        result[name] = {key: statistics.median(t[i] for t in times[name])
                        for i, key in enumerate(("wall", "user", "system"))}
        result[name]["walls"] = [t[0] for t in times[name]]
    json.dump(result, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
