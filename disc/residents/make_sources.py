#!/usr/bin/env python3
"""Writes the model descriptions of the sample disc's residents into this folder, one figure each on the
player's skeleton of 34 nodes (disc/chara/make_sources.py), so that the player's motions move them: a
head, hair, a shirt with arms and legs, in each resident's own colours, facing -z as the player's figure
does. Penta (c058) also wears a textured sign on the chest (c058_t00.png), the texture his texture
animation swaps for the three frames c092_t05.png, c092_t07.png and c092_t08.png (a red, a green and a
blue mark). Run it again after a change: python3 make_sources.py"""
import os
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "chara"))
from make_sources import BONES, model  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_source import write_png  # noqa: E402

# file: (who, hair, shirt, legs, a hat or not)
RESIDENTS = {
    "c003.mdl": ("Marian (kind 259), who tells fortunes", (0.9, 0.75, 0.2), (0.55, 0.2, 0.6), (0.3, 0.15, 0.35), True),
    "c005.mdl": ("Chiyo (kind 261), an old lady of the island", (0.85, 0.85, 0.85), (0.3, 0.55, 0.3), (0.35, 0.3, 0.2),
                 False),
    "c038.mdl": ("Ki-no (kind 294), a boy of the woods", (0.2, 0.45, 0.15), (0.9, 0.6, 0.15), (0.45, 0.3, 0.15), True),
    "c040.mdl": ("the Hoshidake group (kind 296), who ask the island quiz", (0.95, 0.85, 0.2), (0.85, 0.3, 0.2),
                 (0.9, 0.85, 0.75), True),
    "c023.mdl": ("Mr Ziz (kind 279), host of the new-game scene", (0.5, 0.5, 0.55), (0.2, 0.2, 0.25), (0.15, 0.15, 0.2),
                 True),
    "c032.mdl": ("Daisy (kind 288), who keeps the shop of the meadow", (0.95, 0.85, 0.3), (0.95, 0.55, 0.7),
                 (0.9, 0.9, 0.95), False),
    "c058.mdl": ("Penta (kind 314), host of the load-game scene", (0.1, 0.1, 0.15), (0.95, 0.95, 0.95),
                 (0.95, 0.6, 0.1), False),
}
# the other residents whom the staff roll may pick to stand beside its prop (KoriMosa, Sarao, Kurere,
# Carameru and Skul01 also stand in the new game's scene)
STAFF_ROLL = {
    "c002.mdl": ("KoriMosa (kind 258)", (0.45, 0.3, 0.15), (0.35, 0.6, 0.85), (0.3, 0.3, 0.35), False),
    "c006.mdl": ("Jill (kind 262)", (0.85, 0.45, 0.15), (0.95, 0.8, 0.3), (0.4, 0.25, 0.2), False),
    "c007.mdl": ("Skul01 (kind 263)", (0.92, 0.92, 0.88), (0.15, 0.15, 0.18), (0.15, 0.15, 0.18), False),
    "c020.mdl": ("Chiwawa (kind 276)", (0.75, 0.55, 0.35), (0.95, 0.9, 0.8), (0.75, 0.55, 0.35), False),
    "c021.mdl": ("Amesyo (kind 277)", (0.6, 0.6, 0.62), (0.3, 0.3, 0.35), (0.6, 0.6, 0.62), True),
    "c024.mdl": ("Rudivoz (kind 280)", (0.2, 0.15, 0.1), (0.5, 0.1, 0.15), (0.2, 0.2, 0.2), True),
    "c025.mdl": ("Sarao (kind 281)", (0.95, 0.95, 0.9), (0.95, 0.95, 0.9), (0.3, 0.3, 0.3), False),
    "c027.mdl": ("Matthew (kind 283)", (0.9, 0.75, 0.3), (0.2, 0.5, 0.3), (0.55, 0.45, 0.3), True),
    "c028.mdl": ("Carameru (kind 284)", (0.65, 0.4, 0.15), (0.9, 0.65, 0.3), (0.5, 0.3, 0.1), True),
    "c029.mdl": ("Varir (kind 285)", (0.3, 0.2, 0.5), (0.55, 0.35, 0.75), (0.25, 0.2, 0.35), False),
    "c030.mdl": ("Pukko (kind 286)", (0.95, 0.6, 0.7), (0.95, 0.95, 0.6), (0.5, 0.75, 0.95), False),
    "c031.mdl": ("Katorea (kind 287)", (0.15, 0.15, 0.2), (0.85, 0.2, 0.4), (0.15, 0.15, 0.2), False),
    "c039.mdl": ("Sagasinikofu (kind 295)", (0.5, 0.35, 0.2), (0.55, 0.5, 0.3), (0.35, 0.3, 0.2), True),
    "c046.mdl": ("Kurere (kind 302)", (0.35, 0.75, 0.45), (0.95, 0.95, 0.95), (0.35, 0.75, 0.45), False),
    "c047.mdl": ("Hiyopi (kind 303)", (0.98, 0.85, 0.25), (0.98, 0.85, 0.25), (0.95, 0.55, 0.15), False),
    "c061.mdl": ("Quiz 01 (kind 317)", (0.2, 0.25, 0.6), (0.95, 0.95, 0.95), (0.2, 0.25, 0.6), True),
    "c062.mdl": ("Quiz 02 (kind 318)", (0.6, 0.2, 0.25), (0.95, 0.95, 0.95), (0.6, 0.2, 0.25), True),
    "c063.mdl": ("Storny 01 (kind 319)", (0.55, 0.55, 0.5), (0.6, 0.6, 0.55), (0.45, 0.45, 0.42), False),
    "c064.mdl": ("Storny 02 (kind 320)", (0.5, 0.45, 0.4), (0.55, 0.5, 0.45), (0.4, 0.37, 0.33), False),
    "c065.mdl": ("Storny 03 (kind 321)", (0.45, 0.5, 0.55), (0.5, 0.55, 0.6), (0.35, 0.4, 0.45), False),
}


