#!/usr/bin/env python3
"""Writes the open-terrain assets of the desert canyon and the snow field:
their heightmaps (greyscale PNG, red = height), colour maps (the far texture,
once over the whole terrain, with the canyon's rock strata by height), the
scenery pieces scattered over them (models with a palette texture, and their
templates), all from seeded noise: no source art. The detail textures (the
near texture, many repeats: sand ripples or snow with sparkle on level ground,
rock on steep ground) come from tools/make_textures.cpp.

The gameplay scene generator builds the environments' terrain objects with
desert_terrain() and snow_terrain() below. Run from the project root:

    python3 tools/make_terrain_assets.py [--check]
"""
import json
import math
import os
import random
import struct
import sys
import zlib

import assetgen

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

SIZE = 600.0          # metres along x and z; the terrain's corner sits at (-300, 0, -300)
RESOLUTION = 97       # height samples per side (6.25 m apart)
GROUND = "Ground"     # the layer the robot's ground probes test (assets/layers.json)
# The ground the levels fight on stays at height 0: spawn points, enemies and
# trigger volumes of every level lie inside these half extents (x, z).
FLAT = (62.0, 105.0)

DESERT_HEIGHT = 56.0  # metres at full white
SNOW_HEIGHT = 48.0


# --------------------------------------------------------------------------- PNG

def png(width, height, rows, channels):
    """PNG bytes of 8-bit greyscale (channels 1) or RGB (3) rows, first row at the top."""
    kind = {1: 0, 3: 2}[channels]
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, kind, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# --------------------------------------------------------------------------- noise

def _hash(ix, iz, seed):
    h = (ix * 374761393 + iz * 668265263 + seed * 2246822519) & 0xffffffff
    h = ((h ^ (h >> 13)) * 1274126177) & 0xffffffff
    return ((h ^ (h >> 16)) & 0xffffff) / float(0xffffff)


def value_noise(x, z, seed):
    ix, iz = math.floor(x), math.floor(z)
    fx, fz = x - ix, z - iz
    fx, fz = fx * fx * (3 - 2 * fx), fz * fz * (3 - 2 * fz)
    a, b = _hash(ix, iz, seed), _hash(ix + 1, iz, seed)
    c, d = _hash(ix, iz + 1, seed), _hash(ix + 1, iz + 1, seed)
    top = a + (b - a) * fx
    return top + ((c + (d - c) * fx) - top) * fz


def fbm(x, z, seed, octaves=4):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        total += amp * value_noise(x, z, seed + o * 17)
        norm += amp
        amp *= 0.5
        x, z = x * 2.03, z * 2.03
    return total / norm


