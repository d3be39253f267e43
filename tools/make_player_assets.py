#!/usr/bin/env python3
"""Generates the player robot's assets: the robot template (a low-poly jointed
robot built from primitives, its hammer, tornado, camera rig, on-screen
controls and HUD), the hammer's collision model and the RobotSandbox scene.

    python3 tools/make_player_assets.py            # writes into assets/
    python3 tools/make_player_assets.py --out DIR  # somewhere else
    python3 tools/make_player_assets.py --check    # fails when the files on disk differ

The body parts follow the rig paths of tools/animgen.py (Hips/Torso/ArmR/...),
so the robot's clips move them. Layers: 8 player, 9 ground and walls (what the
ground and head-room probes test), 10 slow-motion targets, 11 enemies.
Only the Python standard library is used.
"""

import json
import math
import os
import sys

import assetgen
import model_library

PLAYER, GROUND, SLOWMO, ENEMY = "Player", "Ground", "SlowMotion", "Enemy"  # layer names (assets/layers.json)

BODY = [0.55, 0.58, 0.62, 1]
DARK = [0.22, 0.24, 0.27, 1]


def mesh_obj(name, mesh, pos, scale, color, rot=(0, 0, 0), **extra):
    fields = {"mesh": mesh, "color": color}
    fields.update(extra)
    return {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(scale),
            "components": [{"type": "MeshRenderer", "fields": fields}]}


def bone(name, pos, children, rot=(0, 0, 0), obj_id=None, components=None):
    o = {"name": name, "position": list(pos), "rotation": list(rot), "children": children}
    if obj_id:
        o["id"] = obj_id
    if components:
        o["components"] = components
    return o


# --- the hammer ------------------------------------------------------------------

HAMMER_HEAD = (0.26, 0.22, 0.42)  # x, y, z size of the head, m
HAMMER_HANDLE = 0.7               # handle length, m


def hammer_model():
    """A convex hull around head and handle (hammer space: handle along -Y from
    the grip at the origin, head at the far end)."""
    hx, hy, hz = HAMMER_HEAD[0] / 2, HAMMER_HEAD[1] / 2, HAMMER_HEAD[2] / 2
    y0, y1 = -HAMMER_HANDLE - hy, -HAMMER_HANDLE + hy
    g = 0.05  # the grip end of the handle
    pts = [(-hx, y0, -hz), (hx, y0, -hz), (hx, y0, hz), (-hx, y0, hz),
           (-hx, y1, -hz), (hx, y1, -hz), (hx, y1, hz), (-hx, y1, hz),
           (-g, 0.05, -g), (g, 0.05, -g), (g, 0.05, g), (-g, 0.05, g)]
    # Bottom face, head sides, and the taper from the head's top to the grip.
    tris = [0, 2, 1, 0, 3, 2,
            0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7,
            4, 5, 9, 4, 9, 8, 5, 6, 10, 5, 10, 9, 6, 7, 11, 6, 11, 10, 7, 4, 8, 7, 8, 11,
            8, 9, 10, 8, 10, 11]
    return {"positions": [round(c, 4) for p in pts for c in p],
            "parts": [{"name": "hull", "indices": tris}]}


def hammer():
    return {
        "name": "Hammer", "id": "hammer", "tag": "Hammer",
        "position": [0, -0.08, 0], "rotation": [0, 0, 0],
        "components": [
            {"type": "Rigidbody", "fields": {"mass": 5, "drag": 1.5, "angularDrag": 2, "useGravity": False,
                                             "isKinematic": True}},
            {"type": "MeshCollider", "fields": {"mesh": "models/hammer.json", "convex": True}},
            # Also what one strike or throw takes from an enemy's hit points: two fell an enemy robot.
            {"type": "damageGiver", "fields": {"DamageToGive": 50, "HitFx": "templates/effects/hit_spark.json"}},
            # The throw, pull and catch, heard where the hammer is.
            {"type": "AudioSource", "fields": {"playOnAwake": False, "spatialBlend": 1, "volume": 0.9}},
        ],
        "children": hammer_look() + [
            # A faint streak behind the head, thicker the faster it swings or flies.
            {"name": "Trail", "position": [0, -HAMMER_HANDLE, 0], "components": [{"type": "ParticleSystem", "fields": {
                "rateOverTime": 0, "rateOverDistance": 3, "maxParticles": 40, "startSpeed": 0,
                "startLifetime": 0.2, "startLifetimeMax": 0.3, "startSize": 0.28, "sizeOverLifetimeEnd": 0.2,
                "startColor": [0.6, 0.8, 1, 0.5], "colorOverLifetimeEnd": [1, 1, 1, 0], "shape": "Point",
                "additive": True}}]},
        ],
    }


