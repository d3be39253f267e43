#!/usr/bin/env python3
"""Generates the animation clips and controllers of our procedural models.

Our models are built from primitive parts (boxes, cylinders, spheres) parented
into a hierarchy; a clip moves those parts by their path below the animated
object. This tool writes every clip and controller under assets/animation/:

    python3 tools/animgen.py            # writes into assets/animation/
    python3 tools/animgen.py --out DIR  # somewhere else
    python3 tools/animgen.py --check    # fails when the files on disk differ

Clip format (see engine/animation/clip.h): times in seconds, rotations as Euler
degrees [pitch, yaw, roll] (yaw +90 turns forward into right, pitch +90 turns
forward into down), root motion in the character's own space.
Only the Python standard library is used.
"""

import json
import math
import os
import sys

import assetgen

# --- rigs: part paths below the animated object ------------------------------

ROBOT = {
    "hips": "Hips",
    "torso": "Hips/Torso",
    "head": "Hips/Torso/Head",
    "arm_l": "Hips/Torso/ArmL", "fore_l": "Hips/Torso/ArmL/ForearmL", "hand_l": "Hips/Torso/ArmL/ForearmL/HandL",
    "arm_r": "Hips/Torso/ArmR", "fore_r": "Hips/Torso/ArmR/ForearmR", "hand_r": "Hips/Torso/ArmR/ForearmR/HandR",
    "leg_l": "Hips/LegL", "shin_l": "Hips/LegL/ShinL", "foot_l": "Hips/LegL/ShinL/FootL",
    "leg_r": "Hips/LegR", "shin_r": "Hips/LegR/ShinR", "foot_r": "Hips/LegR/ShinR/FootR",
}
HIPS_HEIGHT = 1.0  # rest height of the hips above the robot's origin

TRANSFORMER = {
    "robo": "Robo",            # the dummy robot shown and hidden by events
    "chassis": "Chassis",
    "wheel_f": "Chassis/WheelFront", "wheel_b": "Chassis/WheelBack",
    "arm_l": "Chassis/ArmL", "arm_r": "Chassis/ArmR", "head": "Chassis/Head",
    "leg_l": "Chassis/LegL", "leg_r": "Chassis/LegR",
}
TRANSFORM_LENGTH = 2.4  # seconds of each transformation clip
INTO_BIKE_START = 0.3   # normalised time the game starts "IntoBike" at

PLANE = {
    "elevator_l": "ElevatorL", "elevator_r": "ElevatorR",
    "aileron_l": "WingL/AileronL", "aileron_r": "WingR/AileronR",
    "rudder_l": "RudderL", "rudder_r": "RudderR",
    "bay_l": "Bay/DoorL", "bay_r": "Bay/DoorR",
    "gear_f": "GearFront", "gear_l": "GearL", "gear_r": "GearR",
    "exhaust": "Exhaust",
}
CANNON = {"barrel": "Barrel", "mount": "Mount"}

# --- building blocks ---------------------------------------------------------


def r(x, n=4):
    v = round(float(x), n)
    return 0.0 if v == 0 else v


class Clip:
    def __init__(self, name, length, loop):
        self.name, self.length, self.loop = name, length, loop
        self.bones = {}
        self.root = {}
        self.events = []

    def curve(self, bone, channel, fn, keys=16):
        """Samples fn(u) -> (x, y, z) at keys+1 evenly spaced points, u in 0..1."""
        out = []
        for i in range(keys + 1):
            u = i / keys
            out.append([r(u * self.length)] + [r(c) for c in fn(u)])
        self.bones.setdefault(bone, {})[channel] = out
        return self

    def keys(self, bone, channel, pairs):
        """Explicit keys: [(u, (x, y, z)), ...] with u the fraction of the clip."""
        self.bones.setdefault(bone, {})[channel] = [[r(u * self.length)] + [r(c) for c in v] for u, v in pairs]
        return self

    def root_motion(self, distance=0.0, turn=0.0, keys=8):
        self.root["position"] = [[r(i / keys * self.length), 0.0, 0.0, r(distance * i / keys)] for i in range(keys + 1)]
        if turn:
            self.root["rotation"] = [[r(i / keys * self.length), 0.0, r(turn * i / keys), 0.0] for i in range(keys + 1)]
        return self

    def event(self, u, function, **arg):
        e = {"time": r(u * self.length), "function": function}
        e.update(arg)
        self.events.append(e)
        return self

    def to_json(self):
        j = {"name": self.name, "length": r(self.length), "loop": self.loop, "bones": self.bones}
        if self.root:
            j["root"] = self.root
        if self.events:
            j["events"] = self.events
        return j


