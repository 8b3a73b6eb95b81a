// The editor's own search (FindText, FindTextPos, ShowFindSelection, the incremental search) and
// the highlight lists behind find-all, selection and word highlights.
#include <gtest/gtest.h>

#include "QvMemoTestPeer.h"
#include "memo/editor/QvMemoFindBar.h"
#include "platform/Dialogs.h"

using memotest::NewMemo;

namespace {

// Runs the memo's searches over small documents, mostly from case tables, and checks the result
// against zero-based column and row pairs. A search case writes its starting selection into the
// memo with PlaceSelection, makes one call and reads the outcome back with SelectionOf, so the
// return value and the selected text are judged together. The table loops build a new memo for
// each case, which keeps one case's selection and settings out of the next. The incremental search
// test is the opposite: one memo and one fake find bar pass through a chain of steps, each
// starting from the selection the last one left, so their order matters. The list tests add and
// remove entries and watch the counts and the fields of the rows.
struct TSel {
  int SX, SY, EX, EY;
  bool operator==(const TSel&) const = default;
};

// gtest picks this up when an EXPECT_EQ on two selections fails, so the message reads like
// (0,1)-(0,2) with the column before the row.
std::ostream& operator<<(std::ostream& os, const TSel& s) {
  return os << "(" << s.SX << "," << s.SY << ")-(" << s.EX << "," << s.EY << ")";
}

TSel SelectionOf(TQvCustomMemo& m) {
  TSel s{};
  m.GetSelection(s.SX, s.SY, s.EX, s.EY);
  return s;
}

void PlaceSelection(TQvCustomMemo& m, TSel s) { TQvMemoTestPeer::SetSelectionFields(m, s.SX, s.SY, s.EX, s.EY); }

// Passed as the range's end row, with zeros for the other three bounds, it leaves FindText
// unbounded: cases using it find matches on row 1 although the other bounds are all 0.
constexpr int kNoRange = -1;

// FindText reports through both its result and the selection, so a miss must also leave the start
// position alone. In the first case the ab on row 0 is followed by " y" and does not count; the
// one on row 1 ends its row, and as the match includes the break, the selection ends at column 0
// of row 2.
TEST(QvMemoFind, FindTextCases) {
  struct Case {
    const char* Name;
    const wchar_t* Doc;
    TSel Start;  // selection before (an empty one is the caret)
    const wchar_t* Text;
    TQvFindOptions Options;
    bool Found;
    TSel After;  // the match selected, or the collapsed selection
    // Rows marked as continuing the row above, so the break before them is no part of the text.
    // With row 1 marked, "wor" and "ld" read as "world", selected from column 6 of row 0 to column
    // 2 of row 1.
    std::vector<int> WrappedRows = {};
    const wchar_t* UserDelimiters = L"";
  } cases[] = {
      {"a text ending in a line feed is found only at a row end", L"xab y\r\nab\r\nz", {0, 0, 0, 0}, L"ab\n",
       {frDownward}, true, {0, 1, 0, 2}},
      {"several lines: middle rows equal, the last begins its row", L"q\r\nxa\r\nMID\r\nbz", {0, 0, 0, 0},
       L"a\r\nmid\r\nb", {frDownward}, true, {1, 1, 1, 3}},
      {"several lines with case: the middle row differs", L"xa\r\nMID\r\nbz", {0, 0, 0, 0}, L"a\r\nmid\r\nb",
       {frDownward, frCase}, false, {0, 0, 0, 0}},
      {"an empty first line stands at a row end", L"abc\r\nfoo", {0, 0, 0, 0}, L"\r\nfoo", {frDownward}, true,
       {3, 0, 3, 1}},
      {"downward after the only match finds nothing", L"one two", {7, 0, 7, 0}, L"one", {frDownward}, false,
       {7, 0, 7, 0}},
      {"downward skips the selected match", L"ab ab", {0, 0, 2, 0}, L"ab", {frDownward}, true, {3, 0, 5, 0}},
      {"downward from the document start finds a match there", L"ab ab", {0, 0, 0, 0}, L"ab", {frDownward}, true,
       {0, 0, 2, 0}},
      {"upward finds the last one before the selection", L"ab ab ab", {6, 0, 8, 0}, L"ab", {frUpward}, true,
       {3, 0, 5, 0}},
      {"upward from column 0 goes to the rows above", L"ab x\r\nab", {0, 1, 0, 1}, L"ab", {frUpward}, true,
       {0, 0, 2, 0}},
      {"case: a different case is no match", L"AB ab", {0, 0, 0, 0}, L"ab", {frDownward, frCase}, true,
       {3, 0, 5, 0}},
      {"without case it is", L"AB ab", {0, 0, 0, 0}, L"ab", {frDownward}, true, {0, 0, 2, 0}},
      {"a match split by a soft wrap is selected across the rows", L"hello wor\r\nld again", {0, 0, 0, 0},
       L"world", {frDownward}, true, {6, 0, 2, 1}, {1}},
      {"whole word: a user delimiter after it ends the word", L"foo_bar", {0, 0, 0, 0}, L"foo",
       {frDownward, frWord}, true, {0, 0, 3, 0}, {}, L"_"},
      {"whole word: without the user delimiter it is inside a word", L"foo_bar", {0, 0, 0, 0}, L"foo",
       {frDownward, frWord}, false, {0, 0, 0, 0}},
      {"whole word: the second occurrence counts", L"foobar foo", {0, 0, 0, 0}, L"foo", {frDownward, frWord},
       true, {7, 0, 10, 0}},
      {"skip tags: the tag name is passed over, the attribute value found", L"<a href=\"a\">", {0, 0, 0, 0}, L"a",
       {frDownward, frSkipTags}, true, {9, 0, 10, 0}},
      {"skip tags: text between tags is found", L"<b>b</b>", {0, 0, 0, 0}, L"b", {frDownward, frSkipTags}, true,
       {3, 0, 4, 0}},
      {"an empty text finds nothing", L"abc", {0, 0, 0, 0}, L"", {frDownward}, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Doc);
    // The document text gives each of its lines a row of its own, so a soft wrap is imitated by
    // marking the continuation row, and this has to be done before the search reads the rows.
    for (int r : c.WrappedRows) m->GetLines()->GetLineAttribute(r)->SetWrapped(true);
    m->SetUserDelimiters(c.UserDelimiters);
    PlaceSelection(*m, c.Start);
    EXPECT_EQ(c.Found, m->FindText(c.Text, c.Options, 0, 0, 0, kNoRange, false));
    EXPECT_EQ(c.After, SelectionOf(*m));
    // The flag must read false after a hit and after a miss alike.
    EXPECT_FALSE(m->GetFindScroll());
  }
}

// A candidate outside the range ends the search instead of being skipped: with the range ending at
// column 2 of row 2, the "zz" at columns 1 to 3 there reaches too far and nothing is found. Column
// mode differs, since a row's match left of the block says nothing about the rows below.
TEST(QvMemoFind, FindTextInARange) {
  struct Case {
    const char* Name;
    bool Column;
    // Where the search starts, given apart from Range: the column mode case starts at column 0,
    // left of its block, which begins at column 3.
    TSel Caret;
    TQvFindOptions Options;
    // Start column, start row, end column, end row. In column mode the two columns bound every row
    // of the block; otherwise they matter on the first and last row only.
    TSel Range;
    bool Found;
    TSel After;
  } cases[] = {
      {"a match past the range's end row ends the search", false, {0, 0, 0, 0}, {frDownward}, {0, 0, 5, 1}, false,
       {0, 0, 0, 0}},
      {"a match inside is found", false, {0, 0, 0, 0}, {frDownward}, {0, 0, 5, 2}, true, {1, 2, 3, 2}},
      {"on the end row past the end column ends it", false, {0, 0, 0, 0}, {frDownward}, {0, 0, 2, 2}, false,
       {0, 0, 0, 0}},
      {"upward: before the start column on the start row ends it", false, {3, 3, 3, 3}, {frUpward},
       {2, 2, 5, 3}, false, {3, 3, 3, 3}},
      {"column mode: left of the block goes on to the next row", true, {0, 0, 0, 0}, {frDownward}, {3, 0, 6, 3},
       true, {3, 3, 5, 3}},
  };
  // Row 2 has "zz" at 1, row 3 at 3.
  const wchar_t* doc = L"a\r\nb\r\nxzz\r\nabczz";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(doc);
    m->SetColumnModeValue(c.Column);
    PlaceSelection(*m, c.Caret);
    EXPECT_EQ(c.Found, m->FindText(L"zz", c.Options, c.Range.SX, c.Range.SY, c.Range.EX, c.Range.EY, false));
    EXPECT_EQ(c.After, SelectionOf(*m));
  }
}

