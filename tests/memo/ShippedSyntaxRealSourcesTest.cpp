// The shipped syntaxes on real sources: the C, shell and HTML files of the Debian source
// packages that scripts/setup.sh unpacks into .deps/src. Rows checked by hand read as they
// should, and after each edit of a table (a comment opened, a comment end deleted, a string
// broken, everything undone) the stored row states equal a fresh tokenization on every row.
// Without .deps/src the tests are skipped with a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../TestSupport.h"
#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"

using memotest::Kinds;
using memotest::NewMemo;
using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

std::wstring DepsSource(const std::wstring& rel) {
  return testsupport::WinePath(FENWIX_FIXTURES) + L"\\..\\..\\.deps\\src\\" + rel;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The text of a file of .deps/src; empty when it is not there.
std::wstring ReadSource(const std::wstring& rel) {
  const std::string bytes = testsupport::ReadBytes(DepsSource(rel));
  return bytes == "<missing>" ? std::wstring() : spans::CrLf(bytes);
}

struct TSource {
  const wchar_t* File;  // below .deps/src
  const wchar_t* Syntax;
};

const TSource kSources[] = {
    {L"pcre2-10.42/src/pcre2_match.c", L"Cpp.syx"},
    {L"pcre2-10.42/src/pcre2_compile.c", L"Cpp.syx"},
    {L"hunspell-1.7.1/src/hunspell/hunspell.cxx", L"Cpp.syx"},
    {L"pcre2-10.42/RunTest", L"Shell.syx"},
    {L"hunspell-1.7.1/tests/test.sh", L"Shell.syx"},
    {L"pcre2-10.42/doc/html/pcre2api.html", L"html.syx"},
    {L"pcre2-10.42/doc/html/index.html", L"html.syx"},
};

std::string Show(const TStyle& t) {
  std::string o = "flags " + std::to_string(t.Properties.FBooleanArray) + " comment " +
                  std::to_string(t.Properties.CommentStyle) + " string " + std::to_string(t.Properties.BracketId) +
                  " block " + std::to_string(t.Block.Id) + " braces " + std::to_string(t.Properties.Brace1Level) + "/" +
                  std::to_string(t.Properties.Brace2Level) + "/" + std::to_string(t.Properties.Brace3Level) + " [";
  for (const TLineStyle& e : t.LineStyleList)
    o += std::to_string(e.cx) + (e.inComment ? "c" : "") + (e.inLineComment ? "l" : "") + (e.inString ? "s" : "") +
         (e.inBlock ? "b" : "") + " ";
  return o + "]";
}

// Compares every row's state as the editor gives it with a fresh tokenization of its text;
// reports the first differing row only (thousands of rows could differ after one fault).
void ExpectStatesFresh(TQvCustomMemo& m, const wchar_t* syntax, const char* step) {
  SCOPED_TRACE(step);
  auto fresh = NewMemo(m.GetMemoText());
  ASSERT_TRUE(spans::LoadShipped(*fresh, syntax));
  const int rows = m.GetLines()->GetCount();
  ASSERT_EQ(fresh->GetLines()->GetCount(), rows);
  TStyle s, want;
  for (int r = 0; r < rows; ++r) {
    // Row by row from the top, as painting down the document asks: a row far below an edit,
    // asked for first, may start from the stale state of a blank row above it.
    m.GetUpStyle(r, false, s);
    fresh->GetUpStyle(r, false, want);
    // The cached bit tells how the state was reached, not what it is.
    s.SetValue(0, false);
    want.SetValue(0, false);
    if (!(s == want)) {
      ADD_FAILURE() << "row " << r << ": " << Narrow(m.GetLines()->Get(r)) << " length " << m.GetLines()->Get(r).size() << "/" << fresh->GetLines()->Get(r).size() << "\n got  " << Show(s) << "\n want "
                    << Show(want);
      return;
    }
  }
}

// The first row at or after `from` that holds `text`, and its column; false when none does.
bool FindFrom(TQvCustomMemo& m, int from, const std::wstring& text, int& row, int& col) {
  for (row = from; row < m.GetLines()->GetCount(); ++row) {
    const size_t f = m.GetLines()->Get(row).find(text);
    if (f != std::wstring::npos) {
      col = static_cast<int>(f);
      return true;
    }
  }
  return false;
}

}  // namespace

// Rows of the real sources checked by hand: c comment, s string, . anything else.
TEST(ShippedSyntaxRealSources, HandCheckedRowsReadAsTheyShould) {
  const struct {
    const wchar_t* File;
    const wchar_t* Syntax;
    int Row;  // 0-based
    const char* Want;
  } cases[] = {
#include "ShippedSyntaxRealSourcesRows.inc"
  };
  std::wstring lastFile;
  std::unique_ptr<TQvMemo> m;
  for (const auto& c : cases) {
    if (c.File != lastFile) {
      const std::wstring text = ReadSource(c.File);
      if (text.empty()) GTEST_SKIP() << "no " << Narrow(c.File) << ": run scripts/setup.sh to unpack .deps/src";
      m = NewMemo(text);
      ASSERT_TRUE(spans::LoadShipped(*m, c.Syntax));
      spans::Settle(*m);
      lastFile = c.File;
    }
    SCOPED_TRACE(testing::Message() << Narrow(c.File) << " row " << c.Row << ": " << Narrow(m->GetLines()->Get(c.Row)));
    EXPECT_EQ(c.Want, Kinds(*m, c.Row));
  }
}

TEST(ShippedSyntaxRealSources, StatesMatchAFreshTokenizationAfterEditsAndUndo) {
  for (const TSource& src : kSources) {
    SCOPED_TRACE(Narrow(src.File));
    const std::wstring text = ReadSource(src.File);
    if (text.empty()) GTEST_SKIP() << "no " << Narrow(src.File) << ": run scripts/setup.sh to unpack .deps/src";
    auto f = NewMemoOnForm(text);
    TQvMemo& m = *f.Memo;
    ASSERT_TRUE(spans::LoadShipped(m, src.Syntax));
    const std::wstring commentEnd = m.GetSyntaxStyles()->GetCommentEndA();
    TFakeKeyboard kb;
    TStyle settle;
    m.GetUpStyle(m.GetLines()->GetCount() - 1, false, settle);
    const int rows = m.GetLines()->GetCount();
    for (int at : {rows / 5, rows / 2, rows - rows / 5}) {
      SCOPED_TRACE(testing::Message() << "at row " << at);
      // Open a comment at the start of the row: the rows below turn into comment.
      m.SetCursor(0, at, true);
      kb.Type(m.GetHandle(), L"/*");
      ExpectStatesFresh(m, src.Syntax, "comment opened");
      // Delete the next comment end: the comment runs on.
      int row = 0, col = 0;
      if (!commentEnd.empty() && FindFrom(m, at, commentEnd, row, col)) {
        m.SetSelection2(col, row, col + static_cast<int>(commentEnd.size()), row, false, false);
        kb.Press(m.GetHandle(), VK_DELETE);
        ExpectStatesFresh(m, src.Syntax, "comment end deleted");
      }
      // Break the next string in two with a line break.
      if (FindFrom(m, at, L"\"", row, col)) {
        m.SetCursor(col + 1, row, true);
        kb.Type(m.GetHandle(), L"\r");
        ExpectStatesFresh(m, src.Syntax, "string broken");
      }
    }
    while (m.CanUndo()) m.Undo();
    EXPECT_EQ(text, m.GetMemoText());
    ExpectStatesFresh(m, src.Syntax, "all undone");
  }
}