def wave(u, phase=0.0):
    return math.sin(2 * math.pi * (u + phase))


# --- robot -------------------------------------------------------------------


def robot_cycle(name, length, stride_deg, bob, distance, turn=0.0, crouch=0.0, arm_deg=None):
    """A looping gait: legs swing in opposition, knees bend on the lift, arms
    counter-swing, the hips bob twice per cycle."""
    b = ROBOT
    arm_deg = stride_deg * 0.6 if arm_deg is None else arm_deg
    c = Clip(name, length, True)
    c.curve(b["hips"], "position", lambda u: (0, HIPS_HEIGHT - crouch - bob * (0.5 + 0.5 * math.cos(4 * math.pi * u)), 0))
    c.curve(b["torso"], "rotation", lambda u: (crouch * 25 + 3 * abs(wave(u)), 4 * wave(u), 0))
    for side, ph in (("l", 0.0), ("r", 0.5)):
        c.curve(b["leg_" + side], "rotation", lambda u, ph=ph: (-stride_deg * wave(u, ph) - crouch * 40, 0, 0))
        c.curve(b["shin_" + side], "rotation", lambda u, ph=ph: (max(0.0, wave(u, ph + 0.25)) * stride_deg * 1.2 + crouch * 70, 0, 0))
        c.curve(b["foot_" + side], "rotation", lambda u, ph=ph: (-0.3 * stride_deg * wave(u, ph), 0, 0))
        c.curve(b["arm_" + side], "rotation", lambda u, ph=ph: (arm_deg * wave(u, ph), 0, (8 if side == "l" else -8)))
        c.curve(b["fore_" + side], "rotation", lambda u, ph=ph: (-20 - 10 * abs(wave(u, ph)), 0, 0))
    c.root_motion(distance, turn)
    return c


def robot_pose_clip(name, length, poses, loop=False, keys_per_part=None):
    """A one-shot clip from key poses: poses = {part: [(u, (pitch, yaw, roll)), ...]}."""
    c = Clip(name, length, loop)
    for part, pairs in poses.items():
        channel = "position" if part.endswith(":pos") else "rotation"
        c.keys(ROBOT[part.split(":")[0]], channel, pairs)
    return c


