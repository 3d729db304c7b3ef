#!/usr/bin/env python3
"""Writes the model and motion descriptions of the player's figure into this folder: the hidden body
(player.mdl), the outfit parts head.mdl, upper.mdl and lower.mdl, the costume figures' parts of each
sex (costume0_*.mdl, costume1_*.mdl), and the walk, stand and run motions with the two of picking an
item up (pick: a stoop) and holding it up (lift), and the costume figures' turn and bow (twirl, bow).
All four models share one skeleton of 34 nodes, so that one motion moves them alike: the feet are nodes
25 and 27 (footsteps), the hands nodes 32 and 33 (held items, the foot shadows). The world's y grows
downward; the figure stands on y 0 and faces -z, the way a character turned by yaw 0 looks, so its
left side lies at +x. Run it again after a change: python3 make_sources.py"""

SPARE = "spare{:02d}"
NODES = {
    0: ("root", "-", (0, 0, 0)),
    1: ("hips", "root", (0, -30, 0)),
    2: ("body", "hips", (0, -4, 0)),
    3: ("head", "body", (0, -18, 0)),
    4: ("leftleg", "hips", (5, 0, 0)),
    5: ("rightleg", "hips", (-5, 0, 0)),
    6: ("leftarm", "body", (10, -16, 0)),
    7: ("rightarm", "body", (-10, -16, 0)),
    25: ("leftfoot", "leftleg", (0, 30, 0)),
    27: ("rightfoot", "rightleg", (0, 30, 0)),
    32: ("lefthand", "leftarm", (2, 18, 0)),
    33: ("righthand", "rightarm", (-2, 18, 0)),
}
BONES = "hips body head leftleg rightleg leftarm rightarm"


def skeleton():
    lines = []
    for i in range(34):
        name, parent, t = NODES.get(i, (SPARE.format(i), "root", (0, 0, 0)))
        lines.append("node {} {} t {} {} {}".format(name, parent, *t))
    return lines


def model(comment, materials, boxes):
    lines = ["# " + comment + " Written by make_sources.py."] + skeleton() + materials
    lines += ["mesh part root colour normal float", "bones " + BONES] + boxes
    return "\n".join(lines) + "\n"


PARTS = {
    "player.mdl": ("The player's body: hidden, it carries position, motion and collision; a marker box.",
                   ["material marker lighting 0 colour 1 0 1 1"],
                   ["use marker", "box -1 -31 -1 1 -29 1 c 1 0 1 1 bone hips"]),
    "head.mdl": ("The player's head part: face and hair.",
                 ["material skin lighting 1", "material hair lighting 1"],
                 ["use skin", "box -6 -62 -6 6 -50 6 c 1 0.85 0.7 1 bone head",
                  "use hair", "box -6.5 -64 -6.5 6.5 -58 6.5 c 0.35 0.2 0.1 1 bone head",
                  "box -6.5 -60 5 6.5 -52 6.5 c 0.35 0.2 0.1 1 bone head"]),
    "upper.mdl": ("The player's upper part: shirt and arms.",
                  ["material shirt lighting 1"],
                  ["use shirt", "box -8 -34 -4 8 -26 4 c 0.85 0.25 0.2 1 bone hips",
                   "box -9 -50 -5 9 -34 5 c 0.85 0.25 0.2 1 bone body",
                   "box 9 -50 -3 14 -32 3 c 0.85 0.25 0.2 1 bone leftarm",
                   "box -14 -50 -3 -9 -32 3 c 0.85 0.25 0.2 1 bone rightarm"]),
    "lower.mdl": ("The player's lower part: trousers and shoes.",
                  ["material cloth lighting 1"],
                  ["use cloth", "box 2 -30 -3 8 -3 3 c 0.2 0.3 0.7 1 bone leftleg",
                   "box -8 -30 -3 -2 -3 3 c 0.2 0.3 0.7 1 bone rightleg",
                   "box 2 -3 -5 8 0 3 c 0.3 0.2 0.1 1 bone leftleg",
                   "box -8 -3 -5 -2 0 3 c 0.3 0.2 0.1 1 bone rightleg"]),
}


