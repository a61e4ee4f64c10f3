#!/usr/bin/python3
"""Figures of the browser build in headless Chromium on this machine, against the reference
service on loopback:
  - bytes transferred before the first drawn frame (cold: empty cache, fresh profile; goal <= 15 MB)
  - time from navigation to the first drawn frame (cold and warm loads; goal <= 2 s)
  - frame time of level 200 on a portrait phone view and a desktop one, while a drag turns the board
    (at rest the page draws nothing): wall time per drawn frame (which takes in the browser's
    drawing, here SwiftShader's software rasteriser) and the main thread's share of it

usage: web_bench.py QUARROW_DEVSERVER DIST_DIR [LOADS]
Prints one line per figure and, last, all of them as one JSON object."""
import json
import os
import statistics
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
from cdp import Browser, Service  # noqa: E402

PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
DESKTOP = {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False}

FIRST_FRAME = """new Promise((ok) => {
  const t = setInterval(() => { if (window.kelbix) { clearInterval(t); window.kelbix.ready.then(() => {
    const mark = performance.getEntriesByName('kelbix-first-frame')[0];
    const nav = performance.getEntriesByType('navigation')[0];
    const before = performance.getEntriesByType('resource').filter((r) => r.responseEnd <= mark.startTime);
    ok({ first_frame_ms: mark.startTime,
         bytes: nav.transferSize + before.reduce((n, r) => n + r.transferSize, 0),
         files: [nav.name].concat(before.map((r) => r.name.split('/').slice(-3).join('/'))) });
  }); } }, 10);
  setTimeout(() => ok(null), 60000); })"""

TURNS = 40  # mouse moves, each followed by an animation frame: the board turns, so every frame is drawn


def empty_point(state, view):
    """A point of the view on no screw, where a drag turns the board instead of taking a screw."""
    for fy in (0.55, 0.6, 0.5, 0.65, 0.45):
        for fx in (0.5, 0.4, 0.6, 0.3, 0.7):
            x, y = view[0] * fx, view[1] * fy
            if all((s["screen"][0] - x) ** 2 + (s["screen"][1] - y) ** 2 > 150 ** 2 for s in state["screws"]):
                return x, y
    return view[0] * 0.5, view[1] * 0.9


def load(page, url):
    page.call("Page.navigate", url=url)
    return page.eval(FIRST_FRAME, timeout=70)


def main():
    server, dist = sys.argv[1], sys.argv[2]
    loads = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    service = Service(server, dist, tempfile.mkdtemp(prefix="kelbix-bench-"))
    url = service.origin + "/play/"
    figures = {}
    try:
        cold = []
        for _ in range(loads):
            browser = Browser()
            try:
                page = browser.page()
                page.call("Network.enable")
                page.call("Network.setCacheDisabled", cacheDisabled=True)
                page.call("Emulation.setDeviceMetricsOverride", **PHONE)
                cold.append(load(page, url))
                page.close()
            finally:
                browser.close()
        figures["cold_bytes_before_first_frame"] = cold[0]["bytes"]
        figures["cold_files_before_first_frame"] = cold[0]["files"]
        figures["cold_first_frame_ms_median"] = statistics.median(r["first_frame_ms"] for r in cold)
        figures["cold_first_frame_ms_max"] = max(r["first_frame_ms"] for r in cold)

        browser = Browser()
        try:
            page = browser.page()
            page.call("Emulation.setDeviceMetricsOverride", **PHONE)
            load(page, url)
            warm = [load(page, url)["first_frame_ms"] for _ in range(loads)]
            figures["warm_first_frame_ms_median"] = statistics.median(warm)

            page.eval("window.kelbix.command('start 200 force')")
            state = page.eval("window.kelbix.command('state')")
            figures["level_200_parts"] = len(state["parts"])
            figures["level_200_screws"] = len(state["screws"])
            for size, metrics in (("phone", PHONE), ("desktop", DESKTOP)):
                page.call("Emulation.setDeviceMetricsOverride", **metrics)
                page.eval("new Promise((ok) => setTimeout(ok, 1500))")  # the board's pop-in ends
                ratio = metrics["deviceScaleFactor"]
                view = (metrics["width"] * ratio, metrics["height"] * ratio)
                x, y = empty_point(page.eval("window.kelbix.command('state')"), view)
                x, y = x / ratio, y / ratio
                page.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", buttons=1,
                          clickCount=1)
                page.eval("window.kelbix.frameStats()")
                began = page.eval("performance.now()")
                # At rest the page draws nothing: turning the board makes every frame a real one.
                for i in range(TURNS):
                    x += 4 if (i // 10) % 2 == 0 else -4
                    page.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="left", buttons=1)
                    page.eval("new Promise((ok) => requestAnimationFrame(() => ok(true)))")
                elapsed = page.eval("performance.now()") - began
                stats = page.eval("window.kelbix.frameStats()")
                page.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", buttons=0,
                          clickCount=1)
                figures[f"level_200_{size}_frames_drawn"] = stats["frames_run"]
                if stats["frames_run"] == 0:
                    raise RuntimeError(f"no frame of level 200 ran at the {size} size")
                # Wall time per drawn frame: the game's work, the browser's drawing and the input.
                figures[f"level_200_{size}_frame_ms"] = elapsed / stats["frames_run"]
                figures[f"level_200_{size}_main_thread_ms_mean"] = stats["busy_ms_mean"]
                figures[f"level_200_{size}_main_thread_ms_max"] = stats["busy_ms_max"]
            page.close()
        finally:
            browser.close()
    finally:
        service.close()

    print(f"bytes before the first frame (cold): {figures['cold_bytes_before_first_frame'] / 1e6:.2f} MB (goal <= 15 MB)")
    print(f"navigation to first frame, cold: median {figures['cold_first_frame_ms_median']:.0f} ms, "
          f"max {figures['cold_first_frame_ms_max']:.0f} ms; warm: median {figures['warm_first_frame_ms_median']:.0f} ms"
          " (goal <= 2000 ms)")
    for size, pixels in (("phone", "1170x2532"), ("desktop", "1280x800")):
        print(f"level 200 ({figures['level_200_parts']} panels, {figures['level_200_screws']} screws) at {pixels}: "
              f"{figures[f'level_200_{size}_frame_ms']:.1f} ms a drawn frame; main thread mean "
              f"{figures[f'level_200_{size}_main_thread_ms_mean']:.2f} ms over "
              f"{figures[f'level_200_{size}_frames_drawn']} frames, "
              f"max {figures[f'level_200_{size}_main_thread_ms_max']:.2f} ms")
    print(json.dumps(figures))


if __name__ == "__main__":
    main()