def c(rgb):
    return "c {} {} {} 1".format(*rgb)


def boxes(hair, shirt, legs, hat):
    b = ["use skin", "box -6 -62 -6 6 -50 6 c 1 0.85 0.7 1 bone head",
         "use hair", "box -6.5 -64 -6.5 6.5 -58 6.5 {} bone head".format(c(hair)),
         "box -6.5 -60 5 6.5 -52 6.5 {} bone head".format(c(hair))]
    if hat:
        b += ["box -9 -66 -9 9 -64 9 {} bone head".format(c(shirt)), "box -5 -72 -5 5 -66 5 {} bone head".format(c(shirt))]
    b += ["use cloth", "box -8 -34 -4 8 -26 4 {} bone hips".format(c(shirt)),
          "box -9 -50 -5 9 -34 5 {} bone body".format(c(shirt)),
          "box 9 -50 -3 14 -32 3 {} bone leftarm".format(c(shirt)),
          "box -14 -50 -3 -9 -32 3 {} bone rightarm".format(c(shirt)),
          "box 2 -30 -3 8 -3 3 {} bone leftleg".format(c(legs)),
          "box -8 -30 -3 -2 -3 3 {} bone rightleg".format(c(legs)),
          "box 2 -3 -5 8 0 3 c 0.3 0.2 0.1 1 bone leftleg",
          "box -8 -3 -5 -2 0 3 c 0.3 0.2 0.1 1 bone rightleg"]
    return b


# the sign's pictures: name -> the mark's colour on a white ground
SIGNS = {"c058_t00.png": (40, 40, 40), "c092_t05.png": (220, 40, 40), "c092_t07.png": (40, 180, 60),
         "c092_t08.png": (50, 80, 220)}


def sign_pixel(colour):
    def pixel(x, y):
        return colour + (255,) if 4 <= x < 12 and 4 <= y < 12 else (255, 255, 255, 255)
    return pixel


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, (who, hair, shirt, legs, hat) in {**RESIDENTS, **STAFF_ROLL}.items():
        materials = ["material skin lighting 1", "material hair lighting 1", "material cloth lighting 1"]
        parts = boxes(hair, shirt, legs, hat)
        text = model("A resident of the sample island: " + who + ".", materials, parts)
        if name == "c058.mdl":
            # the sign on the chest: texture 0 of the figure
            text = text.replace("material skin lighting 1\n", "material sign texture c058_t00 lighting 1\nmaterial skin lighting 1\n")
            text += "\n".join(["mesh sign root uv float colour normal float", "bones " + BONES, "use sign",
                               "box -5 -46 -6 5 -38 -5 c 1 1 1 1 bone body"]) + "\n"
        with open(os.path.join(here, name), "w") as f:
            f.write(text)
    for name, colour in SIGNS.items():
        write_png(os.path.join(here, name), 16, 16, sign_pixel(colour))
