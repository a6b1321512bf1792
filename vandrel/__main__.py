"""`python -m vandrel`: run a game (and restart it on every save), list and run the gallery,
start a new game from a template, or put a game on the web.

    python -m vandrel run game.py            # like `python game.py`, with the crash screen
    python -m vandrel run --watch game.py    # restarts the game each time you save a file
    python -m vandrel examples               # lists the gallery; `examples 10` runs Pong
    python -m vandrel new my_game            # writes my_game/main.py to start from
    python -m vandrel web game.py --serve    # a folder that plays the game in a browser
"""
import argparse
import os
import sys

from vandrel import _run

_NEW_GAME = '''\
"""{title}: a new Vandrel game. Run it with `python -m vandrel run --watch main.py`."""
import vandrel as vd

WIDTH, HEIGHT = 640, 360

v = vd.Vandrel()
v.open(WIDTH, HEIGHT, "{title}")
x, y = WIDTH / 2, HEIGHT / 2
while not v.is_closed():
    v.update()
    if v.is_key_down(vd.KEY_LEFT):
        x -= 3
    if v.is_key_down(vd.KEY_RIGHT):
        x += 3
    if v.is_key_down(vd.KEY_UP):
        y -= 3
    if v.is_key_down(vd.KEY_DOWN):
        y += 3
    v.clear("sky_blue")
    v.fill_circle(x, y, 16, "gold")
    v.draw_text(8, 8, "Arrows move the ball. Change this file and save it!", "white")
    v.wait_frame(60)
'''


def examples_folder():
    """The gallery's folder: beside the package in a source checkout, or installed with it."""
    here = os.path.dirname(os.path.abspath(__file__))
    for candidate in (os.path.join(here, "examples"), os.path.join(os.path.dirname(here), "examples")):
        if os.path.isfile(os.path.join(candidate, "01_hello_window.py")):
            return candidate
    return None


def gallery(folder):
    """[(number, title, path)] of the examples, in order."""
    found = []
    for name in sorted(os.listdir(folder)):
        stem, suffix = os.path.splitext(name)
        number, _, words = stem.partition("_")
        if suffix == ".py" and number.isdigit():
            found.append((int(number), words.replace("_", " ").capitalize(), os.path.join(folder, name)))
    return found


def cmd_examples(number, watch):
    folder = examples_folder()
    if folder is None:
        print("The gallery's examples are not installed with this copy of vandrel; they are in the "
              "project's examples/ folder.", file=sys.stderr)
        return 1
    games = gallery(folder)
    if number is None:
        for n, title, _ in games:
            print(f"{n:3d}  {title}")
        print("\nRun one with: python -m vandrel examples NUMBER")
        return 0
    for n, title, path in games:
        if n == number:
            # The examples load their assets relative to themselves, and write saves where they start.
            return _run.watch(path, []) if watch else _run.run_game(path, [])
    print(f"There is no example {number}; the examples are numbered {games[0][0]} to {games[-1][0]}.",
          file=sys.stderr)
    return 1


def cmd_new(name):
    folder = os.path.abspath(name)
    target = os.path.join(folder, "main.py")
    if os.path.exists(target):
        print(f"{target} exists already; pick another name or delete it first.", file=sys.stderr)
        return 1
    os.makedirs(folder, exist_ok=True)
    title = os.path.basename(folder).replace("_", " ").replace("-", " ").title() or "My Game"
    with open(target, "w", encoding="utf-8") as out:
        out.write(_NEW_GAME.format(title=title))
    print(f"Wrote {target}. Start it with:\n    python -m vandrel run --watch {os.path.relpath(target)}")
    return 0


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python -m vandrel", description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split("\n\n", 1)[1])
    commands = parser.add_subparsers(dest="command", required=True)
    run = commands.add_parser("run", help="run a game, with the crash screen")
    run.add_argument("--watch", action="store_true", help="restart the game each time a file in its folder is saved")
    run.add_argument("script", help="the game's .py file")
    run.add_argument("args", nargs=argparse.REMAINDER, help="arguments for the game")
    examples = commands.add_parser("examples", help="list the gallery, or run example NUMBER")
    examples.add_argument("number", nargs="?", type=int)
    examples.add_argument("--watch", action="store_true", help="restart it when you save a change")
    new = commands.add_parser("new", help="write NAME/main.py, a small game to start from")
    new.add_argument("name")
    commands.add_parser("web", help="write a folder that plays the game in a browser (web --help says more)")
    argv = sys.argv[1:] if argv is None else argv
    if argv[:1] == ["web"]:
        from vandrel import web
        return web.main(argv[1:])
    options = parser.parse_args(argv)
    if options.command == "run":
        if not os.path.isfile(options.script):
            parser.error(f"there is no file '{options.script}' (in {os.getcwd()})")
        return _run.watch(options.script, options.args) if options.watch else _run.run_game(options.script,
                                                                                              options.args)
    if options.command == "examples":
        return cmd_examples(options.number, options.watch)
    return cmd_new(options.name)


if __name__ == "__main__":
    sys.exit(main())
