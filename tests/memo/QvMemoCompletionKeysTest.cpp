// The keys of an open completion list, sent through the editor's window procedure as the system
// sends them (key-down, character, release): picking, closing, refiltering, the characters that
// close the list with and without a pick, where the caret lands in a picked text, the user menu
// that wraps a selection, a click on a row, and what hiding the popup tells the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvMemoCompletionKeys.h"

using completiontest::Document;
using completiontest::ListEntries;
using completiontest::ListShown;
using completiontest::OpenList;
using completiontest::PressKeys;
using completiontest::SetDocument;
using completiontest::TEntry;
using memotest::NewMemoOnForm;

namespace {

using TTexts = std::vector<std::wstring>;

// With the typed part "ba" the filter leaves "bar" and "baz", with "b" it leaves all three in this
// order; the expected picks below count on that order.
const std::vector<TEntry> kWords = {{L"bar"}, {L"baz"}, {L"bob"}};

// One row of a table: the text and list to start from, the keys to send, and the text, caret and
// list state they must leave.
struct TKeyCase {
  const char* what;
  std::wstring before;  // "|" marks the caret
  std::vector<TEntry> entries;
  int dot;              // the anchor's column; -1: none
  std::wstring keys;
  std::wstring after;
  bool open;            // the list still shows
};

// Failure messages are narrow strings, so characters outside ASCII show as "?" there; the
// comparisons themselves use the wide text.
std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// One editor serves all the cases of a table, so each case sets its own document and must not
// leave a list open for the next one.
void RunCases(const std::vector<TKeyCase>& cases) {
  auto f = NewMemoOnForm(L"x");
  f.Form->Show();
  TQvMemo& m = *f.Memo;
  memotest::TFakeKeyboard kb;
  for (const TKeyCase& c : cases) {
    SetDocument(m, c.before);
    OpenList(m, c.entries, c.dot);
    // A failed ASSERT returns from this helper and skips the rest of the table, because keys sent
    // without a list would test something else; the EXPECTs below let the next case run.
    ASSERT_TRUE(ListShown(m)) << c.what;
    PressKeys(kb, m.GetHandle(), c.keys);
    EXPECT_EQ(c.after, Document(m)) << c.what << ": " << Narrow(Document(m));
    EXPECT_EQ(c.open, ListShown(m)) << c.what;
    // Cases that expect an open list end with it showing, so it is put away before the next
    // document is set.
    if (ListShown(m)) m.HideFormAutoCompletion();
  }
}

}  // namespace

