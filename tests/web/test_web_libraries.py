"""Pictures and TrueType text come out of the browser's libraries as out of the desktop's: a JPEG
photo decoded, text shaped and rasterised, each drawn in one frame and compared over every pixel
with the desktop's picture of that frame. Kerning pairs and ligature-prone letters are in the
text, since shaping is where the two builds of SDL2_ttf would part; the photo has smooth colour
and hard edges, since those are where two JPEG decoders round differently."""
import math
import os

import pytest
from conftest import assert_same_pixels

from vandrel.testing import run_game

WIDTH, HEIGHT = 480, 300

GAME = '''\
import vandrel as vd

v = vd.Vandrel()
v.open({width}, {height}, "libraries")
{setup}
while not v.is_closed():
    v.clear(vd.COLOR_BLACK)
{draw}
    v.update()
'''

# The fonts by file: the browser has Debian's DejaVu fonts at the desktop's paths.
DEJAVU = "/usr/share/fonts/truetype/dejavu/"
CASES = {
    "jpeg photo": ("photo = v.load_sprite('photo.jpg')", "    v.draw_sprite(photo, 7, 5)"),
    # Large round letters are where two ways of flattening curves part.
    "truetype text": ("", "\n".join(
        f"    v.draw_text_font(4, {y}, '{text}', vd.COLOR_WHITE, '{DEJAVU}{font}', {size})"
        for y, size, font, text in [
            (2, 9, "DejaVuSans.ttf", "AVAWay To fi Te. 9"), (16, 14, "DejaVuSans.ttf", "AVAWay To fi Te. 14"),
            (38, 24, "DejaVuSerif.ttf", "AVAWay To fi Te. 24"), (72, 40, "DejaVuSans-Bold.ttf", "AVAWay To fi"),
            (124, 17, "DejaVuSansMono.ttf", "AVAWay To fi Te. 17"), (150, 64, "DejaVuSans.ttf", "OCQSG 64"),
            (225, 64, "DejaVuSerif.ttf", "OCQSG 64")])),
}


def write_photo(path):
    """A JPEG of smooth gradients, a checkerboard and a colour wheel, written by the desktop's
    libjpeg (through pygame's SDL2_image), in the usual 4:2:0 sampling."""
    os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
    import pygame
    surface = pygame.Surface((181, 127))
    for y in range(127):
        for x in range(181):
            angle = math.atan2(y - 63, x - 90)
            surface.set_at((x, y), (int(127 + 127 * math.sin(x * 0.21)), (x * 3 + y * 2) % 256,
                                    255 if (x // 9 + y // 9) % 2 else int(128 + 120 * math.cos(angle))))
    pygame.image.save(surface, str(path))


@pytest.mark.parametrize("case", CASES)
def test_the_browser_draws_the_desktops_pixels(open_game, tmp_path, case):
    setup, draw = CASES[case]
    game_dir = tmp_path / "game"
    game_dir.mkdir()
    write_photo(game_dir / "photo.jpg")
    script = game_dir / "libraries.py"
    script.write_text(GAME.format(width=WIDTH, height=HEIGHT, setup=setup, draw=draw))

    desktop = run_game(script, frames=1, screenshots=[0])
    assert desktop.ok, desktop.error
    picture = desktop.screenshots[0]
    # Something must be drawn, or two black screens would agree.
    assert len(set(picture.rgb[i:i + 3] for i in range(0, len(picture.rgb), 3))) > 2

    game = open_game(script, query="?step", out=tmp_path / "site")
    game.wait_frames(1)
    assert_same_pixels(*game.pixels(), picture)