def robot_clips():
    clips = {
        "idle": robot_cycle("Idle", 2.0, 2, 0.02, 0.0, arm_deg=2),
        "walk": robot_cycle("Walk", 1.0, 25, 0.05, 1.6),
        "run": robot_cycle("Run", 0.7, 45, 0.10, 3.5),
        "turn_left": robot_cycle("TurnLeft", 1.0, 12, 0.03, 0.1, turn=-90),
        "turn_right": robot_cycle("TurnRight", 1.0, 12, 0.03, 0.1, turn=90),
        "crouch_idle": robot_cycle("CrouchIdle", 2.0, 2, 0.01, 0.0, crouch=0.35, arm_deg=2),
        "crouch_walk": robot_cycle("CrouchWalk", 1.2, 18, 0.03, 1.0, crouch=0.35),
    }
    up = {"leg_l": [(0, (-40, 0, 0))], "leg_r": [(0, (10, 0, 0))], "shin_l": [(0, (60, 0, 0))], "shin_r": [(0, (20, 0, 0))],
          "arm_l": [(0, (-40, 0, 20))], "arm_r": [(0, (-40, 0, -20))]}
    down = {"leg_l": [(0, (-10, 0, 0))], "leg_r": [(0, (-30, 0, 0))], "shin_l": [(0, (20, 0, 0))], "shin_r": [(0, (40, 0, 0))],
            "arm_l": [(0, (-20, 0, 60))], "arm_r": [(0, (-20, 0, -60))]}
    clips["jump_up"] = robot_pose_clip("JumpUp", 0.5, up, loop=True)
    clips["jump_down"] = robot_pose_clip("JumpDown", 0.5, down, loop=True)

    def melee(name, arm, fore, torso_yaw, length=0.8):
        return robot_pose_clip(name, length, {
            "arm_r": [(0, (-20, 0, -8)), (0.35, (arm[0], arm[1], -20)), (0.55, (arm[2], arm[3], -10)), (1, (-20, 0, -8))],
            "fore_r": [(0, (-20, 0, 0)), (0.35, (fore[0], 0, 0)), (0.55, (fore[1], 0, 0)), (1, (-20, 0, 0))],
            "torso": [(0, (0, 0, 0)), (0.35, (0, -torso_yaw, 0)), (0.55, (10, torso_yaw, 0)), (1, (0, 0, 0))],
        }).event(0.45, "HitFrame")

    clips["melee1"] = melee("Melee1", (-150, 0, 30, 10), (-60, -5), 20)
    clips["melee2"] = melee("Melee2", (-90, -60, -60, 60), (-30, -10), 45)
    clips["melee3"] = melee("Melee3", (-170, 0, 60, 0), (-90, 0), 10, length=1.0)
    # The hammer leaves the hand at normalised time 0.67 (the combat code throws then).
    clips["hammer_throw"] = robot_pose_clip("HammerThrow", 1.0, {
        "arm_r": [(0, (-20, 0, -8)), (0.5, (-170, 0, -15)), (0.67, (-60, 0, -10)), (1, (-10, 0, -8))],
        "fore_r": [(0, (-20, 0, 0)), (0.5, (-90, 0, 0)), (0.67, (-5, 0, 0)), (1, (-5, 0, 0))],
        "torso": [(0, (0, 0, 0)), (0.5, (-10, -30, 0)), (0.67, (15, 20, 0)), (1, (5, 0, 0))],
    }).event(0.67, "ThrowFrame")
    clips["hammer_wait"] = robot_pose_clip("HammerWait", 1.0, {
        "arm_r": [(0, (-70, 0, -10)), (0.5, (-75, 0, -12)), (1, (-70, 0, -10))],
        "fore_r": [(0, (-10, 0, 0))],
    }, loop=True)
    clips["hammer_catch"] = robot_pose_clip("HammerCatch", 0.6, {
        "arm_r": [(0, (-70, 0, -10)), (0.3, (-100, 0, -20)), (1, (-20, 0, -8))],
        "fore_r": [(0, (-10, 0, 0)), (0.3, (-40, 0, 0)), (1, (-20, 0, 0))],
    })
    clips["tornado"] = robot_pose_clip("Tornado", 1.0, {
        "arm_l": [(0, (-20, 0, 8)), (0.5, (-90, 0, 90)), (1, (-20, 0, 8))],
        "arm_r": [(0, (-20, 0, -8)), (0.5, (-90, 0, -90)), (1, (-20, 0, -8))],
        "torso": [(0, (0, 0, 0)), (0.25, (0, 120, 0)), (0.5, (0, 240, 0)), (0.75, (0, 300, 0)), (1, (0, 360, 0))],
    })
    clips["hit"] = robot_pose_clip("Hit", 0.4, {
        "torso": [(0, (0, 0, 0)), (0.3, (-20, 10, 0)), (1, (0, 0, 0))],
        "head": [(0, (0, 0, 0)), (0.3, (-15, 0, 0)), (1, (0, 0, 0))],
    })
    clips["die"] = robot_pose_clip("Die", 1.5, {
        "hips:pos": [(0, (0, HIPS_HEIGHT, 0)), (0.6, (0, HIPS_HEIGHT * 0.6, -0.2)), (1, (0, 0.3, -0.8))],
        "hips": [(0, (0, 0, 0)), (0.6, (-30, 0, 0)), (1, (-85, 0, 0))],
        "arm_l": [(0, (-20, 0, 8)), (1, (-160, 0, 30))],
        "arm_r": [(0, (-20, 0, -8)), (1, (-160, 0, -30))],
        "leg_l": [(0, (0, 0, 0)), (0.6, (-30, 0, 0)), (1, (0, 0, 0))],
    }).event(1.0, "DeathFrame")
    return clips


