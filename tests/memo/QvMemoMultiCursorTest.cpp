// Multi-cursor editing: the cursor list (adding, replacing, removing), edits at every cursor as
// round trips through one undo and one redo, the column and row correction of later cursors,
// a batch that fails part-way, the keys and clicks that start and end the mode, and the blink
// bars. Also the group, code-page and hex-editing undo steps.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoMouse.h"
#include "QvMemoRandomText.h"
#include "QvMemoTestPeer.h"
#include "memo/undo/QvMemoUndoGroups.h"
#include "memo/undo/QvMemoUndoEditing.h"
#include "platform/Clipbrd.h"

using memotest::At;
using memotest::Lp;
using memotest::NewMemo;
using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

std::wstring Rows(TQvCustomMemo& m) {
  std::wstring out;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) {
    if (i) out += L'|';
    out += m.GetLines()->Get(i);
  }
  return out;
}

struct TCaret {
  int x, y;
  bool operator==(const TCaret&) const = default;
};

std::vector<TCaret> Carets(TQvCustomMemo& m) {
  std::vector<TCaret> out;
  for (const TMultiCursorPos& c : m.GetMultiCursorList()) out.push_back({c.aCurX, c.aCurY});
  return out;
}

std::string Show(const std::vector<TCaret>& v) {
  std::string s;
  for (const TCaret& c : v) s += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
  return s;
}

// Cursors without selections at the given carets, the mode on.
void PlaceCursors(TQvCustomMemo& m, const std::vector<TCaret>& carets) {
  for (const TCaret& c : carets) m.AddMultiCursorPos(c.x, c.y, c.x, c.y, c.x, c.y);
  m.SetMultiEditMode(true);
}

void Type(TQvCustomMemo& m, wchar_t c) {
  TFakeKeyboard kb;
  kb.Press(m.GetHandle(), VK_OEM_1, 0, c);
}

// ---- Round trips with three cursors on rows of different lengths ------------------------------

struct TRoundTrip {
  const char* Name;
  std::function<void(TQvMemo&)> Op;
  std::wstring WantRows;
  std::vector<TCaret> WantCarets;
};

const std::wstring kThreeRows = L"alpha\r\nbe\r\ngamma ray";
const std::vector<TCaret> kThreeCarets = {{3, 0}, {1, 1}, {6, 2}};

TEST(QvMemoMultiCursor, EditsAtThreeCursorsUndoAndRedoAsOneStep) {
  TFakeKeyboard kb;
  const std::vector<TRoundTrip> cases = {
      {"typing", [](TQvMemo& m) { Type(m, L'x'); }, L"alpxha|bxe|gamma xray", {{4, 0}, {2, 1}, {7, 2}}},
      {"backspace", [&](TQvMemo& m) { kb.Press(m.GetHandle(), VK_BACK); }, L"alha|e|gammaray", {{2, 0}, {0, 1}, {5, 2}}},
      {"delete", [&](TQvMemo& m) { kb.Press(m.GetHandle(), VK_DELETE); }, L"alpa|b|gamma ay", {{3, 0}, {1, 1}, {6, 2}}},
      {"enter", [&](TQvMemo& m) { kb.Press(m.GetHandle(), VK_RETURN, 0, L'\r'); }, L"alp|ha|b|e|gamma |ray",
       {{0, 1}, {0, 3}, {0, 5}}},
      {"paste", [](TQvMemo& m) { m.SetSelText(L"12"); }, L"alp12ha|b12e|gamma 12ray", {{5, 0}, {3, 1}, {8, 2}}},
      {"paste of two lines", [](TQvMemo& m) { m.SetSelText(L"P\r\nQ"); }, L"alpP|Qha|bP|Qe|gamma P|Qray",
       {{1, 1}, {1, 3}, {1, 5}}},
      {"smart paste, one line each", [](TQvMemo& m) { m.MultiEditSmartPasteText(L"  one\r\ntwo\r\n\tthree", false, true, 0, false); },
       L"alponeha|btwoe|gamma threeray", {{3, 0}, {1, 1}, {6, 2}}},  // smart paste keeps the caret
  };
  for (const TRoundTrip& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(kThreeRows);
    TQvMemo& m = *f.Memo;
    m.SetAutoIndent(false);
    PlaceCursors(m, kThreeCarets);
    c.Op(m);
    EXPECT_EQ(c.WantRows, Rows(m));
    EXPECT_EQ(c.WantCarets, Carets(m)) << Show(Carets(m));
    EXPECT_EQ((TCaret{c.WantCarets.back().x, c.WantCarets.back().y}), (TCaret{m.GetCurX(), m.GetCurY()}));

    m.Undo();
    EXPECT_EQ(L"alpha|be|gamma ray", Rows(m));
    EXPECT_EQ(kThreeCarets, Carets(m)) << Show(Carets(m));
    EXPECT_EQ((TCaret{6, 2}), (TCaret{m.GetCurX(), m.GetCurY()}));
    EXPECT_TRUE(m.GetMultiEditMode());

    m.Redo();
    EXPECT_EQ(c.WantRows, Rows(m));
    EXPECT_EQ(c.WantCarets, Carets(m)) << Show(Carets(m));
  }
}

