// The editor takes the settings as one record and sets only the options that changed since the
// record it took last: the main window hands it the record again on every occasion, and an
// unchanged one must neither repaint nor re-measure the editor.
#include <gtest/gtest.h>

#include <functional>

#include "QvMemoTestPeer.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoSettings.h"

using memotest::NewMemoOnForm;

namespace {

// A record unlike the default in options of each kind: ones that resize, repaint, re-measure
// the font or only store.
TMemoSettings Sample() {
  TMemoSettings s;
  s.ShowRuler = true;
  s.ShowDocumentMap = true;
  s.DocumentMapWidth = 120;
  s.FontQuality = TFontQuality::fqAntialiased;
  s.LineNumbers = false;
  s.WrapAtColumn = true;
  s.WrapAtColumnValue = 60;
  s.CaretScrollDistance = 4;
  s.UndoSize = 50;
  return s;
}

std::wstring Lines(int N) {
  std::wstring text;
  for (int i = 0; i < N; ++i) text += L"line " + std::to_wstring(i) + L" with some words on it\r\n";
  return text;
}

enum class TRepaint { No, Yes, Either };

// What one application of a record did to the window: a region to repaint, a font measured
// again (the test's pinned cell replaced by the font's).
struct TEffects {
  bool Repainted = false;
  bool Measured = false;
};

TEffects Apply(TQvMemo& m, const TMemoSettings& s) {
  TQvMemoTestPeer::PinCell(m, 3, 5);
  UpdateWindow(m.GetHandle());
  ValidateRect(m.GetHandle(), nullptr);
  ApplyMemoSettings(m, s);
  return {GetUpdateRect(m.GetHandle(), nullptr, FALSE) != FALSE, m.GetCellWidth() != 3};
}

}  // namespace

TEST(QvMemoSettings, TheSameRecordAgainRepaintsAndMeasuresNothing) {
  auto f = NewMemoOnForm(Lines(30), 400, 300);
  TQvMemo& m = *f.Memo;
  f.Form->Show();  // a hidden window keeps no region to repaint
  const TMemoSettings s = Sample();
  const TEffects first = Apply(m, s);
  ASSERT_TRUE(first.Repainted && first.Measured) << "the sample's options repaint and measure";
  ASSERT_TRUE(m.GetShowRuler());
  ASSERT_EQ(m.GetFontQuality(), TFontQuality::fqAntialiased);

  const TEffects again = Apply(m, s);
  EXPECT_FALSE(again.Repainted) << "an unchanged record repainted";
  EXPECT_FALSE(again.Measured) << "an unchanged record measured the font again";
  f.Form->Hide();
}

// A changed option is set and does what its own setter does, nothing more: a colour neither
// repaints nor measures, the ruler repaints without measuring, the quality measures.
TEST(QvMemoSettings, AChangedRecordSetsTheOptionThatChanged) {
  struct TCase {
    const char* Name;
    std::function<void(TMemoSettings&)> Change;
    std::function<void(TQvMemo&)> Check;
    TRepaint Repaints;
    bool Measures;
  };
  const TCase cases[] = {
      {"a colour", [](TMemoSettings& s) { s.HighlightFindColor = 0x00AA00; },
       [](TQvMemo& m) { EXPECT_EQ(m.GetHighlightFindColor(), 0x00AA00u); }, TRepaint::No, false},
      {"the word delimiters", [](TMemoSettings& s) { s.UserDelimiters = L"%"; },
       [](TQvMemo& m) { EXPECT_EQ(m.GetUserDelimiters(), L"%"); }, TRepaint::No, false},
      {"the smart highlight", [](TMemoSettings& s) { s.SmartHighlightCaseSensitive = true; },
       [](TQvMemo& m) { EXPECT_TRUE(m.GetSmartHighlightOptions().CaseSensitive); }, TRepaint::No, false},
      {"the undo size", [](TMemoSettings& s) { s.UndoSize = 20; },
       [](TQvMemo& m) { EXPECT_EQ(m.GetUndoSize(), 20); }, TRepaint::No, false},
      {"the ruler", [](TMemoSettings& s) { s.ShowRuler = false; },
       [](TQvMemo& m) { EXPECT_FALSE(m.GetShowRuler()); }, TRepaint::Yes, false},
      {"the font quality", [](TMemoSettings& s) { s.FontQuality = TFontQuality::fqClearType; },
       [](TQvMemo& m) { EXPECT_EQ(m.GetFontQuality(), TFontQuality::fqClearType); }, TRepaint::Either, true},
      // Each wrap switch limits the others: the editor ends where the whole record puts it, with
      // the column still winning over the right margin set before it.
      {"a second wrap switch", [](TMemoSettings& s) { s.WrapAtRightMargin = true; },
       [](TQvMemo& m) {
         EXPECT_TRUE(m.GetWrapAtColumn());
         EXPECT_FALSE(m.GetWrapAtRightMargin());
       },
       TRepaint::No, false},
      {"the wrap column's value", [](TMemoSettings& s) { s.WrapAtColumnValue = 72; },
       [](TQvMemo& m) {
         EXPECT_EQ(m.GetWrapAtColumnValue(), 72);
         EXPECT_TRUE(m.GetWrapAtColumn());
       },
       TRepaint::No, false},
  };
  auto f = NewMemoOnForm(Lines(30), 400, 300);
  TQvMemo& m = *f.Memo;
  f.Form->Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoSettings s = Sample();
    Apply(m, s);
    c.Change(s);
    const TEffects effects = Apply(m, s);
    c.Check(m);
    if (c.Repaints != TRepaint::Either) EXPECT_EQ(effects.Repainted, c.Repaints == TRepaint::Yes);
    EXPECT_EQ(effects.Measured, c.Measures);
  }
  f.Form->Hide();
}

