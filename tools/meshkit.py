"""Low-poly hard-surface modelling for the model files under assets/models/.

A Model gathers flat-shaded faces (each face has its own vertices and its own
normal, so every bevel and seam catches the light) into named parts; a part is
what one renderer draws with one material (the body paint, the dark trim, the
glowing details). Shapes are lofts: rings of points along an axis joined by
quads and closed by caps, which covers chamfered boxes, prisms, cylinders,
frustums, nozzles and extruded fins. Any face of a box can be an inset panel
(a frame, a slanted wall and a recessed floor, the floor in a part of its
own: a dark panel, a glowing visor or vent) or a raised one.

Winding is the engine's: for a triangle (a, b, c), cross(b - a, c - a) points
out of the front face. Coordinates are the engine's (+X right, +Y up, +Z
forward). Only the Python standard library is used.
"""
import json
import math

# The tones a face is modelled in. "body", "trim" and "accent" are painted from a palette texture
# (columns 0, 1 and 2 of a 4 x 1 image, see palette_png): in the file they are one part, "paint",
# drawn by one renderer (one draw call) with the palette as its texture; "glow" is a part of its own
# for an emissive renderer. MeshRenderer.part is the index in FILE_PARTS.
PARTS = ("body", "trim", "accent", "glow")
FILE_PARTS = ("paint", "glow")
PALETTE_COLUMNS = 4

EPS = 1e-7


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def norm(a):
    n = length(a)
    return (a[0] / n, a[1] / n, a[2] / n) if n > EPS else (0.0, 0.0, 0.0)


def centroid(pts):
    k = 1.0 / len(pts)
    return (sum(p[0] for p in pts) * k, sum(p[1] for p in pts) * k, sum(p[2] for p in pts) * k)


def newell(pts):
    """The (unnormalised) normal of a planar polygon, by its winding."""
    n = [0.0, 0.0, 0.0]
    for i, p in enumerate(pts):
        q = pts[(i + 1) % len(pts)]
        n[0] += (p[1] - q[1]) * (p[2] + q[2])
        n[1] += (p[2] - q[2]) * (p[0] + q[0])
        n[2] += (p[0] - q[0]) * (p[1] + q[1])
    return (n[0], n[1], n[2])  # for a triangle (a, b, c): along cross(b - a, c - a)


def rotation(euler):
    """The engine's Euler rotation (x pitch, y yaw, z roll in degrees; roll, then pitch, then yaw) as rows."""
    x, y, z = (math.radians(a) for a in euler)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    rz = ((cz, -sz, 0), (sz, cz, 0), (0, 0, 1))
    rx = ((1, 0, 0), (0, cx, -sx), (0, sx, cx))
    ry = ((cy, 0, sy), (0, 1, 0), (-sy, 0, cy))
    return matmul(ry, matmul(rx, rz))


def matmul(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))


def apply(m, p):
    return (dot(m[0], p), dot(m[1], p), dot(m[2], p))


def basis(axis):
    """Two unit vectors (u, v) across `axis` with cross(u, v) = axis: rings run from u towards v."""
    a = norm(axis)
    helper = (0.0, 1.0, 0.0) if abs(a[1]) < 0.9 else (0.0, 0.0, 1.0)
    u = norm(cross(helper, a))
    v = cross(a, u)
    if dot(cross(u, v), a) < 0:
        v = mul(v, -1)
    return u, v


AXES = {"x": (1.0, 0.0, 0.0), "y": (0.0, 1.0, 0.0), "z": (0.0, 0.0, 1.0),
        "-x": (-1.0, 0.0, 0.0), "-y": (0.0, -1.0, 0.0), "-z": (0.0, 0.0, -1.0)}


def axis_vec(axis):
    return AXES[axis] if isinstance(axis, str) else norm(axis)


def dedupe(pts):
    out = []
    for p in pts:
        if not out or length(sub(p, out[-1])) > 1e-6:
            out.append(p)
    while len(out) > 1 and length(sub(out[0], out[-1])) <= 1e-6:
        out.pop()
    return out


