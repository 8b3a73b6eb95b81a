// Line operations the commands and the shell call: number sequences for a column, the
// zero-width check, marking and copying lines, joining all lines, and reading a file as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "TestSupport.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "platform/Clipbrd.h"

using memotest::NewMemo;

namespace {

TEST(LineOperations, NumberTexts) {
  struct TCase {
    const char* Name;
    int Count, Start, Inc;
    bool RightAlign, Roman, Alpha, Lower, Zeros;
    std::vector<std::wstring> Want;
  };
  // All texts of one call come out as wide as the longest: 8, 9, 10 need two places, so 8 becomes
  // "8 " on the left, or " 8" and "08" on the right. In lower-case Roman, 1994 takes seven
  // letters, and the next value, 1994 + 6 = 2000, is "mm" with five blanks. Letters carry on past
  // Z as in spreadsheet columns: 26 is Z, 27 is AA, 52 is AZ and 53 is BA.
  const std::vector<TCase> cases = {
      {"decimal", 3, 8, 1, false, false, false, false, false, {L"8 ", L"9 ", L"10"}},
      {"decimal right, zeros", 3, 8, 1, true, false, false, false, true, {L"08", L"09", L"10"}},
      {"decimal right, blanks, down", 3, 1, -1, true, false, false, false, false, {L" 1", L" 0", L"-1"}},
      {"Roman", 3, 1, 1, false, true, false, false, false, {L"I  ", L"II ", L"III"}},
      {"Roman lower, big steps", 2, 1994, 6, false, true, false, true, false, {L"mcmxciv", L"mm     "}},
      {"Roman below one is empty", 2, 0, 1, true, true, false, false, false, {L" ", L"I"}},
      {"letters over Z", 3, 26, 1, false, false, true, false, false, {L"Z ", L"AA", L"AB"}},
      {"letters 52 and 53", 2, 52, 1, false, false, true, true, false, {L"az", L"ba"}},
      {"letters from 0", 1, 0, 1, false, false, true, false, false, {L"B"}},
      {"nothing", 0, 1, 1, false, false, false, false, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TQvMemo::NumberTexts(c.Count, c.Start, c.Inc, c.RightAlign, c.Roman, c.Alpha, c.Lower, c.Zeros),
              c.Want);
  }
}

TEST(LineOperations, ZeroWidthCheck) {
  // The first literal is split after \xFEFF because a hex escape takes every hex digit that
  // follows, and the "b" would become part of it. The report lists characters by code and not by
  // place: in the second case 8203 comes first although the text starts with U+200D, which is
  // 8205.
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      {L"a\xFEFF"
       L"b\r\n\xFEFF",
       L"2 * [#65279]\r\n"},
      {L"\x200D\x200B\r\nx\x200C\x200B", L"2 * [#8203]\r\n1 * [#8204]\r\n1 * [#8205]\r\n"},
      {L"plain\r\ntext", L""},
  };
  for (const auto& [text, want] : cases) {
    auto m = NewMemo(text);
    // The old content must be replaced even when nothing is found, so that a caller never shows
    // the result of an earlier check.
    std::wstring found = L"stale";
    EXPECT_EQ(m->CheckForZeroWidthSpaces(found), !want.empty());
    EXPECT_EQ(found, want);
  }
}

TEST(LineOperations, MarkingAndCopyingLines) {
  auto m = NewMemo(L"a\r\nb\r\na\r\n\r\n\r\nc\r\nb\r\nB");
  m->MarkDuplicatedLines();
  std::vector<int> marked;
  for (int r = 0; r < m->GetLines()->GetCount(); ++r)
    if (m->GetLines()->GetLineAttribute(r)->GetLinemark()) marked.push_back(r);
  // Rows 0 and 2 hold "a", rows 1 and 6 hold "b". The empty rows 3 and 4 are equal but stay
  // unmarked, and "B" in row 7 does not match "b" because case counts.
  EXPECT_EQ(marked, (std::vector<int>{0, 1, 2, 6}));
  // Row 5 was not marked as a duplicate and gets a bookmark instead. The copy below takes both
  // kinds, rows 0, 1, 2, 5 and 6 in document order, each ended by the document's own line end,
  // here LF.
  m->GetLines()->GetLineAttribute(5)->Bookmark = 3;
  m->GetLines()->SetSysTextType(sttUnix);
  m->CopyBookmarkedLines();
  EXPECT_EQ(Clipboard().GetAsText(), L"a\nb\na\nc\nb\n");
}

