"""vandrel's Tiled maps: every file form Tiled saves, the pixels Tiled's own renderer draws, the
objects and properties a game looks up, and clear errors for broken files."""
import gzip
import os
import shutil
import subprocess
import zlib

import pytest

import vandrel
from vandrel import _vandrel
from vandrel.tiled import TiledError

from tiled_maps import FLIP_D, FLIP_H, FLIP_V, TILE, MapFolder

EXAMPLES = "/usr/share/doc/tiled/examples"
RASTERIZER = shutil.which("tmxrasterizer")


@pytest.fixture
def game():
    v = vandrel.Vandrel()
    v.open(64, 48, "tiled")
    yield v
    v.close()


@pytest.fixture
def maps(tmp_path):
    return MapFolder(tmp_path)


def frame_of(game, draw, width, height):
    """The frame's bytes after clearing a width x height window to black and calling draw()."""
    game.open(width, height, "tiled")
    game.clear(0xFF000000)
    draw()
    return _vandrel._frame_bytes(game)[2]


def rasterize(source, hide=()):
    """Tiled's own picture of a map file, as a sprite drawn over black by the engine's blend rule:
    what our drawing must give."""
    out = source + ".ref.png"
    args = ["tmxrasterizer", "--no-smoothing"]
    for name in hide:
        args += ["--hide-layer", name]
    subprocess.run(args + [source, out], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), capture_output=True,
                   timeout=120)
    assert os.path.isfile(out), f"tmxrasterizer drew nothing for {source}"
    return out


def reference_frame(game, png, width, height):
    sprite = game.load_sprite(png)
    assert (game.get_sprite_width(sprite), game.get_sprite_height(sprite)) == (width, height)
    return frame_of(game, lambda: game.draw_sprite_ex(sprite, 0, 0, vandrel.SPRITE_ALPHA), width, height)


def largest_difference(ours, theirs):
    return max((abs(a - b) for a, b in zip(ours, theirs)), default=0)


# ---- against Tiled's own renderer --------------------------------------------------------------

# Map, and the largest difference of a colour channel allowed. Layers drawn with an opacity below 1
# differ by at most 1: Tiled scales the alpha by the opacity in 1/256 steps, we round it to 1/255.
EXAMPLE_MAPS = [
    ("desert.tmx", 0), ("perspective_walls.tmx", 0), ("sewers.tmx", 1), ("orthogonal-outside.tmx.gz", 0),
    ("rpg/island.tmx", 0), ("sewer_automap/sewers.tmx", 0),
    *((f"sewer_automap/rule_00{n}.tmx", 1 if n == 6 else 0) for n in range(1, 10)),
    ("sticker-knight/map/sandbox.tmx.gz", 0), ("sticker-knight/map/sandbox2.tmx.gz", 0),
]


@pytest.fixture(scope="module")
def unpacked_examples(tmp_path_factory):
    """tmxrasterizer reads no compressed files, and Debian compresses the larger examples: a copy of
    the examples with them unpacked."""
    folder = tmp_path_factory.mktemp("examples") / "examples"
    shutil.copytree(EXAMPLES, folder)
    for root, _, files in os.walk(folder):
        for name in files:
            if name.endswith(".gz"):
                packed = os.path.join(root, name)
                with open(packed[:-3], "wb") as out:
                    out.write(gzip.open(packed).read())
    return folder


@pytest.mark.skipif(RASTERIZER is None or not os.path.isdir(EXAMPLES), reason="needs Debian's tiled package")
@pytest.mark.parametrize("name,tolerance", EXAMPLE_MAPS)
def test_example_maps_draw_as_tiled_draws_them(game, unpacked_examples, name, tolerance):
    path = os.path.join(EXAMPLES, name)
    level = game.load_tiled(path)
    assert level.orientation == "orthogonal" and level.tile_layers + level.object_layers
    width, height = level.pixel_width, level.pixel_height
    # Shapes of object layers are the editor's, not the game's: both pictures leave them out.
    png = rasterize(str(unpacked_examples / name.removesuffix(".gz")), hide=[layer.name for layer in level.object_layers])
    theirs = reference_frame(game, png, width, height)
    ours = frame_of(game, lambda: level.draw(0, 0, objects=False), width, height)
    assert largest_difference(ours, theirs) <= tolerance


