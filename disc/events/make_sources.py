#!/usr/bin/env python3
"""Writes the sources of the mini events' figures and pictures into this folder: the rock (one figure
for the five kinds), the rock marker, the broken rock, the coin, the flower, the fishing grass, the
butterfly and the fish (these two on the player's skeleton, disc/chara/make_sources.py, so that the
player's motions move them), the star piece strips texstar1.png..texstar7.png (four frames of a
star across, one colour each), and m068.obj, the terrain of map 68 (the fishing map): map 22's ground
with its near shore (z below 176.4) sloping into the sea, under water level 12 from z 166 on. The
world's y grows downward; figures stand on y 0.
Run it again after a change: python3 make_sources.py"""
import os
import runpy
import sys
import types

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "chara"))
from make_sources import model  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_source import write_png  # noqa: E402


def plain(comment, node, materials, meshes):
    lines = ["# " + comment + " Written by make_sources.py.", "node %s -" % node] + materials
    for name, boxes in meshes:
        lines.append("mesh %s %s colour normal float" % (name, node))
        lines += boxes
    return "\n".join(lines) + "\n"


PLAIN = {
    "rock.mdl": ("A breakable rock (every kind): a grey boulder with a lighter top.", "rock",
                 ["material stone lighting 1 colour 0.5 0.48 0.45 1"],
                 [("rock", ["use stone", "box -16 -20 -14 16 0 14 c 0.5 0.48 0.45 1",
                            "box -11 -30 -9 10 -20 10 c 0.6 0.58 0.55 1"])]),
    "marker.mdl": ("The rock marker: a flat pale stone where the player stands.", "marker",
                   ["material plate lighting 1 colour 0.8 0.75 0.6 1"],
                   [("marker", ["use plate", "box -8 -1 -8 8 0 8 c 0.8 0.75 0.6 1"])]),
    "rubble.mdl": ("A broken rock: low grey rubble.", "rubble",
                   ["material stone lighting 1 colour 0.45 0.43 0.4 1"],
                   [("rubble", ["use stone", "box -14 -5 -12 -2 0 0 c 0.45 0.43 0.4 1",
                                "box 0 -7 -4 13 0 10 c 0.5 0.48 0.45 1",
                                "box -8 -4 4 2 0 13 c 0.42 0.4 0.38 1"])]),
    "coin.mdl": ("A coin: a gold disc standing on its edge.", "coin",
                 ["material gold lighting 1 colour 1 0.8 0.2 1"],
                 [("coin", ["use gold", "box -6 -12 -1 6 0 1 c 1 0.8 0.2 1",
                            "box -4 -14 -1 4 -12 1 c 1 0.85 0.3 1"])]),
    "flower.mdl": ("A flower: a green stem and a red bloom.", "flower",
                   ["material stem lighting 1 colour 0.2 0.6 0.2 1",
                    "material bloom lighting 1 colour 0.95 0.3 0.4 1"],
                   [("stem", ["use stem", "box -1 -16 -1 1 0 1 c 0.2 0.6 0.2 1"]),
                    ("bloom", ["use bloom", "box -5 -22 -5 5 -16 5 c 0.95 0.3 0.4 1"])]),
    "grass.mdl": ("Fishing grass: three thin blue-green blades.", "grass",
                  ["material blade lighting 1 colour 0.2 0.7 0.6 1"],
                  [("grass", ["use blade", "box -4 -14 -1 -2 0 1 c 0.2 0.7 0.6 1",
                              "box -1 -18 -1 1 0 1 c 0.2 0.7 0.6 1",
                              "box 2 -12 -1 4 0 1 c 0.2 0.7 0.6 1"])]),
}

BUTTERFLY = ["use wing", "box -9 -34 -1 -1 -26 1 c 1 0.8 0.2 1 bone body",
             "box 1 -34 -1 9 -26 1 c 1 0.8 0.2 1 bone body",
             "use body", "box -1 -34 -3 1 -26 3 c 0.2 0.15 0.1 1 bone body"]
FISH = ["use scale", "box -3 -36 -12 3 -28 10 c 0.4 0.55 0.8 1 bone body",
        "box -1 -38 10 1 -26 16 c 0.35 0.5 0.75 1 bone body"]

WATER_LEVEL = 12.0
SHORE_Z = 176.4  # the centre of grid row 4, where the fishing spot of map 68 lies


def load_map_sources():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "maps", "make_sources.py")
    return types.SimpleNamespace(**runpy.run_path(path))


def write_fishing_map(here):
    maps = load_map_sources()

    def height(x, z):
        shore = (SHORE_Z - z) * 1.2 if z < SHORE_Z else 0.0
        return max(maps.height(x, z), shore)

    maps.write_terrain(os.path.join(here, "m068.obj"), height, "map 68", (137.2, 156.8, 166.6, SHORE_Z))


STAR_COLOURS = [(255, 230, 60), (80, 140, 255), (255, 130, 200), (255, 150, 40), (170, 90, 230), (80, 210, 100),
                (240, 60, 50)]


def star_pixel(colour):
    def pixel(x, y):
        # four frames of a 16 x 16 star across the strip, the points growing from frame 0 to 3
        frame = x // 16
        cx, cy = x % 16 - 7.5, y - 7.5
        r = 2 + frame
        if abs(cx) + abs(cy) <= r + 1 or (abs(cx) <= 1 and abs(cy) <= r + 3) or (abs(cy) <= 1 and abs(cx) <= r + 3):
            return colour + (255,)
        return (0, 0, 0, 0)
    return pixel


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, (comment, node, materials, meshes) in PLAIN.items():
        with open(os.path.join(here, name), "w") as f:
            f.write(plain(comment, node, materials, meshes))
    with open(os.path.join(here, "butterfly.mdl"), "w") as f:
        f.write(model("A butterfly: two yellow wings about a dark body.",
                      ["material wing lighting 1", "material body lighting 1"], BUTTERFLY))
    with open(os.path.join(here, "fish.mdl"), "w") as f:
        f.write(model("A fish hanging head down.", ["material scale lighting 1"], FISH))
    write_fishing_map(here)
    for i, colour in enumerate(STAR_COLOURS):
        write_png(os.path.join(here, "texstar%d.png" % (i + 1)), 64, 16, star_pixel(colour))
