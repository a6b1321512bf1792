"""A small PNG reader and writer on the standard library (zlib), for golden pictures.

Writes 8-bit RGB. Reads what image editors save for a screenshot: 8-bit greyscale, RGB, palette,
grey with alpha and RGBA, non-interlaced, with any of the five row filters; 16-bit channels are
cut to their high byte. Pixels travel as bytes, three (R, G, B) per pixel, rows top to bottom.
"""
import struct
import zlib

_SIGNATURE = b"\x89PNG\r\n\x1a\n"
_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # colour type -> samples per pixel


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode(width, height, rgb):
    """PNG bytes of a width x height picture given as R, G, B bytes."""
    if len(rgb) != width * height * 3:
        raise ValueError(f"{width} x {height} RGB needs {width * height * 3} bytes, got {len(rgb)}")
    stride = width * 3
    raw = bytearray()
    for row in range(height):
        raw.append(0)  # filter "none": goldens are small and compress well enough without
        raw += rgb[row * stride:(row + 1) * stride]
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return _SIGNATURE + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b"")


def write(path, width, height, rgb):
    with open(path, "wb") as out:
        out.write(encode(width, height, rgb))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(raw, height, stride, bpp):
    out = bytearray(height * stride)
    prev = bytearray(stride)
    pos = 0
    for row in range(height):
        if pos + 1 + stride > len(raw):
            raise ValueError("PNG picture data ends early")
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                upleft = prev[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, prev[i], upleft)) & 255
        elif kind != 0:
            raise ValueError(f"PNG row filter {kind} is not one of 0..4")
        out[row * stride:(row + 1) * stride] = line
        prev = line
    return out


def decode(data):
    """(width, height, rgb bytes) of PNG data; alpha is dropped (frames on screen are opaque)."""
    if not data.startswith(_SIGNATURE):
        raise ValueError("not a PNG file")
    pos = len(_SIGNATURE)
    header = None
    palette = b""
    compressed = bytearray()
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("PNG file without a header")
    width, height, depth, colour, _, _, interlace = header
    if colour not in _CHANNELS or depth not in (8, 16) or interlace != 0:
        raise ValueError(f"PNG kind not supported: colour type {colour}, {depth}-bit, interlace {interlace}")
    samples = _CHANNELS[colour]
    sample_bytes = depth // 8
    bpp = samples * sample_bytes
    pixels = _unfilter(zlib.decompress(bytes(compressed)), height, width * bpp, bpp)
    if sample_bytes == 2:
        pixels = pixels[0::2]  # high byte of each big-endian sample
    count = width * height
    rgb = bytearray(count * 3)
    if colour in (0, 4):  # grey, grey with alpha
        grey = pixels[0::samples]
        rgb[0::3] = grey
        rgb[1::3] = grey
        rgb[2::3] = grey
    elif colour == 3:
        for i, index in enumerate(pixels):
            rgb[i * 3:i * 3 + 3] = palette[index * 3:index * 3 + 3]
    else:  # RGB, RGBA
        for channel in range(3):
            rgb[channel::3] = pixels[channel::samples]
    return width, height, bytes(rgb)


def read(path):
    with open(path, "rb") as source:
        return decode(source.read())
