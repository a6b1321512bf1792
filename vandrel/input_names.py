"""The names a key or mouse button may be given by, shared by the game methods and vandrel.testing.

KEY_CODES maps each key name (upper case, without the KEY_ prefix: "SPACE", "A", "F1", "ESCAPE",
and the aliases "BACKSPACE", "RETURN", "CTRL") to its code; BUTTON_CODES does the same for "LEFT",
"RIGHT" and "MIDDLE". Game methods and vandrel.testing take them in any case, with or without the
prefix.
"""
from vandrel._vandrel import _button_codes, _key_codes

KEY_CODES = _key_codes()
BUTTON_CODES = _button_codes()
