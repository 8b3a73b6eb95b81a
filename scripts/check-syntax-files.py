#!/usr/bin/env python3
"""Checks the shipped syntax files (data/Syntax) against the syntax file format.

    python3 scripts/check-syntax-files.py [SYNTAX_FOLDER]

Every ".syx" file: exact section headers, each entry section closed by an empty line (an
unclosed section would swallow the next header), "[StandardExtensions]" followed by its value
line, keys known to their section, [Block] and [Fold] entries after their opening "Name" / "Id",
valid Boolean, flag, level and kind values, keyword words without blanks, duplicates or empty
pieces, and regular expressions that compile. Also "HtmlMulti.ini" (keys 1 to 8 naming shipped
files), "_list.ver" (UTF-16 with a mark, one section with a "Name" per highlighter) and the
companion ".ini" of a syntax (completion key lists whose items all have a label and a known kind
and whose "@" includes name keys of their section, user-menu lines with a label, no key given
twice in a section, ASCII only). Prints each fault with file and line and exits with 1 when there
is any.
"""
import os
import re
import sys

FOLDER = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "data", "Syntax")

TEXT, CHAR, ON1, OFF0, BOOL, BAR, TRIMMED, ONE_OR_TWO, SORT, LEVEL, KIND = range(11)
OPTIONS = {
    "LineCommentA": TEXT, "LineCommentB": TEXT, "CommentStartA": TEXT, "CommentEndA": TEXT,
    "CommentStartB": TEXT, "CommentEndB": TEXT, "CommentDocA": TEXT, "CommentDocB": TEXT,
    "AllowNestedComments": ON1, "OnlyLineCommentIfFirstChar": ONE_OR_TWO,
    "OnlyLineCommentIfFirstCharA": ONE_OR_TWO, "OnlyLineCommentIfFirstCharB": ONE_OR_TWO,
    "Char": CHAR, "String": CHAR, "String2": CHAR, "StringOnLine": ON1, "VerbatimStringStart": CHAR,
    "HexIdentifier": TEXT, "Escape": TEXT, "AllowEscapeOutsideString": ON1, "Symbols": TEXT,
    "Numbers": TEXT, "Case": ON1, "CaseTags": ON1, "HighlightUrl": ON1, "BlockEsc": TEXT,
    "CommentEsc": TEXT, "AutoCompleteTags": ON1, "AddProjectClassesToCompletion": ON1,
    "AutoCloseBraceStart": TEXT, "AutoCloseBraceEnd": TEXT, "AutoCloseBlockStart": TEXT,
    "AutoCloseBlockEnd": TEXT, "OnlyHighlightInBlock": ON1, "EndOpenBlockAt": TEXT,
    "AutoCompleteCharA": CHAR, "AutoCompleteCharB": CHAR, "AutoCompleteCharC": CHAR,
    "AutoCompleteSort": SORT, "HintCharStart": CHAR, "HintCharEnd": CHAR,
    "AllowHighlightBetweenTags": ON1, "SymbolWordsA": TRIMMED, "SymbolWordsB": TRIMMED,
    "SymbolWordsC": TRIMMED, "HereDocSymbol": TEXT, "DigitSeparator": TEXT,
    "StringLineContinues": ON1, "LineCommentContinues": ON1, "String2NoEscape": ON1,
}
FOLD_OPTIONS = {
    "AllowedWordSymbols": TEXT, "Case": ON1, "DefaultBegin": TEXT, "DefaultEnd": TEXT,
    "FoldLineComments": OFF0, "FoldOnIndention": OFF0, "List_ClassSeparator": TEXT, "List_Exclude": BAR,
}
REGION = {"Start": BAR, "End": BAR, "CommentStart": TEXT}
BLOCK = {
    "Name": TEXT, "OnLine": BOOL, "AsString": BOOL, "Start": TEXT, "End": TEXT, "FirstOnLine": BOOL,
    "OnlyAfter": TEXT, "HighlightKeywords": BOOL, "HighlightSymbols": BOOL, "HighlightBlocks": BOOL,
    "HighlightNumbers": BOOL, "HighlightStrings": BOOL, "HighlightChars": BOOL,
}
FOLD = {"Id": TEXT, "Begin": BAR, "End": BAR, "Level": LEVEL, "ListItem": KIND, "Name": TEXT}
LEVELS = {"nltfirst", "nltnestedonly", "nltregion", "nltnestedregion", "nltregionindent",
          "nltnestedregionindent", "nltcommentregion", "nltskip"}
KINDS = {"cestruct", "ceenum", "ceclass", "cemethod", "cefunction", "ceconstructor", "cedestructor",
         "ceproperty", "cetagstyle", "ceskip", "cetagscript", "cetaghead", "cetagbody", "cetag", "cens",
         "celine", "cedefine", "ceregion", "ceunknown"}
SECTIONS = {"[Options]": OPTIONS, "[FoldOptions]": FOLD_OPTIONS, "[Region]": REGION, "[Block]": BLOCK,
            "[Fold]": FOLD, "[Tags]": None, "[Keywords]": None}

