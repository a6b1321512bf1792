"""16 Text adventure: explore a small house by typing commands, told in TrueType text.

Type a command and press Enter: LOOK, GO NORTH (or just N, S, E, W), TAKE LAMP, USE KEY,
INVENTORY, HELP. Find a way out into the garden. Escape quits.
"""
import vandrel as vd

W, H = 640, 480
STORY_FONT, INPUT_FONT = "serif", "monospace"
STORY_SIZE, INPUT_SIZE = 18, 16

# Every room: a description, the exits (direction -> room) and the things lying there.
ROOMS = {
    "hall": {"text": "You are in a dusty hall. A door leads north, a corridor goes east.",
             "exits": {"north": "kitchen", "east": "library"}, "things": []},
    "kitchen": {"text": "A cold kitchen. Something glints under the table.",
                "exits": {"south": "hall"}, "things": ["key"]},
    "library": {"text": "Shelves full of books. It is too dark to read. A heavy door leads east.",
                "exits": {"west": "hall"}, "things": ["lamp"]},
    "garden": {"text": "Sunlight! You are out in the garden. You have escaped the house! (Escape quits.)",
               "exits": {}, "things": []},
}
SHORT = {"n": "north", "s": "south", "e": "east", "w": "west"}
LETTER_KEYS = [getattr(vd, "KEY_" + letter) for letter in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"]


def wrap(text, width):
    """Splits text into lines that fit `width` pixels in the story font."""
    lines, line = [], ""
    for word in text.split():
        test = (line + " " + word).strip()
        if v.get_text_width_font(test, STORY_FONT, STORY_SIZE) > width and line:
            lines.append(line)
            line = word
        else:
            line = test
    return lines + [line]


def describe(room):
    text = ROOMS[room]["text"]
    if ROOMS[room]["things"]:
        text += " You see: " + ", ".join(ROOMS[room]["things"]) + "."
    return text


def obey(room, command):
    """Carries out one typed command in a room: the room you are in afterwards, and an answer."""
    words = command.lower().split()
    if not words:
        return room, "Type a command, then press Enter."
    verb, rest = words[0], " ".join(words[1:])
    if verb in SHORT or verb in SHORT.values():
        verb, rest = "go", SHORT.get(verb, verb)
    if verb == "look":
        return room, describe(room)
    if verb == "go":
        if rest not in ROOMS[room]["exits"]:
            if room == "library" and rest == "east":
                return room, "The heavy door is locked."
            return room, "You cannot go that way."
        room = ROOMS[room]["exits"][rest]
        return room, describe(room)
    if verb == "take":
        if rest in ROOMS[room]["things"]:
            ROOMS[room]["things"].remove(rest)
            inventory.append(rest)
            return room, "You take the %s." % rest
        return room, "There is no %s here." % rest
    if verb == "use":
        if rest not in inventory:
            return room, "You do not have a %s." % rest
        if rest == "key" and room == "library":
            ROOMS["library"]["exits"]["east"] = "garden"
            return room, "The key turns with a click. The heavy door swings open."
        if rest == "lamp":
            return room, "The lamp glows warmly. The book titles are all about doors and keys."
        return room, "Nothing happens."
    if verb in ("inventory", "i"):
        return room, "You carry: " + (", ".join(inventory) if inventory else "nothing") + "."
    if verb == "help":
        return room, "Try LOOK, GO NORTH, N, TAKE KEY, USE KEY, INVENTORY."
    return room, "I do not understand '%s'." % command.lower()


v = vd.Vandrel()
v.open(W, H, "Text adventure")

room = "hall"
inventory = []
log = ["Welcome to the old house.", describe(room)]   # everything said so far
typed = ""                                            # the command being typed

while not v.is_closed():
    v.update()
    if v.is_key_pressed(vd.KEY_ESCAPE):
        break

    # --- typing: letters, space, Backspace and Enter ---
    for code in LETTER_KEYS:
        if v.is_key_pressed(code) and len(typed) < 40:
            typed += chr(code)
    if v.is_key_pressed(vd.KEY_SPACE) and typed and not typed.endswith(" "):
        typed += " "
    if v.is_key_pressed(vd.KEY_BACK):
        typed = typed[:-1]
    if v.is_key_pressed(vd.KEY_ENTER) and room != "garden":
        room, answer = obey(room, typed)
        log += ["> " + typed, answer]
        typed = ""

    # --- the picture: the newest lines of the story at the bottom, the command below ---
    v.clear(vd.COLOR_RGB(250, 244, 228) if room == "garden" else vd.COLOR_RGB(28, 24, 20))
    ink = vd.COLOR_RGB(30, 60, 20) if room == "garden" else vd.COLOR_RGB(235, 225, 200)
    line_h = v.get_text_height_font("Ag", STORY_FONT, STORY_SIZE) + 2
    lines = []
    for entry in log:
        lines += wrap(entry, W - 40)
    visible = lines[-((H - 90) // line_h):]
    for i, line in enumerate(visible):
        color = (vd.COLOR_BROWN if room == "garden" else vd.COLOR_GOLD) if line.startswith(">") else ink
        v.draw_text_font(20, 20 + i * line_h, line, color, STORY_FONT, STORY_SIZE)

    v.fill_rect(0, H - 50, W, 50, vd.COLOR_RGB(50, 44, 38))
    cursor = "_" if (v.get_time() * 2) % 2 < 1 else " "
    v.draw_text_font(20, H - 38, "> " + typed + cursor, vd.COLOR_WHITE, INPUT_FONT, INPUT_SIZE)
    v.wait_frame(60)
