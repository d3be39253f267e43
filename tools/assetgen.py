"""Shared parts of the asset generators: writing (or checking) their output
files and walking the object trees they build."""
import argparse
import os
import sys


def find(obj, pred):
    """The first object of a tree (depth first, the root included) for which pred holds, or None."""
    if pred(obj):
        return obj
    for child in obj.get("children", []):
        found = find(child, pred)
        if found:
            return found
    return None


def run(description, default_out, files):
    """Command line of a generator: writes `files` (relative path -> text, a
    callable building that dict) under --out, or with --check reports the files
    on disk that differ and returns 1."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--out", default=default_out, help="output folder")
    ap.add_argument("--check", action="store_true", help="compare with the files on disk instead of writing")
    args = ap.parse_args()
    texts = files()
    stale = []
    for rel, text in texts.items():
        path = os.path.join(args.out, rel)
        if args.check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(rel)
            except OSError:
                stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    if args.check:
        if stale:
            print("out of date: " + ", ".join(stale), file=sys.stderr)
            return 1
        print("%d files up to date" % len(texts))
        return 0
    print("wrote %d files under %s" % (len(texts), os.path.normpath(args.out)))
    return 0


# UI pieces of generated scenes (the UI layer's components as JSON).


def rect(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "UIRect", "fields": {"anchorMin": list(amin), "anchorMax": list(amax or amin),
                                         "pivot": list(pivot), "anchoredPosition": list(pos),
                                         "sizeDelta": list(size)}}


def at(x, y, w, h):
    """Fixed-size element centred at (x, y) from the bottom-left of a 1280x720 parent."""
    return rect((0, 0), (0, 0), (x, y), (w, h))


def stretch(inset=0):
    return rect((0, 0), (1, 1), (0, 0), (-2 * inset, -2 * inset))


def call(target, component, handler, arg=None):
    b = {"target": target, "component": component, "handler": handler}
    if arg is not None:
        b["arg"] = arg
    return b
