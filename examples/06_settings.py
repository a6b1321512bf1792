"""06 Settings: a settings screen built from every Vandrel widget, with the chosen values shown live.

Click the tabs to see the three pages; "Quit" in the gear button's menu or closing the window quits.
"""
import vandrel as vd

WIDTH, HEIGHT = 640, 480
QUALITY = ["Low", "Medium", "High", "Ultra"]
RESOLUTIONS = ["640 x 480", "800 x 600", "1024 x 768", "1280 x 720", "1600 x 900", "1920 x 1080",
               "2560 x 1440", "3840 x 2160"]
PALETTE = [0xFFE04040, 0xFFE0A040, 0xFFE0E040, 0xFF40E040, 0xFF40E0E0, 0xFF4060E0, 0xFFA040E0,
           0xFFE040A0, 0xFFFFFFFF, 0xFF808080]
TABS = ["Video", "Audio", "Player"]
MENU = ["Reset to defaults", "Close menu", "Quit"]


def make_gear_icon(v):
    """A 16 x 16 sprite drawn pixel by pixel, for the image button."""
    icon = v.create_sprite(16, 16)
    for y in range(16):
        for x in range(16):
            d2 = (x - 7.5) ** 2 + (y - 7.5) ** 2
            color = 0xFFE0E0E0 if 9 <= d2 <= 49 else 0x00000000
            v.set_sprite_pixel(icon, x, y, color)
    return icon


class Settings:
    def __init__(self):
        self.tab = 0
        self.fullscreen = False
        self.vsync = True
        self.quality = 2
        self.quality_open = False
        self.resolution = 3
        self.scroll = 0
        self.volume = 70
        self.music = 40
        self.balance = 50
        self.muted = False
        self.advanced = True
        self.name = "PLAYER"
        self.name_focused = False
        self.color = 5
        self.difficulty = 1
        self.lives = 3
        self.menu_open = False
        self.status = "Ready"


def draw_video(v, s, x, y):
    _, s.fullscreen = v.checkbox(x, y, "Fullscreen", s.fullscreen)
    _, s.vsync = v.toggle_button(x, y + 26, 140, 24, "V-Sync", s.vsync, 0xFF3C6EB4)
    v.label(x, y + 60, 140, 20, "Resolution", 0xFF262C3E, vd.COLOR_WHITE)
    changed, s.resolution, s.scroll = v.list_box(x, y + 84, 180, 100, RESOLUTIONS, s.resolution, s.scroll)
    if changed:
        s.status = "Resolution " + RESOLUTIONS[s.resolution]
    v.label(x + 200, y, 120, 20, "Quality", 0xFF262C3E, vd.COLOR_WHITE)
    changed, s.quality, s.quality_open = v.dropdown(x + 200, y + 24, 160, QUALITY, s.quality, s.quality_open)
    if changed:
        s.status = "Quality " + QUALITY[s.quality]


def draw_audio(v, s, x, y):
    changed, s.advanced = v.collapsible(x, y, 300, "Mixer", s.advanced)
    if s.advanced:
        v.draw_text(x, y + 32, "Master", vd.COLOR_LIGHT_GRAY)
        _, s.volume = v.slider(x + 64, y + 28, 200, s.volume, 0, 100)
        v.draw_text(x, y + 56, "Music", vd.COLOR_LIGHT_GRAY)
        _, s.music = v.slider(x + 64, y + 52, 200, s.music, 0, 100)
        v.progress_bar(x + 64, y + 78, 200, 14, s.volume, 100, 0xFF40A060)
        v.draw_text(x, y + 112, "Balance", vd.COLOR_LIGHT_GRAY)
        _, s.balance = v.knob(x + 70, y + 100, 36, s.balance, 0, 100)
        _, s.muted = v.toggle_button(x + 130, y + 106, 80, 24, "Mute", s.muted, 0xFF8C3C3C)


def draw_player(v, s, x, y):
    v.draw_text(x, y + 8, "Name", vd.COLOR_LIGHT_GRAY)
    _, s.name, s.name_focused = v.text_input(x + 48, y, 200, s.name, s.name_focused)
    v.draw_text(x, y + 40, "Lives", vd.COLOR_LIGHT_GRAY)
    _, s.lives = v.spinner(x + 48, y + 32, 120, s.lives, 1, 9, 1)
    for i, level in enumerate(["Easy", "Normal", "Hard"]):
        _, s.difficulty = v.radio_box(x, y + 70 + 20 * i, level, s.difficulty, i)
    v.draw_text(x, y + 140, "Colour", vd.COLOR_LIGHT_GRAY)
    _, s.color = v.color_picker(x + 64, y + 134, PALETTE, s.color)


def frame(v, s, icon):
    v.clear(0xFF181C26)
    s.tab, cx, cy, cw, ch = v.tab_panel(10, 10, 400, 330, TABS, s.tab)
    page = [draw_video, draw_audio, draw_player][s.tab]
    page(v, s, cx + 6, cy + 6)

    # A sidebar with a second tab strip that mirrors the panel's, and the action buttons.
    v.v_separator(420, 10, 330)
    _, s.tab = v.tab_bar(430, 10, 200, TABS, s.tab)
    if v.button(430, 50, 150, 28, "Apply", 0xFF3C6EB4):
        s.status = "Applied"
    if v.image_button(590, 50, 40, 28, icon, 0xFF4A5064):
        s.menu_open = not s.menu_open
    if v.get_mouse_x() >= 590 and v.get_mouse_y() >= 50 and v.get_mouse_x() < 630 and v.get_mouse_y() < 78:
        v.tooltip(v.get_mouse_x() + 12, v.get_mouse_y() + 16, "More actions")

    # Live values.
    v.separator(10, 350, 620)
    lines = [
        "tab %s  fullscreen %s  vsync %s" % (TABS[s.tab], s.fullscreen, s.vsync),
        "quality %s  resolution %s" % (QUALITY[s.quality], RESOLUTIONS[s.resolution]),
        "volume %d  music %d  balance %d  muted %s" % (s.volume, s.music, s.balance, s.muted),
        "name %s  lives %d  difficulty %d  colour #%08X" % (s.name, s.lives, s.difficulty, PALETTE[s.color]),
        "status: " + s.status,
    ]
    for i, line in enumerate(lines):
        v.draw_text(14, 362 + 14 * i, line, vd.COLOR_WHITE)
    v.fill_rect(600, 360, 30, 30, PALETTE[s.color])

    clicked, s.menu_open = v.menu(590, 80, MENU, s.menu_open)
    if clicked == 0:
        s.__init__()
        s.status = "Defaults restored"
    elif clicked == 2:
        return False
    return True


def main():
    v = vd.Vandrel()
    v.open(WIDTH, HEIGHT, "Vandrel settings")
    icon = make_gear_icon(v)
    s = Settings()
    while not v.is_closed():
        if not frame(v, s, icon):
            break
        v.update()
        v.wait_frame(60)


if __name__ == "__main__":
    main()
