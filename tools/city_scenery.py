"""Scenery of the city environments and the level-8 gate, for tools/make_gameplay_scenes.py.

- Rotators on the roofs nearest the arena: fans (FanRotate, degrees per frame), radar dishes placed at
  start-up by `env` spawners from templates/scenery/roof_radar.json (planetrotate), turning signs
  (ObjectRotaion) and wall fans (imagerotate, about their facing axis).
- Emissive neon signs and lit windows on the facades that face the arena (HDRColorChange: the colour
  is set at start-up and lights what is near the sign).
- Two shops on the square with a sliding door each (DoorHori under a HoriDoorManager
  trigger volume in front of it): anything that walks or rides into the volume opens the door, which
  closes after its wait; the door sounds both ways.
- Fire barrels and a smoking chimney: particle bursts that sound once per burst (ParticleSound).

A door slides along its own axis as a world direction applied to its local position, so every door
hangs under an object without rotation; shops turned to face the arena get their parts' positions
turned here instead.
"""
import math
import random

GROUND = "Ground"     # the layer the robot's ground probes test (assets/layers.json)
DOOR_SOUND = "sounds/door.wav"
FIRE_SOUND = "sounds/whoosh.wav"
RADAR = "templates/scenery/roof_radar.json"
NEON = ["#ff2a8a", "#22e0ff", "#ffd23a"]  # three colours: each is one draw batch
WINDOW_DAY = "#7fa6c8"
WINDOW_NIGHT = "#ffc46a"
# Box-mapped materials of tools/make_textures.cpp (the renderer's colour tints them).
CONCRETE, METAL, ROOF = "materials/concrete.json", "materials/metal.json", "materials/roof.json"


def _box(name, pos, size, color, rot=(0, 0, 0), collider=True, layer=GROUND, **extra):
    comps = [{"type": "MeshRenderer", "fields": dict({"mesh": "Box", "color": color}, **extra)}]
    if collider:
        comps.append({"type": "BoxCollider"})
    return {"name": name, "layer": layer, "position": [round(v, 3) for v in pos], "rotation": list(rot),
            "scale": [round(v, 3) for v in size], "components": comps}


def _mesh(name, mesh, pos, size, color, rot=(0, 0, 0), **extra):
    return {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(size),
            "components": [{"type": "MeshRenderer", "fields": dict({"mesh": mesh, "color": color}, **extra)}]}


def _turn(x, z, yaw):
    """(x, z) turned by `yaw` degrees about Y (yaw +90 turns forward, +z, into right, +x)."""
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    return x * c + z * s, -x * s + z * c


def neon(name, pos, size, color, castShadows=False):
    """An emissive panel: HDRColorChange gives it its colour at start-up."""
    o = _box(name, pos, size, "#1a1a1e", collider=False, castShadows=castShadows)
    o["components"].append({"type": "HDRColorChange", "fields": {"colorStart": color}})
    return o


def _source(clip, volume, spatial=1):
    return {"type": "AudioSource", "fields": {"clip": clip, "playOnAwake": False, "volume": volume,
                                              "spatialBlend": spatial}}


def burst_emitter(name, pos, color, size, lifetime, speed, count, every, sound_volume, gravity=0.0):
    """Particles born in bursts (`count` every `every` seconds): the sound goes once per burst."""
    return {"name": name, "position": list(pos), "rotation": [-90, 0, 0], "components": [
        {"type": "ParticleSystem", "fields": {
            "duration": every, "looping": True, "rateOverTime": 0, "bursts": [{"time": 0, "count": count}],
            "startColor": color, "startSize": size, "startLifetime": lifetime, "startSpeed": speed,
            "shapeAngle": 15, "shapeRadius": 0.3, "sizeOverLifetimeEnd": 1.8, "gravityModifier": gravity,
            "colorOverLifetimeEnd": [color[0], color[1], color[2], 0], "maxParticles": 60}},
        _source(FIRE_SOUND, sound_volume),
        {"type": "ParticleSound", "fields": {"OnBirthSound": FIRE_SOUND, "emitter": "#" + name.lower()}},
    ], "id": name.lower()}


def fire_barrel(name, pos):
    x, y, z = pos
    return {"name": name, "position": [x, y, z], "children": [
        _mesh("Barrel", "Cylinder", (0, 0.6, 0), (0.9, 0.6, 0.9), "#5a3a22"),
        burst_emitter(name + "Fire", (0, 1.25, 0), [1, 0.55, 0.15, 1], 0.7, 0.8, 2.2, 9, 0.7, 0.35),
    ]}


