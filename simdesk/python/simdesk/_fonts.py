"""Glyphs of the host's fonts, for the text the simulated desktop draws.

The core lays text out and blends it; it asks here how each character looks
(with Pillow: DejaVu Sans where the system has it, Pillow's own font else).
"""

from __future__ import annotations

import functools
from typing import Any


@functools.lru_cache(maxsize=None)
def font(size: int) -> Any:
    """The desktop's font at a pixel size."""
    from PIL import ImageFont

    try:
        return ImageFont.truetype("DejaVuSans.ttf", size)
    except OSError:
        return ImageFont.load_default(size)


def glyph(ch: str, size: int) -> tuple[int, int, int, int, int, bytes]:
    """(advance, left, top, width, height, coverage) of one character: its
    coverage (0..255 a pixel, rows top to bottom) fills a box `left`, `top`
    pixels from the pen on the top of the line, and the pen moves `advance`."""
    from PIL import Image, ImageDraw

    face = font(size)
    left, top, right, bottom = (int(v) for v in face.getbbox(ch))
    width, height = max(right - left, 0), max(bottom - top, 0)
    image = Image.new("L", (width, height))
    if width and height:
        ImageDraw.Draw(image).text((-left, -top), ch, fill=255, font=face)
    return round(face.getlength(ch)), left, top, width, height, image.tobytes()
