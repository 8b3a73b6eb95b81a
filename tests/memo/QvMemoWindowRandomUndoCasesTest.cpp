// Cases the seeded random walk through the window procedure found where an undo or a redo gave
// back the wrong text, each reduced to the few steps that show it: the step's undo gives back
// exactly the text before it, its redo the text after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoMouse.h"
#include "QvMemoRandomText.h"
#include "QvMemoTestPeer.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/Clipbrd.h"
#include "platform/Streams.h"

using memotest::At;
using memotest::Lp;
using memotest::Narrow;
using memotest::NewMemoOnForm;
using memotest::Text;
using memotest::TFakeKeyboard;

namespace {

// The rows as they stand, "|" between them.
std::string Rows(TQvCustomMemo& m) {
  std::string out;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) out += (i ? "|" : "") + Narrow(m.GetLines()->Get(i));
  return out;
}

// "" when the caret stands on no pair of surrogates, else where it splits one.
std::string PairSplitByCaret(TQvCustomMemo& m) {
  const std::wstring row = m.GetLines()->Get(m.GetCurY());
  const size_t x = static_cast<size_t>(std::max(m.GetCurX(), 0));
  if (x > 0 && x < row.size() && IS_HIGH_SURROGATE(row[x - 1]) && IS_LOW_SURROGATE(row[x]))
    return "caret (" + std::to_string(x) + ", " + std::to_string(m.GetCurY()) + ") between the halves of a pair";
  return "";
}

// Under word wrap the rows are those the text wraps into afresh.
void ExpectWrappedRows(TQvMemo& m, const char* after) {
  if (!m.GetWordWrap()) return;
  const std::string rows = Rows(m);
  m.SetWordWrap(false);
  m.SetWordWrap(true);
  EXPECT_EQ(Rows(m), rows) << "the rows after the " << after << " are not the rows the text wraps into";
}

// Loads Bytes as a UTF-8 file, each row keeping its own line break.
void LoadFile(TQvMemo& m, const std::string& Bytes) {
  std::vector<uint8_t> bytes(Bytes.begin(), Bytes.end());
  TBytesStream stream(bytes);
  m.GetLines()->SetCodePage(65001);
  m.GetLines()->LoadFromFile(L"mixed.txt", true, &stream);
}

// A step and what it must do: Want the text after it (empty: not named); one undo gives back
// the text before it and one redo the text after it, also when Between (run after the step)
// changed the wrapping or the mode.
struct TCase {
  const char* Name;
  std::wstring Text;
  std::function<void(TQvMemo&, TFakeKeyboard&)> Setup, Step;
  std::wstring Want = {};
  std::function<void(TQvMemo&, TFakeKeyboard&)> Between = {};
  bool CheckRows = true;  // under word wrap the rows are compared with those of a fresh wrap
};

void RunCases(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Text, 400, 320);
    TQvMemo& m = *f.Memo;
    m.SetProcessShortcuts(true);
    m.SetAutoIndent(false);
    TFakeKeyboard kb;
    c.Setup(m, kb);
    TQvUndoList& list = *m.GetUndoList();
    const auto done = [&] { return list.GetCount() - list.GetPos(); };
    const std::wstring before = Text(m);
    const int doneBefore = done();
    c.Step(m, kb);
    const std::wstring after = Text(m);
    if (!c.Want.empty()) {
      EXPECT_EQ(Narrow(c.Want), Narrow(after));
    }
    if (c.Between) c.Between(m, kb);
    // A key that edits twice (a bracket and its closer) records two undo steps.
    const int steps = done() - doneBefore;
    for (int k = 0; k < steps; ++k) m.Undo();
    EXPECT_EQ(Narrow(before), Narrow(Text(m)));
    if (c.CheckRows) ExpectWrappedRows(m, "undo");
    for (int k = 0; k < steps; ++k) m.Redo();
    EXPECT_EQ(Narrow(after), Narrow(Text(m)));
    if (c.CheckRows) ExpectWrappedRows(m, "redo");
  }
}

}  // namespace