def smoothstep(e0, e1, v):
    t = min(1.0, max(0.0, (v - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def outside_flat(x, z, margin):
    """0 inside the flat ground, rising to 1 within `margin` metres outside it."""
    dx = max(0.0, abs(x) - FLAT[0])
    dz = max(0.0, abs(z) - FLAT[1])
    return smoothstep(0.0, margin, math.hypot(dx, dz))


# --------------------------------------------------------------------------- heights (metres)

def canyon_half_width(z):
    return 84 + 10 * math.sin(z / 70.0 + 0.6) + 8 * (fbm(z / 60.0, 3.1, 41, 2) - 0.5)


def desert_height(x, z):
    """A canyon along z: a sandy floor with dunes, terraced walls, a rough mesa top, rising ends."""
    ax = abs(x)
    # Dunes: ridges across the wind (from -x, +z), softened by noise, only outside the flat ground.
    u = (x * 0.8 + z * 0.6) / 26.0
    ridge = 1 - abs(math.sin(u + 2.5 * fbm(x / 70.0, z / 70.0, 7, 2)))
    dunes = (0.35 + 0.65 * ridge ** 1.6) * (2.5 + 3.5 * fbm(x / 90.0, z / 90.0, 9, 2))
    h = dunes * outside_flat(x, z, 35.0)
    # Canyon walls: steep, in three strata, the foot wandering along the canyon.
    w = canyon_half_width(z)
    # Steepest about 55 degrees: a steeper heightfield face lets the bike's body through at speed.
    t = (ax - w) / 70.0
    if t > 0:
        steps = 3.0
        s = min(t, 1.0) * steps
        terrace = (math.floor(s) + smoothstep(0.2, 1.0, s - math.floor(s))) / steps
        top = 42 + 10 * fbm(x / 50.0, z / 50.0, 21, 3)
        h = max(h, top * terrace)
    # Buttes on the plateau and the canyon closing at both ends, so the edge of the world is a skyline.
    ends = smoothstep(215.0, 290.0, abs(z))
    h = max(h, (30 + 18 * fbm(x / 40.0, z / 40.0, 33, 3)) * ends)
    return h


def snow_height(x, z):
    """Rolling snow drifts round the flat ground, a ring of ridges towards the edge."""
    drift = fbm(x / 55.0, z / 110.0, 51, 4)          # drifts stretched along the wind
    h = (1.5 + 8.0 * drift * drift) * outside_flat(x, z, 45.0)
    r = max(abs(x), abs(z))
    mountains = smoothstep(205.0, 285.0, r + 25 * (fbm(x / 80.0, z / 80.0, 61, 2) - 0.5))
    h += mountains * (22 + 24 * fbm(x / 45.0, z / 45.0, 63, 4))
    return h


def heights(fn, top):
    """Rows of 0..255 height samples, the first row at far z (the image's top)."""
    rows = []
    for iz in range(RESOLUTION - 1, -1, -1):
        z = -SIZE / 2 + SIZE * iz / (RESOLUTION - 1)
        row = []
        for ix in range(RESOLUTION):
            x = -SIZE / 2 + SIZE * ix / (RESOLUTION - 1)
            row.append(max(0, min(255, int(round(fn(x, z) / top * 255)))))
        rows.append(row)
    return rows


def sampler(rows, top):
    """Bilinear height (metres) at a world point from the quantised samples, as the engine reads them."""
    n = RESOLUTION

    def at(ix, iz):
        ix, iz = max(0, min(n - 1, ix)), max(0, min(n - 1, iz))
        return rows[n - 1 - iz][ix] / 255.0 * top

    def height(x, z):
        fx = (x + SIZE / 2) / SIZE * (n - 1)
        fz = (z + SIZE / 2) / SIZE * (n - 1)
        x0, z0 = min(int(fx), n - 2), min(int(fz), n - 2)
        tx, tz = fx - x0, fz - z0
        a, b, c, d = at(x0, z0), at(x0 + 1, z0), at(x0, z0 + 1), at(x0 + 1, z0 + 1)
        return (a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz
    return height


# --------------------------------------------------------------------------- colour maps

def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


COLOUR_SIZE = 512  # texels across the colour maps: 1.2 m each, fine enough for the strata


def colour_map(height, top, palette, seed, size=COLOUR_SIZE):
    """The far texture, coloured by height, slope and noise."""
    rows = []
    step = SIZE / size
    # Heights at the texel centres and one texel beyond each edge (the slope takes the neighbours').
    grid = [[height(-SIZE / 2 + (i - 0.5) * step, SIZE / 2 - (j - 0.5) * step) for i in range(size + 2)]
            for j in range(size + 2)]
    for j in range(size):
        z = SIZE / 2 - (j + 0.5) * step
        row = []
        above, here, below = grid[j], grid[j + 1], grid[j + 2]
        for i in range(size):
            x = -SIZE / 2 + (i + 0.5) * step
            h = here[i + 1]
            gx = (here[i + 2] - here[i]) / (2 * step)
            gz = (above[i + 1] - below[i + 1]) / (2 * step)
            slope = math.degrees(math.atan(math.hypot(gx, gz)))
            c = palette(x, z, h / top, slope, fbm(x / 18.0, z / 18.0, seed, 3))
            row.extend(max(0, min(255, int(round(v * 255)))) for v in c)
        rows.append(row)
    return rows


# The canyon's rock layers from the foot up: (thickness in metres, colour), repeating.
STRATA = [(3.5, (0.58, 0.31, 0.19)), (1.6, (0.76, 0.55, 0.34)), (4.2, (0.66, 0.40, 0.26)),
          (1.2, (0.84, 0.72, 0.54)), (2.8, (0.50, 0.30, 0.21)), (2.2, (0.72, 0.47, 0.33))]
STRATA_CYCLE = sum(t for t, _ in STRATA)


def desert_palette(x, z, h, slope, n):
    sand = mix((0.80, 0.64, 0.42), (0.86, 0.71, 0.48), n)
    # Strata of the walls: layers of their own thickness and colour by height (wavering a little
    # with the noise), redder low, paler high, each edge softened over half a metre.
    m = h * DESERT_HEIGHT + 2.2 * (n - 0.5)
    depth, k = m % STRATA_CYCLE, 0
    while depth >= STRATA[k][0]:
        depth -= STRATA[k][0]
        k += 1
    layer, below = STRATA[k][1], STRATA[k - 1][1]
    rock = mix(below, layer, smoothstep(0.0, 0.5, depth))
    rock = mix(rock, (0.80, 0.62, 0.44), 0.25 * smoothstep(0.55, 1.0, h))
    rock = tuple(v * (0.92 + 0.16 * n) for v in rock)
    c = mix(sand, rock, smoothstep(16.0, 30.0, slope))
    # Wind-blown sand on the plateau top.
    if h > 0.6 and slope < 14:
        c = mix(c, (0.76, 0.58, 0.38), 0.6)
    return c


def snow_palette(x, z, h, slope, n):
    # Kept below white: the sun and the sky light add up to more than 1 on open snow.
    snow = mix((0.66, 0.70, 0.76), (0.76, 0.79, 0.83), n)
    shade = mix(snow, (0.56, 0.63, 0.74), smoothstep(0.3, 0.9, 1 - n) * 0.6)   # bluish hollows
    rock = mix((0.42, 0.45, 0.50), (0.58, 0.60, 0.64), n)
    return mix(shade, rock, smoothstep(26.0, 40.0, slope) * (0.4 + 0.6 * smoothstep(0.2, 0.5, h)))


# --------------------------------------------------------------------------- scenery models

# The palette: 4 x 4 blocks of 16 texels; a model's triangles take their colour from one block.
PALETTE = {
    "rock": (0.82, 0.82, 0.82), "rock_dark": (0.62, 0.62, 0.62), "cactus": (0.30, 0.52, 0.27),
    "cactus_dark": (0.22, 0.40, 0.21), "bark": (0.36, 0.25, 0.18), "needles": (0.16, 0.33, 0.24),
    "needles_dark": (0.12, 0.26, 0.19), "snow": (0.94, 0.96, 1.0), "ice": (0.72, 0.88, 0.97),
    "ice_deep": (0.52, 0.74, 0.92),
}
PALETTE_ORDER = list(PALETTE)


def palette_uv(name):
    k = PALETTE_ORDER.index(name)
    return ((k % 4) * 0.25 + 0.125, (k // 4) * 0.25 + 0.125)


def palette_png():
    rows = []
    for j in range(64):
        row = []
        for i in range(64):
            k = (j // 16) * 4 + i // 16
            c = PALETTE[PALETTE_ORDER[k]] if k < len(PALETTE_ORDER) else (1, 1, 1)
            row.extend(int(round(v * 255)) for v in c)
        rows.append(row)
    # Image rows run top to bottom; uv v = 0 is the bottom row.
    return png(64, 64, rows[::-1], 3)


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(u, v):
    return (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])


def _centre(points):
    return tuple(sum(p[i] for p in points) / len(points) for i in range(3))


class Model:
    """Faceted triangles, each with its palette colour. The engine's triangles are clockwise seen from the
    front: cross(b - a, c - a) points out of the front face; `inside` is a point behind the face."""

    def __init__(self):
        self.pos, self.uv = [], []

    def tri(self, a, b, c, colour, inside):
        n = _cross(_sub(b, a), _sub(c, a))
        out = _sub(_centre((a, b, c)), inside)
        if n[0] * out[0] + n[1] * out[1] + n[2] * out[2] < 0:
            b, c = c, b
        uv = palette_uv(colour)
        for p in (a, b, c):
            self.pos.extend(round(v, 4) for v in p)
            self.uv.extend(uv)

    def quad(self, a, b, c, d, colour, inside):
        self.tri(a, b, c, colour, inside)
        self.tri(a, c, d, colour, inside)

    def text(self):
        return json.dumps({"generated": "tools/make_terrain_assets.py: edit the tool, not this file",
                           "positions": self.pos, "uvs": self.uv}, separators=(",", ":")) + "\n"


def ring(cx, y, cz, r, sides, phase=0.0):
    return [(cx + r * math.cos(phase + 2 * math.pi * k / sides), y, cz + r * math.sin(phase + 2 * math.pi * k / sides))
            for k in range(sides)]


def tube(m, rings, colours, cap=None):
    """Side faces between consecutive rings (each a list of points, outward counter-clockwise from above)."""
    for i in range(len(rings) - 1):
        lo, hi = rings[i], rings[i + 1]
        n = len(lo)
        axis = _centre([_centre(lo), _centre(hi)])
        for k in range(n):
            a, b = lo[k], lo[(k + 1) % n]
            m.quad(a, hi[k], hi[(k + 1) % n], b, colours[(i + k) % len(colours)], axis)
    if cap:
        top = rings[-1]
        centre = _centre(top)
        below = _centre(rings[-2])
        for k in range(len(top)):
            m.tri(top[k], centre, top[(k + 1) % len(top)], cap, below)


def rock_model(seed):
    """A squat, faceted boulder (about 1.6 m across, 0.9 m high), sunk a little into the ground."""
    rnd = random.Random(seed)
    m = Model()
    rings_, sides = [], 7
    for y, r in ((-0.15, 0.62), (0.25, 0.8), (0.6, 0.62), (0.85, 0.3)):
        rings_.append([(p[0] * rnd.uniform(0.85, 1.15), p[1] + rnd.uniform(-0.06, 0.06), p[2] * rnd.uniform(0.85, 1.15))
                       for p in ring(0, y, 0, r, sides, 0.3)])
    tube(m, rings_, ["rock", "rock_dark", "rock"], cap="rock")
    return m


def cactus_model():
    """A saguaro: a trunk 4 m tall with two arms."""
    m = Model()
    cols = ["cactus", "cactus_dark"]
    tube(m, [ring(0, y, 0, 0.32, 8) for y in (-0.2, 1.5, 3.2, 3.9)] + [ring(0, 4.2, 0, 0.18, 8)], cols, cap="cactus")
    for side, y0, h in ((1, 1.6, 1.3), (-1, 2.1, 1.0)):
        x = side * 0.75
        # the elbow: a short horizontal stub from the trunk, then the arm upwards
        stub = [[(side * 0.15, y0 + 0.22 * math.sin(a), 0.22 * math.cos(a)) for a in
                 [2 * math.pi * k / 6 * -side for k in range(6)]],
                [(x, y0 + 0.22 * math.sin(a), 0.22 * math.cos(a)) for a in
                 [2 * math.pi * k / 6 * -side for k in range(6)]]]
        tube(m, stub, cols)
        tube(m, [ring(x, y, 0, 0.22, 6) for y in (y0 - 0.2, y0 + h)] + [ring(x, y0 + h + 0.25, 0, 0.12, 6)], cols,
             cap="cactus")
    return m


def pine_model():
    """A snowy pine, about 9 m: a trunk and three tiers of needles with snow on their tops."""
    m = Model()
    tube(m, [ring(0, y, 0, 0.28, 6) for y in (-0.2, 2.5)], ["bark"])
    for base, r, h in ((1.6, 2.6, 3.6), (3.8, 2.0, 3.2), (5.8, 1.4, 3.2)):
        lo = ring(0, base, 0, r, 9)
        mid = ring(0, base + h * 0.55, 0, r * 0.45, 9)
        tip = (0, base + h, 0)
        under = (0, base + 0.3, 0)
        for k in range(9):
            a, b = lo[k], lo[(k + 1) % 9]
            inside = (0, base + h * 0.3, 0)
            m.quad(a, mid[k], mid[(k + 1) % 9], b, "needles" if k % 2 else "needles_dark", inside)
            m.tri(mid[k], tip, mid[(k + 1) % 9], "snow", inside)
            m.tri(b, under, a, "needles_dark", (0, base + 1.0, 0))
    return m


def ice_model(seed):
    """A cluster of ice crystals about 2.5 m tall."""
    rnd = random.Random(seed)
    m = Model()
    for k in range(4):
        a = 2 * math.pi * k / 4 + rnd.uniform(-0.4, 0.4)
        off = 0.0 if k == 0 else 0.55
        cx, cz = off * math.cos(a), off * math.sin(a)
        h = rnd.uniform(1.6, 2.6) if k == 0 else rnd.uniform(0.8, 1.6)
        r = rnd.uniform(0.25, 0.4)
        lean = 0.0 if k == 0 else 0.35
        tx, tz = cx + lean * math.cos(a), cz + lean * math.sin(a)
        base = ring(cx, -0.3, cz, r, 6, a)
        top = ring(tx, h, tz, r * 0.8, 6, a)
        tube(m, [base, top], ["ice", "ice_deep"])
        tip = (tx * 1.05, h + r * 1.6, tz * 1.05)
        for i in range(6):
            m.tri(top[i], tip, top[(i + 1) % 6], "ice" if i % 2 else "ice_deep", _centre(top + [_centre(base)]))
    return m


# --------------------------------------------------------------------------- templates

def piece(name, model, collider_size, collider_centre, colour="#ffffff", gloss=0.15):
    return {"generated": "tools/make_terrain_assets.py: edit the tool, not this file", "name": name, "layer": GROUND,
            "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "models/scenery/%s.json" % model, "texture": "terrain/scenery_palette.png",
                                            "color": colour, "glossiness": gloss}},
        {"type": "BoxCollider", "fields": {"size": list(collider_size), "center": list(collider_centre)}}]}


TEMPLATES = {
    "desert_rock": piece("DesertRock", "rock", (1.5, 1.0, 1.5), (0, 0.35, 0), "#c08a5c"),
    "cactus": piece("Cactus", "cactus", (0.7, 4.2, 0.7), (0, 2.0, 0)),
    "pine": piece("Pine", "pine", (0.9, 4.0, 0.9), (0, 1.8, 0)),
    "snow_rock": piece("SnowRock", "rock", (1.5, 1.0, 1.5), (0, 0.35, 0), "#a4acb8"),
    "ice": piece("Ice", "ice", (1.5, 2.2, 1.5), (0, 0.9, 0), "#ffffff", 0.85),
}


def scatter(name, template, count, seed, rotation=(0, 180, 0), scale=(0.8, 1.4), max_slope=22.0, clear=None):
    """A child of the terrain object at the middle of the level: TerrainRand scatters there at start-up."""
    clear = clear or (FLAT[0] + 8, FLAT[1] + 8)
    return {"name": name, "position": [SIZE / 2, 0, SIZE / 2], "components": [{"type": "TerrainRand", "fields": {
        "prefab": "templates/terrain/%s.json" % template, "count": count,
        "randomRotationX": rotation[0], "randomRotationY": rotation[1], "randomRotationZ": rotation[2],
        "scaleRange": list(scale), "maxSlope": max_slope, "keepClear": list(clear), "seed": seed}}]}


def terrain_object(name, height_png, top, colour_png, detail_png, detail_tiling, blend, children):
    return {"name": name, "layer": GROUND, "position": [-SIZE / 2, 0, -SIZE / 2], "components": [
        {"type": "Terrain", "fields": {"size": [SIZE, top, SIZE], "resolution": RESOLUTION,
                                       "heightmap": "terrain/%s" % height_png, "texture": "terrain/%s" % detail_png,
                                       "tiling": [detail_tiling, detail_tiling],
                                       "farTexture": "terrain/%s" % colour_png, "farTiling": [1, 1],
                                       "blendDistance": blend}},
        {"type": "TerrainCollider"},
        # The terrain shader's detail follows the main camera.
        {"type": "ApplyShaderTerrain"}], "children": children}


def desert_terrain():
    return terrain_object("Terrain", "desert_height.png", DESERT_HEIGHT, "desert_colour.png", "sand_detail.png", 60, 70, [
        scatter("Rocks", "desert_rock", 70, 131, rotation=(8, 180, 8), scale=(0.6, 2.4), max_slope=30),
        scatter("Cacti", "cactus", 55, 132, rotation=(4, 180, 4), scale=(0.7, 1.3), max_slope=16),
    ])


def snow_terrain():
    return terrain_object("Terrain", "snow_height.png", SNOW_HEIGHT, "snow_colour.png", "snow_detail.png", 60, 70, [
        scatter("Pines", "pine", 90, 141, rotation=(3, 180, 3), scale=(0.7, 1.4), max_slope=24),
        scatter("Rocks", "snow_rock", 35, 142, rotation=(8, 180, 8), scale=(0.6, 2.2), max_slope=35),
        scatter("Ice", "ice", 30, 143, rotation=(6, 180, 6), scale=(0.8, 1.6), max_slope=20),
    ])


# --------------------------------------------------------------------------- files

def files():
    out = {}
    for name, fn, top, palette, seed in (("desert", desert_height, DESERT_HEIGHT, desert_palette, 5),
                                         ("snow", snow_height, SNOW_HEIGHT, snow_palette, 6)):
        rows = heights(fn, top)
        out["terrain/%s_height.png" % name] = png(RESOLUTION, RESOLUTION, rows, 1)
        cmap = colour_map(sampler(rows, top), top, palette, seed, COLOUR_SIZE)
        out["terrain/%s_colour.png" % name] = png(COLOUR_SIZE, COLOUR_SIZE, cmap, 3)
    out["terrain/scenery_palette.png"] = palette_png()
    for name, m in (("rock", rock_model(3)), ("cactus", cactus_model()), ("pine", pine_model()),
                    ("ice", ice_model(4))):
        out["models/scenery/%s.json" % name] = m.text().encode()
    for name, t in TEMPLATES.items():
        out["templates/terrain/%s.json" % name] = (json.dumps(t, indent=1) + "\n").encode()
    return out


def main():
    return assetgen.run(__doc__.splitlines()[0], os.path.join(ROOT, "assets"), files)


if __name__ == "__main__":
    sys.exit(main())
