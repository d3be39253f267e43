"""The game's hard-surface models, built with tools/meshkit.py: the player
robot's shared pieces and the pieces of each of its three looks (IRONCLAD
heavy plated, VULCAN with vents and exhaust stacks, STRIKER slim with fins),
the enemy robots, the enemy jet, the fighter plane and the motorbike.

MODELS maps a model's path under assets/models/ (without ".json") to the
function that builds it; tools/make_models.py writes them, the scene
generators place them with piece(). Every model has the parts of
meshkit.PARTS in that order: "body" (the paint), "trim" (the dark panels),
"accent" (joints, metal, glass) and "glow" (the emissive details).
"""
import meshkit

MODELS = {}


def model(path):
    def register(fn):
        MODELS[path] = fn
        return fn
    return register


_cache = {}


def build(path):
    if path not in _cache:
        m = meshkit.Model()
        MODELS[path](m)
        _cache[path] = m
    return _cache[path]


def asset(path):
    return "models/%s.json" % path


# The palettes a model's painted tones (body, trim, accent) take their colours from, written as
# models/palettes/NAME.png. A renderer's colour tints its palette: the player robot's palette is white
# and greys, so its colour paints the body and darker shades of it the trim (as SelectedRobotLooks
# recolours it); the others hold their own colours under a white tint.
PALETTES = {
    "robot": [[1, 1, 1], [0.45, 0.45, 0.45], [0.3, 0.3, 0.3]],
    "hammer": [[0.7, 0.72, 0.78], [0.3, 0.32, 0.36], [0.22, 0.24, 0.27]],
    "enemy_red": [[0.42, 0.07, 0.06], [0.2, 0.21, 0.24], [0.08, 0.08, 0.09]],
    "enemy_orange": [[0.45, 0.2, 0.08], [0.2, 0.21, 0.24], [0.08, 0.08, 0.09]],
    "enemy_jet": [[0.42, 0.07, 0.06], [0.24, 0.25, 0.28], [0.08, 0.08, 0.1]],
    "plane": [[0.46, 0.52, 0.58], [0.30, 0.34, 0.40], [0.10, 0.16, 0.28]],
    "plane_trim": [[0.46, 0.52, 0.58], [0.80, 0.22, 0.16], [0.30, 0.34, 0.40]],
    "bike": [[0.78, 0.12, 0.10], [0.12, 0.13, 0.15], [0.62, 0.64, 0.68]],
    "bike_wheel": [[0.62, 0.64, 0.68], [0.06, 0.06, 0.07], [0.62, 0.64, 0.68]],
}


def palette(name):
    return "models/palettes/%s.png" % name


WHITE = [1, 1, 1, 1]


def piece(name, path, palette_name, pos=(0, 0, 0), rot=(0, 0, 0), tint=WHITE, glow=None, glow_name="Glow",
          active=True, glossiness=None, only=None, glow_strength=1.4, shadows=True):
    """An object named `name` drawing the model at `path`: its painted part on the object (the
    palette `palette_name` tinted `tint`), its glowing part on a child `glow_name`; `only` = "paint" or
    "glow" draws just that part on the object. The glow part is coloured `glow` and glows
    `glow_strength` times as bright (above 1: it blooms); it casts no shadow (it sits in or on the
    paint, whose shadow covers it), nor does the paint of a piece placed with shadows=False (small
    pieces inside the silhouette: each shadow caster of its own model is a draw call of the shadow pass)."""
    m = build(path)

    def renderer(part):
        f = {"mesh": asset(path), "part": meshkit.FILE_PARTS.index(part)}
        if part == "glow":
            c = glow or [1, 0.6, 0.2, 1]
            f.update(color=list(c), emissionEnabled=True, emission=[round(v * glow_strength, 3) for v in c[:3]] + [1],
                     castShadows=False)
        else:
            f.update(color=list(tint), texture=palette(palette_name))
            if glossiness is not None:
                f["glossiness"] = glossiness
            if not shadows:
                f["castShadows"] = False
        return {"type": "MeshRenderer", "fields": f}
    parts = [only] if only else [p for p in meshkit.FILE_PARTS if m.part_used(p)]
    o = {"name": name, "position": list(pos), "rotation": list(rot), "components": [renderer(parts[0])]}
    if not active:
        o["active"] = False
    if len(parts) > 1:
        o["children"] = [{"name": glow_name, "components": [renderer(parts[1])]}]
    return o