def foot_dust():
    # Kicked up as the foot moves over the ground: a running robot leaves a trail of it.
    return {"name": "Dust", "position": [0, -0.04, 0], "rotation": [-90, 0, 0], "components": [
        {"type": "ParticleSystem", "fields": {
            "rateOverTime": 0, "rateOverDistance": 1.2, "maxParticles": 12, "startSpeed": 0.3, "startSpeedMax": 0.7,
            "startLifetime": 0.5, "startLifetimeMax": 0.8, "startSize": 0.3, "startSizeMax": 0.45,
            "sizeOverLifetimeEnd": 2.5, "startColor": [0.55, 0.5, 0.44, 0.45], "colorOverLifetimeEnd": [1, 1, 1, 0],
            "shape": "Cone", "shapeAngle": 60, "shapeRadius": 0.1, "gravityModifier": -0.02}}]}


# --- the robot body ----------------------------------------------------------------
#
# Every bone keeps its "Mesh" object where the primitive was, now drawing a bevelled, panelled
# model of tools/make_models.py (its glowing part on a child "Glow"). Head, torso and
# shoulders also carry one object per robot look, named as in LOOKS: the template shows the first
# and SelectedRobotLooks switches on the chosen one in play. Small pieces inside the silhouette (neck,
# shoulder joints, forearms, hands, feet) cast no shadow: every model that does is a draw call of
# the shadow pass.

GLOW = [0.2, 0.8, 1, 1]  # the rig's emissive colour, which SelectedRobotLooks gives each robot's own
LOOKS = ["Ironclad", "Vulcan", "Striker"]  # by robot index of the robot selection screen


def robot_piece(name, path, pos, colors, **extra):
    # The robot's palette is white and greys: the body colour tints it, so its trim is a darker shade.
    return model_library.piece(name, path, "robot", pos, tint=colors[0], glow=colors[2], glow_strength=1.0, **extra)


def looks(bone_part, colors, shown, side=""):
    """One object per robot look for a bone ("head", "chest", "shoulder"), only `shown` active."""
    out = []
    for i, name in enumerate(LOOKS):
        path = "robot/%s_%s%s" % (name.lower(), bone_part, "_" + side.lower() if side else "")
        out.append(robot_piece(name, path, (0, 0, 0), colors, active=(i == shown),
                               glow_name="Visor" if bone_part == "head" else "Glow"))
    return out


def hammer_look():
    return [mesh_obj("Handle", "Cylinder", (0, -HAMMER_HANDLE / 2, 0), (0.07, HAMMER_HANDLE / 2, 0.07), DARK),
            model_library.piece("Head", "robot/hammer_head", "hammer", (0, -HAMMER_HANDLE, 0),
                                glow=[1, 0.55, 0.15, 1], glossiness=0.6)]


def arm(side, colors, shown, hand_extra):
    s = -1 if side == "L" else 1
    hand_children = [robot_piece("Mesh", "robot/hand", (0, -0.06, 0), colors, shadows=False)] + hand_extra(side)
    return bone("Arm" + side, (0.45 * s, 0.62, 0), [
        robot_piece("Mesh", "robot/upper_arm", (0, -0.2, 0), colors),
        robot_piece("Shoulder", "robot/shoulder", (0, 0, 0), colors, shadows=False),
    ] + looks("shoulder", colors, shown, side) + [
        bone("Forearm" + side, (0, -0.42, 0), [
            robot_piece("Mesh", "robot/forearm", (0, -0.18, 0), colors, shadows=False),
            bone("Hand" + side, (0, -0.38, 0), hand_children, obj_id="hand_r" if side == "R" else None),
        ]),
    ], rot=(-20, 0, 8 * -s))


