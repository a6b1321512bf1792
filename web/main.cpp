// The browser runtime's entry point: CPython's own main with the two extension modules compiled
// in. The worker passes the game's script as the command line.
#include <Python.h>

extern "C" PyObject* PyInit__pyselvane();
extern "C" PyObject* PyInit__vandrel();

int main(int argc, char** argv) {
    PyImport_AppendInittab("_pyselvane", PyInit__pyselvane);
    PyImport_AppendInittab("vandrel._vandrel", PyInit__vandrel);
    return Py_BytesMain(argc, argv);
}