# =========================================================================== the player robot
#
# Each shared piece is built about the position of the rig object that draws it (the old
# primitive's centre), so the rig keeps its bones and objects where they were.

@model("robot/pelvis")
def pelvis(m):
    m.box("trim", (0, 0, 0), (0.44, 0.2, 0.27), 0.035, bottom=(0.78, 0.85))
    m.box("body", (0, 0.0, 0.13), (0.26, 0.15, 0.06), 0.02, bottom=(0.6, 1), insets={"front": (0.03, 0.012, "trim")})
    m.box("trim", (0, 0.085, 0), (0.46, 0.05, 0.28), 0.012)
    for s in (-1, 1):
        m.prism("trim", (0.2 * s, -0.02, 0), 0.085, 0.07, axis="x", seg=8, bevel=0.015)


@model("robot/hammer_head")
def hammer_head(m):
    # About the head's centre: the striking faces along Z, the handle's socket on top.
    m.box("trim", (0, 0, 0), (0.26, 0.22, 0.3), 0.03, insets={"left": (0.04, 0.012), "right": (0.04, 0.012)})
    for s in (-1, 1):
        m.box("body", (0, 0, 0.17 * s), (0.24, 0.2, 0.06), 0.025)
        m.box("glow", (0.131, 0, 0.1 * s), (0.01, 0.12, 0.025), 0)
        m.box("glow", (-0.131, 0, 0.1 * s), (0.01, 0.12, 0.025), 0)
    m.prism("trim", (0, 0.12, 0), 0.05, 0.04, seg=8, bevel=0.01)


@model("robot/torso")
def torso(m):
    # Chest block (wider at the shoulders) over a ribbed abdomen, a collar ring on top.
    m.box("body", (0, 0.1, 0), (0.68, 0.38, 0.42), 0.05, bottom=(0.8, 0.88),
          insets={"left": (0.05, 0.015, "trim"), "right": (0.05, 0.015, "trim")})
    for i, y in enumerate((-0.15, -0.25)):
        m.box("trim", (0, y, 0), (0.44 - 0.04 * i, 0.085, 0.32 - 0.02 * i), 0.02)
    m.prism("trim", (0, 0.3, 0), 0.1, 0.05, seg=8, bevel=0.012)
    # Side vents low on the flanks, and the chest core (drawn by the rig's "Chest").
    for s in (-1, 1):
        m.box("glow", (0.3 * s, -0.03, 0.08), (0.012, 0.04, 0.1), 0)
    with m.at((0, 0.06, 0.228)):
        m.prism("trim", (0, 0, -0.005), 0.085, 0.03, axis="z", seg=6, bevel=0.008)
        m.prism("glow", (0, 0, 0.017), 0.06, 0.02, axis="z", seg=6, bevel=0.006)


@model("robot/neck")
def neck(m):
    # The head bone's own piece: a neck column and the skull core the helmets sit on.
    m.prism("trim", (0, -0.1, 0), 0.07, 0.09, seg=8, bevel=0.01)
    m.box("trim", (0, 0.02, -0.01), (0.24, 0.18, 0.24), 0.03)


@model("robot/shoulder")
def shoulder(m):
    m.lathe("trim", (0, 0, 0), [(-0.11, 0.0), (-0.09, 0.07), (-0.03, 0.11), (0.03, 0.11), (0.09, 0.07),
                                   (0.11, 0.0)], axis="x", seg=8)


@model("robot/upper_arm")
def upper_arm(m):
    m.box("body", (0, 0.02, 0), (0.17, 0.3, 0.17), 0.03, bottom=(0.84, 0.84),
          insets={"front": (0.025, 0.01, "trim")})
    m.prism("trim", (0, -0.19, 0), 0.07, 0.15, axis="x", seg=8, bevel=0.012)


@model("robot/forearm")
def forearm(m):
    m.box("body", (0, 0.01, 0), (0.18, 0.3, 0.19), 0.035, top=(0.86, 0.86),
          insets={"front": (0.035, 0.012, "glow")})
    m.box("trim", (0, -0.16, 0), (0.15, 0.05, 0.16), 0.015)
    m.box("trim", (0, 0.06, -0.1), (0.1, 0.16, 0.03), 0.01)


