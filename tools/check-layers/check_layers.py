#!/usr/bin/env python3
"""Keeps the source folders layered: every `#include "folder/..."` in src/
must point down the allowed directions, the folders must not include each
other in a circle, and code that is GUI-free stays so. And the wizard's state
has one writer, the session in core/: no file outside core/ assigns a field
of `WizardState`.

    check_layers.py [--qt-headers DIR] [SRC_DIR]

A file is a window file when it includes a Qt header of a module other than
QtCore and QtNetwork, directly or through files of its own folder; every
other file is GUI-free. GUI-free files may not include window files of other
folders nor the shared window pieces, and the core folder holds no window
file at all. Qt's headers (DIR, by default what qtpaths6 reports) tell which
module a header belongs to.

Exits 0 when every include is allowed, the folder graph is acyclic and no
state field is written outside core/; otherwise prints each offending include
(file:line), each cycle and each write, and exits 1; exits 2 when the source
folder or Qt's headers cannot be found.
"""

import argparse
import re
import subprocess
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
# The dialogs (window files) of these areas may also use the shared window pieces.
DIALOG_AREAS = {"options", "publish", "web"}
DIALOG_EXTRA = {"ui"}
# Folders that hold no window file at all.
GUI_FREE_FOLDERS = {"core"}
# Qt modules a GUI-free library links; a header of any other module is a window header.
GUI_FREE_MODULES = {"QtCore", "QtNetwork"}

FOLDER_INCLUDE = re.compile(r'^\s*#\s*include\s+"(([^"/]+)/[^"]*)"')
LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)"')
QT_INCLUDE = re.compile(r'^\s*#\s*include\s+<((Qt\w*)/)?(Q\w*)>')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx"}


def find_qt_headers():
    for tool, args in (("qtpaths6", ["--query", "QT_INSTALL_HEADERS"]),
                       ("qmake6", ["-query", "QT_INSTALL_HEADERS"])):
        try:
            out = subprocess.run([tool] + args, capture_output=True, text=True, check=True)
        except (OSError, subprocess.CalledProcessError):
            continue
        path = Path(out.stdout.strip())
        if path.is_dir():
            return path
    return None


def qt_modules(headers):
    """Maps every Qt class header name (`QWidget`) to its module (`QtWidgets`)."""
    modules = {}
    for module in sorted(headers.iterdir()):
        if not module.is_dir() or not module.name.startswith("Qt"):
            continue
        modules.setdefault(module.name, module.name)
        for header in module.iterdir():
            if header.name.startswith("Q") and "." not in header.name:
                modules.setdefault(header.name, module.name)
    return modules


class SourceFile:
    def __init__(self, src, path, folders, modules):
        self.path = path
        self.rel = path.relative_to(src).as_posix()
        self.area = self.rel.split("/", 1)[0]
        self.window_header = None  # (line number, header, module) of its first one
        self.own = []  # files of its own folder it includes
        self.others = []  # (line number, line, folder, path) of other folders' files
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            m = FOLDER_INCLUDE.match(line)
            if m and m.group(2) in folders:
                target = src / m.group(1)
                if m.group(2) == self.area:
                    self.own.append(target)
                else:
                    self.others.append((number, line.strip(), m.group(2), target))
                continue
            m = LOCAL_INCLUDE.match(line)
            if m:
                self.own.append(path.parent / m.group(1))
                continue
            m = QT_INCLUDE.match(line)
            if m and self.window_header is None:
                module = m.group(2) or modules.get(m.group(3))
                if module and module not in GUI_FREE_MODULES:
                    self.window_header = (number, m.group(3), module)


def window_files(files):
    """The files that include a window header themselves or through their own folder."""
    result, state = set(), {}

    def visit(path):
        if path in state:
            return state[path]
        state[path] = False  # a circle of includes adds nothing
        f = files.get(path)
        gui = f is not None and (f.window_header is not None
                                 or any(visit(p.resolve()) for p in f.own))
        state[path] = gui
        if gui:
            result.add(path)
        return gui

    for path in files:
        visit(path)
    return result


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


def check(src, modules):
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    errors, graph, files = [], {}, {}
    for area in sorted(folders):
        if area not in ALLOWED:
            errors.append(f"{area}/: folder has no place in the layers; add it to ALLOWED")
            continue
        for path in sorted((src / area).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                files[path.resolve()] = SourceFile(src, path, folders, modules)
    windows = window_files(files)
    for key, f in files.items():
        gui = key in windows
        if f.area in GUI_FREE_FOLDERS and f.window_header:
            number, header, module = f.window_header
            errors.append(f"{f.rel}:{number}: {f.area} is GUI-free, yet includes "
                          f"<{header}> of {module}")
        allowed = ALLOWED[f.area]
        if allowed is not None and gui and f.area in DIALOG_AREAS:
            allowed = allowed | DIALOG_EXTRA
        for number, line, target, path in f.others:
            graph.setdefault(f.area, set()).add(target)
            if allowed is None:
                continue
            if target not in allowed:
                why = ""
                if f.area in DIALOG_AREAS and target in DIALOG_EXTRA:
                    why = " (a GUI-free file: it includes no window header)"
                errors.append(f"{f.rel}:{number}: {f.area} may not include {target}{why}: "
                              f"{line}")
            elif not gui and path.resolve() in windows:
                errors.append(f"{f.rel}:{number}: GUI-free {f.rel} may not include the "
                              f"window file {path.relative_to(src).as_posix()}: {line}")
    for cycle in find_cycles(graph):
        errors.append("folder cycle: " + " -> ".join(cycle))
    errors.extend(state_writes(src))
    return sorted(errors, key=lambda e: (e.startswith("folder cycle"), e))


def main(argv):
    parser = argparse.ArgumentParser(description="Checks the include layers of src/.")
    parser.add_argument("--qt-headers", type=Path,
                        help="Qt's include folder (default: what qtpaths6 reports)")
    parser.add_argument("src", nargs="?", type=Path,
                        default=Path(__file__).resolve().parents[2] / "src")
    args = parser.parse_args(argv[1:])
    if not args.src.is_dir():
        print(f"no source folder at {args.src}", file=sys.stderr)
        return 2
    headers = args.qt_headers or find_qt_headers()
    if headers is None or not headers.is_dir():
        print("Qt's headers not found: pass --qt-headers DIR", file=sys.stderr)
        return 2
    errors = check(args.src, qt_modules(headers))
    if errors:
        print(f"{len(errors)} include(s) or state write(s) break the layers of {args.src}:")
        for e in errors:
            print("  " + e)
        return 1
    print(f"layers of {args.src}: every include points down, GUI-free code stays so, "
          "no folder cycle, the state is written in core only")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
