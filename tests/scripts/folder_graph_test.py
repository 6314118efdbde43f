#!/usr/bin/env python3
"""Checks scripts/folder_graph.py on small made-up trees: a tree whose folders include each
other in a ring is refused with the ring named, a tree on floors passes with its floors
printed, and an include of a folder's own files or of the engine does not count."""
import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "folder_graph.py")


def tree(files):
    root = tempfile.mkdtemp(prefix="folder_graph_")
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write("// test file\n" + "".join(f'#include "{i}"\n' for i in includes))
    return root


def run(root):
    p = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return p.returncode, p.stdout


def expect(cond, what, out):
    if not cond:
        print(f"FAILED: {what}\n{out}")
        sys.exit(1)


# A ring through three folders, ui/race among them.
code, out = run(tree({
    "game/car/car.h": ["game/road/road.h"],
    "game/road/road.h": ["game/ui/race/hud.h"],
    "game/ui/race/hud.h": ["game/car/car.h"],
    "game/data/date.h": [],
}))
expect(code == 1, "a ring exits 1", out)
expect("CIRCLE: game/car -> game/road -> game/ui/race -> game/car" in out, "the ring is named", out)
expect("game/ui/race/hud.h includes game/car/car.h" in out, "each edge of the ring names a file", out)

# Floors: shared at the bottom, two subsystems, the scenes on top; includes inside a
# folder and of the engine are not edges.
code, out = run(tree({
    "game/shared/state.h": ["engine/core/math.h"],
    "game/car/car.h": ["game/shared/state.h", "game/car/parts.h"],
    "game/car/parts.h": [],
    "game/road/road.cpp": ["game/car/car.h", "game/shared/state.h"],
    "game/scenes/scenes.cpp": ["game/road/road.cpp", "game/car/car.h"],
}))
expect(code == 0, "floors pass", out)
expect("No circle." in out, "the verdict is printed", out)
expect("3: game/scenes" in out and "2: game/road" in out and "1: game/car" in out and "0: game/shared" in out,
       "each folder stands one floor above the highest it includes", out)

# No game/ folder: a usage error, not a pass.
code, out = run(tempfile.mkdtemp(prefix="folder_graph_empty_"))
expect(code == 2, "a tree without game/ exits 2", out)
print("folder_graph_test: ok")