def sliding_door_shop(name, pos, yaw, wall, roof, sign_color):
    """A shop 10 m wide and 8 m deep whose front (local +z) faces along `yaw`: walls, roof, a 3.2 m door
    opening, the door leaf that slides 3.4 m behind the front wall, a trigger volume 5 m deep before
    the front, and a neon sign over the door."""
    px, pz = pos
    W, H, D = 10.0, 6.0, 8.0

    def at(x, y, z):
        tx, tz = _turn(x, z, yaw)
        return px + tx, y, pz + tz

    parts = [
        ("Back", (0, H / 2, -D / 2 + 0.25), (W, H, 0.5)),
        ("Left", (-W / 2 + 0.25, H / 2, 0), (0.5, H, D)),
        ("Right", (W / 2 - 0.25, H / 2, 0), (0.5, H, D)),
        ("FrontLeft", (-3.3, H / 2, D / 2 - 0.25), (3.4, H, 0.5)),
        ("FrontRight", (3.3, H / 2, D / 2 - 0.25), (3.4, H, 0.5)),
        ("Lintel", (0, 5, D / 2 - 0.25), (3.2, 2, 0.5)),
    ]
    kids = [_box(n, at(*p), s, wall, rot=(0, yaw, 0), material=CONCRETE) for n, p, s in parts]
    kids.append(_box("Roof", at(0, H + 0.25, 0), (W + 0.4, 0.5, D + 0.4), roof, rot=(0, yaw, 0), collider=False,
                     material=ROOF))
    door_id = (name + "door").lower()
    door = _box("Door", at(0, 2, D / 2 - 0.75), (3.4, 4, 0.3), "#c4ccd6", rot=(0, yaw, 0), material=METAL)
    door["id"] = door_id
    door["components"] += [_source(DOOR_SOUND, 0.8), {"type": "DoorHori", "fields": {
        "translateValue": 3.4, "easeTime": 1.2, "ease": "CubicOut", "waitTime": 3}}]
    kids.append(door)
    kids.append({"name": "DoorVolume", "layer": "Ignore Raycast", "position": list(at(0, 2, D / 2 + 2.5)), "rotation": [0, yaw, 0],
                 "components": [{"type": "BoxCollider", "fields": {"size": [6, 4, 5], "isTrigger": True}},
                                {"type": "HoriDoorManager", "fields": {"door1": "#" + door_id}}]})
    kids.append(neon("Sign", at(0, 6.9, D / 2 + 0.1), (4.5, 1.2, 0.2), sign_color))
    kids[-1]["rotation"] = [0, yaw, 0]
    return {"name": name, "children": kids}


def _facing(x, z, w, d):
    """Where a building's face towards the arena is: (position on the face, yaw the face looks along,
    the face's width)."""
    if abs(z) >= abs(x):
        s = -1 if z > 0 else 1
        return (x, z + s * d / 2), (0 if s > 0 else 180), w
    s = -1 if x > 0 else 1
    return (x + s * w / 2, z), (90 if s > 0 else -90), d


def _on_face(face, yaw, across, up, out):
    fx, fz = face
    tx, tz = _turn(across, out, yaw)
    return fx + tx, up, fz + tz


def city_scenery(blocks, walls, roof_color, lit, seed):
    """Scenery for the buildings nearest the arena, two shops with sliding doors and fires."""
    rnd = random.Random(seed * 7 + 1)
    near = sorted(blocks, key=lambda b: math.hypot(b[1], b[2]))[:8]
    window = WINDOW_NIGHT if lit else WINDOW_DAY
    kids = []
    for k, (n, x, z, w, h, d) in enumerate(near):
        face, yaw, width = _facing(x, z, w, d)
        rot = (0, yaw, 0)
        # A neon sign on the face, a third of the way up, in one of three colours.
        sign = neon("Neon%d" % n, _on_face(face, yaw, 0, min(h * 0.3, 9), 0.15), (width * 0.45, 1.4, 0.2),
                    NEON[k % len(NEON)])
        sign["rotation"] = list(rot)
        kids.append(sign)
        if k < 4:  # two rows of lit windows
            for row, up in enumerate((h * 0.55, h * 0.75)):
                strip = neon("Windows%d_%d" % (n, row), _on_face(face, yaw, 0, up, 0.12), (width * 0.7, 0.9, 0.12),
                             window)
                strip["rotation"] = list(rot)
                kids.append(strip)
        top = h + 0.8
        kind = k % 4
        if kind == 0:  # a roof fan: the blades turn a few degrees every frame
            kids.append({"name": "RoofFan%d" % n, "position": [x + w * 0.2, top, z - d * 0.15], "children": [
                _mesh("Housing", "Cylinder", (0, 0.5, 0), (2.6, 0.5, 2.6), "#6b7078"),
                {"name": "Blades", "position": [0, 1.1, 0], "components": [
                    {"type": "FanRotate", "fields": {"speed": 6, "RotateAxis": "Y"}}], "children": [
                    _mesh("BladeA", "Box", (0, 0, 0), (2.3, 0.06, 0.35), "#2b2e33"),
                    _mesh("BladeB", "Box", (0, 0, 0), (0.35, 0.06, 2.3), "#2b2e33")]}]})
        elif kind == 1:  # a radar dish, placed at start-up
            kids.append({"name": "RadarSpot%d" % n, "position": [x - w * 0.2, top, z + d * 0.2],
                         "rotation": [0, rnd.uniform(0, 360), 0],
                         "components": [{"type": "env", "fields": {"environment": RADAR}}]})
        elif kind == 2:  # a sign on a post that turns round
            kids.append({"name": "TurningSign%d" % n, "position": [x, top, z], "children": [
                _mesh("Post", "Cylinder", (0, 1.5, 0), (0.3, 1.5, 0.3), "#4a4f57"),
                {"name": "Panel", "position": [0, 3.6, 0], "components": [{"type": "ObjectRotaion"}], "children": [
                    neon("Face", (0, 0, 0), (4, 1.6, 0.3), NEON[(k + 1) % len(NEON)], castShadows=True)]}]})
        else:  # a chimney with smoke and a wall fan
            kids.append({"name": "Chimney%d" % n, "position": [x - w * 0.25, top, z - d * 0.25], "children": [
                _mesh("Stack", "Cylinder", (0, 1.5, 0), (1.2, 1.5, 1.2), "#5b4a42"),
                burst_emitter("Smoke%d" % n, (0, 3.2, 0), [0.35, 0.35, 0.38, 0.8], 1.6, 4.0, 1.5, 3, 1.5, 0.15,
                              gravity=-0.05)]})
            fan = {"name": "WallFan%d" % n, "position": list(_on_face(face, yaw, width * 0.3, 4, 0.3)),
                   "rotation": list(rot), "children": [
                       {"name": "Rotor", "components": [{"type": "imagerotate", "fields": {"speed": 240}}],
                        "children": [_mesh("BladeA", "Box", (0, 0, 0), (1.6, 0.25, 0.08), "#c9ced6"),
                                     _mesh("BladeB", "Box", (0, 0, 0), (0.25, 1.6, 0.08), "#c9ced6")]}]}
            kids.append(fan)
    # Shops on the square, their doors towards its middle: one a few metres west of the usual spawn
    # points, one at the square's east edge.
    kids.append(sliding_door_shop("ShopWest", (-14, -40), 90, walls[0], roof_color, NEON[1]))
    kids.append(sliding_door_shop("ShopEast", (52, 30), -90, walls[-1], roof_color, NEON[0]))
    kids.append(fire_barrel("FireBarrelWest", (-8, 0, -32)))
    kids.append(fire_barrel("FireBarrelEast", (46, 0, 38)))
    return kids