// The clipboard's text goes to every cursor whichever way the paste is asked for, as one undo
// step: one undo gives back the text before it, one redo the text after it.
TEST(QvMemoMultiCursor, ClipboardPasteGoesToEveryCursorAsOneStep) {
  TFakeKeyboard kb;
  struct TCase {
    const char* Name;
    bool SmartPaste;
    std::function<void(TQvMemo&)> Paste;
  };
  const std::vector<TCase> cases = {
      {"Ctrl+V", false, [&](TQvMemo& m) { kb.Press(m.GetHandle(), 'V', ssCtrl, wchar_t(22)); }},
      {"Ctrl+V with smart paste", true, [&](TQvMemo& m) { kb.Press(m.GetHandle(), 'V', ssCtrl, wchar_t(22)); }},
      {"Shift+Insert", false, [&](TQvMemo& m) { kb.Press(m.GetHandle(), VK_INSERT, ssShift); }},
      {"WM_PASTE", false, [](TQvMemo& m) { SendMessageW(m.GetHandle(), WM_PASTE, 0, 0); }},
      {"edit menu's paste", true, [](TQvMemo& m) { SendMessageW(m.GetHandle(), WM_COMMAND, 770, 0); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(kThreeRows);
    TQvMemo& m = *f.Memo;
    m.SetProcessShortcuts(true);
    m.SetAutoIndent(false);
    m.SetSmartPaste(c.SmartPaste);
    PlaceCursors(m, kThreeCarets);
    Clipboard().SetAsText(L"12");
    c.Paste(m);
    EXPECT_EQ(L"alp12ha|b12e|gamma 12ray", Rows(m));
    EXPECT_EQ((std::vector<TCaret>{{5, 0}, {3, 1}, {8, 2}}), Carets(m)) << Show(Carets(m));
    m.Undo();
    EXPECT_EQ(L"alpha|be|gamma ray", Rows(m));
    EXPECT_EQ(kThreeCarets, Carets(m)) << Show(Carets(m));
    EXPECT_FALSE(m.CanUndo());
    m.Redo();
    EXPECT_EQ(L"alp12ha|b12e|gamma 12ray", Rows(m));
  }
}

// Block operations at every cursor: each cursor's selection is changed as one block, and one
// undo takes all of them back.
TEST(QvMemoMultiCursor, BlockOperationsAtEveryCursorUndoAsOneStep) {
  struct TCase {
    const char* Name;
    std::function<void(TQvMemo&)> Op;
    std::wstring WantRows;
  };
  const std::vector<TCase> cases = {
      {"upper case", [](TQvMemo& m) { m.MultiEditChangeCase(ctUpper); }, L"ALpha|BE|gamma RAY"},
      {"indent", [](TQvMemo& m) { m.MultiEditIndent(); }, L"\talpha|\tbe|\tgamma ray"},
      {"toggle comment", [](TQvMemo& m) { m.MultiEditToggleComment(); }, L"//alpha|//be|//gamma ray"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(kThreeRows);
    TQvMemo& m = *f.Memo;
    m.SetTabOptions(false, true);
    auto styles = std::make_unique<TQvCustomMemoStyles>();
    styles->SetLineCommentA(L"//");
    m.SetSyntaxStyles(std::move(styles));
    // Each cursor selects the start of its row: "al", "be", and "ray" at the end of row 2.
    m.AddMultiCursorPos(0, 0, 2, 0, 2, 0);
    m.AddMultiCursorPos(0, 1, 2, 1, 2, 1);
    m.AddMultiCursorPos(6, 2, 9, 2, 9, 2);
    m.SetMultiEditMode(true);
    c.Op(m);
    std::wstring want = c.WantRows;
    EXPECT_EQ(want, Rows(m));
    m.Undo();
    EXPECT_EQ(L"alpha|be|gamma ray", Rows(m));
    EXPECT_EQ((std::vector<TCaret>{{2, 0}, {2, 1}, {9, 2}}), Carets(m)) << Show(Carets(m));
    m.Redo();
    EXPECT_EQ(want, Rows(m));
  }
}

// ---- Later cursors on the same row -------------------------------------------------------------------

TEST(QvMemoMultiCursor, LaterCursorsFollowTheEditsBeforeThem) {
  TFakeKeyboard kb;
  struct TCase {
    const char* Name;
    std::wstring Text;
    std::vector<TCaret> Start;
    std::function<void(TQvMemo&)> Op;
    std::wstring WantRows;
    std::vector<TCaret> Want;
  };
  const std::vector<TCase> cases = {
      {"typing", L"abcdefghijkl", {{2, 0}, {5, 0}, {9, 0}}, [](TQvMemo& m) { Type(m, L'_'); }, L"ab_cde_fghi_jkl",
       {{3, 0}, {7, 0}, {12, 0}}},
      {"backspace", L"abcdefghij", {{4, 0}, {8, 0}}, [&](TQvMemo& m) { kb.Press(m.GetHandle(), VK_BACK); },
       L"abcefgij", {{3, 0}, {6, 0}}},
      {"delete", L"abcdefghij", {{1, 0}, {4, 0}, {7, 0}}, [&](TQvMemo& m) { kb.Press(m.GetHandle(), VK_DELETE); },
       L"acdfgij", {{1, 0}, {3, 0}, {5, 0}}},
      {"enter on two rows", L"r0\r\nr1\r\nr2\r\nrow3\r\nr4\r\nr5\r\nr6\r\nrow7", {{2, 3}, {1, 7}},
       [&](TQvMemo& m) { kb.Press(m.GetHandle(), VK_RETURN, 0, L'\r'); }, L"r0|r1|r2|ro|w3|r4|r5|r6|r|ow7",
       {{0, 4}, {0, 9}}},
      {"enter twice on one row", L"abcdefgh", {{2, 0}, {5, 0}},
       [&](TQvMemo& m) { kb.Press(m.GetHandle(), VK_RETURN, 0, L'\r'); }, L"ab|cde|fgh", {{0, 1}, {0, 2}}},
      {"two-line paste before another cursor", L"abcdef", {{1, 0}, {4, 0}},
       [](TQvMemo& m) { m.SetSelText(L"X\r\nY"); }, L"aX|YbcdX|Yef", {{1, 1}, {1, 2}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Text);
    TQvMemo& m = *f.Memo;
    m.SetAutoIndent(false);
    PlaceCursors(m, c.Start);
    c.Op(m);
    EXPECT_EQ(c.WantRows, Rows(m));
    EXPECT_EQ(c.Want, Carets(m)) << Show(Carets(m));
  }
}

TEST(QvMemoMultiCursor, SmartPasteWithOtherLineCountGivesEveryCursorTheWholeText) {
  auto m = NewMemo(L"ab\r\ncd");
  m->SetAutoIndent(false);
  PlaceCursors(*m, {{1, 0}, {1, 1}});
  m->MultiEditSmartPasteText(L"x\r\ny\r\nz", false, true, 0, false);
  // Smart paste indents the text's later lines to the caret's column.
  EXPECT_EQ(L"ax| y| zb|cx| y| zd", Rows(*m));
}

TEST(QvMemoMultiCursor, SelectionsOfCursorsAreReplacedOrDeleted) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(L"one two\r\nthree four");
  TQvMemo& m = *f.Memo;
  m.AddMultiCursorPos(0, 0, 3, 0, 3, 0);  // "one"
  m.AddMultiCursorPos(6, 1, 10, 1, 10, 1);  // "four"
  m.SetMultiEditMode(true);
  kb.Press(m.GetHandle(), VK_DELETE);
  EXPECT_EQ(L" two|three ", Rows(m));
  EXPECT_EQ((std::vector<TCaret>{{0, 0}, {6, 1}}), Carets(m));
  m.Undo();
  EXPECT_EQ(L"one two|three four", Rows(m));
  const TMultiCursorPos& last = m.GetMultiCursorList().back();
  EXPECT_EQ((std::vector<int>{6, 1, 10, 1}), (std::vector<int>{last.aSelStartX, last.aSelStartY, last.aSelEndX, last.aSelEndY}));
  EXPECT_TRUE(last.aSelectMode);
}

// ---- A batch that fails part-way ---------------------------------------------------------------------

TEST(QvMemoMultiCursor, FailingStepStillClosesTheGroupAndReattachesTheStore) {
  auto m = NewMemo(L"aaa\r\nbbb\r\nccc");
  PlaceCursors(*m, {{1, 0}, {1, 1}, {1, 2}});
  // The second cursor's step fails once its character is in.
  bool thrown = false;
  m->SetOnStatusChange([&](TObject*) {
    if (!thrown && m->GetLines()->Get(1) == L"bxbb") {
      thrown = true;
      throw std::runtime_error("refused");
    }
  });
  EXPECT_THROW(m->MultiEditInsertChar(L'x'), std::runtime_error);
  m->SetOnStatusChange(nullptr);
  EXPECT_EQ(L"ccc", m->GetLines()->Get(2));  // the third cursor never ran

  TQvUndoList& list = *m->GetInternalUndoList();
  ASSERT_GT(list.GetCount(), 0);
  EXPECT_EQ(ukMultiEditEnd, list.Get(0)->GetKind());
  EXPECT_TRUE(static_cast<bool>(m->GetLines()->GetOnChange()));

  // A later edit is a step of its own; one undo then takes back the failed group whole.
  m->ExitMultiEditMode();
  m->SetCursor(3, 2, true);
  m->InsertChar(L'!');
  m->Undo();
  EXPECT_EQ(L"ccc", m->GetLines()->Get(2));
  EXPECT_EQ(L"axaa", m->GetLines()->Get(0));
  m->Undo();
  EXPECT_EQ(L"aaa", m->GetLines()->Get(0));
  EXPECT_EQ(L"ccc", m->GetLines()->Get(2));
}

// ---- The cursor list ------------------------------------------------------------------------------------

TEST(QvMemoMultiCursor, CursorListStaysOrderedAndAClickOnACursorRemovesIt) {
  auto m = NewMemo(L"one two three\r\nfour five");
  int multiEvents = 0;
  m->SetOnSelectionChange([&](TObject*, bool bMulti) { multiEvents += bMulti; });
  m->AddMultiCursorPos(4, 1, 4, 1, 4, 1);
  m->AddMultiCursorPos(8, 0, 8, 0, 8, 0);
  m->AddMultiCursorPos(2, 0, 2, 0, 2, 0);
  EXPECT_EQ((std::vector<TCaret>{{2, 0}, {8, 0}, {4, 1}}), Carets(*m));
  EXPECT_EQ(1, multiEvents);  // only appending reports

  m->AddMultiCursorPos(8, 0, 8, 0, 8, 0);
  EXPECT_EQ((std::vector<TCaret>{{2, 0}, {4, 1}}), Carets(*m));

  // A selection over an existing cursor's selection replaces that cursor.
  m->AddMultiCursorPos(0, 1, 3, 1, 3, 1);
  m->AddMultiCursorPos(1, 1, 6, 1, 6, 1);
  const TMultiCursorPos& c = m->GetMultiCursorList()[1];
  EXPECT_EQ((std::vector<int>{1, 1, 6, 1, 6, 1}),
            (std::vector<int>{c.aSelStartX, c.aSelStartY, c.aSelEndX, c.aSelEndY, c.aCurX, c.aCurY}));
  EXPECT_EQ(3u, m->GetMultiCursorList().size());
}

TEST(QvMemoMultiCursor, AddingSelectionsAsCursors) {
  auto m = NewMemo(L"r0\r\nr1\r\nr2\r\nr3");
  std::vector<bool> events;
  m->SetAllowMultiEditMode(false);
  m->SetSelection2(0, 0, 2, 0, false, false);
  m->SetOnSelectionChange([&](TObject*, bool bMulti) { events.push_back(bMulti); });
  m->AddSelectionAsMultiSelection(false);
  EXPECT_TRUE(m->GetMultiCursorList().empty());
  EXPECT_EQ((std::vector<bool>{true}), events);

  m->SetAllowMultiEditMode(true);
  m->SetSelection2(0, 1, 0, 3, false, false);  // rows 1 and 2 whole
  m->AddSelectionAsMultiSelection(false);
  ASSERT_EQ(1u, m->GetMultiCursorList().size());
  EXPECT_TRUE(m->GetMultiEditMode());
  EXPECT_FALSE(m->HasSelection());
  m->SetSelection2(0, 1, 0, 3, false, false);  // the same rows again take the cursor away
  m->AddSelectionAsMultiSelection(false);
  EXPECT_TRUE(m->GetMultiCursorList().empty());

  m->SetSelection2(1, 3, 2, 3, false, false);
  m->AddSelectionAsMultiSelection(false);
  ASSERT_EQ(1u, m->GetMultiCursorList().size());
  EXPECT_EQ((TCaret{2, 3}), Carets(*m)[0]);

  events.clear();
  m->ExitMultiEditMode();
  EXPECT_FALSE(m->GetMultiEditMode());
  EXPECT_TRUE(m->GetMultiCursorList().empty());
  m->ExitMultiEditMode();  // already off: nothing, no event
  EXPECT_EQ((std::vector<bool>{true}), events);
}

TEST(QvMemoMultiCursor, EmptyListRecordsNothing) {
  auto m = NewMemo(L"abc");
  m->SetMultiEditMode(true);
  m->MultiEditInsertChar(L'x');
  m->MultiEditBackspace();
  m->MultiEditDeleteChar(-1, -1);
  m->MultiEditPaste(L"y");
  EXPECT_EQ(0, m->GetInternalUndoList()->GetCount());
  EXPECT_EQ(L"abc", Rows(*m));
}

// ---- Keys and clicks ----------------------------------------------------------------------------------

TEST(QvMemoMultiCursor, CtrlClicksAddCursorsAndAPlainClickEndsTheMode) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(L"first row\r\nsecond row\r\nthird");
  TQvMemo& m = *f.Memo;
  m.SetCursor(1, 0, true);
  kb.Hold(ssCtrl);
  auto ctrlClick = [&](int col, int row) {
    SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, Lp(At(m, col, row)));
    SendMessageW(m.GetHandle(), WM_LBUTTONUP, MK_CONTROL, Lp(At(m, col, row)));
  };
  ctrlClick(3, 1);
  ctrlClick(2, 2);
  EXPECT_EQ((std::vector<TCaret>{{1, 0}, {3, 1}, {2, 2}}), Carets(m));
  EXPECT_TRUE(m.GetMultiEditMode());
  ctrlClick(3, 1);  // on an existing cursor: it goes
  EXPECT_EQ((std::vector<TCaret>{{1, 0}, {2, 2}}), Carets(m));
  kb.Hold(0);

  Type(m, L'#');
  EXPECT_EQ(L"f#irst row|second row|th#ird", Rows(m));

  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(At(m, 0, 1)));
  SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, Lp(At(m, 0, 1)));
  EXPECT_FALSE(m.GetMultiEditMode());
  EXPECT_TRUE(m.GetMultiCursorList().empty());
}

