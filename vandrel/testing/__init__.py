"""Testing games made with Vandrel, frame by frame, without a window or a player.

    from vandrel.testing import run_game, Plan

    result = run_game("pong.py", Plan().tap(1, "SPACE").down(5, "UP"), frames=120, screenshots=[60])
    assert result.ok and result.screenshots[60].find(0xFF87CEEB)

Each game runs in its own process in the engine's test mode: wait_frame does not sleep, the delta
time is exactly 1/fps of the last wait_frame, get_time and get_fps follow the frame count, random
numbers are seeded, and the video and audio drivers are headless. Two runs with the same input
show the same frames bit for bit. From pytest, the fixture `vandrel_game` hands a GameController
that steps a game in lock-step with the test (add `pytest_plugins = ["vandrel.testing.plugin"]`
to conftest.py).
"""
from .frame import Box, Frame, GoldenMismatch, check_golden, difference
from .plan import KEY_CODES, Plan, key_code
from .runner import (DEFAULT_FRAMES, DEFAULT_TIMEOUT, GameController, GameEnded, GameError, GameResult, GameTimeout,
                     Sound, game_name, progress, run_game, seed_for, start_game)
from .record import record_game, replay
from .classroom import GamePath, games_in

__all__ = ["Box", "Frame", "GoldenMismatch", "check_golden", "difference", "KEY_CODES", "Plan", "key_code",
           "DEFAULT_FRAMES", "DEFAULT_TIMEOUT", "GameController", "GameEnded", "GameError", "GameResult",
           "GameTimeout", "Sound", "game_name", "progress", "run_game", "seed_for", "start_game", "record_game",
           "replay", "GamePath", "games_in"]