// Under word wrap a line of spaces and one character can break into a row of spaces alone and
// a row with the character; a line with text and many spaces after it into a row with the text
// and a row of spaces alone. Neither line is blank: removing blank lines keeps both, and blank
// lines that do break into several rows go whole and come back whole.
TEST(QvMemoWindowRandomUndo, BlankLineRemovalUnderWordWrapTakesWholeLines) {
  const std::wstring spaces(70, L' ');
  const std::wstring text = L"a\r\n" + spaces + L".\r\n\r\nb" + spaces + L"\r\n" + spaces + spaces + L"\r\nc";
  const std::wstring cleaned = L"a\r\n" + spaces + L".\r\nb" + spaces + L"\r\nc";
  const auto wrapped = [](TQvMemo& m, TFakeKeyboard&) {
    m.SetWordWrap(true);
    ASSERT_GT(m.GetLines()->GetCount(), 6) << "the long lines break into several rows";
  };
  RunCases({
      {"deleting blank lines", text, wrapped, [](TQvMemo& m, TFakeKeyboard&) { m.acnDeleteBlankLines(); }, cleaned},
      {"compressing blank lines", text, wrapped, [](TQvMemo& m, TFakeKeyboard&) { m.CompressLines(false); },
       cleaned},
  });
}

// Under word wrap a long line of one phrase said over and over breaks into rows that read
// alike; they are rows of one line, not repeated lines, and stay. A line that does repeat
// another goes whole and comes back whole.
TEST(QvMemoWindowRandomUndo, DuplicateLineRemovalUnderWordWrapComparesWholeLines) {
  std::wstring phrase;
  for (int i = 0; i < 8; ++i) phrase += L"one two three four five six seven eight nine ten ";
  const auto wrapped = [](TQvMemo& m, TFakeKeyboard&) {
    m.SetWordWrap(true);
    ASSERT_GT(m.GetLines()->GetCount(), 8) << "the long lines break into several rows";
  };
  const auto dedupe = [](TQvMemo& m, TFakeKeyboard&) { m.acnDeleteDuplicateLines(); };
  const std::wstring once = L"top\r\n" + phrase + L"\r\nmid\r\nend";
  RunCases({
      {"no line repeats", once, wrapped, dedupe, once},
      {"a long line repeats", L"top\r\n" + phrase + L"\r\nmid\r\n" + phrase + L"\r\nend", wrapped, dedupe, once},
  });
}

// Blanks a changed row loses when the caret leaves it go back at the end of its line, also when
// word wrap has since broken the line into several rows, and a redo takes them off there again.
TEST(QvMemoWindowRandomUndo, TrailingBlanksComeBackAtTheLinesEndUnderWordWrap) {
  const std::wstring line = L"one two three four five six seven eight nine ten";
  for (const std::wstring& blanks : {std::wstring(L"  "), std::wstring(40, L' ')}) {
    SCOPED_TRACE(std::to_string(blanks.size()) + " blanks");
    RunCases({
        {"caret leaving the row", L"x\r\n" + line + L"\r\ny",
         [&](TQvMemo& m, TFakeKeyboard& kb) {
           m.SetCursor(static_cast<int>(line.size()), 1, true);
           kb.Type(m.GetHandle(), blanks);
           kb.Press(m.GetHandle(), VK_HOME);  // the caret leaves from the line's first part
         },
         [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), VK_UP); }, L"x\r\n" + line + L"\r\ny",
         [](TQvMemo& m, TFakeKeyboard&) {
           m.SetWordWrap(true);
           ASSERT_GT(m.GetLines()->GetCount(), 3) << "the long line breaks into several rows";
         }},
    });
  }
}

