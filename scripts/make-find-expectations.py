#!/usr/bin/env python3
"""Writes a random document and random find texts with the matches pcre2grep finds in it.

The search tests run under Wine and cannot start pcre2grep; the build runs this script on the
host instead (tests/CMakeLists.txt), and the tests compare the editor's find next with it.

Usage: make-find-expectations.py OUTDIR

OUTDIR/doc.txt   the document, rows ended by LF
OUTDIR/cases.txt one block per find text:
    CASE <tab> regex|plain <tab> case|nocase <tab> word|any <tab> text
    M <tab> row <tab> column <tab> length      (every match, in text order, 0-based)
    END
The texts never match an empty string and never span rows, so that the line-by-line grep and
the editor's search over the whole text must agree.
"""
import os
import random
import subprocess
import sys

ALPHABET = "abcdeABxy12. "
ROWS = 400
PATTERNS = 60
PLAIN = 40


def document(rng):
    rows = []
    for _ in range(ROWS):
        kind = rng.random()
        if kind < 0.1:
            rows.append("")
        elif kind < 0.5:
            # Mostly blanks: matches lie far apart now and then.
            rows.append(" " * rng.randint(0, 8))
        else:
            rows.append("".join(rng.choice(ALPHABET) for _ in range(rng.randint(1, 30))))
    return rows


def atom(rng):
    choice = rng.random()
    if choice < 0.45:
        c = rng.choice("abcdeABxy12")
        return c
    if choice < 0.55:
        return "\\."
    if choice < 0.65:
        return "."
    if choice < 0.75:
        return "[" + "".join(rng.sample("abcdxy", 2)) + "]"
    if choice < 0.85:
        return "\\d"
    return "[a-c]"


def pattern(rng):
    parts = [atom(rng) + rng.choice(["", "", "+"])]
    for _ in range(rng.randint(0, 3)):
        parts.append(atom(rng) + rng.choice(["", "", "", "+", "?", "*"]))
    p = "".join(parts)
    if rng.random() < 0.2:
        p = "(" + p + "|" + atom(rng) + atom(rng) + ")"
    return p


def grep(doc_path, text, regex, case, word):
    args = ["pcre2grep", "--line-offsets"]
    if not regex:
        args.append("-F")
    if not case:
        args.append("-i")
    if word:
        args.append("-w")
    args += ["-e", text, doc_path]
    out = subprocess.run(args, capture_output=True, text=True)
    if out.returncode not in (0, 1):
        raise SystemExit("pcre2grep failed: " + out.stderr)
    matches = []
    for line in out.stdout.splitlines():
        row, rest = line.split(":", 1)
        col, length = rest.split(",")
        matches.append((int(row) - 1, int(col), int(length)))
    return matches


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    rng = random.Random(20261215)
    rows = document(rng)
    doc_path = os.path.join(outdir, "doc.txt")
    with open(doc_path, "w", newline="\n") as f:
        f.write("\n".join(rows) + "\n")
    cases = []
    for _ in range(PATTERNS):
        cases.append((pattern(rng), True, rng.random() < 0.5, False))
    for _ in range(PLAIN):
        n = rng.randint(1, 3)
        word = rng.random() < 0.3
        # Whole words: letters and digits only, where a word boundary and the editor's word
        # delimiters (blank, full stop) mean the same.
        text = "".join(rng.choice("abcdeABxy12" if word else "abcdeABxy12.") for _ in range(n))
        cases.append((text, False, rng.random() < 0.5, word))
    lines = []
    for text, regex, case, word in cases:
        lines.append("CASE\t%s\t%s\t%s\t%s" % ("regex" if regex else "plain", "case" if case else "nocase",
                                             "word" if word else "any", text))
        for row, col, length in grep(doc_path, text, regex, case, word):
            lines.append("M\t%d\t%d\t%d" % (row, col, length))
        lines.append("END")
    with open(os.path.join(outdir, "cases.txt"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
