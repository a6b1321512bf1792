"""Start-up of the browser runtime: vandrel's compiled module is built into the interpreter.

The import system looks for built-in modules by top-level name only, so this finder answers for
the package's compiled submodule.
"""
import importlib.machinery
import sys


class _CompiledIn:
    @classmethod
    def find_spec(cls, name, path=None, target=None):
        if name == "vandrel._vandrel":
            return importlib.machinery.ModuleSpec(name, importlib.machinery.BuiltinImporter, origin="built-in")
        return None


sys.meta_path.insert(0, _CompiledIn)