// A character typed past a row's end fills the gap with spaces; undone once word wrap has
// broken the line into several rows, the spaces go with the character, wherever the wrapping
// put them.
TEST(QvMemoWindowRandomUndo, TypingPastARowsEndUndoneUnderWordWrap) {
  const std::wstring words = L"one two three four five six seven eight nine ten eleven twelve";
  const std::wstring spaced = L"    \t}\u00DFe\u0301(Zy" + std::wstring(62, L' ') + L"e\u0301";
  for (const std::wstring& line : {words, spaced}) {
    for (const wchar_t* typed : {L"x", L"'", L"("}) {
      SCOPED_TRACE(Narrow(line.substr(0, 8)) + ", " + Narrow(typed));
      RunCases({
          {"typing past the end of a long row", L"x\r\n" + line + L"\r\ny",
           [&](TQvMemo& m, TFakeKeyboard&) {
             auto styles = std::make_unique<TQvCustomMemoStyles>();
             styles->SetAutoCloseBraceStart(L"([{\"'");
             styles->SetAutoCloseBraceEnd(L")]}\"'");
             m.SetSyntaxStyles(std::move(styles));
             m.SetAutoCloseBraces(true);
             m.SetCursor(static_cast<int>(line.size()) + 4, 1, true);
           },
           [&](TQvMemo& m, TFakeKeyboard& kb) { kb.Type(m.GetHandle(), typed); }, {},
           [](TQvMemo& m, TFakeKeyboard&) {
             m.SetWordWrap(true);
             ASSERT_GT(m.GetLines()->GetCount(), 3) << "the long line breaks into several rows";
           }},
      });
    }
  }
}

// A whole-document clean-up under word wrap changes how many rows the lines above the view's
// top take. The editor keeps the top row's logical line to turn rows into lines; left as it was,
// the next step typed in view was recorded on another line, and its undo took nothing back.
TEST(QvMemoWindowRandomUndo, TypingAfterACleanUpThatRewrapsTheRowsAboveTheView) {
  std::wstring text;
  // Tabs among combining marks and a pair: as spaces the line breaks into more rows.
  for (int i = 0; i < 40; ++i)
    text += L"ab\t\u00DF\t      e\u0301}.\u0301e/b\U0001F600  \u0301ea{\u00DFb[ b[}7 " + std::wstring(44, L'x') + L"\r\n";
  text += L"the end";
  const auto scrolled = [](TQvMemo& m, TFakeKeyboard& kb) {
    m.SetWordWrap(true);
    kb.Press(m.GetHandle(), VK_END, ssCtrl);
    ASSERT_GT(m.GetTopLine(), 40) << "the view shows the end, with wrapped lines above it";
  };
  const std::vector<std::pair<const char*, std::function<void(TQvMemo&)>>> cleanUps = {
      {"tabs to spaces", [](TQvMemo& m) { m.acnConvertTabsToSpaces(false); }},
  };
  for (const auto& [name, cleanUp] : cleanUps) {
    for (bool overwrite : {false, true}) {
      SCOPED_TRACE(std::string(name) + (overwrite ? ", overwrite" : ", insert"));
      RunCases({
          {"typing after the clean-up", text,
           [&](TQvMemo& m, TFakeKeyboard& kb) {
             scrolled(m, kb);
             const int rows = m.GetLines()->GetCount();
             cleanUp(m);
             ASSERT_NE(rows, m.GetLines()->GetCount()) << "the lines above the view take another number of rows";
             m.SetCursor(2, m.GetLines()->GetCount() - 1, true);
             m.SetOverwrite(overwrite);
           },
           [](TQvMemo& m, TFakeKeyboard& kb) { kb.Type(m.GetHandle(), L"x"); }, {},
           // The view goes to the top, and the undo brings it back to the typed text.
           [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), VK_HOME, ssCtrl); },
           // The clean-up wraps the lines it rewrites on its own terms: the text is what counts here.
           false},
      });
    }
  }
}