def level8_gate():
    """The level-8 gate on the way from the spawn point to the city: two leaves 4 m wide between
    pillars and wall stubs, opened by anything that enters the volume round it (the robot, the bike,
    the robots that come for the player) and closed again 3 s after they opened."""
    wall = "#8a919c"
    kids = [
        _box("PillarLeft", (-4.6, 3, 0), (1.2, 6, 1.2), wall, material=CONCRETE),
        _box("PillarRight", (4.6, 3, 0), (1.2, 6, 1.2), wall, material=CONCRETE),
        _box("WallLeft", (-9.6, 2, 0), (8.8, 4, 0.8), wall, material=CONCRETE),
        _box("WallRight", (9.6, 2, 0), (8.8, 4, 0.8), wall, material=CONCRETE),
        _box("Lintel", (0, 6.4, 0), (10.4, 0.8, 1.2), wall, collider=False, material=METAL),
        neon("GateLight", (0, 6.4, -0.65), (6, 0.35, 0.1), NEON[2]),
    ]
    # The left leaf slides along its -X axis (to -x); the right one is turned round, so its -X is +x.
    for side, x, yaw in (("Left", -2, 0), ("Right", 2, 180)):
        leaf = _box("Leaf" + side, (x, 2.2, 0), (4, 4.4, 0.3), "#a06ae6", rot=(0, yaw, 0), material=METAL)
        leaf["id"] = "gateleaf" + side.lower()
        leaf["components"] += [_source(DOOR_SOUND, 0.9), {"type": "DoorHori", "fields": {
            "translateValue": 4, "easeTime": 1.5, "ease": "BounceOut", "waitTime": 3}}]
        kids.append(leaf)
    kids.append({"name": "GateVolume", "layer": "Ignore Raycast", "position": [0, 2, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [12, 4, 14], "isTrigger": True}},
        {"type": "HoriDoorManager", "fields": {"door1": "#gateleafleft", "door2": "#gateleafright"}}]})
    return kids


def roof_radar():
    """The radar dish an `env` spawner places on a roof: a mast and a dish that turns 45 degrees a second."""
    return {"name": "RoofRadar", "children": [
        _mesh("Mast", "Cylinder", (0, 1.2, 0), (0.35, 1.2, 0.35), "#7a808a"),
        {"name": "Turntable", "position": [0, 2.5, 0], "components": [{"type": "planetrotate", "fields": {"speed": 45}}],
         "children": [
             _mesh("Dish", "Cylinder", (0, 0.6, 0.3), (2.6, 0.12, 2.6), "#d7dbe0", rot=(-60, 0, 0)),
             _mesh("Feed", "Box", (0, 0.9, 0.9), (0.12, 0.12, 1.4), "#3b3f45", rot=(-60, 0, 0))]}]}


TEMPLATES = {"templates/scenery/roof_radar.json": roof_radar}
