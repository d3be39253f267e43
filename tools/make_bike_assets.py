#!/usr/bin/env python3
"""Generates the robot-bike transformation's assets: the template that puts
the transformation, the motorbike, its camera and on-screen controls, the
transformation model with its camera, the minimap and both transform buttons
on the game manager object, and the BikeSandbox scene (the robot, that
template, ground, streets and ramps).

    python3 tools/make_bike_assets.py            # writes into assets/
    python3 tools/make_bike_assets.py --out DIR  # somewhere else
    python3 tools/make_bike_assets.py --check    # fails when the files on disk differ

The model's parts follow the rig paths of tools/animgen.py (Robo, Chassis,
Chassis/WheelFront, ...), so its clips fold them. Layers: 8 player, 9 ground
and walls, 11 enemies; the UI on "UI". The robot in the sandbox is a copy of
assets/templates/PlayerRobot.json placed with weapons and the HUD's GameUI on
its camera by its placement's overrides, as the gameplay scenes have it.
Only the Python standard library is used.
"""

import copy
import json
import os
import sys

import assetgen
import model_library

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLAYER, GROUND, ENEMY = "Player", "Ground", "Enemy"  # layer names (assets/layers.json)

PAINT = [0.78, 0.12, 0.10, 1]
DARK = [0.12, 0.13, 0.15, 1]
METAL = [0.62, 0.64, 0.68, 1]
TYRE = [0.06, 0.06, 0.07, 1]
LAMP = [1.0, 0.95, 0.7, 1]
ROBO = [0.55, 0.58, 0.62, 1]

TEMPLATE = "templates/BikeTransformation.json"


def mesh(name, shape, pos, scale, color, rot=(0, 0, 0), **extra):
    fields = {"mesh": shape, "color": color}
    fields.update(extra)
    return {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(scale),
            "components": [{"type": "MeshRenderer", "fields": fields}]}


GLOW = [1.0, 0.35, 0.12, 1]  # the tail light, stripes and exhaust glow (the headlight is LAMP)


def bike_piece(name, path, glow=GLOW, **extra):
    # Painted PAINT, DARK and METAL from the "bike" palette of tools/model_library.py.
    return model_library.piece(name, path, "bike", glow=glow, glossiness=0.6, **extra)


def wheel(name, pos, obj_id=None):
    # The tyre, rim and hub of tools/make_models.py, turning about the axle (X).
    w = {"name": name, "position": list(pos), "components": [{"type": "TireRotation"}],
         "children": [model_library.piece("Tyre", "bike/wheel", "bike_wheel")]}
    if obj_id:
        w["id"] = obj_id
    return w


def wheel_dust(name, z):
    # Thrown up behind a wheel where it meets the ground, the more the faster the bike goes.
    return {"name": name, "position": [0, 0.05, z], "rotation": [-150, 0, 0], "components": [
        {"type": "ParticleSystem", "fields": {
            "rateOverTime": 0, "rateOverDistance": 0.8, "maxParticles": 24, "startSpeed": 0.8, "startSpeedMax": 1.6,
            "startLifetime": 0.5, "startLifetimeMax": 0.9, "startSize": 0.35, "startSizeMax": 0.5,
            "sizeOverLifetimeEnd": 3, "startColor": [0.55, 0.5, 0.44, 0.3], "colorOverLifetimeEnd": [1, 1, 1, 0],
            "shape": "Cone", "shapeAngle": 35, "shapeRadius": 0.1, "gravityModifier": 0.05, "drag": 1.5}}]}


def ui_rect(anchor, size, pos, pivot=None):
    f = {"anchorMin": list(anchor), "anchorMax": list(anchor), "sizeDelta": list(size), "anchoredPosition": list(pos)}
    f["pivot"] = list(pivot if pivot else anchor)
    return {"type": "UIRect", "fields": f}


def label(text, size=22):
    return {"name": "Label", "layer": "UI", "components": [
        {"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Text", "fields": {"text": text, "fontSize": size, "bold": True, "alignment": "MiddleCenter",
                                    "raycastTarget": False}}]}


