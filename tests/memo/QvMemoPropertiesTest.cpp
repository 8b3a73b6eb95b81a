// The property setters that do more than store: EditorConfig overrides, exclusive wrap
// switches, limits, DPI scaling of the caret width, binary mode.
#include <gtest/gtest.h>

#include <cmath>

#include "QvMemoTestPeer.h"
#include "memo/editor/QvGutter.h"
#include "platform/StdCtrls.h"

using memotest::NewMemo;
using memotest::NewMemoOnForm;

namespace {

TEST(QvMemoProperties, EditorConfigValuesOverrideOptions) {
  struct Case {
    const wchar_t* IndentStyle;
    bool TabAsSpaces;
    bool PreserveTab;
  } styles[] = {
      {L"tab", false, true},
      {L"space", true, false},
      {L"Tab", true, false},  // the comparison is exact
  };
  for (const auto& c : styles) {
    SCOPED_TRACE(c.IndentStyle);
    auto m = NewMemo();
    m->SetTabOptions(true, false);
    m->SetEdCfg_IndentStyle(c.IndentStyle);
    EXPECT_EQ(c.TabAsSpaces, m->GetTabAsSpaces());
    EXPECT_EQ(c.PreserveTab, m->GetPreserveTab());
  }

  auto m = NewMemo();
  m->SetEdCfg_IndentSize(2);
  m->SetTabSize(8);
  EXPECT_EQ(2, m->GetTabSize());
  m->SetEdCfg_IndentSize(-1);
  m->SetTabSize(8);
  EXPECT_EQ(8, m->GetTabSize());
  m->SetEdCfg_TabWidth(3);
  EXPECT_EQ(3, m->GetTabSize());

  m->SetEdCfg_InsertFinalNewline(L"true");
  EXPECT_TRUE(m->GetInsertFinalNewline());
  m->SetEdCfg_InsertFinalNewline(L"TRUE");
  EXPECT_FALSE(m->GetInsertFinalNewline());

  m->SetEdCfg_TrimTrailingWhitespace(L"true");
  m->SetSaveWithoutTrailingSpaces(false);  // EditorConfig wins
  EXPECT_TRUE(m->GetSaveWithoutTrailingSpaces());
  m->SetEdCfg_TrimTrailingWhitespace(L"false");
  m->SetSaveWithoutTrailingSpaces(true);
  EXPECT_FALSE(m->GetSaveWithoutTrailingSpaces());
  m->ClearEditorConfigProperties();
  m->SetSaveWithoutTrailingSpaces(true);
  EXPECT_TRUE(m->GetSaveWithoutTrailingSpaces());
  EXPECT_EQ(-1, m->GetEdCfg_IndentSize());
  EXPECT_EQ(3, m->GetTabSize());  // clearing the overrides leaves the options set from them
}

// The settings are applied after EditorConfig's values when a document opens, and again at every
// change of the settings: what EditorConfig gave stays, the settings decide the rest.
TEST(QvMemoProperties, EditorConfigIndentationOutlastsTheSettingsAppliedAgain) {
  struct Case {
    const char* Name;
    const wchar_t* IndentStyle;
    int IndentSize, TabWidth;
    bool IniAsSpaces, IniPreserve;  // the settings' tab options
    bool TabAsSpaces, PreserveTab;
    int TabSize;  // the settings ask for 5
  } cases[] = {
      {"spaces over the settings' tabs", L"space", 3, -1, false, true, true, true, 3},
      {"spaces keep the settings' preserve option", L"space", -1, -1, true, false, true, false, 5},
      {"tabs over the settings' spaces", L"tab", 4, -1, true, false, false, true, 4},
      {"a tab width wins over the indent size", L"tab", 4, 8, false, true, false, true, 8},
      {"a tab width alone", L"", -1, 6, true, false, true, false, 6},
      {"an indent size alone", L"", 2, -1, false, true, false, true, 2},
      {"any style but \"tab\" means spaces", L"Tab", -1, -1, false, true, true, true, 5},
      {"nothing given: the settings", L"", -1, -1, true, false, true, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo();
    // In the order the EditorConfig reader hands them over.
    m->SetEdCfg_IndentStyle(c.IndentStyle);
    m->SetEdCfg_IndentSize(c.IndentSize);
    m->SetEdCfg_TabWidth(c.TabWidth);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "on open" : "settings changed");
      m->SetTabOptions(c.IniAsSpaces, c.IniPreserve);
      m->SetTabSize(5);
      EXPECT_EQ(c.TabAsSpaces, m->GetTabAsSpaces());
      EXPECT_EQ(c.PreserveTab, m->GetPreserveTab());
      EXPECT_EQ(c.TabSize, m->GetTabSize());
    }
  }