def leg(side, colors, foot_extra):
    s = -1 if side == "L" else 1
    return bone("Leg" + side, (0.15 * s, -0.08, 0), [
        robot_piece("Mesh", "robot/thigh", (0, -0.22, 0), colors),
        bone("Shin" + side, (0, -0.46, 0), [
            robot_piece("Mesh", "robot/shin", (0, -0.2, 0), colors),
            bone("Foot" + side, (0, -0.43, 0), [robot_piece("Mesh", "robot/foot", (0, 0.0, 0.06), colors,
                                                            shadows=False)]
                 + foot_extra()),
        ]),
    ])


def robot_body(shown=0, colors=(BODY, DARK, GLOW), hand_extra=lambda side: [], foot_extra=lambda: []):
    """The robot's bones and pieces from the hips down the rig paths of tools/animgen.py, with robot
    look `shown` on: `colors` are the body, trim and glow colours; hand_extra(side) and foot_extra()
    add children to the hands and feet (the hammer, the dust)."""
    return bone("Hips", (0, 1.0, 0), [
        robot_piece("Mesh", "robot/pelvis", (0, 0, 0), colors),
        bone("Torso", (0, 0.12, 0), [
            robot_piece("Mesh", "robot/torso", (0, 0.36, 0), colors, only="paint"),
            robot_piece("Chest", "robot/torso", (0, 0.36, 0), colors, only="glow"),  # the core and side vents
        ] + looks("chest", colors, shown) + [
            bone("Head", (0, 0.72, 0), [robot_piece("Mesh", "robot/neck", (0, 0.14, 0), colors, shadows=False)]
                 + looks("head", colors, shown)),
            arm("L", colors, shown, hand_extra), arm("R", colors, shown, hand_extra),
        ]),
        leg("L", colors, foot_extra), leg("R", colors, foot_extra),
    ])


def body():
    def hammer_hand(side):
        return [hammer(), {"name": "HammerRest", "id": "hammer_rest", "position": [0, -0.08, 0]}] if side == "R" else []
    return robot_body(hand_extra=hammer_hand, foot_extra=lambda: [foot_dust()])