def button(name, obj_id, rect, color, text, on_click, active=True):
    b = {"name": name, "id": obj_id, "layer": "UI",
         "components": [rect, {"type": "Image", "fields": {"color": color}},
                        {"type": "Button", "fields": {"onClick": on_click}}],
         "children": [label(text)]}
    if not active:
        b["active"] = False
    return b


def text(name, obj_id, rect, value, size, align="MiddleCenter"):
    return {"name": name, "id": obj_id, "layer": "UI", "components": [
        rect, {"type": "Text", "fields": {"text": value, "fontSize": size, "bold": True, "alignment": align,
                                          "raycastTarget": False}}]}


# --------------------------------------------------------------------------- the bike

def truck_model():
    """The bike's player body: its hull collider and the damage receiver that shares PlayerHP with the robot."""
    return {"name": "TruckModel", "tag": "Player", "layer": PLAYER, "components": [
        {"type": "BoxCollider", "fields": {"center": [0, 0.78, 0], "size": [0.45, 0.55, 1.7]}},
        {"type": "DamageManager", "fields": {"HP": 4000, "HitSound": ["sounds/hit.wav"],
                                             "Effect": "templates/effects/wreck.json"}},
        {"type": "PlayerPilot"},
        {"type": "PlayerDead"},
    ]}


def bike():
    # Frame, engine with its fins, tank, seat, tail with its light, exhaust: one model in parts.
    body = [bike_piece("Frame", "bike/body")]
    fork = {"name": "Fork", "id": "bike_fork", "position": [0, 0.33, 0.75], "children": [
        bike_piece("Legs", "bike/fork", glow=LAMP, glow_name="Headlight"),
        wheel("WheelFront", (0, 0, 0), "bike_wheel_front")]}
    return {
        "name": "Bike", "id": "bike", "tag": "Player", "layer": PLAYER, "active": False,
        "components": [
            {"type": "Rigidbody", "fields": {"mass": 180, "drag": 0.05, "angularDrag": 0.5}},
            # The rider: shots from the bike's weapons are the player's.
            {"type": "PlayerPilot"},
            {"type": "MotorBike", "fields": {"fork": "#bike_fork", "control": "#bike_weapons"}},
            {"type": "BikeDashboard", "fields": {"speedText": "#bike_speed", "gearText": "#bike_gear"}},
            {"type": "AudioSource", "fields": {"clip": "sounds/bike_engine.wav", "loop": True, "playOnAwake": True,
                                               "volume": 0.35, "spatialBlend": 0}},
        ],
        "children": [truck_model(), {"name": "Body", "children": body}, fork,
                     wheel("WheelBack", (0, 0.33, -0.75), "bike_wheel_back"),
                     wheel_dust("DustBack", -0.75), wheel_dust("DustFront", 0.75),
                     {"name": "ModelSpot", "id": "bike_model_spot"},
                     {"name": "Weapons", "id": "bike_weapons", "template": "templates/player/robot_weapons.json",
                      "position": [0, 1.0, 0.95]}],
    }


def bike_camera():
    return {"name": "BikeCamera", "id": "bike_camera", "tag": "MainCamera", "active": False,
            "position": [0, 2.2, -5.5], "components": [
                {"type": "Camera", "fields": {"fieldOfView": 60, "farClipPlane": 600}},
                {"type": "BikeCamera", "fields": {"target": "#bike", "distance": 5.5, "height": 2.2}}]}


# --------------------------------------------------------------------------- the transformation model

# The rig's colours (tools/make_player_assets.py): the robot palette tinted the body's grey, its glow.
ROBO_GLOW = [0.2, 0.8, 1, 1]


def robo_piece(name, path, pos=(0, 0, 0), rot=(0, 0, 0), **extra):
    return model_library.piece(name, path, "robot", pos, rot, tint=ROBO, glow=ROBO_GLOW, glow_strength=1.0, **extra)


