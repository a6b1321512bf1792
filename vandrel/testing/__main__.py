"""Command line of vandrel.testing.

    python -m vandrel.testing record game.py session.txt     play, and save what you pressed
    python -m vandrel.testing replay game.py session.txt     show that the replay matches
    python -m vandrel.testing run game.py [--plan plan.txt] [--frames N] [--shot N out.png ...]

Each runs the game in a fresh temporary copy of its folder; --in-place runs it where it is.
"""
import argparse
import sys

from .record import record_game, replay
from .runner import DEFAULT_FRAMES, progress, run_game


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python -m vandrel.testing", description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    rec = commands.add_parser("record", help="play a game in its window and save the input to a file")
    rec.add_argument("game")
    rec.add_argument("file")
    rec.add_argument("--seed", type=int, default=0)
    rep = commands.add_parser("replay", help="replay a recording headless and check the last picture")
    rep.add_argument("game")
    rep.add_argument("file")
    run = commands.add_parser("run", help="run a game headless with an input plan")
    run.add_argument("game")
    run.add_argument("--plan")
    run.add_argument("--frames", type=int, default=None,
                     help=f"updates the game may make (default: a recording's, else {DEFAULT_FRAMES})")
    run.add_argument("--seed", type=int, default=None, help="the random seed (default: a recording's, else 0)")
    for sub in (rep, run):
        sub.add_argument("--shot", nargs=2, action="append", default=[], metavar=("FRAME", "PNG"),
                         help="save the picture of FRAME to PNG")
    for sub in (rec, rep, run):
        sub.add_argument("--in-place", action="store_true",
                         help="run the game in its own folder, not in a fresh temporary copy of it")
    args = parser.parse_args(argv)

    if args.command == "record":
        result = record_game(args.game, args.file, seed=args.seed, fresh_folder=not args.in_place)
        print(f"recorded {args.file}: the game {result.outcome} {progress(result.frames)}", file=sys.stderr)
        if result.failure:
            print(result.failure, file=sys.stderr)
        return 0 if result.ok else 1
    shots = {int(frame): path for frame, path in args.shot}
    if args.command == "replay":
        result = replay(args.game, args.file, screenshots=sorted(shots), fresh_folder=not args.in_place)
    else:
        result = run_game(args.game, args.plan, frames=args.frames, screenshots=sorted(shots), seed=args.seed,
                          fresh_folder=not args.in_place)
    for frame, path in shots.items():
        result.screenshots[frame].save(path)
    sys.stdout.write(result.stdout)
    if result.failure:
        print(result.failure, file=sys.stderr)
    else:
        print(f"{result.outcome} {progress(result.frames)}", file=sys.stderr)
    if args.command == "replay":
        print("the last picture matches the recording" if result.matches_recording
              else "the last picture differs from the recording", file=sys.stderr)
        return 0 if result.ok and result.matches_recording else 1
    return 0 if result.ok else 1


if __name__ == "__main__":
    sys.exit(main())