  // Without the overrides the settings decide again.
  auto m = NewMemo();
  m->SetEdCfg_IndentStyle(L"tab");
  m->SetEdCfg_TabWidth(8);
  m->ClearEditorConfigProperties();
  m->SetTabOptions(true, false);
  m->SetTabSize(5);
  EXPECT_TRUE(m->GetTabAsSpaces());
  EXPECT_FALSE(m->GetPreserveTab());
  EXPECT_EQ(5, m->GetTabSize());
}

TEST(QvMemoProperties, SettersWithEffects) {
  auto m = NewMemo();
  m->SetWrapAtColumn(true);
  m->SetWrapAtRightMargin(true);
  EXPECT_FALSE(m->GetWrapAtColumn());
  m->SetWrapAtColumn(true);
  EXPECT_FALSE(m->GetWrapAtRightMargin());

  m->SetWrapAtColumn(false);
  m->SetHardWrapAtRightMargin(true);  // neither wrap switch is on
  EXPECT_FALSE(m->GetHardWrapAtRightMargin());
  m->SetWrapAtRightMargin(true);
  m->SetHardWrapAtRightMargin(true);
  EXPECT_TRUE(m->GetHardWrapAtRightMargin());

  m->SetForcewrapLength(20000);
  EXPECT_EQ(16384, m->GetForcewrapLength());

  m->SetCaretWidth(0);
  EXPECT_EQ(-1, m->GetCaretWidth());
  TQvMemoTestPeer::CurrentDPI(*m) = 120;
  m->SetCaretWidth(2);  // Ceil(Round(18.75) / 15 * 2)
  EXPECT_EQ(3, m->GetCaretWidth());

  m->SetAllowURLClick(true);
  EXPECT_TRUE(m->GetUrlAware());
  m->SetSelectDelimiters(L"ab");
  EXPECT_EQ(L"ab \t", m->GetSelectDelimiters());
  m->SetBkColor(0x112233);
  EXPECT_EQ(0x112233u, m->GetBkColor());
  EXPECT_EQ(0x112233u, m->GetBackgroundColor());
  m->SetFilePath(L"C:\\x\\y.txt");
  EXPECT_EQ(L"C:\\x\\y.txt", m->GetLines()->GetFileName());
  m->SetUndoSize(50);
  EXPECT_EQ(50, m->GetUndoSize());

  m->SetFoldNodesVisible(false);  // always shown: no fading
  EXPECT_TRUE(m->GetFoldNodesVisible());
  m->SetFontHeight(-16);
  EXPECT_EQ(-16, m->GetFontHeight());

  m->SetHighlightBraces(false);
  EXPECT_FALSE(m->GetHighlightBraces());

  // Only a syntax that defines folds may turn folding by nodes on.
  m->SetRegionNodes(true);
  EXPECT_FALSE(m->GetRegionNodes());
}

TEST(QvMemoProperties, BinaryModeForcesWrapAtColumn80) {
  auto m = NewMemo(L"abc");
  m->SetRightMargin(120);
  m->SetOverwrite(true);
  m->SetBinaryMode(true);
  EXPECT_TRUE(m->GetWordWrap());
  EXPECT_TRUE(m->GetWrapAtRightMargin());
  EXPECT_EQ(80, m->GetRightMargin());
  EXPECT_FALSE(m->GetOverwrite());
  EXPECT_FALSE(m->GetHardWrapAtRightMargin());
  EXPECT_TRUE(m->GetHaltBkThread());
  m->SetWordWrap(false);
  EXPECT_TRUE(m->GetWordWrap());
}

TEST(QvMemoProperties, WordWrapIsNoModification) {
  auto m = NewMemo(L"abc def");
  m->SetModified(false);
  m->SetWordWrap(true);
  EXPECT_FALSE(m->GetModified());
  m->SetWordWrap(false);
  EXPECT_FALSE(m->GetModified());
}

}  // namespace