def transition(to, conditions=(), **kw):
    t = {"to": to}
    if conditions:
        t["conditions"] = [dict(zip(("parameter", "mode", "threshold"), c)) if len(c) == 3 else
                           {"parameter": c[0], "mode": c[1]} for c in conditions]
    t.update(kw)
    return t


def robot_controller(p):
    grounded_children = [
        {"position": [0, 0], "clip": p("idle")},
        {"position": [0, 0.5], "clip": p("walk")},
        {"position": [0, 1], "clip": p("run")},
        {"position": [-1.6, 0], "clip": p("turn_left")},
        {"position": [1.6, 0], "clip": p("turn_right")},
    ]
    melee_back = [transition("Grounded", hasExitTime=True, exitTime=0.9, duration=0.15)]
    states = [
        {"name": "Grounded", "tag": "Locomotion", "speedParameter": "AnimSpeed",
         "blendTree": {"type": "2D", "parameterX": "Turn", "parameterY": "Forward", "children": grounded_children},
         "transitions": [
             transition("Airborne", [("OnGround", "IfNot")], duration=0.1),
             transition("Crouching", [("Crouch", "If")], duration=0.15),
             transition("Melee 1", [("Attack", "Equals", 1)], duration=0.05),
             transition("Melee 2", [("Attack", "Equals", 2)], duration=0.05),
             transition("Melee 3", [("Attack", "Equals", 3)], duration=0.05),
             # The fixed strike of "hit1" (TotalHitType + 1 with three random hits).
             transition("Melee 1", [("Attack", "Equals", 4)], duration=0.05),
             # "hit3" and the tornado button both write 6: the throw.
             transition("Hammer Throw", [("Attack", "Equals", 6)], duration=0.05),
         ]},
        {"name": "Airborne", "blendTree": {"type": "1D", "parameter": "Jump", "children": [
            {"threshold": -6, "clip": p("jump_down")}, {"threshold": 6, "clip": p("jump_up")}]},
         "transitions": [transition("Grounded", [("OnGround", "If")], duration=0.1)]},
        {"name": "Crouching", "blendTree": {"type": "1D", "parameter": "Forward", "children": [
            {"threshold": 0, "clip": p("crouch_idle")}, {"threshold": 1, "clip": p("crouch_walk")}]},
         "transitions": [transition("Grounded", [("Crouch", "IfNot")], duration=0.15),
                         transition("Airborne", [("OnGround", "IfNot")], duration=0.1)]},
        {"name": "Melee 1", "tag": "Attack", "clip": p("melee1"), "transitions": melee_back},
        {"name": "Melee 2", "tag": "Attack", "clip": p("melee2"), "transitions": melee_back},
        {"name": "Melee 3", "tag": "Attack", "clip": p("melee3"), "transitions": melee_back},
        {"name": "Hammer Throw", "tag": "Attack", "clip": p("hammer_throw"),
         "transitions": [transition("Hammer Throw 0", hasExitTime=True, exitTime=1, duration=0.1)]},
        # Waiting for the hammer: the robot keeps walking, so that it can go and
        # fetch a hammer that lies out of the pull's reach.
        {"name": "Hammer Throw 0", "tag": "Attack", "speedParameter": "AnimSpeed",
         "blendTree": {"type": "2D", "parameterX": "Turn", "parameterY": "Forward", "children": grounded_children},
         "transitions": [transition("Hammer Throw 1", [("Catch", "Trigger")], duration=0.05)]},
        {"name": "Hammer Throw 1", "tag": "Attack", "clip": p("hammer_catch"),
         "transitions": [transition("Grounded", hasExitTime=True, exitTime=0.95, duration=0.15)]},
        {"name": "Die", "clip": p("die")},
    ]
    return {
        "parameters": [
            {"name": "Forward", "type": "float"}, {"name": "Turn", "type": "float"},
            {"name": "Jump", "type": "float"}, {"name": "JumpLeg", "type": "float"},
            {"name": "AnimSpeed", "type": "float", "default": 1},
            {"name": "Crouch", "type": "bool"}, {"name": "OnGround", "type": "bool", "default": True},
            {"name": "Attack", "type": "int"},
            {"name": "die", "type": "trigger"}, {"name": "Catch", "type": "trigger"},
        ],
        "layers": [
            {"name": "Base Layer", "defaultState": "Grounded", "states": states,
             "anyStateTransitions": [transition("Die", [("die", "Trigger")], duration=0.1)]},
            {"name": "Reactions", "weight": 1, "mask": [ROBOT["torso"]], "defaultState": "None", "states": [
                {"name": "None"},
                {"name": "hit", "clip": p("hit"), "transitions": [transition("None", hasExitTime=True, exitTime=1)]}]},
        ],
    }


