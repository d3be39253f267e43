#!/usr/bin/env python3
"""Writes assets/scenes/Showcase.json: the engine's showcase scene.

A lit, shadowed ground with a few hundred boxes, a sky, a particle fountain and
a UI canvas with a button (that plays a sound and spins the tower), a text and
a fill bar. Run it again after changing it: the output is the same every time.

    python3 tools/make_showcase.py            # writes into assets/
    python3 tools/make_showcase.py --check    # fails when the file on disk differs
"""
import json
import math
import os
import sys

import assetgen

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def ui(name, rect, *components, children=None):
    obj = {"name": name, "layer": "UI", "components": [{"type": "UIRect", "fields": rect}, *components]}
    if children:
        obj["children"] = children
    return obj


def label(text, size, color=(1, 1, 1, 1)):
    return ui("Label", {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              {"type": "Text", "fields": {"text": text, "fontSize": size, "bold": True,
                                          "alignment": "MiddleCenter", "color": list(color)}})


def boxes():
    out = []
    palette = [[0.85, 0.35, 0.25, 1], [0.25, 0.55, 0.85, 1], [0.95, 0.75, 0.2, 1],
               [0.35, 0.75, 0.4, 1], [0.7, 0.4, 0.8, 1], [0.9, 0.9, 0.9, 1]]
    n = 0
    for ring in range(1, 7):
        radius = 4.0 + ring * 2.2
        count = 10 + ring * 8
        for i in range(count):
            a = 2 * math.pi * i / count
            height = 1 + ((i * 7 + ring * 3) % 4)
            for level in range(height if ring % 2 == 0 else 1):
                out.append({
                    "name": "Box%d" % n,
                    "position": [round(radius * math.sin(a), 3), 0.5 + level, round(radius * math.cos(a), 3)],
                    "rotation": [0, round(math.degrees(a), 2), 0],
                    "components": [{"type": "MeshRenderer",
                                    "fields": {"mesh": "Box", "color": palette[(i + ring + level) % len(palette)]}}],
                })
                n += 1
    return out


def scene():
    objects = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 14, -30], "rotation": [24, 0, 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 55, "farClipPlane": 300}},
                        {"type": "AudioListener"}]},
        {"name": "Sun", "rotation": [48, -30, 0],
         "components": [{"type": "Light", "fields": {"type": "Directional", "intensity": 1.1, "shadowStrength": 0.8}}]},
        {"name": "Environment",
         "components": [{"type": "RenderSettings", "fields": {"sky": "Day", "fog": True, "fogMode": "ExponentialSquared",
                                                              "fogColor": [0.7, 0.8, 0.9, 1], "fogDensity": 0.006}}]},
        {"name": "Ground", "position": [0, 0, 0], "scale": [12, 1, 12],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "Plane", "color": [0.3, 0.55, 0.3, 1]}}]},
        {"name": "Tower", "position": [0, 0, 0],
         "components": [{"type": "Spinner", "fields": {"degreesPerSecond": 20}}],
         "children": [
             {"name": "Core", "position": [0, 3, 0], "scale": [2, 6, 2],
              "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cylinder", "color": [0.2, 0.2, 0.25, 1],
                                                                  "emissionEnabled": True,
                                                                  "emission": [0.1, 0.3, 0.6, 1]}}]},
             {"name": "Fountain", "position": [0, 6.2, 0], "rotation": [-90, 0, 0],
              "components": [{"type": "ParticleSystem",
                              "fields": {"rateOverTime": 40, "startLifetime": 2, "startSpeed": 5, "startSize": 0.35,
                                         "shapeAngle": 18, "sizeOverLifetimeEnd": 0.2, "gravityModifier": 1,
                                         "startColor": [1, 0.8, 0.3, 1], "colorOverLifetimeEnd": [1, 0.2, 0.1, 0]}}]},
         ]},
    ] + boxes()
    objects.append({
        "name": "Canvas", "layer": "UI",
        "components": [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}}],
        "children": [
            ui("Title", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -16],
                         "sizeDelta": [0, 60]},
               {"type": "Text", "fields": {"text": "IRONCLASH ENGINE", "fontSize": 40, "bold": True,
                                           "alignment": "MiddleCenter", "color": [1, 0.85, 0.25, 1]}}),
            ui("EnergyBack", {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [24, 24],
                              "sizeDelta": [320, 28]},
               {"type": "Image", "fields": {"color": "#1b2633d8"}},
               children=[ui("Energy", {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-6, -6]},
                            {"type": "Image", "fields": {"color": "#31c45a", "fillMethod": "Horizontal",
                                                         "fillAmount": 0.65}})]),
            ui("SpinButton", {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-24, 24],
                              "sizeDelta": [220, 72]},
               {"type": "Image", "fields": {"color": "#3a7bd5"}},
               {"type": "Button", "fields": {"onClick": [
                   {"target": "Canvas/SpinButton", "component": "AudioSource", "handler": "Play"},
                   {"target": "Tower", "component": "Spinner", "handler": "Reverse"}]}},
               {"type": "AudioSource", "fields": {"clip": "sounds/click.wav", "playOnAwake": False, "spatialBlend": 0}},
               children=[label("SPIN", 30)]),
        ],
    })
    return {"name": "Showcase",
            "comment": "Generated by tools/make_showcase.py: lit shadowed ground, boxes, sky, particles and a UI canvas.",
            "objects": objects}


def main():
    return assetgen.run(__doc__.splitlines()[0], os.path.join(ROOT, "assets"),
                        lambda: {"scenes/Showcase.json": json.dumps(scene(), indent=1) + "\n"})


if __name__ == "__main__":
    sys.exit(main())
