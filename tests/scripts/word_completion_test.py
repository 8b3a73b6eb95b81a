#!/usr/bin/env python3
"""The document's words for a prefix on real source files of this system (Python's library and
C headers), against GNU grep: grep finds every occurrence of the prefix at a row start or after a
delimiter, running on over characters that are no delimiters and over dots; one spelling of each
word (the first found) is kept. memo_tests (WordCompletionReal.*) writes what the editor offers
for the same files and prefixes, and the two must agree.

Usage: word_completion_test.py RUN_TEST_SH MEMO_TESTS_EXE
A file that is not installed is left out; with none at all the test skips."""
import glob
import os
import random
import re
import subprocess
import sys
import tempfile

SOURCES = sorted(glob.glob("/usr/lib/python3*/*.py"))[::9][:14] + sorted(glob.glob("/usr/include/*.h"))[::7][:8]
PREFIXES_PER_FILE = 8


def pick_prefixes(text, rng):
    names = sorted(set(re.findall(r"\b[A-Za-z_][A-Za-z0-9_]{3,}", text)))
    rng.shuffle(names)
    return sorted({n[: rng.randint(2, 4)] for n in names[:PREFIXES_PER_FILE]})


def bracket(chars):
    """A bracket expression of grep's extended syntax holding exactly chars."""
    body = "".join(c for c in chars if c not in "]^-")
    return "[" + ("]" if "]" in chars else "") + body + ("^" if "^" in chars else "") + ("-" if "-" in chars else "") + "]"


def grep_words(text, prefix, delimiters):
    inside = bracket(delimiters)
    # Prefixes are letters, digits and underscores: nothing in them needs escaping.
    pattern = "(^|" + inside + ")" + prefix + "([^" + inside[1:] + "|\\.)*"
    out = subprocess.run(["grep", "-o", "-a", "-i", "-E", pattern], input=text.encode("latin-1"),
                         stdout=subprocess.PIPE, env={"LC_ALL": "C"}).stdout.decode("latin-1")
    words, seen = [], set()
    for match in out.split("\n"):
        word = match[1:] if match and match[0] in delimiters else match
        if len(word) < 2 or word.lower() in seen:
            continue
        seen.add(word.lower())
        words.append(word)
    # A prefix that is already the document's only word needs no list.
    if words == [prefix]:
        return []
    return words


def main():
    run_test, exe = sys.argv[1], sys.argv[2]
    rng = random.Random(20261218)
    files = {}
    with tempfile.TemporaryDirectory() as tmp:
        cases = os.path.join(tmp, "cases.txt")
        results = os.path.join(tmp, "results.txt")
        with open(cases, "w") as f:
            for path in SOURCES:
                if not os.path.isfile(path):
                    continue
                text = open(path, "rb").read().decode("latin-1").replace("\r", "")
                prefixes = pick_prefixes(text, rng)
                files[path] = (text, prefixes)
                f.write("FILE Z:" + path.replace("/", "\\") + "\n")
                for p in prefixes:
                    f.write("PREFIX " + p + "\n")
        if not files:
            print("no source file installed: skipped")
            return 0
        env = dict(os.environ)
        env["FENWIX_WORD_CASES"] = "Z:" + cases.replace("/", "\\")
        env["FENWIX_WORD_RESULTS"] = "Z:" + results.replace("/", "\\")
        rc = subprocess.run(["sh", run_test, exe, "--gtest_brief=1", "--gtest_filter=WordCompletionReal.*"], env=env).returncode
        if rc != 0 or not os.path.isfile(results):
            print("memo_tests failed")
            return 1
        offered, delimiters, path, prefix = {}, "", None, None
        for line in open(results, "rb").read().decode("latin-1").split("\n"):
            if line.startswith("DELIMITERS "):
                delimiters = "".join(chr(int(h, 16)) for h in line[11:].split())
            elif line.startswith("FILE Z:"):
                path = line[7:].replace("\\", "/")
            elif line.startswith("WORDS "):
                prefix = line[6:]
                offered[(path, prefix)] = []
            elif line.startswith("W "):
                offered[(path, prefix)].append(line[2:])
    compared, wrong, words = 0, 0, 0
    for path, (text, prefixes) in files.items():
        for p in prefixes:
            want = grep_words(text, p, delimiters)
            got = offered.get((path, p))
            compared += 1
            words += len(want)
            if got is None or sorted(got) != sorted(want):
                wrong += 1
                if wrong <= 10:
                    missing = sorted(set(want) - set(got or []))[:5]
                    extra = sorted(set(got or []) - set(want))[:5]
                    print(f"{path} '{p}': {len(got or [])} offered, grep finds {len(want)}; missing {missing} extra {extra}")
    print(f"{compared} prefixes over {len(files)} files compared ({words} words), {wrong} disagree")
    if words == 0:
        print("grep found no word at all: the comparison proves nothing")
        return 1
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