// The record given again is what the editor holds afterwards, whatever changed it meanwhile: a
// command for this document, binary mode, EditorConfig or the highlighter.
TEST(QvMemoSettings, TheRecordGivenAgainPutsBackWhatChangedMeanwhile) {
  auto f = NewMemoOnForm(Lines(5));
  TQvMemo& m = *f.Memo;
  TMemoSettings s = Sample();
  s.TextHex = {16, 1, false};
  s.BinaryHex = {32, 4, true};
  ApplyMemoSettings(m, s);
  EXPECT_EQ(m.GetHexBytesPerRow(), 16);

  m.SetShowRuler(false);
  m.SetCaretScrollDistance(77);
  m.GetAutoCompletion().Delay = 1;
  ApplyMemoSettings(m, s);
  EXPECT_TRUE(m.GetShowRuler());
  EXPECT_EQ(m.GetCaretScrollDistance(), 4);
  EXPECT_EQ(m.GetAutoCompletion().Delay, 500);

  // Binary mode takes the binary layout and sets its own wrap switches, which the record's win.
  m.SetBinaryMode(true);
  ApplyMemoSettings(m, s);
  EXPECT_EQ(m.GetHexBytesPerRow(), 32);
  EXPECT_EQ(m.GetHexBytesPerColumn(), 4);
  EXPECT_TRUE(m.GetHexTextAsAscii());
  EXPECT_FALSE(m.GetWrapAtRightMargin());
  EXPECT_TRUE(m.GetWrapAtColumn());

  // A document's EditorConfig claims trimming while it applies; once the claim is gone, the
  // setting counts again.
  auto g = NewMemoOnForm(Lines(5));
  TQvMemo& n = *g.Memo;
  ApplyMemoSettings(n, s);
  n.SetEdCfg_TrimTrailingWhitespace(L"true");
  ApplyMemoSettings(n, s);
  EXPECT_TRUE(n.GetSaveWithoutTrailingSpaces());
  n.ClearEditorConfigProperties();
  ApplyMemoSettings(n, s);
  EXPECT_FALSE(n.GetSaveWithoutTrailingSpaces());

  // The highlighter makes plain text aware of URLs; the setting decides after it.
  n.SetUrlAware(true);
  ApplyMemoSettings(n, s);
  EXPECT_FALSE(n.GetUrlAware());

  // A record without an undo size leaves the editor's size alone.
  n.SetUndoSize(42);
  s.UndoSize.reset();
  ApplyMemoSettings(n, s);
  EXPECT_EQ(n.GetUndoSize(), 42);
}

// An undo size under the list's least is the least: the same record given again (a new DPI, the
// settings dialog closed) is no new size, and the document keeps its undo steps.
TEST(QvMemoSettings, ASmallUndoSizeGivenAgainKeepsTheUndoSteps) {
  auto f = NewMemoOnForm(Lines(5));
  TQvMemo& m = *f.Memo;
  TMemoSettings s;
  s.UndoSize = 0;
  ApplyMemoSettings(m, s);
  ASSERT_EQ(m.GetUndoSize(), 10);
  m.SetTextCursor(0, 0, true);
  m.InsertText(L"x");
  ASSERT_TRUE(m.CanUndo());
  ApplyMemoSettings(m, s);
  EXPECT_TRUE(m.CanUndo()) << "the undo steps were dropped";
  s.UndoSize = 30;
  ApplyMemoSettings(m, s);
  EXPECT_FALSE(m.CanUndo()) << "a new size starts a new list";
}

// Switching the bracket mode leaves no pair of the other mode lit: to the adjacent mode, the
// bracket beside the caret and its partner at once; to the mode around the caret, nothing until
// the worker has looked again.
TEST(QvMemoSettings, SwitchingTheBracketModeLeavesNoPairOfTheOtherModeLit) {
  auto f = NewMemoOnForm(L"f(a) + (b)", 400, 300);
  TQvMemo& m = *f.Memo;
  TMemoSettings s;
  ApplyMemoSettings(m, s);
  ASSERT_TRUE(m.GetHighlightBracesWhenInside());
  m.SetCurY(0);
  m.SetCurX(2);  // after "f("
  TQvMemoTestPeer::LeftBrace(m) = TBracePoint{8, 0, 1};  // the worker's pair of another place
  TQvMemoTestPeer::RightBrace(m) = TBracePoint{10, 0, 1};

  s.HighlightBracesWhenInside = false;
  ApplyMemoSettings(m, s);
  EXPECT_FALSE(m.GetHighlightBracesWhenInside());
  EXPECT_EQ(2, TQvMemoTestPeer::LeftBrace(m).x);
  EXPECT_EQ(4, TQvMemoTestPeer::RightBrace(m).x);

  m.SetHasCursorMoved(false);
  s.HighlightBracesWhenInside = true;
  ApplyMemoSettings(m, s);
  EXPECT_TRUE(m.GetHighlightBracesWhenInside());
  EXPECT_EQ(-1, TQvMemoTestPeer::LeftBrace(m).x);
  EXPECT_EQ(-1, TQvMemoTestPeer::RightBrace(m).x);
  EXPECT_TRUE(m.GetHasCursorMoved()) << "the worker is not asked to look again";
}
