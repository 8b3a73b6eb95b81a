#!/usr/bin/env python3
"""Checks that the class maps of the editor control and the main window are true, and that the
architecture notes name every concern file.

The headers src/memo/editor/QvMemo.h (TQvCustomMemo, TQvMemo) and src/app/MainForm.h
(TMainForm) group their member functions under headings that name the files defining them:

    // ===== Caret and selection (QvMemo.Caret.cpp) =====   a section; it lasts until the next one
    // ---- Hover (QvMemo.Hover.cpp) ----                    a part of a section with a file of its own
    // ---- Events ----                                      a part without a file: the section's file

A heading may name several files, "(A.cpp, B.cpp)", and may go on over the comment lines after
it until its parenthesis closes; a `=====` line whose title starts with "(" continues the heading
above it. Every out-of-line definition `Class::Name(` of a mapped class (the editor's in any file
of src/memo, the main window's in any file of src/app) must sit in a file named by a heading
over a declaration of Name (overloads may live under different headings). Reported: definitions
in another file, definitions under a heading that names no file, names the header does not
declare, and headings naming files that do not exist.

docs/architecture.md must name every concern file: QvMemo.*.cpp, MainForm.*.cpp and every file
of src/memo's part folders, by its file name ("QvMemo.Caret.cpp") or by its name without the
extension ("QvMemoRowStates" names QvMemoRowStates.h and QvMemoRowStates.cpp).

Exit status 1 when anything is reported.

Usage: check-memo-map.py [ROOT]   (ROOT defaults to the repository holding this script)
"""
import os
import re
import sys

HEADING = re.compile(r"^\s*//\s*(=====|----)\s*(.*?)\s*[=-]*\s*$")
COMMENT = re.compile(r"^\s*//\s?(.*?)\s*[=-]*\s*$")
FILE_NAME = re.compile(r"[\w.]+\.cpp\b")
CLASS_START = re.compile(r"^\s*class\s+(\w+)\b[^;]*$")
# A declaration of a member function: a name followed by "(" that is not a call inside an
# inline body (those lines are indented deeper) nor a macro use.
DECLARATION = re.compile(r"^  (?:[\w:<>,*&~\s]*?[\s*&])?(~?[A-Za-z_]\w*)\s*\(")
NOT_NAMES = {"if", "for", "while", "switch", "return", "sizeof", "QV_MEMO_PROP", "QV_MEMO_PROP_STR",
             "QV_MEMO_EVENT", "using", "friend", "static_assert", "operator"}

# (header, its classes, the folder whose .cpp files (at any depth) may define their members)
MAPS = (
    ("src/memo/editor/QvMemo.h", ("TQvCustomMemo", "TQvMemo"), "src/memo"),
    ("src/app/MainForm.h", ("TMainForm",), "src/app"),
)
DOC = "docs/architecture.md"


def definition_pattern(classes):
    return re.compile(r"^(?:[^\s/#][^(=]*?)?\b(" + "|".join(classes) + r")::(~?\w+)\s*\(")


def parse_header(path, classes):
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
    open_title = None  # a heading whose parenthesis is still open: (kind, title, line number)
    for number, line in enumerate(lines, 1):
        m = CLASS_START.match(line)
        if m and depth == 0 and m.group(1) in classes:
            current_class = m.group(1)
            section, part, last_was_section = None, None, False
        h = HEADING.match(line)
        c = COMMENT.match(line)
        if open_title and c and not h:
            kind, title, first = open_title
            title += " " + c.group(1)
            open_title = (kind, title, first) if title.count("(") > title.count(")") else None
            if open_title is None:
                line_files = FILE_NAME.findall(c.group(1))
                if kind == "=====":
                    section = (section[0] + line_files, section[1])
                elif part:
                    part = (part[0] + line_files, part[1])
                else:
                    part = (line_files, first) if line_files else None
                if line_files:
                    headings.append((number, line_files))
            else:
                line_files = FILE_NAME.findall(c.group(1))
                if line_files:
                    headings.append((number, line_files))
                    if kind == "=====":
                        section = (section[0] + line_files, section[1])
                    elif part:
                        part = (part[0] + line_files, part[1])
                    else:
                        part = (line_files, first)
            continue
        open_title = None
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
            if title.count("(") > title.count(")"):
                open_title = (kind, title, number)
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


def source_files(folder):
    """{file name: path} of the .cpp files under folder, at any depth."""
    found = {}
    for where, _, files in os.walk(folder):
        for name in files:
            if name.endswith(".cpp"):
                found[name] = os.path.join(where, name)
    return found


def find_definitions(files, classes):
    pattern = definition_pattern(classes)
    found = []  # (file, line number, class, name)
    for name in sorted(files):
        with open(files[name], encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = pattern.match(line)
                if m:
                    found.append((name, number, m.group(1), m.group(2)))
    return found


def check_map(root, header_rel, classes, folder_rel):
    header = os.path.join(root, header_rel)
    short = os.path.basename(header_rel)
    files = source_files(os.path.join(root, folder_rel))
    homes, headings = parse_header(header, classes)
    problems = []
    for number, named in headings:
        for name in named:
            if name not in files:
                problems.append(f"{short}:{number}: the heading names {name}, which does not exist")
    for file_name, number, cls, name in find_definitions(files, classes):
        declared = homes.get((cls, name))
        where = f"{file_name}:{number}: {cls}::{name}"
        if not declared:
            problems.append(f"{where} is not declared in {short}")
            continue
        allowed = sorted({f for named, _ in declared for f in named})
        if file_name in allowed:
            continue
        lines = ", ".join(str(line) for _, line in declared)
        if not allowed:
            problems.append(f"{where}: its heading ({short}:{lines}) names no file")
        else:
            problems.append(f"{where}: its heading ({short}:{lines}) names {', '.join(allowed)}")
    if problems:
        problems.append(f"{short} does not match the definitions: {len(problems)} problem(s)")
    return problems


def concern_files(root):
    names = []
    for where, _, files in os.walk(os.path.join(root, "src", "memo")):
        names += [n for n in files if n.endswith((".h", ".cpp"))]
    names += [n for n in os.listdir(os.path.join(root, "src", "app")) if re.fullmatch(r"MainForm\..+\.cpp", n)]
    return sorted(set(names))


def named_in(text, file_name):
    if re.search(r"(?<![\w.])" + re.escape(file_name) + r"(?![\w])", text):
        return True
    # The name without its extension, not followed by a further part of a dotted name
    # ("QvMemoStrings" does not name QvMemoStrings.Load.cpp), except the extensions themselves.
    stem = file_name.rsplit(".", 1)[0]
    pattern = r"(?<![\w.])" + re.escape(stem) + r"(?![\w])(?!\.(?!(?:h|cpp)\b)\w)"
    return re.search(pattern, text) is not None


def check_doc(root):
    with open(os.path.join(root, DOC), encoding="utf-8") as f:
        text = f.read()
    missing = [n for n in concern_files(root) if not named_in(text, n)]
    problems = [f"{DOC} does not name {n}" for n in missing]
    if problems:
        problems.append(f"{DOC} leaves {len(problems)} concern file(s) unnamed")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = []
    for header, classes, folder in MAPS:
        problems += check_map(root, header, classes, folder)
    problems += check_doc(root)
    for p in problems:
        print(p)
    if problems:
        return 1
    print("QvMemo.h and MainForm.h match the definitions; the architecture notes name every concern file")
    return 0


if __name__ == "__main__":
    sys.exit(main())