@model("robot/hand")
def hand(m):
    m.box("trim", (0, 0.0, 0), (0.16, 0.12, 0.16), 0.03)
    m.box("trim", (0, -0.06, 0.03), (0.165, 0.05, 0.1), 0.015)
    for i in range(3):
        m.box("trim", (-0.045 + 0.045 * i, -0.075, 0.085), (0.038, 0.05, 0.04), 0.01)


@model("robot/thigh")
def thigh(m):
    m.box("body", (0, -0.02, 0), (0.22, 0.38, 0.22), 0.04, bottom=(0.84, 0.86),
          insets={"front": (0.04, 0.014, "trim")})
    m.prism("trim", (0, 0.19, 0), 0.075, 0.2, axis="x", seg=8, bevel=0.014)


@model("robot/shin")
def shin(m):
    m.box("trim", (0, 0, -0.015), (0.16, 0.4, 0.16), 0.025)
    m.box("body", (0, -0.02, 0.055), (0.2, 0.32, 0.09), 0.025, bottom=(0.78, 1),
          insets={"front": (0.035, 0.01, "trim")})
    m.box("body", (0, 0.19, 0.075), (0.15, 0.1, 0.08), 0.025, top=(0.8, 0.8))
    m.prism("trim", (0, -0.2, -0.01), 0.06, 0.14, axis="x", seg=8, bevel=0.01)


@model("robot/foot")
def foot(m):
    m.box("trim", (0, -0.015, 0), (0.22, 0.05, 0.36), 0.015)
    m.box("body", (0, 0.03, 0.08), (0.2, 0.06, 0.18), 0.02, top=(0.8, 0.7))
    m.box("body", (0, 0.035, -0.11), (0.18, 0.07, 0.1), 0.02, top=(0.8, 0.8))
    m.box("trim", (0, 0.0, 0.185), (0.2, 0.035, 0.03), 0.01)


# --- IRONCLAD: heavy plates, a slit visor

@model("robot/ironclad_head")
def ironclad_head(m):
    m.box("body", (0, 0.16, -0.01), (0.38, 0.3, 0.38), 0.05, top=(0.86, 0.86))
    m.box("trim", (0, 0.17, 0.185), (0.31, 0.12, 0.04), 0.015)
    m.box("glow", (0, 0.18, 0.205), (0.25, 0.032, 0.014), 0.006)
    for s in (-1, 1):
        m.box("body", (0.2 * s, 0.1, 0.02), (0.05, 0.2, 0.3), 0.015, bottom=(1, 0.8))
    m.box("trim", (0, 0.32, -0.02), (0.07, 0.05, 0.34), 0.015)
    m.box("body", (0, 0.04, 0.16), (0.2, 0.07, 0.08), 0.02, bottom=(0.7, 1))


@model("robot/ironclad_chest")
def ironclad_chest(m):
    for s in (-1, 1):
        m.box("body", (0.19 * s, 0.46, 0.225), (0.22, 0.22, 0.07), 0.025,
              insets={"front": (0.035, 0.012, "trim")})
    m.box("body", (0, 0.29, 0.22), (0.46, 0.09, 0.07), 0.025, bottom=(0.8, 1))
    # The backpack: an armoured box with two glowing vents.
    m.box("trim", (0, 0.42, -0.27), (0.52, 0.42, 0.16), 0.04, insets={"back": (0.05, 0.015, "body")})
    for s in (-1, 1):
        m.box("glow", (0.13 * s, 0.5, -0.355), (0.1, 0.03, 0.01), 0.004)
        m.box("glow", (0.13 * s, 0.44, -0.355), (0.1, 0.03, 0.01), 0.004)


@model("robot/ironclad_shoulder_r")
def ironclad_shoulder_r(m):
    ironclad_shoulder(m)


@model("robot/ironclad_shoulder_l")
def ironclad_shoulder_l(m):
    with m.at(mirror_x=True):
        ironclad_shoulder(m)


