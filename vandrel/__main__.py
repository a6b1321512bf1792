"""``python -m vandrel web game.py``: the package's commands."""
import sys


def main(argv):
    if argv[:1] == ["web"]:
        from vandrel import web
        return web.main(argv[1:])
    print("usage: python -m vandrel web game.py [--serve] [--out DIR]", file=sys.stderr)
    return 2


sys.exit(main(sys.argv[1:]))
