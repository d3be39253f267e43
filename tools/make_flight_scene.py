#!/usr/bin/env python3
"""Generates the free-flight scene (assets/scenes/FreeFlight.json) and the
fighter plane's template (assets/templates/aircraft/vedova_plane.json).

    python3 tools/make_flight_scene.py            # writes into assets/
    python3 tools/make_flight_scene.py --out DIR  # somewhere else
    python3 tools/make_flight_scene.py --check    # fails when the files on disk differ

The plane: the flight behaviour, rigid body, colliders and engine sound on the
root, whose nose points along -X; under it "Model" (turned so that its own +Z
is the nose) carries the animation controller and the rig of tools/animgen.py
(ElevatorL/R, WingL/AileronL, WingR/AileronR, RudderL/R, Bay/DoorL/R,
GearFront/L/R, Exhaust) and the two cannons with their own controllers.
Each rig part has no rest rotation (the clips set it); the meshes under it do.

The scene: the plane at its start point (203, 55, 180) on a runway along a
mesa, so it stands with its wheels just clear of the tarmac; hangars and a
tower beside the runway, a city block to the west, open ground with rocks and
hills around, a space sky; the camera pivot with the chase camera under it;
the HUD (speed, altitude, gear, bay), BACK and pause buttons with a pause
panel, and the on-screen flight controls.
Only the Python standard library is used.
"""

import json
import os
import random

import assetgen
import model_library
from assetgen import at, call, rect, stretch
from make_frontend_scenes import GOLD, GREEN, PANEL, RED, STEEL, button, canvas, image, obj, text

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLANE_TEMPLATE = "templates/aircraft/vedova_plane.json"
PLAYER, GROUND = "Player", "Ground"  # layer names (assets/layers.json)
START = (203, 55, 180)
# The lowest point of the wheels under the plane's origin, and the tarmac just below it.
WHEEL_BOTTOM = 1.475
RUNWAY_TOP = 53.5

HULL = [0.46, 0.52, 0.58, 1]
HULL_DARK = [0.30, 0.34, 0.40, 1]
TRIM = [0.80, 0.22, 0.16, 1]
GLASS = [0.10, 0.16, 0.28, 1]
STEELC = [0.20, 0.21, 0.24, 1]
TYRE = [0.06, 0.06, 0.07, 1]
GLOW = [1.0, 0.55, 0.15, 1]


def mesh(name, shape, pos, scale, color, rot=(0, 0, 0), **extra):
    fields = {"mesh": shape, "color": color}
    fields.update(extra)
    return {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(scale),
            "components": [{"type": "MeshRenderer", "fields": fields}]}


def bone(name, pos, children, components=()):
    o = {"name": name, "position": list(pos), "children": children}
    if components:
        o["components"] = list(components)
    return o


# --- the plane ---------------------------------------------------------------


def plane_piece(name, path, palette="plane"):
    # The bevelled, panelled models of tools/make_models.py, painted from a palette of tools/model_library.py
    # ("plane": HULL, HULL_DARK, GLASS; "plane_trim": HULL, TRIM, HULL_DARK); their glow (nozzle throat,
    # lights) in GLOW.
    return model_library.piece(name, path, palette, glow=GLOW, glossiness=0.6)


def wing(side):
    s = -1 if side == "L" else 1
    return bone("Wing" + side, (0.7 * s, -0.1, -0.6), [
        plane_piece("Panel", "aircraft/plane_wing_" + side.lower(), "plane_trim"),
        bone("Aileron" + side, (2.9 * s, 0, -1.05), [
            mesh("Flap", "Box", (0, 0, -0.3), (2.6, 0.12, 0.6), HULL_DARK)]),
    ])


def elevator(side):
    s = -1 if side == "L" else 1
    return bone("Elevator" + side, (0.6 * s, 0.0, -4.3), [
        plane_piece("Panel", "aircraft/plane_elevator_" + side.lower())])


def rudder(side):
    s = -1 if side == "L" else 1
    return bone("Rudder" + side, (0.45 * s, 0.6, -3.9), [
        plane_piece("Fin", "aircraft/plane_fin_" + side.lower(), "plane_trim")])


def gear(name, pos, strut):
    return bone(name, pos, [
        mesh("Strut", "Cylinder", (0, -strut / 2, 0), (0.12, strut / 2, 0.12), STEELC),
        mesh("Wheel", "Cylinder", (0, -strut, 0), (0.45, 0.08, 0.45), TYRE, rot=(0, 0, 90))])