// A character typed over a selection that begins past a row's end (and ends inside a row) goes in
// at that row's end;
// the step recorded the selection's start as the place of the typed text, so the undo took out
// nothing there and put the replaced text back beside the typed character.
TEST(QvMemoWindowRandomUndo, TypingOverASelectionThatBeginsPastARowsEnd) {
  for (const wchar_t typed : {L'\u00DF', L'x'}) {
    for (const std::wstring& first : {std::wstring(), std::wstring(L"ab")}) {
      SCOPED_TRACE(Narrow(std::wstring(1, typed)) + ", first row \"" + Narrow(first) + "\"");
      RunCases({
          {"typing over the selection", first + L"\r\nabc  \r\nxyzuvwz",
           [](TQvMemo& m, TFakeKeyboard& kb) {
             m.SetCursor(6, 0, true);
             kb.Press(m.GetHandle(), VK_DOWN, ssShift);
             kb.Press(m.GetHandle(), VK_DOWN, ssShift);
             ASSERT_EQ(6, m.GetSelStartX());
           },
           [typed](TQvMemo& m, TFakeKeyboard&) { SendMessageW(m.GetHandle(), WM_CHAR, typed, 1); },
           first + std::wstring(1, typed) + L"z"},
      });
    }
  }
}

// Delete past a row's end fills the gap with spaces and joins the next line; redone under word
// wrap, which lets no caret stand past a row's end, the spaces come again.
TEST(QvMemoWindowRandomUndo, DeletePastARowsEndRedoneUnderWordWrap) {
  const std::wstring words = L"one two three four five six seven eight nine ten";
  for (const std::wstring& first : {std::wstring(L"ab"), std::wstring(L"    "), words}) {
    SCOPED_TRACE(Narrow(first.substr(0, 8)));
    RunCases({
        {"Delete past the end", first + L"\r\ncd\r\nef",
         [&](TQvMemo& m, TFakeKeyboard&) { m.SetCursor(static_cast<int>(first.size()) + 3, 0, true); },
         [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), VK_DELETE); }, first + L"   cd\r\nef",
         [](TQvMemo& m, TFakeKeyboard&) { m.SetWordWrap(true); }},
    });
  }
}

// Removing trailing blanks takes a line's whole tail, also where word wrap gave the blanks rows
// of their own and the end of the row before them; redone under word wrap after it was done
// without, it takes the whole tail again.
TEST(QvMemoWindowRandomUndo, TrailingBlanksRemovedUnderWordWrapGoWhole) {
  const std::wstring words = L"one two three four five six seven eight nine";
  const std::wstring text = L"x\r\n" + words + std::wstring(100, L' ') + L"\r\n" + words + L"\t \r\nend";
  const std::wstring want = L"x\r\n" + words + L"\r\n" + words + L"\r\nend";
  const auto wrap = [](TQvMemo& m, TFakeKeyboard&) { m.SetWordWrap(true); };
  const auto none = [](TQvMemo&, TFakeKeyboard&) {};
  const auto removeBlanks = [](TQvMemo& m, TFakeKeyboard&) { m.acnRemoveTrailingWhiteSpaces(false); };
  RunCases({
      {"under word wrap", text, wrap, removeBlanks, want},
      {"redone under word wrap", text, none, removeBlanks, want, wrap},
  });
}

// A character typed over another in overwrite mode, on a line a clean-up under word wrap cut
// into rows its own way: the edit cuts the line afresh into fewer rows, and the step recorded
// the caret's row and column as they stood after that, another place of the text, so its undo
// found no typed character there and gave nothing back.
TEST(QvMemoWindowRandomUndo, OvertypingALineACleanUpCutThatTheEditRewraps) {
  std::wstring text;
  for (int i = 0; i < 12; ++i) text += L"one two three four five six seven eight nine ten eleven twelve\r\n";
  // Spaces, a tab and combining marks: as spaces the line is cut otherwise than a rewrap cuts it.
  text += std::wstring(64, L' ') + L"\u00C4rger \u00FCber \u00D6l \"              \t\u00DF\t      e\u0301}.\u0301e/b\U0001F600  \u0301ea{\u00DFb[ b[}7\r\nend";
  RunCases({
      {"overtyping after tabs to spaces", text,
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetWordWrap(true);
         kb.Press(m.GetHandle(), VK_END, ssCtrl);  // rows and lines are counted from the view's top
         m.acnConvertTabsToSpaces(false);
         m.SetOverwrite(true);
         // The "e" of "ea{" on the line's last row.
         const int row = m.GetLines()->GetCount() - 2;
         const std::wstring shown = m.GetLines()->Get(row);
         const size_t at = shown.find(L"ea{");
         ASSERT_NE(std::wstring::npos, at);
         m.SetCursor(static_cast<int>(at), row, true);
       },
       [](TQvMemo& m, TFakeKeyboard&) { SendMessageW(m.GetHandle(), WM_UNICHAR, L'x', 1); }, {}, {}, false},
  });
}