namespace {

// The gutter keeps its colours itself: the editor's properties are views of them, and word
// completion is a switch of the completion settings as well.
TEST(QvMemoProperties, GutterColoursAndWordCompletionLiveInTheirObjects) {
  auto m = NewMemo();
  EXPECT_EQ(TColor(0xFF00000F), m->GetGutterColor());
  EXPECT_EQ(TColor(0xFFFFFF), m->GetGutterColorTo());
  EXPECT_EQ(TColor(0), m->GetGutterTextColor());
  m->SetGutterColor(0x112233);
  m->SetGutterColorTo(0x445566);
  m->SetGutterTextColor(0x778899);
  EXPECT_EQ(TColor(0x112233), m->GetGutter().GetColor());
  EXPECT_EQ(TColor(0x445566), m->GetGutter().GetColorTo());
  EXPECT_EQ(TColor(0x778899), m->GetGutter().GetTextColor());

  EXPECT_FALSE(m->GetWordCompleteActive());
  m->SetWordCompleteActive(true);
  EXPECT_TRUE(m->GetAutoCompletion().WordComplete);
  m->SetWordCompleteActive(false);
  EXPECT_FALSE(m->GetAutoCompletion().WordComplete);
}

}  // namespace

namespace {

// The alternative font measures its own cell: a proportional face outside column mode is not
// monospaced and its cell takes the face's own metrics; without a window nothing is measured.
TEST(QvMemoProperties, TheAlternativeFontMeasuresItsOwnCell) {
  auto loose = NewMemo(L"x");
  const TCellSize before = loose->GetCellSize();
  loose->GetAltFont().SetName(L"DejaVu Sans");
  loose->AltFontChanged();
  EXPECT_EQ(before.W, loose->GetCellSize().W);
  EXPECT_EQ(before.H, loose->GetCellSize().H);

  auto f = NewMemoOnForm(L"x");
  TQvMemo& m = *f.Memo;
  m.GetHandle();
  TFont font;
  font.SetName(L"DejaVu Sans Mono");
  font.SetSize(10);
  m.SetFont(font);
  m.FontChanged();
  ASSERT_TRUE(m.GetMonospacedFont());
  const TCellSize mono = m.GetCellSize();
  m.GetAltFont().SetName(L"DejaVu Sans");
  m.GetAltFont().SetSize(30);
  m.SetAltFontHeight(m.GetAltFont().GetHeight());
  m.AltFontChanged();
  EXPECT_FALSE(m.GetMonospacedFont());
  EXPECT_GT(m.GetCellSize().H, mono.H);  // three times the size: a taller cell
  m.FontChanged();  // back to the text font
  EXPECT_TRUE(m.GetMonospacedFont());
  EXPECT_EQ(mono.H, m.GetCellSize().H);
}

}  // namespace

namespace {

// An editor told of a monitor at half as many pixels per inch again measures its text font at
// that DPI and gives its caret and scroll bars their sizes there (17 pixels become 26); the same
// DPI told twice, or a DPI equal to the old one, changes nothing; back at the first, everything
// is as it was.
TEST(QvMemoProperties, UpdateDpiMeasuresTheFontsAndScalesTheSizesKeptAt96Dpi) {
  auto f = NewMemoOnForm(L"some text");
  TQvMemo& m = *f.Memo;
  m.GetHandle();
  const int dpi = ScreenPixelsPerInch();
  ASSERT_EQ(dpi, m.GetCurrentDPI()) << "made at the screen's DPI";
  TFont font;
  font.SetName(L"DejaVu Sans Mono");
  font.SetSize(10);
  m.SetFont(font);
  m.SetFontHeight(m.GetFont().GetHeight());
  m.SetCaretWidth(1);
  m.FontChanged();
  struct TSizes {
    int W, H, Caret, VBar, HBar;
    bool operator==(const TSizes&) const = default;
  };
  auto sizes = [&] {
    return TSizes{m.GetCellSize().W, m.GetCellSize().H, m.GetCaretWidth(), m.GetVertScrollBar().GetWidth(),
                  m.GetHorzScrollBar().GetHeight()};
  };
  const TSizes before = sizes();
  m.UpdateDPI(dpi, dpi);
  EXPECT_EQ(before, sizes());
  m.UpdateDPI(dpi * 3 / 2, dpi);
  const TSizes grown = sizes();
  EXPECT_EQ(dpi * 3 / 2, m.GetCurrentDPI());
  EXPECT_NEAR(before.H * 1.5, grown.H, 2);
  EXPECT_NEAR(before.W * 1.5, grown.W, 2);
  EXPECT_EQ(static_cast<int>(std::ceil(std::nearbyint(15 * 1.5 * dpi / 96.0) / 15.0)), grown.Caret);
  EXPECT_EQ(static_cast<int>(std::nearbyint(17 * 1.5 * dpi / 96.0)), grown.VBar);
  EXPECT_EQ(grown.VBar, grown.HBar);
  m.UpdateDPI(dpi * 3 / 2, dpi);
  EXPECT_EQ(grown, sizes()) << "told twice";
  m.UpdateDPI(dpi, dpi * 3 / 2);
  EXPECT_EQ(before, sizes()) << "and back";
}

}  // namespace