def tornado():
    return {
        "name": "Tornado", "id": "tornado", "active": False, "position": [0, 0, 0],
        "components": [
            {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
            # A trigger: it passes through what it catches, and it meets enemies that walk as characters.
            {"type": "BoxCollider", "fields": {"center": [0, 2, 0], "size": [2.5, 4, 2.5], "isTrigger": True}},
            {"type": "TornadoEffects"},
            # The wind's roar, heard where the funnel turns while it is out; it stops as the tornado goes.
            {"type": "AudioSource", "fields": {"clip": "sounds/tornado.wav", "loop": True, "playOnAwake": True,
                                               "spatialBlend": 1}},
        ],
        # A swirl of wind, debris and dust turning about the funnel's upright axis.
        "children": [
            tornado_particles("Swirl", 0.2, rate=70, cap=90, life=(0.9, 1.4), speed=(2.6, 3.8), size=(0.45, 0.8),
                              grow=2.4, angle=22, radius=0.35, orbit=560, color=[0.78, 0.8, 0.84, 0.42],
                              end=[0.9, 0.92, 0.95, 0]),
            tornado_particles("Debris", 0.3, rate=20, cap=32, life=(1.2, 2.0), speed=(1.6, 3.2), size=(0.09, 0.2),
                              grow=1, angle=30, radius=0.7, orbit=430, color=[0.26, 0.22, 0.18, 1],
                              end=[0.35, 0.3, 0.25, 0.2], gravity=0.05),
            tornado_particles("Dust", 0.05, rate=22, cap=26, life=(0.6, 1.0), speed=(1.0, 2.0), size=(0.6, 0.9),
                              grow=2.6, angle=75, radius=0.9, orbit=300, color=[0.62, 0.56, 0.47, 0.34],
                              end=[0.7, 0.66, 0.6, 0]),
        ],
    }


def tornado_particles(name, height, rate, cap, life, speed, size, grow, angle, radius, orbit, color, end,
                      gravity=0.0):
    # Rotated so the emitter's +Z (its emit and swirl axis) points up.
    return {"name": name, "position": [0, height, 0], "rotation": [-90, 0, 0], "components": [
        {"type": "ParticleSystem", "fields": {
            "looping": True, "duration": 1, "rateOverTime": rate, "maxParticles": cap,
            "startLifetime": life[0], "startLifetimeMax": life[1], "startSpeed": speed[0], "startSpeedMax": speed[1],
            "startSize": size[0], "startSizeMax": size[1], "sizeOverLifetimeEnd": grow,
            "startColor": color, "colorOverLifetimeEnd": end, "shape": "Cone", "shapeAngle": angle,
            "shapeRadius": radius, "orbitalSpeed": orbit, "localSpace": True, "gravityModifier": gravity}}]}


def robot():
    return {
        "name": "Robot", "id": "robot", "tag": "Player", "layer": PLAYER,
        "components": [
            {"type": "Rigidbody", "fields": {"mass": 80, "drag": 0, "angularDrag": 0.05, "constraints": 112}},
            {"type": "CapsuleCollider", "fields": {"center": [0, 0.9, 0], "radius": 0.35, "height": 1.8}},
            {"type": "Animator", "fields": {"controller": "animation/robot.controller.json", "applyRootMotion": True}},
            {"type": "AudioSource", "enabled": False,
             "fields": {"loop": True, "playOnAwake": True, "volume": 0.6, "spatialBlend": 0}},
            {"type": "MyThirdPersonCharacter", "fields": {
                "m_GroundCheckDistance": 0.3, "m_JumpPower": 6,
                "HeadLayer": [GROUND], "GroundLayer": [GROUND],
                "robomovement": "sounds/robot_move.wav",
                "footstep": "sounds/step_hard.wav",
                "tornado": "#tornado", "tornadoButton": "#tornado_button"}},
            {"type": "MyThirdPersonUserControl"},
            {"type": "MeleeWeaponHandler", "fields": {
                "Hammer": "#hammer", "HammerParent": "#hand_r", "HammerRefOnThrow": "#throw_ref",
                "HammerRefOnRest": "#hammer_rest", "HammerThrowForce": 6250, "InDirectionOf": "#aim",
                "pullForce": 20, "pullMagnitude": 5, "MinDistToPull": 1.2, "MaxDistToPull": 60,
                "SlowMolayer": [SLOWMO], "EnableCamMove": True, "PlayerCam": "#rig",
                "HammerPunchAnimationName": "Melee 3", "PositionOffset": [0, 0, 0.5], "HPAnimDelay": 0.45,
                "TotalHitType": 3, "HitStateNames": ["Hammer Throw 0", "Hammer Throw 1"],
                "HammerAudio": "#hammer", "WhooshSound": "sounds/hammer_whoosh.wav",
                "ImpactSound": "sounds/hammer_impact.wav", "ThrowSound": "sounds/hammer_throw.wav",
                "PullSound": "sounds/hammer_pull.wav", "CatchSound": "sounds/hammer_catch.wav"}},
            {"type": "HealthManager", "fields": {"HealthBar": "#health_fill", "EnemyTag": "Enemy", "HP": 100,
                                                 "anim": "#robot", "clips": ["sounds/hit.wav"]}},
            {"type": "PlayerController1"},
        ],
        "children": [
            body(),
            {"name": "Aim", "id": "aim", "position": [0, 1.3, 0.4]},
            {"name": "ThrowRef", "id": "throw_ref", "position": [0, 1.3, 0.4], "rotation": [90, 0, 0]},
            tornado(),
        ],
    }


CAMERA_PITCH, CAMERA_DISTANCE = 20, 8  # where the follow camera starts: behind and above the robot


def camera_rig():
    """The rig follows the robot (or the thrown hammer in slow motion) without turning; the camera
    below it orbits the pivot above the robot's head, zooms, and stays out of walls (layer GROUND)."""
    a = math.radians(CAMERA_PITCH)
    start = [0, round(CAMERA_DISTANCE * math.sin(a), 4), round(-CAMERA_DISTANCE * math.cos(a), 4)]
    return {
        "name": "CameraRig", "id": "rig",
        "components": [{"type": "FreeLookCam", "fields": {"target": "#robot", "moveSpeed": 20, "turnSpeed": 0,
                                                          "tiltAngle": 0}}],
        "children": [{"name": "Pivot", "id": "pivot", "position": [0, 2.5, 0], "children": [
            {"name": "MainCamera", "id": "robot_camera", "tag": "MainCamera", "position": start,
             "rotation": [CAMERA_PITCH, 0, 0],
             "components": [{"type": "Camera", "fields": {"fieldOfView": 55, "nearClipPlane": 0.1,
                                                          "farClipPlane": 500}},
                            {"type": "AudioListener"},
                            {"type": "CameraControll", "fields": {
                                "target": "#pivot", "cam": "#robot_camera", "distance": CAMERA_DISTANCE,
                                "xSpeed": 75, "ySpeed": 75, "collisionLayers": [GROUND],
                                "collisionRadius": 0.3}}]}]}],
    }


def controls():
    def button(name, area, label=None):
        f = {"buttonName": name, "area": area}
        if label:
            f["label"] = label
        return {"type": "TouchButton", "fields": f}
    return {
        "name": "Controls",
        "components": [
            {"type": "Joystick", "fields": {"area": [0, 0, 0.4, 0.65], "radius": 0.12}},
            {"type": "TouchPad", "fields": {"area": [0.4, 0, 0.6, 1], "sensitivity": 0.15}},
            button("hit1", [0.89, 0.04, 0.09, 0.16], "Hit"),
            button("hit2", [0.79, 0.04, 0.09, 0.16], "Combo"),
            button("hit3", [0.89, 0.22, 0.09, 0.16], "Throw"),
            button("Jump", [0.69, 0.04, 0.09, 0.16]),
            button("Crouch", [0.59, 0.04, 0.09, 0.16]),
            button("Sprint", [0.02, 0.6, 0.09, 0.16]),  # below the HUD's health bar on wide screens too
        ],
    }


def ui_rect(anchor, size, pos, pivot=None):
    f = {"anchorMin": anchor, "anchorMax": anchor, "sizeDelta": size, "anchoredPosition": pos}
    if pivot:
        f["pivot"] = pivot
    return {"type": "UIRect", "fields": f}


def label(text, size=22):
    return {"name": "Label", "layer": "UI", "components": [
        {"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Text", "fields": {"text": text, "fontSize": size, "bold": True, "alignment": "MiddleCenter",
                                    "raycastTarget": False}}]}


def hud():
    return {
        "name": "HUD", "layer": "UI",
        "components": [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
                                                     "sortingOrder": 5}}],
        "children": [
            {"name": "TornadoButton", "id": "tornado_button", "layer": "UI",
             "components": [ui_rect([1, 1], [150, 64], [-20, -20], pivot=[1, 1]),
                            {"type": "Image", "fields": {"color": "#5a6f8cd0"}},
                            {"type": "Button", "fields": {"onClick": [
                                {"target": "#robot", "component": "MyThirdPersonCharacter",
                                 "handler": "TornedoAttack", "object": "#tornado_button"}]}}],
             "children": [label("Tornado")]},
            {"name": "HealthBar", "layer": "UI",
             "components": [ui_rect([0, 1], [300, 22], [20, -20], pivot=[0, 1]),
                            {"type": "Image", "fields": {"color": "#00000090"}}],
             "children": [{"name": "Fill", "id": "health_fill", "layer": "UI", "components": [
                 {"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-4, -4]}},
                 {"type": "Image", "fields": {"color": "#3ddc6a", "fillMethod": "Horizontal", "raycastTarget": False}}]}]},
        ],
    }