// Text put at the start and end of the caret's line is redone on the same line when word wrap
// was switched between the command and its redo, and a long line above gives that line another
// row number.
TEST(QvMemoWindowRandomUndo, TextInsertedAtLineEndsRedoneAfterWordWrapIsSwitched) {
  const std::wstring words = L"one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
  const std::wstring text = L"top\r\n" + words + L"\r\nmiddle\r\nend";
  const std::wstring want = L"top\r\n" + words + L"\r\n<middle>\r\nend";
  const auto insert = [](TQvMemo& m, TFakeKeyboard&) { m.acnInsertText(L"<", L">", false, false, false, true, 0); };
  const auto wrap = [](bool on) {
    return [on](TQvMemo& m, TFakeKeyboard&) {
      m.SetWordWrap(on);
      ASSERT_EQ(on, m.GetLines()->GetCount() > 4) << "the long line breaks into several rows";
    };
  };
  const auto onMiddle = [](bool wrapped) {
    return [wrapped](TQvMemo& m, TFakeKeyboard&) {
      m.SetWordWrap(wrapped);
      m.SetCursor(2, m.GetLines()->GetCount() - 2, true);
    };
  };
  RunCases({
      {"done without word wrap, redone under it", text, onMiddle(false), insert, want, wrap(true)},
      {"done under word wrap, redone without it", text, onMiddle(true), insert, want, wrap(false)},
  });
}

// Undoing a clean-up under word wrap puts back lines that take another number of rows than the
// rewritten ones; where such a line lies above the view, the logical line the view's top row
// was counted as no longer is that row's line, and the next undo, of a word deleted further
// down, put the word back on another line.
TEST(QvMemoWindowRandomUndo, UndoAfterACleanUpUndoneRewrappedTheLinesAboveTheView) {
  // A line that wraps into several rows with its x's, into one without them, above the view.
  std::wstring text = L"one " + std::wstring(100, L'x') + L" two\r\n";
  for (int i = 0; i < 24; ++i) text += L"row " + std::to_wstring(i) + L"\r\n";
  text += L"ab]\"cd x\r\nend";
  RunCases({
      {"a word deleted, then a character removed from the text", text,
       [](TQvMemo& m, TFakeKeyboard& kb) {
         m.SetWordWrap(true);
         kb.Press(m.GetHandle(), VK_END, ssCtrl);
         const int rows = m.GetLines()->GetCount();
         m.SetCursor(4, rows - 2, true);
         ASSERT_GT(m.GetTopLine(), 3) << "the first line lies above the view";
       },
       [](TQvMemo& m, TFakeKeyboard& kb) {
         kb.Press(m.GetHandle(), VK_BACK, ssCtrl, 127);
         const int rows = m.GetLines()->GetCount();
         m.acnRemoveCharacterFromText(L"120");  // x
         ASSERT_NE(rows, m.GetLines()->GetCount()) << "the first line takes another number of rows";
       },
       {}, {}, false},
  });
}

// Under word wrap the editor walks between rows and lines from the top row, whose line it keeps.
// An undo that put a line back above the top row left that line stale, and the next undo took
// out the line below the one it was recorded on.
TEST(QvMemoWindowRandomUndo, UndoAfterLinesCameBackAboveTheTopRowUnderWordWrap) {
  std::wstring lng;
  for (int i = 0; i < 32; ++i) lng += L"one two three four five six seven eight nine ten ";
  const std::wstring text = L"dup\r\ndup\r\n" + lng + L"\r\na\r\nb\r\nc";
  RunCases({
      {"Enter undone after a line came back above the top row", text,
       [](TQvMemo& m, TFakeKeyboard&) { m.SetCursor(0, 4, true); },
       [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), VK_RETURN, 0, L'\r'); },
       L"dup\r\ndup\r\n" + lng + L"\r\na\r\n\r\nb\r\nc",
       [](TQvMemo& m, TFakeKeyboard&) {
         m.acnDeleteDuplicateLines();
         m.SetWordWrap(true);
         m.SetCursor(0, m.GetLines()->GetCount() - 1, true);
         ASSERT_GT(m.GetTopLine(), 3) << "the view shows the end, the top row inside the long line";
         m.Undo();
       }},
  });
}

