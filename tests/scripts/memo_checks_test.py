#!/usr/bin/env python3
"""The source-tree checks (scripts/check-memo-parts.py, scripts/check-memo-map.py) against small
trees made here: each must fail on the fault it exists for and pass a sound tree."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")


def run(script, root):
    result = subprocess.run([sys.executable, os.path.join(SCRIPTS, script), root], capture_output=True, text=True)
    return result.returncode, result.stdout


def write(root, path, text, mode="w"):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, mode, encoding="utf-8") as f:
        f.write(text)


class MemoPartsCheck(unittest.TestCase):
    # (what the file includes, where it lies, the problem expected or None)
    CASES = [
        ('#include "memo/store/Rows.h"\n', "src/memo/undo/Steps.cpp", None),
        ('#include "memo/syntax/Styles.h"\n', "src/memo/render/Paint.cpp", None),
        ('#include "memo/editor/Editor.h"\n', "src/memo/store/Rows.cpp", "the store part includes"),
        ('#include "memo/undo/Steps.h"\n', "src/memo/syntax/Loader.cpp", "the syntax part includes"),
        ('#include "memo/render/Paint.h"\n', "src/memo/undo/Steps.h", "the undo part includes"),
        ('#include "memo/Rows.h"\n', "src/memo/editor/Editor.cpp", "names no part folder"),
        ('#include "memo/store/Gone.h"\n', "src/memo/editor/Editor.cpp", "does not exist"),
        ("", "src/memo/Stray.cpp", "lies outside the part folders"),
    ]

    def test_each_include_is_judged_by_the_parts_it_joins(self):
        for include, path, expected in self.CASES:
            with self.subTest(path=path, include=include.strip()), tempfile.TemporaryDirectory() as root:
                for header in ("store/Rows.h", "undo/Steps.h", "syntax/Styles.h", "render/Paint.h", "editor/Editor.h"):
                    write(root, "src/memo/" + header, "#pragma once\n")
                write(root, path, "// a unit\n" + include)
                code, out = run("check-memo-parts.py", root)
                if expected is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(expected, out)


HEADER = """#pragma once
class TQvCustomMemo {
 public:
  // ===== Caret (QvMemo.Caret.cpp) =====
  void SetCaret(int x);
  // ---- Hover (QvMemo.Hover.cpp) ----
  void Hover();
};
class TQvMemo : public TQvCustomMemo {};
"""

MAIN_FORM = """#pragma once
class TMainForm {
 public:
  // ---- Life cycle (MainForm.cpp) ----
  TMainForm();
  // ---- Opening, saving and the tab bar's events (MainForm.Open.cpp,
  //      MainForm.Save.cpp) ----
  void Open();
  void Save();
  // ---- Messages ----
  void Message();
};
"""


class MemoMapCheck(unittest.TestCase):
    def make_tree(self, root, doc_names, save_body_in="MainForm.Save.cpp", message_in=None):
        write(root, "src/memo/editor/QvMemo.h", HEADER)
        write(root, "src/memo/editor/QvMemo.Caret.cpp", "void TQvCustomMemo::SetCaret(int x) {}\n")
        write(root, "src/memo/editor/QvMemo.Hover.cpp", "void TQvCustomMemo::Hover() {}\n")
        write(root, "src/memo/store/Rows.h", "#pragma once\n")
        write(root, "src/app/MainForm.h", MAIN_FORM)
        write(root, "src/app/MainForm.cpp", "TMainForm::TMainForm() {}\n")
        write(root, "src/app/MainForm.Open.cpp", "void TMainForm::Open() {}\n")
        write(root, "src/app/MainForm.Save.cpp", "// saving\n")
        write(root, "src/app/" + save_body_in, "void TMainForm::Save() {}\n", "a")
        if message_in:
            write(root, "src/app/" + message_in, "void TMainForm::Message() {}\n", "a")
        write(root, "docs/architecture.md", "\n".join(f"- `{n}`: a file" for n in doc_names) + "\n")

    NAMES = ["QvMemo.h", "QvMemo.Caret.cpp", "QvMemo.Hover.cpp", "Rows", "MainForm.Open.cpp", "MainForm.Save.cpp"]

    def test_a_true_map_and_full_notes_pass(self):
        with tempfile.TemporaryDirectory() as root:
            self.make_tree(root, self.NAMES)
            code, out = run("check-memo-map.py", root)
            self.assertEqual(code, 0, out)

    def test_faults_are_reported(self):
        cases = [
            # (the notes, the file Save's body is in, the file Message's body is in, expected)
            (self.NAMES, "MainForm.cpp", None, "MainForm.cpp:2: TMainForm::Save: its heading (MainForm.h:6) names"),
            (self.NAMES, "MainForm.Save.cpp", "MainForm.cpp", "TMainForm::Message: its heading"),
            ([n for n in self.NAMES if n != "MainForm.Save.cpp"], "MainForm.Save.cpp", None,
             "does not name MainForm.Save.cpp"),
            # The stem of a dotted concern file does not name it.
            ([n for n in self.NAMES if n != "QvMemo.Hover.cpp"] + ["QvMemo"], "MainForm.Save.cpp", None,
             "does not name QvMemo.Hover.cpp"),
        ]
        for names, save_in, message_in, expected in cases:
            with self.subTest(expected=expected), tempfile.TemporaryDirectory() as root:
                self.make_tree(root, names, save_in, message_in)
                code, out = run("check-memo-map.py", root)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
