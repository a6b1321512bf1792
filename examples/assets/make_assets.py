"""Makes the small pictures, sounds and levels that the gallery and the tutorial use.

Everything is drawn and synthesised here in plain Python (no image or sound editor needed), so the
files can be regenerated and changed by anyone:

    python3 examples/assets/make_assets.py

It writes into examples/assets/ and docs/tutorial/. The level file is written from the text
picture in LEVEL below, so a level can be changed by editing that picture and running this again.
"""
import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TUTORIAL = os.path.join(HERE, "..", "..", "docs", "tutorial")
CLEAR = (0, 0, 0, 0)


# --- writing files -------------------------------------------------------------------------

def write_png(path, pixels):
    """pixels: rows of (r, g, b, a) tuples. Writes an 8-bit RGBA PNG."""
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def write_wav(path, samples, rate=22050):
    """samples: floats from -1 to 1. Writes 8-bit mono PCM, which keeps the files small."""
    data = bytes(max(0, min(255, 128 + int(s * 127))) for s in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        body += b"\0"
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def canvas(width, height, fill=CLEAR):
    return [[fill] * width for _ in range(height)]


def paste(dst, src, left, top):
    for y, row in enumerate(src):
        for x, px in enumerate(row):
            dst[top + y][left + x] = px


def disc(pic, cx, cy, r, color):
    for y in range(len(pic)):
        for x in range(len(pic[0])):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                pic[y][x] = color


def box(pic, x0, y0, x1, y1, color):
    """Fills the pixels from (x0, y0) to (x1, y1), both corners included."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            pic[y][x] = color


# --- pictures ------------------------------------------------------------------------------

def bee(wing_drop=0):
    """The tutorial's hero, 32 x 32: a striped bee with wings, facing right; wing_drop lowers the
    wings by that many pixels."""
    pic = canvas(32, 32)
    for y in range(32):
        for x in range(32):
            dx, dy = (x - 15.5) / 12.0, (y - 18.5) / 9.0
            if dx * dx + dy * dy <= 1.0:
                stripe = int((x - 4) / 4) % 2 == 1 and x < 24
                pic[y][x] = (40, 30, 20, 255) if stripe else (250, 200, 40, 255)
    for cx, cy in ((12, 8 + wing_drop), (19, 7 + wing_drop)):  # wings, half transparent
        for y in range(32):
            for x in range(32):
                if ((x - cx) / 5.0) ** 2 + ((y - cy) / 6.0) ** 2 <= 1.0:
                    pic[y][x] = (220, 240, 255, 170)
    disc(pic, 24, 16, 2, (255, 255, 255, 255))
    pic[16][25] = (0, 0, 0, 255)
    for y in range(17, 21):  # the sting
        pic[y][3 + (y - 17) // 2] = (40, 30, 20, 255)
    return pic


def bee_flying():
    """The bee's two wing beats side by side (64 x 32), for an animation: wings up, wings down."""
    sheet = canvas(64, 32)
    paste(sheet, bee(), 0, 0)
    paste(sheet, bee(wing_drop=4), 32, 0)
    return sheet


def garden():
    """The tutorial's garden tiles side by side (64 x 32): 0 grass, 1 hedge."""
    pic = canvas(64, 32, (70, 150, 60, 255))
    for x, y in ((5, 7), (21, 3), (13, 19), (27, 25), (3, 28), (18, 12)):  # darker blades of grass
        box(pic, x, y, x, y + 2, (50, 120, 45, 255))
    box(pic, 32, 0, 63, 31, (30, 90, 35, 255))
    for cx, cy in ((40, 8), (55, 9), (47, 20), (38, 27), (58, 26)):  # leaves
        disc(pic, cx, cy, 5, (45, 120, 50, 255))
    return pic


def tiles():
    """The platformer's tileset: eight 32 x 32 tiles in two rows of four.

    0 grass on earth, 1 earth, 2 brick, 3 wooden platform, 4 coin, 5 spikes, 6 flag, 7 bush.
    """
    size = 32
    sheet = canvas(4 * size, 2 * size)
    rng = random.Random(3)

    earth = canvas(size, size)
    for y in range(size):
        for x in range(size):
            shade = rng.randint(-12, 12)
            earth[y][x] = (120 + shade, 80 + shade, 45 + shade, 255)
    grass = [row[:] for row in earth]
    for x in range(size):
        depth = 7 + (x * 7) % 4
        for y in range(depth):
            grass[y][x] = (70, 170 + (x * 13) % 30, 60, 255)
    brick = canvas(size, size, (150, 60, 45, 255))
    for y in range(size):
        for x in range(size):
            offset = 0 if (y // 8) % 2 == 0 else 8
            if y % 8 == 7 or (x + offset) % 16 == 15:
                brick[y][x] = (90, 80, 75, 255)
    plank = canvas(size, size)
    box(plank, 0, 0, size - 1, 11, (170, 120, 60, 255))
    box(plank, 0, 0, size - 1, 1, (210, 160, 90, 255))
    box(plank, 0, 10, size - 1, 11, (110, 70, 30, 255))
    for x in (4, size - 5):
        plank[5][x] = (70, 50, 30, 255)
    coin = canvas(size, size)
    disc(coin, 15.5, 15.5, 10, (200, 150, 20, 255))
    disc(coin, 15.5, 15.5, 8, (255, 215, 0, 255))
    box(coin, 14, 10, 17, 21, (230, 170, 10, 255))
    spikes = canvas(size, size)
    for x in range(size):
        tip = abs((x % 8) - 3.5) * 4
        for y in range(int(12 + tip), size):
            spikes[y][x] = (200, 200, 210, 255) if x % 8 < 4 else (140, 140, 150, 255)
    flag = canvas(size, size)
    box(flag, 6, 2, 8, size - 1, (220, 220, 220, 255))
    for y in range(3, 15):
        for x in range(9, 9 + (15 - y) + (y - 3) // 2 + 8):
            if x < size:
                flag[y][x] = (230, 40, 60, 255)
    bush = canvas(size, size)
    for cx, cy, r in ((9, 22, 9), (22, 22, 9), (16, 15, 10)):
        disc(bush, cx, cy, r, (40, 130, 50, 255))
    disc(bush, 13, 13, 3, (90, 190, 90, 255))
    for index, tile in enumerate([grass, earth, brick, plank, coin, spikes, flag, bush]):
        paste(sheet, tile, (index % 4) * size, (index // 4) * size)
    return sheet


def hero():
    """The platformer's hero: four 32 x 32 frames in a row, standing, two steps and jumping."""
    sheet = canvas(4 * 32, 32)
    for frame in range(4):
        pic = canvas(32, 32)
        box(pic, 10, 4, 21, 13, (250, 205, 165, 255))      # head
        box(pic, 9, 2, 22, 5, (90, 50, 30, 255))           # hair
        pic[8][18] = pic[8][19] = (20, 20, 40, 255)        # eye
        box(pic, 9, 14, 22, 23, (40, 110, 220, 255))       # shirt
        legs = {0: (11, 18), 1: (9, 20), 2: (13, 16), 3: (8, 21)}[frame]
        for lx in legs:
            box(pic, lx, 24, lx + 2, 30 if frame != 3 else 27, (50, 50, 70, 255))
        arm = 15 if frame != 3 else 10
        box(pic, 23, arm, 25, arm + 6, (250, 205, 165, 255))
        paste(sheet, pic, frame * 32, 0)
    return sheet


def ship():
    """The shooter's ship, 32 x 32, pointing right (angle 0)."""
    pic = canvas(32, 32)
    for y in range(32):
        for x in range(32):
            # A dart: wide at the back (x = 4), a point at the front (x = 29).
            half = (29 - x) * 0.45
            if 4 <= x <= 29 and abs(y - 15.5) <= half:
                pic[y][x] = (200, 210, 230, 255) if abs(y - 15.5) < half - 1.5 else (90, 110, 160, 255)
    disc(pic, 18, 15.5, 3, (80, 200, 255, 255))
    box(pic, 2, 12, 4, 19, (255, 140, 40, 255))  # engine glow
    return pic


def rock():
    """A lumpy grey rock, 48 x 48, with a few craters."""
    pic = canvas(48, 48)
    bumps = [19 + 3 * math.sin(k * 1.7) for k in range(12)]
    for y in range(48):
        for x in range(48):
            dx, dy = x - 23.5, y - 23.5
            k = (math.atan2(dy, dx) + math.pi) / (2 * math.pi) * 12
            edge = bumps[int(k) % 12] * (1 - k % 1) + bumps[(int(k) + 1) % 12] * (k % 1)
            if math.hypot(dx, dy) <= edge:
                light = int(40 * (-dx - dy) / 48)
                pic[y][x] = (130 + light, 120 + light, 115 + light, 255)
    for cx, cy, r in ((17, 18, 4), (29, 28, 5), (28, 14, 3)):
        disc(pic, cx, cy, r, (95, 88, 85, 255))
    return pic


# --- sounds --------------------------------------------------------------------------------

def tone(freq_from, freq_to, seconds, decay, noise=0.0, rate=22050, seed=1):
    """A sine sweep from one pitch to another with an exponential fade and optional noise."""
    rng = random.Random(seed)
    out, phase = [], 0.0
    n = int(seconds * rate)
    for i in range(n):
        t = i / rate
        freq = freq_from + (freq_to - freq_from) * i / n
        phase += 2 * math.pi * freq / rate
        value = (1 - noise) * math.sin(phase) + noise * (rng.random() * 2 - 1)
        out.append(0.8 * value * math.exp(-t * decay))
    return out


def tune(notes, beat, rate=11025, wave="sine"):
    """Plays a list of note numbers (0 = A 220 Hz, None = rest), each `beat` seconds long."""
    out = []
    for note in notes:
        n = int(beat * rate)
        for i in range(n):
            if note is None:
                out.append(0.0)
                continue
            freq = 220.0 * 2 ** (note / 12)
            phase = (freq * i / rate) % 1.0
            value = math.sin(2 * math.pi * phase) if wave == "sine" else (1.0 if phase < 0.5 else -1.0) * 0.5
            out.append(0.6 * value * min(1.0, 8 * (1 - i / n)))
    return out


# --- the platformer level ------------------------------------------------------------------

# One character per tile: . empty, G grass, D earth, B brick, = platform, o coin, ^ spikes,
# F flag, * bush. Rows are 80 tiles wide; shorter rows are filled with empty tiles.
LEVEL = [
    "",
    "",
    "",
    "                                                              o o o",
    "                          o o o             o o              =======",
    "                         =======          =====                          o o",
    "              o o                                                       =====    F",
    "             =====                 o o               B       o o                BBBB",
    "                                  =====             BB      ====           o   BBBBB",
    "     o o                                           BBB                    B   BBBBBB",
    "        *  o o   *      ^^^                ^^^ *  BBBB               *   BB  BBBBBBB",
    "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG    GGGGGGGGGGGGGGGGGGGGGGGGGGGG   GGGGGGGGGGGGGGG",
    "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD    DDDDDDDDDDDDDDDDDDDDDDDDDDDD   DDDDDDDDDDDDDDD",
    "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD    DDDDDDDDDDDDDDDDDDDDDDDDDDDD   DDDDDDDDDDDDDDD",
    "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD    DDDDDDDDDDDDDDDDDDDDDDDDDDDD   DDDDDDDDDDDDDDD",
]
LEGEND = {" ": -1, ".": -1, "G": 0, "D": 1, "B": 2, "=": 3, "o": 4, "^": 5, "F": 6, "*": 7}


def write_level(path, cols=84):
    lines = ["VDM1", "32 %d %d" % (len(LEVEL), cols)]
    for row in LEVEL:
        lines.append(" ".join(str(LEGEND[ch]) for ch in row.ljust(cols)[:cols]))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# The cave of 17_tiled_level.py, as Tiled saves a map: a tileset file naming the tiles that stop you
# and the tiles that hurt, a tile layer, and an object layer with the start, the coins and the exit.
# Open cave.tmx in Tiled to change it.
CAVE = [
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "B......................................B",
    "B......................................B",
    "B.............c.c.c....................B",
    "B............PPPPPPP.........c..c......B",
    "B.....c.c.........................PPPPPB",
    "B....PPPPPP..............PPPPPPP.......B",
    "B......................................B",
    "B..S....................c.c............B",
    "B......PPPP...^^^^...PPPPPPPPP.......X.B",
    "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
    "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE",
]
CAVE_TILES = {".": 0, "G": 1, "E": 2, "B": 3, "P": 4, "^": 6}  # global ids: local id + 1


def write_tiled_level(folder):
    with open(os.path.join(folder, "tiles.tsx"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<tileset version="1.10" tiledversion="1.10.0" name="tiles" tilewidth="32" tileheight="32" '
                'tilecount="8" columns="4">\n <image source="tiles.png" width="128" height="64"/>\n')
        for local, what in ((0, "solid"), (1, "solid"), (2, "solid"), (3, "solid"), (5, "deadly")):
            f.write(f' <tile id="{local}">\n  <properties>\n   <property name="{what}" type="bool" value="true"/>\n'
                    '  </properties>\n </tile>\n')
        f.write("</tileset>\n")
    rows, cols = len(CAVE), len(CAVE[0])
    cells = []
    objects = []
    for row, line in enumerate(CAVE):
        for col, ch in enumerate(line):
            cells.append(str(CAVE_TILES.get(ch if ch in CAVE_TILES else ".", 0)))
            x, y = col * 32, row * 32
            if ch == "c":   # a coin is a tile object: its y is its bottom edge, as Tiled keeps it
                objects.append(f'  <object id="{len(objects) + 1}" name="coin" type="coin" gid="5" x="{x}" '
                               f'y="{y + 32}" width="32" height="32"/>')
            elif ch == "S":
                objects.append(f'  <object id="{len(objects) + 1}" name="start" type="start" x="{x}" y="{y}">'
                               '<point/></object>')
            elif ch == "X":
                objects.append(f'  <object id="{len(objects) + 1}" name="exit" type="exit" gid="7" x="{x}" '
                               f'y="{y + 32}" width="32" height="32"/>')
    csv = ",\n".join(",".join(cells[r * cols:(r + 1) * cols]) for r in range(rows))
    with open(os.path.join(folder, "cave.tmx"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                f'<map version="1.10" tiledversion="1.10.0" orientation="orthogonal" renderorder="right-down" '
                f'width="{cols}" height="{rows}" tilewidth="32" tileheight="32" infinite="0" '
                f'backgroundcolor="#2b2340" nextlayerid="3" nextobjectid="{len(objects) + 1}">\n'
                ' <properties>\n  <property name="title" value="The Treasure Cave"/>\n </properties>\n'
                ' <tileset firstgid="1" source="tiles.tsx"/>\n'
                f' <layer id="1" name="ground" width="{cols}" height="{rows}">\n  <data encoding="csv">\n'
                f'{csv}\n</data>\n </layer>\n <objectgroup id="2" name="things">\n'
                + "\n".join(objects) + "\n </objectgroup>\n</map>\n")


def main(assets=HERE, tutorial=TUTORIAL):
    """Writes every file; the folders can be changed to compare a fresh set with the committed one."""
    os.makedirs(os.path.join(assets, "music"), exist_ok=True)
    os.makedirs(tutorial, exist_ok=True)
    write_png(os.path.join(assets, "tiles.png"), tiles())
    write_png(os.path.join(assets, "hero.png"), hero())
    write_png(os.path.join(assets, "ship.png"), ship())
    write_png(os.path.join(assets, "rock.png"), rock())
    write_level(os.path.join(assets, "level1.vdm"))
    write_tiled_level(assets)
    write_wav(os.path.join(assets, "laser.wav"), tone(1400, 300, 0.15, 12))
    write_wav(os.path.join(assets, "boom.wav"), tone(120, 40, 0.5, 6, noise=0.7))
    write_wav(os.path.join(assets, "coin.wav"), tone(990, 1320, 0.12, 10))
    write_wav(os.path.join(assets, "jump.wav"), tone(300, 700, 0.12, 8))
    # Three short tunes for the music player, 11025 Hz so they stay small.
    write_wav(os.path.join(assets, "music", "morning_walk.wav"),
              tune([3, 7, 10, 15, 10, 7, 3, None, 5, 8, 12, 17, 12, 8, 5, None] * 2, 0.18), 11025)
    write_wav(os.path.join(assets, "music", "castle_stairs.wav"),
              tune([0, 3, 7, 3, 0, 3, 7, 12, -2, 2, 5, 2, -4, 0, 3, 7] * 2, 0.2, wave="square"), 11025)
    write_wav(os.path.join(assets, "music", "lullaby.wav"),
              tune([7, None, 5, 4, 2, None, 4, 5, 7, 7, 7, None, 9, 7, 5, None], 0.35), 11025)
    # The tutorial's bee and its pick-up sound.
    write_png(os.path.join(tutorial, "bee.png"), bee())
    write_png(os.path.join(tutorial, "bee_flying.png"), bee_flying())
    write_png(os.path.join(tutorial, "garden.png"), garden())
    write_wav(os.path.join(tutorial, "pickup.wav"), tone(700, 1400, 0.15, 14))


if __name__ == "__main__":
    main()
