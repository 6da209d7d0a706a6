#!/usr/bin/env python3
# The include rules of src/. Lists what it finds and exits 1 when it finds anything.
#
# Layers, lowest first: base and platform (below all), state, ui, loading, saving,
# effects, browser, batch, and the host entry (app). A file includes only its own layer
# or one below it. Inside platform/ the folders have no order of their own, but
# they may not need each other: no circle of folders.
#
# Circles: no two files need each other, directly or through a circle of several, inside
# a folder or across folders; and no two folders need each other. A header and its .cpp
# are one unit: a.cpp including b.h while b.cpp includes a.h is a circle, though no
# header includes itself.
import re
import sys
from pathlib import Path

LAYERS = ["base", "platform", "state", "ui", "loading", "saving", "effects", "browser", "batch", "app"]
# base and platform share the bottom: platform includes base, and base needs nothing.
RANK = {name: max(0, i - 1) for i, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SUFFIXES = (".h", ".hpp", ".cpp", ".inc")


def layer(path):
    """The rank of a file's layer; a folder of src/ that no layer names ranks with app."""
    top = path.split("/", 1)[0]
    if top == "base":
        return -1
    return RANK.get(top, RANK["app"])


def unit(path):
    return path.rsplit(".", 1)[0]


def folder(path):
    return path.rsplit("/", 1)[0] if "/" in path else ""


def includes(root):
    """Every file relative to root, with the files under root it includes."""
    graph = {}
    for path in sorted(p for p in root.rglob("*") if p.suffix in SUFFIXES):
        rel = path.relative_to(root).as_posix()
        targets = []
        for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            for candidate in (root / name, path.parent / name):
                if candidate.is_file():
                    targets.append(candidate.resolve().relative_to(root.resolve()).as_posix())
                    break
        graph[rel] = targets
    return graph


def upward(graph):
    found = []
    for rel, targets in graph.items():
        for target in targets:
            if layer(target) > layer(rel):
                found.append(f"upward: {rel} includes {target}")
    return found


def cycles(edges):
    """Each elementary circle of a directed graph that a depth-first walk meets, once."""
    found, seen, state = [], set(), {}

    def visit(node, stack):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                circle = stack[stack.index(nxt):]
                if frozenset(circle) not in seen:
                    seen.add(frozenset(circle))
                    found.append(circle + [nxt])
            elif nxt not in state:
                visit(nxt, stack)
        stack.pop()
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node, [])
    return found


def circles(graph):
    units, folders = {}, {}
    for rel, targets in graph.items():
        out = units.setdefault(unit(rel), set())
        out.update(unit(t) for t in targets if unit(t) != unit(rel))
        across = folders.setdefault(folder(rel), set())
        across.update(folder(t) for t in targets if folder(t) != folder(rel))
    found = ["circle: " + " -> ".join(c) for c in cycles(units)]
    found += ["folder circle: " + " -> ".join(c or "." for c in c) for c in cycles(folders)]
    return found


def arrows(graph):
    counts = {}
    for rel, targets in graph.items():
        for target in targets:
            if folder(target) != folder(rel):
                key = (folder(rel), folder(target))
                counts[key] = counts.get(key, 0) + 1
    return [f"{a} -> {b} ({n})" for (a, b), n in sorted(counts.items())]


def main(argv):
    args = [a for a in argv[1:] if a != "--arrows"]
    root = Path(args[0]) if args else Path(__file__).resolve().parent.parent / "src"
    graph = includes(root)
    if "--arrows" in argv:
        print("\n".join(arrows(graph)))
        return 0
    problems = upward(graph) + circles(graph)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
