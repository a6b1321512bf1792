"""Writes small Tiled maps and tilesets for the tests: one tile grid in every file form Tiled saves."""
import base64
import gzip
import json
import os
import struct
import zlib

TILE = 8
FLIP_H, FLIP_V, FLIP_D = 0x80000000, 0x40000000, 0x20000000


def write_png(path, width, height, pixels):
    """An RGBA PNG of pixels, a row-major list of 0xAARRGGBB."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for pixel in pixels[y * width:(y + 1) * width]:
            rows += bytes(((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255, pixel >> 24))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b""))


def tileset_pixels(columns, rows, margin, spacing, seed):
    """A tileset image whose every tile is lopsided (so each flip shows) and has transparent holes."""
    width = 2 * margin + columns * TILE + (columns - 1) * spacing
    height = 2 * margin + rows * TILE + (rows - 1) * spacing
    pixels = [0xFFFF00FF] * (width * height)  # the gaps: magenta, which no tile shows
    for tile in range(columns * rows):
        left = margin + (tile % columns) * (TILE + spacing)
        top = margin + (tile // columns) * (TILE + spacing)
        for y in range(TILE):
            for x in range(TILE):
                if (x + 2 * y + tile) % 7 == 0:
                    colour = 0  # a hole
                else:
                    colour = 0xFF000000 | ((seed * 40 + tile * 29 + x * 23) & 255) << 16 | ((y * 31 + tile * 7) & 255) << 8 | (
                        (x * y * 5 + seed * 90) & 255)
                pixels[(top + y) * width + left + x] = colour
    return width, height, pixels


def make_grid(cols, rows, first_a, count_a, first_b, count_b):
    """Raw gids: tiles of both tilesets, empty cells, and all eight flip combinations."""
    grid = []
    for index in range(cols * rows):
        if index % 5 == 3:
            grid.append(0)
            continue
        gid = first_a + index % count_a if index % 2 else first_b + index % count_b
        flips = [0, FLIP_H, FLIP_V, FLIP_H | FLIP_V, FLIP_D, FLIP_D | FLIP_H, FLIP_D | FLIP_V,
                 FLIP_D | FLIP_H | FLIP_V][index % 8]
        grid.append(gid | flips)
    return grid


class MapFolder:
    """A folder with two tilesets (one embedded with margin and spacing, one in a .tsx file) and a
    grid of cols x rows raw gids, written on request in any form."""

    def __init__(self, folder, cols=6, rows=5):
        self.folder = str(folder)
        self.cols, self.rows = cols, rows
        w, h, pixels = tileset_pixels(4, 3, 1, 2, seed=1)
        write_png(os.path.join(self.folder, "tiles_a.png"), w, h, pixels)
        self.a = dict(width=w, height=h, columns=4, count=12, first=1)
        w, h, pixels = tileset_pixels(3, 2, 0, 0, seed=2)
        write_png(os.path.join(self.folder, "tiles_b.png"), w, h, pixels)
        self.b = dict(width=w, height=h, columns=3, count=6, first=13)
        with open(os.path.join(self.folder, "b.tsx"), "w") as out:
            out.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<tileset version="1.10" name="b" tilewidth="{TILE}" '
                      f'tileheight="{TILE}" tilecount="6" columns="3">\n <image source="tiles_b.png" width="{w}" '
                      f'height="{h}"/>\n <tile id="2"><properties><property name="solid" type="bool" value="true"/>'
                      '</properties></tile>\n</tileset>\n')
        self.grid = make_grid(cols, rows, 1, 12, 13, 6)

    # -- XML

    def _tmx_tilesets(self):
        a = self.a
        return (f' <tileset firstgid="1" name="a" tilewidth="{TILE}" tileheight="{TILE}" spacing="2" margin="1" '
                f'tilecount="12" columns="4">\n  <image source="tiles_a.png" width="{a["width"]}" height="{a["height"]}"/>\n'
                ' </tileset>\n <tileset firstgid="13" source="b.tsx"/>\n')

    def _tmx_data(self, encoding, compression, gids):
        if encoding == "xml":
            return "<data>\n" + "".join(f'   <tile gid="{g}"/>\n' if g else "   <tile/>\n" for g in gids) + "  </data>"
        if encoding == "csv":
            return '<data encoding="csv">\n' + ",".join(str(g) for g in gids) + "\n</data>"
        raw = struct.pack(f"<{len(gids)}I", *gids)
        if compression == "zlib":
            raw = zlib.compress(raw)
        elif compression == "gzip":
            raw = gzip.compress(raw)
        attribute = f' compression="{compression}"' if compression else ""
        return f'<data encoding="base64"{attribute}>\n   {base64.b64encode(raw).decode()}\n  </data>'

    def tmx(self, name, encoding="csv", compression=None, infinite=False, gz=False, extra=""):
        cols, rows = self.cols, self.rows
        if infinite:
            # Two chunks side by side, the first starting at (-cols//2, -2), as Tiled saves them.
            half = cols // 2
            chunks = ""
            for left in (0, half):
                width = half if left == 0 else cols - half
                gids = [self.grid[r * cols + left + c] for r in range(rows) for c in range(width)]
                data = self._tmx_data(encoding, compression, gids)
                body = data[data.index(">") + 1:data.rindex("<")]
                chunks += f'  <chunk x="{left - half}" y="-2" width="{width}" height="{rows}">{body}</chunk>\n'
            head = self._tmx_data(encoding, compression, [])
            data = head[:head.index(">") + 1] + "\n" + chunks + "  </data>"
        else:
            data = self._tmx_data(encoding, compression, self.grid)
        text = (f'<?xml version="1.0" encoding="UTF-8"?>\n<map version="1.10" orientation="orthogonal" '
                f'renderorder="right-down" width="{cols}" height="{rows}" tilewidth="{TILE}" tileheight="{TILE}" '
                f'infinite="{1 if infinite else 0}">\n' + self._tmx_tilesets() +
                f' <layer id="1" name="ground" width="{cols}" height="{rows}">\n  {data}\n </layer>\n{extra}</map>\n')
        path = os.path.join(self.folder, name)
        if gz:
            with open(path, "wb") as out:
                out.write(gzip.compress(text.encode()))
        else:
            with open(path, "w") as out:
                out.write(text)
        return path

    # -- JSON

    def tmj(self, name, encoding="csv", compression=None, infinite=False):
        cols, rows = self.cols, self.rows

        def data_of(gids):
            if encoding == "csv":
                return {"data": list(gids)}
            raw = struct.pack(f"<{len(gids)}I", *gids)
            if compression == "zlib":
                raw = zlib.compress(raw)
            elif compression == "gzip":
                raw = gzip.compress(raw)
            entry = {"data": base64.b64encode(raw).decode(), "encoding": "base64"}
            if compression:
                entry["compression"] = compression
            return entry

        layer = {"id": 1, "name": "ground", "type": "tilelayer", "width": cols, "height": rows, "x": 0, "y": 0,
                 "opacity": 1, "visible": True}
        if infinite:
            half = cols // 2
            layer["chunks"] = []
            for left in (0, half):
                width = half if left == 0 else cols - half
                gids = [self.grid[r * cols + left + c] for r in range(rows) for c in range(width)]
                layer["chunks"].append(dict(x=left - half, y=-2, width=width, height=rows, **data_of(gids)))
            if encoding != "csv":
                layer["encoding"] = "base64"
                if compression:
                    layer["compression"] = compression
            for chunk in layer["chunks"]:
                chunk.pop("encoding", None)
                chunk.pop("compression", None)
        else:
            layer.update(data_of(self.grid))
        a = self.a
        document = {
            "type": "map", "version": "1.10", "orientation": "orthogonal", "renderorder": "right-down",
            "width": cols, "height": rows, "tilewidth": TILE, "tileheight": TILE, "infinite": infinite,
            "layers": [layer],
            "tilesets": [{"firstgid": 1, "name": "a", "tilewidth": TILE, "tileheight": TILE, "spacing": 2,
                          "margin": 1, "tilecount": 12, "columns": 4, "image": "tiles_a.png",
                          "imagewidth": a["width"], "imageheight": a["height"]},
                         {"firstgid": 13, "source": "b.tsx"}],
        }
        path = os.path.join(self.folder, name)
        with open(path, "w") as out:
            json.dump(document, out)
        return path
