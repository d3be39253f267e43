"""2D backdrops of the front end, for tools/make_frontend_scenes.py: a night skyline of sprites far
wider than the screen, drawn by the scene's main camera behind the menu (the menu's background image
lets it show through).

- Mode selection: a scout robot walks the skyline (a looping clip moves it); its camera is its child,
  and ECL_CullingSphere2D on the scout fades in the towers, windows and beacons within RADIUS_2D
  metres of it and fades out those it leaves behind, so the city lights up around the walker.
- Level selection: the orthographic main camera pans along the skyline (a looping clip) and
  ECL_CullingBox2D on it switches off every sprite outside its view box; those that scroll into view
  fade in at the edge.

Of the 150-odd sprites only the few near the scout or in view are drawn.
"""
import json
import random

WALK_CLIP = "animation/backdrop/scout_walk.clip.json"
PAN_CLIP = "animation/backdrop/camera_pan.clip.json"
LENGTH = 220        # metres of skyline
RADIUS_2D = 8       # the scout's light
BOX_SIZE = 6        # half height of the level-selection view
NAVY = "#0d1628"


def sprite(name, pos, size, color, order=0, **extra):
    fields = dict({"color": color, "size": list(size), "sortingOrder": order}, **extra)
    return {"name": name, "position": [round(v, 3) for v in pos], "components": [
        {"type": "SpriteRenderer", "fields": fields}]}


def skyline(seed):
    """Three rows of towers (far and dim to near and bright), lit windows on the near row, beacons on
    the tall ones, a ground strip."""
    rnd = random.Random(seed)
    kids = [sprite("Ground", (0, -4.5, 3), (LENGTH + 60, 1.2), "#111a2a", order=5)]
    rows = [(10, ["#1b2740", "#202d48"], (6, 14), (3, 6), 0),
            (6, ["#27375a", "#2c3d63", "#243252"], (4, 10), (2.5, 5), 1),
            (2, ["#34466e", "#3b5078", "#2f4068"], (2.5, 7), (2, 4), 2)]
    n = 0
    for z, colors, (hmin, hmax), (wmin, wmax), order in rows:
        x = -LENGTH / 2
        while x < LENGTH / 2:
            w, h = rnd.uniform(wmin, wmax), rnd.uniform(hmin, hmax)
            n += 1
            cx, top = x + w / 2, -4 + h
            kids.append(sprite("Tower%d" % n, (cx, -4 + h / 2, z), (w, h), rnd.choice(colors), order))
            if order == 2:
                for k in range(rnd.randint(1, 3)):
                    kids.append(sprite("Window%d_%d" % (n, k), (cx + rnd.uniform(-w / 3, w / 3),
                                                                rnd.uniform(-3.2, top - 0.8), z - 0.05),
                                       (0.5, 0.7), rnd.choice(["#ffd27a", "#ffe9a8", "#7fd4ff"]), 3))
            if h > hmax * 0.8:
                kids.append(sprite("Beacon%d" % n, (cx, top + 0.25, z - 0.05), (0.35, 0.35), "#ff4a3a", 3))
            x += w + rnd.uniform(0.3, 2.5)
    return {"name": "Skyline", "children": kids}


def scout():
    """The walking robot: body, head and visor sprites, the camera as its child."""
    cam = {"name": "MainCamera", "tag": "MainCamera", "position": [0, 2.5, -12],
           "components": [{"type": "Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": NAVY,
                                                          "fieldOfView": 60, "farClipPlane": 60}}]}
    parts = [sprite("Body", (0, 0, 0), (1.0, 1.3), "#c8d2e6", 6), sprite("Head", (0, 0.95, 0), (0.7, 0.55), "#e4ebf7", 6),
             sprite("Visor", (0.12, 0.98, -0.02), (0.4, 0.18), "#22e0ff", 7),
             sprite("LegL", (-0.25, -0.9, 0), (0.3, 0.6), "#8a96a8", 6),
             sprite("LegR", (0.25, -0.9, 0), (0.3, 0.6), "#8a96a8", 6)]
    return {"name": "Scout", "position": [-LENGTH / 2 + 20, -3.0, 1], "components": [
        {"type": "Animation", "fields": {"clip": WALK_CLIP, "playAutomatically": True}},
        {"type": "ECL_CullingSphere2D", "fields": {
            "m_parentRootTransform": "Skyline", "m_cullingRadius": RADIUS_2D, "m_FOV": 60,
            "m_cullingCheckRateInSeconds": 0.05, "m_enableFading": True, "m_fadingInSpeed": 2,
            "m_fadingOutSpeed": 5}}],
        "children": [cam] + parts}


def panning_camera():
    return {"name": "MainCamera", "tag": "MainCamera", "position": [-LENGTH / 2 + 15, 1, -10], "components": [
        {"type": "Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": NAVY, "orthographic": True,
                                      "orthographicSize": BOX_SIZE, "farClipPlane": 40}},
        {"type": "Animation", "fields": {"clip": PAN_CLIP, "playAutomatically": True}},
        {"type": "ECL_CullingBox2D", "fields": {
            "m_parentRootTransform": "Skyline", "m_size": BOX_SIZE, "m_cullingCheckRateInSeconds": 0.05,
            "m_enableFading": True, "m_fadingInSpeed": 2, "m_fadingOutSpeed": 5}}]}


def _there_and_back(name, start, end, seconds):
    return {"generated": "tools/sprite_backdrop.py: edit the tool, not this file", "name": name,
            "length": 2 * seconds, "loop": True,
            "bones": {"": {"position": [[0.0] + list(start), [float(seconds)] + list(end),
                                        [2.0 * seconds] + list(start)]}}}


def clips():
    """The two looping clips, as {asset path: document}."""
    x0, x1 = -LENGTH / 2 + 20, LENGTH / 2 - 20
    return {WALK_CLIP: _there_and_back("ScoutWalk", (x0, -3.0, 1), (x1, -3.0, 1), 90),
            PAN_CLIP: _there_and_back("CameraPan", (x0 - 5, 1, -10), (x1 + 5, 1, -10), 60)}


def clip_texts():
    """The clips' files, as {path under assets/: text}."""
    return {path: json.dumps(doc, indent=1) + "\n" for path, doc in clips().items()}
