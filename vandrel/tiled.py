"""Maps made with the Tiled map editor: load them, draw them, find their objects.

    level = v.load_tiled("level.tmx")
    while not v.is_closed():
        v.clear(level.background_color or "black")
        level.draw(0, 0)                      # every visible layer, in Tiled's order
        start = level.object("start")         # an object of an object layer, by name
        ...

Reads ``.tmx`` (XML) and ``.tmj`` / ``.json`` maps, also gzip-compressed (``.tmx.gz``), with tile
layer data as CSV, base64, base64 + zlib or base64 + gzip (and the old one-element-per-tile XML);
embedded and external tilesets (``.tsx``, ``.tsj``), tileset images with margin and spacing, a
transparent colour, collections of single images, several tilesets in one map, infinite maps (in
chunks), group layers, image layers, object templates (``.tx``), and typed custom properties.
Orthogonal maps only: isometric, staggered and hexagonal maps are refused.

Every problem raises :class:`TiledError` (a ``ValueError``) naming the file and what is wrong; a
missing file raises ``FileNotFoundError``. XML is read without external entities or entity
declarations, and every compressed or counted size is checked before it is used.
"""
import base64
import gzip
import io
import json
import math
import os
import struct
import zlib
from xml.parsers import expat

from vandrel import _vandrel

__all__ = ["TiledError", "TiledMap", "TileLayer", "ObjectLayer", "ImageLayer", "MapObject", "Tileset",
           "load_tiled"]

_FLIP_H = 0x80000000
_FLIP_V = 0x40000000
_FLIP_D = 0x20000000
_ROTATE_HEX = 0x10000000
_GID_MASK = 0x0FFFFFFF
_MAX_FILE = 64 << 20       # bytes of one map, tileset or template file, after decompression
_MAX_CELLS = 1 << 24       # cells of one layer (4096 x 4096)
_MAX_NESTING = 64          # group layers and XML elements inside each other
_ENGINE_MAX_SIDE = 4096    # an engine tilemap's rows and columns
_SPRITE_ALPHA = 8


class TiledError(ValueError):
    """A Tiled map, tileset or template that cannot be loaded; the message names the file."""


def _fail(path, problem):
    raise TiledError(f"load_tiled(): '{path}': {problem}")


# ---- reading files ---------------------------------------------------------------------------------

def _read_bytes(path, what="file"):
    if not os.path.exists(path) and os.path.isfile(path + ".gz"):
        path += ".gz"  # Debian ships large example files compressed
    try:
        with open(path, "rb") as stream:
            data = stream.read(_MAX_FILE + 1)
    except FileNotFoundError:
        raise FileNotFoundError(
            f"load_tiled(): there is no {what} '{path}' (looked in {os.path.abspath(os.path.dirname(path) or '.')})"
        ) from None
    except IsADirectoryError:
        _fail(path, "this is a folder, not a file")
    except OSError as error:
        _fail(path, f"cannot be read: {error.strerror}")
    if data[:2] == b"\x1f\x8b":
        try:
            data = _bounded_gunzip(data, _MAX_FILE)
        except (OSError, EOFError, zlib.error):
            _fail(path, "the gzip compression is damaged or cut short")
    if len(data) > _MAX_FILE:
        _fail(path, f"the file is larger than {_MAX_FILE >> 20} MiB")
    return data


def _bounded_gunzip(data, limit):
    with gzip.GzipFile(fileobj=io.BytesIO(data)) as stream:
        out = stream.read(limit + 1)
    if len(out) > limit:
        raise OSError("too large")
    return out


class _Element:
    __slots__ = ("tag", "attrib", "children", "text")

    def __init__(self, tag, attrib):
        self.tag, self.attrib, self.children, self.text = tag, attrib, [], ""

    def find(self, tag):
        return next((child for child in self.children if child.tag == tag), None)

    def findall(self, tag):
        return [child for child in self.children if child.tag == tag]

    def get(self, key, default=None):
        return self.attrib.get(key, default)


def _parse_xml(data, path):
    """The document's root element. Entity declarations and external entities are refused, so a
    file can neither read other files nor expand into gigabytes."""
    parser = expat.ParserCreate()
    parser.SetParamEntityParsing(expat.XML_PARAM_ENTITY_PARSING_NEVER)
    stack, root = [], []

    def start(tag, attrib):
        if len(stack) >= _MAX_NESTING:
            _fail(path, f"elements are nested more than {_MAX_NESTING} deep")
        element = _Element(tag, attrib)
        (stack[-1].children if stack else root).append(element)
        stack.append(element)

    def end(tag):
        stack.pop()

    def text(chars):
        if stack:
            stack[-1].text += chars

    def refuse_entities(*_):
        _fail(path, "the file declares XML entities, which Tiled never writes and which are not read")

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = text
    parser.EntityDeclHandler = refuse_entities
    parser.ExternalEntityRefHandler = refuse_entities
    try:
        parser.Parse(data, True)
    except expat.ExpatError as error:
        _fail(path, f"the XML is not well-formed ({expat.errors.messages[error.code]} at line {error.lineno})")
    except LookupError as error:  # an encoding Python does not know
        _fail(path, f"the XML is in an unknown text encoding ({error})")
    if not root:
        _fail(path, "the file holds no XML element")
    return root[0]


def _parse_json(data, path):
    try:
        value = json.loads(data.decode("utf-8-sig"))
    except (UnicodeDecodeError, ValueError) as error:
        _fail(path, f"the JSON is not valid ({error})")
    if not isinstance(value, dict):
        _fail(path, "the JSON does not hold an object at its top")
    return value


def _is_json(path, data):
    name = path.lower()
    if name.endswith(".gz"):
        name = name[:-3]
    if name.endswith((".tmj", ".tsj", ".json", ".tj")):
        return True
    if name.endswith((".tmx", ".tsx", ".tx", ".xml")):
        return False
    return data.lstrip()[:1] == b"{"


# ---- values ----------------------------------------------------------------------------------------

def _number(path, value, what, kind=float, default=None):
    """value (a text of the XML or a JSON value) as a finite float or a whole int."""
    if value is None:
        if default is None:
            _fail(path, f"{what} is missing")
        return default
    try:
        if isinstance(value, bool):
            raise TypeError
        if kind is float:
            number = float(value)
            if not math.isfinite(number):
                raise ValueError
        elif isinstance(value, str):
            number = int(value.strip(), 10)
        else:
            if isinstance(value, float) and value != int(value):
                raise ValueError
            number = int(value)
    except (TypeError, ValueError, OverflowError):
        _fail(path, f"{what} should be a {'number' if kind is float else 'whole number'}, not {value!r}")
    return number


def _flag(value, default=True):
    if value is None:
        return default
    if isinstance(value, bool):
        return value
    return str(value).strip().lower() not in ("0", "false")


def _color(path, text, what):
    """'#rrggbb' or '#aarrggbb' (the editor's order) as 0xAARRGGBB, or None for an empty text."""
    if text is None or text == "":
        return None
    digits = str(text).lstrip("#")
    if len(digits) not in (6, 8) or any(c not in "0123456789abcdefABCDEF" for c in digits):
        _fail(path, f"{what} should be a colour like #rrggbb or #aarrggbb, not {text!r}")
    return int(digits, 16) | (0xFF000000 if len(digits) == 6 else 0)


