#!/usr/bin/env python3
"""Generates the shooting-range scene (assets/scenes/ShootingRange.json).

    python3 tools/make_range_scene.py            # writes into assets/
    python3 tools/make_range_scene.py --out DIR  # somewhere else
    python3 tools/make_range_scene.py --check    # fails when the file on disk differs

The scene: a first-person body with the mobile controls (FPSInputControllerMobile
with its shoot and zoom touch zones, the zoom slider, the bullet readout and the
no-bullets notice), the package's controller, character motor, gun handler and
a rifle that is not semi-automatic; on-screen move stick, look pad, FIRE
("Fire1") and ZOOM ("Fire2") buttons; a range of shot targets at 10 to 50 m
that fall when hit and stand up again, a score; ammunition crates beside the
firing line; BACK and pause buttons with a pause panel back to the mode screen.

The touch zones are not drawn by their behaviour: faint marks on the canvas show
where they are. Their rectangles are stored for the 1280x720 screen.
Only the Python standard library is used.
"""

import json
import os

import assetgen
from assetgen import at, call, rect, stretch
from make_frontend_scenes import GOLD, GREEN, PANEL, RED, STEEL, button, canvas, image, obj, text

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
W, H = 1280, 720
PLAYER = "Player"  # layer name (assets/layers.json)
TARGET = "templates/targets/shot_target.json"
BODY = "Shooter"
RIFLE = BODY + "/View/Rifle"

# (lane x, distance z) of each target.
TARGETS = [(-6, 10), (-2, 20), (2, 30), (6, 40), (0, 50)]
CRATES = [(5, -4), (-5, -7)]
START_ROUNDS = 30
CRATE_ROUNDS = 30


def mesh(name, shape, pos, scale, color, rot=(0, 0, 0), **extra):
    fields = {"mesh": shape, "color": color}
    fields.update(extra)
    return {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(scale),
            "components": [{"type": "MeshRenderer", "fields": fields}]}


def block(name, pos, size, color, collide=True, **extra):
    o = mesh(name, "Box", pos, size, color, **extra)
    if collide:
        o["components"].append({"type": "BoxCollider"})
    return o


# --- touch zones -------------------------------------------------------------

ANCHORS = ["Top", "Middle", "Bottom", "TopLeft", "TopRight", "MiddleLeft", "MiddleRight", "BottomLeft",
           "BottomRight"]


def anchored(position, r):
    """The zone's on-screen rectangle (GUI pixels, origin top-left) for a 1280x720 screen."""
    x, y, w, h = r
    hx, hy = W // 2, H // 2
    cx, my, right, bottom = x + hx - w * 0.5, y + hy - h * 0.5, W - w + x, H - h + y
    return {"Top": (cx, y), "Middle": (cx, my), "Bottom": (cx, bottom), "TopLeft": (x, y), "TopRight": (right, y),
            "MiddleLeft": (x, my), "MiddleRight": (right, my), "BottomLeft": (x, bottom),
            "BottomRight": (right, bottom)}[position] + (w, h)


def zone(position, r):
    return {"Position": position, "ButtonArea": list(r), "AreaTouch": list(anchored(position, r))}


SHOOT_ZONE = ("MiddleRight", (-20, 0, 170, 170))
ZOOM_ZONE = ("TopRight", (-20, 90, 150, 110))


def zone_mark(name, label, z, color):
    """A faint canvas mark over a zone (canvas coordinates are bottom-left, the zone's top-left)."""
    x, y, w, h = anchored(*z)
    return obj(name, [at(x + w / 2, H - (y + h / 2), w, h), image(color, raycast=False)], [
        text("Label", label, 26, stretch(6), "#ffffffb0", bold=True)])


# --- the shooter -------------------------------------------------------------


def rifle():
    dark, metal = [0.12, 0.13, 0.15, 1], [0.32, 0.34, 0.38, 1]
    return {"name": "Rifle", "position": [0.24, -0.3, 0.62], "components": [
        {"type": "WeaponLauncher", "fields": {"projectile": "templates/weapons/bullet.json", "fireInterval": 0.12,
                                              "ammo": 30, "ammoMax": 30, "reloadTime": 1.5,
                                              "muzzle": RIFLE + "/Muzzle", "projectileTag": "Player"}},
        {"type": "Gun", "fields": {"launcher": RIFLE, "semiAutomatic": False, "muzzleFlash": RIFLE + "/Muzzle/Flash",
                                   "camera": BODY + "/View", "zoomFieldOfViews": [40, 28, 18, 10]}},
    ], "children": [
        mesh("Body", "Box", (0, 0, 0), (0.09, 0.12, 0.5), dark),
        mesh("Barrel", "Cylinder", (0, 0.02, 0.45), (0.025, 0.22, 0.025), metal, rot=(90, 0, 0)),
        mesh("Stock", "Box", (0, -0.04, -0.33), (0.07, 0.14, 0.22), [0.35, 0.22, 0.12, 1]),
        mesh("Magazine", "Box", (0, -0.12, 0.08), (0.06, 0.16, 0.08), dark),
        mesh("Scope", "Cylinder", (0, 0.1, 0.05), (0.035, 0.12, 0.035), metal, rot=(90, 0, 0)),
        {"name": "Muzzle", "position": [0, 0.02, 0.7], "children": [
            dict(mesh("Flash", "Sphere", (0, 0, 0.03), (0.12, 0.12, 0.2), [1, 0.8, 0.3, 1],
                      emissionEnabled=True, emission=[1, 0.7, 0.2, 1]), active=False)]},
    ]}