def ironclad_shoulder(m):
    with m.at((0.05, 0.09, 0), (0, 0, -14)):
        m.box("body", (0, 0, 0), (0.34, 0.12, 0.34), 0.035, top=(0.8, 0.8), insets={"top": (0.05, 0.012, "trim")})
    with m.at((0.13, -0.02, 0), (0, 0, -32)):
        m.box("body", (0, 0, 0), (0.26, 0.09, 0.3), 0.03)
    m.box("trim", (0.19, 0.03, 0), (0.04, 0.16, 0.3), 0.012)


# --- VULCAN: a domed head with a T visor, vent grilles and exhaust stacks

@model("robot/vulcan_head")
def vulcan_head(m):
    m.lathe("body", (0, 0.0, -0.01), [(0.0, 0.16), (0.05, 0.19), (0.2, 0.19), (0.28, 0.14), (0.32, 0.0)],
            axis="y", seg=8)
    m.box("trim", (0, 0.16, 0.16), (0.28, 0.16, 0.06), 0.02)
    m.box("glow", (0, 0.2, 0.19), (0.24, 0.04, 0.014), 0.006)
    m.box("glow", (0, 0.14, 0.19), (0.045, 0.09, 0.014), 0.006)
    for s in (-1, 1):
        m.nozzle("trim", "glow", (0.17 * s, 0.13, 0), 0.07, 0.06, 0.06, axis="x" if s > 0 else "-x", seg=8)


@model("robot/vulcan_chest")
def vulcan_chest(m):
    m.box("trim", (0, 0.42, 0.21), (0.44, 0.24, 0.07), 0.02, insets={"front": (0.03, 0.025, "glow")})
    for y in (0.34, 0.5):
        m.box("body", (0, y, 0.238), (0.4, 0.026, 0.03), 0.008)
    for s in (-1, 1):  # the chest core shows between the short slats
        m.box("body", (0.14 * s, 0.42, 0.238), (0.12, 0.026, 0.03), 0.008)
    # Backpack and two exhaust stacks with glowing throats.
    m.box("body", (0, 0.36, -0.26), (0.44, 0.3, 0.14), 0.035, insets={"back": (0.04, 0.012, "trim")})
    for s in (-1, 1):
        m.prism("trim", (0.14 * s, 0.52, -0.28), 0.065, 0.3, seg=8, bevel=0.012)
        m.nozzle("trim", "glow", (0.14 * s, 0.67, -0.28), 0.06, 0.075, 0.08, axis="y", seg=8)


@model("robot/vulcan_shoulder_r")
def vulcan_shoulder_r(m):
    vulcan_shoulder(m)


@model("robot/vulcan_shoulder_l")
def vulcan_shoulder_l(m):
    with m.at(mirror_x=True):
        vulcan_shoulder(m)


def vulcan_shoulder(m):
    with m.at((0.04, 0.05, 0), (0, 0, -10)):
        m.box("body", (0, 0, 0), (0.3, 0.18, 0.3), 0.05, top=(0.75, 0.8), insets={"right": (0.035, 0.02, "glow")})
        for i in range(3):
            m.box("trim", (0.1, 0.1, -0.08 + 0.08 * i), (0.12, 0.03, 0.05), 0.01)


# --- STRIKER: a raked head with a V visor, slim plates and swept fins

@model("robot/striker_head")
def striker_head(m):
    m.box("body", (0, 0.14, -0.01), (0.3, 0.24, 0.34), 0.035, top=(0.62, 0.7), shift_top=(0, -0.05))
    for s in (-1, 1):
        with m.at((0.065 * s, 0.165, 0.168), (0, 0, -18 * s)):
            m.box("glow", (0, 0, 0), (0.12, 0.03, 0.014), 0.005)
    m.box("trim", (0, 0.07, 0.15), (0.18, 0.06, 0.06), 0.015, bottom=(0.6, 1))
    m.extrude("trim", (0, 0, 0), [(0.22, 0.06), (0.3, -0.24), (0.23, -0.22), (0.2, -0.02)], 0.03, axis="x",
              bevel=0.008)


