// Methods of this subsystem are registered here, in the order of the module index.
#include "bindings.h"
#include "file_text.h"

// Binds the sound calls of Vandrel onto the Python class, each under its C++ name with a docstring
// looked up by that name. The py::arg names become Python keywords and must follow the C++
// parameter order, since pybind11 matches them by position.
void register_audio(Engine& cls) {
    // The defaults exist only for Python callers: play_beep(440, 200) arrives as (440, 200, 1,
    // 1000).
    cls.def("play_beep", &Vandrel::play_beep, doc("play_beep"), py::arg("frequency"), py::arg("duration"),
            py::arg("repeat") = 1, py::arg("volume") = 1000);
    // Calls that take a filename are bound through FileCall, not by plain member pointer.
    cls.def("play_wav", &FileCall<&Vandrel::play_wav>::call, doc("play_wav"), py::arg("filename"),
            py::arg("repeat") = 1, py::arg("volume") = 1000);
    cls.def("stop_wav", &Vandrel::stop_wav, doc("stop_wav"), py::arg("channel"));
    cls.def("is_playing", &Vandrel::is_playing, doc("is_playing"), py::arg("channel"));
    cls.def("set_volume", &Vandrel::set_volume, doc("set_volume"), py::arg("channel"), py::arg("volume"));
    cls.def("stop_all", &Vandrel::stop_all, doc("stop_all"));
    cls.def("set_master_volume", &Vandrel::set_master_volume, doc("set_master_volume"), py::arg("volume"));
    cls.def("get_master_volume", &Vandrel::get_master_volume, doc("get_master_volume"));
    cls.def("play_music", &FileCall<&Vandrel::play_music>::call, doc("play_music"), py::arg("filename"),
            py::arg("loop") = true);
    cls.def("stop_music", &Vandrel::stop_music, doc("stop_music"));
    cls.def("is_music_playing", &Vandrel::is_music_playing, doc("is_music_playing"));
}
