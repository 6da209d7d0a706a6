#!/usr/bin/env python3
# The include rules of src/: no two files of one folder need each other (directly or
# through a circle of several), and no file includes from a layer above its own. The
# layers, lowest first: base, platform, the program folders (shell, ui, loading, saving,
# effects, one layer: they share the program state, shell/state.h), batch, and the host
# entry (src/app/ and src/platform/main.cpp). Lists what it finds and exits 1 when it
# finds anything.
#
# A header and its .cpp are one unit: a.cpp including b.h while b.cpp includes a.h is a
# circle, though no header includes itself.
import re
import sys
from pathlib import Path

PROGRAM = {"shell", "ui", "loading", "saving", "effects"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SUFFIXES = (".h", ".hpp", ".cpp", ".inc")


def layer(path):
    if path == "platform/main.cpp" or path.startswith("app/"):
        return 4
    top = path.split("/", 1)[0]
    return {"base": 0, "platform": 1, "batch": 3}.get(top, 2 if top in PROGRAM else 4)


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


def circles(graph):
    edges = {}
    for rel, targets in graph.items():
        out = edges.setdefault(unit(rel), set())
        out.update(unit(t) for t in targets if folder(t) == folder(rel) and unit(t) != unit(rel))
    found, seen, state = [], set(), {}

    def visit(node, stack):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                circle = stack[stack.index(nxt):]
                if frozenset(circle) not in seen:
                    seen.add(frozenset(circle))
                    found.append("circle: " + " -> ".join(circle + [nxt]))
            elif nxt not in state:
                visit(nxt, stack)
        stack.pop()
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node, [])
    return found


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent / "src"
    graph = includes(root)
    problems = upward(graph) + circles(graph)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
