"""Reading the signature lines pybind11 writes into docstrings, for the tests that compare them."""


def split_params(text):
    """Splits pybind11's parameter text at top-level commas (types may hold brackets)."""
    parts, depth, current = [], 0, ""
    for char in text:
        depth += char in "[("
        depth -= char in "])"
        if char == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += char
    if current.strip():
        parts.append(current.strip())
    return parts


# The one difference vandrel's signatures have from the core's: each call that takes a rectangle as
# x, y, w, h also takes it as one argument (a vd.Rect, or (x, y, w, h)). That form is added after the
# core's, which stays exactly as it is, so a call of four numbers behaves as in the core. Name -> the
# added form's parameters, (name, type) or (name, type, default), and its result.
RECT = ("rect", "RectLike")
COLOR = ("color", "ColorLike")
RECT_FORMS = {
    "Vandrel.set_clip": ([RECT], "None"),
    "Vandrel.draw_rect": ([RECT, COLOR], "None"),
    "Vandrel.fill_rect": ([RECT, COLOR], "None"),
    "Vandrel.draw_sprite_scaled": ([("id", "float | int"), RECT, ("flags", "float | int", 0)], "None"),
    "Vandrel.button": ([RECT, ("text", "str | None"), COLOR], "bool"),
    "Vandrel.toggle_button": ([RECT, ("text", "str | None"), ("toggled", "bool"), COLOR], "tuple[bool, bool]"),
    "Vandrel.progress_bar": ([RECT, ("value", "float | int"), ("max_val", "float | int"), COLOR], "None"),
    "Vandrel.label": ([RECT, ("text", "str | None"), ("bg_color", "ColorLike"), ("text_color", "ColorLike")],
                      "None"),
    "Vandrel.image_button": ([RECT, ("sprite_id", "float | int"), COLOR], "bool"),
    "Vandrel.list_box": ([RECT, ("items", "Sequence[str]"), ("selected_index", "float | int"),
                          ("scroll_offset", "float | int")], "tuple[bool, int, int]"),
    "Vandrel.tab_panel": ([RECT, ("tabs", "Sequence[str]"), ("selected_tab", "float | int")],
                          "tuple[int, int, int, int, int]"),
    "rect_overlap": ([("rect1", "RectLike"), ("rect2", "RectLike")], "bool"),
    "point_in_rect": ([("px", "float | int"), ("py", "float | int"), RECT], "bool"),
}