def _property_value(path, folder, kind, value, name):
    kind = kind or "string"
    if kind == "int":
        return _number(path, value, f"the property '{name}'", int, 0)
    if kind == "float":
        return _number(path, value, f"the property '{name}'", float, 0.0)
    if kind == "bool":
        return _flag(value, False)
    if kind == "color":
        return _color(path, value, f"the property '{name}'")
    if kind == "file":
        return os.path.normpath(os.path.join(folder, value)) if value else ""
    if kind == "object":
        return _number(path, value, f"the property '{name}'", int, 0)
    if kind == "class":
        return value
    return "" if value is None else str(value)


def _xml_properties(path, folder, element):
    found = {}
    holder = element.find("properties") if element is not None else None
    if holder is None:
        return found
    for prop in holder.findall("property"):
        name = prop.get("name")
        if name is None:
            _fail(path, "a property has no name")
        kind = prop.get("type", "string")
        if kind == "class":
            found[name] = _xml_properties(path, folder, prop)
        else:
            found[name] = _property_value(path, folder, kind, prop.get("value", prop.text), name)
    return found


def _json_properties(path, folder, items):
    found = {}
    if items is None:
        return found
    if isinstance(items, dict):  # the old JSON form: a name -> value object
        return dict(items)
    if not isinstance(items, list):
        _fail(path, "'properties' should be a list")
    for prop in items:
        if not isinstance(prop, dict) or "name" not in prop:
            _fail(path, "a property has no name")
        kind = prop.get("type", "string")
        value = prop.get("value")
        if kind == "class":
            found[prop["name"]] = dict(value) if isinstance(value, dict) else {}
        else:
            found[prop["name"]] = _property_value(path, folder, kind, value, prop["name"])
    return found


# ---- the model -------------------------------------------------------------------------------------

class Tileset:
    """One tileset of a map: its global ids run from ``first_gid`` to ``first_gid + tile_count - 1``.

    ``tile_width`` / ``tile_height`` are its tiles' size in pixels, ``columns`` how many a row of its
    image holds (0 for a collection of single images), ``tile_properties`` maps a local tile id to
    that tile's properties and ``tile_types`` to its type (class)."""

    def __init__(self):
        self.name = ""
        self.first_gid = 1
        self.tile_width = self.tile_height = 0
        self.spacing = self.margin = 0
        self.tile_count = 0
        self.columns = 0
        self.offset_x = self.offset_y = 0
        self.image = None          # path of the image, for a tileset made of one image
        self.transparent = None    # 0xRRGGBB drawn as transparent, or None
        self.images = {}           # local id -> image path, for a collection of single images
        self.tile_properties = {}
        self.tile_types = {}
        self.properties = {}
        self.source = None         # the .tsx / .tsj file it came from, or None when embedded

    def __repr__(self):
        return f"Tileset({self.name!r}, first_gid={self.first_gid}, tile_count={self.tile_count})"


class MapObject:
    """An object of an object layer: ``x``, ``y`` (pixels; for a tile object its bottom-left corner,
    as in the editor), ``width``, ``height``, ``rotation`` (degrees clockwise), ``gid`` (0 when it is
    no tile), ``shape`` ("rectangle", "point", "ellipse", "polygon", "polyline", "text" or "tile"),
    ``points`` (for polygons and polylines, relative to x, y) and ``properties``."""

    def __init__(self):
        self.id = 0
        self.name = ""
        self.type = ""
        self.x = self.y = 0.0
        self.width = self.height = 0.0
        self.rotation = 0.0
        self.gid = 0
        self.flip_h = self.flip_v = False
        self.visible = True
        self.shape = "rectangle"
        self.points = []
        self.text = ""
        self.properties = {}
        self.layer = None

    @property
    def rect(self):
        """(x, y, width, height) of its box, the top-left corner first (a tile object's y is its
        bottom in the editor, so its box starts ``height`` above)."""
        top = self.y - self.height if self.gid else self.y
        return (self.x, top, self.width, self.height)

    def __repr__(self):
        return f"MapObject(id={self.id}, name={self.name!r}, type={self.type!r}, x={self.x}, y={self.y})"


class _Layer:
    def __init__(self):
        self.id = 0
        self.name = ""
        self.visible = True
        self.opacity = 1.0
        self.offset_x = self.offset_y = 0.0
        self.parallax_x = self.parallax_y = 1.0
        self.tint = None
        self.properties = {}

    def __repr__(self):
        return f"{type(self).__name__}({self.name!r})"


class TileLayer(_Layer):
    """A grid of tiles. ``gid(col, row)`` is the tile's global id (0 for an empty cell), ``tile(col,
    row)`` its (tileset, local id) pair. ``map_id`` is an engine tilemap holding each cell's global
    id (-1 for empty), so the engine's tilemap queries and collision helpers work on it: it exists
    when the map's tiles are square. ``draw(x, y)`` draws the layer with its cell (0, 0) at (x, y)
    plus its offsets."""

    def __init__(self):
        super().__init__()
        self.width = self.height = 0
        self.origin_col = self.origin_row = 0   # for infinite maps: the cell of the first chunk
        self.gids = []                          # row-major, flip bits kept
        self.map_id = -1
        self._map = None
        self._draw_map = -1

    def _index(self, col, row):
        col -= self.origin_col
        row -= self.origin_row
        if 0 <= col < self.width and 0 <= row < self.height:
            return row * self.width + col
        return -1

    def gid(self, col, row):
        """The global tile id at (col, row) without its flip bits; 0 for an empty or outside cell."""
        index = self._index(col, row)
        return self.gids[index] & _GID_MASK if index >= 0 else 0

    def flips(self, col, row):
        """(flip_h, flip_v, flip_d) of the tile at (col, row)."""
        index = self._index(col, row)
        raw = self.gids[index] if index >= 0 else 0
        return (bool(raw & _FLIP_H), bool(raw & _FLIP_V), bool(raw & _FLIP_D))

    def tile(self, col, row):
        """(tileset, local id) of the tile at (col, row), or None for an empty cell."""
        return self._map._split(self.gid(col, row)) if self._map else None

    def tile_properties(self, col, row):
        """The custom properties of the tile at (col, row) ({} for none or an empty cell)."""
        found = self.tile(col, row)
        return found[0].tile_properties.get(found[1], {}) if found else {}

    def draw(self, x=0, y=0):
        """Draws the layer (whatever its visibility) with its cell (0, 0) at (x, y) plus its offset."""
        self._map._draw_tile_layer(self, x, y)


class ObjectLayer(_Layer):
    """A list of :class:`MapObject` in ``objects``, in the editor's order."""

    def __init__(self):
        super().__init__()
        self.objects = []
        self.color = None
        self.draw_order = "topdown"


class ImageLayer(_Layer):
    """One picture, ``image`` (a path), drawn at the layer's offset."""

    def __init__(self):
        super().__init__()
        self.image = None
        self.transparent = None
        self._sprite = -1

    def draw(self, x=0, y=0):
        self._map._draw_image_layer(self, x, y)