def player_template():
    return {
        "name": "PlayerRig",
        "components": [{"type": "ButtonShortcut", "fields": {"buttonName": "Tornado", "button": "#tornado_button"}}],
        "children": [robot(), camera_rig(), controls(), hud()],
    }


# --- the sandbox scene -------------------------------------------------------------

def solid(name, pos, size, color, layer=GROUND, rot=(0, 0, 0), mesh="Box", tag=None, extra=None):
    o = {"name": name, "layer": layer, "position": list(pos), "rotation": list(rot), "scale": list(size),
         "components": [{"type": "MeshRenderer", "fields": {"mesh": mesh, "color": color}},
                        {"type": "BoxCollider"}]}
    if tag:
        o["tag"] = tag
    if extra:
        o["components"] += extra
    return o


def dummy(name, pos):
    return {
        "name": name, "tag": "Enemy", "layer": ENEMY, "position": list(pos), "rotation": [0, 180, 0],
        "components": [
            {"type": "Rigidbody", "fields": {"mass": 60, "constraints": 112}},
            {"type": "CapsuleCollider", "fields": {"center": [0, 0.9, 0], "radius": 0.4, "height": 1.8}},
            {"type": "HealthManager", "fields": {"EnemyTag": "Hammer", "HP": 100, "clips": ["sounds/hit.wav"]}},
        ],
        "children": [
            mesh_obj("Body", "Capsule", (0, 0.9, 0), (0.8, 0.9, 0.8), [0.75, 0.2, 0.2, 1]),
            mesh_obj("Eye", "Box", (0, 1.5, 0.35), (0.4, 0.08, 0.05), [1, 0.9, 0.2, 1], emissionEnabled=True,
                     emission=[1, 0.8, 0.1, 1]),
        ],
    }