def shooter():
    return {"name": BODY, "tag": "Player", "layer": PLAYER, "position": [0, 1.0, -2],
            "components": [
                {"type": "CharacterController", "fields": {"center": [0, 0, 0], "height": 1.8, "radius": 0.4}},
                {"type": "CharacterMotor", "fields": {"gravity": 20, "jumpSpeed": 6}},
                {"type": "FirstPersonController", "fields": {"speed": 5, "lookSensitivity": 2,
                                                             "view": BODY + "/View"}},
                {"type": "GunHandler", "fields": {"currentGun": RIFLE}},
                {"type": "FPSInputControllerMobile", "fields": {
                    "touchShoot": zone(*SHOOT_ZONE), "touchZoom": zone(*ZOOM_ZONE),
                    "slider": "Canvas/ZoomSlider", "bulletButton": "Controls/FireButton",
                    "NoBullet": "Canvas/NoBullet", "showBullet": "Canvas/Rounds/Count"}},
            ],
            "children": [{"name": "View", "tag": "MainCamera", "position": [0, 0.7, 0],
                          "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.05,
                                                                       "farClipPlane": 500}},
                                         {"type": "AudioListener"}],
                          "children": [rifle()]}]}


# --- the range -----------------------------------------------------------------


def the_range():
    objs = [
        block("Ground", (0, -0.5, 20), (60, 1, 90), [0.33, 0.36, 0.28, 1]),
        block("FiringLine", (0, 0.01, 0.5), (20, 0.02, 0.15), [0.9, 0.85, 0.2, 1], collide=False),
        block("Bench", (0, 0.5, 0.9), (8, 1, 0.6), [0.42, 0.3, 0.18, 1]),
        block("Berm", (0, 3, 58), (40, 6, 4), [0.45, 0.38, 0.28, 1]),
        block("WallL", (-14, 1.5, 25), (1, 3, 70), [0.55, 0.55, 0.58, 1]),
        block("WallR", (14, 1.5, 25), (1, 3, 70), [0.55, 0.55, 0.58, 1]),
        block("Roof", (0, 3.6, -3), (28, 0.3, 10), [0.3, 0.32, 0.36, 1], collide=False),
    ]
    for i, x in enumerate((-8, -4, 0, 4, 8)):
        objs.append(block("Lane%d" % i, (x, 0.02, 28), (0.1, 0.02, 56), [0.85, 0.85, 0.8, 1], collide=False))
    for i, (x, z) in enumerate(TARGETS):
        name = "Target%d" % (i + 1)
        objs.append({"name": name, "template": TARGET, "position": [x, 0, z],
                     "components": [{"type": "RangeTarget", "fields": {
                         "board": "Range/%s/Look" % name, "score": "Score", "points": 10 + 5 * i,
                         "fallSeconds": 0.25, "downSeconds": 3}}]})
        objs.append(block("Marker%d" % (i + 1), (x, 0.03, z - 1.2), (1.6, 0.03, 0.3), [0.8, 0.2, 0.15, 1],
                          collide=False))
    for i, (x, z) in enumerate(CRATES):
        objs.append({"name": "AmmoCrate%d" % (i + 1), "position": [x, 0.45, z], "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [1.4, 1.2, 1.4]}},
            {"type": "AmmoCrate", "fields": {"rounds": CRATE_ROUNDS}}], "children": [
            mesh("Box", "Box", (0, 0, 0), (0.9, 0.9, 0.9), [0.35, 0.42, 0.2, 1]),
            mesh("Band", "Box", (0, 0, 0), (0.92, 0.2, 0.92), [0.9, 0.75, 0.2, 1])]})
    return {"name": "Range", "children": objs}


# --- HUD, controls and menus -----------------------------------------------------


