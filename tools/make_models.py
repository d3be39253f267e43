#!/usr/bin/env python3
"""Writes the game's hard-surface models (assets/models/robot/, enemy/,
aircraft/, bike/): low-poly, flat-shaded pieces with chamfered edges, inset
panels and armour plates, each in a painted part (its body, trim and accent
tones from a palette texture, also written here under models/palettes/) and
a glowing part (tools/model_library.py builds them with tools/meshkit.py).

    python3 tools/make_models.py            # writes into assets/
    python3 tools/make_models.py --out DIR  # somewhere else
    python3 tools/make_models.py --check    # fails when the files on disk differ
    python3 tools/make_models.py --stats    # triangles per model

Only the Python standard library is used.
"""
import os
import sys

import assetgen
import meshkit
import model_library

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def files():
    note = assetgen.generated_note()
    # Bytes: the compact text as it is (the files are read by the game, not by people).
    out = {model_library.asset(p): model_library.build(p).to_json(note).encode("utf-8")
           for p in sorted(model_library.MODELS)}
    for name, colors in sorted(model_library.PALETTES.items()):
        out[model_library.palette(name)] = meshkit.palette_png(colors)
    return out


def main():
    if "--stats" in sys.argv:
        for p in sorted(model_library.MODELS):
            m = model_library.build(p)
            print("%-32s %5d triangles %s" % (p, m.triangles(),
                                               " ".join("%s %d" % (k, len(v) // 3) for k, v in m.parts.items() if v)))
        return 0
    return assetgen.run(__doc__.split("\n")[0], ROOT, files)


if __name__ == "__main__":
    sys.exit(main())