# --- enemy robot (same rig, driven by three bools; moved by its agent) ---------


def enemy_clips():
    return {
        "idle": robot_cycle("EnemyIdle", 2.0, 2, 0.02, 0.0, arm_deg=2),
        "walk": robot_cycle("EnemyWalk", 1.1, 22, 0.05, 0.0),
        "attack": robot_pose_clip("EnemyAttack", 0.8, {
            "arm_l": [(0, (-80, 0, 8)), (0.5, (-90, 0, 8)), (1, (-80, 0, 8))],
            "arm_r": [(0, (-80, 0, -8)), (0.5, (-90, 0, -8)), (1, (-80, 0, -8))],
            "torso": [(0, (5, 0, 0)), (0.5, (8, 0, 0)), (1, (5, 0, 0))],
        }, loop=True),
        "die": robot_clips()["die"],
    }


def enemy_controller(p, patrol=False):
    walk = {"name": "Walk", "clip": p("walk"), "transitions": [
        transition("Attack", [("isAttacking", "If")], duration=0.1),
        transition("Idle", [("isIdle", "If"), ("isWalking", "IfNot")], duration=0.2)]}
    if patrol:
        walk["behaviours"] = ["Patrol"]
    return {
        "parameters": [{"name": "isIdle", "type": "bool", "default": True}, {"name": "isWalking", "type": "bool"},
                       {"name": "isAttacking", "type": "bool"}, {"name": "isDie", "type": "bool"}],
        "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
            {"name": "Idle", "clip": p("idle"), "transitions": [
                transition("Walk", [("isWalking", "If")], duration=0.2),
                transition("Attack", [("isAttacking", "If")], duration=0.1)]},
            walk,
            {"name": "Attack", "clip": p("attack"), "transitions": [
                transition("Walk", [("isAttacking", "IfNot"), ("isWalking", "If")], duration=0.15),
                transition("Idle", [("isAttacking", "IfNot"), ("isWalking", "IfNot")], duration=0.2)]},
            {"name": "Die", "clip": p("die"), "transitions": [transition("Idle", [("isDie", "IfNot")], duration=0.3)]}],
            "anyStateTransitions": [transition("Die", [("isDie", "If")], duration=0.1)]}],
    }


def enemy_sentry_controller(p):
    """A guard's controller: where the hunting brain asks for idle, the guard walks the level's
    waypoints instead (state "Patrol", with the Patrol state behaviour); walking to and attacking a
    target are as for every enemy robot."""
    c = enemy_controller(p)
    layer = c["layers"][0]
    for state in layer["states"]:
        for t in state["transitions"]:
            if t["to"] == "Idle":
                t["to"] = "Patrol"
        if state["name"] == "Idle":
            state.update(name="Patrol", clip=p("walk"), behaviours=["Patrol"])
    layer["defaultState"] = "Patrol"
    return c


