#!/usr/bin/env python3
"""Tag pairs of real HTML and XML files from this system's documentation: a stack matcher over
python's html.parser start and end events gives each element's end tag; memo_tests
(MemoTagMatchReal.*) then asks the editor's tag matcher at both tags of every pair and compares.

Usage: tag_pairs_test.py RUN_TEST_SH MEMO_TESTS_EXE
A file that is not installed is left out with a note; with none at all the test skips."""
import html.parser
import os
import subprocess
import sys
import tempfile

DOC = "/usr/share/doc/"
FILES = [
    "base-passwd/users-and-groups.html",
    "python3/python-policy.html",
    "zlib1g-dev/examples/zlib_how.html",
    "libjs-underscore/index.html",
    "libffi8/html/index.html",
    "libffi8/html/The-Basics.html",
    "libffi8/html/Types.html",
    "libffi8/html/Closure-Example.html",
    "libffi8/html/Using-libffi.html",
    "libffi8/html/Index.html",
    "libffi8/html/Simple-Example.html",
    "libffi8/html/Structures.html",
    "libffi8/html/The-Closure-API.html",
    "libxslt1-dev/html/API.html",
    "libxslt1-dev/html/APIchunk0.html",
    "libxslt1-dev/html/APIchunk7.html",
    "libxmlsec1-dev/examples/sign1-res.xml",
    "libxmlsec1-dev/examples/sign2-doc.xml",
    "libxmlsec1-dev/examples/encrypt1-res.xml",
    "libxmlsec1-dev/examples/verify4-tmpl.xml",
]
# Elements that take no end tag in the editor's view of a page.
VOID = {"area", "base", "basefont", "br", "col", "frame", "hr", "img", "input", "link", "meta", "param"}


class Pairs(html.parser.HTMLParser):
    """(start row, start col, end row, end col) of every element whose end tag closes it while it
    is the innermost open one, and (row, col) of every start tag left open; 0-based."""

    def __init__(self, xml):
        super().__init__(convert_charrefs=False)
        self.xml = xml
        self.stack = []
        self.pairs = []
        self.unclosed = []

    def pos(self):
        line, col = self.getpos()
        return line - 1, col

    def handle_starttag(self, tag, attrs):
        if not self.xml and tag in VOID:
            return
        self.stack.append((tag, self.pos()))

    def handle_startendtag(self, tag, attrs):
        pass  # "<x/>" is its own end, as the tables of memo_tests check

    def handle_endtag(self, tag):
        for k in range(len(self.stack) - 1, -1, -1):
            if self.stack[k][0] == tag:
                for _, p in self.stack[k + 1:]:
                    self.unclosed.append(p)
                start = self.stack[k][1]
                del self.stack[k:]
                self.pairs.append((start[0], start[1]) + self.pos())
                return
        # An end tag that closes nothing open is not compared.


def main():
    run_test, exe = sys.argv[1], sys.argv[2]
    out = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
    present = 0
    with out:
        for rel in FILES:
            path = DOC + rel
            if not os.path.exists(path):
                print("not installed, left out:", path)
                out.write("MISSING Z:%s\n" % path.replace("/", "\\"))
                continue
            present += 1
            with open(path, "rb") as f:
                text = f.read().decode("latin-1").replace("\r", "")
            if max(len(line) for line in text.split("\n")) > 4000:
                # The editor cuts such a line into rows: positions would not compare.
                print("a line too long to compare, left out:", path)
                out.write("MISSING Z:%s\n" % path.replace("/", "\\"))
                continue
            xml = rel.endswith(".xml")
            p = Pairs(xml)
            p.feed(text)
            p.close()
            out.write("FILE %s Z:%s\n" % ("xml" if xml else "html", path.replace("/", "\\")))
            for q in p.pairs:
                out.write("P %d %d %d %d\n" % q)
            for q in p.unclosed + [s[1] for s in p.stack]:
                out.write("U %d %d\n" % q)
    env = dict(os.environ)
    env["FENWIX_TAG_PAIRS"] = "Z:" + out.name.replace("/", "\\")
    args = ["sh", run_test, exe, "--gtest_color=no", "--gtest_brief=1", "--gtest_filter=MemoTagMatchReal.*"]
    if present == 0:
        print("no documentation file installed: skipped")
        os.unlink(out.name)
        return 0
    rc = subprocess.run(args, env=env).returncode
    os.unlink(out.name)
    return rc


if __name__ == "__main__":
    sys.exit(main())