TEST(QvMemoMultiCursor, ArrowsMoveEveryCursorAndEscEndsTheMode) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(L"abcdef\r\nghijkl\r\nmn");
  TQvMemo& m = *f.Memo;
  PlaceCursors(m, {{1, 0}, {3, 1}});
  kb.Press(m.GetHandle(), VK_RIGHT);
  EXPECT_EQ((std::vector<TCaret>{{2, 0}, {4, 1}}), Carets(m));
  kb.Press(m.GetHandle(), VK_RIGHT, ssShift);
  const TMultiCursorPos& c = m.GetMultiCursorList()[0];
  EXPECT_EQ((std::vector<int>{2, 0, 3, 0}), (std::vector<int>{c.aSelStartX, c.aSelStartY, c.aSelEndX, c.aSelEndY}));
  EXPECT_TRUE(c.aSelectMode);
  Type(m, L'*');  // typing replaces every cursor's selection
  EXPECT_EQ(L"ab*def|ghij*l|mn", Rows(m));
  kb.Press(m.GetHandle(), VK_ESCAPE);
  EXPECT_FALSE(m.GetMultiEditMode());
  EXPECT_TRUE(m.GetMultiCursorList().empty());
}

// A move can carry a cursor past another: Down takes the first cursor onto the last row, behind
// the cursor that stands there and cannot go further. The list stays in text order, which the
// edit at every cursor relies on: an edit corrects the cursors after it, and a cursor listed
// later but standing earlier on the row was pushed on by the characters typed behind it.
TEST(QvMemoMultiCursor, CursorsAMoveCarriesPastOthersStayInTextOrder) {
  TFakeKeyboard kb;
  auto f = NewMemoOnForm(L"abcdefgh\r\nxyz uvwxyz");
  TQvMemo& m = *f.Memo;
  m.SetAutoIndent(false);
  PlaceCursors(m, {{6, 0}, {1, 1}});
  kb.Press(m.GetHandle(), VK_DOWN);
  const std::vector<TCaret> moved = Carets(m);
  ASSERT_EQ(2u, moved.size());
  ASSERT_EQ(6, std::max(moved[0].x, moved[1].x)) << Show(moved) << ": the first cursor went down a row";
  EXPECT_EQ((std::vector<TCaret>{{1, 1}, {6, 1}}), moved) << Show(moved);
  Type(m, L'Q');
  EXPECT_EQ(L"abcdefgh|xQyz uvQwxyz", Rows(m));
  EXPECT_EQ((std::vector<TCaret>{{2, 1}, {8, 1}}), Carets(m)) << Show(Carets(m));
}

