#!/usr/bin/python3
"""The browser build played in headless Chromium as a portrait phone, through touch events and the
page's window.kelbix.command: level 1 is drawn and cleared, progress survives a reload, and an
account is created and a free pack unlocked, synced and downloaded against the reference service.

usage: browser_test.py QUARROW_DEVSERVER DIST_DIR [SCREENSHOT_DIR [KELBIX_DRIVER]]
With the native QA driver given, level 1's first frame is also compared with the native renderer's.
Prints one line per check and a closing "N passed, N failed"; exits non-zero on any failure."""
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, Service  # noqa: E402

PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
DESKTOP = {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False}
SKY = (0.52, 0.86, 1.0)  # the game's sky, drawn where no picture or panel covers the view
PICK_RADIUS = 62  # view pixels: a tap picks the nearest exposed screw this close

results = []


def check(name, ok, detail=""):
    results.append(ok)
    print(f"{'PASS' if ok else 'FAIL'} {name}" + (f": {detail}" if detail and not ok else ""), flush=True)
    return ok


def wait_until(fn, seconds, step=0.05):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = fn()
        if value:
            return value
        time.sleep(step)
    return fn()


def load(page, url):
    page.call("Page.navigate", url=url)
    return page.eval("new Promise((ok) => { const t = setInterval(() => { if (window.kelbix) { clearInterval(t);"
                     " window.kelbix.ready.then(() => ok(true)); } }, 20); setTimeout(() => ok(false), 60000); })",
                     timeout=70)


def rgb_of(image, x, y):
    x = min(max(int(x), 0), image.width - 1)
    y = min(max(int(y), 0), image.height - 1)
    return image.getpixel((x, y))[:3]


def touch(page, x, y, ratio):
    """A tap of one finger at a point in view pixels."""
    point = [{"x": x / ratio, "y": y / ratio, "id": 1}]
    page.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
    page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


def screw_looks_right(image, screw, palette):
    """Around the screw's projected centre (clear of the cross), the head's colour dominates."""
    want = palette[screw["color_name"]]
    strongest = max(range(3), key=lambda i: want[i])
    x, y = screw["screen"]
    hits = 0
    samples = 0
    for dx, dy in ((24, -24), (-24, -24), (24, 24), (-24, 24)):
        px, py = x + dx, y + dy
        if not (0 <= px < image.width and 0 <= py < image.height):
            continue
        samples += 1
        c = rgb_of(image, px, py)
        if c[strongest] == max(c) and max(c) - min(c) > 60:
            hits += 1
    return samples > 0 and hits * 2 >= samples


def find_button(tree, text):
    if tree.get("type") == "Button" and tree.get("text") == text and not tree.get("disabled"):
        return tree
    for child in tree.get("children", []):
        found = find_button(child, text)
        if found:
            return found
    return None


def find_input(tree, placeholder):
    if tree.get("type") == "TextInput" and tree.get("placeholder") == placeholder:
        return tree
    for child in tree.get("children", []):
        found = find_input(child, placeholder)
        if found:
            return found
    return None


def next_tap(state):
    """A screw a player may take now: exposed, with an open box of its colour that has room."""
    exposed = {p["id"] for p in state["parts"] if p["visible_now"] and not p["removed"]}
    room = {s["color_name"] for s in state["slots"] if s["unlocked"] and s["filled"] < s["capacity"]}
    for screw in state["screws"]:
        if not screw["removed"] and screw["part_id"] in exposed and screw["color_name"] in room and "screen" in screw:
            return screw
    return None


def clear_level_by_touch(page, ratio, view):
    for _ in range(80):
        state = wait_until(lambda: (lambda s: s if not s["busy"] else None)(page.command("state")), 5)
        if not state:
            return False, "the game stayed busy"
        if state["level_complete"]:
            return True, ""
        screw = next_tap(state)
        if screw is None:
            # Stuck: open the next closed box, through its button, as a player would.
            closed = [s for s in state["slots"] if not s["unlocked"]]
            tree = page.command("ui")["ui"]
            button = closed and find_button(tree, f"Unlock -${100 * (closed[0]['index'] - 1)}")
            if not button:
                return False, "no screw to take and no box to open"
            x, y, w, h = button["rect"]
            touch(page, x + w / 2, y + h / 2, ratio)
            continue
        # A screw just outside the view is still picked from its edge.
        x = min(max(screw["screen"][0], 1), view[0] - 2)
        y = min(max(screw["screen"][1], 1), view[1] - 2)
        before = sum(1 for s in state["screws"] if s["removed"])
        touch(page, x, y, ratio)
        taken = wait_until(lambda: sum(1 for s in page.command("state")["screws"] if s["removed"]) > before, 3)
        if not taken:
            return False, f"a tap at ({x:.0f},{y:.0f}) took no screw (screw {screw['id']})"
    return False, "level not cleared after 80 taps"


def storage_settled(page):
    s = page.eval("window.kelbix.storage()")
    return not s["running"] and s["failed"] == 0