faults = []


def fault(path, line_no, text):
    faults.append(f"{os.path.basename(path)}:{line_no}: {text}")


def read_text(path):
    data = open(path, "rb").read()
    if data.startswith(b"\xff\xfe"):
        return data[2:].decode("utf-16-le"), "utf-16"
    if data.startswith(b"\xef\xbb\xbf"):
        return data[3:].decode("utf-8"), "utf-8"
    try:
        return data.decode("ascii"), "ascii"
    except UnicodeDecodeError:
        # Without a mark the editor reads the ANSI code page: only ASCII reads the same everywhere.
        return data.decode("latin-1"), "ansi"


def check_value(path, n, key, form, value):
    if form == CHAR and len(value) != 1:
        fault(path, n, f"'{key}' takes one character, not '{value}'")
    elif form == ON1 and value != "1":
        fault(path, n, f"'{key}' is switched on by '1' only; '{value}' does nothing")
    elif form == OFF0 and value != "0":
        fault(path, n, f"'{key}' is switched off by '0' only; '{value}' does nothing")
    elif form == ONE_OR_TWO and value not in ("1", "2"):
        fault(path, n, f"'{key}' takes 1 or 2")
    elif form == SORT and value not in ("0", "1", "2"):
        fault(path, n, f"'{key}' takes 0, 1 or 2")
    elif form == BOOL and not (re.fullmatch(r"[+-]?\d+", value) or value.lower() in ("true", "false")):
        fault(path, n, f"'{key}' needs a number, True or False (the load fails on '{value}')")
    elif form == LEVEL and value.lower() not in LEVELS:
        fault(path, n, f"unknown fold level '{value}'")
    elif form == KIND and value.lower() not in KINDS:
        fault(path, n, f"unknown list item kind '{value}'")
    elif form == BAR and ("||" in value or value.startswith("|")):
        fault(path, n, f"'{key}' has an empty piece")
    elif form == TRIMMED and value != value.strip():
        fault(path, n, f"'{key}' is trimmed; blanks around it are lost")


def check_words(path, n, section, name, value):
    if name.startswith("#") and section == "[Keywords]":
        try:
            re.compile(value)
        except re.error as e:
            fault(path, n, f"pattern of '{name}' does not compile: {e}")
        return
    words = value.split("|")
    if words and words[-1] == "":
        words.pop()  # one trailing bar adds nothing
    seen = set()
    for w in words:
        if w == "":
            fault(path, n, f"group '{name}' has an empty word")
        elif re.search(r"\s", w):
            fault(path, n, f"group '{name}': word '{w}' holds a blank and can never match")
        key = w.lower() if section == "[Tags]" else w
        if w and key in seen:
            fault(path, n, f"group '{name}': '{w}' twice")
        seen.add(key)


def check_syx(path):
    text, encoding = read_text(path)
    if encoding == "ansi":
        fault(path, 1, "characters beyond ASCII without a byte-order mark")
    lines = text.splitlines()
    seen_headers = set()
    i = 0
    while i < len(lines):
        line = lines[i]
        n = i + 1
        if not line.startswith("["):
            if line.strip() and not line.startswith(";"):
                fault(path, n, "line outside any section (ignored by the loader)")
            i += 1
            continue
        header = line
        if header != header.rstrip() or (header not in SECTIONS and header != "[StandardExtensions]"):
            fault(path, n, f"unknown section header '{header}'")
            i += 1
            continue
        if header in seen_headers:
            fault(path, n, f"second '{header}' section")
        seen_headers.add(header)
        if header == "[StandardExtensions]":
            if i + 1 >= len(lines):
                fault(path, n, "'[StandardExtensions]' without its value line (the load fails)")
                break
            value = lines[i + 1]
            if "=" not in value:
                fault(path, n + 1, "extension line without '='")
            else:
                for ext in value.split("=", 1)[1].split("|"):
                    if not re.fullmatch(r"\.[A-Za-z0-9_+-]+", ext):
                        fault(path, n + 1, f"extension '{ext}' is not a dot and a name")
            if i + 2 < len(lines) and lines[i + 2] != "":
                fault(path, n + 2, "an empty line must follow the extension line")
            i += 3
            continue
        table = SECTIONS[header]
        opened = False
        i += 1
        while i < len(lines) and lines[i] != "":
            entry, n = lines[i], i + 1
            i += 1
            if entry.startswith("["):
                fault(path, n, f"header '{entry}' inside '{header}': close the section with an empty line")
                continue
            if "=" not in entry:
                fault(path, n, "entry without '=' (skipped by the loader)")
                continue
            key, value = entry.split("=", 1)
            if table is None:
                check_words(path, n, header, key, value)
                continue
            if header in ("[Block]", "[Fold]"):
                if "_" not in key:
                    fault(path, n, f"'{key}' lacks its prefix and '_'")
                    continue
                key = key.split("_", 1)[1]
                opener = "Name" if header == "[Block]" else "Id"
                if key == opener:
                    opened = True
                elif key in table and not opened:
                    fault(path, n, f"'{key}' before the first '{opener}' (the load fails)")
            if key not in table:
                fault(path, n, f"unknown key '{key}' in '{header}'")
                continue
            check_value(path, n, key, table[key], value)
    if not text.endswith("\n"):
        fault(path, len(lines), "the file does not end with a line break")
    if "[StandardExtensions]" not in seen_headers:
        fault(path, 1, "no '[StandardExtensions]' section")


