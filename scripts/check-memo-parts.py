#!/usr/bin/env python3
"""Checks that the parts of src/memo include only downward.

src/memo is split into part folders, each its own library (src/memo/CMakeLists.txt):

    store   rows, their text and states, load and save         includes no other part
    undo    the undo list and its steps                        store
    syntax  definitions, the loader, styles, the worker link   store
    render  the renderer, its measuring helpers, the ruler     store, syntax
    editor  the editor control, its concern files, the rest    every part

A file of a part may include headers of its own part and of the parts listed beside it; nothing
else of src/memo. Reported, with exit status 1: an include of a higher (or sibling) part, an
include of "memo/X" that names no part folder, an include of a file that does not exist, and a
file lying in src/memo outside every part folder (place it with the split's mapping: its name
prefix decides its part). Fast enough to run on every build.

Usage: check-memo-parts.py [ROOT]   (ROOT defaults to the repository holding this script)
"""
import os
import re
import sys

ALLOWED = {
    "store": set(),
    "undo": {"store"},
    "syntax": {"store"},
    "render": {"store", "syntax"},
    "editor": {"store", "undo", "syntax", "render"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"memo/([^"]+)"', re.M)
SOURCES = (".h", ".cpp")


def check(root):
    memo = os.path.join(root, "src", "memo")
    problems = []
    for name in sorted(os.listdir(memo)):
        path = os.path.join(memo, name)
        if os.path.isfile(path) and name != "CMakeLists.txt":
            problems.append(f"src/memo/{name} lies outside the part folders ({', '.join(ALLOWED)})")
        elif os.path.isdir(path) and name not in ALLOWED:
            problems.append(f"src/memo/{name}/ is not one of the parts ({', '.join(ALLOWED)})")
    for part, below in ALLOWED.items():
        folder = os.path.join(memo, part)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith(SOURCES):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = f.read()
            for m in INCLUDE.finditer(text):
                target = m.group(1)
                line = text.count("\n", 0, m.start()) + 1
                where = f"src/memo/{part}/{name}:{line}"
                if "/" not in target:
                    problems.append(f'{where}: "memo/{target}" names no part folder')
                    continue
                other = target.split("/", 1)[0]
                if not os.path.isfile(os.path.join(memo, target)):
                    problems.append(f'{where}: "memo/{target}" does not exist')
                elif other != part and other not in below:
                    problems.append(f'{where}: the {part} part includes "memo/{target}" of the {other} part')
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"src/memo's parts include upward or outside themselves: {len(problems)} problem(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