// Ctrl+L without word wrap puts a copy of the caret's line below it and keeps the caret's column.
// Redone under word wrap, the copy goes in before the first row of the line below, also where
// that column lies in a later row of it; put in before that later row, the copy cut the line in two.
TEST(QvMemoWindowRandomUndo, LineDuplicatedWithoutWordWrapRedoneUnderIt) {
  const std::wstring words = L"one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
  const auto duplicate = [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), 'L', ssCtrl, wchar_t(12)); };
  const auto wrap = [](TQvMemo& m, TFakeKeyboard&) {
    m.SetWordWrap(true);
    ASSERT_GT(m.GetLines()->GetCount(), 4) << "the long lines break into several rows";
  };
  const auto onSecondLine = [](TQvMemo& m, TFakeKeyboard&) { m.SetCursor(60, 1, true); };
  RunCases({
      {"a long line below", L"top\r\n" + words + L"\r\n" + words + L"\r\nend", onSecondLine, duplicate,
       L"top\r\n" + words + L"\r\n" + words + L"\r\n" + words + L"\r\nend", wrap},
      {"the last line", L"top\r\n" + words, onSecondLine, duplicate, L"top\r\n" + words + L"\r\n" + words, wrap},
  });
}

// A paste in column mode writes one row of the clipboard into every row of the block, and text
// of several rows into as many rows. Rows the clipboard parts with a lone LF or CR are rows too:
// taken for one row, only the first went in (an empty one when the text began with the break),
// and the caret moved one column on, between the halves of the pair that row began with.
TEST(QvMemoWindowRandomUndo, ColumnPasteOfRowsPartedByALoneBreak) {
  const auto paste = [](const wchar_t* clip) {
    return [clip](TQvMemo& m, TFakeKeyboard& kb) {
      Clipboard().SetAsText(clip);
      kb.Press(m.GetHandle(), VK_INSERT, ssShift);
      EXPECT_EQ("", PairSplitByCaret(m));
    };
  };
  const auto columnMode = [](TQvMemo& m, TFakeKeyboard&) {
    m.SetSmartPaste(true);
    m.SetColumnMode(true);
    m.SetCursor(0, 1, true);
  };
  const std::wstring text = L"//\r\n\U0001F600b";
  RunCases({
      {"LF first", text, columnMode, paste(L"\nab"), L"//\r\n\U0001F600b\r\nab"},
      {"LF between", text, columnMode, paste(L"xy\nab"), L"//\r\nxy\U0001F600b\r\nab"},
      {"CR between", text, columnMode, paste(L"xy\rab"), L"//\r\nxy\U0001F600b\r\nab"},
      {"CR LF between", text, columnMode, paste(L"xy\r\nab"), L"//\r\nxy\U0001F600b\r\nab"},
  });
}

// Text put at the start and end of the selected lines under word wrap: lines near a full row
// take another row, so the rows below hold other lines afterwards. The selection's last row, read
// as a line after the edit, named a line above the last, and the redo left out the lines below it.
TEST(QvMemoWindowRandomUndo, TextInsertedAtLineEndsWhereLinesTakeAnotherRow) {
  std::wstring text, want;
  for (int n = 1; n <= 120; ++n) {
    const std::wstring line(static_cast<size_t>(n), L'a');
    text += line + L"\r\n";
    want += L"<" + line + L">\r\n";
  }
  RunCases({
      {"every line selected", text + L"end",
       [](TQvMemo& m, TFakeKeyboard&) {
         m.SetWordWrap(true);
         ASSERT_GT(m.GetLines()->GetCount(), 121) << "the long lines break into several rows";
         m.SetSelection2(0, 0, 0, m.GetLines()->GetCount() - 1, false, false);
       },
       [](TQvMemo& m, TFakeKeyboard&) {
         const int rows = m.GetLines()->GetCount();
         m.acnInsertText(L"<", L">", false, false, false, true, 0);
         ASSERT_GT(m.GetLines()->GetCount(), rows) << "lines take another row";
       },
       want + L"end"},
  });
}

