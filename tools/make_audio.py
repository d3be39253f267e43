#!/usr/bin/env python3
"""Composes and renders the music and the action sound effects into assets/.

Music (assets/music/): a menu theme and two battle themes, each a seamless loop
of whole bars in two layers of the same length, "NAME.wav" (pads, chords and a
lead) and "NAME_intensity.wav" (drums and bass), which the music player starts
together and fades the second of in and out. A small step sequencer places
notes of synthesised instruments on a grid; a note that rings past the end of
the loop wraps round to its start, so the loop has no seam.

Effects (assets/sounds/): footsteps on hard ground, sand and snow, the hammer's
whoosh, impact, throw, pull and catch, the tornado, gunfire per weapon kind,
the rocket launch, explosions near and far, the bike's engine loop, the
transformation, a jet passing, the UI click and the win and lose stings.

Mono, 16-bit, 22050 Hz. Every random source has a fixed seed, so the files are
the same bytes on every run.

    python3 tools/make_audio.py            # writes into assets/
    python3 tools/make_audio.py --out DIR  # somewhere else
    python3 tools/make_audio.py --check    # fails when the files on disk differ
"""
import math
import os
import random
import struct
import sys

import assetgen

RATE = 22050
TAU = 2.0 * math.pi


def wav(samples, peak=0.9):
    """The bytes of a mono 16-bit WAV file, the loudest sample at `peak`."""
    m = max(abs(s) for s in samples) or 1.0
    g = peak / m * 32767
    frames = struct.pack("<%dh" % len(samples), *[int(round(s * g)) for s in samples])
    return assetgen.wav(frames, RATE)


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


