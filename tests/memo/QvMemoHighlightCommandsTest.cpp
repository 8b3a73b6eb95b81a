// The highlight commands of the editor: what each puts in or takes out of the selection, word and
// find highlight lists, whether it repaints, and how the word command widens a selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvMemoTestPeer.h"

namespace {

using TTexts = std::vector<std::wstring>;

// Copies the list in its own order, so a comparison with the result checks the order of the
// entries as well as their text.
TTexts Entries(const THashedStringList& L) {
  TTexts out;
  for (int i = 0; i < L.GetCount(); ++i) out.push_back(L.Get(i));
  return out;
}

// Start column and row, then end column and row, counted from zero with the end column left out.
// {6, 0, 1, 1} over "alpha beta\r\nx" runs from the b of beta through the line break to the x,
// which gives "beta\r\nx".
struct TSel {
  int SX, SY, EX, EY;
  // EXPECT_EQ needs this to compare two selections; the defaulted form compares the four fields.
  bool operator==(const TSel&) const = default;
};

// Lets gtest print a failed comparison as coordinates. It has to stay in the namespace of TSel,
// where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const TSel& s) {
  return os << "(" << s.SX << "," << s.SY << ")-(" << s.EX << "," << s.EY << ")";
}

// True when the editor's window has a part waiting to be painted.
bool RepaintPending(TQvMemo& m) {
  RECT r{};
  // FALSE asks for no background erase, and the query leaves the pending part in place, so asking
  // does not change the answer.
  return GetUpdateRect(m.GetHandle(), &r, FALSE) != 0;
}

TEST(QvMemoHighlightCommands, ListsAfterEachCommand) {
  struct Case {
    const char* Name;
    const wchar_t* Doc;
    TSel Start;  // an empty selection is the caret
    // Entries put into the two lists before the command runs, so a case can show which of them it
    // removes and which it leaves.
    TTexts WordsBefore, SelectionsBefore;
    // A plain function pointer: the lambdas in the table convert to it only as long as they
    // capture nothing.
    void (*Run)(TQvMemo&);
    // The full lists expected afterwards, in order. An entry made by an instant command ends in
    // \x7F: columns 1 to 3 of "alpha" give "lp\x7F", while the lasting command widens to 0 to 5
    // and lists "alpha".
    TTexts Words, Selections;
    bool Repaint;
    TSel After;
  } cases[] = {
      {"the selection is highlighted", L"alpha beta\r\nx", {0, 0, 7, 0}, {}, {},
       [](TQvMemo& m) { m.acnHighlightSelection(false); }, {}, {L"alpha b"}, true, {0, 0, 7, 0}},
      {"a selection over rows is highlighted whole", L"alpha beta\r\nx", {6, 0, 1, 1}, {}, {},
       [](TQvMemo& m) { m.acnHighlightSelection(false); }, {}, {L"beta\r\nx"}, true, {6, 0, 1, 1}},
      {"an instant selection highlight is marked and not painted yet", L"alpha beta", {0, 0, 5, 0}, {}, {},
       [](TQvMemo& m) { m.acnHighlightSelection(true); }, {}, {L"alpha\x7F"}, false, {0, 0, 5, 0}},
      {"without a selection nothing is highlighted", L"alpha beta", {2, 0, 2, 0}, {}, {},
       [](TQvMemo& m) { m.acnHighlightSelection(false); }, {}, {}, false, {2, 0, 2, 0}},
      {"the word at the caret", L"alpha beta", {7, 0, 7, 0}, {}, {},
       [](TQvMemo& m) { m.acnHighlightText(false); }, {L"beta"}, {}, true, {7, 0, 7, 0}},
      {"a selection inside a word grows to the word and is shown so", L"alpha beta", {1, 0, 3, 0}, {}, {},
       [](TQvMemo& m) { m.acnHighlightText(false); }, {L"alpha"}, {}, true, {0, 0, 5, 0}},
      {"an instant word keeps the selection as it is", L"alpha beta", {1, 0, 3, 0}, {}, {},
       [](TQvMemo& m) { m.acnHighlightText(true); }, {L"lp\x7F"}, {}, false, {1, 0, 3, 0}},
      {"the same word twice is listed once", L"alpha beta", {7, 0, 7, 0}, {}, {},
       [](TQvMemo& m) {
         m.acnHighlightText(false);
         // The second run meets the same caret and the same word, and the list must still hold a
         // single "beta".
         m.acnHighlightText(false);
       },
       {L"beta"}, {}, true, {7, 0, 7, 0}},
      {"no word at the caret: nothing", L"alpha  beta", {6, 0, 6, 0}, {}, {},
       [](TQvMemo& m) { m.acnHighlightText(false); }, {}, {}, false, {6, 0, 6, 0}},
      {"unhighlighting the word at the caret takes that word only", L"alpha beta", {7, 0, 7, 0},
       {L"alpha", L"beta"}, {L"beta"}, [](TQvMemo& m) { m.acnUnHighlightText(); }, {L"alpha"}, {L"beta"}, true,
       {7, 0, 7, 0}},
      {"unhighlighting a word that is not listed clears every word", L"alpha beta gamma", {12, 0, 12, 0},
       {L"alpha", L"beta"}, {L"alpha"}, [](TQvMemo& m) { m.acnUnHighlightText(); }, {}, {L"alpha"}, true,
       {12, 0, 12, 0}},
      {"unhighlighting the selection takes its text", L"alpha beta", {0, 0, 7, 0}, {L"alpha b"},
       {L"alpha b", L"beta"}, [](TQvMemo& m) { m.acnUnHighlightSelection(); }, {L"alpha b"}, {L"beta"}, true,
       {0, 0, 7, 0}},
      {"unhighlighting a selection over rows clears every selection highlight", L"alpha\r\nbeta", {2, 0, 2, 1},
       {L"alpha"}, {L"alpha", L"beta"}, [](TQvMemo& m) { m.acnUnHighlightSelection(); }, {L"alpha"}, {}, true,
       {2, 0, 2, 1}},
      {"unhighlight all", L"alpha beta", {7, 0, 7, 0}, {L"alpha", L"x\x7F"}, {L"beta"},
       [](TQvMemo& m) { m.acnUnhighlightAll(); }, {}, {}, true, {7, 0, 7, 0}},
  };
  // One shown editor for every case: a hidden window keeps no part to paint.
  auto f = memotest::NewMemoOnForm();
  f.Form->Show();
  TQvMemo& m = *f.Memo;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TQvMemoTestPeer::SetText(m, c.Doc);
    // The editor is shared by the cases, so both lists are emptied first; an entry left from the
    // case before would show up in this one's expected lists.
    m.RemoveHighlightWordsFromList(std::wstring(), true, false);
    m.RemoveHighlightSelectionFromList(std::wstring(), true, false);
    for (const auto& w : c.WordsBefore) m.AddHighlightWordToList(w);
    for (const auto& s : c.SelectionsBefore) m.AddHighlightSelectionToList(s);
    // Set after the text, since the coordinates refer to this case's document.
    TQvMemoTestPeer::SetSelectionFields(m, c.Start.SX, c.Start.SY, c.Start.EX, c.Start.EY);
    // A null rectangle validates the whole client area. This has to be the last step before the
    // command, so that any repaint the setup asked for is dropped and the check below sees only
    // what the command itself requested.
    ValidateRect(m.GetHandle(), nullptr);
    c.Run(m);
    EXPECT_EQ(c.Words, Entries(m.HighlightWords()));
    EXPECT_EQ(c.Selections, Entries(m.HighlightSelections()));
    EXPECT_EQ(c.Repaint, RepaintPending(m));
    TSel after{};
    m.GetSelection(after.SX, after.SY, after.EX, after.EY);
    // A case whose expected selection is empty, such as {7, 0, 7, 0}, only requires that nothing
    // is selected; its coordinates are not compared.
    if (c.After.SX == c.After.EX && c.After.SY == c.After.EY)
      EXPECT_FALSE(m.HasSelection());
    else
      EXPECT_EQ(c.After, after);
  }
}