TEST(QvMemoCompletionKeys, EveryKeyOfTheOpenList) {
  // In the "foo " rows the anchor 4 is the column of the "b", so "foo ba|" filters by "ba". For
  // "Up stops at the first" the selection goes bar (Up has no effect), baz, bob, baz, and Enter
  // picks baz. Left from "foo b|" reaches column 4, where the filter is empty and the list stays;
  // one more Left reaches column 3, before the anchor, and closes it.
  RunCases({
      {"Enter picks the first entry", L"foo ba|", kWords, 4, L"{Enter}", L"foo bar|", false},
      {"Down moves, Tab picks", L"foo ba|", kWords, 4, L"{Down}{Tab}", L"foo baz|", false},
      {"Up stops at the first", L"foo b|", kWords, 4, L"{Up}{Down}{Down}{Up}{Enter}", L"foo baz|", false},
      {"End and Home", L"foo b|", kWords, 4, L"{End}{Enter}", L"foo bob|", false},
      {"Home after End", L"foo b|", kWords, 4, L"{End}{Home}{Enter}", L"foo bar|", false},
      {"Page Down stops at the last", L"foo b|", kWords, 4, L"{PgDn}{PgDn}{PgDn}{Enter}", L"foo bob|", false},
      {"Page Up stops at the first", L"foo b|", kWords, 4, L"{End}{PgUp}{PgUp}{PgUp}{Enter}", L"foo bar|", false},
      {"Escape closes", L"foo ba|", kWords, 4, L"{Esc}", L"foo ba|", false},
      {"Space closes and is typed once", L"foo ba|", kWords, 4, L"{Space}", L"foo ba |", false},
      {"Right refilters", L"foo b|ob", kWords, 4, L"{Right}", L"foo bo|b", true},
      {"Left to the anchor refilters", L"foo b|", kWords, 4, L"{Left}", L"foo |b", true},
      {"Left past the anchor closes", L"foo b|", kWords, 4, L"{Left}{Left}", L"foo| b", false},
      {"Backspace refilters", L"foo ba|", kWords, 4, L"{Back}", L"foo b|", true},
      {"Backspace past the anchor closes", L"foo b|", kWords, 4, L"{Back}{Back}", L"foo|", false},
      {"Delete takes the character right", L"foo ba|x", kWords, 4, L"{Del}", L"foo ba|", true},
      {"a letter goes in and refilters", L"foo b|", kWords, 4, L"o", L"foo bo|", true},
      {"a letter that matches nothing closes", L"foo b|", kWords, 4, L"x", L"foo bx|", false},
      {") closes and is not typed", L"foo ba|", kWords, 4, L")", L"foo ba|", false},
      {"] closes and is not typed", L"foo ba|", kWords, 4, L"]", L"foo ba|", false},
      {". closes and is typed", L"foo ba|", kWords, 4, L".", L"foo ba.|", false},
      {"/ closes and is typed", L"foo ba|", kWords, 4, L"/", L"foo ba/|", false},
      {"= picks and is kept", L"foo ba|", kWords, 4, L"=", L"foo bar=|", false},
      {"+ picks and is kept", L"foo ba|", kWords, 4, L"+", L"foo bar+|", false},
      {"; goes in after the pick", L"foo ba|", kWords, 4, L";", L"foo bar;|", false},
      {": goes on after the pick", L"foo ba|", kWords, 4, L":", L"foo bar:|", false},
      {"( brought by the entry is not doubled", L"x = ca|", {{L"call(y)"}}, 4, L"(", L"x = call(|y)", false},
      {": brought by the entry is not doubled", L"col|", {{L"color: "}}, 0, L":", L"color: |", false},
  });
}

TEST(QvMemoCompletionKeys, WhereThePickGoesAndWhereTheCaretLands) {
  // The pick covers the text from the anchor to the end of the word the caret is in: "Ad|dx"
  // becomes "Address", with no "dx" left over. Where a bracket already follows, as in "Ad|(x)",
  // the entry's own "(AItem)" is dropped and the caret stops before the existing bracket, at
  // column 3. A form feed in a value becomes a row break, so the "?" of the list template puts the
  // caret on the second row.
  RunCases({
      {"the bracket after the word stays", L"Ad|(x)", {{L"Add(AItem)"}}, 0, L"{Enter}", L"Add|(x)", false},
      {"the rest of the word is replaced", L"Ad|dx + 1", {{L"Address"}}, 0, L"{Enter}", L"Address| + 1", false},
      {"? marks the caret", L"fo|", {{L"foo(?)"}}, 0, L"{Enter}", L"foo(|)", false},
      {"after the opening parenthesis", L"fo|", {{L"foo()"}}, 0, L"{Enter}", L"foo(|)", false},
      {"between the tags", L"<di|", {{L"<div></div>"}}, 0, L"{Enter}", L"<div>|</div>", false},
      {"between the quotes", L"<a hr|", {{L"href=\"\""}}, 3, L"{Enter}", L"<a href=\"|\"", false},
      {"a typed \"</\" is replaced", L"x</d|", {{L"</div>"}}, 1, L"{Enter}", L"x</div>|", false},
      {"a value with form feeds makes rows", L"u|", {{L"ul", L"<ul>\f<li>?</li>\f</ul>"}}, 0, L"{Enter}",
       L"<ul>\n<li>|</li>\n</ul>", false},
      {"a dotted prefix is not repeated", L"obj.me|", {{L"obj.member"}}, 0, L"{Enter}", L"obj.member|", false},
      {"a server item's text", L"pr| x", {{L"print", L"", false, true, L"print(?)"}}, 0, L"{Enter}", L"print(|) x", false},
  });
}

