"""Flappy: fly the bird through the gaps between the pipes.

Space flaps. Each pipe passed scores a point; the ground or a pipe ends the flight, and Space
then goes back to the title screen. Escape quits.
"""
import vandrel as vd

W, H = 240, 320
GROUND = 290            # the top of the ground, where the score is written
BIRD_X, BIRD = 60, 12   # the bird's column and size
PIPE_W, GAP = 32, 96    # a pipe's width and the gap between its two halves
SPACING = 130           # from one pipe to the next
FLAP, GRAVITY = -4.5, 0.3
TITLE, PLAY, OVER = 0, 1, 2


def new_pipe(x):
    return [x, vd.random(50, GROUND - GAP - 50), False]  # x, top of the gap, passed yet


v = vd.Vandrel()
v.open(W, H, "Flappy")
scene = TITLE
bird_y, speed, score, pipes = 150.0, 0.0, 0, []

while not v.is_closed():
    v.update()
    if v.is_key_pressed(vd.KEY_ESCAPE):
        break
    flap = v.is_key_pressed(vd.KEY_SPACE)
    if scene == TITLE and flap:
        bird_y, speed, score = 150.0, FLAP, 0
        pipes = [new_pipe(W + 20 + i * SPACING) for i in range(3)]
        scene = PLAY
    elif scene == PLAY:
        if flap:
            speed = FLAP
            v.play_beep(660, 30)
        speed = min(speed + GRAVITY, 6)
        bird_y += speed
        for pipe in pipes:
            pipe[0] -= 2
            if not pipe[2] and pipe[0] + PIPE_W < BIRD_X:
                pipe[2] = True
                score += 1
                v.play_beep(990, 60)
            in_column = pipe[0] < BIRD_X + BIRD and pipe[0] + PIPE_W > BIRD_X
            if in_column and not pipe[1] < bird_y < pipe[1] + GAP - BIRD:
                scene = OVER
        if pipes[0][0] < -PIPE_W:
            pipes.pop(0)
            pipes.append(new_pipe(pipes[-1][0] + SPACING))
        if bird_y < 0 or bird_y + BIRD >= GROUND:
            scene = OVER
        if scene == OVER:
            v.play_beep(200, 200)
    elif scene == OVER and flap:
        scene, pipes, bird_y = TITLE, [], 150.0

    v.clear(vd.COLOR_SKY_BLUE)
    for x, gap_y, _ in pipes:
        v.fill_rect(x, 0, PIPE_W, gap_y, vd.COLOR_GREEN)
        v.fill_rect(x, gap_y + GAP, PIPE_W, GROUND - gap_y - GAP, vd.COLOR_GREEN)
    v.fill_rect(0, GROUND, W, H - GROUND, vd.COLOR_BROWN)
    v.fill_rect(BIRD_X, int(bird_y), BIRD, BIRD, vd.COLOR_YELLOW)
    if scene == TITLE:
        v.draw_text(96, 100, "FLAPPY", vd.COLOR_WHITE)
        v.draw_text(72, 200, "SPACE: FLY", vd.COLOR_WHITE)
    else:
        v.draw_text(8, GROUND + 11, f"SCORE {score}", vd.COLOR_WHITE)
    if scene == OVER:
        v.draw_text(84, 120, "GAME OVER", vd.COLOR_WHITE)
    v.wait_frame(60)
