// Text tools: HTML line breaks and stripping tags (one undo step each, refused states), inserting a
// file's text, the path at the caret made absolute against the document's folder, and the word,
// character and line counts of the document and of the selection.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandCases.h"
#include "QvMemoTestPeer.h"
#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"

using memotest::NewMemoOnForm;
using memotest::Snap;
using memotest::TEditSnapshot;

namespace {

// In each case the four numbers are the selection's start and end, column before row, and a start
// column of -1 leaves just the caret at the end position. The expected text joins the rows with
// "|", so it also shows which line breaks survive. In the third case the tag opened by "<a" on row
// 0 closes after "href=1" on row 1: both halves go, but the break between them stays, giving "x
// bold |link y".
TEST(TextTools, LineBreaksAndTags) {
  memotest::RunCommandCases({
      {"breaks on the selected rows", L"a\r\nb\r\nc", 0, 0, 1, 1, [](TQvMemo& m) { m.acnAddHtmlLineBreaks(); },
       L"a<br />|b<br />|c"},
      {"breaks on the caret's row", L"a\r\nbc", -1, 0, 1, 1, [](TQvMemo& m) { m.acnAddHtmlLineBreaks(); },
       L"a|bc<br />"},
      {"tags within rows and across them", L"x <b>bold</b> <a\r\nhref=1>link</a> y", 0, 0, 17, 1,
       [](TQvMemo& m) { m.acnStripTags(); }, L"x bold |link y"},
      {"an unclosed tag takes the rest of the selection", L"a <b c\r\nd\r\ne", 0, 0, 1, 1,
       [](TQvMemo& m) { m.acnStripTags(); }, L"a ||e"},
      {"a selection ending at a row's start keeps its break", L"<i>a</i>\r\nb", 0, 0, 0, 1,
       [](TQvMemo& m) { m.acnStripTags(); }, L"a|b"},
  }, [](const std::wstring& Text) { return NewMemoOnForm(Text); });
}

TEST(TextTools, InsertingAFile) {
  testsupport::TempDir dir;
  // The bytes are a UTF-8 byte order mark, then "one", CR LF and "tw" with a two-byte o-umlaut.
  // The insert must drop the mark and decode the pair into one character. A hex escape swallows
  // every hex digit after it, so text placed right after one must not begin with 0-9 or a-f.
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"in.txt"), "\xEF\xBB\xBFone\r\ntw\xC3\xB6"));
  std::vector<std::wstring> messages;
  // The answerer records each prompt and replies at once. It holds a reference to messages, so the
  // previous one is put back before the ASSERT below, which can leave the test early.
  const TPromptAnswerer previous = SetPromptAnswerer([&](const TPromptRequest& r) {
    messages.push_back(r.Text);
    return mrOk;
  });
  auto f = NewMemoOnForm(L"abcd");
  TQvMemo& m = *f.Memo;
  m.SetCursor(1, 0, true);
  // The selection runs backwards over "bc", from column 3 to the caret at column 1. Replacing it
  // would lose "bc"; the expected rows still have it after the inserted text.
  TQvMemoTestPeer::SetSelectionFields(m, 3, 0, 1, 0);
  m.AcnInsertFile(dir.File(L"in.txt"));
  EXPECT_EQ(L"aone|tw\u00F6bcd", Snap(m).Rows) << "at the caret, the selection left alone";
  EXPECT_EQ(1, m.GetUndoList()->GetCount());
  m.Undo();
  EXPECT_EQ(L"abcd", Snap(m).Rows);
  m.AcnInsertFile(dir.File(L"missing.txt"));
  SetPromptAnswerer(previous);
  EXPECT_EQ(L"abcd", Snap(m).Rows);
  // Exactly one message also proves that the successful insert prompted nothing, and it guards the
  // access to messages[0].
  ASSERT_EQ(1u, messages.size());
  EXPECT_NE(std::wstring::npos, messages[0].find(L"missing.txt"));
  m.SetReadOnly(true);
  m.AcnInsertFile(dir.File(L"in.txt"));
  EXPECT_EQ(L"abcd", Snap(m).Rows);
}

