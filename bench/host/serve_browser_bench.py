#!/usr/bin/python3
"""dvrview serve measured in a real browser: sixteen live tiles of a 16-channel
simulated DVR at 25 pictures a second, shown by headless Chromium for a while.
It prints the pictures the page drew a second, how long actions took to
answer while the tiles run, the host's CPU time per
picture for shrinking and JPEG-encoding them, the whole host process's CPU
time per picture, and the latency from the host's display callback to the
page's draw. A measurement: it never passes or fails.

serve_browser_bench.py --dvrview PATH --dvrsim PATH [--seconds 60] [--size 352x288]
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "host", "tests", "browser"))
from serve_harness import Server, Simulator, start_browser  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def process_cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def sample(browser, server):
    stats = browser.execute_script(
        "const s = window.dvrStats; return {drawn: Object.assign({}, s.drawn), count: s.latencyCount,"
        " latencies: s.latencies.slice()};")
    return {
        "at": time.monotonic(),
        "drawn": {int(k): v for k, v in stats["drawn"].items()},
        "latencyCount": stats["count"],
        "latencies": stats["latencies"],
        "encoding": server.api("/api/encoding"),
        "tiles": server.api("/api/tiles")["tiles"],
        "cpu": process_cpu_seconds(server.process.pid),
    }


def time_actions(server):
    """Milliseconds each kind of action took to answer, ten of each."""
    actions = {
        "PTZ move": ("POST", "/api/tiles/1/ptz", {"move": "left", "speed": "1"}),
        "PTZ stop": ("POST", "/api/tiles/1/ptz", {"move": "stop"}),
        "settings read": ("GET", "/api/tiles/2/settings", None),
        "tile states": ("GET", "/api/tiles", None),
        "log page": ("GET", "/api/log/LOG?count=20", None),
    }
    took = {}
    for name, (method, path, fields) in actions.items():
        took[name] = []
        for _ in range(10):
            start = time.monotonic()
            server.call(method, path, fields)
            took[name].append((time.monotonic() - start) * 1000)
    return took


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dvrview", required=True)
    parser.add_argument("--dvrsim", required=True)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--size", default="352x288", help="the simulator's picture size")
    parser.add_argument("--fps", type=int, default=25)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="dvrview-serve-bench-")
    sim = Simulator(args.dvrsim, size=args.size, fps=args.fps)
    server = Server(args.dvrview, sim, folder, channels="1-16")
    browser = start_browser(folder, 30, width=1600, height=1200)
    try:
        browser.get(server.url)
        until = time.monotonic() + 30
        while time.monotonic() < until:
            drawn = browser.execute_script("return Object.values(window.dvrStats.drawn).filter(n => n > 0).length")
            if drawn >= 16:
                break
            time.sleep(0.2)
        time.sleep(3)  # past the start: logins, the first key pictures, the stream's start
        first = sample(browser, server)
        time.sleep(args.seconds / 2)
        answers = time_actions(server)  # while the sixteen tiles run
        time.sleep(args.seconds / 2)
        last = sample(browser, server)
    finally:
        browser.quit()
        server.stop()
        sim.stop()
        shutil.rmtree(folder, ignore_errors=True)

    seconds = last["at"] - first["at"]
    per_tile = {n: (last["drawn"].get(n, 0) - first["drawn"].get(n, 0)) / seconds for n in range(1, 17)}
    arrived = sum(t["pictures"] for t in last["tiles"]) - sum(t["pictures"] for t in first["tiles"])
    encoded = last["encoding"]["pictures"] - first["encoding"]["pictures"]
    encode_ns = last["encoding"]["cpuNanoseconds"] - first["encoding"]["cpuNanoseconds"]
    new_latencies = last["latencyCount"] - first["latencyCount"]
    latencies = sorted(last["latencies"][-new_latencies:]) if new_latencies > 0 else []
    cpu = last["cpu"] - first["cpu"]

    print(f"dvrview serve, 16 tiles of a {args.size} DVR at {args.fps} pictures a second, "
          f"{seconds:.1f} s in headless Chromium (window 1600x1200)")
    print(f"  pictures from the display callbacks: {arrived / seconds:8.1f} a second ({arrived / seconds / 16:.1f} a tile)")
    print(f"  pictures the host encoded:           {encoded / seconds:8.1f} a second")
    print(f"  pictures the page drew:              {sum(per_tile.values()):8.1f} a second "
          f"(a tile: min {min(per_tile.values()):.1f}, max {max(per_tile.values()):.1f})")
    if encoded:
        print(f"  host CPU per picture, shrink + encode: {encode_ns / encoded / 1e6:6.3f} ms")
        print(f"  host process CPU per picture, all:     {cpu / encoded * 1e3:6.3f} ms "
              f"({cpu / seconds * 100:.0f} % of a core; decoding the device's pictures included)")
    for name, times in answers.items():
        print(f"  answer to {name + ':':15s} median {statistics.median(times):5.1f} ms, max {max(times):5.1f} ms")
    if latencies:
        def pick(fraction):
            return latencies[min(len(latencies) - 1, int(fraction * len(latencies)))]
        print(f"  latency, display callback to drawn:  median {statistics.median(latencies):.0f} ms, "
              f"95th percentile {pick(0.95):.0f} ms, max {latencies[-1]:.0f} ms ({len(latencies)} pictures)")


if __name__ == "__main__":
    main()
