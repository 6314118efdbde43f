#!/usr/bin/env python3
"""Prints the folder-level include graph of game/ and its floors.

A folder is the first two parts of a path under game/ (game/car, game/road, ...), or the
first three under game/ui (game/ui/race, game/ui/hall). Files directly in game/ form the
folder "game". An edge A -> B means a file in A includes "game/B/...". The graph must have
no circle: the script names one and exits 1 when it finds it, so the test that runs it
keeps the floors from folding back into each other.

Usage: folder_graph.py [REPO_ROOT]   (default: the repository this script lives in)
"""
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"(game/[^"]+)"', re.M)


def folder_of(path):
    parts = path.split("/")
    if len(parts) <= 2:
        return "game"
    if parts[1] == "ui" and len(parts) > 3:
        return "/".join(parts[:3])
    return "/".join(parts[:2])


def read_graph(root):
    edges = defaultdict(lambda: defaultdict(list))  # from -> to -> [files]
    folders = set()
    for dirpath, _, files in os.walk(os.path.join(root, "game")):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            src = folder_of(rel)
            folders.add(src)
            with open(full, encoding="utf-8") as f:
                text = f.read()
            for inc in INCLUDE.findall(text):
                dst = folder_of(inc)
                if dst != src:
                    edges[src][dst].append(f"{rel} includes {inc}")
    for src in list(edges):
        folders.update(edges[src])
    return folders, edges


def find_circle(folders, edges):
    """Returns one circle as a list of folders (first == last), or None."""
    WHITE, GREY, BLACK = 0, 1, 2
    colour = {f: WHITE for f in folders}
    stack = []

    def visit(node):
        colour[node] = GREY
        stack.append(node)
        for nxt in sorted(edges.get(node, {})):
            if colour[nxt] == GREY:
                return stack[stack.index(nxt):] + [nxt]
            if colour[nxt] == WHITE:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        colour[node] = BLACK
        return None

    for f in sorted(folders):
        if colour[f] == WHITE:
            found = visit(f)
            if found:
                return found
    return None


def floors(folders, edges):
    """Floor 0 includes nothing of game/; every other folder stands one floor above the
    highest folder it includes."""
    level = {}

    def height(node):
        if node not in level:
            level[node] = 0  # guards against a circle; only called on a circle-free graph
            level[node] = max((height(d) + 1 for d in edges.get(node, {})), default=0)
        return level[node]

    for f in folders:
        height(f)
    by_floor = defaultdict(list)
    for f, lv in level.items():
        by_floor[lv].append(f)
    return by_floor


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if not os.path.isdir(os.path.join(root, "game")):
        print(f"folder_graph: no game/ folder under {root}", file=sys.stderr)
        return 2
    folders, edges = read_graph(root)
    print("Folder include graph of game/ (folder -> folders it includes):")
    for f in sorted(folders):
        deps = sorted(edges.get(f, {}))
        print(f"  {f:16} -> {', '.join(deps) if deps else '(nothing)'}")
    circle = find_circle(folders, edges)
    if circle:
        print("\nCIRCLE: " + " -> ".join(circle))
        for a, b in zip(circle, circle[1:]):
            print(f"  {a} -> {b}: {edges[a][b][0]}" + (f" (+{len(edges[a][b]) - 1} more)" if len(edges[a][b]) > 1 else ""))
        return 1
    print("\nFloors (each folder includes only folders on lower floors):")
    by_floor = floors(folders, edges)
    for lv in sorted(by_floor, reverse=True):
        print(f"  {lv}: {', '.join(sorted(by_floor[lv]))}")
    print("\nNo circle.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
