"""09 Star Catcher: the Vandrel demo game.

Move the basket with the arrow keys (or the mouse), catch the falling stars, avoid the rocks.
Enter starts a round, Escape quits. The game uses scenes (title, play, game over), shapes, bitmap
text, keyboard and mouse input, beeps and frame pacing. Left alone on the title screen for three
seconds it plays a demo round by itself, like an arcade machine.
"""
import math

import vandrel as vd

W, H = 480, 360
TITLE, PLAY, GAME_OVER = 0, 1, 2
DT = 1 / 60        # the game runs at 60 frames per second: each frame is 1/60 of a second
DEMO_AFTER = 180   # frames on the title screen before the demo round starts


class Game:
    def __init__(self):
        self.v = vd.Vandrel()
        self.v.open(W, H, "Star Catcher", center=True, resizable=True)
        self.v.aspect_lock(True, vd.COLOR_ARGB(255, 10, 10, 30))
        self.v.show_fps(True)
        self.autoplay = False   # True while the game plays a demo round by itself
        self.idle = 0           # frames spent on the title screen
        self.best = 0
        self.reset()

    def reset(self, autoplay=False):
        self.autoplay = autoplay
        self.x = W // 2
        self.score = 0
        self.lives = 3
        self.items = []      # [x, y, speed, is_star]
        self.spawn_timer = 0.0

    def spawn(self):
        is_star = vd.random(0, 3) > 0
        self.items.append([vd.random(20, W - 20), -10.0, vd.random(90, 180), is_star])

    def step(self, dt):
        v = self.v
        scene = v.get_scene()
        if v.is_key_pressed(vd.KEY_ESCAPE):
            return False
        start = v.is_key_pressed(vd.KEY_ENTER) or v.is_mouse_pressed(vd.MOUSE_LEFT)
        if scene == TITLE:
            self.idle += 1
            if start or self.idle >= DEMO_AFTER:
                self.reset(autoplay=not start)
                v.set_scene(PLAY)
        elif scene == PLAY:
            if self.autoplay and start:   # a player takes over from the demo
                self.reset()
            self.play(dt)
        elif start or self.autoplay:
            self.idle = 0
            v.set_scene(TITLE)
        return True

    def play(self, dt):
        v = self.v
        speed = 260 * dt
        if v.is_key_down(vd.KEY_LEFT):
            self.x -= speed
        if v.is_key_down(vd.KEY_RIGHT):
            self.x += speed
        if v.is_mouse_down(vd.MOUSE_LEFT):
            self.x = v.get_mouse_x()
        if self.autoplay and self.items:
            stars = [i for i in self.items if i[3]] or self.items
            target = max(stars, key=lambda i: i[1])[0]
            self.x += max(-speed, min(speed, target - self.x))
        self.x = max(30, min(W - 30, self.x))

        self.spawn_timer -= dt
        if self.spawn_timer <= 0:
            self.spawn()
            self.spawn_timer = 0.6
        for item in self.items[:]:
            item[1] += item[2] * dt
            caught = vd.rect_overlap(int(self.x) - 30, H - 40, 60, 14, item[0] - 8, int(item[1]) - 8, 16, 16)
            if caught:
                self.items.remove(item)
                if item[3]:
                    self.score += 1
                    v.play_beep(880, 60, 1, 400)
                else:
                    self.lives -= 1
                    v.play_beep(160, 200, 1, 600)
            elif item[1] > H + 10:
                self.items.remove(item)
        if self.lives <= 0:
            if not self.autoplay:
                self.best = max(self.best, self.score)
            v.set_scene(GAME_OVER)

    def draw(self, t):
        v = self.v
        v.clear(vd.COLOR_ARGB(255, 16, 18, 40))
        for i in range(40):   # twinkling background
            sx, sy = (i * 97) % W, (i * 53) % (H - 60)
            glow = 120 + int(100 * math.sin(t * 2 + i))
            v.set_pixel(sx, sy, vd.COLOR_RGB(glow, glow, 255))
        v.fill_rect(0, H - 24, W, 24, vd.COLOR_DARK_GREEN)
        scene = v.get_scene()
        if scene == TITLE:
            v.draw_text_scale(W // 2 - 150, 90, "STAR CATCHER", vd.COLOR_GOLD, 25, 25)
            v.draw_text(W // 2 - 116, 170, "Arrows or mouse to move", vd.COLOR_WHITE)
            v.draw_text(W // 2 - 100, 190, "Press Enter to start", vd.COLOR_LIGHT_GRAY)
            v.draw_text(W // 2 - 40, 230, f"Best {self.best}", vd.COLOR_SKY_BLUE)
        else:
            for x, y, _, is_star in self.items:
                if is_star:
                    self.star(int(x), int(y), vd.COLOR_GOLD)
                else:
                    v.fill_circle(int(x), int(y), 8, vd.COLOR_BROWN)
                    v.draw_circle(int(x), int(y), 8, vd.COLOR_DARK_GRAY)
            bx = int(self.x)
            v.fill_rect(bx - 30, H - 40, 60, 14, vd.COLOR_ORANGE)
            v.draw_rect(bx - 30, H - 40, 60, 14, vd.COLOR_WHITE)
            v.draw_text(8, 8, f"Score {self.score}", vd.COLOR_WHITE)
            if self.autoplay:
                v.draw_text(W // 2 - 112, 40, "DEMO - press Enter to play", vd.COLOR_GOLD)
            for i in range(self.lives):
                v.fill_circle(W - 16 - i * 18, 12, 6, vd.COLOR_RED)
            if scene == GAME_OVER:
                v.fill_rect(0, 0, W, H, vd.COLOR_ARGB(160, 0, 0, 0))
                v.draw_text_scale(W // 2 - 108, 120, "GAME OVER", vd.COLOR_RED, 24, 24)
                v.draw_text(W // 2 - 112, 180, "Press Enter to continue", vd.COLOR_WHITE)

    def star(self, x, y, color):
        pts = []
        for k in range(10):
            r = 10 if k % 2 == 0 else 4
            a = math.pi / 2 + k * math.pi / 5
            pts.append((x + int(r * math.cos(a)), y - int(r * math.sin(a))))
        for k in range(10):
            self.v.fill_triangle(x, y, *pts[k], *pts[(k + 1) % 10], color)

    def run(self):
        v = self.v
        while not v.is_closed():
            v.update()
            if not self.step(DT):
                break
            self.draw(v.get_time())
            v.wait_frame(60)


if __name__ == "__main__":
    Game().run()
