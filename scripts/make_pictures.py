"""Regenerates the pictures of the gallery (docs/gallery/NN_name.png) and of the tutorial
(docs/tutorial/stepN_name.png) by running every example and step headless.

    PYTHONPATH=build /usr/bin/python3 scripts/make_pictures.py [NAME ...]

With names (file names or parts of them, "pong", "step3") only those pictures are made. Each
script runs in its own process under SDL's dummy drivers for a fixed number of frames
(VANDREL_MAX_FRAMES), and vandrel saves the last frame (VANDREL_SCREENSHOT). For some games a
short plan of keys and mouse moves below plays a few seconds first, so that the picture shows the
game being played rather than its title screen; the plan is fed in by standing in for the input
methods of vandrel.Vandrel, so the scripts themselves run unchanged.
"""
import json
import os
import pathlib
import runpy
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
EXAMPLES = ROOT / "examples"
TUTORIAL = ROOT / "docs" / "tutorial"
GALLERY_PICTURES = ROOT / "docs" / "gallery"

# Per script: frames to run; keys held as [name, first frame, last frame]; a mouse path as
# [frame, x, y, left button down] points joined by straight lines; text typed from a frame on.
PLANS = {
    "03_mouse_paint": {"frames": 100, "mouse": [[10, 80, 300, False], [12, 80, 300, True], [40, 200, 140, True],
                                               [70, 330, 380, True], [95, 560, 150, True]]},
    "05_high_scores": {"frames": 100, "keys": [["ENTER", 20, 20], ["ENTER", 45, 45], ["ENTER", 75, 75]]},
    "07_synthesizer": {"frames": 60, "keys": [["1", 50, 52], ["3", 50, 52], ["5", 50, 52]]},
    "09_star_catcher": {"frames": 420},
    "10_pong": {"frames": 150, "keys": [["SPACE", 5, 6], ["UP", 40, 52]]},
    "11_breakout": {"frames": 100, "keys": [["SPACE", 5, 6]]},
    "12_snake": {"frames": 130, "keys": [["UP", 50, 51], ["RIGHT", 95, 96]]},
    "13_platformer": {"frames": 150, "keys": [["RIGHT", 10, 150], ["UP", 70, 71], ["UP", 120, 121]]},
    "14_space_shooter": {"frames": 80, "keys": [["LEFT", 5, 25], ["UP", 30, 55], ["SPACE", 40, 41],
                                                ["SPACE", 55, 56], ["SPACE", 70, 71]]},
    "15_level_editor": {"frames": 60, "mouse": [[5, 100, 230, False], [8, 100, 230, True], [40, 420, 230, True],
                                                [45, 430, 300, False]]},
    "16_text_adventure": {"frames": 200, "type": [5, "LOOK\nGO EAST\nTAKE LAMP\nGO EAST\n"]},
    "step3_keyboard": {"frames": 40, "keys": [["RIGHT", 5, 40], ["UP", 10, 40]]},
    "step4_sprite": {"frames": 40, "keys": [["LEFT", 5, 40], ["UP", 10, 40]]},
    "step5_sound": {"frames": 40, "keys": [["RIGHT", 5, 40], ["UP", 10, 40]]},
    "step6_score": {"frames": 40, "keys": [["RIGHT", 5, 40], ["UP", 10, 40]]},
    "step7_scenes": {"frames": 50, "keys": [["ENTER", 5, 6], ["RIGHT", 10, 50], ["UP", 20, 50]]},
}
DEFAULT_FRAMES = 60


def scripts():
    """(script, picture) pairs for every gallery example and tutorial step."""
    pairs = [(p, GALLERY_PICTURES / (p.stem + ".png")) for p in sorted(EXAMPLES.glob("[0-9][0-9]_*.py"))]
    pairs += [(p, p.with_suffix(".png")) for p in sorted(TUTORIAL.glob("step*_*.py"))]
    return pairs


def key_holds(plan):
    """The plan's key presses as (key name, first frame, last frame), typed text included."""
    holds = [tuple(k) for k in plan.get("keys", [])]
    if "type" in plan:
        frame, text = plan["type"]
        for ch in text:
            name = {"\n": "ENTER", " ": "SPACE"}.get(ch, ch.upper())
            holds.append((name, frame, frame))
            frame += 3
    return holds


def run_child(script, plan):
    """Runs inside the child process: plays the plan through a stand-in class, then the script."""
    import vandrel as vd

    holds = [(getattr(vd, "KEY_" + name), first, last) for name, first, last in key_holds(plan)]
    path = plan.get("mouse", [])

    def held(key, frame):
        return any(k == key and first <= frame <= last for k, first, last in holds)

    def mouse_at(frame):
        """(x, y, left down) on the path at this frame, or None outside it."""
        for (f0, x0, y0, d0), (f1, x1, y1, _) in zip(path, path[1:]):
            if f0 <= frame <= f1:
                t = (frame - f0) / max(1, f1 - f0)
                return round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), d0
        return None

    class Scripted(vd.Vandrel):
        frame = 0    # update() calls so far; the plan's frame numbers count these

        def update(self):
            super().update()
            self.frame += 1

        def is_key_down(self, key):
            return held(key, self.frame) or super().is_key_down(key)

        def is_key_pressed(self, key):
            return (held(key, self.frame) and not held(key, self.frame - 1)) or super().is_key_pressed(key)

        def is_key_released(self, key):
            return (held(key, self.frame - 1) and not held(key, self.frame)) or super().is_key_released(key)

        def get_mouse_x(self):
            at = mouse_at(self.frame)
            return at[0] if at else super().get_mouse_x()

        def get_mouse_y(self):
            at = mouse_at(self.frame)
            return at[1] if at else super().get_mouse_y()

        def is_mouse_down(self, button):
            at = mouse_at(self.frame)
            return (button == vd.MOUSE_LEFT and at is not None and at[2]) or super().is_mouse_down(button)

    vd.Vandrel = Scripted
    sys.argv = [str(script)]
    runpy.run_path(str(script), run_name="__main__")


def make_picture(script, picture):
    plan = PLANS.get(script.stem, {})
    picture.parent.mkdir(parents=True, exist_ok=True)
    picture.unlink(missing_ok=True)   # a stale picture must not pass for a new one
    with tempfile.TemporaryDirectory() as work:
        # The tutorial's steps find their picture and sound in the folder they start from.
        if script.parent == TUTORIAL:
            for asset in TUTORIAL.iterdir():
                if asset.suffix in (".png", ".wav") and not asset.stem.startswith("step"):
                    shutil.copy(asset, work)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   VANDREL_MAX_FRAMES=str(plan.get("frames", DEFAULT_FRAMES)),
                   VANDREL_SCREENSHOT=str(picture))
        env["PYTHONPATH"] = os.pathsep.join(os.path.abspath(p) for p in env.get("PYTHONPATH", "").split(os.pathsep) if p)
        result = subprocess.run([sys.executable, __file__, "--child", str(script), json.dumps(plan)], cwd=work,
                                env=env, capture_output=True, text=True, timeout=300)
    ok = result.returncode == 0 and picture.exists()
    print(("made " if ok else "FAILED ") + str(picture.relative_to(ROOT)))
    if not ok:
        print(result.stdout + result.stderr)
    return ok


def main(args):
    if args[:1] == ["--child"]:
        run_child(pathlib.Path(args[1]), json.loads(args[2]))
        return 0
    chosen = [(s, p) for s, p in scripts() if not args or any(a in s.name for a in args)]
    failed = [s for s, p in chosen if not make_picture(s, p)]
    return 1 if failed or not chosen else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
