// One registration function per subsystem, called by module.cpp in the order of the module index
// (the class's methods interleave subsystems, so core registers in three places).
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "docs.h"
#include "engine.h"

namespace py = pybind11;
using Engine = py::class_<Vandrel>;

void register_constants(py::module_& m);  // constants and colour functions
void register_window(Engine& cls);        // open .. aspect_lock, show_message
void register_draw(Engine& cls);          // pixels, clipping, shapes, bitmap text
void register_font(Engine& cls);          // TrueType text
void register_sprite(Engine& cls);
void register_tilemap(Engine& cls);
void register_input(Engine& cls);  // keyboard, mouse, is_active
void register_audio(Engine& cls);  // mixer, tones, WAV, music
void register_scene(Engine& cls);
void register_gui(Engine& cls);
void register_save(py::module_& m);  // save files
void register_util(py::module_& m);  // random and geometry helpers
void add_direct_calls(Engine& cls);  // the hot drawing calls, after the docstrings are final
