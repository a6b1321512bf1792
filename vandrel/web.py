"""Put a game on the web: ``python -m vandrel web game.py [--serve]``.

Writes a folder that plays the game in a browser, unchanged: the game's files (everything in the
script's folder and below, except hidden files and caches), the runtime (CPython and the engine
compiled to WebAssembly) and an ``index.html``. The script runs in a Web Worker with its own
loop; the page shows its frames and sends it the keyboard and mouse.

The page needs cross-origin isolation, so its server must send ``Cross-Origin-Opener-Policy:
same-origin`` and ``Cross-Origin-Embedder-Policy: require-corp``. ``--serve`` starts such a
server on 127.0.0.1. Where a host cannot send them, the folder's service worker
(``headers-worker.js``, beside ``index.html``) adds them and the page reloads once; docs/web.md
says how to publish the folder.
"""
import argparse
import functools
import http.server
import json
import os
import pathlib
import shutil
import sys
import threading

RUNTIME_FILES = ("vandrel.js", "vandrel.wasm", "vandrel.data", "worker.js", "page.js", "shared.js", "audio.js")
_PAGE = "index.html"  # the page's template, in the runtime folder beside the files above
# The service worker that adds the page's headers where the host cannot; it goes beside the page.
_HEADERS_WORKER = "headers-worker.js"
# Everything a runtime folder must hold to be taken.
NEEDED_FILES = RUNTIME_FILES + (_PAGE, _HEADERS_WORKER)
_SKIPPED_DIRS = {"__pycache__", "node_modules"}


def built_runtime():
    """Where scripts/build_web.sh leaves the runtime it built last: $VANDREL_WEB_CACHE/runtime,
    by default ~/.cache/vandrel-web/runtime."""
    cache = os.environ.get("VANDREL_WEB_CACHE") or pathlib.Path.home() / ".cache" / "vandrel-web"
    return pathlib.Path(cache) / "runtime"


def find_runtime(given=None):
    """The folder holding the built runtime: ``given``, $VANDREL_WEB_RUNTIME, the package's own or
    the one scripts/build_web.sh built last. Raises FileNotFoundError saying how to build it."""
    candidates = [given] if given else [
        os.environ.get("VANDREL_WEB_RUNTIME"),
        pathlib.Path(__file__).resolve().parent / "web_runtime",
        built_runtime(),
    ]
    for folder in candidates:
        if folder and all((pathlib.Path(folder) / name).is_file() for name in NEEDED_FILES):
            return pathlib.Path(folder)
    if given:
        raise FileNotFoundError(f"{given} holds no built web runtime (it needs {', '.join(NEEDED_FILES)})")
    raise FileNotFoundError(
        f"no web runtime is built yet (looked in {built_runtime()}): from a clone of Vandrel, run\n"
        f"    bash scripts/build_web.sh\nonce (it takes a while the first time), or pass --runtime FOLDER")


def game_files(folder, skip=()):
    """The files of the game in ``folder``, as sorted paths relative to it."""
    folder = pathlib.Path(folder)
    skip = {pathlib.Path(s).resolve() for s in skip}
    found = []
    for root, dirs, files in os.walk(folder):
        root = pathlib.Path(root)
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d not in _SKIPPED_DIRS
                         and (root / d).resolve() not in skip)
        for name in files:
            if name.startswith(".") or name.endswith((".pyc", ".pyo")):
                continue
            found.append((root / name).relative_to(folder).as_posix())
    return sorted(found)


def build(script, out=None, runtime=None):
    """Writes the web folder of ``script`` (default: ``<name>-web`` beside the game's folder) and
    answers its path."""
    script = pathlib.Path(script).resolve()
    if not script.is_file():
        raise FileNotFoundError(f"there is no game script {script}")
    runtime = find_runtime(runtime)
    game_dir = script.parent
    out = pathlib.Path(out).resolve() if out else game_dir.parent / f"{script.stem}-web"
    # Only an earlier web folder (or an empty one) is replaced, never a folder of other files.
    if out == game_dir or out in game_dir.parents or (
            out.exists() and any(out.iterdir()) and not (out / "index.html").is_file()):
        raise ValueError(f"{out} is not an earlier web folder; choose another --out")
    files = game_files(game_dir, skip=[out])
    if out.exists():
        shutil.rmtree(out)
    (out / "runtime").mkdir(parents=True)
    for name in RUNTIME_FILES:
        shutil.copyfile(runtime / name, out / "runtime" / name)
    for name in files:
        target = out / "game" / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(game_dir / name, target)
    config = {"name": script.stem, "script": script.name, "files": files, "root": "game", "runtime": "runtime"}
    page = ((runtime / _PAGE).read_text()
            .replace("@NAME@", script.stem)
            .replace("@RUNTIME@", "runtime")
            .replace("@CONFIG@", json.dumps(config).replace("</", "<\\/")))
    (out / "index.html").write_text(page)
    shutil.copyfile(runtime / _HEADERS_WORKER, out / _HEADERS_WORKER)
    return out


class _Handler(http.server.SimpleHTTPRequestHandler):
    """Static files with the headers that give the page cross-origin isolation."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass


def serve(folder, port=0):
    """Serves ``folder`` on 127.0.0.1 in a background thread; answers (server, address)."""
    handler = functools.partial(_Handler, directory=str(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def serve_until_interrupted(folder, port=0):
    """Serves ``folder`` as serve() does, saying where, until Ctrl+C."""
    server, address = serve(folder, port)
    print(f"serving on {address} (Ctrl+C stops)")
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python -m vandrel web", description=__doc__.split("\n\n")[0])
    parser.add_argument("script", help="the game's main .py file")
    parser.add_argument("--out", help="the folder to write (default: <script name>-web beside the game's folder)")
    parser.add_argument("--runtime", help="the built web runtime (default: the one scripts/build_web.sh makes)")
    parser.add_argument("--serve", action="store_true", help="serve the folder on 127.0.0.1 until Ctrl+C")
    parser.add_argument("--port", type=int, default=8000, help="the port for --serve (default 8000)")
    args = parser.parse_args(argv)
    try:
        out = build(args.script, args.out, args.runtime)
    except (OSError, ValueError) as error:
        print(f"vandrel web: {error}", file=sys.stderr)
        return 1
    print(f"wrote {out}")
    if args.serve:
        serve_until_interrupted(out, args.port)
    return 0