def sandbox():
    objs = [
        {"name": "Sun", "position": [0, 10, 0], "rotation": [50, -35, 0],
         "components": [{"type": "Light", "fields": {"type": "Directional", "intensity": 1.1, "shadows": "Soft"}}]},
        solid("Ground", (0, -0.5, 0), (160, 1, 160), [0.35, 0.42, 0.33, 1]),
        {"name": "Player", "template": "templates/PlayerRobot.json", "position": [0, 0, 0]},
    ]
    # A ramp and steps to the east.
    objs.append({"name": "Ramp", "layer": GROUND, "position": [10, 0, 6], "scale": [4, 1.6, 6],
                 "components": [{"type": "MeshRenderer", "fields": {"mesh": "models/ramp.json",
                                                                     "color": [0.6, 0.55, 0.45, 1]}},
                                {"type": "MeshCollider", "fields": {"mesh": "models/ramp.json"}}]})
    objs.append(solid("RampTop", (10, 0.8, 11), (4, 1.6, 4), [0.6, 0.55, 0.45, 1]))
    for i in range(5):
        h = 0.2 * (i + 1)
        objs.append(solid("Step%d" % (i + 1), (16, h / 2, 4 + i * 0.6), (3, h, 0.6), [0.5, 0.5, 0.55, 1]))
    # A low roof to crouch under, to the west: its underside at 1.2 m.
    objs.append(solid("LowCeiling", (-10, 1.45, 6), (4, 0.5, 6), [0.45, 0.4, 0.5, 1]))
    objs.append(solid("LowCeilingPostL", (-12.2, 0.85, 6), (0.4, 1.7, 6), [0.45, 0.4, 0.5, 1]))
    objs.append(solid("LowCeilingPostR", (-7.8, 0.85, 6), (0.4, 1.7, 6), [0.45, 0.4, 0.5, 1]))
    # Buildings and boxes.
    for i, (x, z, w, h, d) in enumerate([(-25, 30, 8, 14, 8), (20, 34, 10, 20, 10), (-30, -20, 12, 9, 8),
                                         (30, -15, 7, 11, 7), (0, 55, 16, 26, 10)]):
        objs.append(solid("Building%d" % (i + 1), (x, h / 2, z), (w, h, d), [0.55, 0.58, 0.64, 1]))
    for i, (x, z) in enumerate([(4, 12), (5.2, 12.3), (4.6, 13.6), (-4, 18), (-6, -8)]):
        objs.append({"name": "Crate%d" % (i + 1), "layer": GROUND, "position": [x, 0.5, z],
                     "components": [{"type": "MeshRenderer", "fields": {"mesh": "Box", "color": [0.62, 0.45, 0.25, 1]}},
                                    {"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"mass": 20}}]})
    # Slow-motion targets down the range to the south-west: 3, 8 and 20 m from the range mark.
    for d in (3, 8, 20):
        objs.append(solid("SlowMoTarget%d" % d, (-20, 1.3, -10 - d), (1.5, 2.6, 0.4), [0.9, 0.85, 0.2, 1],
                          layer=SLOWMO))
    objs.append({"name": "RangeMark", "position": [-20, 0.01, -10], "scale": [1, 0.02, 1],
                 "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cylinder", "color": [1, 1, 1, 1]}}]})
    # Dummies the hammer can hit.
    for i, pos in enumerate([(0, 0, 12), (-3, 0, 14), (3, 0, 16)]):
        objs.append(dummy("Dummy%d" % (i + 1), pos))
    # Spikes that hurt the robot on contact.
    objs.append(solid("Spikes", (8, 0.3, -6), (2, 0.6, 2), [0.3, 0.3, 0.32, 1], layer="Default", tag="Enemy",
                      extra=[{"type": "damageGiver", "fields": {"DamageToGive": 25}}]))
    # Six weapons on a rack, cycled by the weapon button.
    weapons = []
    shapes = ["Box", "Sphere", "Cylinder", "Cone", "Capsule", "Box"]
    for i, shape in enumerate(shapes):
        weapons.append(dict(mesh_obj("Weapon%d" % i, shape, (i * 0.8 - 2, 1.5, 0), (0.4, 0.4, 0.4),
                                     [0.3 + 0.1 * i, 0.5, 0.9 - 0.1 * i, 1]), active=(i == 0)))
    objs.append({"name": "WeaponRack", "position": [-4, 0, -4],
                 "components": [{"type": "weaponswitch", "fields": {"weapons": ["WeaponRack/Weapon%d" % i
                                                                               for i in range(6)]}},
                                {"type": "MeshRenderer", "fields": {"mesh": "Box", "color": [0.3, 0.25, 0.2, 1]}}],
                 "children": weapons})
    objs.append({"name": "WeaponCanvas", "layer": "UI",
                 "components": [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720],
                                                              "matchWidthOrHeight": 0.5}}],
                 "children": [{"name": "WeaponButton", "layer": "UI",
                               "components": [ui_rect([1, 1], [150, 64], [-190, -20], pivot=[1, 1]),
                                              {"type": "Image", "fields": {"color": "#5a6f8cd0"}},
                                              {"type": "Button", "fields": {"onClick": [
                                                  {"target": "WeaponRack", "component": "weaponswitch",
                                                   "handler": "weaponswitcher"}]}}],
                               "children": [label("Weapon")]}]})
    objs.append({"name": "WeaponKey", "components": [
        {"type": "ButtonShortcut", "fields": {"buttonName": "NextWeapon", "button": "WeaponCanvas/WeaponButton"}}]})
    # Debug key of the test yard: Left Alt goes back to the first scene of the build list.
    objs.append({"name": "DebugKeys", "components": [{"type": "AS_basicSceneKeys"}]})
    return {"name": "RobotSandbox",
            "comment": "Arena for the player robot: ground, ramp, steps, a low roof, buildings, crates, "
                       "slow-motion targets, dummies, spikes and a weapon rack.",
            "objects": objs}


def outputs():
    return {
        "templates/PlayerRobot.json": player_template(),
        "models/hammer.json": hammer_model(),
        "scenes/RobotSandbox.json": sandbox(),
    }


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    return assetgen.run(__doc__.split("\n")[0], root,
                        lambda: {rel: json.dumps(doc, indent=1) + "\n" for rel, doc in outputs().items()})


if __name__ == "__main__":
    sys.exit(main())
