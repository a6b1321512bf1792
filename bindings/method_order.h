// The order in which both extension modules, _pyselvane and vandrel._vandrel, register the engine's
// methods: the order of the module index, which help(), the stubs and the reference follow. Each
// module defines register_window .. register_gui for its own class type, next to that type (found
// by argument-dependent lookup), and registers its constants before the class and its free
// functions after it.
#pragma once

template <typename Class>
void register_methods(Class& cls) {
    register_window(cls);
    register_draw(cls);
    register_font(cls);
    register_sprite(cls);
    register_tilemap(cls);
    register_input(cls);
    register_audio(cls);
    register_scene(cls);
    register_gui(cls);
}