// Tab types a tab at every cursor (here as blanks to the next stop), also where smart tab would
// align the caret's row to the row above; in overwrite mode it moves every cursor to the next
// stop or the row's end. Done at the caret alone, it left the other cursors where the row's
// text had moved away from them.
TEST(QvMemoMultiCursor, TabGoesToEveryCursor) {
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "overwrite" : "insert");
    TFakeKeyboard kb;
    auto f = NewMemoOnForm(L"x   y\r\nab\r\ncd");
    TQvMemo& m = *f.Memo;
    m.SetAutoIndent(false);
    m.SetSmartTab(true);
    m.SetOverwrite(overwrite);
    m.SetCursor(1, 1, true);
    PlaceCursors(m, {{1, 1}, {1, 2}});
    kb.Press(m.GetHandle(), VK_TAB, 0, L'\t');
    EXPECT_EQ(overwrite ? L"x   y|ab|cd" : L"x   y|a   b|c   d", Rows(m));
    const int x = overwrite ? 2 : 4;
    EXPECT_EQ((std::vector<TCaret>{{x, 1}, {x, 2}}), Carets(m)) << Show(Carets(m));
  }
}

TEST(QvMemoMultiCursor, ResizeUnderWordWrapEndsTheMode) {
  auto f = NewMemoOnForm(L"abc\r\ndef");
  TQvMemo& m = *f.Memo;
  PlaceCursors(m, {{1, 0}, {1, 1}});
  SendMessageW(m.GetHandle(), WM_SIZE, 0, MAKELPARAM(300, 200));
  EXPECT_TRUE(m.GetMultiEditMode());  // without word wrap the cursors stay
  m.SetWordWrap(true);
  SendMessageW(m.GetHandle(), WM_SIZE, 0, MAKELPARAM(200, 200));
  EXPECT_FALSE(m.GetMultiEditMode());
}

