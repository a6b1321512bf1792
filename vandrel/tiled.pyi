# Types of vandrel.tiled for editors and type checkers; the docs are in vandrel/tiled.py.
import os
from typing import Any

from vandrel import Vandrel

__all__ = ["TiledError", "TiledMap", "TileLayer", "ObjectLayer", "ImageLayer", "MapObject", "Tileset",
           "load_tiled"]

_Properties = dict[str, Any]

class TiledError(ValueError): ...

class Tileset:
    name: str
    first_gid: int
    tile_width: int
    tile_height: int
    spacing: int
    margin: int
    tile_count: int
    columns: int
    offset_x: int
    offset_y: int
    image: str | None
    transparent: int | None
    images: dict[int, str]
    tile_properties: dict[int, _Properties]
    tile_types: dict[int, str]
    properties: _Properties
    source: str | None
    def __init__(self) -> None: ...

class MapObject:
    id: int
    name: str
    type: str
    x: float
    y: float
    width: float
    height: float
    rotation: float
    gid: int
    flip_h: bool
    flip_v: bool
    visible: bool
    shape: str
    points: list[tuple[float, float]]
    text: str
    properties: _Properties
    layer: ObjectLayer | None
    def __init__(self) -> None: ...
    @property
    def rect(self) -> tuple[float, float, float, float]: ...

class _Layer:
    id: int
    name: str
    visible: bool
    opacity: float
    offset_x: float
    offset_y: float
    parallax_x: float
    parallax_y: float
    tint: int | None
    properties: _Properties
    def __init__(self) -> None: ...

class TileLayer(_Layer):
    width: int
    height: int
    origin_col: int
    origin_row: int
    gids: list[int]
    map_id: int
    def gid(self, col: int, row: int) -> int: ...
    def flips(self, col: int, row: int) -> tuple[bool, bool, bool]: ...
    def tile(self, col: int, row: int) -> tuple[Tileset, int] | None: ...
    def tile_properties(self, col: int, row: int) -> _Properties: ...
    def draw(self, x: float = 0, y: float = 0) -> None: ...

class ObjectLayer(_Layer):
    objects: list[MapObject]
    color: int | None
    draw_order: str

class ImageLayer(_Layer):
    image: str | None
    transparent: int | None
    def draw(self, x: float = 0, y: float = 0) -> None: ...

class TiledMap:
    path: str
    orientation: str
    render_order: str
    width: int
    height: int
    tile_width: int
    tile_height: int
    infinite: bool
    background_color: int | None
    properties: _Properties
    tilesets: list[Tileset]
    layers: list[TileLayer | ObjectLayer | ImageLayer]
    bounds: tuple[int, int, int, int]
    def __init__(self, game: Vandrel, path: str) -> None: ...
    @property
    def pixel_width(self) -> int: ...
    @property
    def pixel_height(self) -> int: ...
    @property
    def tile_layers(self) -> list[TileLayer]: ...
    @property
    def object_layers(self) -> list[ObjectLayer]: ...
    def layer(self, name: str) -> TileLayer | ObjectLayer | ImageLayer: ...
    def objects(self, name: str | None = None, type: str | None = None) -> list[MapObject]: ...
    def object(self, name: str) -> MapObject: ...
    def tileset_of(self, gid: int) -> Tileset | None: ...
    def tile_properties(self, gid: int) -> _Properties: ...
    def draw(self, x: float = 0, y: float = 0, objects: bool = True) -> None: ...
    def free(self) -> None: ...

def load_tiled(self: Vandrel, filename: str | os.PathLike[str]) -> TiledMap: ...
