// Re-laying out text: block alignment, re-wrapping a block or paragraphs between margins measured
// in the editor's font (DejaVu Sans Mono on the editor's memory bitmap, so a column is one cell),
// and re-indenting rows by hand-set fold flags. Each command is one undo step whose undo, redo and
// undo again give back the exact rows, and the read-only, comparison and hex states refuse it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandCases.h"
#include "QvMemoTestPeer.h"
#include "platform/Graphics.h"

using memotest::NewMemoOnForm;
using memotest::Snap;
using memotest::TEditSnapshot;

namespace {

// An editor drawing DejaVu Sans Mono on its memory bitmap, its cell that font's advance.
memotest::TMemoOnForm MonoMemo(const std::wstring& Text) {
  auto f = NewMemoOnForm(Text, 900, 400);
  TQvMemo& m = *f.Memo;
  m.GetHandle();
  TFont font;
  font.SetName(L"DejaVu Sans Mono");
  font.SetSize(10);
  font.SetQuality(TFontQuality::fqNonAntialiased);
  m.SetFont(font);
  m.SetFontQuality(TFontQuality::fqNonAntialiased);
  // The font has to be set before this: the advance of "W" on the output bitmap becomes the cell
  // width, and with another font's advance the margins in the cases below would no longer count
  // whole characters. The height is handed back as the editor already has it.
  m.SetCellMetrics(m.GetBmpOut()->Canvas().TextWidth(L"W"), m.GetCellSize().H, true);
  m.SetTabSize(4);
  return f;
}

using TLayoutCase = memotest::TCommandCase;

// Hands every case to the shared runner with MonoMemo as the maker of its editor. The four numbers
// of a case are start column, start row, end column and end row; a start column of -1 means no
// selection, and the last pair then places the caret. Expected rows are joined with "|".
void RunCases(const std::vector<TLayoutCase>& Cases) { memotest::RunCommandCases(Cases, MonoMemo); }

// Margins are columns, and a row's own outer blanks go before it is placed. Centring between 0 and
// 10 puts (10 - 3) / 2 = 3 blanks before "abc", 2 before the trimmed "abcdef" and 4 before "x",
// rounding down.
TEST(Reformat, BlockAlignment) {
  RunCases({
      {"left: margin, spaces and no-break spaces go, tabs stay", L"  a\r\n\tb\r\n\u00A0 c", 0, 0, 3, 2,
       [](TQvMemo& m) { m.acnBlockAlignLeft(2, 20); }, L"  a|  \tb|  c"},
      {"centre", L"abc\r\n  abcdef  \r\nx", 0, 0, 1, 2, [](TQvMemo& m) { m.acnBlockAlignCenter(0, 10); },
       L"   abc|  abcdef|    x"},
      {"right; a row longer than the margin is not padded", L"ab\r\nabcdefgh", 0, 0, 8, 1,
       [](TQvMemo& m) { m.acnBlockAlignRight(0, 6); }, L"    ab|abcdefgh"},
      {"a selection ending at a row's start leaves that row", L"a\r\nb\r\nc", 0, 0, 0, 2,
       [](TQvMemo& m) { m.acnBlockAlignRight(0, 3); }, L"  a|  b|c"},
      {"no selection: every row", L"a\r\nbb", -1, 0, 1, 0, [](TQvMemo& m) { m.acnBlockAlignRight(0, 3); },
       L"  a| bb"},
      {"right: empty and blank rows stay as they are", L"a\r\n\r\n  \r\nb", -1, 0, 1, 0,
       [](TQvMemo& m) { m.acnBlockAlignRight(0, 4); }, L"   a||  |   b"},
      {"centre: an empty row stays empty", L"ab\r\n\r\ncd", -1, 0, 1, 0,
       [](TQvMemo& m) { m.acnBlockAlignCenter(0, 6); }, L"  ab||  cd"},
      {"left: an empty row gets no margin", L"a\r\n\r\nb", -1, 0, 1, 0, [](TQvMemo& m) { m.acnBlockAlignLeft(2, 20); },
       L"  a||  b"},
  });
}

// A block joins all its rows, across empty ones too, while paragraphs are wrapped one by one. The
// blank a row breaks after stays at that row's end: six words of four letters with their blanks
// fill exactly 30 columns. The word of 50 characters is cut at 16, the remaining 34 are still too
// long and are cut at 16 again, and the last 18 fit.
TEST(Reformat, BlocksAndParagraphs) {
  // The first row has 39 characters. With a margin of 30 it breaks after "six ", at column 28,
  // because "seven" would end at 33.
  const std::wstring twoParagraphs = L"one two three four five six seven eight\r\n\r\nnine ten";
  RunCases({
      {"block: breaks after the last blank that fits", L"aaaa bbbb cccc dddd eeee ffff gggg hhhh", 0, 0, 39, 0,
       [](TQvMemo& m) { m.acnReformatBlock(0, 30, false); }, L"aaaa bbbb cccc dddd eeee ffff |gggg hhhh"},
      {"block: a long word is cut 15 characters before the fit point",
       L"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 0, 0, 50, 0,
       [](TQvMemo& m) { m.acnReformatBlock(0, 30, false); },
       L"xxxxxxxxxxxxxxxx|xxxxxxxxxxxxxxxx|xxxxxxxxxxxxxxxxxx"},
      {"block: a narrow margin widens to 30 columns", L"a b c d e f g h i j k l m n o p q r", 0, 0, 35, 0,
       [](TQvMemo& m) { m.acnReformatBlock(0, 10, false); }, L"a b c d e f g h i j k l m n o |p q r"},
      {"block: the selection is one paragraph", twoParagraphs.c_str(), 0, 0, 8, 2,
       [](TQvMemo& m) { m.acnReformatBlock(0, 30, false); }, L"one two three four five six |seven eight nine ten"},
      {"block: indented by the first row", L"  alpha beta\r\ngamma", 0, 0, 5, 1,
       [](TQvMemo& m) { m.acnReformatBlock(0, 80, true); }, L"  alpha beta gamma"},
      {"paragraphs keep the empty row between them", twoParagraphs.c_str(), 0, 0, 8, 2,
       [](TQvMemo& m) { m.acnReformatParagraph(0, 30, false, false); }, L"one two three four five six |seven eight||nine ten"},
      {"paragraph: the first line indented", L"aa bb cc", 0, 0, 8, 0,
       [](TQvMemo& m) { m.acnReformatParagraph(0, 30, true, false); }, L"\taa bb cc"},
      {"paragraph: the following lines indented", twoParagraphs.c_str(), 0, 0, 39, 0,
       [](TQvMemo& m) { m.acnReformatParagraph(0, 30, false, true); }, L"one two three four five six |\tseven eight||nine ten"},
      {"paragraph around the caret", L"aa bb\r\n\r\ncc\r\n  dd   ee\r\n\r\ngg", -1, 0, 1, 3,
       [](TQvMemo& m) { m.acnReformatParagraph(0, 30, false, false); }, L"aa bb||cc dd ee||gg"},
      {"paragraph: blank rows at the selection's start are skipped", L"\r\n  \r\nxx\r\n  yy", 0, 0, 4, 3,
       [](TQvMemo& m) { m.acnReformatParagraph(0, 30, false, false); }, L"|  |xx yy"},
  });
}

TEST(Reformat, ParagraphNothingButBlankRowsDoesNothing) {
  auto f = MonoMemo(L"a\r\n\r\n  \r\nb");
  TQvMemo& m = *f.Memo;
  // Covers the empty row 1 and the two blanks of row 2, so no word is left to wrap; the blanks
  // must survive and no undo step may appear.
  TQvMemoTestPeer::SetSelectionFields(m, 0, 1, 2, 2);
  m.acnReformatParagraph(0, 30, false, false);
  EXPECT_EQ(L"a||  |b", Snap(m).Rows);
  EXPECT_EQ(0, m.GetUndoList()->GetCount());
}

TEST(Reformat, ARightMarginOfNoneTakesTheEditors) {
  auto f = MonoMemo(L"aaaa bbbb cccc dddd eeee ffff gggg hhhh");
  TQvMemo& m = *f.Memo;
  m.SetRightMargin(30);
  m.SetSelection2(0, 0, 39, 0, false, false);
  // The right margin of 0 stands for none given, so the 30 set on the editor applies and the rows
  // equal those of the block case with an explicit 30.
  m.acnReformatParagraph(0, 0, false, false);
  EXPECT_EQ(L"aaaa bbbb cccc dddd eeee ffff |gggg hhhh", Snap(m).Rows);
}

// ---- Indentation by folds ------------------------------------------------------------------------------

enum TFold : unsigned { fHead = 1, fBegin = 2, fEnd = 4, fComment = 8, fEndBefore = 16 };

// Writes all five flags of each listed row, so a 0 clears whatever the row had. Entry r belongs to
// row r, and rows past the end of the list are left alone.
void SetFolds(TQvMemo& m, const std::vector<unsigned>& Flags) {
  for (size_t r = 0; r < Flags.size(); ++r) {
    auto a = m.GetLineAttributes(static_cast<int>(r));
    a->SetNodeHead(Flags[r] & fHead);
    a->SetNodeBegin(Flags[r] & fBegin);
    a->SetNodeEnd(Flags[r] & fEnd);
    a->SetNodeComment(Flags[r] & fComment);
    a->SetNodeEndBefore(Flags[r] & fEndBefore);
  }
}

// The old indentation is wrong on purpose: three blanks, none, a row of blanks only, and a tab
// followed by a middle dot, which counts as a blank and is removed with the tab.
const wchar_t* kCode = L"void f() {\r\n   x = 1;\r\nif (a) {\r\ny;\r\n}\r\n  \r\n} else {\r\n\t\u00B7z;\r\n}\r\nw;";
// One entry for each row of kCode. Over the whole document the levels are 0, 1, 1, 2, 1, then the
// blank row, which is emptied, then 1, 0, 0, 0. A head raises the level for the rows after it, an
// fEnd row already stands one lower, and the fEndBefore row keeps level 1 while the next row drops
// to 0. The last fEnd finds level 0 and does not go below it.
const std::vector<unsigned> kCodeFolds = {fHead, 0, fHead, 0, fEnd, 0, fEndBefore, 0, fEnd, 0};

TEST(IndentByFold, IndentsByTheFoldFlags) {
  struct {
    const char* Name;
    bool Spaces;
    int SX, SY, EX, EY;  // the selection (SX < 0: none)
    const wchar_t* Rows;
  } cases[] = {
      {"tabs, whole document", false, -1, 0, 0, 0, L"void f() {|\tx = 1;|\tif (a) {|\t\ty;|\t}||\t} else {|z;|}|w;"},
      {"spaces, whole document", true, -1, 0, 0, 0,
       L"void f() {|  x = 1;|  if (a) {|    y;|  }||  } else {|z;|}|w;"},
      {"a selection starting inside a block starts at level 0", false, 0, 2, 1, 4,
       L"void f() {|   x = 1;|if (a) {|\ty;|}|  |} else {|\t\u00B7z;|}|w;"},
      {"a selection inside one row takes the whole document", false, 1, 3, 2, 3,
       L"void f() {|\tx = 1;|\tif (a) {|\t\ty;|\t}||\t} else {|z;|}|w;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(kCode);
    TQvMemo& m = *f.Memo;
    // With a tab size of 2 a level is one tab or two spaces, so "y;" at level 2 gets four spaces.
    m.SetTabSize(2);
    m.SetTabOptions(c.Spaces, true);
    SetFolds(m, kCodeFolds);
    m.SetCursor(1, 1, true);
    // Without a selection only the caret on row 1 is set, and the command must still reach every
    // row. A selection over rows 2 to 4 changes just those: the blank row 5 and the tab and dot of
    // row 7 stay.
    if (c.SX >= 0) TQvMemoTestPeer::SetSelectionFields(m, c.SX, c.SY, c.EX, c.EY);
    const TEditSnapshot before = Snap(m);
    m.acnIndentByFold();
    const TEditSnapshot after = Snap(m);
    EXPECT_EQ(std::wstring(c.Rows), after.Rows) << memotest::Show(after);
    // A single step for all rows is what lets the one Undo below restore the whole text, so the
    // test stops here if the count differs.
    ASSERT_EQ(1, m.GetUndoList()->GetCount());
    m.Undo();
    EXPECT_EQ(before.Rows, Snap(m).Rows) << "undo puts every row's old blanks back";
    m.Redo();
    EXPECT_EQ(after.Rows, Snap(m).Rows);
    m.Undo();
    EXPECT_EQ(before.Rows, Snap(m).Rows);
  }
}

TEST(IndentByFold, RefusedStatesAndRowsAlreadyIndented) {
  // R is read-only, D the comparison mode and H the hex view; each gets a new editor, so no state
  // carries over to the next.
  for (char letter : std::string("RDH")) {
    SCOPED_TRACE(letter);
    auto f = NewMemoOnForm(kCode);
    TQvMemo& m = *f.Memo;
    SetFolds(m, kCodeFolds);
    const TEditSnapshot before = Snap(m);
    if (letter == 'R') m.SetReadOnly(true);
    if (letter == 'D') m.SetTextDiffMode(true);
    if (letter == 'H') TQvMemoTestPeer::HexView(m) = true;
    m.acnIndentByFold();
    // The hex flag goes off before the rows are read again, so both snapshots are taken in the
    // same view.
    TQvMemoTestPeer::HexView(m) = false;
    EXPECT_EQ(before.Rows, Snap(m).Rows);
    EXPECT_EQ(0, m.GetUndoList()->GetCount());
  }
  // Rows standing as the folds say already: no step, nothing modified.
  auto f = NewMemoOnForm(L"a {\r\n\tb\r\n}");
  TQvMemo& m = *f.Memo;
  m.SetTabOptions(false, true);
  // The flags ask for levels 0, 1 and 0, which with tabs is exactly the text as it stands;
  // indenting with spaces would have to replace the tab before "b".
  SetFolds(m, {fHead, 0, fEnd});
  m.acnIndentByFold();
  EXPECT_EQ(0, m.GetUndoList()->GetCount());
  EXPECT_FALSE(m.GetModified());
}

}  // namespace
