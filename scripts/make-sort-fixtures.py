#!/usr/bin/env python3
"""Writes the numeric sort fixtures of the editor's tests and their expected orders by GNU sort.

The rows are plain numbers (no digit groups, no exponents), so that GNU sort's general numeric
order (`LC_ALL=C sort -s -g`) and the editor's numeric keys must agree; many values repeat, so
that ties show whether both keep the rows' first order. The expected files are made by running
GNU sort itself; the tests (run under Wine) compare the editor's results with them.

    numbers.txt        "<number> <word>", numbers of varying width
    numbers.asc        LC_ALL=C sort -s -g numbers.txt
    numbers.desc       LC_ALL=C sort -s -g -r numbers.txt
    columns.csv        "<number>;<number>;<word>": two fixed-width fields without blanks
    columns.k1         LC_ALL=C sort -s -g -k1.1,1.10 columns.csv    (the first field)
    columns.k12        LC_ALL=C sort -s -g -k1.12,1.19 columns.csv   (the second field)

Usage: make-sort-fixtures.py [FOLDER]   (default: tests/fixtures/sort beside this script)
"""
import os
import random
import subprocess
import sys

WORDS = ["apple", "Berry", "cherry", "date", "Elder", "fig", "grape", "kiwi", "lemon", "mango", "x10", "x9"]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "fixtures", "sort")
    os.makedirs(folder, exist_ok=True)
    rnd = random.Random(20261215)
    rows = []
    for i in range(1500):
        kind = rnd.randrange(5)
        if kind == 0:
            num = str(rnd.randrange(-50, 50))
        elif kind == 1:
            num = "%.2f" % (rnd.randrange(-2000, 2000) / 100.0)
        elif kind == 2:
            num = "%d.%d" % (rnd.randrange(0, 20), rnd.randrange(0, 10))
        elif kind == 3:
            num = "-%d.5" % rnd.randrange(0, 5)
        else:
            num = "%05d" % rnd.randrange(0, 30)
        rows.append("%s %s%d" % (num, rnd.choice(WORDS), i))
    csv = []
    for i in range(1500):
        a = rnd.randrange(-300, 300) / 4.0
        b = rnd.randrange(-60, 60) / 2.0
        csv.append("%+010.3f;%+08.2f;%s%d" % (a, b, rnd.choice(WORDS), i))
    write(folder, "numbers.txt", rows)
    write(folder, "columns.csv", csv)
    env = dict(os.environ, LC_ALL="C")
    runs = [
        ("numbers.asc", ["-s", "-g"], "numbers.txt"),
        ("numbers.desc", ["-s", "-g", "-r"], "numbers.txt"),
        ("columns.k1", ["-s", "-g", "-k1.1,1.10"], "columns.csv"),
        ("columns.k12", ["-s", "-g", "-k1.12,1.19"], "columns.csv"),
    ]
    for out, args, source in runs:
        with open(os.path.join(folder, source), "rb") as f:
            data = f.read()
        result = subprocess.run(["sort"] + args, input=data, env=env, check=True, capture_output=True)
        with open(os.path.join(folder, out), "wb") as f:
            f.write(result.stdout)


def write(folder, name, rows):
    with open(os.path.join(folder, name), "w", newline="\n") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