def cannon(name, x):
    return {"name": name, "position": [x, -0.72, 0.6],
            "components": [{"type": "Animator", "fields": {"controller": "animation/cannon.controller.json"}}],
            "children": [
                bone("Mount", (0, 0, 0), [mesh("Housing", "Box", (0, 0, 0), (0.32, 0.3, 1.1), STEELC)]),
                bone("Barrel", (0, -0.05, 0.3), [
                    mesh("Tube", "Cylinder", (0, 0, 0.75), (0.11, 0.75, 0.11), TYRE, rot=(90, 0, 0)),
                    mesh("Muzzle", "Cylinder", (0, 0, 1.5), (0.16, 0.08, 0.16), STEELC, rot=(90, 0, 0))]),
            ]}


def plane_model():
    parts = [
        # Fuselage, spine, nose, canopy, intakes, nozzle and bay well: one panelled model in parts.
        plane_piece("Fuselage", "aircraft/plane_hull"),
        wing("L"), wing("R"), elevator("L"), elevator("R"), rudder("L"), rudder("R"),
        bone("Bay", (0, -0.64, 0.6), [
            bone("DoorL", (0, 0, 0), [mesh("Panel", "Box", (-0.33, 0, 0), (0.66, 0.06, 2.6), HULL_DARK)]),
            bone("DoorR", (0, 0, 0), [mesh("Panel", "Box", (0.33, 0, 0), (0.66, 0.06, 2.6), HULL_DARK)])]),
        gear("GearFront", (0, -0.6, 3.3), 0.65),
        gear("GearL", (-1.5, -0.45, -0.4), 0.8),
        gear("GearR", (1.5, -0.45, -0.4), 0.8),
        bone("Exhaust", (0, 0, -4.55), [
            mesh("Flame", "Cone", (0, 0, -0.35), (0.6, 0.7, 0.6), GLOW, rot=(-90, 0, 0),
                 emissionEnabled=True, emission=GLOW)]),
        cannon("VEDOVA CANNON ANIMATED", -0.38),
        cannon("VEDOVA CANNON ANIMATED (1)", 0.38),
    ]
    return {"name": "Model", "rotation": [0, -90, 0],
            "components": [{"type": "Animator", "fields": {"controller": "animation/plane.controller.json"}}],
            "children": parts}


def plane_template():
    return {
        "name": "VEDOVA PLANE", "tag": "Player", "layer": PLAYER,
        "components": [
            {"type": "Rigidbody", "fields": {"mass": 9000, "useGravity": False, "isKinematic": False,
                                             "constraints": 126}},
            # Fuselage (nose along -X) and wings: the gear and the cannons have no collider.
            {"type": "BoxCollider", "fields": {"center": [-0.6, 0.1, 0], "size": [12.4, 1.3, 1.5]}},
            {"type": "BoxCollider", "fields": {"center": [0.6, -0.1, 0], "size": [2.8, 0.3, 10.8]}},
            {"type": "AudioSource", "fields": {"clip": "sounds/engine_loop.wav", "loop": True, "playOnAwake": True,
                                               "volume": 0.2, "pitch": 2.0}},
            {"type": "VEDOVA_PLANE_SCRIPT"},
            {"type": "Plane_Player"},
        ],
        "children": [plane_model()],
    }


# --- the flight area ---------------------------------------------------------


def block(name, pos, size, color, rot=(0, 0, 0), collide=True, **extra):
    o = mesh(name, "Box", pos, size, color, rot=rot, **extra)
    o["layer"] = GROUND
    if collide:
        o["components"].append({"type": "BoxCollider"})
    return o