TEST(QvMemoFind, FindTextOpensTheFoldOverTheMatch) {
  auto f = memotest::NewMemoOnForm(L"a\r\nb\r\nneedle\r\nc\r\nd");
  TQvMemo* m = f.Memo;
  // A user fold over rows 1 to 3 hides rows 2 and 3.
  m->SetAllowNodes(true);
  m->SetTextCursor(0, 3, false);
  m->SetSelection2(0, 1, 0, 3, false, false);
  m->acnAddSelectionFold();
  // Without this check a fold that was never made would let the test pass, as row 2 would be
  // visible from the start.
  ASSERT_TRUE(m->IsLineHidden(2));
  // Back to the top, so that the downward search has the match ahead of it.
  m->SetTextCursor(0, 0, true);
  ASSERT_TRUE(m->FindText(L"needle", {frDownward}, 0, 0, 0, kNoRange, false));
  EXPECT_FALSE(m->IsLineHidden(2));
  EXPECT_EQ((TSel{0, 2, 6, 2}), SelectionOf(*m));
  // The caret goes to the end of the match: "needle" has six letters, hence column 6 of row 2.
  EXPECT_EQ(2, m->GetCurY());
  EXPECT_EQ(6, m->GetCurX());
}

TEST(QvMemoFind, FindTextPos) {
  struct Case {
    const char* Name;
    const wchar_t* Doc;
    TSel Start;
    const wchar_t* Text;
    TQvFindOptions Options;
    // Zero-based character offset from the document start, a row break counting two: in the first
    // case "xx" takes 0 and 1, the break 2 and 3, so "ab" is at 4. A miss gives -1.
    int64_t Pos;
  } cases[] = {
      {"downward from the start", L"xx\r\nabc", {0, 0, 0, 0}, L"ab", {frDownward}, 4},
      {"upward is the default: the last one before the caret", L"ab ab\r\nx", {0, 1, 0, 1}, L"ab", {}, 3},
      {"whole word: the row is searched past a first occurrence inside a word", L"foobar foo", {0, 0, 0, 0},
       L"foo", {frDownward, frWord}, 7},
      {"whole word upward: an earlier whole one is found", L"foo foox", {8, 0, 8, 0}, L"foo", {frWord}, 0},
      {"trailing blanks are not searched", L"a  \r\nb", {0, 0, 0, 0}, L" ", {frDownward}, -1},
      {"case", L"AB ab", {0, 0, 0, 0}, L"ab", {frDownward, frCase}, 3},
      {"downward past the selection", L"ab ab", {0, 0, 2, 0}, L"ab", {frDownward}, 3},
      {"nothing", L"abc", {0, 0, 0, 0}, L"z", {frDownward}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Doc);
    PlaceSelection(*m, c.Start);
    EXPECT_EQ(c.Pos, m->FindTextPos(c.Text, c.Options));
  }
}

