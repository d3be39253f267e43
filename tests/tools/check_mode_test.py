#!/usr/bin/env python3
"""The generators' --check mode, on their own output in a scratch folder: it passes on
what the generator just wrote, fails naming the file once one is changed or removed, and
every JSON object file a generator writes names that generator in its first key."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

TOOLS_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
TOOLS = ["animgen", "make_bike_assets", "make_flight_scene", "make_frontend_scenes", "make_gameplay_scenes",
         "make_models",
         "make_player_assets", "make_range_scene", "make_showcase", "make_sounds"]


def run(tool, *args):
    p = subprocess.run([sys.executable, os.path.join(TOOLS_DIR, tool + ".py"), *args],
                       capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr


def main():
    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    for tool in TOOLS:
        out = tempfile.mkdtemp(prefix="ic_gen_")
        try:
            code, text = run(tool, "--out", out)
            expect(code == 0, "%s: writing failed: %s" % (tool, text))
            files = sorted(os.path.relpath(os.path.join(d, f), out) for d, _, fs in os.walk(out) for f in fs)
            expect(files, "%s wrote nothing" % tool)
            for rel in files:
                if not rel.endswith(".json"):
                    continue
                with open(os.path.join(out, rel)) as f:
                    doc = json.load(f)
                if isinstance(doc, dict):
                    first = next(iter(doc), None)
                    expect(first == "generated" and doc["generated"].startswith("tools/%s.py" % tool),
                           "%s: %s does not start with \"generated\" naming the tool (first key %r)" % (tool, rel, first))
            code, text = run(tool, "--check", "--out", out)
            expect(code == 0, "%s --check fails on its own output: %s" % (tool, text))
            if not files:
                continue
            changed, removed = files[len(files) // 2], files[-1]
            with open(os.path.join(out, changed), "ab") as f:
                f.write(b" ")
            code, text = run(tool, "--check", "--out", out)
            expect(code == 1 and changed in text.splitlines()[0] if text else False,
                   "%s --check on a changed %s: exit %d, %r" % (tool, changed, code, text[:300]))
            os.remove(os.path.join(out, changed))
            code, text = run(tool, "--check", "--out", out)
            expect(code == 1 and changed in text, "%s --check on a missing %s: exit %d, %r" % (tool, changed, code, text[:300]))
            if removed != changed:
                os.remove(os.path.join(out, removed))
                code, text = run(tool, "--check", "--out", out)
                expect(code == 1 and changed in text and removed in text,
                       "%s --check does not list every stale file: %r" % (tool, text[:300]))
        finally:
            shutil.rmtree(out, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("check mode of %d generators: ok" % len(TOOLS))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
