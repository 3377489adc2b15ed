#!/usr/bin/env python3
"""Checks the include graph of src/: no include from a lower layer to a higher one, no feature including another
feature (logic or windows), no circle between folders; and that code for one platform stays in the files named
for it (X_win.cpp, X_posix.cpp). Prints each offending line; exit 1 when any.

`check-layers.py [SRC]` checks another source tree laid out the same way (src/ of the repository by default)."""
import os
import re
import sys

LAYERS = {"store": 0, "pages": 1, "sheets": 1, "browser": 2, "base": 3,
          "practice": 4, "records": 4, "exam": 4, "maint": 4, "report": 4, "coach": 4, "print": 4,
          "app": 5}
# The features: none includes another; what one needs of another goes through a signal that app connects, or
# moves down into a shared layer.
FEATURES = {name for name, layer in LAYERS.items() if layer == 4}
include = re.compile(r'^\s*#\s*include\s+"([a-z]+)/([^"]+)"', re.M)
# A test of the platform in the preprocessor; the build picks a platform's own file instead.
platform_test = re.compile(r'^\s*#\s*(?:if|ifdef|ifndef|elif)\b.*\b(Q_OS_\w+|_WIN32|_WIN64|__linux__|__APPLE__|__unix__)\b',
                           re.M)
PLATFORM_FILE = re.compile(r"_(win|posix)\.cpp$")


def check(root):
    """The problems of the source tree at `root`, and the number of folder dependencies found."""
    problems, edges = [], {}
    for folder, _, files in sorted(os.walk(root)):
        rel = os.path.relpath(folder, root)
        if rel == ".":
            continue
        top = rel.split(os.sep)[0]
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = f.read()
            if not PLATFORM_FILE.search(name):
                for test in platform_test.findall(text):
                    problems.append(f"src/{rel}/{name}: {test} (platform code belongs in a _win.cpp or _posix.cpp file)")
            for target, rest in include.findall(text):
                if target not in LAYERS or target == top:
                    continue
                where = f"src/{rel}/{name}: {target}/{rest}"
                if top not in LAYERS:
                    problems.append(f"{where} (folder {top} has no layer)")
                elif LAYERS[target] > LAYERS[top]:
                    problems.append(f"{where} (a lower layer includes a higher one)")
                elif top in FEATURES and target in FEATURES:
                    problems.append(f"{where} (a feature includes another feature)")
                edges.setdefault(top, set()).add(target)

    # Circles between folders (folders of one lower layer may use each other, but never both ways round).
    def circle_from(start):
        stack = [(start, [start])]
        while stack:
            node, path = stack.pop()
            for nxt in sorted(edges.get(node, ())):
                if nxt == start:
                    return path + [start]
                if nxt not in path:
                    stack.append((nxt, path + [nxt]))
        return None

    for folder in sorted(edges):
        loop = circle_from(folder)
        if loop and loop[0] == min(loop[:-1]):
            problems.append("circle between folders: " + " -> ".join(loop))
    return problems, sum(len(v) for v in edges.values())


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    problems, dependencies = check(root)
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"check-layers: {dependencies} folder dependencies, all downward")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
