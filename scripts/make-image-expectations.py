#!/usr/bin/env python3
"""Gathers pictures of this machine for the image hint's tests, with the sizes ImageMagick's
identify gives them.

The tests run under Wine, where identify cannot run; the build runs this script on the host
(tests/CMakeLists.txt) and the tests compare the size the hint shows with the one found here.

Usage: make-image-expectations.py OUTDIR

OUTDIR/pictures/NAME   copies of the pictures: PNG, JPEG, icons, bitmaps and GIF that Debian
                       packages installed here (documentation and theme images); where no file
                       of a kind is found, or to add a shape none has (an icon of several
                       sizes, a 24-bit bitmap, a GIF whose first frame covers part of its
                       screen), one made from those files by ImageMagick
OUTDIR/damaged/NAME    the same pictures cut off after 60 percent of their bytes
OUTDIR/cases.txt       one line per picture: NAME <tab> width <tab> height <tab> origin
                       (the first frame's size, or a GIF's logical screen, as identify says)
"""
import os
import shutil
import subprocess
import sys

# Files of packages the project's setup installs come first; the rest of /usr/share is searched
# for more.
PREFERRED = [
    "/usr/share/javascript/highlight.js/styles/brown-papersq.png",
    "/usr/share/javascript/highlight.js/styles/school-book.png",
    "/usr/share/javascript/highlight.js/styles/pojoaque.jpg",
    "/usr/share/clang/scan-view-14/share/bugcatcher.ico",
]
KINDS = {
    "png": (".png",),
    "jpeg": (".jpg", ".jpeg"),
    "ico": (".ico",),
    "bmp": (".bmp",),
    "gif": (".gif",),
}
PER_KIND = 2
SEARCH_ROOTS = ["/usr/share"]
LARGEST = 4 << 20  # bytes; the tests decode every picture


def identify(path):
    """(width, height) of the first frame, or None when identify complains about the file."""
    fmt = "%w %h" if not path.lower().endswith(".gif") else "%W %H"
    try:
        run = subprocess.run(["identify", "-format", fmt + "\\n", path + "[0]"], capture_output=True, text=True,
                             timeout=60)
    except FileNotFoundError:
        sys.exit("make-image-expectations.py: ImageMagick's identify is missing (Debian package imagemagick)")
    # A bitmap whose header gives another file length than it has is still whole (the system's
    # readers never use that field); any other complaint rules the file out.
    complaints = [l for l in run.stderr.splitlines() if l.strip() and "length and filesize do not match" not in l]
    if complaints:
        return None
    parts = run.stdout.split()
    if len(parts) != 2:
        return None
    w, h = int(parts[0]), int(parts[1])
    return (w, h) if w > 0 and h > 0 else None


def kind_of(path):
    low = path.lower()
    for kind, exts in KINDS.items():
        if low.endswith(exts):
            return kind
    return None


def candidates():
    yield from PREFERRED
    for root in SEARCH_ROOTS:
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            for name in sorted(files):
                yield os.path.join(folder, name)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    shutil.rmtree(out, ignore_errors=True)
    pictures = os.path.join(out, "pictures")
    damaged = os.path.join(out, "damaged")
    os.makedirs(pictures)
    os.makedirs(damaged)

    found = {kind: [] for kind in KINDS}
    seen = set()
    for path in candidates():
        kind = kind_of(path)
        if not kind or len(found[kind]) >= PER_KIND or path in seen:
            continue
        seen.add(path)
        if not os.path.isfile(path) or os.path.islink(path) or not 0 < os.path.getsize(path) <= LARGEST:
            continue
        size = identify(path)
        if size:
            found[kind].append((path, size))
        if all(len(v) >= PER_KIND for v in found.values()):
            break

    cases = []
    for kind, items in found.items():
        for i, (path, size) in enumerate(items):
            name = "%s-%d%s" % (kind, i + 1, os.path.splitext(path)[1].lower())
            shutil.copyfile(path, os.path.join(pictures, name))
            cases.append((name, size, path))

    # Shapes the machine may lack, made from its own pictures.
    sources = [p for k in ("png", "jpeg", "gif") for p, _ in found[k]]
    if not sources:
        sys.exit("make-image-expectations.py: no picture found on this machine")
    made = [
        ("made-24bit.bmp", ["BMP3:"], []),
        ("made-sizes.ico", ["ICO:"], ["-resize", "48x48!", "-define", "icon:auto-resize=48,32,16"]),
        # A first frame smaller than the logical screen, placed inside it.
        ("made-screen.gif", ["GIF:"], ["-resize", "20x10!", "-page", "60x40+5+5"]),
    ]
    for name, prefix, options in made:
        target = os.path.join(pictures, name)
        subprocess.run(["convert", sources[0] + "[0]", *options, "-type", "TrueColor", prefix[0] + target],
                       check=True, capture_output=True, timeout=60)
        size = identify(target)
        if not size:
            sys.exit("make-image-expectations.py: identify cannot read the %s it made" % name)
        cases.append((name, size, "made from " + sources[0]))

    with open(os.path.join(out, "cases.txt"), "w", encoding="utf-8", newline="\n") as f:
        for name, (w, h), origin in cases:
            f.write("%s\t%d\t%d\t%s\n" % (name, w, h, origin))
            data = open(os.path.join(pictures, name), "rb").read()
            with open(os.path.join(damaged, name), "wb") as d:
                d.write(data[: len(data) * 6 // 10])


if __name__ == "__main__":
    main()