TEST(QvMemoCompletionKeys, TheUserMenuFiltersWithoutTouchingTheTextAndWrapsTheSelection) {
  auto f = NewMemoOnForm(L"x");
  f.Form->Show();
  TQvMemo& m = *f.Memo;
  memotest::TFakeKeyboard kb;
  SetDocument(m, L"x hello| y");
  // The selection comes after SetDocument, which moves the caret. Columns 2 to 7 hold "hello", and
  // the caret stays at its end.
  m.SetSelection2(2, 0, 7, 0, false, false);
  m.GetAutoCompletion().UserMenu = true;
  // No anchor is given, so nothing in the text counts as typed and all three entries show at
  // first.
  OpenList(m, {{L"<b>?</b>"}, {L"<i>?</i>"}, {L"<em>?</em>"}}, -1);
  ASSERT_EQ((TTexts{L"<b>?</b>", L"<i>?</i>", L"<em>?</em>"}), ListEntries(m));

  // The typed characters only narrow the list, without regard to case: "<E" finds "<em>". The text
  // and the selection must survive, since the pick still needs the selection.
  PressKeys(kb, m.GetHandle(), L"<E");
  EXPECT_EQ(TTexts{L"<em>?</em>"}, ListEntries(m));
  EXPECT_EQ(L"x hello| y", Document(m));
  EXPECT_EQ(L"hello", m.GetSelText());
  // Each Backspace takes back one filter character instead of deleting the selection, so after two
  // of them the filter is empty and all three entries return.
  PressKeys(kb, m.GetHandle(), L"{Back}{Back}");
  EXPECT_EQ(3u, ListEntries(m).size());
  EXPECT_EQ(L"hello", m.GetSelText());

  // The selected text takes the place of the "?" in the entry, and the caret lands where the "?"
  // stood, in front of "hello".
  PressKeys(kb, m.GetHandle(), L"<b{Enter}");
  EXPECT_EQ(L"x <b>|hello</b> y", Document(m));
  EXPECT_FALSE(ListShown(m));
  EXPECT_FALSE(m.GetAutoCompletion().UserMenu);
}

TEST(QvMemoCompletionKeys, AbbreviationsAndMacroEntriesGoToTheHost) {
  auto f = NewMemoOnForm(L"x");
  f.Form->Show();
  TQvMemo& m = *f.Memo;
  memotest::TFakeKeyboard kb;
  int expanded = 0;
  m.SetOnExpandAbbreviationAtCursor([&](TObject*) { ++expanded; });
  std::wstring macro;
  // The handler writes a result only when output is asked for, so the inserted "2026" also shows
  // that the pick asked for it.
  m.SetOnAutoMacroExecute([&](TObject*, const std::wstring& entry, std::wstring& result, bool output) {
    macro = entry;
    if (output) result = L"2026";
  });

  // An abbreviation replaces what was typed since the anchor; Shift asks the host to expand it.
  SetDocument(m, L"  ul|");
  // The third field marks the entry as an abbreviation. Anchor 2 lies after the two spaces, so
  // only "ul" is replaced and the indent stays.
  OpenList(m, {{L"ul>li", L"", true}}, 2);
  PressKeys(kb, m.GetHandle(), L"{Enter}");
  EXPECT_EQ(L"  ul>li|", Document(m));
  EXPECT_EQ(0, expanded);
  // The plain pick changed the row, so the same start is set up again for the Shift variant; there
  // only the call to the host is checked, not the text.
  SetDocument(m, L"  ul|");
  OpenList(m, {{L"ul>li", L"", true}}, 2);
  PressKeys(kb, m.GetHandle(), L"{ShiftTab}");
  EXPECT_EQ(1, expanded);

  // A macro entry is the host's; its result goes in at the caret.
  SetDocument(m, L"year |");
  // The anchor equals the caret column, so nothing is typed yet and the result is added after
  // "year ". The host receives the entry whole, with its leading sign.
  OpenList(m, {{L"\u00BBYear"}}, 5);
  PressKeys(kb, m.GetHandle(), L"{Enter}");
  EXPECT_EQ(L"\u00BBYear", macro);
  EXPECT_EQ(L"year 2026|", Document(m));
  EXPECT_FALSE(ListShown(m));
}