TEST(QvMemoMultiCursor, BlinkDrawsOnePixelBarsInTheTextColourThenTheBackground) {
  auto f = NewMemoOnForm(L"abcdef\r\nxyz");
  TQvMemo& m = *f.Memo;
  m.SetHighlightLine(false);
  m.SetBkColor(0xFFFFFF);
  m.GetFont().SetColor(0x0000FF);
  PlaceCursors(m, {{2, 1}});
  TBitmap bmp;
  bmp.SetSize(400, 320);
  bmp.Canvas().Brush().SetColor(0x00FF00);
  bmp.Canvas().FillRect(RECT{0, 0, 400, 320});
  const RECT E = m.EditorRect(true, -1);
  const int x = E.left + 2 * 8, top = E.top + 16 + 1;

  m.OnMultiCursorTimer(nullptr);  // solid phase
  m.DrawMultiCursorBars(bmp.Canvas());
  EXPECT_EQ(0x0000FFu, ColorToRGB(bmp.GetPixel(x, top + 5)));
  EXPECT_EQ(0x00FF00u, ColorToRGB(bmp.GetPixel(x + 1, top + 5)));  // one pixel wide
  m.OnMultiCursorTimer(nullptr);  // background phase
  m.DrawMultiCursorBars(bmp.Canvas());
  EXPECT_EQ(0xFFFFFFu, ColorToRGB(bmp.GetPixel(x, top + 5)));
}