// Tabs turned into spaces under word wrap cut a line of tabs into rows of spaces. Removing the
// trailing blanks leaves the line empty: one empty row. The rewrap took a line with no text for
// one that needed no cut, and its emptied rows stayed, which a later column step counted as lines.
TEST(QvMemoWindowRandomUndo, BlankLineOfSeveralRowsLosesItsBlanksIntoOneRow) {
  for (int tabs : {12, 20}) {
    SCOPED_TRACE(std::to_string(tabs) + " tabs");
    RunCases({
        {"trailing blanks removed", L"x\r\n" + std::wstring(static_cast<size_t>(tabs), L'\t') + L"\r\nend",
         [](TQvMemo& m, TFakeKeyboard&) {
           m.SetWordWrap(true);
           m.acnConvertTabsToSpaces(false);
           ASSERT_GT(m.GetLines()->GetCount(), 3) << "the spaces take several rows";
         },
         [](TQvMemo& m, TFakeKeyboard&) {
           m.acnRemoveTrailingWhiteSpaces(false);
           EXPECT_EQ("x||end", Rows(m));
         },
         L"x\r\n\r\nend"},
    });
  }
}

// A character overtyped without word wrap that opens a row once the line wraps: the place of a
// row's first character is also the end of the row above, where the undo found no typed
// character and gave nothing back. Overtyped under word wrap, a space at a row's end taken by a
// letter moves the word to the next row, and its undo wraps the line back.
TEST(QvMemoWindowRandomUndo, OvertypedCharacterAtARowsStartUndoneUnderWordWrap) {
  const std::wstring words = L"one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
  const std::wstring text = words + L"\r\n" + words + L"\r\nend";
  // Where the second row of a wrapped line begins in the line.
  const auto secondRowStart = [](TQvMemo& m) {
    m.SetWordWrap(true);
    EXPECT_TRUE(m.GetLines()->IsLineWrapped(1)) << "the first line wraps";
    const int at = m.GetLines()->GetLineLength(0);
    m.SetWordWrap(false);
    return at;
  };
  const auto typeBrace = [](TQvMemo& m, TFakeKeyboard& kb) { kb.Type(m.GetHandle(), L"{"); };
  const auto wrap = [](TQvMemo& m, TFakeKeyboard&) { m.SetWordWrap(true); };
  RunCases({
      {"one cursor", text,
       [&](TQvMemo& m, TFakeKeyboard&) {
         m.SetCursor(secondRowStart(m), 1, true);
         m.SetOverwrite(true);
       },
       typeBrace, {}, wrap},
      {"a cursor on each line", text,
       [&](TQvMemo& m, TFakeKeyboard& kb) {
         const int at = secondRowStart(m);
         m.SetCursor(at, 0, true);
         CtrlClick(m, kb, at, 1);
         ASSERT_EQ(2u, m.GetMultiCursorList().size());
         m.SetOverwrite(true);
       },
       typeBrace, {}, wrap},
      {"a row's last space overtyped under word wrap", text,
       [](TQvMemo& m, TFakeKeyboard&) {
         m.SetWordWrap(true);
         const std::wstring row = m.GetLines()->Get(0);
         ASSERT_EQ(L' ', row.back()) << "the row breaks after a space";
         m.SetCursor(static_cast<int>(row.size()) - 1, 0, true);
         m.SetOverwrite(true);
       },
       [](TQvMemo& m, TFakeKeyboard& kb) {
         const std::wstring row = m.GetLines()->Get(0);
         kb.Type(m.GetHandle(), L"x");
         ASSERT_NE(row.size(), m.GetLines()->Get(0).size()) << "the joined word moves to the next row";
       }},
  });
}