TEST(QvMemoFind, ShowFindSelectionByPositionAndByLine) {
  auto m = NewMemo(L"ab\r\ncdef\r\ngh");
  // Before position 5 lie "ab" at 0 and 1, the break at 2 and 3 and "c" at 4, so the selection
  // starts at column 1 of row 1.
  m->ShowFindSelection(int64_t{5}, 2);  // "de": a line break counts two
  EXPECT_EQ((TSel{1, 1, 3, 1}), SelectionOf(*m));
  EXPECT_EQ(3, m->GetCurX());
  // The length counts the break too: "b", two for the break, "c" and "d" make 5, which ends at
  // column 2 of row 1.
  m->ShowFindSelection(int64_t{1}, 5);  // from "b" over the break to "d"
  EXPECT_EQ((TSel{1, 0, 2, 1}), SelectionOf(*m));

  // One logical line wrapped into two rows: the match runs on into the continuation without a
  // break; a match over a real break loses two characters to it.
  auto w = NewMemo(L"hello \r\nworld\r\nnext");
  w->GetLines()->GetLineAttribute(1)->SetWrapped(true);
  w->ShowFindSelection(0, 4, 4);
  EXPECT_EQ((TSel{4, 0, 2, 1}), SelectionOf(*w));
  // Offset 9 is 6 for the first row plus 3 into "world". Two letters, two for the break and two
  // more letters use up the length of 6, ending at column 2 of row 2.
  w->ShowFindSelection(0, 9, 6);  // "ld", the break, "ne"
  EXPECT_EQ((TSel{3, 1, 2, 2}), SelectionOf(*w));
}