# --- robot-bike transformation model -----------------------------------------


def transform_clip(name, to_bike, final_event):
    """The model folds between its robot and bike shapes: the chassis (the
    robot's torso) drops and tips forward into the bike's body, the arms fold
    in as handlebars, the legs fold up under the tail, the head shrinks into a
    headlight and the wheels swing down under the body.

    "IntoBike" is played from INTO_BIKE_START, so the robot stands until then
    and folds over the rest of the clip; the dummy robot shows at the start and
    goes once the fold is well under way. "IntoRobot" unfolds over the whole
    clip (the game starts it at a negative time: the bike pose is held first);
    the dummy robot goes at once and comes back as the robot stands up. The
    final event sits at the very end of each clip."""
    b = TRANSFORMER
    c = Clip(name, TRANSFORM_LENGTH, False)

    def shape(u):  # 0 = robot shape, 1 = bike shape
        s = max(0.0, (u - INTO_BIKE_START) / (1 - INTO_BIKE_START)) if to_bike else 1 - u
        return s * s * (3 - 2 * s)

    c.curve(b["chassis"], "position", lambda u: (0, 1.0 - 0.5 * shape(u), 0), keys=16)
    c.curve(b["chassis"], "rotation", lambda u: (90 * shape(u), 0, 0), keys=16)
    c.curve(b["arm_l"], "rotation", lambda u: (-20 - 70 * shape(u), 0, 10 + 70 * shape(u)), keys=16)
    c.curve(b["arm_r"], "rotation", lambda u: (-20 - 70 * shape(u), 0, -10 - 70 * shape(u)), keys=16)
    c.curve(b["leg_l"], "rotation", lambda u: (-75 * shape(u), 0, -8 * shape(u)), keys=16)
    c.curve(b["leg_r"], "rotation", lambda u: (-75 * shape(u), 0, 8 * shape(u)), keys=16)
    c.curve(b["head"], "scale", lambda u: (1 - 0.6 * shape(u),) * 3, keys=16)
    c.curve(b["wheel_f"], "rotation", lambda u: (-90 * shape(u), 0, 0), keys=16)
    c.curve(b["wheel_b"], "rotation", lambda u: (-90 * shape(u), 0, 0), keys=16)
    if to_bike:
        c.event(INTO_BIKE_START, "OnAnimeRobo").event(0.6, "OffAnimeRobo")
    else:
        c.event(0.0, "OffAnimeRobo").event(0.8, "OnAnimeRobo")
    c.event(1.0, final_event)
    return c


def transform_clips():
    return {"into_bike": transform_clip("IntoBike", True, "biketransformation"),
            "into_robot": transform_clip("IntoRobot", False, "RobotTransforfation")}


def transform_controller(p):
    return {"layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
        {"name": "Idle"},
        {"name": "IntoBike", "clip": p("into_bike")},
        {"name": "IntoRobot", "clip": p("into_robot")}]}]}


# --- fighter plane and its cannons -------------------------------------------


def hold(name, parts, loop=True):
    """A single-pose clip: parts = {bone path: {channel: (x, y, z)}}."""
    c = Clip(name, 0.5, loop)
    for path, chans in parts.items():
        for ch, v in chans.items():
            c.keys(path, ch, [(0, v)])
    return c