@model("robot/striker_chest")
def striker_chest(m):
    m.box("body", (0, 0.53, 0.22), (0.46, 0.13, 0.06), 0.02, bottom=(0.45, 1))
    m.box("glow", (0, 0.56, 0.252), (0.3, 0.02, 0.01), 0)
    m.box("trim", (0, 0.34, 0.21), (0.16, 0.12, 0.06), 0.02, bottom=(0.5, 1))
    for s in (-1, 1):
        with m.at((0.13 * s, 0.42, -0.22), (0, 0, 14 * s)):
            m.extrude("body", (0, 0, 0), [(0.0, 0.02), (0.34, -0.28), (0.28, -0.36), (-0.12, -0.08)], 0.03,
                      axis="x", bevel=0.008)
    m.prism("trim", (0, 0.32, -0.24), 0.07, 0.08, axis="z", seg=8, bevel=0.01)
    m.nozzle("trim", "glow", (0, 0.32, -0.28), 0.06, 0.07, 0.07, axis="-z", seg=8)


@model("robot/striker_shoulder_r")
def striker_shoulder_r(m):
    striker_shoulder(m)


@model("robot/striker_shoulder_l")
def striker_shoulder_l(m):
    with m.at(mirror_x=True):
        striker_shoulder(m)


def striker_shoulder(m):
    with m.at((0.06, 0.07, 0), (0, 0, -24)):
        m.box("body", (0, 0, 0), (0.22, 0.06, 0.24), 0.02, top=(0.8, 0.8))
    m.extrude("trim", (0.1, 0, 0), [(0.06, 0.08), (0.26, -0.14), (0.2, -0.18), (0.04, -0.06)], 0.025, axis="x",
              bevel=0.006)


# =========================================================================== the enemy robots
#
# One model for each bone's "Look" of the enemy robot templates, over the proportions of their
# first boxes: "body" the livery (red or orange by template), "trim" the grey plates, "trim"
# the black joints, "glow" the eyes and core.

@model("enemy/head")
def enemy_head(m):
    m.box("trim", (0, 0.15, 0), (0.36, 0.3, 0.36), 0.045, top=(0.85, 0.85))
    m.box("body", (0, 0.245, 0.17), (0.38, 0.06, 0.07), 0.018)
    m.box("body", (0, 0.04, 0.13), (0.26, 0.08, 0.14), 0.02, bottom=(0.7, 1))
    m.prism("trim", (0, -0.04, 0), 0.07, 0.06, seg=8, bevel=0.01)
    m.prism("trim", (0.12, 0.38, -0.08), 0.013, 0.18, seg=6)
    m.lathe("glow", (0.12, 0.48, -0.08), [(-0.025, 0.0), (-0.012, 0.024), (0.012, 0.024), (0.025, 0.0)], seg=6)
    m.box("trim", (0, 0.17, 0.17), (0.28, 0.07, 0.04), 0.012)
    for s in (-1, 1):
        m.box("glow", (0.08 * s, 0.17, 0.19), (0.09, 0.04, 0.012), 0.006)


@model("enemy/head_cyclops")
def enemy_head_cyclops(m):
    m.box("trim", (0, 0.15, 0), (0.36, 0.3, 0.36), 0.045, top=(0.85, 0.85))
    m.box("body", (0, 0.245, 0.17), (0.38, 0.06, 0.07), 0.018)
    m.box("body", (0, 0.04, 0.13), (0.26, 0.08, 0.14), 0.02, bottom=(0.7, 1))
    m.prism("trim", (0, -0.04, 0), 0.07, 0.06, seg=8, bevel=0.01)
    m.prism("trim", (0.12, 0.38, -0.08), 0.013, 0.18, seg=6)
    m.lathe("glow", (0.12, 0.48, -0.08), [(-0.025, 0.0), (-0.012, 0.024), (0.012, 0.024), (0.025, 0.0)], seg=6)
    m.prism("trim", (0, 0.16, 0.175), 0.075, 0.035, axis="z", seg=8, bevel=0.008)
    m.prism("glow", (0, 0.16, 0.195), 0.055, 0.02, axis="z", seg=8, bevel=0.006)


@model("enemy/torso")
def enemy_torso(m):
    m.box("body", (0, 0.26, 0), (0.74, 0.5, 0.44), 0.06, bottom=(0.82, 0.9),
          insets={"left": (0.06, 0.015, "trim"), "right": (0.06, 0.015, "trim")})
    m.box("trim", (0, 0.3, 0.225), (0.46, 0.24, 0.06), 0.025, insets={"front": (0.04, 0.012, "trim")})
    m.box("glow", (0, 0.3, 0.255), (0.14, 0.1, 0.012), 0.008)
    m.box("trim", (0, 0.3, -0.26), (0.5, 0.36, 0.12), 0.035)
    for i in range(3):
        m.box("glow", (0, 0.2 + 0.08 * i, -0.322), (0.3, 0.025, 0.008), 0.003)
    m.prism("trim", (0, 0.02, 0), 0.18, 0.1, seg=8, bevel=0.015)