// Plays the find bar for the memo: the test sets the public fields, the memo reads them through
// the getters, and the colour the memo hands back is kept for checking.
class TFakeFindBar : public IMemoFindBar {
 public:
  std::wstring Text;
  bool Word = false, Case = false, SkipTags = false, FromCursor = false;
  // Starts as a colour the test never expects, so a later clWindow can only have come from the
  // memo.
  TColor Color = clNone;
  std::wstring GetFindText() const override { return Text; }
  bool GetWholeWord() const override { return Word; }
  bool GetMatchCase() const override { return Case; }
  bool GetSkipTags() const override { return SkipTags; }
  bool GetStartFromCursor() const override { return FromCursor; }
  void SetEditColor(TColor c) override { Color = c; }
};

TEST(QvMemoFind, IncrementalSearch) {
  auto m = NewMemo(L"abc\r\nabd\r\nabe");
  TFakeFindBar bar;
  // Starts true so that the false below proves the call wrote it.
  bool found = true;
  // Without a bar nothing happens.
  m->IncrementSearch(nullptr, found);
  EXPECT_FALSE(found);
  m->SetFindForm(&bar);
  // Typing extends the match at the same place (from the selection's start).
  bar.FromCursor = true;
  // Row 0 also holds an "a"; starting on row 1 shows that the caret position is respected.
  PlaceSelection(*m, {0, 1, 0, 1});
  bar.Text = L"a";
  m->IncrementSearch(nullptr, found);
  EXPECT_TRUE(found);
  EXPECT_EQ((TSel{0, 1, 1, 1}), SelectionOf(*m));
  // The "a" from the last step is still selected. "abd" stands only at column 0 of row 1, so a
  // search from the selection's end at column 1 would run past it.
  bar.Text = L"abd";
  m->IncrementSearch(nullptr, found);
  EXPECT_TRUE(found);
  EXPECT_EQ((TSel{0, 1, 3, 1}), SelectionOf(*m));
  EXPECT_EQ(clWindow, bar.Color);
  // Not found: the not-found colour.
  bar.Text = L"abz";
  m->IncrementSearch(nullptr, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(TColor(0x00C8DCFF), bar.Color);
  // An empty text collapses the selection and gives the normal colour back.
  bar.Text = L"";
  m->IncrementSearch(nullptr, found);
  EXPECT_EQ(clWindow, bar.Color);
  EXPECT_FALSE(m->HasSelection());
  // Next and previous; wrapping around without a question.
  bar.Text = L"ab";
  // With this off the caret no longer decides where to start, and the first "ab" of the document,
  // on row 0, is expected.
  bar.FromCursor = false;
  m->IncrementSearch(nullptr, found);
  EXPECT_EQ((TSel{0, 0, 2, 0}), SelectionOf(*m));
  m->IncrementSearchNext(nullptr, true, found);
  EXPECT_EQ((TSel{0, 1, 2, 1}), SelectionOf(*m));
  // Moves on to the last match, on row 2, so that the next step forward has to wrap.
  m->IncrementSearchNext(nullptr, true, found);
  m->SetSearchContinue(true);
  m->SetSearchContinueMessage(L"");
  m->IncrementSearchNext(nullptr, true, found);
  EXPECT_TRUE(found);
  EXPECT_EQ((TSel{0, 0, 2, 0}), SelectionOf(*m));
  // The false asks for the previous match. Nothing precedes the one on row 0, so the search wraps
  // to the last one, on row 2.
  m->IncrementSearchNext(nullptr, false, found);
  EXPECT_TRUE(found);
  EXPECT_EQ((TSel{0, 2, 2, 2}), SelectionOf(*m));
  // Wrapping refused by the answer: the selection stays where it was.
  m->SetSearchContinueMessage(L"Continue?");
  PlaceSelection(*m, {0, 2, 2, 2});
  // Answers the wrap question with No in place of a dialog. The answerer is shared beyond this
  // memo, so the old one is put back right after the call.
  TPromptAnswerer old = SetPromptAnswerer([](const TPromptRequest&) { return mrNo; });
  m->IncrementSearchNext(nullptr, true, found);
  SetPromptAnswerer(old);
  // A refused wrap counts as not found.
  EXPECT_FALSE(found);
  EXPECT_EQ((TSel{0, 2, 2, 2}), SelectionOf(*m));
  // The bar is declared after the memo and so is destroyed first; detaching it keeps the memo from
  // holding a pointer to a dead object.
  m->SetFindForm(nullptr);
}

TEST(QvMemoFindLists, SelectionAndWordLists) {
  using TAdd = void (TQvCustomMemo::*)(const std::wstring&);
  using TRemove = void (TQvCustomMemo::*)(const std::wstring&, bool, bool);
  // Member pointers let one run of steps check both lists, which must follow the same rules.
  struct Kind {
    const char* Name;
    TAdd Add;
    // The two flags after the text are greed, then instant.
    TRemove Remove;
    THashedStringList& (TQvCustomMemo::*List)();
  } kinds[] = {
      {"selections", &TQvCustomMemo::AddHighlightSelectionToList, &TQvCustomMemo::RemoveHighlightSelectionFromList,
       &TQvCustomMemo::HighlightSelections},
      {"words", &TQvCustomMemo::AddHighlightWordToList, &TQvCustomMemo::RemoveHighlightWordsFromList,
       &TQvCustomMemo::HighlightWords},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.Name);
    auto m = NewMemo(L"x");
    TQvCustomMemo& e = *m;
    // A reference to the memo's own list, so the counts below follow each call.
    THashedStringList& l = (e.*k.List)();
    (e.*k.Add)(L"word");
    (e.*k.Add)(L"word");
    (e.*k.Add)(L"Word");  // only an exact twin is one
    (e.*k.Add)(L"tmp\x7F");
    // Four adds leave three entries: the second "word" is dropped, while "Word" and the temporary
    // entry, marked by its closing 0x7F, stay.
    EXPECT_EQ(3, l.GetCount());
    // Instant: only the temporary entries go, whatever the text.
    (e.*k.Remove)(L"word", true, true);
    // "word" was passed and is listed, yet only the temporary entry has gone.
    ASSERT_EQ(2, l.GetCount());
    EXPECT_EQ(L"word", l.Get(0));
    // A listed text goes alone; an absent one without greed changes nothing; with greed all go.
    (e.*k.Remove)(L"Word", false, false);
    EXPECT_EQ(1, l.GetCount());
    (e.*k.Remove)(L"absent", false, false);
    EXPECT_EQ(1, l.GetCount());
    (e.*k.Remove)(L"absent", true, false);
    EXPECT_EQ(0, l.GetCount());
    (e.*k.Add)(L"a");
    (e.*k.Remove)(L"", false, false);
    EXPECT_EQ(1, l.GetCount());
    (e.*k.Remove)(L"", true, false);
    EXPECT_EQ(0, l.GetCount());
  }
}

