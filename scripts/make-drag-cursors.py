#!/usr/bin/env python3
"""Draws the three cursors a text drag shows (src/platform/res/drag*.cur).

Each cursor is 32 x 32, monochrome, with its hot spot at the arrow's tip. The pictures are
drawn here from the rows below: '#' black, '.' white, anything else transparent. The arrow
is the same in all three; the sign beside it tells what a drop there does: a struck-out
circle (nothing), a box (the text moves) or a box with a plus (a copy).
"""
import os
import struct
import sys

ARROW = [
    "#",
    "##",
    "#.#",
    "#..#",
    "#...#",
    "#....#",
    "#.....#",
    "#......#",
    "#.......#",
    "#........#",
    "#.....#####",
    "#..#..#",
    "#.# #..#",
    "##  #..#",
    "#    #..#",
    "     #..#",
    "      ##",
]

def none_sign():
    # A ring with a stroke from its upper left to its lower right.
    rows = []
    for y in range(11):
        row = ""
        for x in range(11):
            d = ((x - 5) ** 2 + (y - 5) ** 2) ** 0.5
            if d > 5.6:
                row += " "
            elif d > 4.2 or (x == y and d <= 4.2):
                row += "#"
            else:
                row += "."
        rows.append(row)
    return rows


NONE_SIGN = none_sign()

BOX = [
    "###########",
    "#.........#",
    "#.........#",
    "#.........#",
    "#.........#",
    "#.........#",
    "#.........#",
    "#.........#",
    "###########",
]

COPY_BOX = [
    "###########",
    "#.........#",
    "#....#....#",
    "#....#....#",
    "#..#####..#",
    "#....#....#",
    "#....#....#",
    "#.........#",
    "###########",
]


def picture(sign):
    grid = [[" "] * 32 for _ in range(32)]
    for y, row in enumerate(ARROW):
        for x, c in enumerate(row):
            grid[y][x] = c
    for y, row in enumerate(sign):
        for x, c in enumerate(row):
            if c != " ":
                grid[18 + y][12 + x] = c
    return grid


def cursor_bytes(grid, hot_x=0, hot_y=0):
    xor_rows, and_rows = [], []
    for row in reversed(grid):  # bottom-up
        xor_bits = and_bits = 0
        for x, c in enumerate(row):
            bit = 1 << (31 - x)
            if c == "#":
                pass  # black: AND 0, XOR 0
            elif c == ".":
                xor_bits |= bit  # white: AND 0, XOR 1
            else:
                and_bits |= bit  # transparent: AND 1, XOR 0
        xor_rows.append(struct.pack(">I", xor_bits))
        and_rows.append(struct.pack(">I", and_bits))
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack("<II", 0x000000, 0xFFFFFF)
    image = header + palette + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 2, 0, hot_x, hot_y, len(image), 6 + 16)
    return directory + entry + image


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src", "platform", "res")
    for name, sign in (("dragnone", NONE_SIGN), ("dragmove", BOX), ("dragcopy", COPY_BOX)):
        with open(os.path.join(out, name + ".cur"), "wb") as f:
            f.write(cursor_bytes(picture(sign)))


if __name__ == "__main__":
    main()