@pytest.mark.skipif(RASTERIZER is None or not os.path.isdir(EXAMPLES), reason="needs Debian's tiled package")
def test_tile_objects_draw_as_tiled_draws_them(game, tmp_path):
    # The outdoor example with only its tile objects left: fractional positions, overlaps drawn in
    # the editor's top-down order.
    import re
    text = gzip.open(os.path.join(EXAMPLES, "orthogonal-outside.tmx.gz")).read().decode()
    text = re.sub(r'<object id="\d+"(?![^>]*gid=)[^>]*?(/>|>.*?</object>)', "", text, flags=re.S)
    shutil.copy(os.path.join(EXAMPLES, "buch-outdoor.png"), tmp_path)
    path = str(tmp_path / "objects.tmx")
    with open(path, "w") as out:
        out.write(text)
    level = game.load_tiled(path)
    assert len(level.objects()) > 20 and all(obj.gid for obj in level.objects())
    theirs = reference_frame(game, rasterize(path), level.pixel_width, level.pixel_height)
    ours = frame_of(game, lambda: level.draw(0, 0), level.pixel_width, level.pixel_height)
    assert ours == theirs


@pytest.mark.skipif(RASTERIZER is None, reason="needs Debian's tiled package")
def test_flipped_tiles_from_two_tilesets_draw_as_tiled_draws_them(game, maps):
    path = maps.tmx("flips.tmx")
    level = game.load_tiled(path)
    theirs = reference_frame(game, rasterize(path), maps.cols * TILE, maps.rows * TILE)
    assert frame_of(game, lambda: level.draw(), maps.cols * TILE, maps.rows * TILE) == theirs


# ---- every form of the same map ----------------------------------------------------------------

FORMS = [
    ("csv.tmx", dict(encoding="csv")),
    ("b64.tmx", dict(encoding="base64")),
    ("zlib.tmx", dict(encoding="base64", compression="zlib")),
    ("gzip.tmx", dict(encoding="base64", compression="gzip")),
    ("tiles.tmx", dict(encoding="xml")),
    ("packed.tmx.gz", dict(encoding="base64", compression="zlib", gz=True)),
    ("infinite.tmx", dict(encoding="csv", infinite=True)),
    ("infinite-zlib.tmx", dict(encoding="base64", compression="zlib", infinite=True)),
    ("csv.tmj", dict(encoding="csv")),
    ("zlib.tmj", dict(encoding="base64", compression="zlib")),
    ("gzip.json", dict(encoding="base64", compression="gzip")),
    ("infinite.tmj", dict(encoding="csv", infinite=True)),
]


@pytest.mark.parametrize("name,form", FORMS, ids=[name for name, _ in FORMS])
def test_every_file_form_gives_the_same_tiles_and_pixels(game, maps, name, form):
    writer = maps.tmj if name.endswith((".tmj", ".json")) else maps.tmx
    level = game.load_tiled(writer(name, **form))
    reference = game.load_tiled(maps.tmx("reference.tmx"))
    ground = level.layer("ground")
    shift = maps.cols // 2 if form.get("infinite") else 0
    for row in range(maps.rows):
        for col in range(maps.cols):
            raw = maps.grid[row * maps.cols + col]
            at = (col - shift, row - (2 if shift else 0))
            assert ground.gid(*at) == raw & 0x0FFFFFFF
            assert ground.flips(*at) == (bool(raw & FLIP_H), bool(raw & FLIP_V), bool(raw & FLIP_D))
    size = (maps.cols * TILE, maps.rows * TILE)
    x, y = (shift * TILE, 2 * TILE) if shift else (0, 0)
    if shift:
        assert level.bounds == (-shift * TILE, -2 * TILE, *size)
    assert frame_of(game, lambda: level.draw(x, y), *size) == frame_of(game, lambda: reference.draw(), *size)


def test_a_layer_is_an_engine_tilemap_of_global_ids(game, maps):
    level = game.load_tiled(maps.tmx("ids.tmx"))
    ground = level.layer("ground")
    for index, raw in enumerate(maps.grid):
        col, row = index % maps.cols, index // maps.cols
        expected = raw & 0x0FFFFFFF or -1
        assert game.get_tile(ground.map_id, col, row) == expected
        assert game.get_tile_at_pixel(ground.map_id, col * TILE + 3, row * TILE + 7) == expected
    # The tile with local id 2 of the external tileset (global id 15) carries a property.
    solid = [(c, r) for r in range(maps.rows) for c in range(maps.cols) if ground.gid(c, r) == 15]
    assert solid and all(ground.tile_properties(c, r) == {"solid": True} for c, r in solid)
    tileset, local = ground.tile(*solid[0])
    assert (tileset.name, local, tileset.source.endswith("b.tsx")) == ("b", 2, True)