// ---- Macro groups ---------------------------------------------------------------------------------------

TEST(QvMemoGroupUndo, MacroRaisingInItsThirdCommandIsUndoneInOneStep) {
  auto m = NewMemo(L"abc");
  TQvUndoList& list = *m->GetInternalUndoList();
  // What the macro player does: the start, the commands, and the end also after a failure.
  list.Add(std::make_unique<TMacroStartUndo>());
  try {
    m->SetCursor(3, 0, true);
    m->InsertChar(L'1');
    m->SetCursor(0, 0, true);
    m->InsertChar(L'2');
    throw std::runtime_error("third command");
  } catch (const std::runtime_error&) {
  }
  list.Add(std::make_unique<TMacroEndUndo>());
  EXPECT_EQ(L"2abc1", Rows(*m));
  m->Undo();
  EXPECT_EQ(L"abc", Rows(*m));
  EXPECT_EQ(list.GetCount(), list.GetPos());
  m->Redo();
  EXPECT_EQ(L"2abc1", Rows(*m));
}

TEST(QvMemoGroupUndo, MacroChangingNothingStillCountsAsAChange) {
  auto m = NewMemo(L"abc");
  TQvUndoList& list = *m->GetInternalUndoList();
  list.Add(std::make_unique<TMacroStartUndo>());
  list.Add(std::make_unique<TMacroEndUndo>());
  EXPECT_EQ(2, list.GetSavePosIndex());
  EXPECT_TRUE(m->GetModified());
  m->Undo();
  EXPECT_FALSE(m->GetModified());
  EXPECT_EQ(L"abc", Rows(*m));
}