def hud():
    menu = "ShootingRangeMenu"
    paused = obj("PausePanel", [stretch(), image("#05080dcc")], [
        obj("Box", [at(640, 360, 520, 340), image(PANEL)], [
            text("Title", "PAUSED", 48, at(260, 280, 480, 60), GOLD, bold=True),
            button("Resume", "RESUME", GREEN, at(260, 180, 320, 80), [call(menu, menu, "OnTapResume")], size=32),
            button("Menu", "MODE SELECT", STEEL, at(260, 80, 320, 80), [call(menu, menu, "OnBtnBack")], size=30),
        ])], active=False)
    slider = obj("ZoomSlider", [at(640, 120, 360, 34), image("#0a1120a0"), {"type": "Slider", "fields": {
        "minValue": 0, "maxValue": 3, "value": 0, "wholeNumbers": False,
        "onValueChanged": [call(BODY, "FPSInputControllerMobile", "changeZoom")]}}], [
        text("Label", "ZOOM", 18, at(-30, 17, 80, 30), "#e8f0ff", bold=True)])
    return canvas([
        zone_mark("ShootZone", "SHOOT", SHOOT_ZONE, "#d8413a40"),
        zone_mark("ZoomZone", "ZOOM", ZOOM_ZONE, "#2f7fe040"),
        text("Crosshair", "+", 40, at(640, 360, 60, 60), "#ffffffd0", bold=True),
        obj("Rounds", [at(190, 600, 250, 60), image("#0a112090", raycast=False)], [
            text("Label", "ROUNDS", 22, at(70, 30, 120, 40), "#c8d4ea", bold=True),
            text("Count", "0", 34, at(180, 30, 120, 50), GOLD, bold=True)]),
        text("Score", "SCORE 0", 34, at(640, 675, 400, 50), "#e8f0ff", bold=True),
        dict(text("NoBullet", "NO BULLETS - walk into an ammo crate", 34, at(640, 470, 900, 60), RED, bold=True),
             active=False),
        slider,
        button("Back", "BACK", STEEL, at(100, 680, 160, 56), [call(menu, menu, "OnBtnBack")], size=24),
        button("PauseBtn", "II", STEEL, at(1230, 680, 70, 60), [call(menu, menu, "OnTapPause")], size=30),
        text("Hint", "Mouse look  Left Ctrl fire  Right button zoom  Wheel zoom level  WASD move  Space jump",
             18, at(640, 20, 1100, 28), "#c8d4ea"),
        paused,
    ])


def controls():
    def press(name, label, area):
        return {"name": name, "components": [
            {"type": "TouchButton", "fields": {"buttonName": name == "FireButton" and "Fire1" or "Fire2",
                                               "label": label, "area": area}}]}
    return {"name": "Controls", "components": [
        {"type": "Joystick", "fields": {"area": [0, 0, 0.35, 0.55], "radius": 0.12}},
        {"type": "TouchPad", "fields": {"area": [0.35, 0.3, 0.4, 0.55], "sensitivity": 0.1}},
    ], "children": [press("FireButton", "FIRE", [0.86, 0.06, 0.12, 0.2]),
                    press("ZoomButton", "ZOOM", [0.72, 0.06, 0.12, 0.2])]}


def range_scene():
    objects = [
        {"name": "Sun", "position": [0, 50, 0], "rotation": [50, -30, 0],
         "components": [{"type": "Light", "fields": {"type": "Directional", "intensity": 1.1, "shadows": "Soft"}}]},
        {"name": "Ads", "components": [{"type": "QuillfernAds", "fields": {"userConsent": True}}]},
        shooter(),
        the_range(),
        {"name": "Rounds", "components": [{"type": "RangeRounds", "fields": {"startRounds": START_ROUNDS}}]},
        {"name": "Score", "components": [{"type": "RangeScore", "fields": {"scoreText": "Canvas/Score"}}]},
        {"name": "WheelZoom", "components": [{"type": "RangeWheelZoom", "fields": {"slider": "Canvas/ZoomSlider"}}]},
        {"name": "ShootingRangeMenu", "components": [{"type": "ShootingRangeMenu", "fields": {
            "pausePanel": "Canvas/PausePanel", "pauseBtn": "Canvas/PauseBtn", "controls": "Controls"}}]},
        controls(),
        hud(),
    ]
    return {"name": "ShootingRange",
            "comment": "Loaded by name from the mode screen's SHOOTING RANGE button: first-person shooting at "
                       "falling targets. Written by tools/make_range_scene.py.",
            "objects": objects}


def render(doc):
    return json.dumps(doc, indent=1) + "\n"


def build_files():
    return {"scenes/ShootingRange.json": render(range_scene())}


if __name__ == "__main__":
    raise SystemExit(assetgen.run(__doc__.splitlines()[0], os.path.join(ROOT, "assets"), build_files))