def noise(n, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(xs, cutoff):
    """One-pole low-pass; cutoff in Hz (a number or a function of the sample index)."""
    out, y = [], 0.0
    fixed = not callable(cutoff)
    a = 1.0 - math.exp(-TAU * cutoff / RATE) if fixed else 0.0
    for i, x in enumerate(xs):
        if not fixed:
            a = 1.0 - math.exp(-TAU * cutoff(i) / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def highpass(xs, cutoff):
    lo = lowpass(xs, cutoff)
    return [x - l for x, l in zip(xs, lo)]


def fade_edges(xs, ms=3):
    n = min(int(RATE * ms / 1000), len(xs) // 2)
    xs = list(xs)
    for i in range(n):
        g = i / n
        xs[i] *= g
        xs[-1 - i] *= g
    return xs


def mix(*layers):
    n = max(len(x) for x in layers)
    out = [0.0] * n
    for x in layers:
        for i, v in enumerate(x):
            out[i] += v
    return out


# Instruments: each returns the samples of one note (frequency in Hz, length in seconds).


def _additive(freq, dur, partials, attack, decay, release=0.05, vibrato=0.0):
    n = int(dur * RATE) + int(release * RATE)
    held = int(dur * RATE)
    out = []
    w = TAU * freq / RATE
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) * math.exp(-t / decay) if decay else min(1.0, t / attack)
        if i > held:
            env *= max(0.0, 1.0 - (i - held) / (release * RATE))
        ph = w * i + (vibrato * math.sin(TAU * 5.0 * t) if vibrato else 0.0)
        out.append(env * sum(a * math.sin(k * ph) for k, a in partials))
    return out


def pad(freq, dur):
    # Two slightly detuned soft saws.
    parts = [(1, 1.0), (2, 0.45), (3, 0.25), (4, 0.12)]
    a = _additive(freq, dur, parts, 0.25, 0, 0.4)
    b = _additive(freq * 1.006, dur, parts, 0.3, 0, 0.4)
    return [(x + y) * 0.5 for x, y in zip(a, b)]


def lead(freq, dur):
    return _additive(freq, dur, [(1, 1.0), (3, 0.3), (5, 0.12)], 0.01, 0.45, 0.08, vibrato=0.15)


def pluck(freq, dur):
    return _additive(freq, dur, [(1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15)], 0.003, 0.18, 0.05)


def bass(freq, dur):
    return _additive(freq, dur, [(1, 1.0), (2, 0.35), (3, 0.1)], 0.005, 0.5, 0.04)


def kick(_freq=0, _dur=0):
    n = int(0.3 * RATE)
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 45 + 110 * math.exp(-t / 0.03)
        ph += TAU * f / RATE
        out.append(math.sin(ph) * math.exp(-t / 0.12))
    return out


def snare(_freq=0, _dur=0):
    n = int(0.22 * RATE)
    ns = highpass(noise(n, 71), 900)
    return [(ns[i] * 0.9 + 0.4 * math.sin(TAU * 190 * i / RATE)) * math.exp(-i / (RATE * 0.06)) for i in range(n)]


def hat(_freq=0, _dur=0):
    n = int(0.06 * RATE)
    ns = highpass(noise(n, 83), 6000)
    return [ns[i] * math.exp(-i / (RATE * 0.015)) for i in range(n)]


def tom(freq, _dur=0):
    n = int(0.35 * RATE)
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        ph += TAU * freq * (1 + 0.5 * math.exp(-t / 0.04)) / RATE
        out.append(math.sin(ph) * math.exp(-t / 0.15))
    return out


class Track:
    """A loop of `beats` beats at `bpm`; notes added on a grid of beats wrap round its end."""

    def __init__(self, bpm, beats):
        self.beat = RATE * 60 // bpm
        assert self.beat * bpm == RATE * 60, "a beat must be a whole number of samples"
        self.length = self.beat * beats
        self.buf = [0.0] * self.length
        self.cache = {}

    def note(self, instrument, beat, pitch, beats=1.0, gain=1.0):
        key = (instrument.__name__, pitch, beats)
        if key not in self.cache:
            self.cache[key] = instrument(midi(pitch) if pitch else 0, beats * self.beat / RATE)
        start = int(round(beat * self.beat))
        buf, n = self.buf, self.length
        for i, v in enumerate(self.cache[key]):
            buf[(start + i) % n] += v * gain


def chord_tones(root, minor=True):
    return [root, root + (3 if minor else 4), root + 7]


def compose(bpm, bars, chords, melody, drums, seed, arp=True, bass_octave=-24):
    """The two layers of one theme: chords (root per bar, minor or major),
    melody (bar, beat, pitch, beats), a drum pattern per bar (16 steps per bar:
    'k' kick, 's' snare, 'h' hat, 't' tom, '.' rest)."""
    rng = random.Random(seed)
    calm = Track(bpm, bars * 4)
    drive = Track(bpm, bars * 4)
    for bar in range(bars):
        root, minor = chords[bar % len(chords)]
        tones = chord_tones(root, minor)
        for p in tones:
            calm.note(pad, bar * 4, p, 4, 0.22)
        if arp:
            seq = tones + [tones[1] + 12]
            for step in range(8):
                calm.note(pluck, bar * 4 + step * 0.5, seq[step % 4] + 12, 0.5, 0.16)
        pattern = drums[bar % len(drums)]
        for step, ch in enumerate(pattern):
            at = bar * 4 + step / 4.0
            if ch == "k":
                drive.note(kick, at, 0, 0.5, 0.9)
            elif ch == "s":
                drive.note(snare, at, 0, 0.5, 0.5)
            elif ch == "h":
                drive.note(hat, at, 0, 0.25, 0.25 + 0.1 * rng.random())
            elif ch == "t":
                drive.note(tom, at, root - 12, 0.5, 0.5)
        for step in range(8):
            if step % 2 == 0 or rng.random() < 0.5:
                drive.note(bass, bar * 4 + step * 0.5, root + bass_octave + (12 if step == 7 else 0), 0.5, 0.45)
    for bar, beat, pitch, beats in melody:
        calm.note(lead, bar * 4 + beat, pitch, beats, 0.3)
    return calm.buf, drive.buf


def menu_theme():
    # 90 bpm, 8 bars (21.3 s): a calm minor progression with a slow lead.
    chords = [(57, True), (53, False), (48, False), (55, False)]  # Am F C G
    melody = [(0, 0, 76, 2), (0, 2, 74, 2), (1, 0, 72, 3), (2, 0, 67, 2), (2, 2, 72, 2), (3, 0, 71, 4),
              (4, 0, 76, 2), (4, 2, 79, 2), (5, 0, 77, 3), (6, 0, 76, 2), (6, 2, 74, 2), (7, 0, 71, 4)]
    drums = ["k.......k.......", "k.......k...h..."]
    return compose(90, 8, chords, melody, drums, 101, arp=True)


def battle_city():
    # 126 bpm, 12 bars (22.9 s): driving minor riff.
    chords = [(52, True), (52, True), (48, False), (50, False), (45, True), (47, False)]  # Em Em C D Am B
    melody = []
    riff = [64, 67, 71, 69, 67, 64, 62, 64]
    for bar in range(0, 12, 2):
        for i, p in enumerate(riff):
            melody.append((bar + i // 4, (i % 4), p + (12 if bar >= 6 else 0), 0.9))
    drums = ["k.h.s.h.k.khs.h.", "k.h.s.h.k.h.s.ht"]
    return compose(126, 12, chords, melody, drums, 202)


def battle_open():
    # 140 bpm, 12 bars (20.6 s): open-field theme in D minor with toms.
    chords = [(50, True), (46, False), (53, False), (48, False)]  # Dm Bb F C
    melody = []
    phrase = [(0, 74, 1.5), (1.5, 72, 0.5), (2, 69, 2), (4, 70, 1), (5, 69, 1), (6, 65, 2)]
    for bar in range(0, 12, 2):
        for beat, p, beats in phrase:
            melody.append((bar + int(beat // 4), beat % 4, p + (5 if bar in (4, 10) else 0), beats))
    drums = ["k..hs..hk.khs..t", "k..hs..hk..hs.tt"]
    return compose(140, 12, chords, melody, drums, 303)


# Effects.


def envelope(n, attack, decay):
    return [min(1.0, (i / RATE) / attack) * math.exp(-(i / RATE) / decay) for i in range(n)]


def footstep(seed, cutoff, body, decay, grit):
    n = int(0.16 * RATE)
    ns = lowpass(noise(n, seed), cutoff)
    gr = highpass(noise(n, seed + 1), 3000)
    out = []
    for i in range(n):
        t = i / RATE
        thump = math.sin(TAU * body * t) * math.exp(-t / 0.025)
        out.append(ns[i] * math.exp(-t / decay) * 2 + thump * 0.6 + gr[i] * grit * math.exp(-t / 0.05))
    return fade_edges(out)


def step_hard():
    return footstep(5, 2500, 95, 0.02, 0.15)


def step_sand():
    return footstep(7, 900, 70, 0.05, 0.5)


def step_snow():
    # A crunch: clusters of short grains.
    n = int(0.2 * RATE)
    rng = random.Random(9)
    ns = noise(n, 10)
    out = []
    for i in range(n):
        t = i / RATE
        grain = 1.0 if rng.random() < 0.3 else 0.2
        out.append(ns[i] * grain * math.exp(-t / 0.06) + math.sin(TAU * 60 * t) * 0.3 * math.exp(-t / 0.03))
    return fade_edges(lowpass(out, 3500))


def whoosh_shape(n, seed, lo, hi):
    ns = noise(n, seed)
    return lowpass(ns, lambda i: lo + hi * math.sin(math.pi * i / n) ** 2)


def hammer_whoosh():
    n = int(0.35 * RATE)
    s = whoosh_shape(n, 13, 300, 2500)
    return fade_edges([s[i] * math.sin(math.pi * i / n) ** 2 for i in range(n)])


def hammer_impact():
    n = int(0.5 * RATE)
    ns = lowpass(noise(n, 17), 4000)
    out = []
    for i in range(n):
        t = i / RATE
        thump = math.sin(TAU * (70 + 90 * math.exp(-t / 0.02)) * t) * math.exp(-t / 0.12)
        ring = sum(math.sin(TAU * f * t) / k for k, f in enumerate((820, 1310, 1975), 1)) * math.exp(-t / 0.15) * 0.3
        out.append(thump + ns[i] * math.exp(-t / 0.02) * 2 + ring)
    return fade_edges(out)


def hammer_throw():
    # A rising spin: whoosh pulses faster and higher.
    n = int(0.6 * RATE)
    s = whoosh_shape(n, 19, 400, 2000)
    out = []
    ph = 0.0
    for i in range(n):
        t = i / RATE
        ph += TAU * (6 + 14 * t) / RATE
        out.append(s[i] * (0.4 + 0.6 * abs(math.sin(ph))) * min(1.0, t / 0.05) * math.exp(-t / 0.4))
    return fade_edges(out)


def hammer_pull():
    # A magnetic hum that rises in pitch.
    n = int(0.8 * RATE)
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        ph += TAU * (110 + 220 * t) / RATE
        env = min(1.0, t / 0.1) * min(1.0, (0.8 - t) / 0.1)
        out.append(env * (math.sin(ph) + 0.4 * math.sin(2 * ph) + 0.2 * math.sin(5 * ph)) * (0.8 + 0.2 * math.sin(TAU * 12 * t)))
    return fade_edges(out)


def hammer_catch():
    n = int(0.25 * RATE)
    ns = lowpass(noise(n, 23), 2000)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(math.sin(TAU * 150 * t) * math.exp(-t / 0.04) + ns[i] * math.exp(-t / 0.015) * 1.5
                   + math.sin(TAU * 1200 * t) * 0.2 * math.exp(-t / 0.05))
    return fade_edges(out)


def tornado():
    # A 2 s loop of swirling wind: its modulations repeat a whole number of times in 2 s.
    n = 2 * RATE
    ns = noise(n, 29)
    s = lowpass(ns, lambda i: 500 + 700 * (0.5 + 0.5 * math.sin(TAU * 1.5 * i / RATE)))
    out = [s[i] * (0.6 + 0.4 * math.sin(TAU * 3 * i / RATE)) for i in range(n)]
    # Settle the filter's start by crossfading the first 0.1 s from the end.
    k = int(0.1 * RATE)
    for i in range(k):
        g = i / k
        out[i] = out[i] * g + out[n - k + i] * (1 - g)
    return out[: n - k]


def gunshot(seed, dur, body, cutoff, tail):
    n = int(dur * RATE)
    ns = lowpass(noise(n, seed), cutoff)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(ns[i] * math.exp(-t / tail) * 2 + math.sin(TAU * body * t) * math.exp(-t / 0.03))
    return fade_edges(out, 2)


def gun_rifle():
    return gunshot(31, 0.3, 120, 5000, 0.05)


def gun_minigun():
    return gunshot(33, 0.12, 180, 6000, 0.02)


def gun_cannon():
    return gunshot(35, 0.6, 60, 2200, 0.12)


def rocket_launch():
    n = int(1.0 * RATE)
    ns = noise(n, 37)
    s = lowpass(ns, lambda i: 600 + 3000 * math.exp(-i / (RATE * 0.3)))
    out = []
    for i in range(n):
        t = i / RATE
        out.append(s[i] * min(1.0, t / 0.02) * math.exp(-t / 0.45) * 2
                   + math.sin(TAU * 90 * t) * math.exp(-t / 0.05))
    return fade_edges(out)


def explosion(seed, dur, cutoff, attack, decay, rumble):
    n = int(dur * RATE)
    ns = lowpass(noise(n, seed), lambda i: cutoff * math.exp(-i / (RATE * 0.3)) + 120)
    out = []
    for i in range(n):
        t = i / RATE
        env = (1 - math.exp(-t / attack)) * math.exp(-t / decay)
        out.append(ns[i] * env * 4 + math.sin(TAU * 40 * t + 3 * math.sin(TAU * 6 * t)) * math.exp(-t / 0.6) * rumble)
    return fade_edges(out)


def explosion_near():
    return explosion(41, 1.6, 4500, 0.002, 0.4, 0.6)


def explosion_far():
    # Muffled and softer at its start: the air takes the highs.
    return explosion(43, 2.0, 700, 0.03, 0.6, 0.9)


def bike_engine():
    # A 1 s loop of a two-cylinder engine at idle-to-cruise; the bike raises its pitch with speed.
    n = RATE
    out = []
    ns = lowpass(noise(n, 47), 1500)
    for i in range(n):
        t = i / RATE
        fire = (0.5 + 0.5 * math.sin(TAU * 30 * t)) ** 4  # 30 firings a second
        tone = math.sin(TAU * 60 * t) + 0.5 * math.sin(TAU * 120 * t) + 0.25 * math.sin(TAU * 180 * t)
        out.append(tone * (0.4 + 0.6 * fire) + ns[i] * fire * 1.5)
    k = int(0.05 * RATE)
    for i in range(k):  # the noise's filter settles: blend its start with its end
        g = i / k
        out[i] = out[i] * g + out[n - k + i] * (1 - g)
    return out


def transform():
    # Servo whirrs and clanks climbing over a second.
    n = int(1.3 * RATE)
    out, ph = [], 0.0
    clank_at = [0.15, 0.5, 0.8, 1.1]
    ns = lowpass(noise(n, 53), 3000)
    for i in range(n):
        t = i / RATE
        ph += TAU * (200 + 500 * t + 60 * math.sin(TAU * 7 * t)) / RATE
        s = (math.sin(ph) + 0.3 * math.sin(3 * ph)) * 0.35 * min(1.0, t / 0.05) * min(1.0, (1.3 - t) / 0.2)
        for c in clank_at:
            if t >= c:
                d = t - c
                s += (math.sin(TAU * 900 * d) * 0.5 + ns[i]) * math.exp(-d / 0.03)
        out.append(s)
    return fade_edges(out)


def jet_pass():
    # A roar that swells and falls in pitch as it passes (a Doppler sweep).
    n = int(3.0 * RATE)
    ns = noise(n, 59)
    s = lowpass(ns, lambda i: 500 + 2500 * math.exp(-((i / RATE - 1.3) / 0.5) ** 2))
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        env = math.exp(-((t - 1.3) / 0.7) ** 2)
        f = 520 - 260 / (1 + math.exp(-(t - 1.3) * 5))
        ph += TAU * f / RATE
        out.append((s[i] * 2 + 0.3 * math.sin(ph)) * env)
    return fade_edges(out)


def ui_click():
    n = int(0.04 * RATE)
    return fade_edges([math.sin(TAU * 1500 * i / RATE) * math.exp(-i / (RATE * 0.008))
                       + 0.4 * math.sin(TAU * 3000 * i / RATE) * math.exp(-i / (RATE * 0.004)) for i in range(n)], 1)


def sting(notes, step):
    n = int((len(notes) * step + 1.0) * RATE)
    out = [0.0] * n
    for k, p in enumerate(notes):
        start = int(k * step * RATE)
        for i, v in enumerate(pluck(midi(p), 0.8 if k == len(notes) - 1 else step)):
            if start + i < n:
                out[start + i] += v
    return fade_edges(out)


def sting_win():
    return sting([60, 64, 67, 72, 76], 0.12)


def sting_lose():
    return sting([67, 63, 60, 55], 0.22)


EFFECTS = [step_hard, step_sand, step_snow, hammer_whoosh, hammer_impact, hammer_throw, hammer_pull, hammer_catch,
           tornado, gun_rifle, gun_minigun, gun_cannon, rocket_launch, explosion_near, explosion_far, bike_engine,
           transform, jet_pass, ui_click, sting_win, sting_lose]
THEMES = {"menu": menu_theme, "battle_city": battle_city, "battle_open": battle_open}


def files():
    out = {}
    for name, make in THEMES.items():
        calm, drive = make()
        out["music/%s.wav" % name] = wav(calm, 0.7)
        out["music/%s_intensity.wav" % name] = wav(drive, 0.7)
    for make in EFFECTS:
        out["sounds/%s.wav" % make.__name__] = wav(make())
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    return assetgen.run(__doc__.splitlines()[0], os.path.join(here, "..", "assets"), files)


if __name__ == "__main__":
    sys.exit(main())