TEST(LineOperations, JoiningAllLinesByParagraph) {
  auto m = NewMemo(L"a\r\nb\r\n\r\nc\r\nd");
  m->JoinAllLines(true);
  std::wstring rows;
  for (int r = 0; r < m->GetLines()->GetCount(); ++r) rows += m->GetLines()->Get(r) + L"|";
  // The empty row parts the two paragraphs and is kept, so five rows become three; a single Undo
  // brings all five back.
  EXPECT_EQ(rows, L"a b||c d|");
  m->Undo();
  EXPECT_EQ(m->GetLines()->GetCount(), 5);
}

TEST(LineOperations, FilesReadAsText) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::wstring Want;
  };
  // The UTF-8 literal with a mark is split before "caf" because "c" is a hex digit and would be
  // read into the escape \xBF. The mark itself never appears in the text wanted.
  const std::vector<TCase> cases = {
      {"UTF-16 LE", std::string("\xFF\xFE", 2) + testsupport::Utf16LE(L"\xFEFFh\x20AC"), L"h\x20AC"},
      {"UTF-16 BE", std::string("\xFE\xFF", 2) + testsupport::Utf16BE(L"h\x20AC"), L"h\x20AC"},
      {"UTF-8 with mark",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9",
       L"caf\xE9"},
      {"UTF-8 without", "na\xC3\xAFve", L"na\xEFve"},
      {"empty", "", L""},
  };
  testsupport::TempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring file = dir.File(L"f.txt");
    ASSERT_TRUE(testsupport::WriteBytes(file, c.Bytes));
    // An empty file must clear the variable and still count as a success, unlike the missing file
    // below, which returns false.
    std::wstring text = L"stale";
    ASSERT_TRUE(TQvMemo::LoadTextFromFile(file, text));
    EXPECT_EQ(text, c.Want);
  }
  std::wstring text;
  EXPECT_FALSE(TQvMemo::LoadTextFromFile(dir.File(L"missing.txt"), text));
  // Bytes that are no UTF-8 come from the system's code page.
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"ansi.txt"), "caf\xE9"));
  ASSERT_TRUE(TQvMemo::LoadTextFromFile(dir.File(L"ansi.txt"), text));
  // What the byte E9 means depends on the machine's ANSI code page, so the expected character is
  // converted here in the same way instead of being written into the test.
  wchar_t e = 0;
  MultiByteToWideChar(CP_ACP, 0, "\xE9", 1, &e, 1);
  EXPECT_EQ(text, std::wstring(L"caf") + e);
}

}  // namespace

namespace {

std::wstring RowsOf(TQvMemo& m) {
  std::wstring out;
  // Each row is followed by a bar, the last one too, so an empty last row stays visible: "a|" is
  // one row and "a||" is two.
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) out += m.GetLines()->Get(r) + L"|";
  return out;
}

TEST(LineOperations, DuplicatingALine) {
  auto m = NewMemo(L"a\r\nbc\r\nd");
  m->SetTextCursor(1, 1, true);
  m->SetRecordMacro(true);
  m->acnDuplicateLineTimes(3);
  EXPECT_EQ(RowsOf(*m), L"a|bc|bc|bc|bc|d|");
  // The copies go in below row 1, so the last of the three lands in row 1 + 3 = 4; the caret
  // follows it and keeps its column.
  EXPECT_EQ(m->GetCurY(), 4) << "the caret on the last copy";
  EXPECT_EQ(m->GetCurX(), 1);
  ASSERT_EQ(m->GetMacroHolder()->GetItems().size(), 1u);
  EXPECT_EQ(m->GetMacroHolder()->GetItems()[0], L"49 3 ");
  // Three copies made by one call are one undo step and, above, one macro item that carries the
  // count.
  EXPECT_EQ(m->GetUndoList()->GetCount(), 1);
  m->Undo();
  EXPECT_EQ(RowsOf(*m), L"a|bc|d|");
  m->Redo();
  EXPECT_EQ(RowsOf(*m), L"a|bc|bc|bc|bc|d|");
  // Refused while read-only: nothing changes, nothing is recorded.
  m->SetReadOnly(true);
  m->acnDuplicateLineTimes(2);
  EXPECT_EQ(RowsOf(*m), L"a|bc|bc|bc|bc|d|");
  EXPECT_EQ(m->GetMacroHolder()->GetItems().size(), 1u);
}

}  // namespace