@model("enemy/pelvis")
def enemy_pelvis(m):
    m.box("trim", (0, 0, 0), (0.5, 0.22, 0.3), 0.035, bottom=(0.8, 0.85))
    m.box("trim", (0, 0.05, 0.145), (0.3, 0.08, 0.05), 0.015)
    for s in (-1, 1):
        m.prism("trim", (0.24 * s, -0.03, 0), 0.08, 0.06, axis="x", seg=8, bevel=0.012)


@model("enemy/upper_arm")
def enemy_upper_arm(m):
    # Symmetric, so both arms draw one model (one draw call for both).
    m.box("body", (0, 0.03, 0), (0.3, 0.16, 0.32), 0.035, top=(0.85, 0.85), insets={"top": (0.04, 0.01, "trim")})
    m.box("trim", (0, -0.17, 0), (0.17, 0.34, 0.17), 0.03, bottom=(0.85, 0.85))


@model("enemy/forearm")
def enemy_forearm(m):
    m.lathe("trim", (0, 0, 0), [(-0.085, 0.0), (-0.06, 0.07), (0.06, 0.07), (0.085, 0.0)], axis="x", seg=8)
    m.box("body", (0, -0.17, 0), (0.19, 0.32, 0.19), 0.035, top=(0.88, 0.88), insets={"front": (0.035, 0.012, "trim")})
    m.box("trim", (0, -0.37, 0.01), (0.17, 0.13, 0.19), 0.03)


@model("enemy/thigh")
def enemy_thigh(m):
    m.box("body", (0, -0.21, 0), (0.22, 0.42, 0.24), 0.04, bottom=(0.85, 0.85), insets={"front": (0.04, 0.012)})
    m.box("trim", (0, -0.02, 0), (0.24, 0.06, 0.26), 0.015)


@model("enemy/shin")
def enemy_shin(m):
    m.box("trim", (0, 0, 0.06), (0.18, 0.14, 0.14), 0.03)
    m.box("trim", (0, -0.22, 0), (0.2, 0.42, 0.21), 0.035, bottom=(0.85, 0.9), insets={"front": (0.035, 0.012, "trim")})


@model("enemy/foot")
def enemy_foot(m):
    m.box("trim", (0, 0.0, 0.02), (0.25, 0.1, 0.38), 0.025, top=(0.9, 0.85))
    m.box("body", (0, 0.02, 0.18), (0.22, 0.08, 0.08), 0.02, top=(0.8, 0.8))


# =========================================================================== the enemy jet
#
# Its own axes: nose along +Z, wings along X; the template's "Look" holds it.

@model("aircraft/enemy_jet")
def enemy_jet(m):
    # Fuselage: an octagonal lathe from the nose to the nozzle.
    m.lathe("trim", (0, 0, 0), [(-4.3, 0.5), (-3.6, 0.62), (-1.5, 0.68), (1.5, 0.66), (3.4, 0.5), (4.4, 0.3)],
            axis="z", seg=8, caps=(True, False))
    m.lathe("body", (0, 0, 0), [(4.4, 0.3), (5.4, 0.12), (5.9, 0.0)], axis="z", seg=8, caps=(False, False))
    with m.at((0, 0.5, 2.0)):
        m.lathe("accent", (0, 0, 0), [(-1.6, 0.0), (-1.1, 0.3), (0.2, 0.38), (1.3, 0.2), (1.8, 0.0)], axis="z", seg=8)
        m.box("glow", (0, 0.12, 1.1), (0.16, 0.08, 0.4), 0.02)  # the cockpit's lit instruments through the glass
    m.box("accent", (0, -0.55, 1.2), (0.9, 0.4, 1.6), 0.08, insets={"front": (0.09, 0.2, "accent")})
    for s in (-1, 1):
        # Swept wing, its tip in the livery, a lamp at the end.
        with m.at((2.3 * s, -0.1, -0.6), (0, 18 * s, 4 * -s)):
            m.box("trim", (0, 0, 0), (3.6, 0.14, 2.6), 0.04, top=(1, 1), insets={"top": (0.18, 0.03, "accent")})
            m.box("body", (1.0 * s, 0.05, -0.3), (1.2, 0.08, 2.0), 0.02)
        m.box("glow", (4.05 * s, -0.05, -1.3), (0.18, 0.12, 0.22), 0.03)
        with m.at((1.1 * s, 0.1, -3.8), (0, 15 * s, 0)):
            m.box("trim", (0, 0, 0), (1.8, 0.1, 1.0), 0.03)
    with m.at((0, 1.0, -3.6), (-20, 0, 0)):
        m.box("body", (0, 0, 0), (0.14, 1.6, 1.5), 0.03, top=(1, 0.55), insets={"right": (0.15, 0.02, "trim"),
                                                                               "left": (0.15, 0.02, "trim")})
    m.nozzle("accent", "glow", (0, 0, -4.3), 0.48, 0.42, 0.45, axis="-z", seg=10)
    m.box("glow", (0, 1.85, -4.1), (0.06, 0.1, 0.12), 0.02)