TEST(QvMemoGroupUndo, MultiEditBracketsCopyTheirCursors) {
  auto m = NewMemo(L"abc\r\ndef");
  PlaceCursors(*m, {{1, 0}, {2, 1}});
  TMultiEditEndUndo op;
  op.SetCursorList(m->GetMultiCursorList());
  auto copy = op.Clone(m.get());
  m->GetMultiCursorList().clear();
  copy->RestoreCursorList();
  EXPECT_EQ((std::vector<TCaret>{{1, 0}, {2, 1}}), Carets(*m));
  EXPECT_EQ((TCaret{2, 1}), (TCaret{m->GetCurX(), m->GetCurY()}));
  TMultiEditStartUndo empty;
  empty.SetMasterMemo(m.get());
  empty.RestoreCursorList();
  EXPECT_TRUE(m->GetMultiCursorList().empty());
}

// ---- Code page ------------------------------------------------------------------------------------------

// The plain-text highlighter follows the view: the OEM view shows "Terminal", an ANSI code page
// "PlainText"; any other highlighter stays.
TEST(QvMemoGroupUndo, CodePageSwitchesThePlainHighlighterWithTheView) {
  struct TCase {
    const char* Name;
    uint32_t From;
    bool FromOem;
    const wchar_t* Syntax;
    uint32_t To;
    bool WantOem;
    const wchar_t* WantSyntax;
  };
  const std::vector<TCase> cases = {
      {"ANSI to OEM", 1252, false, L"PlainText", 437, true, L"Terminal"},
      {"OEM to ANSI", 437, true, L"Terminal", 1252, false, L"PlainText"},
      {"OEM to OEM", 437, true, L"Terminal", 850, true, L"Terminal"},
      {"ANSI to ANSI", 1252, false, L"Terminal", 1250, false, L"PlainText"},
      {"another highlighter to OEM", 1252, false, L"Cpp", 437, true, L"Cpp"},
      {"another highlighter to ANSI", 437, true, L"Cpp", 1252, false, L"Cpp"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(L"caf\u00e9\r\nplain");
    m->GetLines()->SetCodePage(c.From);
    if (c.FromOem) m->UpdateForCodePage(c.From);
    ASSERT_EQ(m->GetIsASCII(), c.FromOem);
    m->SetSyntaxType(c.Syntax);
    m->UpdateForCodePage(c.To);
    EXPECT_EQ(m->GetIsASCII(), c.WantOem);
    EXPECT_EQ(m->GetSyntaxType(), c.WantSyntax);
    EXPECT_EQ(m->GetLines()->GetCodePage(), c.To);
  }
}

TEST(QvMemoGroupUndo, CodePageConversionUndoRestoresRowsCodePageAndView) {
  const std::wstring e = L"\u00e9";
  auto m = NewMemo(L"caf" + e + L"\r\nna" + e + L"ve\r\nplain");
  m->GetLines()->SetCodePage(1252);
  for (int i = 0; i < 3; ++i) m->GetLines()->GetLineAttribute(i)->ChangeHistory = 5;
  const std::wstring before = Rows(*m);
  m->UpdateForCodePage(437);
  EXPECT_TRUE(m->GetIsASCII());
  EXPECT_EQ(437u, m->GetLines()->GetCodePage());
  EXPECT_NE(before, Rows(*m));
  const std::wstring converted = Rows(*m);
  std::vector<int> history;
  for (int i = 0; i < 3; ++i) history.push_back(m->GetLines()->GetLineAttribute(i)->ChangeHistory);

  m->Undo();
  EXPECT_EQ(before, Rows(*m));
  EXPECT_EQ(1252u, m->GetLines()->GetCodePage());
  EXPECT_FALSE(m->GetIsASCII());
  // Every row but the first counts the undone conversion in its change history.
  EXPECT_EQ(history[0], m->GetLines()->GetLineAttribute(0)->ChangeHistory);
  EXPECT_EQ(history[1] - 1, m->GetLines()->GetLineAttribute(1)->ChangeHistory);
  EXPECT_EQ(history[2] - 1, m->GetLines()->GetLineAttribute(2)->ChangeHistory);

  m->Redo();
  EXPECT_EQ(converted, Rows(*m));
  EXPECT_EQ(437u, m->GetLines()->GetCodePage());
  EXPECT_TRUE(m->GetIsASCII());
  EXPECT_EQ(1, m->GetInternalUndoList()->GetCount());  // the redo recorded nothing new
}

TEST(QvMemoGroupUndo, EncodingChangeWithoutRowCopyKeepsTheDocumentModified) {
  auto m = NewMemo(L"text");
  m->GetLines()->SetCodePage(1252);
  m->SetUseBOM(true);
  // The encoding menu's form: the code page and mark change, the rows stay.
  auto op = std::make_unique<TConvertCodepageUndo>();
  op->cpFrom = 1252;
  op->cpTo = 65001;
  op->bomFrom = true;
  op->bomTo = false;
  m->GetLines()->SetCodePage(65001);
  m->SetUseBOM(false);
  m->GetInternalUndoList()->Add(std::move(op));

  m->Undo();
  EXPECT_EQ(1252u, m->GetLines()->GetCodePage());
  EXPECT_TRUE(m->GetUseBOM());
  EXPECT_TRUE(m->GetModified());
  m->Redo();
  EXPECT_EQ(65001u, m->GetLines()->GetCodePage());
  EXPECT_FALSE(m->GetUseBOM());
  m->Undo();
  EXPECT_TRUE(m->GetModified());  // even with every step undone: only saving clears it
}

// ---- Hex editing -----------------------------------------------------------------------------------------

TEST(QvMemoGroupUndo, HexEditStepReportsBeginOnUndoAndEndOnRedo) {
  auto m = NewMemo(L"one\r\ntwo");
  std::vector<bool> reports;
  m->SetOnHexEditChange([&](TObject*, bool bBegin) { reports.push_back(bBegin); });

  m->HexEditBegin();  // unmodified: nothing to record
  EXPECT_EQ(0, m->GetInternalUndoList()->GetCount());

  m->SetCursor(2, 1, true);
  m->InsertChar(L'x');
  m->HexEditBegin();
  ASSERT_EQ(2, m->GetInternalUndoList()->GetCount());
  EXPECT_EQ(ukEnterHexEdit, m->GetInternalUndoList()->Get(0)->GetKind());
  m->Undo();
  EXPECT_EQ((std::vector<bool>{true}), reports);
  EXPECT_EQ((TCaret{0, 0}), (TCaret{m->GetCurX(), m->GetCurY()}));
  EXPECT_EQ(L"one|twxo", Rows(*m));  // the edit before it stays
  m->Redo();
  EXPECT_EQ((std::vector<bool>{true, false}), reports);
  m->HexEditEnd();
  EXPECT_EQ(ukEnterHexEdit, m->GetInternalUndoList()->Get(0)->GetKind());
}

}  // namespace