def airfield():
    top = RUNWAY_TOP
    length, x0 = 420, 60  # the mesa runs from x -150 to 270
    objs = [
        block("Mesa", (x0, top / 2, 180), (length, top, 120), [0.42, 0.36, 0.30, 1]),
        block("Runway", (x0, top + 0.01, 180), (length - 20, 0.02, 28), [0.16, 0.17, 0.19, 1], collide=False),
    ]
    for i in range(14):
        objs.append(block("Stripe%d" % i, (250 - i * 28, top + 0.03, 180), (12, 0.02, 0.8), [0.9, 0.9, 0.85, 1],
                          collide=False))
    for i in range(8):
        for side in (-1, 1):
            objs.append(block("Light%d%s" % (i, "LR"[side > 0]), (255 - i * 50, top + 0.2, 180 + 15.5 * side),
                              (0.4, 0.4, 0.4), [1, 0.85, 0.3, 1], collide=False,
                              emissionEnabled=True, emission=[1, 0.8, 0.3, 1]))
    for i in range(3):
        x = 150 - i * 45
        objs.append(block("Hangar%d" % i, (x, top + 7, 225), (32, 14, 24), [0.55, 0.58, 0.6, 1]))
        objs.append(block("HangarDoor%d" % i, (x, top + 5.5, 212.9), (24, 11, 0.2), [0.25, 0.27, 0.3, 1],
                          collide=False))
    objs.append(block("Tower", (230, top + 9, 130), (6, 18, 6), [0.7, 0.7, 0.72, 1]))
    objs.append(block("TowerCab", (230, top + 19.5, 130), (9, 3, 9), [0.2, 0.35, 0.5, 1], glossiness=0.8))
    return {"name": "Airfield", "children": objs}


def city():
    rnd = random.Random(15)
    objs = []
    for ix in range(6):
        for iz in range(5):
            h = rnd.choice([18, 26, 34, 44, 58, 72, 90])
            w, d = rnd.uniform(16, 24), rnd.uniform(16, 24)
            shade = rnd.uniform(0.35, 0.7)
            lit = [1.0, 0.9, 0.55, 1] if rnd.random() < 0.4 else None
            extra = {"emissionEnabled": True, "emission": [0.25, 0.22, 0.12, 1]} if lit else {}
            objs.append(block("Building%d_%d" % (ix, iz), (-250 - ix * 34, h / 2, 110 + iz * 34), (w, h, d),
                              [shade, shade * 0.95, shade * 1.05, 1], **extra))
    objs.append(block("Streets", (-335, 0.02, 178), (210, 0.04, 180), [0.14, 0.15, 0.17, 1], collide=False))
    return {"name": "City", "children": objs}


def terrain():
    rnd = random.Random(8)
    objs = [block("Ground", (0, -1, 0), (4000, 2, 4000), [0.24, 0.36, 0.22, 1])]
    for i in range(14):
        x, z = rnd.uniform(-700, 900), rnd.uniform(-700, 900)
        if -480 < x < 300 and 60 < z < 300:
            z += 420  # keep the runway's approach and the city clear
        s = rnd.uniform(20, 60)
        objs.append(block("Rock%d" % i, (x, s * 0.35, z), (s, s * 0.9, s * 0.8), [0.4, 0.34, 0.28, 1],
                          rot=(rnd.uniform(-8, 8), rnd.uniform(0, 90), rnd.uniform(-8, 8))))
    for i, (x, z, s) in enumerate([(600, -300, 260), (-800, -400, 320), (200, 900, 300), (-600, 800, 280)]):
        hill = mesh("Hill%d" % i, "Cone", (x, s * 0.45, z), (s * 1.6, s * 0.9, s * 1.6), [0.3, 0.32, 0.26, 1])
        hill["layer"] = GROUND
        hill["components"].append({"type": "BoxCollider", "fields": {"center": [0, -0.2, 0], "size": [0.6, 0.6, 0.6]}})
        objs.append(hill)
    return {"name": "Terrain", "children": objs}


# --- HUD, menus and controls -------------------------------------------------


def hud():
    readout = lambda name, s, y: text(name, s, 26, at(170, y, 300, 36), "#e8f0ff", align="MiddleLeft", bold=True)
    flash = obj("Flash", [stretch(), image("#ffffffd8", raycast=False)], active=False)
    paused = obj("PausePanel", [stretch(), image("#05080dcc")], [
        obj("Box", [at(640, 360, 520, 340), image(PANEL)], [
            text("Title", "PAUSED", 48, at(260, 280, 480, 60), GOLD, bold=True),
            button("Resume", "RESUME", GREEN, at(260, 180, 320, 80), [call("FreeFlightMenu", "FreeFlightMenu",
                                                                          "OnTapResume")], size=32),
            button("Menu", "MODE SELECT", STEEL, at(260, 80, 320, 80), [call("FreeFlightMenu", "FreeFlightMenu",
                                                                            "OnBtnBack")], size=30),
        ])], active=False)
    return canvas([
        obj("Readouts", [at(190, 560, 340, 170), image("#0a112080", raycast=False)], [
            readout("Speed", "SPEED 0 km/h", 145), readout("Altitude", "ALT 55 m", 110),
            readout("Gear", "GEAR DOWN", 75), readout("Bay", "BAY CLOSED", 40)]),
        button("Back", "BACK", STEEL, at(100, 680, 160, 56), [call("FreeFlightMenu", "FreeFlightMenu", "OnBtnBack")],
               size=24),
        button("PauseBtn", "II", STEEL, at(1230, 680, 70, 60), [call("FreeFlightMenu", "FreeFlightMenu",
                                                                      "OnTapPause")], size=30),
        text("Hint", "W/S pitch  A/D roll  Q/E yaw  Shift/Ctrl throttle  B bay  G gear  IJKL look", 18,
             at(640, 20, 1100, 28), "#c8d4ea"),
        flash, paused,
    ])