# =========================================================================== the fighter plane
#
# Its own axes as its "Model": nose along +Z. The moving parts (wings' flaps, elevators, rudders,
# bay doors, gear, cannons) stay parts of the rig; this is the hull they hang on.

@model("aircraft/plane_hull")
def plane_hull(m):
    m.box("body", (0, 0, 0), (1.4, 1.2, 8.6), 0.16, insets={"left": (0.25, 0.03, "trim"), "right": (0.25, 0.03, "trim")})
    m.box("trim", (0, 0.55, -1.0), (0.8, 0.4, 5.0), 0.1, top=(0.7, 0.95))
    m.lathe("body", (0, 0, 4.3), [(0.0, 0.72), (0.6, 0.6), (1.5, 0.32), (2.0, 0.12)], axis="z", seg=8,
            caps=(False, False))
    m.lathe("trim", (0, 0, 6.3), [(0.0, 0.12), (0.35, 0.0)], axis="z", seg=8, caps=(False, False))
    with m.at((0, 0.72, 2.2)):
        m.lathe("accent", (0, 0, 0), [(-2.1, 0.0), (-1.4, 0.34), (0.3, 0.42), (1.5, 0.26), (2.1, 0.0)], axis="z",
                seg=8)
        m.box("glow", (0, 0.15, 1.3), (0.2, 0.06, 0.3), 0.02)
    for s in (-1, 1):
        m.box("trim", (0.85 * s, -0.1, 1.2), (0.35, 0.8, 2.2), 0.06, insets={"front": (0.06, 0.25, "accent")})
        m.box("glow", (0.72 * s, -0.55, 3.0), (0.06, 0.06, 0.12), 0.01)  # the nav lights under the nose
    m.nozzle("accent", "glow", (0, 0, -4.3), 0.56, 0.5, 0.45, axis="-z", seg=10)
    m.box("accent", (0, -0.58, 0.6), (1.2, 0.06, 2.6), 0.02)


@model("aircraft/plane_wing_r")
def plane_wing_r(m):
    plane_wing(m)


@model("aircraft/plane_wing_l")
def plane_wing_l(m):
    with m.at(mirror_x=True):
        plane_wing(m)


def plane_wing(m):
    with m.at((2.3, 0, 0.2), (0, -14, 0)):
        m.box("body", (0, 0, 0), (4.6, 0.18, 2.6), 0.05, insets={"top": (0.22, 0.025, "accent")})
    m.box("trim", (4.55, 0.05, -0.55), (0.2, 0.3, 1.2), 0.04)
    m.box("glow", (4.66, 0.05, -0.1), (0.04, 0.1, 0.14), 0.015)


@model("aircraft/plane_fin_r")
def plane_fin_r(m):
    plane_fin(m)


@model("aircraft/plane_fin_l")
def plane_fin_l(m):
    with m.at(mirror_x=True):
        plane_fin(m)