class Model:
    """Flat-shaded faces in named parts, placed through a stack of transforms."""

    def __init__(self):
        self.positions, self.normals, self.uvs = [], [], []
        self.parts = {p: [] for p in PARTS}
        self._stack = [(((1, 0, 0), (0, 1, 0), (0, 0, 1)), (0.0, 0.0, 0.0), False)]

    # --- placement

    def push(self, pos=(0, 0, 0), rot=(0, 0, 0), mirror_x=False):
        """Places what follows at `pos`, turned by `rot`, mirrored across X when asked (until pop)."""
        m, t, mir = self._stack[-1]
        r = rotation(rot)
        if mirror_x:
            r = tuple((-row[0], row[1], row[2]) for row in r)
        self._stack.append((matmul(m, r), add(apply(m, pos), t), mir != mirror_x))
        return self

    def pop(self):
        self._stack.pop()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.pop()

    def at(self, pos=(0, 0, 0), rot=(0, 0, 0), mirror_x=False):
        return self.push(pos, rot, mirror_x)

    # --- faces

    def face(self, part, pts):
        """A convex planar polygon in local coordinates, front by its winding (engine rule)."""
        m, t, mirrored = self._stack[-1]
        world = dedupe([add(apply(m, p), t) for p in pts])
        if len(world) < 3:
            return
        if mirrored:
            world.reverse()
        n = newell(world)
        if length(n) < 1e-10:
            return
        n = norm(n)
        # Texture coordinates: the centre of the tone's palette texel.
        uv = ((PARTS.index(part) + 0.5) / PALETTE_COLUMNS, 0.5)
        base = len(self.positions)
        for p in world:
            self.positions.append(p)
            self.normals.append(n)
            self.uvs.append(uv)
        idx = self.parts[part]
        for k in range(1, len(world) - 1):
            idx.extend((base, base + k, base + k + 1))

    def panel(self, part, pts, inset, floor_part=None):
        """A face as a framed panel: `inset` = (margin, depth); depth > 0 recesses the floor,
        < 0 raises it. The frame and walls are in `part`, the floor in `floor_part`."""
        margin, depth = inset
        pts = dedupe(pts)
        if len(pts) < 3:
            return
        n = norm(newell(pts))
        inner = offset(pts, n, margin)
        deep = [sub(p, mul(n, depth)) for p in offset(inner, n, abs(depth) * 0.4)] if depth > 0 else \
            [sub(p, mul(n, depth)) for p in inner]
        k = len(pts)
        for i in range(k):
            j = (i + 1) % k
            self.face(part, [pts[i], pts[j], inner[j], inner[i]])
            self.face(part, [inner[i], inner[j], deep[j], deep[i]])
        self.face(floor_part or part, deep)

    # --- shapes

    def loft(self, part, rings, caps=(True, True), cap_parts=(None, None), side_parts=None, insets=None):
        """Joins rings of equal length (each running from u towards v about the loft's axis, as
        ring() makes them) by quads, and closes the ends. side_parts[(seg, side)] gives a quad
        another part; insets[(seg, side)] or insets["start"/"end"] = (margin, depth, floor_part)."""
        side_parts = side_parts or {}
        insets = insets or {}
        for s in range(len(rings) - 1):
            a, b = rings[s], rings[s + 1]
            for j in range(len(a)):
                k = (j + 1) % len(a)
                quad = [a[j], a[k], b[k], b[j]]
                p = side_parts.get((s, j), part)
                if (s, j) in insets:
                    self._inset(p, quad, insets[(s, j)])
                else:
                    self.face(p, quad)
        if caps[0]:
            self._cap(cap_parts[0] or part, list(reversed(rings[0])), insets.get("start"))
        if caps[1]:
            self._cap(cap_parts[1] or part, list(rings[-1]), insets.get("end"))

    def _cap(self, part, pts, inset):
        if inset:
            self._inset(part, pts, inset)
        else:
            self.face(part, pts)

    def _inset(self, part, pts, inset):
        margin, depth, floor_part = (tuple(inset) + (None,))[:3]
        m, t, mirrored = self._stack[-1]
        # Work in world space for the offsets, then emit with an identity placement.
        world = dedupe([add(apply(m, p), t) for p in pts])
        if mirrored:
            world.reverse()
        self._stack.append((((1, 0, 0), (0, 1, 0), (0, 0, 1)), (0.0, 0.0, 0.0), False))
        self.panel(part, world, (margin, depth), floor_part)
        self._stack.pop()

    def box(self, part, c, size, bevel=0.02, top=(1, 1), bottom=(1, 1), insets=None, face_parts=None,
            shift_top=(0, 0)):
        """A chamfered box at `c` of `size` (x, y, z); `top`/`bottom` scale its x and z at its top and
        bottom faces (a taper), `shift_top` moves the top face in x and z (a lean). Faces for insets
        and face_parts: "front" (+z), "right" (+x), "back", "left", "top", "bottom"."""
        hx, hy, hz = size[0] / 2.0, size[1] / 2.0, size[2] / 2.0
        # Glowing faces are unlit: a chamfer on them would only cost triangles.
        b = 0.0 if part == "glow" else min(bevel, hx * 0.9, hy * 0.9, hz * 0.9)

        def ring(y, fx, fz, shrink, dx=0.0, dz=0.0):
            ax, az = hx * fx - shrink, hz * fz - shrink
            ch = b - shrink
            pts = [(-(ax - ch), y, az), (ax - ch, y, az), (ax, y, az - ch), (ax, y, -(az - ch)),
                   (ax - ch, y, -az), (-(ax - ch), y, -az), (-ax, y, -(az - ch)), (-ax, y, az - ch)]
            return [(c[0] + p[0] + dx, c[1] + p[1], c[2] + p[2] + dz) for p in pts]

        def lerp(t):
            return (bottom[0] + (top[0] - bottom[0]) * t, bottom[1] + (top[1] - bottom[1]) * t)

        ys = [-hy, -hy + b, hy - b, hy]
        rings = []
        for i, y in enumerate(ys):
            t = (y + hy) / (2 * hy)
            fx, fz = lerp(t)
            rings.append(ring(y, fx, fz, b if i in (0, 3) else 0.0, shift_top[0] * t, shift_top[1] * t))
        sides = {"front": 0, "right": 2, "back": 4, "left": 6}
        ins, parts = {}, {}
        for name, spec in (insets or {}).items():
            ins[name if name in ("top", "bottom") else (1, sides[name])] = spec
        caps = [None, None]
        for name, p in (face_parts or {}).items():
            if name == "bottom":
                caps[0] = p
            elif name == "top":
                caps[1] = p
            else:
                parts[(1, sides[name])] = p
        if "bottom" in ins:
            ins["start"] = ins.pop("bottom")
        if "top" in ins:
            ins["end"] = ins.pop("top")
        self.loft(part, rings, cap_parts=tuple(caps), side_parts=parts, insets=ins)

    def prism(self, part, c, radius, height, axis="y", seg=8, bevel=0.0, end_radius=None, caps=(True, True),
              cap_parts=(None, None), turn=0.0):
        """A low-poly cylinder (or frustum when end_radius is given) centred at `c` along `axis`,
        with chamfered rims when `bevel` > 0."""
        a = axis_vec(axis)
        r1 = radius if end_radius is None else end_radius
        h = height / 2.0
        if bevel > 0 and part != "glow":
            b = min(bevel, h * 0.9, radius * 0.9, r1 * 0.9)
            prof = [(-h, radius - b), (-h + b, radius), (h - b, r1), (h, r1 - b)]
        else:
            prof = [(-h, radius), (h, r1)]
        self.lathe(part, c, prof, axis=a, seg=seg, caps=caps, cap_parts=cap_parts, turn=turn)

    def lathe(self, part, c, profile, axis="y", seg=8, caps=(True, True), cap_parts=(None, None),
              side_parts=None, turn=0.0):
        """Revolves a profile of (distance along axis, radius) points about `axis` through `c`."""
        a = axis_vec(axis)
        rings = [ring(add(c, mul(a, d)), r, a, seg, turn) for d, r in profile]
        self.loft(part, rings, caps=caps, cap_parts=cap_parts, side_parts=side_parts)

    def nozzle(self, part, glow_part, c, radius, end_radius, length, axis="-z", seg=8, lip=0.75, depth=None):
        """A thruster bell from `c` along `axis`: outer wall, a lip, and a glowing throat inside."""
        a = axis_vec(axis)
        d = depth if depth is not None else length * 0.6
        prof = [(0.0, radius), (length, end_radius), (length, end_radius * lip), (length - d, end_radius * lip * 0.8)]
        rings = [ring(add(c, mul(a, t)), r, a, seg) for t, r in prof]
        self.loft(part, rings, cap_parts=(None, glow_part))

    def extrude(self, part, c, outline, thickness, axis="x", bevel=0.0, face_part=None):
        """A convex outline of (a, b) points (a along the second, b along the third coordinate of
        the plane across `axis`: for "x" a is y and b is z) extruded `thickness` along `axis`."""
        a = axis_vec(axis)
        if isinstance(axis, str) and axis.lstrip("-") == "x":
            ea, eb = (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)
        elif isinstance(axis, str) and axis.lstrip("-") == "y":
            ea, eb = (0.0, 0.0, 1.0), (1.0, 0.0, 0.0)
        else:
            ea, eb = (1.0, 0.0, 0.0), (0.0, 1.0, 0.0)
        pts2 = list(outline)
        # Rings run from u towards v with cross(u, v) = axis: order the outline to match.
        area = sum(p[0] * q[1] - q[0] * p[1] for p, q in zip(pts2, pts2[1:] + pts2[:1]))
        if (area > 0) != (dot(cross(ea, eb), a) > 0):
            pts2.reverse()
        cx = sum(p[0] for p in pts2) / len(pts2)
        cy = sum(p[1] for p in pts2) / len(pts2)
        h = thickness / 2.0

        def ring_at(t, shrink):
            out = []
            for p in pts2:
                dx, dy = p[0] - cx, p[1] - cy
                dl = math.hypot(dx, dy)
                k = max(0.0, 1 - shrink / dl) if dl > EPS else 1.0
                q = (cx + dx * k, cy + dy * k)
                out.append(add(add(c, mul(a, t)), add(mul(ea, q[0]), mul(eb, q[1]))))
            return out
        if bevel > 0:
            b = min(bevel, h * 0.9)
            rings = [ring_at(-h, b), ring_at(-h + b, 0), ring_at(h - b, 0), ring_at(h, b)]
        else:
            rings = [ring_at(-h, 0), ring_at(h, 0)]
        self.loft(part, rings, cap_parts=(face_part, face_part))

    # --- output

    def triangles(self):
        return sum(len(v) for v in self.parts.values()) // 3

    def part_used(self, part):
        """Whether the file part ("paint" or "glow") has triangles."""
        if part == "paint":
            return any(self.parts[p] for p in PARTS[:3])
        return bool(self.parts[part])

    def to_json(self, tool_note):
        """The model file: "generated" first, then positions, normals, uvs and the parts of FILE_PARTS."""
        r = lambda v: round(v, 4) + 0.0  # noqa: E731 (no "-0.0" in the files)
        doc = {"generated": tool_note,
               "positions": [r(c) for p in self.positions for c in p],
               "normals": [r(c) for p in self.normals for c in p],
               "uvs": [r(c) for p in self.uvs for c in p],
               "parts": [{"name": "paint", "indices": self.parts["body"] + self.parts["trim"] + self.parts["accent"]},
                         {"name": "glow", "indices": self.parts["glow"]}]}
        return json.dumps(doc, separators=(",", ":")) + "\n"


