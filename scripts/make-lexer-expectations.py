#!/usr/bin/env python3
"""Samples real source files of this machine and writes where each of their rows ends: in code,
in a string or in a comment, as the language reads it.

The syntax tests run under Wine; the build runs this script on the host instead
(tests/CMakeLists.txt) and the memo tests read the files it writes: every sampled row must end
in the editor's tokenizer as it ends here, and the tokenizer and the renderer must read every
character of it alike.

Usage: make-lexer-expectations.py OUTDIR

OUTDIR/manifest.txt  one block per file:
    FILE <tab> name <tab> syntax file <tab> the path it was read from
    ENDS <tab> one character per row: . code, s string, c comment, - not checked
OUTDIR/name          the sampled rows (ASCII, rows ended by LF; tabs and other characters
                     below 32 are blanks, characters beyond ASCII are "?")

The references: Python's own tokenize module for Python; small lexers written here for C,
JavaScript, CSS and shell, each reading the language's own rules (C line splicing, JavaScript
template nesting and regular-expression literals after an operator, shell quoting, comments at
the start of a word and here-documents). A file a reference cannot read to its end in a sane
state is left out. Files that are not on this machine are left out; the tests skip a language
without files.
"""
import glob
import io
import os
import re
import sys
import tokenize

ROWS = 1000  # rows per file, from the top
FILES = {"c": 20, "python": 20, "js": 8, "shell": 24, "css": 6}


def normalize(raw):
    text = raw.decode("utf-8", "replace")
    out = []
    for ch in text:
        o = ord(ch)
        if ch == "\n":
            out.append(ch)
        elif o < 32 or o == 127:
            out.append(" ")
        elif o > 127:
            out.append("?")
        else:
            out.append(ch)
    rows = "".join(out).split("\n")
    if rows and rows[-1] == "":
        rows.pop()
    return rows[:ROWS]


# ---- C and C++ ------------------------------------------------------------------------------

RAW = re.compile(r'(?:u8|[uUL])?R"([^()\\ \t"]{0,16})\(')
IDENT = re.compile(r"[A-Za-z_0-9]+")


def c_ends(rows):
    ends = []
    state = None  # None, "block", "line", '"', "'", "raw"
    delim = None
    skip_first = False  # a splice after an even run: the next row's first character is escaped
    for row in rows:
        i, n = 0, len(row)
        if skip_first:
            i, skip_first = 1, False
        while i < n:
            c = row[i]
            if state == "line":
                i = n
            elif state == "block":
                j = row.find("*/", i)
                i, state = (n, state) if j < 0 else (j + 2, None)
            elif state in ('"', "'"):
                if c == "\\":
                    i += 2
                elif c == state:
                    state, i = None, i + 1
                else:
                    i += 1
            elif state == "raw":
                j = row.find(delim, i)
                i, state = (n, state) if j < 0 else (j + len(delim), None)
            elif row.startswith("/*", i):
                state, i = "block", i + 2
            elif row.startswith("//", i):
                state, i = "line", n
            elif c == '"' or c == "'":
                state, i = c, i + 1
            elif c.isalnum() or c == "_":
                m = RAW.match(row, i)
                if m:
                    state, delim, i = "raw", ")" + m.group(1) + '"', m.end()
                elif c.isdigit():
                    # A number with its digit separators ("1'000").
                    m = re.compile(r"[0-9A-Za-z_.]+(?:'[0-9A-Za-z_]+)*").match(row, i)
                    i = m.end()
                else:
                    i = IDENT.match(row, i).end()
            else:
                i += 1
        # Line splicing: any final backslash joins the next row, in comments and strings too.
        spliced = row.endswith("\\")
        if state in ('"', "'"):
            if not spliced:
                state = None  # an unclosed literal ends with its row
            else:
                k = 0
                while k < n and row[n - 1 - k] == "\\":
                    k += 1
                skip_first = k % 2 == 0
        if state == "line" and not spliced:
            state = None
        ends.append({None: ".", "block": "c", "line": "c", '"': "s", "'": "s", "raw": "s"}[state])
    return ends if state is None else None


# ---- Python -------------------------------------------------------------------------------------

def python_ends(rows):
    ends = ["."] * len(rows)
    source = "\n".join(rows) + "\n"
    try:
        for tok in tokenize.generate_tokens(io.StringIO(source).readline):
            if tok.type == tokenize.STRING and tok.end[0] > tok.start[0]:
                for r in range(tok.start[0] - 1, tok.end[0] - 1):
                    ends[r] = "s"
    except (tokenize.TokenError, IndentationError, SyntaxError):
        # The sample cut a construct short: the rows up to the last complete statement are
        # sound, but which those are is not known here; the file is left out.
        return None
    return ends


# ---- JavaScript ---------------------------------------------------------------------------------

REGEX_AFTER_WORDS = {"return", "typeof", "instanceof", "in", "of", "new", "delete", "void", "throw",
                     "case", "do", "else", "yield", "await"}