def controls():
    def press(name, area, label):
        return {"type": "TouchButton", "fields": {"buttonName": name, "area": area, "label": label}}
    return {"name": "FlightControls", "components": [
        {"type": "Joystick", "fields": {"area": [0, 0, 0.35, 0.6], "radius": 0.12}},
        # The look pad: a drag from where the finger lands turns the view, back when it lifts.
        {"type": "Joystick", "fields": {"area": [0.7, 0.5, 0.28, 0.32], "radius": 0.12,
                                        "horizontalAxisName": "Horizontal right stick",
                                        "verticalAxisName": "Vertical right stick"}},
        press("xbox y button", [0.89, 0.24, 0.09, 0.16], "THR+"),
        press("xbox a button", [0.89, 0.04, 0.09, 0.16], "THR-"),
        press("xbox left bumper", [0.59, 0.04, 0.09, 0.16], "YAW L"),
        press("xbox right bumper", [0.69, 0.04, 0.09, 0.16], "YAW R"),
        press("xbox x button", [0.79, 0.24, 0.09, 0.16], "BAY"),
        {"type": "TouchAxisButton", "fields": {"axisName": "Dpad down button", "value": -1,
                                               "area": [0.79, 0.04, 0.09, 0.16], "label": "GEAR"}},
    ]}


def flight_scene():
    plane = {"name": "VEDOVA PLANE", "template": PLANE_TEMPLATE, "position": list(START)}
    pivot = {"name": "vedova plane main camera parent object", "position": list(START), "children": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [17, 4.2, 0], "rotation": [9, -90, 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.3,
                                                      "farClipPlane": 3000}},
                        {"type": "AudioListener"}]}]}
    objects = [
        {"name": "Sun", "position": [0, 100, 0], "rotation": [45, -30, 0],
         "components": [{"type": "Light", "fields": {"type": "Directional", "intensity": 1.1, "shadows": "Soft"}}]},
        {"name": "Sky", "components": [{"type": "SkySwitcher", "fields": {"firstSceneIndex": 1}}]},
        # Nothing walks here: no navigation mesh is built.
        {"name": "Navigation", "components": [{"type": "NavMeshSettings", "fields": {"layers": 0}}]},
        plane, pivot, airfield(), city(), terrain(),
        {"name": "FreeFlightMenu", "components": [{"type": "FreeFlightMenu", "fields": {
            "pausePanel": "Canvas/PausePanel", "pauseBtn": "Canvas/PauseBtn", "controls": "FlightControls"}}]},
        {"name": "FlightHud", "components": [{"type": "FreeFlightHud", "fields": {
            "plane": "VEDOVA PLANE", "speedText": "Canvas/Readouts/Speed", "altitudeText": "Canvas/Readouts/Altitude",
            "gearText": "Canvas/Readouts/Gear", "bayText": "Canvas/Readouts/Bay", "flash": "Canvas/Flash"}}]},
        controls(),
        hud(),
    ]
    return {"name": "FreeFlight",
            "comment": "Loaded by name from the mode screen's FREE FLIGHT button: the fighter plane over an "
                       "airfield, a city block and open ground. Written by tools/make_flight_scene.py.",
            "objects": objects}


def render(doc):
    return json.dumps(doc, indent=1) + "\n"


def build_files():
    return {"scenes/FreeFlight.json": render(flight_scene()), PLANE_TEMPLATE: render(plane_template())}


if __name__ == "__main__":
    raise SystemExit(assetgen.run(__doc__.splitlines()[0], os.path.join(ROOT, "assets"), build_files))