// The find fields of a row hold a line of a long multi-line find and the wrap part of a long
// wrapped row; copying the attribute keeps them, and clearing an empty find list leaves them.
TEST(QvMemoFindLists, RowFindFieldsHoldLargeValuesAndClearWithTheList) {
  auto m = NewMemo(L"a\r\nb\r\nc");
  TAttribute* a = m->GetLineAttributes(1);
  // 300 and 16384 do not fit in a byte, nor 200 in a signed one, so a narrower field would fail
  // the checks on the copy.
  a->FindId = 300;
  a->FindWrapPos = 200;
  a->FindWrapLen = 16384;
  m->GetLines()->SetLineAttribute(2, *a);
  const TAttributeRef copy = m->GetLines()->GetLineAttribute(2);
  EXPECT_EQ(300, copy->FindId);
  EXPECT_EQ(200, copy->FindWrapPos);
  EXPECT_EQ(16384, copy->FindWrapLen);
  m->RemoveHighlightFindsFromList();  // nothing listed: the rows keep their fields
  EXPECT_EQ(300, m->GetLineAttributes(1)->FindId);
  // An entry has to be listed for the clearing to touch the rows. "x" occurs in none of them,
  // which shows that the fields are reset on rows without a match too.
  m->AddHighlightFindToList(L"x", false, false, false);
  m->RemoveHighlightFindsFromList();
  for (int r : {1, 2}) {
    const TAttributeRef row = m->GetLines()->GetLineAttribute(r);
    EXPECT_EQ(0, row->FindId + row->FindWrapPos + row->FindWrapLen) << r;
  }
}