def robo_arm(side, x):
    s = side[0].lower()
    return {"name": "Arm" + side, "position": [x, 1.74, 0], "rotation": [-20, 0, 8 if x < 0 else -8], "children": [
        robo_piece("Mesh", "robot/upper_arm", (0, -0.2, 0)),
        robo_piece("Shoulder", "robot/shoulder", shadows=False),
        robo_piece("Plate", "robot/ironclad_shoulder_" + s),
        robo_piece("Forearm", "robot/forearm", (0, -0.6, 0), shadows=False),
        robo_piece("Hand", "robot/hand", (0, -0.86, 0), shadows=False)]}


def robo_leg(name, x):
    return {"name": name, "position": [x, 0.92, 0], "children": [
        robo_piece("Thigh", "robot/thigh", (0, -0.22, 0)),
        robo_piece("Shin", "robot/shin", (0, -0.66, 0)),
        robo_piece("Foot", "robot/foot", (0, -1.09, 0.06), shadows=False)]}


def dummy_robo():
    """The robot that stands over the chassis as the switch starts and goes once the fold is under
    way: the player robot's pieces (its IRONCLAD look) in the rig's colours, where the rig has them.
    It starts shown, as the clips leave it after "IntoRobot": "IntoBike" starts where it would show it,
    and a clip started at a later time skips the events before that time."""
    return {"name": "Robo", "id": "dummy_robo", "children": [
        {"name": "Body", "children": [
            robo_piece("Pelvis", "robot/pelvis", (0, 1.0, 0)),
            robo_piece("Torso", "robot/torso", (0, 1.48, 0)),
            robo_piece("Chest", "robot/ironclad_chest", (0, 1.12, 0)),
            robo_arm("L", -0.45), robo_arm("R", 0.45)]},
        {"name": "Head", "position": [0, 1.84, 0], "children": [
            robo_piece("Neck", "robot/neck", (0, 0.14, 0), shadows=False),
            robo_piece("Helmet", "robot/ironclad_head", glow_name="Visor")]},
        robo_leg("LegL", -0.15), robo_leg("LegR", 0.15)]}


# The chassis's pieces lie in it as they lie in the bike once it has tipped forward (its +Y the bike's
# forward, its +Z the bike's down, its origin 0.5 m over the bike's): FOLDED turns a bike piece into
# the chassis, and at_bike() gives the chassis point of a point in the bike.
FOLDED = (-90, 0, 0)
CHASSIS_HEIGHT = 0.5  # the chassis's height in the bike shape (tools/animgen.py)


def at_bike(x, y, z):
    return (x, z, round(CHASSIS_HEIGHT - y, 4))


def limb_piece(name, path, pos, **extra):
    return model_library.piece(name, path, "bike", pos, glossiness=0.6, **extra)