def js_ends(rows):
    ends = []
    stack = ["code"]  # code, tmpl, block, a quote, regex
    depth = [0]       # brace depth of each code frame
    prev_op = True    # a "/" here starts a regular expression
    for row in rows:
        i, n = 0, len(row)
        while i < n:
            top, c = stack[-1], row[i]
            if top == "block":
                j = row.find("*/", i)
                if j < 0:
                    i = n
                else:
                    stack.pop()
                    i = j + 2
            elif top in ('"', "'"):
                if c == "\\":
                    i += 2
                elif c == top:
                    stack.pop()
                    i += 1
                    prev_op = False
                else:
                    i += 1
            elif top == "tmpl":
                if c == "\\":
                    i += 2
                elif c == "`":
                    stack.pop()
                    i += 1
                    prev_op = False
                elif row.startswith("${", i):
                    stack.append("code")
                    depth.append(0)
                    i += 2
                    prev_op = True
                else:
                    i += 1
            elif top == "regex":
                if c == "\\":
                    i += 2
                elif c == "[":
                    i += 1
                    while i < n and row[i] != "]":
                        i += 2 if row[i] == "\\" else 1
                    i += 1
                elif c == "/":
                    stack.pop()
                    i += 1
                    while i < n and row[i].isalpha():
                        i += 1
                    prev_op = False
                else:
                    i += 1
            else:
                if row.startswith("//", i):
                    i = n
                elif row.startswith("/*", i):
                    stack.append("block")
                    i += 2
                elif c in "\"'":
                    stack.append(c)
                    i += 1
                elif c == "`":
                    stack.append("tmpl")
                    i += 1
                elif c == "/":
                    if prev_op:
                        stack.append("regex")
                    i += 1
                    prev_op = True
                elif c == "{":
                    depth[-1] += 1
                    i += 1
                    prev_op = True
                elif c == "}":
                    if depth[-1] == 0 and len(stack) > 1:
                        stack.pop()
                        depth.pop()
                        prev_op = False
                    else:
                        depth[-1] -= 1
                        prev_op = True
                    i += 1
                elif c.isalnum() or c in "_$":
                    m = re.compile(r"[A-Za-z0-9_$.]+").match(row, i)
                    word = m.group(0)
                    i = m.end()
                    prev_op = word in REGEX_AFTER_WORDS
                elif c in ")]":
                    i += 1
                    prev_op = False
                elif c in " ":
                    i += 1
                else:
                    i += 1
                    prev_op = True
        top = stack[-1]
        if top in ('"', "'"):
            k = 0
            while k < n and row[n - 1 - k] == "\\":
                k += 1
            if k % 2 == 0:
                stack.pop()  # an unclosed string ends with its row
        elif top == "regex":
            stack.pop()
        if stack[-1] == "block":
            ends.append("c")
        elif stack[-1] in ('"', "'") or "tmpl" in stack:
            ends.append("s")
        else:
            ends.append(".")
    return ends if stack == ["code"] else None


# ---- CSS ----------------------------------------------------------------------------------------

def css_ends(rows):
    ends = []
    state = None
    for row in rows:
        i, n = 0, len(row)
        while i < n:
            c = row[i]
            if state == "block":
                j = row.find("*/", i)
                i, state = (n, state) if j < 0 else (j + 2, None)
            elif state in ('"', "'"):
                if c == "\\":
                    i += 2
                elif c == state:
                    state, i = None, i + 1
                else:
                    i += 1
            elif row.startswith("/*", i):
                state, i = "block", i + 2
            elif c in "\"'":
                state, i = c, i + 1
            else:
                i += 1
        if state in ('"', "'"):
            k = 0
            while k < n and row[n - 1 - k] == "\\":
                k += 1
            if k % 2 == 0:
                state = None
        ends.append({None: ".", "block": "c", '"': "s", "'": "s"}[state])
    return ends if state is None else None


# ---- Shell --------------------------------------------------------------------------------------

HEREDOC = re.compile(r"<<(-?)[ \t]*(?:'([^']*)'|\"([^\"]*)\"|\\?([A-Za-z_0-9]+))")