// A language server's range counts under the pointer on its own row, over its columns only.
TEST(QvMemoFindLists, TokenHighlightedUnderThePointer) {
  auto f = memotest::NewMemoOnForm(L"alpha\r\nx total y\r\nz");
  TQvMemo& m = *f.Memo;
  TQvMemoTestPeer::GutterWidth(m) = 0;
  const RECT r = m.EditorRect(true, -1);
  // Gives a point inside a character cell, cells being 8 pixels wide and 16 high: column 4 of row
  // 1 lies 34 pixels right of and 24 below the text area's corner.
  auto at = [&](int Column, int Row) { return POINT{r.left + Column * 8 + 2, r.top + Row * 16 + 8}; };
  EXPECT_FALSE(m.IsTokenHighlighted(at(3, 1).x, at(3, 1).y)) << "no range reported";
  TLSPRange range;
  range.start.line = 1;
  range.start.character = 2;
  range.end.line = 1;
  // The end is exclusive: "total" fills columns 2 to 6, and 7 is the blank after it.
  range.end.character = 7;  // "total"
  m.LSPHighlightList().push_back(range);
  // Column 4 is tried on rows 0 and 2 as well, so a test that compared columns alone would fail.
  struct {
    int Column, Row;
    bool Hit;
  } cases[] = {{2, 1, true}, {4, 1, true}, {6, 1, true}, {0, 1, false}, {9, 1, false}, {4, 0, false}, {4, 2, false}};
  for (const auto& c : cases) {
    const POINT p = at(c.Column, c.Row);
    EXPECT_EQ(c.Hit, m.IsTokenHighlighted(p.x, p.y)) << c.Column << "," << c.Row;
  }
}

TEST(QvMemoFindLists, FindListAndExpressions) {
  auto m = NewMemo(L"x");
  // Each line of the text becomes an entry of its own. The flags are case, whole word and skip
  // tags, in that order, as the settings read back below show.
  m->AddHighlightFindToList(L"first\r\nsecond", true, false, true);
  ASSERT_EQ(2, m->HighlightFinds().GetCount());
  EXPECT_EQ(L"second", m->HighlightFinds().Get(1));
  EXPECT_TRUE(m->GetFindAllSettings().bCase);
  EXPECT_FALSE(m->GetFindAllSettings().bWord);
  EXPECT_TRUE(m->GetFindAllSettings().bSkipTags);

  m->AddHighlightExpression(L"e", true, false, true, clRed, clWhite);
  m->AddHighlightExpression(L"e", false, true, false, clBlue, clBlack);
  ASSERT_EQ(2, m->HighlightExpressionList().GetCount());
  // Both entries have the same text; one call removes only the first, so the blue one added second
  // remains.
  m->RemoveHighlightExpression(L"e");
  ASSERT_EQ(1, m->HighlightExpressionList().GetCount());
  // The list returns its attached object under a more general type, so the cast also checks that
  // an option object is really there.
  auto* o = dynamic_cast<THighlightExpressionOption*>(m->HighlightExpressionList().GetObject(0));
  ASSERT_NE(nullptr, o);
  EXPECT_EQ(clBlue, o->BackgroundColor);
  EXPECT_TRUE(o->MatchWholeWord);
}

}  // namespace