def test_layers_draw_with_their_offset_visibility_and_order(game, maps):
    extra = ('<group name="g" offsetx="3" offsety="2" opacity="1">\n'
             ' <layer id="2" name="top" width="6" height="5" offsetx="1">\n  <data encoding="csv">\n'
             + ",".join(["1"] * 30) + '\n</data>\n </layer>\n</group>\n'
             '<layer id="3" name="hidden" width="6" height="5" visible="0">\n <data encoding="csv">\n'
             + ",".join(["2"] * 30) + "\n</data>\n</layer>\n")
    level = game.load_tiled(maps.tmx("layers.tmx", extra=extra))
    assert [layer.name for layer in level.layers] == ["ground", "top", "hidden"]
    top = level.layer("top")
    assert (top.offset_x, top.offset_y, level.layer("hidden").visible) == (4.0, 2.0, False)
    size = (maps.cols * TILE + 8, maps.rows * TILE + 8)

    def by_hand():
        level.layer("ground").draw()
        top.draw()

    assert frame_of(game, lambda: level.draw(), *size) == frame_of(game, by_hand, *size)
    # The offset really moves it: drawn alone, the top layer's first tile starts at (4, 2).
    alone = frame_of(game, lambda: top.draw(), *size)
    assert alone[(2 * size[0] + 3) * 4:(2 * size[0] + 4) * 4] == b"\x00\x00\x00\xff"


def test_objects_and_typed_properties(game, maps):
    extra = """<objectgroup id="4" name="things">
  <object id="1" name="start" type="spawn" x="16.5" y="24"><point/></object>
  <object id="2" name="coin" class="pickup" gid="14" x="8" y="16" width="8" height="8"/>
  <object id="3" name="exit" x="40" y="8" width="16" height="24" rotation="90">
   <properties>
    <property name="to" value="level2.tmx" type="file"/>
    <property name="locked" type="bool" value="false"/>
    <property name="cost" type="int" value="-3"/>
    <property name="speed" type="float" value="2.5"/>
    <property name="tint" type="color" value="#80ff0000"/>
    <property name="note">two
lines</property>
   </properties>
  </object>
  <object id="4" name="fence" x="0" y="0"><polygon points="0,0 8,0 4,6.5"/></object>
 </objectgroup>
"""
    level = game.load_tiled(maps.tmx("objects.tmx", extra=extra))
    start = level.object("start")
    assert (start.shape, start.type, start.x, start.y) == ("point", "spawn", 16.5, 24.0)
    coin = level.objects(type="pickup")[0]
    assert (coin.name, coin.gid, coin.shape, coin.rect) == ("coin", 14, "tile", (8.0, 8.0, 8.0, 8.0))
    exit_ = level.object("exit")
    assert exit_.rotation == 90.0 and exit_.properties == {
        "to": os.path.join(maps.folder, "level2.tmx"), "locked": False, "cost": -3, "speed": 2.5,
        "tint": 0x80FF0000, "note": "two\nlines"}
    assert level.object("fence").points == [(0.0, 0.0), (8.0, 0.0), (4.0, 6.5)]
    with pytest.raises(KeyError, match="no object called 'dragon'"):
        level.object("dragon")
    with pytest.raises(KeyError, match="its layers are: 'ground', 'things'"):
        level.layer("sky")


def test_object_templates_fill_in_what_the_object_leaves_out(game, maps):
    with open(os.path.join(maps.folder, "coin.tx"), "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<template>\n <tileset firstgid="1" source="b.tsx"/>\n'
                  ' <object name="coin" type="pickup" gid="2" width="8" height="8">\n  <properties>'
                  '<property name="value" type="int" value="5"/></properties>\n </object>\n</template>\n')
    extra = ('<objectgroup id="4" name="things">\n <object id="7" template="coin.tx" x="16" y="16"/>\n'
             ' <object id="8" template="coin.tx" name="big coin" x="24" y="16">\n  <properties>'
             '<property name="value" type="int" value="50"/></properties>\n </object>\n</objectgroup>\n')
    level = game.load_tiled(maps.tmx("templates.tmx", extra=extra))
    small, big = level.objects(type="pickup")
    # The template's gid 2 counts in its own tileset b.tsx, which the map holds from gid 13.
    assert (small.name, small.gid, small.x, small.properties) == ("coin", 14, 16.0, {"value": 5})
    assert (big.name, big.gid, big.properties) == ("big coin", 14, {"value": 50})
    assert small.layer is big.layer is level.layer("things")


