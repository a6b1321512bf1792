// Tilemap and grid methods, registered in the order of the module index.
#include "bindings.h"
#include "file_text.h"

// Exposes tilemaps, and the grid drawing calls that need no map, as Python methods bound to the
// engine's member functions. Saving and loading take a filename and go through FileCall; the rest
// are bound directly. Calls on an existing map take its map_id first, except save_tilemap, where
// the filename leads.
void register_tilemap(Engine& cls) {
    cls.def("create_tilemap", &Vandrel::create_tilemap, doc("create_tilemap"), py::arg("cols"),
            py::arg("rows"), py::arg("tile_size"), py::arg("tileset_id"));
    cls.def("save_tilemap", &FileCall<&Vandrel::save_tilemap>::call, doc("save_tilemap"), py::arg("filename"),
            py::arg("map_id"));
    cls.def("load_tilemap", &FileCall<&Vandrel::load_tilemap>::call, doc("load_tilemap"), py::arg("filename"),
            py::arg("tileset_id"));
    cls.def("free_tilemap", &Vandrel::free_tilemap, doc("free_tilemap"), py::arg("map_id"));
    // Map calls take the column before the row: set_tile(m, 3, 1, 7) means column 3, row 1, tile
    // 7.
    cls.def("set_tile", &Vandrel::set_tile, doc("set_tile"), py::arg("map_id"), py::arg("col"),
            py::arg("row"), py::arg("tile_id"));
    cls.def("get_tile", &Vandrel::get_tile, doc("get_tile"), py::arg("map_id"), py::arg("col"),
            py::arg("row"));
    cls.def("get_tilemap_cols", &Vandrel::get_tilemap_cols, doc("get_tilemap_cols"), py::arg("map_id"));
    cls.def("get_tilemap_rows", &Vandrel::get_tilemap_rows, doc("get_tilemap_rows"), py::arg("map_id"));
    cls.def("get_tile_size", &Vandrel::get_tile_size, doc("get_tile_size"), py::arg("map_id"));
    cls.def("world_to_tile_col", &Vandrel::world_to_tile_col, doc("world_to_tile_col"), py::arg("map_id"),
            py::arg("x"));
    cls.def("world_to_tile_row", &Vandrel::world_to_tile_row, doc("world_to_tile_row"), py::arg("map_id"),
            py::arg("y"));
    cls.def("get_tile_at_pixel", &Vandrel::get_tile_at_pixel, doc("get_tile_at_pixel"), py::arg("map_id"),
            py::arg("x"), py::arg("y"));
    cls.def("fill_tile_rect", &Vandrel::fill_tile_rect, doc("fill_tile_rect"), py::arg("map_id"),
            py::arg("col"), py::arg("row"), py::arg("cols"), py::arg("rows"), py::arg("tile_id"));
    // Without a second argument the map is cleared with tile_id -1, not 0; a script that wants 0
    // has to pass it.
    cls.def("clear_tilemap", &Vandrel::clear_tilemap, doc("clear_tilemap"), py::arg("map_id"),
            py::arg("tile_id") = -1);
    cls.def("draw_tilemap", &Vandrel::draw_tilemap, doc("draw_tilemap"), py::arg("map_id"), py::arg("x"),
            py::arg("y"), py::arg("flags") = 0);
    // The order turns round for the grid calls: rows come before cols here and row before col in
    // fill_cell, so the cell at column 3, row 1 is passed as 1, 3. All are ints, so a swap raises
    // no error.
    cls.def("draw_grid", &Vandrel::draw_grid, doc("draw_grid"), py::arg("x"), py::arg("y"), py::arg("rows"),
            py::arg("cols"), py::arg("cell_size"), py::arg("color"));
    cls.def("fill_cell", &Vandrel::fill_cell, doc("fill_cell"), py::arg("grid_x"), py::arg("grid_y"),
            py::arg("row"), py::arg("col"), py::arg("cell_size"), py::arg("color"));
}
