#!/usr/bin/env python3
"""Writes the gameplay scene file (assets/scenes/GamePlay.json, which
assets/build.json names for both "GamePlay" and "GamePlay_GC02") and its four
environment templates (assets/templates/environments/).

The gameplay scene holds the content of all eleven content indices (0-9 for
the missions, 10 for free battle): a content object with its enemies, intro
and trigger volumes, a spawn point, an objective list and a time limit per
index; the match controller, dialogs, timer, objective tracker and level
set-up; the HUD canvas and the dialog canvas. Enemies and environments are
templates (assets/templates/enemies/, assets/templates/environments/) that
the scene places.

The player is the robot template (assets/templates/PlayerRobot.json) placed
as "PlayerRig"; the placement's overrides fit it out for the match where the
template does not yet: the robot's body is renamed "Vozododize" and gets the
pilot marker, the damage receiver with its death hook and the four-weapon
rack; the HUD sits on its camera. Run from the project root after a change
here or in the robot template:

    python3 tools/make_gameplay_scenes.py            # writes into assets/
    python3 tools/make_gameplay_scenes.py --check    # fails when the files on disk differ
"""
import json
import os
import random
import sys

import assetgen
from assetgen import at, call, find, rect, stretch
from make_frontend_scenes import selected_robot_looks
from city_scenery import TEMPLATES as SCENERY_TEMPLATES, city_scenery, level8_gate
from make_terrain_assets import desert_terrain, snow_terrain
import city_culling
import music_scene

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENES = os.path.join(ROOT, "assets", "scenes")
ENVIRONMENTS = os.path.join(ROOT, "assets", "templates", "environments")
CLICK = "sounds/ui_click.wav"

GROUND = "Ground"  # the layer the robot's ground probes test (assets/layers.json)
WHITE = "#ffffff"
GOLD = "#ffcc33"
PANEL = "#1b2840e8"
DIM = "#05080dcc"
GREEN = "#2fbf5b"
BLUE = "#2f7fe0"
RED = "#d8413a"
STEEL = "#5d6b82"
ORANGE = "#f08a24"

HUNTER = "templates/enemies/hunting_robot.json"  # the enemy robot with a navigation agent and chase
SQUAD = "templates/enemies/hunting_squad.json"    # the same with chase1
SENTRY = "templates/enemies/sentry_robot.json"   # a hunting robot that walks the waypoints (Patrol state) when idle
ROBOT_BODY = "PlayerRig/Vozododize"
WANDERER = "templates/enemies/enemy_wanderer.json"
JET = "templates/enemies/enemy_jet.json"
TARGET = "templates/targets/shot_target.json"


# --------------------------------------------------------------------------- UI helpers


def corner(ax, ay, x, y, w, h):
    """Fixed-size element anchored and pivoted at a corner (ax, ay in 0/0.5/1), offset by (x, y)."""
    return rect((ax, ay), (ax, ay), (x, y), (w, h), (ax, ay))


def ui(name, components=(), children=(), active=True):
    o = {"name": name, "layer": "UI", "components": list(components)}
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    return o


def image(color=WHITE, raycast=True, **extra):
    f = {"color": color, "raycastTarget": raycast}
    f.update(extra)
    return {"type": "Image", "fields": f}


def text(name, s, size, r, color=WHITE, align="MiddleCenter", bold=False, active=True):
    return ui(name, [r, {"type": "Text", "fields": {"text": s, "fontSize": size, "color": color, "alignment": align,
                                                     "bold": bold, "wordWrap": True, "raycastTarget": False}}],
              active=active)


def button(name, label, color, r, on_click, size=28):
    return ui(name, [r, image(color),
                     {"type": "Button", "fields": {"onClick": list(on_click), "pressedColor": [0.7, 0.7, 0.7, 1],
                                                   "hoverColor": [1.08, 1.08, 1.08, 1]}}], [
        ui("Edge", [rect((0, 0), (1, 0), (0, 4), (0, 8)), image("#00000055", raycast=False)]),
        text("Label", label, size, stretch(6), bold=True),
    ])


def canvas(name, order, children):
    return ui(name, [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
                                                   "sortingOrder": order}}], children)


def source():
    return {"type": "AudioSource", "fields": {"playOnAwake": False, "volume": 0.8}}


def box(name, pos, size, color, layer=GROUND, rot=(0, 0, 0), collider=True, **extra):
    comps = [{"type": "MeshRenderer", "fields": dict({"mesh": "Box", "color": color}, **extra)}]
    if collider:
        comps.append({"type": "BoxCollider"})
    return {"name": name, "layer": layer, "position": list(pos), "rotation": list(rot), "scale": list(size),
            "components": comps}


def place(name, template, pos, rot=(0, 0, 0), active=True, **extra):
    o = {"name": name, "template": template, "position": list(pos), "rotation": list(rot)}
    if not active:
        o["active"] = False
    o.update(extra)
    return o


def volume(name, pos, size, behaviour, fields=None, marker=None):
    comps = [{"type": "BoxCollider", "fields": {"size": list(size), "isTrigger": True}},
             {"type": behaviour} if fields is None else {"type": behaviour, "fields": fields}]
    o = {"name": name, "layer": "Ignore Raycast", "position": list(pos), "components": comps}
    if marker:
        o["children"] = [{"name": "Marker", "position": [0, -size[1] / 2 + 0.05, 0], "scale": [size[0], 0.1, size[2]],
                          "components": [{"type": "MeshRenderer", "fields": {
                              "mesh": "Box", "color": marker, "emissionEnabled": True, "emission": marker}}]}]
    return o


# --------------------------------------------------------------------------- environments

ARENA = (45, 70)  # half extents (x, z) of the open ground in the middle: spawns and fights


# The cities' looks: box-mapped materials over the atlases of tools/make_textures.cpp. Boxes of any size
# share one material (the window grid and the paving keep their size in metres), and each look is one
# instanced draw; a renderer's colour tints its material.
FACADE, FACADE_LIT, ROOF = "materials/facade.json", "materials/facade_night.json", "materials/roof.json"
ROAD, JUNCTION, PAVEMENT, PLAZA = ("materials/road.json", "materials/junction.json", "materials/pavement.json",
                                   "materials/plaza.json")
BLOCK = 48    # metres from one block's middle to the next
STREET = 18   # the road's width, kerb to kerb
SQUARE = 63   # half extent of the square in the middle (the arena's blocks), paved, without streets


