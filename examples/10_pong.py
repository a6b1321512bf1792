"""10 Pong: the first video game hit, you against the computer.

Up and Down move your paddle on the left. Space starts a game; the first to 5 points wins.
Escape quits.
"""
import vandrel as vd

W, H = 640, 400
PADDLE_W, PADDLE_H = 10, 70
RADIUS = 7                       # the ball's radius
PLAYER_X, COMPUTER_X = 20, W - 30
WIN_SCORE = 5
TITLE, PLAY, GAME_OVER = 0, 1, 2  # the game's scenes


def serve(direction):
    """A new ball in the middle, flying left (-1) or right (1)."""
    return W // 2, H // 2, 5 * direction, vd.random(-3, 3)


v = vd.Vandrel()
v.open(W, H, "Pong")

player_y = computer_y = (H - PADDLE_H) // 2
ball_x, ball_y, speed_x, speed_y = serve(1)
player_score = computer_score = 0

while not v.is_closed():
    v.update()
    if v.is_key_pressed(vd.KEY_ESCAPE):
        break
    scene = v.get_scene()

    # --- the rules ---
    if scene == TITLE or scene == GAME_OVER:
        if v.is_key_pressed(vd.KEY_SPACE):
            player_score = computer_score = 0
            ball_x, ball_y, speed_x, speed_y = serve(1)
            v.set_scene(PLAY)

    elif scene == PLAY:
        # Your paddle follows the keys and stays on the screen.
        if v.is_key_down(vd.KEY_UP):
            player_y -= 6
        if v.is_key_down(vd.KEY_DOWN):
            player_y += 6
        player_y = max(0, min(H - PADDLE_H, player_y))

        # The computer follows the ball, but a little slower than the ball can fly.
        target = ball_y - PADDLE_H // 2
        if computer_y < target - 4:
            computer_y += 4
        elif computer_y > target + 4:
            computer_y -= 4

        ball_x += speed_x
        ball_y += speed_y

        # Top and bottom walls bounce the ball back.
        if ball_y < RADIUS or ball_y > H - RADIUS:
            speed_y = -speed_y
            ball_y = max(RADIUS, min(H - RADIUS, ball_y))
            v.play_beep(300, 40)

        # A paddle sends the ball back; where it hits decides the new angle.
        ball_box = (ball_x - RADIUS, ball_y - RADIUS, 2 * RADIUS, 2 * RADIUS)
        for paddle_x, paddle_y, direction in ((PLAYER_X, player_y, 1), (COMPUTER_X, computer_y, -1)):
            moving_towards = (speed_x < 0) if direction == 1 else (speed_x > 0)
            if moving_towards and vd.rect_overlap(*ball_box, paddle_x, paddle_y, PADDLE_W, PADDLE_H):
                speed_x = direction * min(abs(speed_x) + 1, 12)   # a little faster each time
                speed_y = (ball_y - (paddle_y + PADDLE_H // 2)) // 6 + vd.random(-1, 1)
                v.play_beep(600, 40)

        # A ball that leaves the screen is a point for the other side.
        if ball_x < 0:
            computer_score += 1
            ball_x, ball_y, speed_x, speed_y = serve(1)
            v.play_beep(150, 200)
        elif ball_x > W:
            player_score += 1
            ball_x, ball_y, speed_x, speed_y = serve(-1)
            v.play_beep(900, 200)
        if player_score == WIN_SCORE or computer_score == WIN_SCORE:
            v.set_scene(GAME_OVER)

    # --- the picture ---
    v.clear(vd.COLOR_BLACK)
    for y in range(0, H, 20):                      # the dashed net
        v.fill_rect(W // 2 - 2, y, 4, 10, vd.COLOR_DARK_GRAY)
    v.draw_text_scale(W // 2 - 60, 16, str(player_score), vd.COLOR_WHITE, 24, 24)
    v.draw_text_scale(W // 2 + 40, 16, str(computer_score), vd.COLOR_WHITE, 24, 24)
    v.fill_rect(PLAYER_X, player_y, PADDLE_W, PADDLE_H, vd.COLOR_SKY_BLUE)
    v.fill_rect(COMPUTER_X, computer_y, PADDLE_W, PADDLE_H, vd.COLOR_ORANGE)

    if scene == PLAY:
        v.fill_circle(ball_x, ball_y, RADIUS, vd.COLOR_WHITE)
    else:
        v.fill_rect(120, 140, W - 240, 120, vd.COLOR_ARGB(200, 0, 0, 40))
        if scene == TITLE:
            v.draw_text_scale(W // 2 - 64, 160, "PONG", vd.COLOR_GOLD, 32, 32)
        elif player_score > computer_score:
            v.draw_text_scale(W // 2 - 112, 160, "YOU WIN!", vd.COLOR_GREEN, 28, 28)
        else:
            v.draw_text_scale(W // 2 - 120, 160, "YOU LOSE", vd.COLOR_RED, 30, 28)
        v.draw_text(W // 2 - 88, 210, "Press Space to play", vd.COLOR_WHITE)
        v.draw_text(W // 2 - 100, 226, "Up and Down move you", vd.COLOR_LIGHT_GRAY)

    v.wait_frame(60)
