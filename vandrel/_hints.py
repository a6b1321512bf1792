"""The hints vandrel gives from Python: a script that opened a window and ended without update(),
`is_closed` written without its parentheses, and a method looked up on the module."""
import atexit
import os
import re
import sys

from vandrel import _vandrel

# `while not v.is_closed:` and the like: is_closed not followed by an opening parenthesis.
_UNCALLED = re.compile(r"\.\s*is_closed\b(?!\s*\()")


def uncalled_is_closed(source):
    """The 1-based line numbers where `is_closed` is used without calling it (comments ignored)."""
    found = []
    for number, line in enumerate(source.splitlines(), 1):
        code = line.split("#", 1)[0]
        if _UNCALLED.search(code):
            found.append(number)
    return found


def _main_script():
    """The file of the script being run as `python game.py`, or None (-c, -m, a console)."""
    main = sys.modules.get("__main__")
    path = getattr(main, "__file__", None)
    if path is None or getattr(main, "__spec__", None) is not None:
        return None
    return path


def exit_hint(script, source=None):
    """The line to print when a script that opened a window ends without one update(), or None."""
    if _vandrel._windows_opened() == 0 or _vandrel._updates_seen() > 0 or _vandrel._loop_hints_quiet():
        return None
    if os.environ.get("VANDREL_MAX_FRAMES") == "0":  # a run that asked for no frame at all
        return None
    if source is None and script is not None:
        try:
            with open(script, encoding="utf-8", errors="replace") as file:
                source = file.read()
        except OSError:
            source = ""
    lines = uncalled_is_closed(source or "")
    name = os.path.basename(script) if script else "the script"
    if lines:
        return (f"vandrel: {name} line {lines[0]} uses is_closed without parentheses: that is the method "
                "itself, which counts as true, so `while not v.is_closed:` never runs; write "
                "`while not v.is_closed():`")
    return (f"vandrel: {name} opened a window and ended without calling update(), so nothing was shown; "
            "call v.update() once in every pass of the game loop")


def _report_at_exit(script):
    # An error already explained itself (and the crash screen showed it).
    if getattr(sys, "last_value", None) is not None or getattr(sys, "last_exc", None) is not None:
        return
    if script is None:
        return
    line = exit_hint(script)
    if line:
        print(line, file=sys.stderr)


def module_attribute_error(module, name):
    """The AttributeError for `vd.<name>`: a method of the game object says how to reach it."""
    method = getattr(_vandrel.Vandrel, name, None)
    if method is None or name.startswith("_"):
        return AttributeError(f"module {module.__name__!r} has no attribute {name!r}", name=name, obj=module)
    return AttributeError(
        f"module {module.__name__!r} has no attribute {name!r}: {name}() is a method of the game object; "
        f"make one with v = vd.Vandrel(), then call v.{name}(...)", name=name, obj=module)


def install():
    # Python removes __main__.__file__ once the script has run, before the exit handlers: take it now.
    atexit.register(_report_at_exit, _main_script())