def model():
    # Robot shape: the chassis stands as a torso; the clips tip it forward into
    # the bike's body (chassis +Y becomes forward, +Z becomes down). Its frame
    # and fork are the bike's own models where the bike has them, so the folded
    # chassis is the bike the switch leaves standing.
    front, back = at_bike(0, 0.33, 0.75), at_bike(0, 0.33, -0.75)
    chassis = {"name": "Chassis", "position": [0, 1.0, 0], "children": [
        bike_piece("Torso", "bike/body", pos=at_bike(0, 0, 0), rot=FOLDED),
        bike_piece("Engine", "bike/fork", glow=LAMP, glow_name="Headlight", pos=front, rot=FOLDED),
        {"name": "Head", "position": [0, 0.8, 0], "children": [
            limb_piece("Mesh", "robot/ironclad_head", (0, -0.15, 0), glow=LAMP, glow_name="Lamp")]},
        {"name": "ArmL", "position": [-0.32, 0.5, 0], "children": [
            limb_piece("Mesh", "robot/upper_arm", (0, -0.1, 0)),
            limb_piece("Forearm", "robot/forearm", (0, -0.45, 0), glow=GLOW, shadows=False)]},
        {"name": "ArmR", "position": [0.32, 0.5, 0], "children": [
            limb_piece("Mesh", "robot/upper_arm", (0, -0.1, 0)),
            limb_piece("Forearm", "robot/forearm", (0, -0.45, 0), glow=GLOW, shadows=False)]},
        {"name": "LegL", "position": [-0.13, -0.6, 0], "children": [
            limb_piece("Mesh", "robot/thigh", (0, -0.12, 0)),
            limb_piece("Shin", "robot/shin", (0, -0.4, 0), shadows=False)]},
        {"name": "LegR", "position": [0.13, -0.6, 0], "children": [
            limb_piece("Mesh", "robot/thigh", (0, -0.12, 0)),
            limb_piece("Shin", "robot/shin", (0, -0.4, 0), shadows=False)]},
        wheel("WheelFront", front),
        wheel("WheelBack", back),
    ]}
    # The wheels spin only on the real bike.
    for w in chassis["children"][-2:]:
        del w["components"]
    robo = dummy_robo()
    cam = {"name": "TransformationCamera", "id": "transformation_camera", "tag": "MainCamera", "active": False,
           "position": [3.2, 2.2, 3.2], "rotation": [14.8, -135, 0],
           "components": [{"type": "Camera", "fields": {"fieldOfView": 50, "farClipPlane": 400}}]}
    return {"name": "TransformationModel", "id": "transformation_model", "layer": PLAYER, "active": False,
            "components": [
                {"type": "Animator", "fields": {"controller": "animation/transformation.controller.json"}},
                {"type": "AnimeRobooff", "fields": {"DummyRobo": "#dummy_robo", "GameManager": "#game_manager"}},
                # The transformation's whirr, played each time the model is shown for a switch.
                {"type": "AudioSource", "fields": {"clip": "sounds/transform.wav", "playOnAwake": True,
                                                   "spatialBlend": 1}}],
            "children": [robo, chassis, {"name": "BikeSpot", "id": "model_bike_spot"}, cam]}


# --------------------------------------------------------------------------- minimap and on-screen controls

def minimap():
    return {"name": "Minimap", "id": "minimap", "components": [
        {"type": "Camera", "fields": {"orthographic": True, "orthographicSize": 30, "depth": 10,
                                      "clearFlags": "SolidColor", "backgroundColor": [0.16, 0.2, 0.16, 1],
                                      "rect": [0.6, 0.7, 0.1, 0.178], "nearClipPlane": 1, "farClipPlane": 400,
                                      "cullingMask": ["Default", "TransparentFX", "Water", PLAYER, GROUND, "SlowMotion", ENEMY]}},
        {"type": "MinimapCanvas", "fields": {"mapCamera": "#minimap", "height": 60}}]}


def controls():
    """The bike's stick and brake; the weapon buttons are in the bike's HUD."""
    return {"name": "BikeControls", "id": "bike_controls", "active": False, "components": [
        {"type": "Joystick", "fields": {"area": [0, 0, 0.4, 0.65], "radius": 0.12}},
        {"type": "TouchButton", "fields": {"buttonName": "Jump", "label": "Brake", "area": [0.89, 0.04, 0.09, 0.16]}}]}


