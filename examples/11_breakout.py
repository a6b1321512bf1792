"""11 Breakout: knock out every brick with the ball.

Left and Right move the paddle, Space launches the ball. Three balls per game; when the game is
over, Space starts a new one. Escape quits.
"""
import vandrel as vd

W, H = 480, 400
PADDLE_W, PADDLE_H, PADDLE_Y = 70, 10, H - 30
RADIUS = 5
BRICK_W, BRICK_H = 40, 16
ROW_COLORS = [vd.COLOR_RED, vd.COLOR_ORANGE, vd.COLOR_YELLOW, vd.COLOR_GREEN, vd.COLOR_SKY_BLUE]


def new_wall():
    """The bricks as a list of [x, y, colour]; removing one from the list breaks it."""
    bricks = []
    for row, color in enumerate(ROW_COLORS):
        for col in range(W // BRICK_W):
            bricks.append([col * BRICK_W, 50 + row * BRICK_H, color])
    return bricks


v = vd.Vandrel()
v.open(W, H, "Breakout")

bricks = new_wall()
paddle_x = (W - PADDLE_W) // 2
ball_x, ball_y = 0, 0
speed_x, speed_y = 0, 0
on_paddle = True      # the ball waits on the paddle until Space is pressed
lives, score = 3, 0

while not v.is_closed():
    v.update()
    if v.is_key_pressed(vd.KEY_ESCAPE):
        break
    game_over = lives == 0 or not bricks

    if game_over:
        if v.is_key_pressed(vd.KEY_SPACE):
            bricks, lives, score, on_paddle = new_wall(), 3, 0, True
    else:
        if v.is_key_down(vd.KEY_LEFT):
            paddle_x -= 7
        if v.is_key_down(vd.KEY_RIGHT):
            paddle_x += 7
        paddle_x = max(0, min(W - PADDLE_W, paddle_x))

        if on_paddle:
            ball_x, ball_y = paddle_x + PADDLE_W // 2, PADDLE_Y - RADIUS
            if v.is_key_pressed(vd.KEY_SPACE):
                on_paddle = False
                speed_x, speed_y = 3, -5
        else:
            ball_x += speed_x
            ball_y += speed_y
            if ball_x < RADIUS or ball_x > W - RADIUS:     # side walls
                speed_x = -speed_x
            if ball_y < RADIUS:                            # ceiling
                speed_y = -speed_y
            # The paddle: hitting it near an end sends the ball off at a steeper angle.
            if speed_y > 0 and vd.rect_overlap(ball_x - RADIUS, ball_y - RADIUS, 2 * RADIUS, 2 * RADIUS,
                                               paddle_x, PADDLE_Y, PADDLE_W, PADDLE_H):
                speed_y = -speed_y
                speed_x = (ball_x - (paddle_x + PADDLE_W // 2)) // 5
                v.play_beep(440, 30)
            # The first brick the ball touches breaks and sends the ball back.
            for brick in bricks:
                if vd.rect_overlap(ball_x - RADIUS, ball_y - RADIUS, 2 * RADIUS, 2 * RADIUS,
                                   brick[0], brick[1], BRICK_W, BRICK_H):
                    bricks.remove(brick)
                    speed_y = -speed_y
                    score += 10
                    v.play_beep(500 + brick[1] * 4, 40)
                    break
            if ball_y > H:                                 # missed the ball
                lives -= 1
                on_paddle = True
                v.play_beep(120, 300)

    # --- the picture ---
    v.clear(vd.COLOR_RGB(16, 16, 32))
    for x, y, color in bricks:
        v.fill_rect(x + 1, y + 1, BRICK_W - 2, BRICK_H - 2, color)
    v.fill_rect(paddle_x, PADDLE_Y, PADDLE_W, PADDLE_H, vd.COLOR_WHITE)
    v.fill_circle(ball_x, ball_y, RADIUS, vd.COLOR_GOLD)
    v.draw_text(8, 8, "Score %d" % score, vd.COLOR_WHITE)
    v.draw_text(W - 80, 8, "Balls %d" % lives, vd.COLOR_WHITE)
    if on_paddle and not game_over:
        v.draw_text(W // 2 - 108, H // 2, "Space launches the ball", vd.COLOR_LIGHT_GRAY)
    if game_over:
        message = "YOU WIN!" if not bricks else "GAME OVER"
        x = (W - v.get_text_width_scale(message, 24, 24)) // 2  # centred
        v.draw_text_scale(x, H // 2 - 30, message, vd.COLOR_GOLD, 24, 24)
        v.draw_text(W // 2 - 96, H // 2 + 10, "Space plays again", vd.COLOR_WHITE)
    v.wait_frame(60)
