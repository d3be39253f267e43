#!/usr/bin/env python3
"""Synthesises the placeholder sound effects into assets/sounds/.

Mono, 16-bit, 22050 Hz WAV files. The output is the same on every run (fixed
random seeds), so regenerating does not change the files.

    python3 tools/make_sounds.py            # writes into assets/sounds/
    python3 tools/make_sounds.py --out DIR  # somewhere else
    python3 tools/make_sounds.py --check    # fails when the files on disk differ
"""
import math
import os
import random
import struct
import sys

import assetgen

RATE = 22050


def clamp(x):
    return max(-1.0, min(1.0, x))


def wav(samples):
    """The bytes of a mono 16-bit WAV file."""
    frames = b"".join(struct.pack("<h", int(round(clamp(s) * 32767))) for s in samples)
    return assetgen.wav(frames, RATE)


def noise(n, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(xs, cutoff):
    """One-pole low-pass filter; cutoff in Hz (a float or a per-sample list)."""
    out, y = [], 0.0
    for i, x in enumerate(xs):
        c = cutoff[i] if isinstance(cutoff, list) else cutoff
        a = 1.0 - math.exp(-2.0 * math.pi * c / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def normalise(xs, peak=0.9):
    m = max(abs(x) for x in xs) or 1.0
    return [x * peak / m for x in xs]


def fade_edges(xs, ms=3):
    n = int(RATE * ms / 1000)
    xs = list(xs)
    for i in range(min(n, len(xs))):
        g = i / n
        xs[i] *= g
        xs[-1 - i] *= g
    return xs


def loop_crossfade(xs, n):
    """Makes the end flow into the start: the last n samples fade into the first n."""
    body = xs[n:-n] if len(xs) > 3 * n else xs
    head, tail = xs[:n], xs[-n:]
    joint = [tail[i] * (1 - i / n) + head[i] * (i / n) for i in range(n)]
    return joint + body


def click():
    n = int(RATE * 0.03)
    return fade_edges([math.sin(2 * math.pi * 2000 * i / RATE) * math.exp(-i / (RATE * 0.006)) * 0.8 for i in range(n)], 1)


def hit():
    n = int(RATE * 0.18)
    ns = lowpass(noise(n, 11), 3000)
    out = []
    for i in range(n):
        t = i / RATE
        thump = math.sin(2 * math.pi * (140 - 200 * t) * t) * math.exp(-t / 0.05)
        crack = ns[i] * math.exp(-t / 0.015) * 3
        out.append(thump + crack)
    return fade_edges(normalise(out))


def explosion():
    n = int(RATE * 1.2)
    cut = [3000 * math.exp(-i / (RATE * 0.25)) + 150 for i in range(n)]
    ns = lowpass(noise(n, 23), cut)
    out = []
    for i in range(n):
        t = i / RATE
        env = (1 - math.exp(-t / 0.004)) * math.exp(-t / 0.35)
        rumble = math.sin(2 * math.pi * 45 * t + 3 * math.sin(2 * math.pi * 7 * t)) * math.exp(-t / 0.5) * 0.4
        out.append(ns[i] * env * 4 + rumble)
    return fade_edges(normalise(out, 0.95))


def robot_move():
    # A servo whine with a regular stepping pulse; every component repeats a
    # whole number of times in 1 s, so the clip loops without a seam.
    n = RATE
    out = []
    for i in range(n):
        t = i / RATE
        whine = sum(math.sin(2 * math.pi * f * t) / k for k, f in enumerate((180, 360, 540, 900), 1))
        step = 0.55 + 0.45 * math.sin(2 * math.pi * 4 * t) ** 2
        out.append(whine * step * 0.35)
    return normalise(out, 0.7)


def engine_loop():
    n = RATE
    ns = lowpass(noise(n + 2205, 37), 1800)
    out = []
    for i in range(n + 2205):
        t = i / RATE
        tone = 0.5 * math.sin(2 * math.pi * 110 * t) + 0.25 * math.sin(2 * math.pi * 220 * t)
        out.append(ns[i] * 2.5 + tone)
    return normalise(loop_crossfade(out, 2205), 0.7)


def whoosh():
    n = int(RATE * 0.6)
    cut = [400 + 2600 * math.sin(math.pi * i / n) ** 2 for i in range(n)]
    ns = lowpass(noise(n, 41), cut)
    out = [ns[i] * math.sin(math.pi * i / n) ** 2 for i in range(n)]
    return fade_edges(normalise(out, 0.8))


def door():
    n = int(RATE * 0.9)
    ns = lowpass(noise(n, 53), 600)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.08) * min(1.0, (0.9 - t) / 0.2)
        hum = math.sin(2 * math.pi * 70 * t) * 0.3 + math.sin(2 * math.pi * 140 * t) * 0.15
        out.append((ns[i] * 3 + hum) * env)
    return fade_edges(normalise(out, 0.8))


SOUNDS = {
    "click.wav": click,
    "hit.wav": hit,
    "explosion.wav": explosion,
    "robot_move.wav": robot_move,
    "engine_loop.wav": engine_loop,
    "whoosh.wav": whoosh,
    "door.wav": door,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    return assetgen.run(__doc__.splitlines()[0], os.path.join(here, "..", "assets", "sounds"),
                        lambda: {name: wav(make()) for name, make in SOUNDS.items()})


if __name__ == "__main__":
    sys.exit(main())