TEST(QvMemoCompletionKeys, AClickOnARowPicksItAndAPressInTheTextCloses) {
  auto f = NewMemoOnForm(L"x");
  f.Form->Show();
  TQvMemo& m = *f.Memo;
  SetDocument(m, L"foo b|");
  OpenList(m, kWords, 4);
  TListBox& list = m.GetFormAutoCompletion().List();
  // Rows count from zero, so twice the item height plus 3 pixels falls inside the third row,
  // "bob".
  const LPARAM third = MAKELPARAM(10, 2 * list.GetItemHeight() + 3);
  SendMessageW(list.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, third);
  SendMessageW(list.GetHandle(), WM_LBUTTONUP, 0, third);
  EXPECT_EQ(L"foo bob|", Document(m));
  EXPECT_FALSE(ListShown(m));
  // The click went to the list's own window, so the focus must be back in the editor for typing to
  // go on.
  EXPECT_EQ(m.GetHandle(), GetFocus());

  SetDocument(m, L"foo b|");
  OpenList(m, kWords, 4);
  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 200));
  SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(200, 200));
  EXPECT_FALSE(ListShown(m));
  // Only the row's text is compared, because the press may move the caret.
  EXPECT_EQ(L"foo b", m.GetLines()->Get(0));
}

TEST(QvMemoCompletionKeys, HidingForgetsTheAnchorAndModesAndReportsTheHeight) {
  auto f = NewMemoOnForm(L"x");
  f.Form->Show();
  TQvMemo& m = *f.Memo;
  std::vector<int> heights;
  m.SetOnSaveAutoCompletionHeight([&](TObject*, int& h) { heights.push_back(h); });
  int cancelled = 0, completed = 0;
  m.SetOnCanceltAutoCompletion([&](TObject*) { ++cancelled; });
  m.SetOnAutoCompletion([&](TObject*) { ++completed; });

  SetDocument(m, L"foo ba|");
  m.GetAutoCompletion().Abbreviations = true;
  OpenList(m, kWords, 4);
  // The token and the Abbreviations mode are set by hand, since OpenList sets neither; otherwise
  // the checks that hiding clears them would prove nothing.
  m.SetAutoCompletionToken(L"ba");
  // Read while the popup still shows, to compare with the height that hiding reports.
  const int height = m.GetFormAutoCompletion().GetHeight();
  m.HideFormAutoCompletion();
  EXPECT_FALSE(ListShown(m));
  EXPECT_EQ(std::vector<int>{height}, heights);
  EXPECT_FALSE(m.GetAutoCompleteDot());
  EXPECT_EQ(L"", m.GetAutoCompletionToken());
  EXPECT_FALSE(m.GetAutoCompletion().Abbreviations);
  EXPECT_FALSE(m.GetAutoCompletion().UserMenu);
  // Hiding a hidden popup tells the host nothing.
  m.HideFormAutoCompletion();
  EXPECT_EQ(1u, heights.size());

  // A closing character is a cancel; an ordinary pick is a completion.
  memotest::TFakeKeyboard kb;
  // The ")" is not typed, so the row is still "foo ba" and the second list can open on the same
  // anchor.
  OpenList(m, kWords, 4);
  PressKeys(kb, m.GetHandle(), L")");
  OpenList(m, kWords, 4);
  PressKeys(kb, m.GetHandle(), L"{Enter}");
  // Both counters run from the start of the test, so the totals also require that the direct hides
  // above counted neither as a cancel nor as a completion.
  EXPECT_EQ(1, cancelled);
  EXPECT_EQ(1, completed);
}

// From the caret the search runs to the end of the identifier and returns that column, with the
// bracket found there or 0. Columns leave out the "|" mark: in "ab|c-d_1[0]" it passes "-", "_"
// and the digit and stops at "[" in column 7, while in "ab|cd + 1" it stops at the space in column
// 4 with no bracket.
TEST(QvMemoCompletionKeys, FindBracketOrIdentifierEnd) {
  auto m = memotest::NewMemo(L"x");
  const struct {
    std::wstring row;
    int column;
    wchar_t bracket;
  } cases[] = {
      {L"ab|cd(x)", 4, L'('}, {L"ab|c-d_1[0]", 7, L'['}, {L"a|b{", 2, L'{'},
      {L"ab|cd + 1", 4, 0},   {L"ab|cd", 4, 0},           {L"abcd|", 4, 0},
  };
  for (const auto& c : cases) {
    SetDocument(*m, c.row);
    // Starts as neither a bracket nor 0, so a call that leaves it unset fails in the rows without
    // a bracket too.
    wchar_t bracket = L'?';
    EXPECT_EQ(c.column, m->FindBracketOrIdentifierEnd(bracket)) << Narrow(c.row);
    EXPECT_EQ(c.bracket, bracket) << Narrow(c.row);
  }
}
