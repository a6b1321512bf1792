#!/usr/bin/env python3
"""Where a game's thread spends its time in the browser: Chromium's sampling profiler, attached
to the game's worker over the DevTools pipe, for a few seconds of play.

Prints the functions with the most samples of their own (self time), JavaScript and WebAssembly
alike, and the share of the JavaScript trampolines (`invoke_*`) that calls into code which may
throw go through. WebAssembly functions have names only in a runtime linked with
--profiling-funcs (VANDREL_WEB_PROFILING=ON in web/CMakeLists.txt); otherwise they show as
wasm-function[N].

    PYTHONPATH=build VANDREL_WEB_RUNTIME=... /usr/bin/python3 bench/web_profile.py examples/06_settings.py
    ... bench/web_profile.py bench/web/bunny_game.py --seconds 3 --top 40
"""
import argparse
import collections
import os
import pathlib
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "web"))


def worker_session(browser, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with browser._cond:
            for event in browser._events:
                if event.get("method") == "Target.attachedToTarget" and \
                        event["params"]["targetInfo"]["type"] == "worker":
                    return event["params"]["sessionId"]
            browser._cond.wait(0.1)
    raise RuntimeError("the game's worker never started")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("script", help="the game's main .py file")
    parser.add_argument("--seconds", type=float, default=5.0, help="how long to sample, after the first frame")
    parser.add_argument("--top", type=int, default=25)
    parser.add_argument("--callers", action="append", default=[], help="also list who calls this function")
    args = parser.parse_args()
    from browser import Browser
    from vandrel import web
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        folder = web.build(pathlib.Path(args.script), pathlib.Path(tmp) / "site", os.environ.get("VANDREL_WEB_RUNTIME"))
        server, address = web.serve(folder)
        browser = Browser(timeout=120)
        try:
            browser.open("about:blank")
            browser.send("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": False,
                                                  "flatten": True})
            browser.send("Page.navigate", {"url": address + "index.html"})
            page = browser.session
            browser.session = worker_session(browser)
            browser.send("Profiler.enable")
            browser.session = page
            browser.wait_for("window.vandrelPage && window.vandrelPage.framesShown > 0")
            browser.session = worker_session(browser)
            browser.send("Profiler.setSamplingInterval", {"interval": 200})
            browser.send("Profiler.start")
            time.sleep(args.seconds)
            profile = browser.send("Profiler.stop")["profile"]
        finally:
            browser.close()
            server.shutdown()
    own = collections.Counter()
    for node in profile["nodes"]:
        frame = node["callFrame"]
        own[frame["functionName"] or f"({frame['url'].rsplit('/', 1)[-1] or 'program'})"] += node.get("hitCount", 0)
    total = sum(own.values()) or 1
    print(f"{total} samples over {args.seconds:g} s; self time:")
    for name, hits in own.most_common(args.top):
        print(f"{100 * hits / total:6.2f} %  {name}")
    parents = {child: node for node in profile["nodes"] for child in node.get("children", ())}
    for name in args.callers:
        callers = collections.Counter()
        for node in profile["nodes"]:
            if node["callFrame"]["functionName"] == name and node.get("hitCount"):
                parent = parents.get(node["id"])
                callers[parent["callFrame"]["functionName"] if parent else "?"] += node["hitCount"]
        print(f"callers of {name}:")
        for caller, hits in callers.most_common(8):
            print(f"{100 * hits / total:6.2f} %  {caller[:120]}")
    trampolines = sum(h for n, h in own.items() if n.startswith("invoke_"))
    idle = own.get("(idle)", 0) + sum(h for n, h in own.items() if n in ("sleep", "wait"))
    print(f"invoke_* trampolines: {100 * trampolines / total:.2f} % of samples; idle/sleeping: "
          f"{100 * idle / total:.2f} %")


if __name__ == "__main__":
    main()