// Words are highlighted as whole words once the word command has run; the instant entries go
// with an instant removal and the lasting ones stay.
TEST(QvMemoHighlightCommands, WordCommandSetsWholeWordsAndInstantEntriesComeAndGo) {
  auto m = memotest::NewMemo(L"alpha beta");
  // Checked before the command as well, so that the change to true can only come from running it.
  EXPECT_FALSE(m->GetHighlightWholeWords());
  TQvMemoTestPeer::SetSelectionFields(*m, 7, 0, 7, 0);
  m->acnHighlightText(false);
  EXPECT_TRUE(m->GetHighlightWholeWords());
  // Moves the caret from beta into alpha, so the instant command adds a second, different word
  // behind the lasting one.
  TQvMemoTestPeer::SetSelectionFields(*m, 1, 0, 1, 0);
  m->acnHighlightText(true);
  EXPECT_EQ((TTexts{L"beta", L"alpha\x7F"}), Entries(m->HighlightWords()));
  // The call names beta, yet beta is the entry that stays: with the last flag set, it is the
  // instant "alpha\x7F" that goes.
  m->RemoveHighlightWordsFromList(L"beta", true, true);
  EXPECT_EQ((TTexts{L"beta"}), Entries(m->HighlightWords()));
}

// The find highlights go with the found-text command and with unhighlight all, and so do the
// find markers of the rows; the word and selection lists stay with the first.
TEST(QvMemoHighlightCommands, FoundTextCommandsClearTheFindListAndRowMarkers) {
  // Each command gets a fresh editor with the same setup, so the second pass does not start from
  // lists the first has cleared.
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "unhighlight all" : "unhighlight found text");
    auto m = memotest::NewMemo(L"one\r\ntwo\r\nthree");
    m->AddHighlightFindToList(L"one\r\ntwo", false, false, false);
    m->AddHighlightWordToList(L"three");
    // Marks row 1 by hand with a nonzero value, so the zero expected below shows that the command
    // reset it.
    m->GetLineAttributes(1)->FindId = 2;
    if (all)
      m->acnUnhighlightAll();
    else
      m->acnUnHighlightFoundText();
    EXPECT_EQ(0, m->HighlightFinds().GetCount());
    EXPECT_EQ(0, m->GetLineAttributes(1)->FindId);
    // The one check that tells the commands apart: "three" survives the found-text command and
    // goes with unhighlight all.
    EXPECT_EQ(all ? 0 : 1, m->HighlightWords().GetCount());
  }
}

TEST(QvMemoHighlightCommands, NothingIsHighlightedInTheHexView) {
  auto m = memotest::NewMemo(L"alpha beta");
  // Selects "alpha", text that both commands would list in the normal view, so empty lists
  // afterwards are due to the hex view flag.
  TQvMemoTestPeer::SetSelectionFields(*m, 0, 0, 5, 0);
  TQvMemoTestPeer::HexView(*m) = true;
  m->acnHighlightText(false);
  m->acnHighlightSelection(false);
  // Cleared only after both commands have run, since each has to meet the flag while it is set.
  TQvMemoTestPeer::HexView(*m) = false;
  EXPECT_EQ(0, m->HighlightWords().GetCount());
  EXPECT_EQ(0, m->HighlightSelections().GetCount());
}

}  // namespace
