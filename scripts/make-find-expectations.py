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

OUTDIR/order/NAME.txt  real texts (sources and multilingual prose of the tree), UTF-8, rows
                       ended by LF, no break after the last row
OUTDIR/order/cases.txt every match of each pattern of a table in each text, in the order of a
                       global search of the whole text, as PCRE2 itself (the system's 16-bit
                       library, called directly) gives them:
    DOC <tab> name
    CASE <tab> case|nocase <tab> pattern
    M <tab> row <tab> column <tab> end row <tab> end column    (0-based, UTF-16 columns)
    END
"""
import ctypes
import glob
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


# ---- Match order over real texts --------------------------------------------------------------

# Anchors, word boundaries, patterns that match empty, alternations with an empty branch,
# trailing blanks, lookarounds, Unicode classes, matches over line breaks.
ORDER_PATTERNS = [
    ("case", r"^"),
    ("case", r"$"),
    ("case", r"^\s*$"),
    ("case", r"\A"),
    ("case", r"\z"),
    ("case", r"^\w+"),
    ("case", r";$"),
    ("case", r"\b"),
    ("case", r"\B"),
    ("nocase", r"\bthe\b"),
    ("case", r"x*"),
    ("case", r"\s*"),
    ("case", r"(?=e)"),
    ("nocase", r"a|"),
    ("case", r"|t"),
    ("case", r"(?:ab|)"),
    ("case", r"\s+$"),
    ("case", r"[ \t]+$"),
    ("case", r"\s+"),
    ("case", r"(?<=\()\w+"),
    ("case", r"(?<!\w)\d+"),
    ("case", r"\w+(?=\()"),
    ("case", r"(?<=[.,;]\s)\w"),
    ("case", r"\p{L}+"),
    ("case", r"\p{Lu}"),
    ("case", r"[^\x00-\x7F]+"),
    ("case", r"\p{Han}+|\p{Cyrillic}+"),
    ("nocase", r"\w+"),
    ("case", r"\n\s*\n"),
    ("case", r"\}\R"),
    ("case", r"(?s)\{.*?\}"),
    ("case", r"\X"),
]

# The real texts: a source file of the tree, and prose in many scripts (the code-page samples
# read in their code pages), the syntax samples and the view sample; now and then a row ends in
# blanks, as rows do in files edited elsewhere.
ORDER_CODE = "src/memo/undo/QvMemoUndo.Document.cpp"
CODE_PAGES = {"cp20866": "koi8_r", "cp28592": "iso8859_2", "ja-html-eucjp": "euc_jp", "ja-html-jis": "iso2022_jp",
              "ja-html-sjis": "shift_jis", "ja-man-eucjp": "euc_jp", "ja-man-jis": "iso2022_jp",
              "ja-man-sjis": "shift_jis"}


def order_texts(root):
    with open(os.path.join(root, ORDER_CODE), encoding="utf-8") as f:
        code = f.read().split("\n")
    if code and code[-1] == "":
        code.pop()
    prose = []
    fixtures = os.path.join(root, "tests", "fixtures")
    # First the texts with letters that take combining marks (Vietnamese), surrogate pairs and
    # right-to-left scripts, so that a walk over the first matches meets them.
    first = ["cp1258"]
    with open(os.path.join(fixtures, "memo", "view-sample.txt"), encoding="utf-8") as f:
        prose += f.read().splitlines()
    prose.append("")
    for path in sorted(glob.glob(os.path.join(fixtures, "codepage-detect", "*.txt")),
                       key=lambda p: (os.path.splitext(os.path.basename(p))[0] not in first, p)):
        name = os.path.splitext(os.path.basename(path))[0]
        if "-jis" in name or "-eucjp" in name:
            continue  # the same texts as their Shift-JIS twins
        with open(path, "rb") as f:
            prose += f.read().decode(CODE_PAGES.get(name, name)).splitlines()
        prose.append("")
    for path in sorted(p for p in glob.glob(os.path.join(fixtures, "syntax", "*")) if not p.endswith(".spans")):
        with open(path, encoding="utf-8") as f:
            prose += f.read().splitlines()
        prose.append("")
    blanks = [" ", "\t", "  ", " \t "]
    for i in range(3, len(prose), 7):
        prose[i] += blanks[i % len(blanks)]
    return {"code": code, "mixed": prose}


class Pcre2:
    UTF, UCP, MULTILINE, CASELESS, MATCH_INVALID_UTF = 0x80000, 0x20000, 0x400, 0x8, 0x4000000
    NOTEMPTY_ATSTART, ANCHORED, NEWLINE_ANYCRLF = 0x8, 0x80000000, 5

    def __init__(self):
        lib = ctypes.CDLL("libpcre2-16.so.0")
        lib.pcre2_compile_context_create_16.restype = ctypes.c_void_p
        lib.pcre2_compile_context_create_16.argtypes = [ctypes.c_void_p]
        lib.pcre2_set_newline_16.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
        lib.pcre2_compile_16.restype = ctypes.c_void_p
        lib.pcre2_compile_16.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_uint32,
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_size_t),
                                         ctypes.c_void_p]
        lib.pcre2_match_data_create_from_pattern_16.restype = ctypes.c_void_p
        lib.pcre2_match_data_create_from_pattern_16.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        lib.pcre2_match_16.restype = ctypes.c_int
        lib.pcre2_match_16.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_size_t,
                                       ctypes.c_uint32, ctypes.c_void_p, ctypes.c_void_p]
        lib.pcre2_get_ovector_pointer_16.restype = ctypes.POINTER(ctypes.c_size_t)
        lib.pcre2_get_ovector_pointer_16.argtypes = [ctypes.c_void_p]
        self.lib = lib

    def matches(self, pattern, case, text):
        """Every match in the order of a global search (the empty-match rule of Perl's /g)."""
        lib = self.lib
        units = text.encode("utf-16-le")
        n = len(units) // 2
        subject = ctypes.create_string_buffer(units, len(units) + 2)
        pat = pattern.encode("utf-16-le")
        cc = lib.pcre2_compile_context_create_16(None)
        lib.pcre2_set_newline_16(cc, self.NEWLINE_ANYCRLF)
        err, off = ctypes.c_int(), ctypes.c_size_t()
        flags = self.UTF | self.UCP | self.MULTILINE | self.MATCH_INVALID_UTF | (0 if case else self.CASELESS)
        code = lib.pcre2_compile_16(ctypes.create_string_buffer(pat, len(pat) + 2), len(pat) // 2, flags,
                                    ctypes.byref(err), ctypes.byref(off), cc)
        if not code:
            raise SystemExit("PCRE2 rejects %r (error %d)" % (pattern, err.value))
        md = lib.pcre2_match_data_create_from_pattern_16(code, None)
        out, start, options = [], 0, 0
        while start <= n:
            rc = lib.pcre2_match_16(code, subject, n, start, options, md, None)
            if rc < 0:
                if options == 0:
                    break
                # No non-empty match right at the empty one: go on one character further.
                start += 2 if start + 1 < n and 0xD800 <= int.from_bytes(units[2 * start:2 * start + 2], "little") < 0xDC00 else 1
                options = 0
                continue
            ov = lib.pcre2_get_ovector_pointer_16(md)
            b, e = ov[0], ov[1]
            out.append((b, e))
            start = e
            options = self.NOTEMPTY_ATSTART | self.ANCHORED if b == e else 0
        return out


def write_order(outdir, root):
    os.makedirs(os.path.join(outdir, "order"), exist_ok=True)
    pcre = Pcre2()
    lines = []
    for name, rows in order_texts(root).items():
        text = "\n".join(rows)
        with open(os.path.join(outdir, "order", name + ".txt"), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        # UTF-16 offsets of the row starts.
        starts, at = [], 0
        for row in rows:
            starts.append(at)
            at += len(row.encode("utf-16-le")) // 2 + 1

        def place(offset):
            lo, hi = 0, len(starts) - 1
            while lo < hi:
                mid = (lo + hi + 1) // 2
                if starts[mid] <= offset:
                    lo = mid
                else:
                    hi = mid - 1
            return lo, offset - starts[lo]

        lines.append("DOC\t" + name)
        for case, pattern in ORDER_PATTERNS:
            lines.append("CASE\t%s\t%s" % (case, pattern))
            for b, e in pcre.matches(pattern, case == "case", text):
                lines.append("M\t%d\t%d\t%d\t%d" % (place(b) + place(e)))
            lines.append("END")
    with open(os.path.join(outdir, "order", "cases.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
    write_order(sys.argv[1], os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
