#!/usr/bin/env python3
"""Keeps the source folders layered: every `#include "folder/..."` in src/
must point down the allowed directions, and the folders must not include
each other in a circle.

    check_layers.py [SRC_DIR]

Exits 0 when every include is allowed and the folder graph is acyclic;
otherwise prints each offending include (file:line) and each cycle, and
exits 1.
"""

import re
import sys
from pathlib import Path

# Which folders a folder's files may include, besides its own.
ALLOWED = {
    "platform": set(),
    "core": {"platform"},
    "audio": {"core", "platform", "web", "publish", "options"},
    "web": {"core", "platform", "audio", "publish", "options"},
    "publish": {"core", "platform", "audio", "web", "options"},
    "options": {"core", "platform", "audio", "web", "publish"},
    "ui": {"core", "platform"},
    "shell": None,  # the top: anything
    "flashcheck": set(),
}
# The dialogs of these areas (everything not named in the area's core.cmake)
# may also use the shared window pieces.
DIALOG_AREAS = {"options", "publish", "web"}
DIALOG_EXTRA = {"ui"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]*"')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx"}


def core_files(area_dir):
    """Names of the GUI-free sources the area lists in its core.cmake."""
    cmake = area_dir / "core.cmake"
    if not cmake.is_file():
        return set()
    return set(re.findall(r"([\w.+-]+\.(?:h|hpp|cpp|cc|cxx))\b", cmake.read_text()))


def allowed_targets(area, file_name, core_names):
    allowed = ALLOWED.get(area)
    if allowed is None:
        return None
    allowed = set(allowed)
    if area in DIALOG_AREAS and file_name not in core_names:
        allowed |= DIALOG_EXTRA
    return allowed


def find_cycles(graph):
    """Every elementary cycle found by depth-first search, each once."""
    cycles, seen = [], set()
    state = {}

    def visit(node, path):
        state[node] = "open"
        path.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                cycle = path[path.index(nxt):]
                # the same circle entered elsewhere is the same cycle
                key = frozenset(cycle)
                if key not in seen:
                    seen.add(key)
                    cycles.append(cycle + [nxt])
            elif nxt not in state:
                visit(nxt, path)
        path.pop()
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node, [])
    return cycles


def check(src):
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    errors, graph = [], {}
    for area in sorted(folders):
        area_dir = src / area
        core_names = core_files(area_dir)
        if area not in ALLOWED:
            errors.append(f"{area}/: folder has no place in the layers; add it to ALLOWED")
            continue
        for path in sorted(area_dir.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            allowed = allowed_targets(area, path.name, core_names)
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                m = INCLUDE.match(line)
                if not m or m.group(1) not in folders:
                    continue
                target = m.group(1)
                if target == area:
                    continue
                graph.setdefault(area, set()).add(target)
                if allowed is not None and target not in allowed:
                    rel = path.relative_to(src)
                    errors.append(f"{rel}:{number}: {area} may not include {target}: "
                                  f"{line.strip()}")
    for cycle in find_cycles(graph):
        errors.append("folder cycle: " + " -> ".join(cycle))
    return errors


def main(argv):
    src = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parents[2] / "src"
    if not src.is_dir():
        print(f"no source folder at {src}", file=sys.stderr)
        return 2
    errors = check(src)
    if errors:
        print(f"{len(errors)} include(s) break the layers of {src}:")
        for e in errors:
            print("  " + e)
        return 1
    print(f"layers of {src}: every include points down, no folder cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