def plane_clips():
    b = PLANE

    def surfaces(pitch, roll):
        return {b["elevator_l"]: {"rotation": (25 * pitch, 0, 0)}, b["elevator_r"]: {"rotation": (25 * pitch, 0, 0)},
                b["aileron_l"]: {"rotation": (20 * roll, 0, 0)}, b["aileron_r"]: {"rotation": (-20 * roll, 0, 0)}}

    clips = {
        "level": hold("SurfacesLevel", surfaces(0, 0)),
        "pitch_up": hold("SurfacesPitchUp", surfaces(-1, 0)),
        "pitch_down": hold("SurfacesPitchDown", surfaces(1, 0)),
        "roll_left": hold("SurfacesRollLeft", surfaces(0, -1)),
        "roll_right": hold("SurfacesRollRight", surfaces(0, 1)),
        "yaw_center": hold("YawCenter", {b["rudder_l"]: {"rotation": (0, 0, 0)}, b["rudder_r"]: {"rotation": (0, 0, 0)}}),
        "yaw_left": hold("YawLeft", {b["rudder_l"]: {"rotation": (0, -25, 0)}, b["rudder_r"]: {"rotation": (0, -25, 0)}}),
        "yaw_right": hold("YawRight", {b["rudder_l"]: {"rotation": (0, 25, 0)}, b["rudder_r"]: {"rotation": (0, 25, 0)}}),
        "bay_closed": hold("BayClosed", {b["bay_l"]: {"rotation": (0, 0, 0)}, b["bay_r"]: {"rotation": (0, 0, 0)}}),
        "exhaust_off": hold("ExhaustOff", {b["exhaust"]: {"scale": (1, 1, 1)}}),
        "exhaust_on": hold("ExhaustOn", {b["exhaust"]: {"scale": (1.3, 1.3, 2.2)}}),
        "gear_down": hold("GearDown", {b["gear_f"]: {"rotation": (0, 0, 0)}, b["gear_l"]: {"rotation": (0, 0, 0)},
                                       b["gear_r"]: {"rotation": (0, 0, 0)}}),
        "fast": hold("FastFlight", {b["exhaust"]: {"scale": (1.5, 1.5, 3.0)}}),
    }
    bay_open = Clip("BayOpen", 0.6, False)
    bay_open.keys(b["bay_l"], "rotation", [(0, (0, 0, 0)), (1, (0, 0, 100))])
    bay_open.keys(b["bay_r"], "rotation", [(0, (0, 0, 0)), (1, (0, 0, -100))])
    clips["bay_open"] = bay_open
    gear_up = Clip("GearUp", 1.2, False)
    for part in ("gear_f", "gear_l", "gear_r"):
        gear_up.keys(b[part], "rotation", [(0, (0, 0, 0)), (1, (-95, 0, 0))])
    clips["gear_up"] = gear_up
    return clips


def bool_layer(name, param, off_state, off_clip, on_state, on_clip, blend=0.2, starts_on=False):
    """Two states following a bool; a state without a clip leaves the bones to the layers below."""
    off = {"name": off_state, "transitions": [transition(on_state, [(param, "If")], duration=blend)]}
    on = {"name": on_state, "transitions": [transition(off_state, [(param, "IfNot")], duration=blend)]}
    if off_clip:
        off["clip"] = off_clip
    if on_clip:
        on["clip"] = on_clip
    return {"name": name, "defaultState": on_state if starts_on else off_state, "states": [off, on]}