# ---- broken files ------------------------------------------------------------------------------

def cut(text, marker):
    return text[:text.index(marker) + len(marker)]


BROKEN = [
    ("isometric", lambda t: t.replace('orientation="orthogonal"', 'orientation="isometric"'),
     "the map is isometric; only orthogonal maps are supported"),
    ("hexagonal", lambda t: t.replace('orientation="orthogonal"', 'orientation="hexagonal"'),
     "the map is hexagonal; only orthogonal maps are supported"),
    ("missing tileset image", lambda t: t.replace("tiles_a.png", "gone.png"),
     "uses the image '.*gone.png', which does not exist"),
    ("missing tileset file", lambda t: t.replace("b.tsx", "gone.tsx"), "there is no tileset file '.*gone.tsx'"),
    ("unknown encoding", lambda t: t.replace('encoding="csv"', 'encoding="hex"'), "uses the encoding 'hex'"),
    ("zstd", lambda t: t.replace('encoding="csv"', 'encoding="base64" compression="zstd"'),
     "uses the compression 'zstd'; use zlib, gzip or none"),
    ("tile id beyond the tilesets", lambda t: t.replace('<data encoding="csv">\n13,', '<data encoding="csv">\n19,'),
     "uses the tile id 19, which no tileset of the map holds"),
    ("too few ids", lambda t: t.replace('<data encoding="csv">\n13,', '<data encoding="csv">\n'),
     "holds 29 tile ids where its size needs 30"),
    ("truncated XML", lambda t: cut(t, "<layer"), "the XML is not well-formed"),
    ("not a map", lambda t: t.replace("<map ", "<mop ").replace("</map>", "</mop>"), "this is not a Tiled map"),
    ("entity expansion", lambda t: t.replace('<map ', '<!DOCTYPE map [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;">]>\n<map ', 1),
     "declares XML entities"),
    ("external entity", lambda t: t.replace('<map ', '<!DOCTYPE map [<!ENTITY x SYSTEM "file:///etc/passwd">]>\n<map ', 1),
     "declares XML entities"),
    ("bad size", lambda t: t.replace('tilewidth="8" tileheight="8" infinite', 'tilewidth="0" tileheight="8" infinite'),
     "tiles of 0 x 8 pixels are not possible"),
    ("not a number", lambda t: t.replace('width="6" height="5" tilewidth', 'width="six" height="5" tilewidth'),
     "the map's width should be a whole number, not 'six'"),
]


@pytest.mark.parametrize("case,change,message", BROKEN, ids=[case for case, _, _ in BROKEN])
def test_broken_maps_are_refused_with_the_file_and_the_problem(game, maps, case, change, message):
    path = maps.tmx("broken.tmx")
    with open(path) as source:
        text = source.read()
    changed = change(text)
    assert changed != text
    with open(path, "w") as out:
        out.write(changed)
    with pytest.raises((TiledError, FileNotFoundError), match=f"'{path}'.*{message}|{message}") as caught:
        game.load_tiled(path)
    assert path in str(caught.value) or "gone" in str(caught.value)


BROKEN_BINARY = [
    ("cut base64", lambda data: data[:-20], "holds .* tile ids where its size needs 30|is not valid base64"),
    ("damaged zlib", lambda data: zlib.compress(b"\x01" * 40), "holds 10 tile ids where its size needs 30"),
    ("garbage zlib", lambda data: b"not zlib at all!", "has damaged zlib data"),
]


@pytest.mark.parametrize("case,change,message", BROKEN_BINARY, ids=[case for case, _, _ in BROKEN_BINARY])
def test_broken_layer_data_is_refused(game, maps, case, change, message):
    import base64
    path = maps.tmx("data.tmx", encoding="base64", compression="zlib")
    with open(path) as source:
        text = source.read()
    start = text.index('compression="zlib">') + len('compression="zlib">')
    end = text.index("</data>")
    payload = base64.b64decode(text[start:end].strip())
    replaced = change(payload) if case != "cut base64" else None
    body = base64.b64encode(replaced).decode() if replaced is not None else text[start:end].strip()[:-20]
    with open(path, "w") as out:
        out.write(text[:start] + body + text[end:])
    with pytest.raises(TiledError, match=message):
        game.load_tiled(path)