def costume(sex, hat, shirt, trousers):
    """The costume figures' parts of a sex: head with a hat, a shirt, trousers, in their colours."""
    c = lambda rgb: "{} {} {} 1".format(*rgb)
    return {
        "costume{}_head.mdl".format(sex): (
            "The costume head of sex {}: face and a hat.".format(sex),
            ["material skin lighting 1", "material hat lighting 1"],
            ["use skin", "box -6 -62 -6 6 -50 6 c 1 0.85 0.7 1 bone head",
             "use hat", "box -8 -64 -8 8 -61 8 c {} bone head".format(c(hat)),
             "box -5 -70 -5 5 -64 5 c {} bone head".format(c(hat))]),
        "costume{}_upper.mdl".format(sex): (
            "The costume shirt of sex {}.".format(sex),
            ["material shirt lighting 1"],
            ["use shirt", "box -8 -34 -4 8 -26 4 c {} bone hips".format(c(shirt)),
             "box -9 -50 -5 9 -34 5 c {} bone body".format(c(shirt)),
             "box 9 -50 -3 14 -32 3 c {} bone leftarm".format(c(shirt)),
             "box -14 -50 -3 -9 -32 3 c {} bone rightarm".format(c(shirt))]),
        "costume{}_lower.mdl".format(sex): (
            "The costume trousers of sex {}.".format(sex),
            ["material cloth lighting 1"],
            ["use cloth", "box 2 -30 -3 8 -3 3 c {} bone leftleg".format(c(trousers)),
             "box -8 -30 -3 -2 -3 3 c {} bone rightleg".format(c(trousers)),
             "box 2 -3 -5 8 0 3 c 0.95 0.95 0.95 1 bone leftleg",
             "box -8 -3 -5 -2 0 3 c 0.95 0.95 0.95 1 bone rightleg"]),
    }


# The costume figures: a festival costume in blue and yellow for sex 0, in pink and white for sex 1.
PARTS.update(costume(0, (0.15, 0.35, 0.9), (1.0, 0.85, 0.15), (0.15, 0.35, 0.9)))
PARTS.update(costume(1, (1.0, 0.45, 0.65), (0.97, 0.97, 0.97), (1.0, 0.45, 0.65)))


def motion(comment, length, swing, bob):
    """Legs and arms swing about x by +-swing, the hips bob by bob; every key carries its node's place. A turn
    about x by a positive angle carries a limb hanging down (+y) toward +z, backward: the motion starts with the
    left foot and the right hand forward."""
    lines = ["# " + comment + " Written by make_sources.py.", "length {}".format(length)]
    h = round(length / 2, 4)
    q = round(length / 4, 4)
    lines += ["track hips"] + ["key {} t 0 {} 0".format(t, y) for t, y in
                               ((0, -30), (q, -30 - bob), (h, -30), (round(3 * q, 4), -30 - bob), (length, -30))]
    for name, sign in (("leftleg", -1), ("rightleg", 1), ("leftarm", 1), ("rightarm", -1)):
        t = NODES[[k for k, v in NODES.items() if v[0] == name][0]][2]
        lines.append("track " + name)
        for time, s in ((0, sign), (h, -sign), (length, sign)):
            lines.append("key {} t {} {} {} r {} 0 0".format(time, *t, round(s * swing, 3)))
    return "\n".join(lines) + "\n"


def twirl():
    """The costume figure's turn (slot 44, looped): a whole turn about the vertical axis in quarter turns,
    the arms held out a little."""
    lines = ["# The costume figure turning round once, arms out. Written by make_sources.py.", "length 2"]
    lines.append("track hips")
    for k in range(5):
        lines.append("key {} t 0 -30 0 r 0 {} 0".format(0.5 * k, round(1.5708 * k, 4)))
    # a turn about z by a positive angle carries +x toward +y: the left arm (at +x) lifts with a negative one
    for name, z in (("leftarm", -0.5), ("rightarm", 0.5)):
        t = NODES[[k for k, v in NODES.items() if v[0] == name][0]][2]
        lines.append("track " + name)
        lines += ["key {} t {} {} {} r 0 0 {}".format(time, *t, z) for time in (0, 2)]
    return "\n".join(lines) + "\n"


def bow():
    """The costume figure's bow (slot 45, once): the body bends forward (a positive turn about x carries the
    head, above the body at -y, toward -z, where the figure faces) and straightens again."""
    lines = ["# The costume figure bowing once. Written by make_sources.py.", "length 1.5", "track body"]
    t = NODES[2][2]
    lines += ["key {} t {} {} {} r {} 0 0".format(time, *t, rx) for time, rx in ((0, 0), (0.5, 0.6), (1.0, 0.6),
                                                                                 (1.5, 0))]
    return "\n".join(lines) + "\n"


MOTIONS = {
    "walk.mot": ("The player's walk: one step cycle of two footsteps.", 1, 0.5, 1.5),
    "stand.mot": ("The player standing: a slow breath, arms and legs nearly still.", 2, 0.02, 0.3),
    "run.mot": ("The player's run: a quick cycle, wide swings.", 0.5, 0.9, 2.5),
    "pick.mot": ("The player picking an item up: one slow stoop.", 0.7, 0.3, 8),
    "lift.mot": ("The player holding an item up: a quick swing of the arms.", 0.3, 1.2, 0),
}

if __name__ == "__main__":
    for name, (comment, materials, boxes) in PARTS.items():
        with open(name, "w") as f:
            f.write(model(comment, materials, boxes))
    for name, args in MOTIONS.items():
        with open(name, "w") as f:
            f.write(motion(*args))
    for name, write in (("twirl.mot", twirl), ("bow.mot", bow)):
        with open(name, "w") as f:
            f.write(write())
