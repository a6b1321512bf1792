"""12 Snake: eat the apples, grow longer, and never bite yourself.

The arrow keys steer. The snake grows and speeds up with every apple. Hitting a wall or your own
tail ends the game; Space starts a new one. Escape quits.
"""
import vandrel as vd

CELL = 20                 # pixels per grid cell
COLS, ROWS = 24, 18       # the board in cells
TOP = 30                  # room for the score above the board
W, H = COLS * CELL, ROWS * CELL + TOP


def new_apple(snake):
    """A random free cell for the next apple."""
    while True:
        apple = (vd.random(0, COLS - 1), vd.random(0, ROWS - 1))
        if apple not in snake:
            return apple


def new_game():
    snake = [(5, 9), (4, 9), (3, 9)]     # cells (col, row), the head first
    return snake, (1, 0), new_apple(snake)


v = vd.Vandrel()
v.open(W, H, "Snake")

snake, direction, apple = new_game()
last_step = direction     # the way the snake last moved; it cannot turn straight back
alive = True
best = 0
frame = 0

while not v.is_closed():
    v.update()
    if v.is_key_pressed(vd.KEY_ESCAPE):
        break
    frame += 1

    if alive:
        # Turning is allowed to the sides, never straight back into the body.
        for key, turn in ((vd.KEY_LEFT, (-1, 0)), (vd.KEY_RIGHT, (1, 0)),
                          (vd.KEY_UP, (0, -1)), (vd.KEY_DOWN, (0, 1))):
            if v.is_key_pressed(key) and (turn[0] != -last_step[0] or turn[1] != -last_step[1]):
                direction = turn

        # The snake steps once every few frames; longer snakes step more often.
        step_every = max(3, 9 - len(snake) // 4)
        if frame % step_every == 0:
            last_step = direction
            head = (snake[0][0] + direction[0], snake[0][1] + direction[1])
            outside = not (0 <= head[0] < COLS and 0 <= head[1] < ROWS)
            if outside or head in snake:
                alive = False
                best = max(best, len(snake) - 3)
                v.play_beep(110, 400)
            else:
                snake.insert(0, head)            # a new head in front ...
                if head == apple:
                    apple = new_apple(snake)     # ... and the tail stays: the snake grows
                    v.play_beep(880, 60)
                else:
                    snake.pop()                  # ... and the tail moves up
    elif v.is_key_pressed(vd.KEY_SPACE):
        snake, direction, apple = new_game()
        last_step = direction
        alive = True

    # --- the picture ---
    v.clear(vd.COLOR_RGB(20, 60, 30))
    v.draw_grid(0, TOP, ROWS, COLS, CELL, vd.COLOR_RGB(30, 75, 40))
    v.fill_circle(apple[0] * CELL + CELL // 2, TOP + apple[1] * CELL + CELL // 2, CELL // 2 - 2, vd.COLOR_RED)
    for i, (col, row) in enumerate(snake):
        color = vd.COLOR_YELLOW if i == 0 else vd.COLOR_GREEN
        v.fill_cell(0, TOP, row, col, CELL, color)
    v.fill_rect(0, 0, W, TOP, vd.COLOR_BLACK)
    v.draw_text(8, 11, "Apples %d" % (len(snake) - 3), vd.COLOR_WHITE)
    v.draw_text(W - 96, 11, "Best %d" % best, vd.COLOR_GOLD)
    if not alive:
        v.draw_text_scale(W // 2 - 108, H // 2 - 24, "GAME OVER", vd.COLOR_WHITE, 24, 24)
        v.draw_text(W // 2 - 128, H // 2 + 16, "Press Space to play again", vd.COLOR_WHITE)
    v.wait_frame(60)
