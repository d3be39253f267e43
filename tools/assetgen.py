"""Shared parts of the asset generators: writing (or checking) their output
files and walking the object trees they build."""
import argparse
import io
import json
import os
import sys
import wave


def find(obj, pred):
    """The first object of a tree (depth first, the root included) for which pred holds, or None."""
    if pred(obj):
        return obj
    for child in obj.get("children", []):
        found = find(child, pred)
        if found:
            return found
    return None


def tool_name():
    """The generator being run, as "tools/NAME.py"."""
    main = sys.modules.get("__main__")
    return "tools/" + os.path.basename(getattr(main, "__file__", "") or "generator.py")


def generated_note(tool=None):
    """The first key of every JSON file a generator writes: which tool wrote it."""
    return "%s: edit the tool, not this file" % (tool or tool_name())


def stamp(rel, text, tool):
    """A JSON object file's text with the "generated" key first (other files as they are)."""
    if not rel.endswith(".json") or not isinstance(text, str):
        return text
    doc = json.loads(text)
    if not isinstance(doc, dict):
        return text
    indent = 2 if text.startswith("{\n  \"") else 1
    doc = dict([("generated", generated_note(tool))] + [(k, v) for k, v in doc.items() if k != "generated"])
    return json.dumps(doc, indent=indent) + "\n"


def wav(frames, rate):
    """The bytes of a mono 16-bit WAV file holding `frames`, its samples packed little-endian."""
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)
    return out.getvalue()


def run(description, default_out, files):
    """Command line of a generator: writes `files` (relative path -> text or
    bytes, a callable building that dict) under --out, every JSON object file
    with a "generated" key naming the tool first; or with --check compares
    them with the files there and fails (exit code 1) naming the first file
    that differs, as a test of CTest does for every generator."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--out", default=default_out, help="output folder")
    ap.add_argument("--check", action="store_true", help="compare with the files on disk instead of writing")
    args = ap.parse_args()
    tool = tool_name()
    texts = {rel: stamp(rel, text, tool) for rel, text in files().items()}
    stale = []
    for rel, text in texts.items():
        path = os.path.join(args.out, rel)
        data = text if isinstance(text, bytes) else text.encode("utf-8")
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(rel)
            except OSError:
                stale.append(rel + " (missing)")
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if args.check:
        if stale:
            print("%s: %s differs from what the tool writes (%d of %d files out of date); run python3 %s"
                  % (tool, os.path.relpath(os.path.join(args.out, stale[0])), len(stale), len(texts), tool), file=sys.stderr)
            if len(stale) > 1:
                print("also out of date: " + ", ".join(stale[1:]), file=sys.stderr)
            return 1
        print("%s: %d files up to date" % (tool, len(texts)))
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
