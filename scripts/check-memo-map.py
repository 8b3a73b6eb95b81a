#!/usr/bin/env python3
"""Checks that src/memo/QvMemo.h is a true map of the editor control's files.

The header groups the member functions of TQvCustomMemo and TQvMemo under headings that name
the file defining them:

    // ===== Caret and selection (QvMemo.Caret.cpp) =====   a section; it lasts until the next one
    // ---- Hover (QvMemo.Hover.cpp) ----                    a part of a section with a file of its own
    // ---- Events ----                                      a part without a file: the section's file

A heading may name several files, "(A.cpp, B.cpp)"; a `=====` line whose title starts with "("
continues the heading above it. Every out-of-line definition `TQvCustomMemo::Name(` or
`TQvMemo::Name(` in src/memo/*.cpp must sit in a file named by a heading over a declaration of
Name (overloads may live under different headings). Reported: definitions in another file,
definitions under a heading that names no file, names the header does not declare, and headings
naming files that do not exist. Exit status 1 when anything is reported.

Usage: check-memo-map.py [ROOT]   (ROOT defaults to the repository holding this script)
"""
import os
import re
import sys

CLASSES = ("TQvCustomMemo", "TQvMemo")
HEADING = re.compile(r"^\s*//\s*(=====|----)\s*(.*?)\s*[=-]*\s*$")
FILE_NAME = re.compile(r"[\w.]+\.cpp\b")
CLASS_START = re.compile(r"^\s*class\s+(\w+)\b[^;]*$")
# A declaration of a member function: a name followed by "(" that is not a call inside an
# inline body (those lines are indented deeper) nor a macro use.
DECLARATION = re.compile(r"^  (?:[\w:<>,*&~\s]*?[\s*&])?(~?[A-Za-z_]\w*)\s*\(")
DEFINITION = re.compile(r"^(?:[^\s/#][^(=]*?)?\b(" + "|".join(CLASSES) + r")::(~?\w+)\s*\(")
NOT_NAMES = {"if", "for", "while", "switch", "return", "sizeof", "QV_MEMO_PROP", "QV_MEMO_PROP_STR",
             "QV_MEMO_EVENT", "using", "friend", "static_assert", "operator"}


def parse_header(path):
    """Returns {(class, name): [(files, line number of the heading), ...]} and the headings."""
    homes = {}
    headings = []  # (line number, files)
    current_class = None
    depth = 0
    section = None  # (files, heading line) of the current ===== heading
    part = None     # the current ---- heading with files of its own, or None
    last_was_section = False
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines, 1):
        m = CLASS_START.match(line)
        if m and depth == 0 and m.group(1) in CLASSES:
            current_class = m.group(1)
            section, part, last_was_section = None, None, False
        h = HEADING.match(line)
        if h and current_class:
            kind, title = h.group(1), h.group(2)
            files = FILE_NAME.findall(title)
            if kind == "=====":
                if last_was_section and title.startswith("("):
                    section = (section[0] + files, section[1])
                else:
                    section = (files, number)
                part = None
                last_was_section = True
            else:
                part = (files, number) if files else None
                last_was_section = False
            if files:
                headings.append((number, files))
            continue
        last_was_section = False
        if current_class and depth == 1:
            d = DECLARATION.match(line)
            if d and d.group(1) not in NOT_NAMES and not line.lstrip().startswith("//"):
                home = part or section or ([], 0)
                homes.setdefault((current_class, d.group(1)), []).append(home)
        # Brace depth: the class body is depth 1; inline bodies go deeper.
        code = line.split("//", 1)[0]
        depth += code.count("{") - code.count("}")
        if current_class and depth == 0 and "};" in code:
            current_class = None
    return homes, headings


def find_definitions(memo_dir):
    found = []  # (file, line number, class, name)
    for name in sorted(os.listdir(memo_dir)):
        if not name.endswith(".cpp"):
            continue
        with open(os.path.join(memo_dir, name), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = DEFINITION.match(line)
                if m:
                    found.append((name, number, m.group(1), m.group(2)))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    memo_dir = os.path.join(root, "src", "memo")
    header = os.path.join(memo_dir, "QvMemo.h")
    homes, headings = parse_header(header)
    problems = []
    for number, files in headings:
        for name in files:
            if not os.path.isfile(os.path.join(memo_dir, name)):
                problems.append(f"QvMemo.h:{number}: the heading names {name}, which does not exist")
    for file_name, number, cls, name in find_definitions(memo_dir):
        declared = homes.get((cls, name))
        where = f"{file_name}:{number}: {cls}::{name}"
        if not declared:
            problems.append(f"{where} is not declared in QvMemo.h")
            continue
        allowed = sorted({f for files, _ in declared for f in files})
        if file_name in allowed:
            continue
        lines = ", ".join(str(line) for _, line in declared)
        if not allowed:
            problems.append(f"{where}: its heading (QvMemo.h:{lines}) names no file")
        else:
            problems.append(f"{where}: its heading (QvMemo.h:{lines}) names {', '.join(allowed)}")
    for p in problems:
        print(p)
    if problems:
        print(f"QvMemo.h does not match the definitions: {len(problems)} problem(s)")
        return 1
    print("QvMemo.h matches the definitions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
