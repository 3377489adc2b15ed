#!/usr/bin/env python3
"""Checks the include graph of src/: no include from a lower layer to a higher one, no feature including another
feature's windows or the shell, no circle between folders. Prints each offending include; exit 1 when any."""
import os
import re
import sys

LAYERS = {"store": 0, "pages": 1, "sheets": 1, "browser": 2, "base": 3,
          "practice": 4, "records": 4, "exam": 4, "maint": 4, "report": 4, "coach": 4, "print": 4,
          "app": 5}
# Features that share nothing with another feature, logic included: what they need of one goes through app.
SEPARATE_FEATURES = {"coach", "print"}
root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
include = re.compile(r'^\s*#\s*include\s+"([a-z]+)/([^"]+)"', re.M)

problems, edges = [], {}
for folder, _, files in os.walk(root):
    rel = os.path.relpath(folder, root)
    if rel == ".":
        continue
    top = rel.split(os.sep)[0]
    for name in files:
        if not name.endswith((".h", ".cpp")):
            continue
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for target, rest in include.findall(text):
            if target not in LAYERS or target == top:
                continue
            where = f"src/{rel}/{name}: {target}/{rest}"
            if top not in LAYERS:
                problems.append(f"{where} (folder {top} has no layer)")
            elif LAYERS[target] > LAYERS[top]:
                problems.append(f"{where} (a lower layer includes a higher one)")
            elif LAYERS[target] == LAYERS[top] and rest.startswith("ui/"):
                problems.append(f"{where} (a feature includes another feature's window)")
            elif LAYERS[target] == LAYERS[top] and (top in SEPARATE_FEATURES or target in SEPARATE_FEATURES):
                problems.append(f"{where} (a feature includes another feature)")
            edges.setdefault(top, set()).add(target)

# Circles between folders (features of one layer may use each other's logic, but never both ways round).
def circle_from(start):
    stack = [(start, [start])]
    while stack:
        node, path = stack.pop()
        for nxt in edges.get(node, ()):
            if nxt == start:
                return path + [start]
            if nxt not in path:
                stack.append((nxt, path + [nxt]))
    return None

for folder in sorted(edges):
    loop = circle_from(folder)
    if loop and loop[0] == min(loop[:-1]):
        problems.append("circle between folders: " + " -> ".join(loop))

for p in problems:
    print(p)
if problems:
    sys.exit(1)
print(f"check-layers: {sum(len(v) for v in edges.values())} folder dependencies, all downward")
