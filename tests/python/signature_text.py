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