// Under word wrap an edit that joins two words puts the joined word on one row, the next or the
// one before: characters move between the rows of the line though no row is added. Later cursors
// on the line keep their places in the text (logical line and offset), not their old rows and
// columns, which now name other characters.
TEST(QvMemoMultiCursor, CursorsKeepTheirPlacesInALineAnEditRewraps) {
  const std::wstring text = L"one two three four five six seven eight nine ten eleven twelve";
  struct TCase {
    const char* Name;
    bool Overwrite;
    std::vector<TCaret> Start;  // rows: "...seven eight |nine ten eleven twelve"
    UINT Key;
    wchar_t Char;
    std::wstring WantRows;
    std::vector<TCaret> WantPlaces;  // offsets in the one logical line
  };
  const TCase cases[] = {
      {"overwriting the space before the row's break", true, {{39, 0}, {5, 1}, {9, 1}}, VK_OEM_1, L'x',
       L"one two three four five six seven |eightxnine xen xleven twelve", {{40, 0}, {46, 0}, {50, 0}}},
      {"backspace over the row's last space", false, {{40, 0}, {7, 1}, {12, 1}}, VK_BACK, L'\b',
       L"one two three four five six seven eightnine |tn elven twelve", {{39, 0}, {45, 0}, {49, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(text);
    TQvMemo& m = *f.Memo;
    m.SetAutoIndent(false);
    m.SetWordWrap(true);
    ASSERT_EQ(L"one two three four five six seven eight |nine ten eleven twelve", Rows(m));
    m.SetOverwrite(c.Overwrite);
    TFakeKeyboard kb;
    // By the mouse: the first caret, then Ctrl+clicks on the others.
    m.SetCursor(c.Start[0].x, c.Start[0].y, true);
    for (size_t k = 1; k < c.Start.size(); ++k) {
      kb.Hold(ssCtrl);
      const POINT p = At(m, c.Start[k].x, c.Start[k].y);
      SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, Lp(p));
      SendMessageW(m.GetHandle(), WM_LBUTTONUP, MK_CONTROL, Lp(p));
      kb.Hold(0);
    }
    ASSERT_EQ(c.Start.size(), m.GetMultiCursorList().size());
    kb.Press(m.GetHandle(), c.Key, 0, c.Char);
    EXPECT_EQ(memotest::Narrow(c.WantRows), memotest::Narrow(Rows(m)));
    std::vector<TCaret> places;
    for (const TMultiCursorPos& p : m.GetMultiCursorList()) {
      int x = p.aCurX, y = p.aCurY;
      m.GetUnwrappedPos(x, y);
      places.push_back({x, y});
    }
    EXPECT_EQ(c.WantPlaces, places) << Show(places);
    m.Undo();
    EXPECT_EQ(memotest::Narrow(text), memotest::Narrow(memotest::Text(m)));
  }
}