class TiledMap:
    """A loaded Tiled map.

    ``width`` / ``height`` in tiles, ``tile_width`` / ``tile_height`` in pixels, ``pixel_width`` /
    ``pixel_height`` the whole map's size, ``properties`` its custom properties, ``background_color``
    (0xAARRGGBB or None), ``tilesets``, and ``layers``: every layer in the editor's order, group
    layers flattened (their offsets, opacity and visibility folded into their children). For an
    infinite map, ``bounds`` is (x, y, width, height) in pixels of all its chunks."""

    def __init__(self, game, path):
        self._game = game
        self.path = path
        self.orientation = "orthogonal"
        self.render_order = "right-down"
        self.width = self.height = 0
        self.tile_width = self.tile_height = 0
        self.infinite = False
        self.background_color = None
        self.properties = {}
        self.tilesets = []
        self.layers = []
        self.bounds = (0, 0, 0, 0)
        self._sprites = {}       # image path -> sprite id
        self._atlases = []       # sprite ids of atlases made for this map
        self._maps = []          # engine tilemaps made for this map
        self._variants = {}      # (raw gid, opacity) -> atlas cell, in the atlas under construction

    # -- what scripts ask for

    @property
    def pixel_width(self):
        return self.width * self.tile_width

    @property
    def pixel_height(self):
        return self.height * self.tile_height

    @property
    def tile_layers(self):
        return [layer for layer in self.layers if isinstance(layer, TileLayer)]

    @property
    def object_layers(self):
        return [layer for layer in self.layers if isinstance(layer, ObjectLayer)]

    def layer(self, name):
        """The first layer called ``name``; KeyError naming the layers there are otherwise."""
        for layer in self.layers:
            if layer.name == name:
                return layer
        raise KeyError(f"the map '{self.path}' has no layer '{name}'; its layers are: "
                       + ", ".join(repr(layer.name) for layer in self.layers))

    def objects(self, name=None, type=None):
        """Every object of every object layer, or those with this name and/or type."""
        return [obj for layer in self.object_layers for obj in layer.objects
                if (name is None or obj.name == name) and (type is None or obj.type == type)]

    def object(self, name):
        """The first object called ``name``; KeyError when there is none."""
        for obj in self.objects(name=name):
            return obj
        raise KeyError(f"the map '{self.path}' has no object called '{name}'")

    def tileset_of(self, gid):
        """The tileset that holds this global id, or None."""
        found = self._split(gid & _GID_MASK)
        return found[0] if found else None

    def tile_properties(self, gid):
        """The custom properties of the tile with this global id ({} for none)."""
        found = self._split(gid & _GID_MASK)
        return found[0].tile_properties.get(found[1], {}) if found else {}

    def draw(self, x=0, y=0, objects=True):
        """Draws every visible tile and image layer, and (unless ``objects`` is False) the tile
        objects of visible object layers, in the editor's order, with the map's top-left corner at
        (x, y). Rotated tile objects and shapes are not drawn. The background colour is not drawn
        either: ``clear(level.background_color)`` first if you want it."""
        for layer in self.layers:
            if not layer.visible or (not objects and isinstance(layer, ObjectLayer)):
                continue
            if isinstance(layer, TileLayer):
                self._draw_tile_layer(layer, x, y)
            elif isinstance(layer, ImageLayer):
                self._draw_image_layer(layer, x, y)
            else:
                self._draw_tile_objects(layer, x, y)

    def free(self):
        """Releases the sprites and tilemaps the map made in the engine; drawing it later does nothing."""
        engine = self._game
        for map_id in self._maps:
            engine.free_tilemap(map_id)
        for sprite in list(self._sprites.values()) + self._atlases:
            engine.free_sprite(sprite)
        self._maps, self._sprites, self._atlases = [], {}, []
        for layer in self.tile_layers:
            layer.map_id = layer._draw_map = -1

    def __repr__(self):
        return f"TiledMap({self.path!r}, {self.width} x {self.height} tiles of {self.tile_width} x {self.tile_height})"

    # -- ids

    def _split(self, gid):
        if gid <= 0:
            return None
        for tileset in reversed(self.tilesets):
            if gid >= tileset.first_gid:
                local = gid - tileset.first_gid
                holds = local in tileset.images if tileset.images else local < tileset.tile_count
                return (tileset, local) if holds else None
        return None

    # -- drawing

    def _draw_tile_layer(self, layer, x, y):
        ox = _round(x + layer.offset_x)
        oy = _round(y + layer.offset_y)
        if not _near(ox, oy):
            return
        if layer._draw_map >= 0:
            size = self.tile_width
            self._game.draw_tilemap(layer._draw_map, ox + layer.origin_col * size, oy + layer.origin_row * size,
                                    _SPRITE_ALPHA)
            return
        for index, raw in enumerate(layer.gids):
            if raw & _GID_MASK:
                col = index % layer.width + layer.origin_col
                row = index // layer.width + layer.origin_row
                self._draw_tile(raw, layer.opacity, ox + col * self.tile_width, oy + (row + 1) * self.tile_height)

    def _draw_tile(self, raw, opacity, left, bottom, width=None, height=None):
        """One tile with its bottom-left corner at (left, bottom), as the editor anchors tiles."""
        cell = self._tile_cell(raw, opacity)
        if cell is None:
            return
        atlas, sx, sy, w, h, tileset = cell
        left += tileset.offset_x
        bottom += tileset.offset_y
        if not _near(left, bottom, width or 0, height or 0):
            return
        if width is None or (_round(width) == w and _round(height) == h):
            self._game.draw_sprite_region_ex(atlas, left, bottom - h, sx, sy, w, h, _SPRITE_ALPHA)
        elif _round(width) > 0 and _round(height) > 0:
            # Scaled tile objects: the engine scales whole sprites, so the tile gets its own.
            self._game.draw_sprite_scaled(atlas, left, bottom - _round(height), _round(width), _round(height),
                                          _SPRITE_ALPHA)

    def _draw_image_layer(self, layer, x, y):
        if layer.image is None:
            return
        if layer._sprite < 0:
            source = self._sprite_for(layer.image, self.path)
            layer._sprite = self._copy_sprite(source, layer.transparent, layer.opacity)
        left, top = _round(x + layer.offset_x), _round(y + layer.offset_y)
        if _near(left, top):
            self._game.draw_sprite_ex(layer._sprite, left, top, _SPRITE_ALPHA)

    def _draw_tile_objects(self, layer, x, y):
        # Unless the layer says "index", the editor draws lower objects over higher ones.
        ordered = layer.objects if layer.draw_order == "index" else sorted(layer.objects, key=lambda o: o.y)
        for obj in ordered:
            if obj.gid and obj.visible and obj.rotation == 0:
                raw = obj.gid | (_FLIP_H if obj.flip_h else 0) | (_FLIP_V if obj.flip_v else 0)
                self._draw_tile(raw, layer.opacity, _round(x + layer.offset_x + obj.x),
                                _round(y + layer.offset_y + obj.y), obj.width, obj.height)

    # -- atlases: every (tile, flips, opacity) a map uses becomes one cell of an atlas sprite

    def _tile_cell(self, raw, opacity):
        key = (raw, opacity)
        if key in self._variants:
            return self._variants[key]
        found = self._split(raw & _GID_MASK)
        if found is None:
            self._variants[key] = None
            return None
        tileset, local = found
        if tileset.images:
            path = tileset.images.get(local)
            if path is None:
                self._variants[key] = None
                return None
            source = self._sprite_for(path, tileset.source or self.path)
            sx, sy = 0, 0
            w, h = self._game.get_sprite_width(source), self._game.get_sprite_height(source)
        else:
            source = self._sprite_for(tileset.image, tileset.source or self.path)
            w, h = tileset.tile_width, tileset.tile_height
            sx = tileset.margin + (local % tileset.columns) * (w + tileset.spacing)
            sy = tileset.margin + (local // tileset.columns) * (h + tileset.spacing)
            if sx + w > self._game.get_sprite_width(source) or sy + h > self._game.get_sprite_height(source):
                _fail(tileset.source or self.path, f"tile {local} of the tileset '{tileset.name}' lies outside its image")
        flips = (1 if raw & _FLIP_H else 0) | (2 if raw & _FLIP_V else 0) | (4 if raw & _FLIP_D else 0)
        if flips & 4 and w != h:
            _fail(self.path, f"a tile of {w} x {h} pixels is flipped diagonally; only square tiles can be")
        atlas = self._game.create_sprite(w, h)
        if atlas < 0:
            raise MemoryError(f"load_tiled(): no memory for a {w} x {h} tile of '{self.path}'")
        self._atlases.append(atlas)
        key_color = tileset.transparent if tileset.transparent is not None else -1
        _vandrel._tiled_compose(self._game, atlas, source, sx, sy, w, h, 0, 0, flips,
                                _opacity_byte(opacity), key_color)
        cell = (atlas, 0, 0, w, h, tileset)
        self._variants[key] = cell
        return cell

    def _copy_sprite(self, source, transparent, opacity):
        w, h = self._game.get_sprite_width(source), self._game.get_sprite_height(source)
        sprite = self._game.create_sprite(w, h)
        self._atlases.append(sprite)
        _vandrel._tiled_compose(self._game, sprite, source, 0, 0, w, h, 0, 0, 0, _opacity_byte(opacity),
                                transparent if transparent is not None else -1)
        return sprite

    def _sprite_for(self, path, referrer):
        sprite = self._sprites.get(path)
        if sprite is None:
            if not os.path.isfile(path):
                _fail(referrer, f"the image '{path}' it uses does not exist")
            sprite = self._game.load_sprite(path)
            self._sprites[path] = sprite
        return sprite

    def _build_layer_maps(self):
        """Gives every square-tiled layer an engine tilemap of its global ids and, where its tiles
        all fit the grid, a drawing tilemap over one atlas, so it draws with one call."""
        size = self.tile_width
        square = self.tile_width == self.tile_height
        for layer in self.tile_layers:
            if not square or not layer.width or layer.width > _ENGINE_MAX_SIDE or layer.height > _ENGINE_MAX_SIDE:
                continue
            variants = {}
            fits = True
            for raw in layer.gids:
                if raw & _GID_MASK and raw not in variants:
                    found = self._split(raw & _GID_MASK)
                    if found is None:
                        continue
                    tileset = found[0]
                    if (tileset.images or tileset.tile_width != size or tileset.tile_height != size
                            or tileset.offset_x or tileset.offset_y):
                        fits = False
                    variants[raw] = len(variants)
            ids_map = self._game.create_tilemap(layer.width, layer.height, size, self._id_tileset())
            self._maps.append(ids_map)
            layer.map_id = ids_map
            for index, raw in enumerate(layer.gids):
                if raw & _GID_MASK:
                    self._game.set_tile(ids_map, index % layer.width, index // layer.width, raw & _GID_MASK)
            if not fits or not variants:
                continue
            columns = max(1, min(len(variants), 16384 // size))
            rows = -(-len(variants) // columns)
            if rows * size > 16384:
                continue
            atlas = self._game.create_sprite(columns * size, rows * size)
            if atlas < 0:
                continue
            self._atlases.append(atlas)
            for raw, cell in variants.items():
                tileset, local = self._split(raw & _GID_MASK)
                source = self._sprite_for(tileset.image, tileset.source or self.path)
                sx = tileset.margin + (local % tileset.columns) * (size + tileset.spacing)
                sy = tileset.margin + (local // tileset.columns) * (size + tileset.spacing)
                if sx + size > self._game.get_sprite_width(source) or sy + size > self._game.get_sprite_height(source):
                    _fail(tileset.source or self.path, f"tile {local} of the tileset '{tileset.name}' lies outside its image")
                flips = (1 if raw & _FLIP_H else 0) | (2 if raw & _FLIP_V else 0) | (4 if raw & _FLIP_D else 0)
                _vandrel._tiled_compose(self._game, atlas, source, sx, sy, size, size, (cell % columns) * size,
                                        (cell // columns) * size, flips, _opacity_byte(layer.opacity),
                                        tileset.transparent if tileset.transparent is not None else -1)
            draw_map = self._game.create_tilemap(layer.width, layer.height, size, atlas)
            self._maps.append(draw_map)
            for index, raw in enumerate(layer.gids):
                cell = variants.get(raw)
                if cell is not None:
                    self._game.set_tile(draw_map, index % layer.width, index // layer.width, cell)
            layer._draw_map = draw_map

    def _id_tileset(self):
        """A one-tile sprite for the id tilemaps, which are queried, never drawn."""
        if "<ids>" not in self._sprites:
            self._sprites["<ids>"] = self._game.create_sprite(self.tile_width, self.tile_width)
        return self._sprites["<ids>"]


def _round(value):
    return int(math.floor(value + 0.5))


_FAR = 1 << 30  # pixels: anything placed farther away can never reach a frame


def _near(*coordinates):
    return all(-_FAR < c < _FAR for c in coordinates)


def _opacity_byte(opacity):
    return max(0, min(255, _round(opacity * 255)))


# ---- loading ---------------------------------------------------------------------------------------

def load_tiled(self, filename):
    """load_tiled(self, filename: str | os.PathLike[str]) -> tiled.TiledMap

    Loads a Tiled map (``.tmx``, ``.tmj``/``.json``, also gzip-compressed) for this game:
    ``level = v.load_tiled("level.tmx")``. Tileset images are loaded as sprites of the game, so call
    it after ``open``. Raises :class:`TiledError` naming the file and the problem."""
    usage = "; usage: load_tiled(filename)"
    if not isinstance(filename, (str, os.PathLike)):
        raise TypeError(f"load_tiled(): argument 'filename' must be a file name, got {filename!r}{usage}")
    path = os.fspath(filename)
    if not isinstance(path, str):
        raise TypeError(f"load_tiled(): argument 'filename' must be a file name as text, got {path!r}{usage}")
    if "\0" in path:
        raise ValueError(f"load_tiled(): argument 'filename' holds a NUL character{usage}")
    data = _read_bytes(path)
    tiled_map = TiledMap(self, path)
    loader = _JsonLoader(tiled_map) if _is_json(path, data) else _XmlLoader(tiled_map)
    loader.load(data)
    tiled_map._build_layer_maps()
    return tiled_map


class _Loader:
    def __init__(self, tiled_map):
        self.map = tiled_map
        self.path = tiled_map.path
        self.folder = os.path.dirname(tiled_map.path)

    def fail(self, problem):
        _fail(self.path, problem)

    def check_header(self, orientation, width, height, tile_width, tile_height, infinite):
        supported = "orthogonal"
        if orientation != supported:
            self.fail(f"the map is {orientation}; only {supported} maps are supported (in Tiled: Map > Map "
                      "Properties > Orientation)")
        tiled_map = self.map
        tiled_map.width = _number(self.path, width, "the map's width", int)
        tiled_map.height = _number(self.path, height, "the map's height", int)
        tiled_map.tile_width = _number(self.path, tile_width, "the map's tile width", int)
        tiled_map.tile_height = _number(self.path, tile_height, "the map's tile height", int)
        tiled_map.infinite = infinite
        if not (0 <= tiled_map.width <= 1 << 20 and 0 <= tiled_map.height <= 1 << 20):
            self.fail(f"a map of {tiled_map.width} x {tiled_map.height} tiles is not possible")
        if not (1 <= tiled_map.tile_width <= 16384 and 1 <= tiled_map.tile_height <= 16384):
            self.fail(f"tiles of {tiled_map.tile_width} x {tiled_map.tile_height} pixels are not possible")

    def common(self, layer, entry, offset_x, offset_y, opacity, visible):
        """The attributes every layer has, from an XML element or a JSON object (both answer get()),
        with the enclosing groups' offset, opacity and visibility folded in."""
        layer.id = _number(self.path, entry.get("id"), "a layer id", int, 0)
        layer.name = str(entry.get("name", ""))
        layer.visible = visible and _flag(entry.get("visible"), True)
        layer.opacity = opacity * _number(self.path, entry.get("opacity"), "a layer's opacity", float, 1.0)
        layer.offset_x = offset_x + _number(self.path, entry.get("offsetx"), "a layer's offset", float, 0.0)
        layer.offset_y = offset_y + _number(self.path, entry.get("offsety"), "a layer's offset", float, 0.0)
        layer.parallax_x = _number(self.path, entry.get("parallaxx"), "a parallax factor", float, 1.0)
        layer.parallax_y = _number(self.path, entry.get("parallaxy"), "a parallax factor", float, 1.0)
        layer.tint = _color(self.path, entry.get("tintcolor"), "a tint colour")
        layer.properties = self.properties_of(entry)

    def object_fields(self, obj, entry):
        """The attributes every object has, over what obj holds already (a template's values)."""
        get = entry.get
        obj.id = _number(self.path, get("id"), "an object's id", int, obj.id)
        obj.name = str(get("name", obj.name))
        obj.type = str(get("type", get("class", obj.type)))
        obj.x = _number(self.path, get("x"), "an object's x", float, obj.x)
        obj.y = _number(self.path, get("y"), "an object's y", float, obj.y)
        obj.width = _number(self.path, get("width"), "an object's width", float, obj.width)
        obj.height = _number(self.path, get("height"), "an object's height", float, obj.height)
        obj.rotation = _number(self.path, get("rotation"), "an object's rotation", float, obj.rotation)
        obj.visible = _flag(get("visible"), obj.visible)
        if get("gid") is not None:
            raw = _number(self.path, get("gid"), "an object's gid", int)
            if raw < 0 or raw > 0xFFFFFFFF:
                self.fail(f"the object {obj.id} has the impossible gid {raw}")
            obj.gid = raw & _GID_MASK
            obj.flip_h, obj.flip_v = bool(raw & _FLIP_H), bool(raw & _FLIP_V)
            obj.shape = "tile"
            if obj.gid and self.map._split(obj.gid) is None:
                self.fail(f"the object {obj.id} uses the tile id {obj.gid}, which no tileset of the map holds")

    @staticmethod
    def tileset_sizes(tileset, entry, path):
        tileset.name = str(entry.get("name", ""))
        tileset.tile_width = _number(path, entry.get("tilewidth"), "a tileset's tile width", int)
        tileset.tile_height = _number(path, entry.get("tileheight"), "a tileset's tile height", int)
        tileset.spacing = _number(path, entry.get("spacing"), "a tileset's spacing", int, 0)
        tileset.margin = _number(path, entry.get("margin"), "a tileset's margin", int, 0)
        tileset.tile_count = _number(path, entry.get("tilecount"), "a tileset's tile count", int, 0)
        tileset.columns = _number(path, entry.get("columns"), "a tileset's columns", int, 0)
        if min(tileset.spacing, tileset.margin, tileset.tile_count, tileset.columns) < 0:
            _fail(path, f"the tileset '{tileset.name}' has a negative size")

    @staticmethod
    def tile_offset(tileset, offset, path):
        if offset is not None and hasattr(offset, "get"):
            tileset.offset_x = _number(path, offset.get("x"), "a tile offset", int, 0)
            tileset.offset_y = _number(path, offset.get("y"), "a tile offset", int, 0)

    def tileset_image_path(self, referrer_folder, source):
        return os.path.normpath(os.path.join(referrer_folder, source))

    def finish_tileset(self, tileset, path, image_width, image_height):
        if not (0 < tileset.tile_width <= 16384 and 0 < tileset.tile_height <= 16384):
            _fail(path, f"the tileset '{tileset.name}' has tiles of {tileset.tile_width} x {tileset.tile_height} pixels")
        if tileset.image is None and not tileset.images:
            _fail(path, f"the tileset '{tileset.name}' has no image")
        if tileset.image is not None:
            if not os.path.isfile(tileset.image):
                _fail(path, f"the tileset '{tileset.name}' uses the image '{tileset.image}', which does not exist")
            if not image_width or not image_height:
                sprite = self.map._sprite_for(tileset.image, path)
                if sprite < 0:
                    _fail(path, f"the image '{tileset.image}' of the tileset '{tileset.name}' cannot be read")
                image_width = self.map._game.get_sprite_width(sprite)
                image_height = self.map._game.get_sprite_height(sprite)
            columns = (image_width - 2 * tileset.margin + tileset.spacing) // (tileset.tile_width + tileset.spacing)
            rows = (image_height - 2 * tileset.margin + tileset.spacing) // (tileset.tile_height + tileset.spacing)
            columns, rows = max(columns, 0), max(rows, 0)
            if not tileset.columns:
                tileset.columns = columns
            if not tileset.tile_count:
                tileset.tile_count = columns * rows
            if tileset.columns <= 0:
                _fail(path, f"the image of the tileset '{tileset.name}' is smaller than one tile")
        self.map.tilesets.append(tileset)
        self.map.tilesets.sort(key=lambda t: t.first_gid)

    def decode_data(self, where, encoding, compression, payload, count):
        """The count raw global ids of a layer or chunk."""
        if count > _MAX_CELLS:
            self.fail(f"{where} has {count} cells, more than {_MAX_CELLS}")
        if encoding == "csv":
            text = payload.strip() if isinstance(payload, str) else ""
            parts = [part.strip() for part in text.replace("\n", "").split(",")] if text else []
            if len(parts) != count:
                self.fail(f"{where} holds {len(parts)} tile ids where its size needs {count}")
            try:
                gids = [int(part) for part in parts]
            except ValueError:
                self.fail(f"{where} holds something that is not a tile id")
        elif encoding == "base64":
            if compression not in (None, "", "zlib", "gzip"):
                self.fail(f"{where} uses the compression '{compression}'; use zlib, gzip or none (in Tiled: "
                          "Map > Map Properties > Tile Layer Format)")
            try:
                raw = base64.b64decode("".join(str(payload).split()), validate=True)
            except (ValueError, TypeError):
                self.fail(f"{where} is not valid base64")
            expected = count * 4
            if compression in ("zlib", "gzip"):
                try:
                    unpacker = zlib.decompressobj(zlib.MAX_WBITS | (16 if compression == "gzip" else 0))
                    raw = unpacker.decompress(raw, expected + 1)
                except zlib.error:
                    self.fail(f"{where} has damaged {compression} data")
            if len(raw) != expected:
                self.fail(f"{where} holds {len(raw) // 4} tile ids where its size needs {count} (cut short?)")
            gids = list(struct.unpack(f"<{count}I", raw))
        else:
            self.fail(f"{where} uses the encoding '{encoding}'; use CSV or base64")
        for gid in gids:
            if gid < 0 or gid > 0xFFFFFFFF:
                self.fail(f"{where} holds the tile id {gid}, which is not possible")
        return gids

    def check_gids(self, layer):
        highest = max((t.first_gid + t.tile_count - 1 for t in self.map.tilesets), default=0)
        for raw in layer.gids:
            gid = raw & _GID_MASK
            if gid and (gid > highest or self.map._split(gid) is None):
                self.fail(f"the layer '{layer.name}' uses the tile id {gid}, which no tileset of the map holds "
                          f"(the highest is {highest})")
            if raw & _ROTATE_HEX:
                self.fail(f"the layer '{layer.name}' rotates a tile the hexagonal way, which orthogonal maps do not")

    def chunk_bounds(self, where, chunk):
        """An infinite layer's chunk's x, y, width and height (an XML element's attributes or a JSON
        object's members: both answer get)."""
        cx = _number(self.path, chunk.get("x"), "a chunk's x", int)
        cy = _number(self.path, chunk.get("y"), "a chunk's y", int)
        cw = _number(self.path, chunk.get("width"), "a chunk's width", int)
        ch = _number(self.path, chunk.get("height"), "a chunk's height", int)
        if cw <= 0 or ch <= 0 or abs(cx) > 1 << 24 or abs(cy) > 1 << 24:
            self.fail(f"{where} has a chunk of impossible size or place")
        return cx, cy, cw, ch

    def assemble_chunks(self, layer, chunks):
        """Joins an infinite layer's chunks [(x, y, w, h, gids)] into one grid over their bounds."""
        if not chunks:
            layer.width = layer.height = 0
            return
        left = min(c[0] for c in chunks)
        top = min(c[1] for c in chunks)
        right = max(c[0] + c[2] for c in chunks)
        bottom = max(c[1] + c[3] for c in chunks)
        width, height = right - left, bottom - top
        if width * height > _MAX_CELLS:
            self.fail(f"the layer '{layer.name}' spans {width} x {height} cells, more than {_MAX_CELLS}")
        grid = [0] * (width * height)
        for cx, cy, cw, ch, gids in chunks:
            for row in range(ch):
                start = (cy - top + row) * width + (cx - left)
                grid[start:start + cw] = gids[row * cw:(row + 1) * cw]
        layer.origin_col, layer.origin_row, layer.width, layer.height, layer.gids = left, top, width, height, grid

    def finish(self):
        tiled_map = self.map
        for layer in tiled_map.tile_layers:
            self.check_gids(layer)
        if tiled_map.infinite:
            layers = [layer for layer in tiled_map.tile_layers if layer.width]
            if layers:
                left = min(layer.origin_col for layer in layers)
                top = min(layer.origin_row for layer in layers)
                right = max(layer.origin_col + layer.width for layer in layers)
                bottom = max(layer.origin_row + layer.height for layer in layers)
                tiled_map.bounds = (left * tiled_map.tile_width, top * tiled_map.tile_height,
                                    (right - left) * tiled_map.tile_width, (bottom - top) * tiled_map.tile_height)
        else:
            tiled_map.bounds = (0, 0, tiled_map.pixel_width, tiled_map.pixel_height)
        for layer in tiled_map.layers:
            layer._map = tiled_map


class _XmlLoader(_Loader):
    def load(self, data):
        root = _parse_xml(data, self.path)
        if root.tag != "map":
            self.fail(f"this is not a Tiled map (its first element is <{root.tag}>, not <map>)")
        self.check_header(root.get("orientation", "orthogonal"), root.get("width"), root.get("height"),
                          root.get("tilewidth"), root.get("tileheight"), _flag(root.get("infinite"), False))
        tiled_map = self.map
        tiled_map.render_order = root.get("renderorder", "right-down")
        tiled_map.background_color = _color(self.path, root.get("backgroundcolor"), "the background colour")
        tiled_map.properties = _xml_properties(self.path, self.folder, root)
        for element in root.findall("tileset"):
            self.tileset(element, self.path, self.folder)
        self.layers(root, 0.0, 0.0, 1.0, True, 0)
        self.finish()

    def tileset(self, element, path, folder, first_gid=None):
        tileset = Tileset()
        tileset.first_gid = first_gid if first_gid is not None else _number(path, element.get("firstgid", "1"),
                                                                          "a tileset's firstgid", int)
        if tileset.first_gid < 1:
            _fail(path, "a tileset's firstgid must be at least 1")
        source = element.get("source")
        if source is not None:
            external = os.path.normpath(os.path.join(folder, source))
            data = _read_bytes(external, "tileset file")
            if _is_json(external, data):
                _JsonLoader(self.map).tileset_json(_parse_json(data, external), external,
                                                   os.path.dirname(external), tileset.first_gid, external)
                return
            root = _parse_xml(data, external)
            if root.tag != "tileset":
                _fail(external, f"this is not a Tiled tileset (its first element is <{root.tag}>)")
            tileset.source = external
            element, path, folder = root, external, os.path.dirname(external)
        self.tileset_sizes(tileset, element, path)
        self.tile_offset(tileset, element.find("tileoffset"), path)
        tileset.properties = _xml_properties(path, folder, element)
        image = element.find("image")
        image_width = image_height = 0
        if image is not None:
            if image.get("source") is None:
                _fail(path, f"the tileset '{tileset.name}' has an image without a source (embedded image data is not read)")
            tileset.image = self.tileset_image_path(folder, image.get("source"))
            tileset.transparent = _color(path, image.get("trans"), "a transparent colour")
            if tileset.transparent is not None:
                tileset.transparent &= 0xFFFFFF
            image_width = _number(path, image.get("width"), "an image width", int, 0)
            image_height = _number(path, image.get("height"), "an image height", int, 0)
        for tile in element.findall("tile"):
            local = _number(path, tile.get("id"), "a tile's id", int)
            props = _xml_properties(path, folder, tile)
            if props:
                tileset.tile_properties[local] = props
            kind = tile.get("type", tile.get("class"))
            if kind:
                tileset.tile_types[local] = kind
            tile_image = tile.find("image")
            if tile_image is not None and image is None and tile_image.get("source"):
                tileset.images[local] = self.tileset_image_path(folder, tile_image.get("source"))
        if tileset.images:
            tileset.tile_count = max(tileset.tile_count, max(tileset.images) + 1)
        self.finish_tileset(tileset, path, image_width, image_height)

    def properties_of(self, element):
        return _xml_properties(self.path, self.folder, element)

    def layers(self, parent, offset_x, offset_y, opacity, visible, depth):
        if depth > _MAX_NESTING:
            self.fail(f"group layers are nested more than {_MAX_NESTING} deep")
        for element in parent.children:
            if element.tag == "layer":
                layer = TileLayer()
                self.common(layer, element, offset_x, offset_y, opacity, visible)
                self.tile_data(layer, element)
                self.map.layers.append(layer)
            elif element.tag == "objectgroup":
                layer = ObjectLayer()
                self.common(layer, element, offset_x, offset_y, opacity, visible)
                layer.color = _color(self.path, element.get("color"), "an object layer's colour")
                layer.draw_order = element.get("draworder", "topdown")
                for obj in element.findall("object"):
                    layer.objects.append(self.map_object(obj, layer))
                self.map.layers.append(layer)
            elif element.tag == "imagelayer":
                layer = ImageLayer()
                self.common(layer, element, offset_x, offset_y, opacity, visible)
                image = element.find("image")
                if image is not None and image.get("source"):
                    layer.image = os.path.normpath(os.path.join(self.folder, image.get("source")))
                    if not os.path.isfile(layer.image):
                        self.fail(f"the image layer '{layer.name}' uses the image '{layer.image}', which does not exist")
                    trans = _color(self.path, image.get("trans"), "a transparent colour")
                    layer.transparent = trans & 0xFFFFFF if trans is not None else None
                self.map.layers.append(layer)
            elif element.tag == "group":
                group = _Layer()
                self.common(group, element, offset_x, offset_y, opacity, visible)
                self.layers(element, group.offset_x, group.offset_y, group.opacity, group.visible, depth + 1)

    def tile_data(self, layer, element):
        where = f"the layer '{layer.name}'"
        data = element.find("data")
        if data is None:
            self.fail(f"{where} has no <data>")
        encoding = data.get("encoding")
        compression = data.get("compression")
        if self.map.infinite:
            chunks = []
            for chunk in data.findall("chunk"):
                cx, cy, cw, ch = self.chunk_bounds(where, chunk)
                chunks.append((cx, cy, cw, ch, self.cells(where, encoding, compression, chunk, cw * ch)))
            self.assemble_chunks(layer, chunks)
            return
        layer.width = _number(self.path, element.get("width", self.map.width), "a layer's width", int)
        layer.height = _number(self.path, element.get("height", self.map.height), "a layer's height", int)
        if layer.width < 0 or layer.height < 0:
            self.fail(f"{where} has a negative size")
        layer.gids = self.cells(where, encoding, compression, data, layer.width * layer.height)

    def cells(self, where, encoding, compression, holder, count):
        if encoding is None:
            tiles = holder.findall("tile")
            if len(tiles) != count:
                self.fail(f"{where} holds {len(tiles)} tiles where its size needs {count}")
            return [_number(self.path, tile.get("gid"), "a tile's gid", int, 0) for tile in tiles]
        return self.decode_data(where, encoding, compression, holder.text, count)

    def map_object(self, element, layer, depth=0):
        obj = MapObject()
        obj.layer = layer
        template = element.get("template")
        if template is not None and depth == 0:
            base = self.template(os.path.normpath(os.path.join(self.folder, template)))
            obj.__dict__.update({k: v for k, v in base.__dict__.items() if k not in ("properties", "layer")})
            obj.properties = dict(base.properties)
        self.object_fields(obj, element)
        for kind in ("point", "ellipse", "text"):
            found = element.find(kind)
            if found is not None:
                obj.shape = kind
                if kind == "text":
                    obj.text = found.text
        for kind in ("polygon", "polyline"):
            found = element.find(kind)
            if found is not None:
                obj.shape = kind
                obj.points = self.points(found.get("points", ""))
        obj.properties.update(_xml_properties(self.path, self.folder, element))
        return obj

    def points(self, text):
        points = []
        for pair in text.split():
            parts = pair.split(",")
            if len(parts) != 2:
                self.fail(f"a polygon point {pair!r} is not 'x,y'")
            points.append((_number(self.path, parts[0], "a point", float), _number(self.path, parts[1], "a point", float)))
        return points

    def template(self, path):
        data = _read_bytes(path, "object template")
        root = _parse_xml(data, path)
        if root.tag != "template":
            _fail(path, f"this is not a Tiled object template (its first element is <{root.tag}>)")
        element = root.find("object")
        if element is None:
            _fail(path, "the template holds no object")
        folder = os.path.dirname(path)
        tileset_element = root.find("tileset")
        first_gid_offset = 0
        if tileset_element is not None and tileset_element.get("source"):
            # The template's gids count in its own tileset; find that tileset among the map's.
            wanted = os.path.normpath(os.path.join(folder, tileset_element.get("source")))
            local_first = _number(path, tileset_element.get("firstgid", "1"), "a tileset's firstgid", int)
            for tileset in self.map.tilesets:
                if tileset.source == wanted:
                    first_gid_offset = tileset.first_gid - local_first
                    break
            else:
                self.tileset(tileset_element, path, folder,
                             first_gid=max((t.first_gid + max(t.tile_count, 1) for t in self.map.tilesets), default=1))
                first_gid_offset = self.map.tilesets[-1].first_gid - local_first
        saved_folder, self.folder, saved_path, self.path = self.folder, folder, self.path, path
        try:
            obj = self.map_object(element, None, depth=1)
        finally:
            self.folder, self.path = saved_folder, saved_path
        if obj.gid:
            obj.gid += first_gid_offset
        return obj


class _JsonLoader(_Loader):
    def load(self, data):
        root = _parse_json(data, self.path)
        if root.get("type", "map") != "map":
            self.fail(f"this is not a Tiled map (its type is {root.get('type')!r})")
        self.check_header(root.get("orientation", "orthogonal"), root.get("width"), root.get("height"),
                          root.get("tilewidth"), root.get("tileheight"), bool(root.get("infinite", False)))
        tiled_map = self.map
        tiled_map.render_order = root.get("renderorder", "right-down")
        tiled_map.background_color = _color(self.path, root.get("backgroundcolor"), "the background colour")
        tiled_map.properties = _json_properties(self.path, self.folder, root.get("properties"))
        for entry in self.list_of(root.get("tilesets", []), "tilesets"):
            first_gid = _number(self.path, entry.get("firstgid", 1), "a tileset's firstgid", int)
            if first_gid < 1:
                self.fail("a tileset's firstgid must be at least 1")
            if "source" in entry:
                external = os.path.normpath(os.path.join(self.folder, str(entry["source"])))
                data = _read_bytes(external, "tileset file")
                if _is_json(external, data):
                    self.tileset_json(_parse_json(data, external), external, os.path.dirname(external), first_gid,
                                      external)
                else:
                    _XmlLoader(self.map).tileset(_Element("tileset", {"firstgid": str(first_gid), "source": external}),
                                                 self.path, self.folder)
            else:
                self.tileset_json(entry, self.path, self.folder, first_gid, None)
        self.layers(root.get("layers", []), 0.0, 0.0, 1.0, True, 0)
        self.finish()

    def list_of(self, value, what):
        if not isinstance(value, list) or not all(isinstance(item, dict) for item in value):
            self.fail(f"'{what}' should be a list of objects")
        return value

    def tileset_json(self, entry, path, folder, first_gid, source):
        tileset = Tileset()
        tileset.first_gid = first_gid
        tileset.source = source
        self.tileset_sizes(tileset, entry, path)
        self.tile_offset(tileset, entry.get("tileoffset"), path)
        tileset.properties = _json_properties(path, folder, entry.get("properties"))
        image = entry.get("image")
        if image:
            tileset.image = self.tileset_image_path(folder, str(image))
            trans = _color(path, entry.get("transparentcolor"), "a transparent colour")
            tileset.transparent = trans & 0xFFFFFF if trans is not None else None
        for tile in entry.get("tiles", []) or []:
            if not isinstance(tile, dict):
                _fail(path, "a tile entry should be an object")
            local = _number(path, tile.get("id"), "a tile's id", int)
            props = _json_properties(path, folder, tile.get("properties"))
            if props:
                tileset.tile_properties[local] = props
            kind = tile.get("type", tile.get("class"))
            if kind:
                tileset.tile_types[local] = kind
            if not image and tile.get("image"):
                tileset.images[local] = self.tileset_image_path(folder, str(tile["image"]))
        if tileset.images:
            tileset.tile_count = max(tileset.tile_count, max(tileset.images) + 1)
        self.finish_tileset(tileset, path, _number(path, entry.get("imagewidth"), "an image width", int, 0),
                            _number(path, entry.get("imageheight"), "an image height", int, 0))

    def properties_of(self, entry):
        return _json_properties(self.path, self.folder, entry.get("properties"))

    def layers(self, entries, offset_x, offset_y, opacity, visible, depth):
        if depth > _MAX_NESTING:
            self.fail(f"group layers are nested more than {_MAX_NESTING} deep")
        for entry in self.list_of(entries, "layers"):
            kind = entry.get("type")
            if kind == "tilelayer":
                layer = TileLayer()
                self.common(layer, entry, offset_x, offset_y, opacity, visible)
                self.tile_data(layer, entry)
                self.map.layers.append(layer)
            elif kind == "objectgroup":
                layer = ObjectLayer()
                self.common(layer, entry, offset_x, offset_y, opacity, visible)
                layer.color = _color(self.path, entry.get("color"), "an object layer's colour")
                layer.draw_order = str(entry.get("draworder", "topdown"))
                for obj in self.list_of(entry.get("objects", []), "objects"):
                    layer.objects.append(self.map_object(obj, layer))
                self.map.layers.append(layer)
            elif kind == "imagelayer":
                layer = ImageLayer()
                self.common(layer, entry, offset_x, offset_y, opacity, visible)
                if entry.get("image"):
                    layer.image = os.path.normpath(os.path.join(self.folder, str(entry["image"])))
                    if not os.path.isfile(layer.image):
                        self.fail(f"the image layer '{layer.name}' uses the image '{layer.image}', which does not exist")
                    trans = _color(self.path, entry.get("transparentcolor"), "a transparent colour")
                    layer.transparent = trans & 0xFFFFFF if trans is not None else None
                self.map.layers.append(layer)
            elif kind == "group":
                group = _Layer()
                self.common(group, entry, offset_x, offset_y, opacity, visible)
                self.layers(entry.get("layers", []), group.offset_x, group.offset_y, group.opacity, group.visible,
                            depth + 1)
            else:
                self.fail(f"a layer has the unknown type {kind!r}")

    def tile_data(self, layer, entry):
        where = f"the layer '{layer.name}'"
        encoding = entry.get("encoding", "csv")
        compression = entry.get("compression")
        if self.map.infinite:
            chunks = []
            for chunk in self.list_of(entry.get("chunks", []), "chunks"):
                cx, cy, cw, ch = self.chunk_bounds(where, chunk)
                chunks.append((cx, cy, cw, ch, self.cells(where, encoding, compression, chunk.get("data"), cw * ch)))
            self.assemble_chunks(layer, chunks)
            return
        layer.width = _number(self.path, entry.get("width", self.map.width), "a layer's width", int)
        layer.height = _number(self.path, entry.get("height", self.map.height), "a layer's height", int)
        if layer.width < 0 or layer.height < 0:
            self.fail(f"{where} has a negative size")
        layer.gids = self.cells(where, encoding, compression, entry.get("data"), layer.width * layer.height)

    def cells(self, where, encoding, compression, data, count):
        if encoding == "csv":
            if not isinstance(data, list) or not all(isinstance(gid, int) and not isinstance(gid, bool) for gid in data):
                self.fail(f"{where} should hold a list of tile ids")
            if len(data) != count:
                self.fail(f"{where} holds {len(data)} tile ids where its size needs {count}")
            for gid in data:
                if gid < 0 or gid > 0xFFFFFFFF:
                    self.fail(f"{where} holds the tile id {gid}, which is not possible")
            return list(data)
        if not isinstance(data, str):
            self.fail(f"{where} should hold its base64 data as text")
        return self.decode_data(where, encoding, compression, data, count)

    def map_object(self, entry, layer):
        obj = MapObject()
        obj.layer = layer
        if "template" in entry:
            self.fail("object templates are read from .tmx maps only; in Tiled, detach the templates or save as .tmx")
        self.object_fields(obj, entry)
        if entry.get("point"):
            obj.shape = "point"
        elif entry.get("ellipse"):
            obj.shape = "ellipse"
        elif "text" in entry:
            obj.shape = "text"
            text = entry["text"]
            obj.text = str(text.get("text", "")) if isinstance(text, dict) else ""
        for kind in ("polygon", "polyline"):
            if kind in entry:
                obj.shape = kind
                points = entry[kind]
                if not isinstance(points, list) or not all(isinstance(p, dict) for p in points):
                    self.fail(f"the object {obj.id} has a {kind} that is not a list of points")
                obj.points = [(_number(self.path, p.get("x"), "a point", float),
                               _number(self.path, p.get("y"), "a point", float)) for p in points]
        obj.properties = _json_properties(self.path, self.folder, entry.get("properties"))
        return obj