def shell_ends(rows):
    ends = []
    stack = ["code"]  # code, sub (inside "$(" or "${"), a quote kind: ' " $' `
    depth = [0]
    heredocs = []     # (word, strip tabs) waiting for the rows after this one
    in_heredoc = None
    for row in rows:
        if in_heredoc:
            word, strip = in_heredoc[0]
            if (row.lstrip("\t ") if strip else row) == word:
                in_heredoc.pop(0)
                if not in_heredoc:
                    in_heredoc = None
            ends.append("-")
            continue
        i, n = 0, len(row)
        while i < n:
            top, c = stack[-1], row[i]
            if top == "'":
                if c == "'":
                    stack.pop()
                i += 1
            elif top == "$'":
                if c == "\\":
                    i += 2
                else:
                    if c == "'":
                        stack.pop()
                    i += 1
            elif top == '"':
                if c == "\\":
                    i += 2
                elif c == '"':
                    stack.pop()
                    i += 1
                elif row.startswith("$(", i) or row.startswith("${", i):
                    stack.append("sub")
                    depth.append(0)
                    i += 2
                elif c == "`":
                    stack.append("`")
                    i += 1
                else:
                    i += 1
            else:
                # Code: the top level, a command substitution, a parameter expansion, backquotes.
                if c == "\\":
                    i += 2
                elif c == "#" and (i == 0 or row[i - 1] in " ;&|()<>"):
                    i = n
                elif c == "'":
                    stack.append("$'" if i > 0 and row[i - 1] == "$" else "'")
                    i += 1
                elif c == '"':
                    stack.append('"')
                    i += 1
                elif c == "`":
                    if top == "`":
                        stack.pop()
                    else:
                        stack.append("`")
                    i += 1
                elif row.startswith("$(", i) or row.startswith("${", i):
                    stack.append("sub")
                    depth.append(0)
                    i += 2
                elif c in "({" and top == "sub":
                    depth[-1] += 1
                    i += 1
                elif c in ")}" and top == "sub":
                    if depth[-1] == 0:
                        stack.pop()
                        depth.pop()
                    else:
                        depth[-1] -= 1
                    i += 1
                elif row.startswith("<<<", i):
                    i += 3
                elif row.startswith("<<", i):
                    m = HEREDOC.match(row, i)
                    if m:
                        word = m.group(2) or m.group(3) or m.group(4)
                        heredocs.append((word, m.group(1) == "-"))
                        i = m.end()
                    else:
                        i += 2
                else:
                    i += 1
        if heredocs:
            in_heredoc, heredocs = heredocs, []
            ends.append("-")
        elif any(k in ("`", "sub") for k in stack):
            ends.append("-")  # the editor reads these without nesting
        elif stack[-1] in ("'", '"', "$'"):
            ends.append("s")
        else:
            ends.append(".")
    return ends if stack == ["code"] and not in_heredoc else None


# ---- Files --------------------------------------------------------------------------------------

def shell_scripts():
    found = []
    for path in sorted(glob.glob("/usr/bin/*")) + sorted(glob.glob("/etc/init.d/*")):
        try:
            if not os.path.isfile(path) or os.path.getsize(path) > 200000:
                continue
            with open(path, "rb") as f:
                head = f.read(64)
        except OSError:
            continue
        if re.match(rb"#! ?/(usr/)?bin/(env )?(ba|da)?sh\b", head):
            found.append(path)
    return found


LANGUAGES = [
    ("c", "Cpp.syx", c_ends, lambda: sorted(p for p in glob.glob("/usr/include/*.h") if os.path.getsize(p) > 8000)),
    ("python", "python.syx", python_ends, lambda: sorted(glob.glob("/usr/lib/python3*/*.py"))),
    ("js", "JScript.syx", js_ends, lambda: [
        p for pattern in ("/usr/share/javascript/*/*.js", "/usr/share/javascript/*/*/*.js",
                          "/usr/share/nodejs/*/*.js", "/usr/share/nodejs/*/lib/*.js",
                          "/usr/share/doc/*/_static/*.js")
        for p in sorted(glob.glob(pattern)) if not p.endswith(".min.js")]),
    ("shell", "Shell.syx", shell_ends, shell_scripts),
    ("css", "css.syx", css_ends, lambda: [
        p for pattern in ("/usr/share/javascript/*/*.css", "/usr/share/javascript/*/*/*.css",
                          "/usr/share/gitweb/static/*.css", "/usr/share/doc/*/_static/*.css")
        for p in sorted(glob.glob(pattern))]),
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    manifest = []
    for lang, syntax, reference, candidates in LANGUAGES:
        paths = candidates()
        # Spread the sample over the list: files of one corner of a folder look alike.
        want = FILES[lang]
        step = max(1, len(paths) // (want * 3)) if paths else 1
        taken = 0
        seen = set()
        for path in paths[::step] + paths:
            if taken >= want:
                break
            try:
                with open(path, "rb") as f:
                    raw = f.read()
            except OSError:
                continue
            # Packages ship copies of one file (each documentation its own jquery.js).
            if raw in seen:
                continue
            seen.add(raw)
            rows = normalize(raw)
            if len(rows) < 20 or max(len(r) for r in rows) > 400:
                continue  # too short to say much, or minified
            ends = reference(rows)
            if ends is None:
                continue
            name = f"{lang}-{taken}.txt"
            with open(os.path.join(out, name), "w", newline="\n") as f:
                f.write("\n".join(rows) + "\n")
            manifest.append(f"FILE\t{name}\t{syntax}\t{path}")
            manifest.append("ENDS\t" + "".join(ends))
            taken += 1
    with open(os.path.join(out, "manifest.txt"), "w", newline="\n") as f:
        f.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()