def main():
    server, dist = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="kelbix-shots-")
    os.makedirs(shots, exist_ok=True)
    data = tempfile.mkdtemp(prefix="kelbix-service-")
    service = Service(server, dist, data)
    browser = Browser()
    url = service.origin + "/play/"
    try:
        page = browser.page()
        page.call("Emulation.setDeviceMetricsOverride", **PHONE)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.call("Network.enable")
        if not check("the page starts and draws its first frame", load(page, url)):
            return
        ratio = PHONE["deviceScaleFactor"]
        view = (PHONE["width"] * ratio, PHONE["height"] * ratio)
        canvas = page.eval("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
        check("the canvas has the device's pixels", tuple(canvas) == view, f"{canvas} != {view}")

        state = page.command("state")
        check("level 1 is started", state["ok"] and state["current_level"] == 1, str(state.get("current_level")))
        page.command("wait_idle 10")
        time.sleep(0.6)  # the pop-in of the board, in real time
        shot = Image.open(page.screenshot(os.path.join(shots, "phone_level1.png"))).convert("RGB")
        check("the screenshot is the view", shot.size == view, str(shot.size))
        sky = tuple(round(c * 255) for c in SKY)
        for name, (x, y) in (("top-left", (2, 2)), ("top-right", (view[0] - 3, 2))):
            c = rgb_of(shot, x, y)
            # The HUD's band lies over the sky: bluish-light, the sky's hue, not the wood's.
            check(f"sky colour in the {name} corner", c[2] > c[0] + 40 and c[2] > 150 and c[1] > c[0],
                  f"{c} vs sky {sky}")
        palette = {"Red": (245, 38, 25), "Pink": (255, 97, 209), "Blue": (31, 110, 255), "Green": (41, 209, 69),
                   "Yellow": (255, 209, 15), "Orange": (255, 120, 25), "Purple": (158, 82, 240),
                   "Teal": (0, 199, 219), "White": (245, 242, 224), "Brown": (133, 82, 41)}
        state = page.command("state")
        inside = [s for s in state["screws"] if 30 <= s["screen"][0] < view[0] - 30 and 30 <= s["screen"][1] < view[1] - 30]
        wrong = [s["id"] for s in inside if not screw_looks_right(shot, s, palette)]
        check("each screw's colour at its projected point", inside and not wrong, f"screws {wrong} of {len(inside)}")

        if len(sys.argv) > 4:
            native = os.path.join(shots, "native_level1.png")
            env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
            root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
            subprocess.run([sys.argv[4], "--render", "--size", f"{view[0]}x{view[1]}", "--content-dir", root],
                           input=f"advance 1\nscreenshot {native}\nquit\n", text=True, env=env, timeout=120,
                           stdout=subprocess.DEVNULL, check=False)
            differing = 1.0
            if os.path.exists(native):
                other = Image.open(native).convert("RGB")
                if other.size == shot.size:
                    # Above the message line, which differs (online here, offline there).
                    band = (0, 0, view[0], int(view[1] * 0.85))
                    a, b = shot.crop(band).tobytes(), other.crop(band).tobytes()
                    off = sum(1 for i in range(0, len(a), 3 * 7)
                              if max(abs(a[i + k] - b[i + k]) for k in range(3)) > 48)
                    differing = off / (len(a) // (3 * 7))
            check("the page looks like the native window", differing < 0.01, f"{differing:.2%} of pixels differ")

        cleared, why = clear_level_by_touch(page, ratio, view)
        check("level 1 is cleared by touch", cleared, why)
        page.screenshot(os.path.join(shots, "phone_level1_cleared.png"))
        state = page.command("state")
        check("the cleared level is recorded", 1 in state["completed_level_ids"], str(state["completed_level_ids"]))
        check("the player's folder reached IndexedDB", wait_until(lambda: storage_settled(page), 10))

        page.call("Page.reload")
        check("the page comes back after a reload", load(page, url))
        state = page.command("state")
        check("progress survives the reload", 1 in state["completed_level_ids"] and state["current_level"] == 2,
              f"level {state['current_level']}, cleared {state['completed_level_ids']}")

        # A phone's keyboard: a tap on the field, then text committed to the page, as a keyboard does.
        answers = [page.command(line) for line in ("click Account", "click Create Account")]
        field = find_input(page.command("ui")["ui"], "Display name")
        if field:
            x, y, w, h = field["rect"]
            touch(page, x + w / 2, y + h / 2, ratio)
        focused = wait_until(lambda: page.eval("document.activeElement && document.activeElement.id") == "kelbix-text", 5)
        page.call("Input.insertText", text="Web Plåyer")
        page.call("Input.dispatchKeyEvent", type="keyDown", key="Backspace", code="Backspace", windowsVirtualKeyCode=8)
        page.call("Input.dispatchKeyEvent", type="keyUp", key="Backspace", code="Backspace", windowsVirtualKeyCode=8)
        typed = wait_until(lambda: (find_input(page.command("ui")["ui"], "Display name") or {}).get("text") == "Web Plåye", 5)
        check("typing reaches a focused field through the page", all(a["ok"] for a in answers) and field and
              focused and typed, f"{answers} {field} focused={focused} {find_input(page.command('ui')['ui'], 'Display name')}")
        steps = ["type Display name Web Player", "type Email web.player@example.com", "type Password \u2014 at least 8 characters password123",
                 "type Confirm password password123", "click Create"]
        answers = [page.command(line) for line in steps]
        check("the register form is filled from the page", all(a["ok"] for a in answers),
              str([(l, a) for l, a in zip(steps, answers) if not a["ok"]]))
        idle = page.command("wait_idle 30", timeout=40)
        state = page.command("state")
        check("registration signs in", idle["ok"] and state["qw_token_present"] and
              state["qw_email"] == "web.player@example.com", f"{idle} {state['qw_last_status']}")
        page.events.clear()
        answers = [page.command(line) for line in ("click Close", "click Account", "click Sync Packs")]
        idle = page.command("wait_idle 30", timeout=40)
        state = page.command("state")
        library = [e["params"]["response"]["status"] for e in page.events if e["method"] == "Network.responseReceived"
                   and e["params"]["response"]["url"].endswith("/quarrow/api/v1/me/library")]
        store = [p["id"] for p in state["image_packs"] if not p["unlocked"] and p["price_label"] == "$1.99"]
        # The library answer is followed by the catalogue, which lists the store's packs.
        check("a library sync runs from the page", all(a["ok"] for a in answers) and idle["ok"] and
              library == [200] and "aurora-nights" in store, f"{answers} {library} {store} {state['qw_last_status']}")

        answers = [page.command(line) for line in ("click Close", "click Packs", "click Unlock Free")]
        idle = page.command("wait_idle 30", timeout=40)
        state = page.command("state")
        pack = next((p for p in state["image_packs"] if p["id"] == "golden-sunsets"), None)
        check("a free pack is unlocked and downloaded", all(a["ok"] for a in answers) and idle["ok"] and pack and
              pack["unlocked"] and len(pack["image_paths"]) > 0,
              f"{answers} {idle} {state['qw_last_status']} {pack}")
        check("the download reached IndexedDB", wait_until(lambda: storage_settled(page), 10))
        page.call("Page.reload")
        load(page, url)
        page.command("wait_idle 30", timeout=40)
        state = page.command("state")
        pack = next((p for p in state["image_packs"] if p["id"] == "golden-sunsets"), None)
        check("the account and the pack survive a reload", state["qw_token_present"] and pack and
              pack["unlocked"] and len(pack["image_paths"]) > 0, str(pack))

        # The store opens in a tab of its own; the game's page goes on once it is closed.
        page.call("Target.setDiscoverTargets", discover=True)
        # A tap, not a command: the browser lets only a player's gesture open a tab.
        answers = [page.command("click Account")]
        button = find_button(page.command("ui")["ui"], "Store")
        if button:
            x, y, w, h = button["rect"]
            touch(page, x + w / 2, y + h / 2, ratio)
        time.sleep(1.0)
        page.call("Target.setDiscoverTargets", discover=False)
        tabs = {e["params"]["targetInfo"]["targetId"]: e["params"]["targetInfo"]["url"] for e in page.events
                if e["method"] in ("Target.targetCreated", "Target.targetInfoChanged")
                and e["params"]["targetInfo"]["type"] == "page"}
        store = [t for t, u in tabs.items() if u == service.origin + "/quarrow/"]
        check("the store page opens in a new tab", all(a["ok"] for a in answers) and len(store) == 1, f"{answers} {tabs}")
        for target in store:
            page.call("Target.closeTarget", targetId=target)
        page.call("Page.bringToFront")
        page.command("click Close")

        page.call("Emulation.setDeviceMetricsOverride", **DESKTOP)
        page.call("Emulation.setTouchEmulationEnabled", enabled=False)
        resized = wait_until(lambda: page.eval("document.getElementById('canvas').width") == DESKTOP["width"], 5)
        time.sleep(0.5)
        page.screenshot(os.path.join(shots, "desktop.png"))
        state = page.command("state")
        check("the view follows a resize", resized and abs(state["screws"][0]["screen"][0]) < 4 * DESKTOP["width"])
        # The page's commands work at the new size too, not at the one the page started with.
        page.command("advance 0.1")
        state = page.command("state")
        outside = [s["id"] for s in state["screws"] if not s["removed"] and not (
            0 <= s["screen"][0] <= DESKTOP["width"] and 0 <= s["screen"][1] <= DESKTOP["height"])]
        check("the commands see the new size", not outside, f"screws {outside} outside the view")
        page.close()
    finally:
        browser.close()
        service.close()
        print(f"screenshots in {shots}")
        passed = sum(results)
        print(f"{passed} passed, {len(results) - passed} failed")
    sys.exit(0 if results and all(results) else 1)


if __name__ == "__main__":
    main()
