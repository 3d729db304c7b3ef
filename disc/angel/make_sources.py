#!/usr/bin/env python3
"""Writes the sources of the guardian angel's and the ghost's figures into this folder, on the player's
skeleton of 34 nodes (disc/chara/make_sources.py) so that the player's motions move them: angel.mdl, a
small winged figure with a halo (every angel kind shares it), ghost.mdl, a white sheet with dark eyes,
both facing -z as the player's figure does (the wings on the back at +z, the eyes at -z), and
ga_star.png, the angel's HP star in four frames of a 2 x 2 sheet. Run it again after a change:
python3 make_sources.py"""
import os
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "chara"))
from make_sources import model  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_source import write_png  # noqa: E402

ANGEL = ["use body", "box -4 -30 -4 4 -22 4 c 1 0.88 0.75 1 bone head",
         "box -4.5 -31 -4.5 4.5 -28 4.5 c 1 0.85 0.3 1 bone head",
         "use halo", "box -5 -36 -5 5 -35 5 c 1 0.95 0.3 1 bone head",
         "use body", "box -5 -22 -3 5 -8 3 c 0.95 0.95 1 1 bone body",
         "box 5 -21 -2 7 -12 2 c 0.95 0.95 1 1 bone leftarm",
         "box -7 -21 -2 -5 -12 2 c 0.95 0.95 1 1 bone rightarm",
         "box 1 -8 -2 4 0 2 c 0.95 0.95 1 1 bone leftleg",
         "box -4 -8 -2 -1 0 2 c 0.95 0.95 1 1 bone rightleg",
         "use wing", "box -14 -24 3 -2 -12 4 c 0.8 0.9 1 1 bone body",
         "box 2 -24 3 14 -12 4 c 0.8 0.9 1 1 bone body"]
GHOST = ["use sheet", "box -10 -44 -8 10 -30 8 c 0.95 0.95 0.98 1 bone head",
         "box -12 -30 -10 12 -4 10 c 0.92 0.92 0.96 1 bone body",
         "box -14 -4 -12 14 0 12 c 0.88 0.88 0.94 1 bone hips",
         "box 12 -26 -3 16 -18 3 c 0.92 0.92 0.96 1 bone leftarm",
         "box -16 -26 -3 -12 -18 3 c 0.92 0.92 0.96 1 bone rightarm",
         "use eyes", "box -6 -40 -9 -2 -35 -8 c 0.1 0.1 0.15 1 bone head",
         "box 2 -40 -9 6 -35 -8 c 0.1 0.1 0.15 1 bone head"]


def star_pixel(x, y):
    # four frames of a star, each 16 x 16, growing from frame 0 to frame 3
    frame = (x // 16) + 2 * (y // 16)
    cx, cy = x % 16 - 7.5, y % 16 - 7.5
    r = 3 + frame
    if abs(cx) + abs(cy) <= r or (abs(cx) <= 1 and abs(cy) <= r + 2) or (abs(cy) <= 1 and abs(cx) <= r + 2):
        return (255, 240, 120, 255)
    return (0, 0, 0, 0)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "angel.mdl"), "w") as f:
        f.write(model("The guardian angel: a small winged figure with a halo.",
                      ["material body lighting 1", "material halo lighting 0", "material wing lighting 1"], ANGEL))
    with open(os.path.join(here, "ghost.mdl"), "w") as f:
        f.write(model("A ghost of maps 48 and 49: a white sheet with dark eyes.",
                      ["material sheet lighting 1", "material eyes lighting 1"], GHOST))
    write_png(os.path.join(here, "ga_star.png"), 32, 32, star_pixel)