def palette_png(colors):
    """A 4 x 1 RGB PNG of up to PALETTE_COLUMNS colours (0..1, sRGB) for the tones body, trim, accent."""
    import struct
    import zlib
    cols = (list(colors) + [[1, 1, 1]] * PALETTE_COLUMNS)[:PALETTE_COLUMNS]
    row = b"\x00" + bytes(int(round(max(0.0, min(1.0, c)) * 255)) for col in cols for c in col[:3])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", PALETTE_COLUMNS, 1, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row, 9)) + chunk(b"IEND", b""))


def ring(c, r, axis, seg, turn=0.0):
    """`seg` points on a circle of radius `r` about `axis` through `c`, from u towards v."""
    u, v = basis(axis)
    out = []
    for j in range(seg):
        t = 2 * math.pi * (j + 0.5 + turn) / seg
        out.append(add(c, add(mul(u, r * math.cos(t)), mul(v, r * math.sin(t)))))
    return out


def offset(pts, n, margin):
    """A convex polygon with normal `n` moved inwards by `margin` along every edge."""
    k = len(pts)
    c = centroid(pts)
    out = []
    for i in range(k):
        p, a, b = pts[i], pts[i - 1], pts[(i + 1) % k]
        n1 = norm(cross(n, sub(p, a)))
        n2 = norm(cross(n, sub(b, p)))
        if dot(n1, sub(c, p)) < 0:
            n1 = mul(n1, -1)
        if dot(n2, sub(c, p)) < 0:
            n2 = mul(n2, -1)
        d = 1 + dot(n1, n2)
        q = add(p, mul(add(n1, n2), margin / d)) if d > 1e-3 else p
        out.append(q)
    return out