def plane_fin(m):
    with m.at((0.15, 0.85, -0.45), (0, 0, -14)):
        m.box("body", (0, 0, 0), (0.12, 1.8, 1.3), 0.04, top=(1, 0.6), shift_top=(0, -0.3),
              insets={"right": (0.14, 0.02), "left": (0.14, 0.02)})
        m.box("trim", (0.0, 0.75, -0.3), (0.16, 0.25, 0.8), 0.03)
        m.box("glow", (0.0, 0.93, -0.45), (0.06, 0.06, 0.12), 0.01)


@model("aircraft/plane_elevator_r")
def plane_elevator_r(m):
    plane_elevator(m)


@model("aircraft/plane_elevator_l")
def plane_elevator_l(m):
    with m.at(mirror_x=True):
        plane_elevator(m)


def plane_elevator(m):
    with m.at((0.9, 0, -0.35), (0, -10, 0)):
        m.box("trim", (0, 0, 0), (1.9, 0.12, 1.1), 0.035, insets={"top": (0.15, 0.015)})


# =========================================================================== the motorbike
#
# Its own axes as the bike's: forward along +Z; "Body" holds the frame model, "Fork" its own.

@model("bike/body")
def bike_body(m):
    with m.at((0, 0.62, 0), (-6, 0, 0)):
        m.box("trim", (0, 0, 0), (0.16, 0.16, 1.25), 0.03)
    m.box("accent", (0, 0.5, -0.05), (0.34, 0.32, 0.5), 0.04, insets={"left": (0.05, 0.015, "trim"),
                                                                      "right": (0.05, 0.015, "trim")})
    for i in range(3):
        m.box("accent", (0, 0.42 + 0.08 * i, 0.21), (0.3, 0.03, 0.04), 0.008)
    m.box("body", (0, 0.86, 0.22), (0.36, 0.22, 0.55), 0.06, top=(0.8, 0.85), insets={"top": (0.06, 0.01, "trim")})
    m.box("trim", (0, 0.88, -0.36), (0.3, 0.1, 0.55), 0.035, top=(0.85, 0.9))
    with m.at((0, 0.86, -0.75), (-12, 0, 0)):
        m.box("body", (0, 0, 0), (0.26, 0.14, 0.35), 0.04, top=(0.8, 0.8))
        m.box("glow", (0, 0.0, -0.176), (0.18, 0.05, 0.01), 0.006)  # tail light
    with m.at((0.2, 0.42, -0.55), (80, 0, 0)):
        m.prism("accent", (0, 0, 0), 0.05, 0.7, seg=8, bevel=0.01)
    m.nozzle("accent", "glow", (0.2, 0.36, -0.9), 0.055, 0.06, 0.05, axis=(0, -0.17, -0.98), seg=8)
    for s in (-1, 1):
        m.box("glow", (0.181 * s, 0.86, 0.3), (0.01, 0.03, 0.3), 0.004)  # side stripes on the tank


@model("bike/fork")
def bike_fork(m):
    with m.at((0, 0.38, -0.06), (-18, 0, 0)):
        for s in (-1, 1):
            m.prism("accent", (0.08 * s, 0, 0), 0.025, 0.8, seg=6)
        m.box("trim", (0, 0.32, 0), (0.22, 0.1, 0.08), 0.02)
    m.box("trim", (0, 0.82, -0.2), (0.8, 0.05, 0.05), 0.015)
    for s in (-1, 1):
        m.box("accent", (0.36 * s, 0.82, -0.2), (0.1, 0.07, 0.07), 0.015)
    m.prism("body", (0, 0.66, 0.0), 0.1, 0.08, axis="z", seg=8, bevel=0.015)
    m.prism("glow", (0, 0.66, 0.05), 0.075, 0.02, axis="z", seg=8, bevel=0.006)


@model("bike/wheel")
def bike_wheel(m):
    # About the axle (X): the tyre, a hub and five spokes.
    m.lathe("trim", (0, 0, 0), [(-0.06, 0.28), (-0.07, 0.31), (-0.05, 0.33), (0.05, 0.33), (0.07, 0.31), (0.06, 0.28)],
            axis="x", seg=14, caps=(False, False))
    m.prism("trim", (0, 0, 0), 0.28, 0.1, axis="x", seg=14, caps=(True, True))
    m.prism("accent", (0, 0, 0), 0.15, 0.14, axis="x", seg=8, bevel=0.02)
    m.prism("body", (0, 0, 0), 0.07, 0.16, axis="x", seg=6, bevel=0.01)