def streets(ground):
    """A grid of streets midway between the blocks: roads 18 m wide along x and z, a junction with zebra
    crossings where they meet, and a pavement slab (kerb stones along its sides) under every block; the
    square in the middle paved on its own. Flat pieces without colliders, never culled. (The ground under them
    stays untextured: the streets and slabs cover it, and a software rasteriser pays for every layer it shades.)"""
    lines = [BLOCK // 2 + BLOCK * k for k in range(-6, 6)]  # -264 .. 264
    reach = lines[-1] + STREET / 2
    kids = []
    for k, c in enumerate(lines):
        for axis in ("x", "z"):
            # Along the other axis, cut where the street would cross the square.
            spans = [(-reach, reach)] if abs(c) > SQUARE else [(-reach, -SQUARE), (SQUARE, reach)]
            for m, (a, b) in enumerate(spans):
                mid, length = (a + b) / 2, b - a
                pos = (c, 0.01, mid) if axis == "x" else (mid, 0.01, c)
                # The road's markings run along its local z: a street along x is turned a quarter.
                kids.append(box("Road%s%d_%d" % (axis.upper(), k, m), pos, (STREET, 0.02, length), "#ffffff",
                                rot=(0, 0 if axis == "x" else 90, 0), collider=False, material=ROAD))
    for i, x in enumerate(lines):
        for j, z in enumerate(lines):
            if abs(x) < SQUARE and abs(z) < SQUARE:
                continue
            kids.append(box("Junction%d_%d" % (i, j), (x, 0.02, z), (STREET, 0.02, STREET), "#ffffff",
                            collider=False, material=JUNCTION))
    side = BLOCK - STREET
    for gx in range(-5, 6):
        for gz in range(-5, 6):
            x, z = gx * BLOCK, gz * BLOCK
            if abs(x) < SQUARE and abs(z) < SQUARE:
                continue
            kids.append(box("Pavement%d_%d" % (gx + 5, gz + 5), (x, 0.05, z), (side, 0.1, side), "#ffffff",
                            collider=False, material=PAVEMENT))
    kids.append(box("Square", (0, 0.01, 0), (2 * SQUARE, 0.02, 2 * SQUARE), ground, collider=False, material=PLAZA))
    return {"name": "Streets", "children": kids}


def city(name, ground, walls, roofs, lit, seed):
    rnd = random.Random(seed)
    kids = [box("Ground", (0, -0.5, 0), (600, 1, 600), ground), streets(ground)]
    n = 0
    blocks = []  # (number, x, z, width, height, depth) of each building
    for gx in range(-5, 6):
        for gz in range(-5, 6):
            x, z = gx * 48, gz * 48
            if abs(x) < ARENA[0] + 20 and abs(z) < ARENA[1] + 20:
                continue
            if rnd.random() < 0.25:
                continue
            h = rnd.uniform(12, 60)
            w, d = rnd.uniform(14, 26), rnd.uniform(14, 26)
            n += 1
            # At night about half the buildings have windows lit (those the atlas marks).
            facade = FACADE_LIT if lit and rnd.random() < 0.5 else FACADE
            kids.append(box("Building%d" % n, (x, h / 2, z), (w, h, d), rnd.choice(walls), material=facade))
            kids.append(box("Roof%d" % n, (x, h + 0.4, z), (w * 0.8, 0.8, d * 0.8), roofs, collider=False,
                            material=ROOF))
            blocks.append((n, x, z, w, h, d))
    kids += city_scenery(blocks, walls, roofs, lit, seed)
    # Far buildings, roofs and scenery fade out around the main camera (tools/city_culling.py).
    return {"name": name, "children": city_culling.tag_city(kids), "components": [city_culling.member()]}


def canyon(name, seed):
    """A canyon on a heightmap terrain: flat ground to fight on, dunes, terraced walls, rocks and cacti
    (tools/make_terrain_assets.py makes the terrain's files)."""
    return {"name": name, "children": [desert_terrain()]}


def snowfield(name, seed):
    """Snow drifts on a heightmap terrain round flat ground, ridges towards the edge, pines, rocks and ice."""
    return {"name": name, "children": [snow_terrain()]}


# Each environment's light: its sky (the engine's sky presets "SpaceScene1".."4", which the sky switcher shows
# too), an ambient that matches that sky (from above) and its ground (from below), the sun's tint and distance
# fog in the colour of the sky's horizon (the sky fades into it there): a light haze over the day city, dark blue
# over the night city, warm dust over the desert, white-blue over the snow. Colours in sRGB; the fog reaches
# about two thirds by 150 m, where the cities' culling sphere fades buildings out.
LIGHT = [
    dict(sky="SpaceScene1", fogColor="#c9d9e6", fogDensity=0.0062, ambientSkyColor="#9eb3cc",
         ambientGroundColor="#6b665c", sunTint="#ffffff"),
    dict(sky="SpaceScene2", fogColor="#1a2440", fogDensity=0.0085, ambientSkyColor="#42507c",
         ambientGroundColor="#22222e", sunTint="#7384b8"),
    dict(sky="SpaceScene3", fogColor="#dbbd94", fogDensity=0.0055, ambientSkyColor="#b3ad9e",
         ambientGroundColor="#997a57", sunTint="#fff2dc"),
    dict(sky="SpaceScene4", fogColor="#e0ebf7", fogDensity=0.005, ambientSkyColor="#a8bddb",
         ambientGroundColor="#b3bdcc", sunTint="#f8fbff"),
]


def render_settings(i):
    fields = dict(LIGHT[i], fog=True, fogMode="ExponentialSquared", ambientIntensity=1)
    return {"type": "RenderSettings", "fields": fields}


def write_environments():
    os.makedirs(ENVIRONMENTS, exist_ok=True)
    envs = [
        # Ground, walls and roofs tint the textured materials (white shows the texture as it is).
        ("DayCity", city("DayCity", "#c9c5b8", ["#b9c0c8", "#d6ccb8", "#a9b4c4", "#e2e4e8"], "#a2a8b0", None, 11)),
        ("NightCity", city("NightCity", "#6a707a", ["#5a6272", "#4e5464", "#656b78"], "#4a505a", "#ffd27a", 12)),
        ("DesertCanyon", canyon("DesertCanyon", 13)),
        ("SnowField", snowfield("SnowField", 14)),
    ]
    paths = []
    for i, (name, root) in enumerate(envs):
        # Each environment brings its battle theme: the cities' and the open ground's.
        root.setdefault("children", []).append(music_scene.music("battle_city" if i < 2 else "battle_open"))
        root.setdefault("components", []).append(  # and its ground underfoot
            {"type": "FootstepSurface", "fields": {"footstep": "sounds/%s.wav" % ("step_hard", "step_hard", "step_sand", "step_snow")[i]}})
        root["components"].append(render_settings(i))  # and its light
        path = "templates/environments/env%d_%s.json" % (i, name)
        OUTPUT[path] = json.dumps(root, indent=1) + "\n"
        paths.append(path)
    for path, make in SCENERY_TEMPLATES.items():  # the pieces the cities' env spawners place
        OUTPUT[path] = json.dumps(make(), indent=1) + "\n"
    return paths


# --------------------------------------------------------------------------- the player

SWITCH_BUTTON = "HUDCanvas/HUD/SwitchButton"


def weapon_looks():
    """The shoulder mount that shows the current one of the rack's four launchers (gun, rockets, shotgun,
    cannon): a weapon switch over four looks, stepped by the NEXT button; Tab (NextWeapon) and the right
    mouse button (Fire2) press that button."""
    def part(name, mesh, pos, scale, color, rot=(0, 0, 0)):
        return {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(scale),
                "components": [{"type": "MeshRenderer", "fields": {"mesh": mesh, "color": color}}]}
    metal, dark = "#4a5361", "#23272e"
    looks = [
        ("Gun", [part("Body", "Box", (0, 0, 0), (0.16, 0.16, 0.4), metal),
                 part("Barrel", "Cylinder", (0, 0, 0.38), (0.06, 0.18, 0.06), dark, (90, 0, 0))]),
        ("Rockets", [part("Pod", "Box", (0, 0, 0.05), (0.34, 0.26, 0.5), "#6b4a2e")] +
         [part("Tube%d" % k, "Cylinder", ((k % 2 - 0.5) * 0.14, (k // 2 - 0.5) * 0.11, 0.31), (0.09, 0.02, 0.09),
               "#d8413a", (90, 0, 0)) for k in range(4)]),
        ("Shotgun", [part("Body", "Box", (0, 0, 0), (0.2, 0.14, 0.36), metal)] +
         [part("Barrel%d" % k, "Cylinder", ((k - 0.5) * 0.08, 0, 0.36), (0.07, 0.2, 0.07), dark, (90, 0, 0))
          for k in range(2)]),
        ("Cannon", [part("Breech", "Box", (0, 0, -0.05), (0.26, 0.26, 0.3), metal),
                    part("Barrel", "Cylinder", (0, 0, 0.4), (0.16, 0.32, 0.16), dark, (90, 0, 0))]),
    ]
    # Where each look's barrel ends (the launcher's muzzle: shots, flash and fire sound leave from there).
    muzzles = {"Gun": 0.57, "Rockets": 0.34, "Shotgun": 0.57, "Cannon": 0.73}
    kids = [{"name": name, "active": k == 0,
             "children": parts + [{"name": "Muzzle", "position": [0, 0, muzzles[name]]}]}
            for k, (name, parts) in enumerate(looks)]
    return {"name": "WeaponLooks", "position": [-0.5, 1.85, 0.05], "children": kids, "components": [
        {"type": "weaponswitch", "fields": {"weapons": [ROBOT_BODY + "/WeaponLooks/" + n for n, _ in looks]}},
        {"type": "ButtonShortcut", "fields": {"buttonName": "NextWeapon", "button": SWITCH_BUTTON}},
        {"type": "ButtonShortcut", "fields": {"buttonName": "Fire2", "button": SWITCH_BUTTON}}]}


PLAYER_TEMPLATE = "templates/PlayerRobot.json"


def player_rig():
    """The robot template placed as "PlayerRig" and fitted out for the match by its placement's
    overrides (where the template is not yet): the body renamed "Vozododize" with the pilot
    marker, the damage receiver with its death hook, the four-weapon rack and the weapon looks;
    the rig's own health bar off; a sound source and the HUD on its camera. Returns a view of
    the placed rig (the template with the same edits, for finding paths in it), its camera in
    that view, and the placement the scene holds."""
    with open(os.path.join(ROOT, "assets", PLAYER_TEMPLATE)) as f:
        rig = json.load(f)
    rig["name"] = "PlayerRig"
    edits = []

    def below(o):  # the path of `o` inside the placed template
        return rig_path(rig, o).partition("/")[2]
    body = find(rig, lambda o: o.get("name") == "Vozododize") or find(rig, lambda o: o.get("id") == "robot")
    fit = {"path": below(body)}
    if body["name"] != "Vozododize":
        body["name"] = fit["name"] = "Vozododize"
    edits.append(fit)
    # The match HUD shows the player's health; the rig's own bar (for sandboxes) would double it.
    own_bar = find(rig, lambda o: o.get("name") == "HealthBar")
    if own_bar and own_bar.get("active", True):
        own_bar["active"] = False
        edits.append({"path": below(own_bar), "active": False})
    types = [c["type"] for c in body.get("components", [])]
    added = []
    if "PlayerPilot" not in types:
        added.append({"type": "PlayerPilot"})
    if "DamageManager" not in types:
        added.append({"type": "DamageManager", "fields": {
            "HP": 4000, "HitSound": ["sounds/hit.wav"], "Effect": "templates/effects/wreck.json",
            "healthbar": "HUDCanvas/HUD/HealthBar/Fill"}})
    if "PlayerDead" not in types:
        added.append({"type": "PlayerDead"})
    kids = []
    looks = find(body, lambda o: o.get("name") == "WeaponLooks") or weapon_looks()
    if not find(body, lambda o: any(c["type"] == "WeaponController" for c in o.get("components", []))):
        # Every switch goes through the NEXT button, so the launcher and the look on the shoulder
        # step together: its own switch button (Fire2) is taken over by a shortcut below.
        # Shots leave from the barrel of the look on the shoulder and meet the rack's axis 30 m ahead.
        muzzles = [{"path": n, "type": "WeaponLauncher",
                    "fields": {"muzzle": ROBOT_BODY + "/WeaponLooks/" + n + "/Muzzle", "aimDistance": 30}}
                   for n in ("Gun", "Rockets", "Shotgun", "Cannon")
                   if find(looks, lambda o, n=n: o.get("name") == n and
                           any(k.get("name") == "Muzzle" for k in o.get("children", [])))]
        kids.append(
            {"name": "Weapons", "template": "templates/player/robot_weapons.json", "position": [0, 1.4, 0.8],
             "overrides": [{"path": "", "type": "PlayerInputController", "fields": {"switchButton": ""}}] + muzzles})
    if not find(body, lambda o: o.get("name") == "WeaponLooks"):
        kids.append(looks)
    if added:
        body.setdefault("components", []).extend(added)
        fit["components"] = added
    if kids:
        body.setdefault("children", []).extend(kids)
        fit["children"] = kids
    cam = find(rig, lambda o: o.get("tag") == "MainCamera")
    on_cam = [source(), {"type": "GameUI", "enabled": False, "fields": {
        "killedtext": "HUDCanvas/HUD/Kills/Value",
        "healthtext": "HUDCanvas/HUD/Health/Value",
        "Reloadingtext": "HUDCanvas/HUD/Reloading",
        "ammotext": "HUDCanvas/HUD/Ammo",
        "weaponicons": ["HUDCanvas/HUD/Weapons/Icon%d" % i for i in range(4)],
        "buttonsound": CLICK,
    }}]
    on_cam.append(city_culling.culling_sphere())
    cam["components"].extend(on_cam)  # the same records: what hud_bodies() adds shows in the placement
    side = [city_culling.side_camera()]  # the sphere's orthographic side camera: the camera's first child
    cam["children"] = side + cam.get("children", [])
    edits.append({"path": below(cam), "components": on_cam, "children": side})
    placed = {"name": "PlayerRig", "template": PLAYER_TEMPLATE, "overrides": [e for e in edits if len(e) > 1]}
    return rig, cam, placed


def rig_path(rig, target):
    def walk(o, prefix):
        p = prefix + "/" + o["name"] if prefix else o["name"]
        if o is target:
            return p
        for c in o.get("children", []):
            r = walk(c, p)
            if r:
                return r
        return None
    return walk(rig, "")


# --------------------------------------------------------------------------- levels

# One entry per content index: spawn point (x, z, yaw), time limit in seconds,
# intro length, objective steps. A step is (type, [(name, template, pos, yaw, extra)], disable_on_next).
def hunters(prefix, x, z0, dz, n, yaw=180, waypoints=None):
    """Hunting robots in a line; with `waypoints` (scene paths) they patrol them while the player is far."""
    extra = {}
    if waypoints:
        extra = {"overrides": [{"type": "chase", "fields": {"patrol": True, "waypoints": waypoints}}]}
    return [("%s%d" % (prefix, i + 1), HUNTER, (x, 0, z0 + i * dz), yaw, dict(extra)) for i in range(n)]


def sentries(prefix, points, yaw=0):
    """Guards that walk the level's waypoints (every object tagged "waypoint") until the player comes near."""
    return [("%s%d" % (prefix, i + 1), SENTRY, (x, 0, z), yaw, {}) for i, (x, z) in enumerate(points)]


def squad(prefix, x, z0, dz, n, target, yaw=180):
    """Hunting robots that go for one fixed target and animate through one shared controller (chase1)."""
    extra = {"overrides": [{"type": "chase1", "fields": {"player": target}}]}
    return [("%s%d" % (prefix, i + 1), SQUAD, (x, 0, z0 + i * dz), yaw, dict(extra)) for i in range(n)]


def waypoints(base, points):
    """Objects tagged "waypoint" for the patrols of one level, and their scene paths."""
    objs = [{"name": "WP%d" % k, "tag": "waypoint", "position": [x, 0, z]} for k, (x, z) in enumerate(points)]
    return {"name": "Waypoints", "children": objs}, ["%s/Waypoints/WP%d" % (base, k) for k in range(len(points))]


# More than 100 m from the spawn point of the level that walks them, so its patrols are seen walking.
PATROL_POINTS = [(-30, 50), (30, 50), (30, 80), (-30, 80)]


def orders(members, text):
    """The step's first object carries the orders shown when the step starts."""
    name, tmpl, pos, yaw, extra = members[0]
    return [(name, tmpl, pos, yaw, dict(extra, orders=text))] + members[1:]


def ring(prefix, template, n, radius, y, center=(0, 0), yaw_face=True):
    import math
    out = []
    for i in range(n):
        a = 2 * math.pi * i / n
        x, z = center[0] + radius * math.sin(a), center[1] + radius * math.cos(a)
        yaw = (math.degrees(a) + 180) % 360 if yaw_face else 0
        out.append(("%s%d" % (prefix, i + 1), template, (round(x, 2), y, round(z, 2)), round(yaw, 1), {}))
    return out


SKY_FLOOR = 70  # lowest start height of a jet: above the tallest building (60 m) and cliff (45 m)


def jets(prefix, n, radius, altitude, center=(0, 0)):
    """Jets on one circuit round the level's centre (each starts on it, heading along it), 6 m apart in
    height and a little apart in speed, all above the scenery; from there they take turns at passes."""
    out = []
    base = max(altitude, SKY_FLOOR)
    for i, (name, tmpl, pos, yaw, extra) in enumerate(ring(prefix, JET, n, radius, altitude, center, False)):
        out.append((name, tmpl, (pos[0], base + 6 * i, pos[2]), (i * 360.0 / n - 90) % 360, {
            "overrides": [{"type": "EnemyJet", "fields": {"circuitRadius": radius, "speed": 35 + 2 * i}}]}))
    return out


LEVELS = [
    # 0: eight robots or jets
    {"spawn": (0, -50, 0), "time": 240, "intro": 3.0,
     "steps": [("Kill", hunters("Robot", -12, -10, 12, 3) + hunters("RobotB", 12, -4, 12, 2) +
                jets("Jet", 3, 120, 45), False)]},
    # 1: robots in the city; a fail volume guards the reactor against the enemy mech
    {"spawn": (-20, -55, 20), "time": 180, "intro": 3.0,
     "steps": [("Kill", ring("Robot", HUNTER, 5, 28, 0, (0, 5)), False)],
     "extra": "reactor"},
    # 2: alien robots hold the city; then reach the extraction point
    {"spawn": (0, -60, 0), "time": 240, "intro": 3.5,
     "steps": [("Kill", hunters("Alien", -8, -20, 14, 4, 180), True),
               ("Kill", [("Extraction", None, (30, 2, 50), 0,
                          {"orders": "The city is clear. Reach the extraction point!"})], True)]},
    # 3: jets control the sky
    {"spawn": (0, 0, 0), "time": 200, "intro": 3.0,
     "steps": [("Kill", jets("Jet", 4, 140, 50), False)]},
    # 4: fun: three robots straight ahead of the spawn point
    {"spawn": (0, -40, 0), "time": 120, "intro": 2.0,
     "steps": [("Kill", hunters("Robot", 0, -15, 10, 3), False)]},
    # 5: assault the city: robots, then the enemy depots (shot targets)
    {"spawn": (25, -50, -20), "time": 240, "intro": 3.0,
     "steps": [("Kill", hunters("Robot", 20, -20, 12, 3), True),
               ("Kill", [("Depot1", TARGET, (-20, 0, 30), 180, {}), ("Depot2", TARGET, (-26, 0, 30), 180, {})], True)],
     "extra": "fires"},
    # 6: fighters flying high
    {"spawn": (0, 0, 90), "time": 200, "intro": 3.0,
     "steps": [("Kill", jets("Jet", 5, 160, 70), False)]},
    # 7: eight enemy fighters
    {"spawn": (0, -30, 0), "time": 300, "intro": 3.0,
     "steps": [("Kill", jets("Jet", 8, 150, 55), False)]},
    # 8: alien robots invade the city: hunters, patrols far ahead (walked with the agent, and guards
    # that walk them in the Patrol state); reinforcements come through the gate
    {"spawn": (0, -60, 0), "time": 200, "intro": 3.0,
     "steps": [("Kill", ring("Alien", HUNTER, 3, 22, 0, (0, 10)) +
                hunters("Patroller", -30, 50, 15, 3, 0,
                        waypoints=["Levels/Level8/Waypoints/WP%d" % k for k in range(len(PATROL_POINTS))]) +
                sentries("Sentry", [(30, 65), (0, 80)]), False)],
     "extra": "gate", "patrol": PATROL_POINTS},
    # 9: alien robots hold the main city (as 2), in two waves
    {"spawn": (-30, -55, 30), "time": 240, "intro": 3.5,
     "steps": [("Kill", hunters("Alien", -10, -15, 12, 3), True),
               ("Kill", orders(squad("AlienB", 14, -5, 12, 3, ROBOT_BODY),
                               "A second wave is coming from the east. Hold the city!"), True)]},
    # 10: free battle: robots and jets, and wanderers that keep coming
    {"spawn": (0, -55, 0), "time": 600, "intro": 3.0,
     "steps": [("Kill", ring("Robot", HUNTER, 6, 30, 0, (0, 0)) + jets("Jet", 4, 150, 50), False)],
     "extra": "spawners"},
]


def level_content(i, lv):
    """Content object of one level, its associated objects (per step) and its intro."""
    base = "Levels/Level%d" % i
    steps, step_objs = [], []
    for s, (kind, members, disable) in enumerate(lv["steps"]):
        holder = {"name": "Step%d" % s, "children": []}
        refs = []
        for name, tmpl, pos, yaw, extra in members:
            extra = dict(extra)
            text_orders = extra.pop("orders", None)
            if tmpl is None:  # the goal volume of a reach step
                o = volume(name, pos, (8, 4, 8), "successout", marker="#3ddc6a")
                o["active"] = False

            else:
                o = place(name, tmpl, pos, (0, yaw, 0), active=False, **extra)
            if text_orders:  # shown by a pop-up when the step switches its first object on
                o.setdefault("children", []).append({"name": "Orders", "components": [{"type": "PopUp", "fields": {
                    "pop_up_panel": "Canvas/Intel", "pop_up_text": "Canvas/Intel/Text", "text_to_show": text_orders}}]})
            holder["children"].append(o)
            refs.append({"DisableOnNext": disable, "AObject": "%s/Step%d/%s" % (base, s, name)})
        step_objs.append(holder)
        steps.append({"type": kind, "AsociatedObjects": refs})
    kids = list(step_objs)
    kids.append({"name": "Intro", "components": [{"type": "LevelIntro", "fields": {
        "Cam": base + "/Intro/FlyOver/Camera", "ToEnable": [base + "/Intro/FlyOver"],
        "CamDummie": base + "/Intro/Look", "DontRotate": True, "delay": lv["intro"]}}], "children": [
        {"name": "FlyOver", "active": False, "position": [lv["spawn"][0], 0, lv["spawn"][1]],
         "components": [{"type": "Spinner", "fields": {"degreesPerSecond": 24, "axis": [0, 1, 0]}}], "children": [
            {"name": "Camera", "position": [0, 18, -45], "rotation": [18, 0, 0],
             "components": [{"type": "Camera", "fields": {"depth": 5, "fieldOfView": 55, "farClipPlane": 800}}]}]},
        {"name": "Look", "rotation": [18, 0, 0]},
    ]})
    if lv.get("patrol"):
        kids.append(waypoints(base, lv["patrol"])[0])
    extra = lv.get("extra")
    if extra == "reactor":
        kids.append({"name": "Reactor", "position": [0, 0, 45], "children": [
            box("Core", (0, 3, 0), (6, 6, 6), "#5ab0ff", emissionEnabled=True, emission="#2060a0"),
            volume("FailZone", (0, 2, -7), (14, 4, 6), "failcaller", marker="#d8413a"),
        ]})
        # The mech starts between the player and the city, 30 m ahead of the spawn point and more than 60 m
        # (20 s of its walk) from the fail volume, so it is met before it can reach the reactor.
        kids.append(place("EnemyMech", WANDERER, (-20, 0, -25), (0, 0, 0), tag="Mech"))
    elif extra == "fires":
        fires = {"name": "Fires", "active": False, "position": [20, 0, 20], "children": [
            {"name": "Fire%d" % k, "position": [k * 3 - 3, 0, 0], "components": [
                {"type": "ParticleSystem", "fields": {"startColor": [1, 0.5, 0.1, 1], "startSize": 1.2,
                                                      "startLifetime": 1.2, "startSpeed": 2, "rateOverTime": 30}}]}
            for k in range(3)]}
        kids.append(fires)
        kids.append(volume("FireZone", (20, 2, 20), (16, 4, 16), "triggerattack",
                           {"fireset": base + "/Fires"}, marker="#f08a24"))
        kids.append({"name": "Intel", "components": [{"type": "PopUp", "fields": {
            "pop_up_panel": "Canvas/Intel", "pop_up_text": "Canvas/Intel/Text",
            "text_to_show": "Intel: the enemy stores its ammunition in two depots west of the square. "
                            "Clear the robots, then shoot the depots!"}}]})
    elif extra == "gate":
        kids.append({"name": "Reinforcements", "active": False, "children": [
            place("Wanderer%d" % k, WANDERER, (-20 + k * 8, 0, 40), (0, 180, 0)) for k in range(4)]})
        kids.append(volume("Gate", (0, 2, -20), (30, 4, 6), "newsetter", {"set": base + "/Reinforcements"},
                           marker="#8a4fd8"))
        kids.append({"name": "GateDoors", "position": [0, 0, -20], "children": level8_gate()})
    elif extra == "spawners":
        kids += spawners(base)
    content = {"name": "Level%d" % i, "active": False, "children": kids}
    return content, {"All": steps}


def spawners(base):
    """Free battle's reinforcements. Every spawn is tagged "Enemy", so the placed hunters and every spawn
    share the hunter spawner's budget of eight; the area spawners also keep counts of their own."""
    def marker(name, pos, scale, behaviour, fields):
        return {"name": name, "position": list(pos), "scale": list(scale),
                "components": [{"type": behaviour, "fields": fields}]}
    sequence = [place("Champion%d" % (k + 1), HUNTER, (0, 0, 75 + 6 * k), (0, 180, 0)) for k in range(3)]
    return [
        # Hunters around a point ahead of the spawn.
        marker("HunterSpawner", (0, 0, 20), (1, 1, 1), "EnemySpawner11", {
            "Objectman": [HUNTER], "timeSpawn": 6, "enemyCount": 8, "radius": 20, "Tag": "Enemy"}),
        # Around the player: while he is within 60 m of the middle of the arena, hunters drop onto the
        # ground at random points of a 60 x 60 m square round it.
        marker("AmbushSpawner", (0, 25, -20), (60, 1, 60), "EnemySpawner1", {
            "Objectman": [HUNTER], "TimeSpawn": 10, "MaxObject": 2}),
        # Wanderers anywhere on the field, dropped onto the ground.
        marker("WandererSpawner", (0, 25, 40), (80, 1, 40), "EnemySpawner1", {
            "Objectman": [WANDERER], "TimeSpawn": 12, "MaxObject": 2, "PlayerEnter": False}),
        # Champions: one at a time, the next once the one before has fallen.
        {"name": "Champions", "children": sequence, "components": [{"type": "enemieslvl", "fields": {
            "enemies": ["%s/Champions/Champion%d" % (base, k + 1) for k in range(3)]}}]},
    ]


def spawn_point(i, lv):
    x, z, yaw = lv["spawn"]
    return {"name": "Spawn%d" % i, "position": [x, 0, z], "rotation": [0, yaw, 0]}


# --------------------------------------------------------------------------- canvases

def hud_canvas(rig_weapons):
    weapons = ["GUN", "ROCKETS", "SHOTGUN", "CANNON"]
    icons = [ui("Icon%d" % k, [stretch(), image([0.18, 0.5, 0.9, 0.9], raycast=False)],
                [text("Label", weapons[k], 24, stretch(4), bold=True)], active=(k == 0)) for k in range(4)]
    return canvas("HUDCanvas", 10, [
        # CombatFeedback: damage numbers, enemies' health bars, kill scores, the goal's edge arrow, the low-health vignette.
        ui("HUD", [stretch(), {"type": "CombatFeedback"}], [
            ui("Kills", [corner(1, 1, -190, -96, 170, 56), image(DIM, raycast=False)], [
                text("Caption", "KILLS", 16, rect((0, 1), (1, 1), (0, -10), (0, 20)), GOLD),
                text("Value", "0/0", 28, rect((0, 0), (1, 0), (0, 18), (0, 32)), bold=True)]),
            ui("Health", [corner(0, 1, 20, -50, 300, 30)], [
                text("Caption", "HP", 18, rect((0, 0), (0, 1), (16, 0), (32, 0)), GOLD, bold=True),
                text("Value", "4000", 20, rect((1, 0), (1, 1), (40, 0), (80, 0)), align="MiddleLeft", bold=True)]),
            ui("HealthBar", [corner(0, 1, 56, -86, 264, 14), image("#00000090", raycast=False)], [
                ui("Fill", [stretch(2), image("#3ddc6a", raycast=False, fillMethod="Horizontal")])]),
            ui("Timer", [corner(0.5, 1, 0, -16, 200, 50), image(DIM, raycast=False)], [
                text("Text", "00:00", 34, stretch(), WHITE, bold=True)]),
            # Weapons above the robot's own touch buttons (bottom right).
            ui("Weapons", [corner(1, 1, -20, -170, 180, 44)], icons),
            text("Ammo", "", 30, corner(1, 1, -20, -218, 180, 40), GOLD, bold=True),
            # Below the count, which reads 0 while the reload runs.
            text("Reloading", "", 24, corner(1, 1, -20, -258, 220, 40), ORANGE, bold=True, active=False),
            button("FireButton", "FIRE", RED, corner(1, 0, -20, 300, 130, 110),
                   [call(rig_weapons, "PlayerInputController", "Fire")], size=30),
            button("SwitchButton", "NEXT", STEEL, corner(1, 0, -170, 320, 110, 70),
                   [call(rig_weapons, "PlayerInputController", "NextWeapon"),
                    call(ROBOT_BODY + "/WeaponLooks", "weaponswitch", "weaponswitcher")], size=22),
        ]),
    ])


def dialog(name, title, color, buttons, children=()):
    # CoverPanel: while it is up, the touch controls and the minimap's overlay neither draw nor take fingers.
    return ui(name, [stretch(), image(DIM), {"type": "CoverPanel"}], [
        # Opaque, so nothing of the game (the time's-up message, the HUD) shows through the box.
        ui("Box", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (620, 420)), image(PANEL[:7])], [
            ui("TitleBar", [rect((0, 1), (1, 1), (0, -45), (0, 90)), image(color, raycast=False)], [
                text("Title", title, 44, stretch(), WHITE, bold=True)])] + list(children) + list(buttons)),
    ], active=False)


def dialog_canvas():
    gm = "MatchController"
    return canvas("Canvas", 20, [
        # Under the briefing panel: shown with it while the game waits for play, but covered by it.
        button("PauseBtn", "II", STEEL, corner(0.5, 1, -160, -16, 64, 50),
               [call(gm, "GameManager1", "OnTapPause")], 30) | {"active": False},
        # The briefing, the intel pop-up of a level that starts with one, and PLAY stack without overlapping.
        ui("PlayPanel", [stretch(), image("#05080d99"), {"type": "PanelSwitch"}, {"type": "CoverPanel"}], [
            # Anchored to the screen's top, bottom and centre, so they stay apart on wide phones too.
            ui("Briefing", [corner(0.5, 1, 0, -138, 760, 200), image(PANEL)], [
                text("Caption", "MISSION", 30, rect((0, 1), (1, 1), (0, -30), (0, 50)), GOLD, bold=True),
                text("Statement", "", 30, rect((0, 0), (1, 1), (0, -20), (-60, -90)))]),
            button("Play", "PLAY", GREEN, corner(0.5, 0, 0, 30, 220, 84),
                   [call(gm, "GameManager1", "StartGame"), call("Canvas/PlayPanel", "PanelSwitch", "Hide"),
                    call(gm, "GameManager1", "HideAttempts")], 38),
        ], active=False),
        # Over the frozen start: the rules of the attempt, gone with the play button (HideAttempts).
        ui("Attempts", [corner(0.5, 1, 0, -72, 760, 56), image(DIM, raycast=False)], [
            text("Text", "ONE ATTEMPT: CLEAR THE OBJECTIVES BEFORE TIME RUNS OUT", 22, stretch(8), GOLD, bold=True)]),
        # The timer's message (its text's parent), under the HUD's top row; its button opens the time's-up
        # dialog at once, else the failed dialog follows five seconds later and covers it.
        # Narrower than the dialog box, so the failed dialog hides it whole, clear of its title.
        ui("TimeUp", [rect((0.5, 0.5), (0.5, 0.5), (0, 70), (600, 84)), image("#8a1d18e0", raycast=False)], [
            text("Text", "", 34, rect((0, 0), (1, 1), (-70, 0), (-160, 0)), WHITE, bold=True),
            button("Dialog", "OK", ORANGE, rect((1, 0.5), (1, 0.5), (-74, 0), (120, 56)),
                   [call("Dialogs", "GameDialogs_GC02", "Dia_TimesUp")], 26)], active=False),
        ui("Hint", [corner(0.5, 1, 0, -80, 720, 60), image(DIM, raycast=False)], [
            text("Text", "", 26, stretch(8))], active=False),
        # Between the briefing and PLAY, and in play clear of the stick, the weapon buttons and the minimap.
        ui("Intel", [rect((0.5, 0.5), (0.5, 0.5), (20, -112), (600, 160)), image(PANEL), {"type": "PanelSwitch"}], [
            text("Text", "", 24, rect((0, 0), (1, 1), (-75, 0), (-190, -20))),
            button("Close", "OK", GREEN, rect((1, 0.5), (1, 0.5), (-80, 0), (130, 56)),
                   [call("Canvas/Intel", "PanelSwitch", "Hide")], 26),
        ], active=False),
        # The objective tracker's transition cover: shown when a step is done and another follows, and
        # with it the commercial break (the rating decision hides the controls; CONTINUE brings them back).
        ui("Fade", [stretch(), image([0, 0, 0, 0], raycast=False), {"type": "ShownCalls", "fields": {"onShown": [
            call(gm, "GameManager1", "ShowAltAddsAfter"), call("Dialogs", "GameDialogs_GC02", "Dia_CommercialBreak")]}}],
           active=False),
        # Over the cover, under the result dialogs (a dialog that opens during a break covers it).
        dialog("CommercialPanel", "BREAK", STEEL, [
            button("Close", "CONTINUE", GREEN, at(310, 100, 300, 70),
                   [call(gm, "GameManager1", "closeCAdds"), call("Dialogs", "GameDialogs_GC02", "ShowUI")]),
        ], [text("Text", "A short break. The battle goes on in a moment.", 28, at(310, 240, 540, 120))]),
        dialog("PausedPanel", "PAUSED", BLUE, [
            button("Settings", "SETTINGS", STEEL, at(530, 375, 150, 54), [call("Canvas/Settings", "SettingsScreen", "Open")], 22),
            button("Resume", "RESUME", GREEN, at(310, 250, 300, 70), [call(gm, "GameManager1", "OnTapResume")]),
            button("Restart", "RESTART", ORANGE, at(310, 160, 300, 70), [call(gm, "GameManager1", "OnTapRestart")]),
            button("Home", "HOME", STEEL, at(310, 70, 300, 70), [call(gm, "GameManager1", "OnTapMain")]),
        ]),
        dialog("SuccessPanel", "MISSION COMPLETE", GREEN, [
            button("Next", "NEXT LEVEL", GREEN, at(310, 235, 300, 70), [call(gm, "GameManager1", "OnTapNext")]),
            button("Restart", "RESTART", ORANGE, at(310, 150, 300, 70), [call(gm, "GameManager1", "OnTapRestart")]),
            button("Home", "HOME", STEEL, at(310, 65, 300, 70), [call(gm, "GameManager1", "OnTapMain")]),
        ], [ui("Result", [at(310, 300, 600, 40), {"type": "ResultReadout", "fields": {
            "killsText": "Canvas/SuccessPanel/Box/Result/Kills", "timeText": "Canvas/SuccessPanel/Box/Result/Time",
            "scoreText": "Canvas/SuccessPanel/Box/Result/Score"}}], [
            text("Kills", "", 24, at(95, 20, 170, 40), GOLD, bold=True),
            text("Time", "", 24, at(300, 20, 230, 40), GOLD, bold=True),
            text("Score", "", 24, at(505, 20, 190, 40), GOLD, bold=True)])]),
        dialog("FailedPanel", "MISSION FAILED", RED, [
            button("Restart", "RESTART", ORANGE, at(310, 200, 300, 70), [call(gm, "GameManager1", "OnTapRestart")]),
            button("Home", "HOME", STEEL, at(310, 100, 300, 70), [call(gm, "GameManager1", "OnTapMain")]),
        ]),
        # The state the scene was entered with, filled by the entry readout (hidden; for diagnostics).
        ui("Briefing", [], [text("Readout", "", 14, corner(0, 0, 4, 4, 300, 80))], active=False),
        # Last, so it covers the pause panel it is opened from (PausedPanel/Box/Settings).
        {"name": "Settings", "template": "templates/SettingsPanel.json"},
    ])


# --------------------------------------------------------------------------- scenes

BIKE = "templates/BikeTransformation.json"


def game_manager(rig, cam_path, weapons_path, controls):
    """The object tagged "GameManger": the score keeper, and the robot-bike transformation when its template exists."""
    keeper = {"type": "GameManager"}
    if not os.path.exists(os.path.join(ROOT, "assets", BIKE)):
        return {"name": "GameManager", "tag": "GameManger", "components": [keeper]}
    body = "PlayerRig/" + find(rig, lambda o: o.get("name") == "Vozododize")["name"]
    robo_objects = ["GameManager/TransformHUD/ToBikeButton", "HUDCanvas/HUD/FireButton", "HUDCanvas/HUD/SwitchButton"]
    if controls:
        robo_objects.insert(0, rig_path(rig, controls))
    tornado = find(rig, lambda o: o.get("id") == "tornado_button")
    if tornado:
        robo_objects.append(rig_path(rig, tornado))
    return {"name": "GameManager", "tag": "GameManger", "template": BIKE, "components": [keeper], "overrides": [
        {"path": "", "type": "Transformation", "fields": {
            "Player": body, "Robot": "PlayerRig", "robocamchild": cam_path, "playerPosition": body,
            "RoboObjects": robo_objects}},
        {"path": "Minimap", "type": "MinimapCanvas", "fields": {"target": body}},
        {"path": "Bike/TruckModel", "type": "DamageManager", "fields": {"healthbar": "HUDCanvas/HUD/HealthBar/Fill"}}]}


HUD_SKIN = "ui/hud_skin.json"  # the HUD's GUI pass: its pause panel and labels


def hud_bodies(cam, weapons_path):
    """The HUD's robot and bike controllers, for the transformation's hand-over."""
    hud = next(c for c in cam["components"] if c["type"] == "GameUI")
    hud["fields"]["Robot"] = weapons_path
    hud["fields"]["Robotweapon"] = weapons_path
    if os.path.exists(os.path.join(ROOT, "assets", BIKE)):
        hud["fields"]["Bike"] = "GameManager/Bike/Weapons"
        hud["fields"]["bikeweapon"] = "GameManager/Bike/Weapons"
    hud["fields"]["skin"] = HUD_SKIN
    hud["fields"]["healthbar"] = "HUDCanvas/HUD/HealthBar/Fill"  # the bar shows the same hit points as the text


def gameplay(name, env_paths):
    rig, cam, placed_rig = player_rig()
    cam_path = rig_path(rig, cam)
    body = find(rig, lambda o: o.get("name") == "Vozododize")
    weapons = find(body, lambda o: any(c["type"] == "WeaponController" for c in o.get("components", []))) or \
        find(body, lambda o: o.get("name") == "Weapons")
    weapons_path = rig_path(rig, weapons)
    controls = find(rig, lambda o: o.get("name") == "Controls")
    hud_bodies(cam, weapons_path)

    contents, objectives = [], []
    for i, lv in enumerate(LEVELS):
        c, o = level_content(i, lv)
        contents.append(c)
        objectives.append(o)

    objs = [
        city_culling.world_root(),
        {"name": "Sun", "position": [0, 30, 0], "rotation": [50, -35, 0],
         "components": [{"type": "Light", "fields": {"type": "Directional", "intensity": 1.1, "shadows": "Soft"}}]},
        {"name": "Sky", "components": [{"type": "SkySwitcher", "fields": {"applyOnStart": False}},
                                       {"type": "ChangeEnviroment"}]},
        {"name": "LevelManager", "components": [source(), {"type": "LevelManger", "fields": {
            "ActiveLevels": ["Levels/Level%d" % i for i in range(len(LEVELS))],
            "textStatment": "Canvas/PlayPanel/Briefing/Statement",
            "clip": CLICK,
            "playerpos": ["SpawnPoints/Spawn%d" % i for i in range(len(LEVELS))],
            "playermodel": "PlayerRig",
            "field": env_paths}}]},
        game_manager(rig, cam_path, weapons_path, controls),
        {"name": "MatchController", "components": [source(), {"type": "GameManager1", "fields": {
            "PlayButton": "Canvas/PlayPanel", "AttemptImage": "Canvas/Attempts", "CAdd": "Canvas/CommercialPanel",
            # The robot on foot: after a commercial break its touch controls come back only if he is.
            "obj1": rig_path(rig, body),
            "ContinueBtn": "Canvas/SuccessPanel/Box/Next", "buttonSound": CLICK}}]},
        {"name": "Dialogs", "components": [source(), {"type": "GameDialogs_GC02", "fields": {
            "successPanel": "Canvas/SuccessPanel", "failedPanel": "Canvas/FailedPanel",
            "pausedPanel": "Canvas/PausedPanel", "commercialpanel": "Canvas/CommercialPanel",
            "PauseBtn": "Canvas/PauseBtn",
            "mobileControls": rig_path(rig, controls) if controls else None,
            "RccCanvas": "HUDCanvas", "maincamera": cam_path,
            "lvlComplete": "sounds/sting_win.wav", "lvlFail": "sounds/sting_lose.wav", "buttonSound": CLICK}}]},
        {"name": "Objectives", "components": [{"type": "ObjectiveHandler", "fields": {
            "AllObjectives": objectives, "toFade": "Canvas/Fade", "lastcheckpointtext": "Canvas/Hint/Text"}}]},
        {"name": "Timer", "components": [{"type": "TimeController", "fields": {
            "timecounterText": "HUDCanvas/HUD/Timer/Text", "TimeUptext": "Canvas/TimeUp/Text",
            "timeToCompleteLevels": [lv["time"] for lv in LEVELS]}}]},
        {"name": "Entry", "components": [{"type": "SceneEntry", "fields": {"readout": "Canvas/Briefing/Readout"}}]},
        # The robot chosen on the robot selection screen: its colours on the same body.
        selected_robot_looks("PlayerRig/Vozododize"),
        {"name": "FrameRate", "components": [{"type": "fpsDisplay", "enabled": False}]},
        # Every environment's ground is 600 m square round the origin: the robot and the bike stop 3 m short
        # of its edge, sliding along it, instead of riding off.
        {"name": "LevelBounds", "components": [{"type": "LevelBounds", "fields": {
            "bodies": ["PlayerRig/Vozododize"] + (
                ["GameManager/Bike"] if os.path.exists(os.path.join(ROOT, "assets", BIKE)) else []),
            "halfExtents": [297, 297]}}]},
        {"name": "SpawnPoints", "children": [spawn_point(i, lv) for i, lv in enumerate(LEVELS)]},
        {"name": "Levels", "children": contents},
        placed_rig,
        hud_canvas(weapons_path),
        dialog_canvas(),
    ]
    doc = {"comment": "The gameplay scenes \"GamePlay\" and \"GamePlay_GC02\" (one file; assets/build.json "
                      "names it for both): the content of content indices 0-10, the match flow, the HUD and "
                      "the dialogs.",
           "objects": objs}
    OUTPUT["scenes/%s.json" % name] = json.dumps(doc, indent=1) + "\n"


OUTPUT = {}  # path under assets/ -> text


def build_files():
    OUTPUT.clear()
    gameplay("GamePlay", write_environments())
    return dict(OUTPUT)


if __name__ == "__main__":
    sys.exit(assetgen.run(__doc__.splitlines()[0], os.path.join(ROOT, "assets"), build_files))
