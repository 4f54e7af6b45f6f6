#!/usr/bin/env python3
"""Times the client's start, exec to "Connected to the application server" in its log.

Usage: QUORVEL_LOG_DIR=DIR DISPLAY=:N bench/start_time.py RUNS BUILD_DIR...

Each BUILD_DIR holds App/quorvel with its ini files pointing at a server that is already
running (as scripts/run.sh leaves them). The executables are started in turn, run by run,
so that each sees the same load; every client is killed once it has connected.
"""
import os
import statistics
import subprocess
import sys
import time

TIMEOUT_S = 10


def start_once(executable, log):
    try:
        os.remove(log)
    except FileNotFoundError:
        pass
    started = time.monotonic()
    client = subprocess.Popen([executable], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - started < TIMEOUT_S:
            try:
                with open(log, errors="replace") as f:
                    if "Connected to the application server" in f.read():
                        return (time.monotonic() - started) * 1000
            except FileNotFoundError:
                pass
            time.sleep(0.0005)
        return None
    finally:
        client.kill()
        client.wait()


def main():
    runs, builds = int(sys.argv[1]), sys.argv[2:]
    log = os.path.join(os.environ["QUORVEL_LOG_DIR"], "Quorvel.log")
    times = {b: [] for b in builds}
    for _ in range(runs):
        for b in builds:
            ms = start_once(os.path.join(b, "App", "quorvel"), log)
            if ms is not None:
                times[b].append(ms)
            time.sleep(0.2)
    for b in builds:
        t = sorted(times[b])
        if not t:
            print(f"{b}: never connected")
            continue
        print(f"{b}: median {statistics.median(t):.1f} ms, {t[0]:.1f}-{t[-1]:.1f}, "
              f"{len(t)} of {runs} connected")


if __name__ == "__main__":
    main()
