#!/usr/bin/env python3
"""Builds the language models of the code-page detector (src/common/CodePageModels.cpp).

Every model is learnt from the translations of the gettext catalogues installed under
/usr/share/locale (the msgstr texts of every *.mo file of the language; English from the msgid
texts of the French catalogues). data/CodePageModels/README.md records which languages and which
catalogues; run this script again on a machine with the same packages to reproduce the file:

    scripts/make-codepage-models.py > src/common/CodePageModels.cpp

A model holds, for one language:
  - its alphabet: the characters beyond ASCII that its text uses (lower case), in falling order
    of frequency, letters, combining marks and typographic punctuation alike;
  - the costs of letter pairs: -log2 P(next | previous) in half bits over the symbols
    "boundary" (space, ASCII punctuation, digits), the ASCII letters (one shared symbol for
    languages of another script, whose ASCII letters then pay the cost of a generic Latin letter
    on top) and the alphabet;
  - its most frequent words that hold a character beyond ASCII.
"""
import collections
import glob
import math
import re
import struct
import sys
import unicodedata

LOCALE = "/usr/share/locale"

# Language code -> (catalogue folders, script). The order is the order of the generated table.
LANGUAGES = [
    ("en", ["fr"], "Latin"),  # msgid texts
    ("fr", ["fr"], "Latin"), ("de", ["de"], "Latin"), ("es", ["es"], "Latin"),
    ("pt", ["pt", "pt_BR"], "Latin"), ("it", ["it"], "Latin"), ("nl", ["nl"], "Latin"),
    ("sv", ["sv"], "Latin"), ("da", ["da"], "Latin"), ("nb", ["nb"], "Latin"),
    ("fi", ["fi"], "Latin"), ("is", ["is"], "Latin"), ("ca", ["ca"], "Latin"),
    ("cs", ["cs"], "Latin"), ("sk", ["sk"], "Latin"), ("pl", ["pl"], "Latin"),
    ("hu", ["hu"], "Latin"), ("ro", ["ro"], "Latin"), ("hr", ["hr"], "Latin"),
    ("sl", ["sl"], "Latin"), ("tr", ["tr"], "Latin"), ("lt", ["lt"], "Latin"),
    ("lv", ["lv"], "Latin"), ("et", ["et"], "Latin"), ("vi", ["vi"], "Latin"),
    ("ru", ["ru"], "Cyrillic"), ("uk", ["uk"], "Cyrillic"), ("be", ["be"], "Cyrillic"),
    ("bg", ["bg"], "Cyrillic"), ("sr", ["sr"], "Cyrillic"), ("mk", ["mk"], "Cyrillic"),
    ("el", ["el"], "Greek"), ("he", ["he"], "Hebrew"), ("ar", ["ar"], "Arabic"),
    ("fa", ["fa"], "Arabic"), ("th", ["th"], "Thai"),
]

MAX_ALPHABET = 90          # characters beyond ASCII per language
MIN_SHARE = 2e-5           # of all symbols, for a character to join the alphabet
MAX_WORDS = 96
MAX_COST = 61              # half bits; the encoding below has 62 values
BYTES_PER_LANGUAGE = 3_000_000


def mo_pairs(path):
    data = open(path, "rb").read()
    if len(data) < 20:
        return
    for order in "<>":
        if struct.unpack(order + "I", data[:4])[0] == 0x950412DE:
            break
    else:
        return
    _, _, n, orig, trans = struct.unpack(order + "5I", data[:20])
    for i in range(n):
        if orig + 8 * i + 8 > len(data) or trans + 8 * i + 8 > len(data):
            return
        ol, oo = struct.unpack(order + "II", data[orig + 8 * i:orig + 8 * i + 8])
        tl, to = struct.unpack(order + "II", data[trans + 8 * i:trans + 8 * i + 8])
        yield data[oo:oo + ol], data[to:to + tl]


MARKUP = re.compile(r"<[^>]{0,80}>|&[a-zA-Z]+;|%(\d+\$)?[-+ 0#]*\d*(\.\d+)?[a-zA-Z]|\\[nt]|[_&](?=\w)")


def texts(code, folders):
    seen = set()
    size = 0
    for folder in folders:
        for path in sorted(glob.glob(f"{LOCALE}/{folder}/LC_MESSAGES/*.mo")):
            for msgid, msgstr in mo_pairs(path):
                if not msgid:
                    continue  # the catalogue's header
                raw = msgid.split(b"\0") if code == "en" else msgstr.split(b"\0")
                for part in raw:
                    try:
                        s = part.decode("utf-8")
                    except UnicodeDecodeError:
                        continue
                    if code != "en" and part in msgid.split(b"\0"):
                        continue  # left untranslated
                    s = MARKUP.sub(" ", s)
                    if len(s) < 2 or s in seen:
                        continue
                    seen.add(s)
                    size += len(s)
                    yield unicodedata.normalize("NFC", s)
                    if size > BYTES_PER_LANGUAGE:
                        return


def to_cp1258_form(s):
    """Vietnamese as code page 1258 writes it: a base letter the page has, then tone marks."""
    out = []
    for ch in s:
        try:
            ch.encode("cp1258")
            out.append(ch)
            continue
        except UnicodeEncodeError:
            pass
        parts = unicodedata.normalize("NFD", ch)
        base, marks = parts[0], list(parts[1:])
        merged = True
        while merged:
            merged = False
            for k, mark in enumerate(marks):
                composed = unicodedata.normalize("NFC", base + mark)
                try:
                    if len(composed) == 1 and composed.encode("cp1258"):
                        base = composed
                        del marks[k]
                        merged = True
                        break
                except UnicodeEncodeError:
                    pass
        out.append(base + "".join(marks))
    return "".join(out)


