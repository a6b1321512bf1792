"""Mutation fuzzer for vandrel's Tiled map reader: damaged maps must raise TiledError (or
FileNotFoundError for a file they name), never another exception, a hang or a crash.

    PYTHONPATH=build SDL_VIDEODRIVER=dummy /usr/bin/python3 tests/fuzz/tiled_fuzz.py --seconds 30

Seeds are maps in every form the reader takes (written by the tests' map writer, and the examples
of Debian's tiled package when it is installed). The random seed is fixed, so a run repeats; an
input that fails is kept in --out with the error, and the run exits 1.
"""
import argparse
import glob
import os
import random
import shutil
import signal
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "python"))

import vandrel  # noqa: E402
from tiled_maps import MapFolder  # noqa: E402
from vandrel.tiled import TiledError  # noqa: E402

SECONDS_PER_INPUT = 10
INTERESTING = [b"0", b"-1", b"4294967295", b"2147483648", b"99999999", b"1e309", b"nan", b"", b"\"", b"<", b">",
               b"&a;", b",", b"=", b"zlib", b"gzip", b"base64", b"csv", b"isometric", b"true", b"{", b"}", b"[", b"]"]


def seeds(folder):
    maps = MapFolder(folder, cols=4, rows=3)
    paths = [maps.tmx("csv.tmx"), maps.tmx("zlib.tmx", encoding="base64", compression="zlib"),
             maps.tmx("gzip.tmx", encoding="base64", compression="gzip"), maps.tmx("xml.tmx", encoding="xml"),
             maps.tmx("inf.tmx", encoding="base64", infinite=True), maps.tmj("csv.tmj"),
             maps.tmj("zlib.tmj", encoding="base64", compression="zlib"), maps.tmj("inf.tmj", infinite=True)]
    extra = ('<objectgroup id="4" name="o"><object id="1" name="a" gid="2" x="1" y="8" width="8" height="8">'
             '<properties><property name="n" type="int" value="3"/><property name="c" type="color" value="#ff00ff00"/>'
             '</properties></object><object id="2"><polygon points="0,0 1,1 2,0"/></object></objectgroup>'
             '<group name="g" offsetx="2"><imagelayer id="5" name="i"><image source="tiles_b.png"/></imagelayer></group>')
    paths.append(maps.tmx("objects.tmx", extra=extra))
    with open(os.path.join(folder, "b.tsx"), "rb") as tileset:
        paths.append(os.path.join(folder, "seed.tsx"))
        with open(paths[-1], "wb") as out:
            out.write(tileset.read())
    for example in sorted(glob.glob("/usr/share/doc/tiled/examples/*.tmx")):
        if os.path.getsize(example) < 200_000:
            copy = os.path.join(folder, os.path.basename(example))
            shutil.copy(example, copy)
            for image in glob.glob(os.path.join(os.path.dirname(example), "*.png")) + \
                    glob.glob(os.path.join(os.path.dirname(example), "*.tsx")):
                shutil.copy(image, folder)
            paths.append(copy)
    return paths


def mutate(data, rng, pool):
    data = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        choice = rng.random()
        at = rng.randrange(len(data) + 1)
        if choice < 0.25 and data:
            data[min(at, len(data) - 1)] = rng.randrange(256)
        elif choice < 0.45:
            data[at:at] = rng.choice(INTERESTING)
        elif choice < 0.65 and data:
            del data[at:at + rng.randint(1, 64)]
        elif choice < 0.8:
            # Replace a run of digits with an extreme number.
            digits = [i for i in range(len(data)) if 48 <= data[i] <= 57]
            if digits:
                start = rng.choice(digits)
                end = start
                while end < len(data) and 48 <= data[end] <= 57:
                    end += 1
                data[start:end] = rng.choice(INTERESTING[:6])
        elif choice < 0.9:
            data = data[:at]  # cut short
        else:
            other = rng.choice(pool)
            start = rng.randrange(len(other) + 1)
            data[at:at] = other[start:start + rng.randint(1, 256)]
    return bytes(data)


class Hang(Exception):
    pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", default="build-logs/tiled-fuzz")
    options = parser.parse_args()
    rng = random.Random(options.seed)
    work = tempfile.mkdtemp(prefix="tiled-fuzz-")
    game = vandrel.Vandrel()
    game.open(32, 32, "fuzz")
    game.update()

    def on_alarm(*_):
        raise Hang()

    signal.signal(signal.SIGALRM, on_alarm)
    try:
        paths = seeds(work)
        pool = []
        for path in paths:
            with open(path, "rb") as source:
                pool.append(source.read())
        runs = refused = 0
        deadline = time.monotonic() + options.seconds
        while time.monotonic() < deadline:
            index = rng.randrange(len(paths))
            data = mutate(pool[index], rng, pool)
            suffix = os.path.splitext(paths[index])[1]
            target = os.path.join(work, "input" + suffix)
            with open(target, "wb") as out:
                out.write(data)
            runs += 1
            signal.alarm(SECONDS_PER_INPUT)
            try:
                if suffix == ".tsx":
                    # A damaged external tileset, through the map that names it.
                    os.replace(target, os.path.join(work, "b.tsx.fuzz"))
                    shutil.copy(os.path.join(work, "b.tsx.fuzz"), os.path.join(work, "b.tsx"))
                    target = paths[0]
                level = game.load_tiled(target)
                level.draw(0, 0)
                game.update()
                level.free()
            except (TiledError, FileNotFoundError):
                refused += 1
            except Hang:
                return report(options.out, data, suffix, f"no answer within {SECONDS_PER_INPUT} s")
            except Exception:  # noqa: BLE001 — any other exception is a finding
                return report(options.out, data, suffix, traceback.format_exc())
            finally:
                signal.alarm(0)
                if suffix == ".tsx":
                    with open(os.path.join(work, "b.tsx"), "wb") as out:
                        out.write(pool[paths.index(os.path.join(work, "seed.tsx"))])
        print(f"tiled fuzz: {runs} inputs, {refused} refused with a clear error, {runs - refused} loaded; no failure")
        return 0
    finally:
        game.close()
        shutil.rmtree(work, ignore_errors=True)


def report(out, data, suffix, error):
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, f"failure{suffix}")
    with open(path, "wb") as saved:
        saved.write(data)
    print(f"tiled fuzz: FAILED on the input kept in {path}:\n{error}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