TEST(TextTools, PathAtTheCaret) {
  // A null Row or Want stands for the long name built in the loop: 300 + 4 = 304 characters,
  // beyond the 260 of MAX_PATH. Without a document name the path stays relative and just its
  // slashes are turned.
  struct {
    const char* Name;
    const wchar_t* Row;
    const wchar_t* File;
    const wchar_t* Want;
  } cases[] = {
      {"relative to the document's folder", L"../docs/a.txt", L"C:\\proj\\src\\main.c", L"C:\\proj\\docs\\a.txt"},
      {"a document without a name", L"../docs/a.txt", L"", L"..\\docs\\a.txt"},
      {"too long to combine: as written", nullptr, L"C:\\proj\\main.c", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring longName = std::wstring(300, L'n') + L".txt";
    const std::wstring row = c.Row ? c.Row : longName;
    auto f = NewMemoOnForm(row);
    TQvMemo& m = *f.Memo;
    m.SetFilePath(c.File);
    // Column 7 lies between "docs" and the slash after it, so the path has to be gathered in both
    // directions from the caret.
    m.SetCursor(7, 0, true);
    EXPECT_EQ(c.Want ? std::wstring(c.Want) : longName, m.acnGetFullFilePathFromCursor());
  }
}

// Character counts include spaces and tabs but not line breaks: 16 + 9 = 25 in the first case. The
// selection in the third covers "well-known" and "two", so 10 + 3 = 13. In the last, the row at
// whose start the selection ends is not counted, which leaves two selected lines, one of them
// blank.
TEST(TextTools, WordCounts) {
  struct {
    const char* Name;
    const wchar_t* Text;
    int SX, SY, EX, EY;  // the selection (SX < 0: none)
    TWordCountData Want;
  } cases[] = {
      {"a contraction and a hyphenated word are one word each", L"don't well-known\r\ntwo words", -1, 0, 0, 0,
       {.nWords = 4, .nCharacters = 25, .nSpaces = 2, .nLines = 2, .nLongest = 16}},
      {"blank rows, tabs and delimiters", L"a,b\r\n\r\n\tc.", -1, 0, 0, 0,
       {.nWords = 3, .nCharacters = 6, .nTabs = 1, .nLines = 3, .nBlank = 1, .nLongest = 3}},
      {"a selection over two rows, ending inside a word", L"don't well-known\r\ntwo words", 6, 0, 3, 1,
       {.nWords = 4, .nCharacters = 25, .nSpaces = 2, .nLines = 2, .nLongest = 16, .nsWords = 2,
        .nsCharacters = 13, .nsLines = 2, .nsLongest = 10}},
      {"a selection ending at a row's start", L"ab cd\r\n\r\nx", 0, 0, 0, 2,
       {.nWords = 3, .nCharacters = 6, .nSpaces = 1, .nLines = 3, .nBlank = 1, .nLongest = 5, .nsWords = 2,
        .nsCharacters = 5, .nsSpaces = 1, .nsLines = 2, .nsBlank = 1, .nsLongest = 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Text);
    TQvMemo& m = *f.Memo;
    if (c.SX >= 0) m.SetSelection2(c.SX, c.SY, c.EX, c.EY, false, false);
    TWordCountData d;
    m.acnWordCount(d, nullptr, false);
    const TWordCountData& w = c.Want;
    // Fields a case leaves out are compared too, at their defaults, so a count that should not
    // have been touched also fails the test.
    EXPECT_EQ(w.nWords, d.nWords);
    EXPECT_EQ(w.nCharacters, d.nCharacters);
    EXPECT_EQ(w.nSpaces, d.nSpaces);
    EXPECT_EQ(w.nTabs, d.nTabs);
    EXPECT_EQ(w.nLines, d.nLines);
    EXPECT_EQ(w.nBlank, d.nBlank);
    EXPECT_EQ(w.nLongest, d.nLongest);
    EXPECT_EQ(w.nsWords, d.nsWords);
    EXPECT_EQ(w.nsCharacters, d.nsCharacters);
    EXPECT_EQ(w.nsSpaces, d.nsSpaces);
    EXPECT_EQ(w.nsTabs, d.nsTabs);
    EXPECT_EQ(w.nsLines, d.nsLines);
    EXPECT_EQ(w.nsBlank, d.nsBlank);
    EXPECT_EQ(w.nsLongest, d.nsLongest);
  }
}

TEST(TextTools, WordFrequencies) {
  auto f = NewMemoOnForm(L"The the cat.\r\n(cat) a 7 x=1 @");
  TQvMemo& m = *f.Memo;
  TStringList ls(true);
  // Sorting makes the expected string independent of the order in which words are met: "1" is
  // found last, in "x=1", yet comes first.
  ls.SetSorted(true);
  TWordCountData d;
  m.acnWordCount(d, &ls, true);
  std::wstring got;
  for (int i = 0; i < ls.GetCount(); ++i)
    got += ls.Get(i) + L":" + std::to_wstring(dynamic_cast<TFreq*>(ls.GetObject(i))->nr) + L" ";
  // Counted without case; a one-character word that is no digit and comes before "A" is dropped.
  EXPECT_EQ(L"1:1 7:1 a:1 cat:2 the:2 x:1 ", got);
}

}  // namespace
