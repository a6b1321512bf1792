#!/usr/bin/env python3
"""Builds the whole gallery as one web folder: every example plays from its own page, and all of
them share one copy of the runtime and of examples/ (they share a folder on the desktop too).

    PYTHONPATH=build /usr/bin/python3 scripts/build_gallery_web.py --runtime "$(bash scripts/build_web.sh)" --serve

writes gallery-web/ (index.html lists the examples; 10_pong.html plays pong, and so on) and, with
--serve, serves it on http://127.0.0.1:8000/ until Ctrl+C. docs/gallery.md links those pages.
"""
import argparse
import html
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT))
from vandrel import web  # noqa: E402

EXAMPLES = ROOT / "examples"
CONFIG = re.compile(r'(<script type="application/json" id="game">)(.*?)(</script>)', re.S)


def page_for(template, example):
    """The page of `example`: the page the command wrote, told to run another script of the folder."""
    match = CONFIG.search(template)
    config = json.loads(match.group(2))
    config.update(name=example.stem, script=example.name)
    text = json.dumps(config).replace("</", "<\\/")
    page = template[:match.start(2)] + text + template[match.end(2):]
    return re.sub(r"<title>.*?</title>", f"<title>{html.escape(example.stem)}</title>", page, count=1)


def build(out, runtime=None):
    examples = sorted(EXAMPLES.glob("[0-9][0-9]_*.py"))
    folder = web.build(examples[0], out, runtime)
    template = (folder / "index.html").read_text()
    for example in examples:
        (folder / f"{example.stem}.html").write_text(page_for(template, example))
    links = "\n".join(f'<li><a href="{e.stem}.html">{html.escape(e.stem.replace("_", " "))}</a></li>'
                      for e in examples)
    (folder / "index.html").write_text(
        '<!doctype html>\n<html lang="en">\n<head><meta charset="utf-8"><title>Vandrel gallery</title>\n'
        "<style>body { background: #111; color: #ddd; font: 16px sans-serif; margin: 2em; } a { color: #8cf; }"
        "</style></head>\n<body>\n<h1>Vandrel gallery</h1>\n<ul>\n" + links + "\n</ul>\n</body>\n</html>\n")
    return folder, examples


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default=str(ROOT / "gallery-web"), help="the folder to write (default gallery-web/)")
    parser.add_argument("--runtime", help="the built web runtime (default: the one scripts/build_web.sh makes)")
    parser.add_argument("--serve", action="store_true", help="serve the folder on 127.0.0.1 until Ctrl+C")
    parser.add_argument("--port", type=int, default=8000)
    args = parser.parse_args()
    try:
        folder, examples = build(args.out, args.runtime)
    except (OSError, ValueError) as error:
        print(f"build_gallery_web: {error}", file=sys.stderr)
        return 1
    print(f"wrote {folder} ({len(examples)} examples)")
    if args.serve:
        web.serve_until_interrupted(folder, args.port)
    return 0


if __name__ == "__main__":
    sys.exit(main())
