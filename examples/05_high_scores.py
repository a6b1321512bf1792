"""05 High scores: TrueType text and save files, a high-score screen that remembers its table.

A run's score climbs by itself while the screen shows the five best scores, drawn in system
TrueType fonts. Press Enter to end the run: the score, the number of runs and the best time are
written with the save functions and shown again at once. Escape or closing the window quits.

The table lives in vandrel_highscores.sav in the folder you start the game from, so it is still
there the next time you play.
"""
import vandrel as vd

WIDTH, HEIGHT = 480, 320
TABLE_SIZE = 5
NAMES = ["Ada", "Björn", "Chiyo", "Dmitri", "Eun-ji", "Farah", "Gus"]


def load_table(path):
    """The saved table as (name, score) pairs, best first; empty slots are skipped."""
    table = []
    for i in range(TABLE_SIZE):
        if vd.has_save_key(path, "score%d" % i):
            table.append((vd.load_string(path, "name%d" % i, "???"), vd.load_int(path, "score%d" % i)))
    return table


def submit(path, name, score, seconds):
    """Insert the run into the table if it ranks, and update the run statistics."""
    table = load_table(path) + [(name, score)]
    table.sort(key=lambda entry: -entry[1])
    for i, (n, s) in enumerate(table[:TABLE_SIZE]):
        vd.save_string(path, "name%d" % i, n)
        vd.save_int(path, "score%d" % i, s)
    vd.save_int(path, "runs", vd.load_int(path, "runs") + 1)
    best = vd.load_float(path, "best_time", 0.0)
    if best == 0.0 or seconds < best:
        vd.save_float(path, "best_time", seconds)


def draw_centered(v, y, text, color, font, size):
    w = v.get_text_width_font(text, font, size)
    v.draw_text_font((WIDTH - w) // 2, y, text, color, font, size)


def draw_screen(v, path, score, player, frame):
    v.clear(vd.COLOR_RGB(18, 20, 38))
    for y in range(0, HEIGHT, 4):
        v.fill_rect(0, y, WIDTH, 1, vd.COLOR_ARGB(18, 120, 140, 255))
    pulse = 200 + (frame * 3) % 56
    draw_centered(v, 14, "HIGH SCORES", vd.COLOR_RGB(255, pulse, 60), "Arial", 40)

    table = load_table(path)
    top = 80
    line = v.get_text_height_font("0", "Courier New", 20)
    v.fill_rect(60, top - 8, WIDTH - 120, TABLE_SIZE * line + 16, vd.COLOR_ARGB(120, 0, 0, 0))
    for i in range(TABLE_SIZE):
        if i < len(table):
            name, s = table[i]
            row = "%d. %-10s %7d" % (i + 1, name, s)
            color = vd.COLOR_GOLD if i == 0 else vd.COLOR_WHITE
        else:
            row = "%d. %-10s %7s" % (i + 1, "-", "-")
            color = vd.COLOR_GRAY
        draw_centered(v, top + i * line, row, color, "Courier New", 20)

    runs = vd.load_int(path, "runs")
    best = vd.load_float(path, "best_time")
    stats = "runs so far: %d\nfastest run: %.1f s" % (runs, best) if runs else "no runs saved yet"
    v.draw_text_font(64, top + TABLE_SIZE * line + 20, stats, vd.COLOR_LIGHT_GRAY, "DejaVu Sans", 14)
    status = "%s is playing: %d" % (player, score)
    draw_centered(v, HEIGHT - 62, status, vd.COLOR_SKY_BLUE, "sans", 22)
    draw_centered(v, HEIGHT - 28, "Enter: save the run    Esc: quit", vd.COLOR_ARGB(150, 255, 255, 255),
                  "Arial", 14)


def main():
    path = "vandrel_highscores.sav"
    v = vd.Vandrel()
    v.open(WIDTH, HEIGHT, "Vandrel - TrueType text and save files")
    player = NAMES[vd.random(0, len(NAMES) - 1)]
    score, started, frame = 0, v.get_time(), 0
    while not v.is_closed():
        frame += 1
        score += vd.random(0, 25)
        if v.is_key_pressed(vd.KEY_ENTER):
            submit(path, player, score, v.get_time() - started)
            player = NAMES[vd.random(0, len(NAMES) - 1)]
            score, started = 0, v.get_time()
        if v.is_key_pressed(vd.KEY_ESCAPE):
            break
        draw_screen(v, path, score, player, frame)
        v.update()
        v.wait_frame(60)


if __name__ == "__main__":
    main()
