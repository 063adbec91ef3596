#!/usr/bin/env python3
"""Keeps the source folders layered: every `#include "folder/..."` in src/
must point down the allowed directions, and the folders must not include
each other in a circle. And the wizard's state has one writer, the session
in core/: no file outside core/ assigns a field of `WizardState`.

    check_layers.py [SRC_DIR]

Exits 0 when every include is allowed, the folder graph is acyclic and no
state field is written outside core/; otherwise prints each offending include
(file:line), each cycle and each write, and exits 1.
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


STATE_HEADER = Path("core") / "WizardState.h"
FIELD_DECL = re.compile(r"^\s+(?:bool|int|unsigned|double|QString|QStringList)\s+(\w+)\s*([=,;])(.*)")
CALL_ARGS = re.compile(r"\([^()]*\)")
MUTATOR_DECL = re.compile(r"^\s+void\s+(\w+)\s*\([^)]*\)\s*(?!const)\{?")
LINE_COMMENT = re.compile(r"//.*$")


def state_members(src):
    """The fields of WizardState and its groups, and their non-const methods."""
    header = src / STATE_HEADER
    if not header.is_file():
        return set(), set()
    fields, mutators = set(), set()
    for line in header.read_text(encoding="utf-8", errors="replace").splitlines():
        line = LINE_COMMENT.sub("", line)
        m = FIELD_DECL.match(line)
        if m and m.group(1) != "operator":
            # "QString A, B;" and "QString Mode = QStringLiteral(\"x\");" alike
            rest = CALL_ARGS.sub("", m.group(1) + m.group(2) + m.group(3)).split(";")[0]
            for part in rest.split(","):
                fields.add(part.split("=")[0].strip())
            continue
        m = MUTATOR_DECL.match(line)
        if m:
            mutators.add(m.group(1))
    return fields, mutators


def state_write_rules(fields, mutators):
    """Patterns of a write to the state: an assignment or a changing call on
    a field reached through `State` (a pointer, a member or the accessor), a
    whole group assigned through a cast, and a mutable reference bound to it."""
    state = r"\bState\s*(?:\(\s*\))?\s*(?:->|\.)\s*"
    rules = []
    if fields:
        names = "|".join(sorted(map(re.escape, fields)))
        change = (r"(?:=(?!=)|\+=|-=|\*=|/=|\|=|&=|<<|\+\+|--|"
                  r"\.(?:clear|append|prepend|push_back|insert|remove\w*|replace|swap|resize|fill)"
                  r"\s*\()")
        rules.append(re.compile(state + r"(?:" + names + r")\b(?:\s*\.\s*\w+)*\s*" + change))
    if mutators:
        names = "|".join(sorted(map(re.escape, mutators)))
        rules.append(re.compile(state + r"(?:" + names + r")\s*\("))
    rules.append(re.compile(r"static_cast\s*<\s*\w+\s*&\s*>\s*\(\s*\*?\s*(?:\w+\s*(?:\.|->)\s*)*"
                            r"State\b[^)]*\)\s*=(?!=)"))
    rules.append(re.compile(r"^(?!.*\bconst\b).*\b\w+\s*&\s*\w+\s*=\s*\*?\s*"
                            r"(?:\w+\s*(?:\.|->)\s*)*State\s*(?:\(\s*\))?\s*;"))
    return rules


def state_writes(src):
    """Each line outside core/ that writes the wizard's state."""
    rules = state_write_rules(*state_members(src))
    errors = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        rel = path.relative_to(src)
        if rel.parts[0] == "core":
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            code = LINE_COMMENT.sub("", line)
            if any(rule.search(code) for rule in rules):
                errors.append(f"{rel}:{number}: the wizard's state is written outside core "
                              f"(ask the session with a verb): {line.strip()}")
    return errors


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
    errors.extend(state_writes(src))
    return errors


def main(argv):
    src = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parents[2] / "src"
    if not src.is_dir():
        print(f"no source folder at {src}", file=sys.stderr)
        return 2
    errors = check(src)
    if errors:
        print(f"{len(errors)} include(s) or state write(s) break the layers of {src}:")
        for e in errors:
            print("  " + e)
        return 1
    print(f"layers of {src}: every include points down, no folder cycle, "
          "the state is written in core only")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