def read_ini(path, text):
    """The sections of an INI text as {section: {key: (value, line)}}. A key given again in its
    section (in any letter case) is a fault: the system's INI reader returns the first only."""
    sections, current = {}, None
    for n, line in enumerate(text.splitlines(), 1):
        if not line.strip() or line.startswith(";"):
            continue
        m = re.fullmatch(r"\[([^\]]+)\]", line)
        if m:
            current = sections.setdefault(m.group(1), {})
        elif "=" in line and current is not None:
            k, v = line.split("=", 1)
            if k.lower() in (x.lower() for x in current):
                fault(path, n, f"key '{k}' is given twice in its section (only the first is read)")
            else:
                current[k] = (v, n)
        else:
            fault(path, n, "line is neither a section nor a key")
    return sections


def check_ini_like(path, expect_utf16):
    text, encoding = read_text(path)
    if expect_utf16 and encoding != "utf-16":
        fault(path, 1, "must be UTF-16 little-endian with a byte-order mark")
    return {name: {k: v for k, (v, _) in keys.items()} for name, keys in read_ini(path, text).items()}


# The kind letters completion has images for (digits too); "-" makes an entry without one.
KIND_LETTERS = set("lvpemfotncxabghiuw0123456789-")
KEY_LIST_SECTIONS = ("AutoComplete", "TagComplete")


def check_companion(path):
    """A syntax's companion file, read as the editor reads it: key-list items are separated by
    "#" and one more character, an item starting with "@" includes the key named before its "|",
    any other item is label|value+kind."""
    text, encoding = read_text(path)
    if encoding != "ascii":
        fault(path, 1, "must be ASCII")
    sections = read_ini(path, text)
    for name in KEY_LIST_SECTIONS:
        keys = sections.get(name, {})
        lower = {k.lower() for k in keys}
        for k, (v, n) in keys.items():
            items, at = [], 0
            while at < len(v):
                h = v.find("#", at)
                h = len(v) if h < 0 else h
                items.append(v[at:h])
                at = h + 2
            for item in items:
                if item.startswith("@"):
                    target = item.split("|", 1)[0]
                    if target.lower() not in lower:
                        fault(path, n, f"'{k}' includes '{target}', which is not a key of [{name}]")
                    continue
                label, bar, rest = item.partition("|")
                if not bar or not label.strip():
                    fault(path, n, f"item '{item}' of '{k}' has no label")
                    continue
                plus = rest.find("+")
                kind = rest[plus + 1:].strip()[-1:] if plus >= 0 else ""
                if kind and kind not in KIND_LETTERS:
                    fault(path, n, f"item '{item}' of '{k}' has the unknown kind '{kind}'")
    for k, (v, n) in sections.get("UserMenu", {}).items():
        if not v.split("|", 1)[0].strip():
            fault(path, n, f"user-menu line '{k}' has no label")


def main():
    names = sorted(f for f in os.listdir(FOLDER) if f.lower().endswith(".syx"))
    for f in names:
        check_syx(os.path.join(FOLDER, f))
    bases = {os.path.splitext(f)[0].lower(): f for f in names}

    for base, f in sorted(bases.items()):
        companion = os.path.join(FOLDER, os.path.splitext(f)[0] + ".ini")
        if os.path.exists(companion):
            check_companion(companion)

    multi = os.path.join(FOLDER, "HtmlMulti.ini")
    if os.path.exists(multi):
        sections = check_ini_like(multi, False)
        keys = sections.get("Highlighters")
        if keys is None:
            fault(multi, 1, "no section 'Highlighters'")
        else:
            for k, v in keys.items():
                if k not in [str(i) for i in range(1, 9)]:
                    fault(multi, 1, f"key '{k}' is not one of 1 to 8")
                elif v and v not in names:
                    fault(multi, 1, f"key {k} names '{v}', which is not shipped (names are exact)")
    else:
        fault(multi, 0, "missing")

    lst = os.path.join(FOLDER, "_list.ver")
    if os.path.exists(lst):
        sections = check_ini_like(lst, True)
        for name, keys in sections.items():
            if name.lower() not in bases:
                fault(lst, 1, f"section '{name}' has no syntax file '{name}.syx'")
            if not keys.get("Name"):
                fault(lst, 1, f"section '{name}' has no 'Name'")
        listed = {s.lower() for s in sections}
        for base, f in bases.items():
            if base not in listed:
                fault(lst, 1, f"'{f}' is not listed")
    else:
        fault(lst, 0, "missing")

    for f in faults:
        print(f)
    print(f"{len(names)} syntax files checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