def hud():
    top_right = ui_rect((1, 1), (150, 64), (-20, -94))
    to_bike = button("ToBikeButton", "to_bike_button", top_right, "#c8402ed0", "Bike",
                     [{"target": "#game_manager", "component": "Transformation", "handler": "TransformIntoBike"}])
    to_robot = button("ToRobotButton", "to_robot_button", copy.deepcopy(top_right), "#2e7fc8d0", "Robot",
                      [{"target": "#game_manager", "component": "Transformation", "handler": "TransformBackIntoRobot"}])
    fire = button("FireButton", "bike_fire_button", ui_rect((1, 0), (120, 120), (-150, 30)), "#a03020c0", "Fire",
                  [{"target": "#bike_weapons", "component": "PlayerInputController", "handler": "Fire"}])
    weapon = button("WeaponButton", "bike_weapon_button", ui_rect((1, 0), (110, 56), (-290, 30)), "#404850c0", "Weapon",
                    [{"target": "#bike_weapons", "component": "PlayerInputController", "handler": "NextWeapon"}])
    dash = {"name": "Dashboard", "layer": "UI", "components": [
        ui_rect((0.5, 0), (220, 70), (0, 24)), {"type": "Image", "fields": {"color": "#000000a0", "raycastTarget": False}}],
        "children": [text("Speed", "bike_speed", ui_rect((0, 0.5), (150, 60), (10, 0)), "0 km/h", 28, "MiddleLeft"),
                     text("Gear", "bike_gear", ui_rect((1, 0.5), (50, 60), (-10, 0)), "N", 34)]}
    bike_hud = {"name": "BikeHUD", "id": "bike_hud", "layer": "UI", "active": False,
                "components": [{"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
                "children": [to_robot, fire, weapon, dash]}
    return {"name": "TransformHUD", "layer": "UI", "components": [
        {"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5, "sortingOrder": 6}},
        # The "Transform" key presses whichever of the two buttons is shown.
        {"type": "ButtonShortcut", "fields": {"buttonName": "Transform", "button": "#to_bike_button"}},
        {"type": "ButtonShortcut", "fields": {"buttonName": "Transform", "button": "#to_robot_button"}}],
        "children": [to_bike, bike_hud]}


def template():
    return {
        "name": "GameManager", "id": "game_manager", "tag": "GameManger",
        "comment": "The game manager's transformation with everything it switches. A scene sets the robot side "
                   "(Player, Robot, robocamchild, playerPosition, RoboObjects) through an override.",
        "components": [{"type": "Transformation", "fields": {
            "MiniMap": "#minimap",
            "BikeCamra": "#bike_camera",
            "transformationCamra": "#transformation_camera",
            "Bike": "#bike",
            "TransformationObject": "#transformation_model",
            "transformobjectPosition": "#model_bike_spot",
            "bikePosition": "#bike_model_spot",
            "RoboObjects": ["#to_bike_button"],
            "BikeObjects": ["#bike_controls", "#bike_hud"],
            "buttons": ["#to_bike_button", "#to_robot_button"]}}],
        "children": [bike(), bike_camera(), model(), minimap(), controls(), hud()],
    }


# --------------------------------------------------------------------------- the sandbox

ROBOT_CAMERA = "Player/CameraRig/Pivot/MainCamera"


def robot():
    """The robot template placed as "Player", its placement adding the weapons to the body and the
    HUD to the camera."""
    with open(os.path.join(ROOT, "assets", "templates", "PlayerRobot.json")) as f:
        rig = json.load(f)
    rig["name"] = "Player"

    def below(pred):  # the path inside the placed template of the first object for which pred holds
        def walk(o, prefix):
            if pred(o):
                return prefix
            for c in o.get("children", []):
                p = walk(c, prefix + "/" + c["name"] if prefix else c["name"])
                if p is not None:
                    return p
            return None
        return walk(rig, "")
    cam = below(lambda o: o.get("tag") == "MainCamera")
    assert "Player/" + cam == ROBOT_CAMERA, cam
    return {"name": "Player", "template": "templates/PlayerRobot.json", "overrides": [
        {"path": below(lambda o: o.get("id") == "robot"), "children": [
            {"name": "Weapons", "id": "robot_weapons", "template": "templates/player/robot_weapons.json",
             "position": [0, 1.4, 0.8]}]},
        {"path": cam, "components": [{"type": "GameUI", "fields": {
            "Robot": "#robot_weapons", "Robotweapon": "#robot_weapons",
            "Bike": "GameManager/Bike/Weapons", "bikeweapon": "GameManager/Bike/Weapons"}}]}]}


def block(name, pos, scale, color, layer=GROUND, rot=(0, 0, 0), shape="Box", collider=None):
    o = mesh(name, shape, pos, scale, color, rot=rot)
    o["layer"] = layer
    o["components"].append(collider or {"type": "BoxCollider"})
    return o


def ramp(name, pos, scale, yaw=0):
    return {"name": name, "layer": GROUND, "position": list(pos), "rotation": [0, yaw, 0], "scale": list(scale),
            "components": [{"type": "MeshRenderer", "fields": {"mesh": "models/ramp.json", "color": [0.6, 0.55, 0.45, 1]}},
                           {"type": "MeshCollider", "fields": {"mesh": "models/ramp.json"}}]}


def sandbox():
    objects = [
        {"name": "Sun", "position": [0, 10, 0], "rotation": [50, -35, 0],
         "components": [{"type": "Light", "fields": {"type": "Directional", "intensity": 1.1, "shadows": "Soft"}}]},
        block("Ground", (0, -0.5, 0), (240, 1, 240), [0.33, 0.36, 0.33, 1]),
        block("Road", (0, 0.005, 20), (10, 0.01, 196), [0.2, 0.2, 0.22, 1]),
        block("CrossRoad", (0, 0.006, 60), (160, 0.01, 10), [0.2, 0.2, 0.22, 1]),
        ramp("RampLow", (0, 0, 50), (4, 0.8, 6)),
        ramp("RampHigh", (0, 0, 100), (5, 1.6, 8)),
        block("Curb", (-6, 0.08, 30), (0.4, 0.16, 20), [0.5, 0.5, 0.5, 1]),
        block("WallNorth", (0, 1.5, 119), (240, 3, 2), [0.4, 0.4, 0.42, 1]),
        block("WallSouth", (0, 1.5, -119), (240, 3, 2), [0.4, 0.4, 0.42, 1]),
        block("WallEast", (119, 1.5, 0), (2, 3, 240), [0.4, 0.4, 0.42, 1]),
        block("WallWest", (-119, 1.5, 0), (2, 3, 240), [0.4, 0.4, 0.42, 1]),
    ]
    for i, (x, z, h) in enumerate([(-16, 34, 12), (16, 34, 18), (-14, 90, 9), (14, 90, 24), (-30, 60, 14),
                                   (30, 60, 10)]):
        objects.append(block("Building%d" % (i + 1), (x, h / 2, z), (12, h, 16), [0.45 + 0.04 * i, 0.45, 0.5, 1]))
    for i, (x, z) in enumerate([(20, 40), (-25, 75), (40, 62)]):
        objects.append(block("EnemyDummy%d" % (i + 1), (x, 1, z), (1, 2, 1), [0.7, 0.2, 0.2, 1], layer=ENEMY) |
                       {"tag": "Enemy"})
    objects.append(robot())
    objects.append({
        "name": "GameManager", "template": TEMPLATE,
        "overrides": [{"path": "", "type": "Transformation", "fields": {
            "Player": "Player/Robot",
            "Robot": "Player",
            "robocamchild": ROBOT_CAMERA,
            "playerPosition": "Player/Robot",
            "RoboObjects": ["Player/Controls", "Player/HUD/TornadoButton", "GameManager/TransformHUD/ToBikeButton"]}},
            {"path": "Minimap", "type": "MinimapCanvas", "fields": {"target": "Player/Robot"}}]})
    return {"name": "BikeSandbox",
            "comment": "Streets, a curb and two ramps for the motorbike; the robot turns into it with the Bike button "
                       "(top right) and back with Robot. Red dummies are tagged Enemy for the minimap.",
            "objects": objects}


def build_files():
    return {TEMPLATE: template(), "scenes/BikeSandbox.json": sandbox()}


def render(obj):
    return json.dumps(obj, indent=1) + "\n"


def main():
    return assetgen.run(__doc__.split("\n")[0], os.path.join(ROOT, "assets"),
                        lambda: {rel: render(obj) for rel, obj in build_files().items()})


if __name__ == "__main__":
    sys.exit(main())