def test_json_and_gzip_breakage_and_missing_files(game, maps, tmp_path):
    bad_json = tmp_path / "bad.tmj"
    bad_json.write_text('{"type": "map", "width": 3,')
    with pytest.raises(TiledError, match="the JSON is not valid"):
        game.load_tiled(str(bad_json))
    packed = maps.tmx("cut.tmx.gz", gz=True)
    with open(packed, "rb") as source:
        data = source.read()
    with open(packed, "wb") as out:
        out.write(data[:len(data) // 2])
    with pytest.raises(TiledError, match="gzip compression is damaged or cut short"):
        game.load_tiled(packed)
    with pytest.raises(FileNotFoundError, match="there is no file 'nowhere.tmx'"):
        game.load_tiled("nowhere.tmx")
    with pytest.raises(TiledError, match="this is a folder"):
        game.load_tiled(str(tmp_path))


@pytest.mark.parametrize("flags", [vandrel.SPRITE_ALPHA, vandrel.SPRITE_COLORKEY])
def test_a_block_composed_into_a_drawn_atlas_shows_in_the_next_draw(game, flags):
    # The first draw keeps what it learned of the atlas's rows; the composed block must replace it.
    atlas, source = game.create_sprite(16, 4), game.create_sprite(16, 4)
    for y in range(4):
        for x in range(16):
            game.set_sprite_pixel(atlas, x, y, 0xFFFF00FF if x < 8 else 0x00000000)
            game.set_sprite_pixel(source, x, y, 0xFF00FF00 + x * 16 + y)
    game.clear(0xFF000000)
    game.draw_sprite_ex(atlas, 0, 0, flags)
    _vandrel._tiled_compose(game, atlas, source, 0, 0, 16, 4, 0, 0, 0, 255, -1)
    game.clear(0xFF000000)
    game.draw_sprite_ex(atlas, 0, 0, flags)
    assert [game.get_pixel(x, y) for y in range(4) for x in range(16)] == \
        [0xFF00FF00 + x * 16 + y for y in range(4) for x in range(16)]


def test_collisions_and_the_camera_work_on_a_tiled_layer(game, maps):
    # A layer's map_id holds global ids, so the map helpers take the tileset's ids as Tiled shows them.
    level = game.load_tiled(maps.tmx("walls.tmx"))
    ground = level.layer("ground")
    solid = {ground.gid(2, 0)}
    hero = vandrel.Rect(0.5, 0.5, 4, 4)
    walls = [(c, r) for c, r in game.tiles_touching(ground.map_id, vandrel.Rect(0, 0, 6 * TILE, TILE))
             if ground.gid(c, r) in solid]
    moved, hits = game.move_rect(ground.map_id, hero, 1000, 0, solid)
    first_wall = min(c for c, _ in walls)
    assert hits.right and moved.right == first_wall * TILE
    # Drawn under a camera, the map lands where drawing it shifted would put it.
    size = (maps.cols * TILE, maps.rows * TILE)

    def with_camera():
        game.camera(5, -3)
        level.draw(0, 0)
        game.camera()

    assert frame_of(game, with_camera, *size) == frame_of(game, lambda: level.draw(-5, 3), *size)


def test_the_maps_own_sprites_get_no_hints(game, tmp_path, capfd):
    # A tile of the default colour key, drawn as a tile object (one region draw with SPRITE_ALPHA):
    # a hint would name an atlas sprite the script never made.
    from tiled_maps import write_png
    write_png(str(tmp_path / "key.png"), TILE, TILE, [0xFFFF00FF] * (TILE * TILE))
    (tmp_path / "key.tmx").write_text(
        '<map orientation="orthogonal" width="2" height="2" tilewidth="8" tileheight="8">'
        '<tileset firstgid="1" name="k" tilewidth="8" tileheight="8"><image source="key.png"/></tileset>'
        '<layer name="l" width="2" height="2"><data encoding="csv">1,1,1,1</data></layer>'
        '<objectgroup name="o"><object id="1" gid="1" x="3" y="11" width="8" height="8"/></objectgroup></map>')
    level = game.load_tiled(str(tmp_path / "key.tmx"))
    frame = frame_of(game, lambda: level.draw(), 16, 16)
    assert frame[(5 * 16 + 5) * 4:(5 * 16 + 6) * 4] == bytes((0xFF, 0x00, 0xFF, 0xFF))  # B, G, R, A
    assert "vandrel:" not in capfd.readouterr().err