def lower(ch):
    if ch == "\u0130":
        return "i"
    lo = ch.lower()
    return lo if len(lo) == 1 else ch


# Typographic punctuation, which every language uses alike: the detector reads it as a boundary
# (the set of IsTypographic in src/common/CodePageDetect.cpp), and spaces beyond ASCII.
NEUTRAL = ("\u00a0\u00ab\u00bb\u2018\u2019\u201a\u201b\u201c\u201d\u201e\u2013\u2014\u2015"
           "\u2026\u2022\u20ac\u00a9\u00ae\u00b0\u00b1\u00a7\u2122\u00b7\u00bf"
           "\u00a1\u2020\u2039\u203a\u00ad\u00a3\u00a5\u00a2\u00d7\u02bc\u20aa"
           "\u2009\u202f\u200b\ufeff")


def is_boundary(ch):
    return not ch.isalpha() and (ch < "\x80" or ch in NEUTRAL)


def is_wordish(ch):
    return ch.isalpha() or unicodedata.category(ch).startswith("M")


def build(code, folders, script):
    corpus = list(texts(code, folders))
    if code == "vi":
        corpus = [to_cp1258_form(s) for s in corpus]
    counts = collections.Counter()
    total = 0
    for s in corpus:
        for ch in s:
            ch = lower(ch)
            if not is_boundary(ch):
                counts[ch] += 1
            total += 1
    high = [(c, n) for c, n in counts.most_common() if c >= "\x80" and n >= max(20, total * MIN_SHARE)]
    # Symbols of another script than the language's own are left to the "unknown" costs.
    alphabet = [c for c, _ in high if script == "Latin" or not unicodedata.name(c, "").startswith("LATIN")]
    alphabet = alphabet[:MAX_ALPHABET]
    latin = script == "Latin"
    first = 27 if latin else 2
    index = {c: first + i for i, c in enumerate(alphabet)}
    size = first + len(alphabet)

    def symbol(ch):
        if is_boundary(ch):
            return 0
        if "a" <= ch <= "z":
            return ord(ch) - ord("a") + 1 if latin else 1
        return index.get(ch, -1)

    pairs = [[0] * size for _ in range(size)]
    unigram = [0] * size
    words = collections.Counter()
    for s in corpus:
        prev = 0
        word = []
        for ch in s + " ":
            ch = lower(ch)
            sym = symbol(ch)
            if is_wordish(ch) and sym > 0:
                word.append(ch)
            else:
                if word and any(c >= "\x80" for c in word):
                    words["".join(word)] += 1
                word = []
            if sym < 0:
                prev = 0
                continue
            if sym == 0 and prev == 0:
                continue
            pairs[prev][sym] += 1
            unigram[sym] += 1
            prev = sym
    uni_total = sum(unigram)
    costs = []
    for a in range(size):
        row_total = sum(pairs[a])
        for b in range(size):
            p_uni = (unigram[b] + 0.5) / (uni_total + 0.5 * size)
            p = (pairs[a][b] + 2.0 * p_uni) / (row_total + 2.0)
            costs.append(min(MAX_COST, round(-2 * math.log2(p))))
    top_words = [w for w, n in words.most_common(MAX_WORDS) if n >= 3]
    return alphabet, costs, top_words, size


def latin_letter_costs():
    counts = collections.Counter()
    for s in texts("en", ["fr"]):
        for ch in s.lower():
            if "a" <= ch <= "z":
                counts[ch] += 1
    total = sum(counts.values())
    return [min(MAX_COST, round(-2 * math.log2((counts[chr(97 + i)] + 1) / (total + 26)))) for i in range(26)]


def cost_chars(values):
    out = []
    for v in values:
        out.append(chr(65 + v) if v < 26 else chr(97 + v - 26) if v < 52 else chr(48 + v - 52))
    return "".join(out)


def wide_literal(s):
    out = []
    for ch in s:
        if " " <= ch < "\x7f" and ch not in "\\\"":
            out.append(ch)
        else:
            out.append("\\u%04X" % ord(ch))
    return 'L"' + "".join(out) + '"'


def main():
    print("// Generated by scripts/make-codepage-models.py from the gettext catalogues listed in")
    print("// data/CodePageModels/README.md. Do not edit: change the script and run it again.")
    print('#include "common/CodePageModels.h"')
    print()
    print("namespace codepage {")
    print()
    print("namespace {")
    print()
    print("// clang-format off")
    names = []
    for code, folders, script in LANGUAGES:
        alphabet, costs, words, size = build(code, folders, script)
        names.append((code, script, size))
        print(f"const wchar_t kAlphabet_{code}[] = {wide_literal(''.join(alphabet))};")
        print(f"const wchar_t kWords_{code}[] = {wide_literal(' '.join(words))};")
        print(f"const char kCosts_{code}[] =")
        chars = cost_chars(costs)
        for i in range(0, len(chars), 96):
            print(f'    "{chars[i:i + 96]}"')
        print("    ;")
        print()
    print(f'const char kLatinLetterCosts[] = "{cost_chars(latin_letter_costs())}";')
    print()
    print("const TLanguageModel kModels[] = {")
    for code, script, size in names:
        print(f'    {{"{code}", TModelScript::ms{script}, kAlphabet_{code}, kCosts_{code}, kWords_{code}}},')
    print("};")
    print("// clang-format on")
    print()
    print("}  // namespace")
    print()
    print("std::span<const TLanguageModel> LanguageModels() {")
    print("  return kModels;")
    print("}")
    print()
    print("const char* LatinLetterCosts() {")
    print("  return kLatinLetterCosts;")
    print("}")
    print()
    print("}  // namespace codepage")


if __name__ == "__main__":
    sys.exit(main())