def plane_controller(p):
    return {
        "parameters": [{"name": n, "type": "float"} for n in ("VEDOVA PLANE PITCH FLOAT", "VEDOVA PLANE ROLL FLOAT")] +
                      [{"name": n, "type": "bool"} for n in (
                          "VEDOVA PLANE IF FLYING FAST", "VEDOVA PLANE WEAPONS DOOR BOOL", "VEDOVA PLANE YAW LEFT BOOL",
                          "VEDOVA PLANE YAW RIGHT BOOL", "VEDOVA PLANE EXAUST BOOL")] +
                      [{"name": "VEDOVA PLANE WHEELS BOOL", "type": "bool", "default": True}],
        "layers": [
            {"name": "Surfaces", "states": [{"name": "Surfaces", "blendTree": {
                "type": "2D", "parameterX": "VEDOVA PLANE ROLL FLOAT", "parameterY": "VEDOVA PLANE PITCH FLOAT",
                "children": [{"position": [0, 0], "clip": p("level")}, {"position": [0, -1], "clip": p("pitch_up")},
                             {"position": [0, 1], "clip": p("pitch_down")}, {"position": [-1, 0], "clip": p("roll_left")},
                             {"position": [1, 0], "clip": p("roll_right")}]}}]},
            {"name": "Yaw", "defaultState": "Center", "states": [
                {"name": "Center", "clip": p("yaw_center"), "transitions": [
                    transition("Left", [("VEDOVA PLANE YAW LEFT BOOL", "If"), ("VEDOVA PLANE YAW RIGHT BOOL", "IfNot")], duration=0.15),
                    transition("Right", [("VEDOVA PLANE YAW RIGHT BOOL", "If")], duration=0.15)]},
                {"name": "Left", "clip": p("yaw_left"), "transitions": [
                    transition("Center", [("VEDOVA PLANE YAW LEFT BOOL", "IfNot")], duration=0.15),
                    transition("Right", [("VEDOVA PLANE YAW RIGHT BOOL", "If")], duration=0.15)]},
                {"name": "Right", "clip": p("yaw_right"), "transitions": [
                    transition("Center", [("VEDOVA PLANE YAW RIGHT BOOL", "IfNot")], duration=0.15)]}]},
            bool_layer("Weapons Bay", "VEDOVA PLANE WEAPONS DOOR BOOL", "Closed", p("bay_closed"), "Open", p("bay_open")),
            bool_layer("Exhaust", "VEDOVA PLANE EXAUST BOOL", "Idle", p("exhaust_off"), "Burn", p("exhaust_on")),
            bool_layer("Speed", "VEDOVA PLANE IF FLYING FAST", "Cruise", None, "Fast", p("fast")),
            bool_layer("Landing Gear", "VEDOVA PLANE WHEELS BOOL", "Up", p("gear_up"), "Down", p("gear_down"), blend=0.3, starts_on=True),
        ],
    }


def cannon_clips():
    b = CANNON
    deploy = Clip("CannonDeploy", 0.5, False)
    deploy.keys(b["mount"], "position", [(0, (0, 0.4, 0)), (1, (0, 0, 0))])
    deploy.keys(b["barrel"], "rotation", [(0, (-60, 0, 0)), (1, (0, 0, 0))])
    return {"stowed": hold("CannonStowed", {b["mount"]: {"position": (0, 0.4, 0)}, b["barrel"]: {"rotation": (-60, 0, 0)}}),
            "deployed": deploy}


def cannon_controller(p):
    return {"parameters": [{"name": "VEDOVA CANNON BOOL", "type": "bool"}],
            "layers": [bool_layer("Base Layer", "VEDOVA CANNON BOOL", "Stowed", p("stowed"), "Deployed", p("deployed"))]}


# --- output ------------------------------------------------------------------

MODELS = [
    # folder, clips, controllers {file: builder}
    ("robot", robot_clips, {"robot.controller.json": robot_controller}),
    ("enemy", enemy_clips, {"enemy.controller.json": enemy_controller,
                            "enemy_patrol.controller.json": lambda p: enemy_controller(p, patrol=True),
                            "enemy_sentry.controller.json": enemy_sentry_controller}),
    ("transformation", transform_clips, {"transformation.controller.json": transform_controller}),
    ("plane", plane_clips, {"plane.controller.json": plane_controller}),
    ("cannon", cannon_clips, {"cannon.controller.json": cannon_controller}),
]


def render(obj):
    return json.dumps(obj, indent=1, sort_keys=False) + "\n"


def build_files():
    files = {}
    for folder, make_clips, controllers in MODELS:
        clips = make_clips()
        for key, clip in clips.items():
            files[f"{folder}/{key}.clip.json"] = render(clip.to_json())

        def path(key, folder=folder, clips=clips):
            if key not in clips:
                raise KeyError(f"{folder}: no clip '{key}'")
            return f"animation/{folder}/{key}.clip.json"

        for name, make in controllers.items():
            files[name] = render(make(path))
    return files


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    return assetgen.run(__doc__.splitlines()[0], os.path.join(here, "..", "assets", "animation"), build_files)


if __name__ == "__main__":
    sys.exit(main())
