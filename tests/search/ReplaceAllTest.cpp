// Replace all: the new text, its rows and records over the three methods, and the editor taking
// the outcome in as one undo step that gives back the exact text and every line's change flags.
#include "search/ReplaceAllText.h"

#include <gtest/gtest.h>

#include <random>

#include "memo/QvMemo.h"
#include "memo/QvMemoStrings.h"
#include "memo/QvMemoTestPeer.h"
#include "memo/QvMemoUndoDocument.h"
#include "platform/Exception.h"
#include "platform/RegEx.h"

using namespace advsearch;
using memotest::NewMemo;

namespace {

std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c == 1 ? '#' : c == 4 ? '^' : c == L'\n' ? '/' : c < 128 ? static_cast<char>(c) : '?';
  return out;
}

struct TRun {
  TReplaceAllOutput Out;
  std::vector<TAdvSearchItem> Rows;
};

TRun Replace(const std::wstring& text, const TAdvSearchOptions& o, int start = 0) {
  TReplaceAllInput in;
  in.Options = o;
  in.File = L"doc";
  in.StartOffset = start;
  TPerlRegEx re;
  TRun r;
  ReplaceAllText(text, in, re, [&](TAdvSearchItem&& i) { r.Rows.push_back(std::move(i)); }, r.Out);
  return r;
}

TAdvSearchOptions Req(const std::wstring& find, const std::wstring& repl) {
  TAdvSearchOptions o;
  o.sFind = find;
  o.sReplace = repl;
  o.bReplace = true;
  return o;
}

TEST(ReplaceAllText, Methods) {
  struct Case {
    const char* Name;
    std::wstring Text;
    TAdvSearchOptions O;
    std::string Want;
    int Count;
    std::string RowList;
  };
  auto with = [](TAdvSearchOptions o, auto f) {
    f(o);
    return o;
  };
  const Case cases[] = {
      {"every a", L"aaa", Req(L"a", L"b"), "bbb", 3, ""},
      {"preserve case", L"Foo FOO foo", with(Req(L"foo", L"bar"), [](auto& o) { o.bReplacePreserveCase = true; }),
       "Bar BAR bar", 3, ""},
      {"preserve case matches without case even with match case",
       L"Foo FOO foo", with(Req(L"foo", L"bar"), [](auto& o) { o.bReplacePreserveCase = o.bCase = true; }),
       "Bar BAR bar", 3, ""},
      {"match case", L"Foo FOO foo", with(Req(L"foo", L"bar"), [](auto& o) { o.bCase = true; }), "Foo FOO bar", 1, ""},
      {"a line break in an LF text", L"a\nb a\nb", Req(L"a\r\nb", L"x\r\ny"), "x/y x/y", 2, ""},
      {"a replacement with a line break adds rows", L"x x", Req(L"x", L"1\r\n2"), "1/2 1/2", 2, "+1|2|"},
      {"line breaks taken out", L"a\nb\nc\nd", Req(L"\r\n", L""), "abcd", 3, "-1|2|3|"},
      {"a pattern match right after another", L"aaa", with(Req(L"a", L"-"), [](auto& o) { o.bRegular = true; }),
       "---", 3, ""},
      {"pattern groups", L"k=v; a=b", with(Req(L"(\\w)=(\\w)", L"$2=$1"), [](auto& o) { o.bRegular = true; }),
       "v=k; b=a", 2, ""},
      {"pattern replacement escapes", L"a,b", with(Req(L",", L"\\n"), [](auto& o) { o.bRegular = true; }), "a/b", 1,
       "+1|"},
      {"a pattern adding and removing lines in one run",
       L"a;b\n\nc;d", with(Req(L"\\n\\n|;", L"\\n"), [](auto& o) { o.bRegular = true; }), "a/b/c/d", 3,
       "+1|-2|+3|"},
      {"whole words", L"foo foo_bar foo.bar", with(Req(L"foo", L"X"), [](auto& o) { o.bMatchWord = true; }),
       "X foo_bar X.bar", 2, ""},
      {"a rejected candidate gives up one character", L"xa.a.a",
       with(Req(L"a.a", L"X"), [](auto& o) { o.bMatchWord = true; }), "xa.X", 1, ""},
      {"tag names stay", L"<div class", with(Req(L"div", L"p"), [](auto& o) { o.bSkipTags = true; }), "<div class", 0, ""},
      {"attributes go", L"<div class", with(Req(L"class", L"id"), [](auto& o) { o.bSkipTags = true; }), "<div id", 1, ""},
      {"nothing to find", L"abc", Req(L"", L"x"), "abc", 0, ""},
      {"an empty text", L"", with(Req(L"a", L"b"), [](auto& o) { o.bRegular = true; }), "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun r = Replace(c.Text, c.O);
    EXPECT_EQ(Narrow(r.Out.NewText), c.Want);
    EXPECT_EQ(r.Out.Count, c.Count);
    EXPECT_EQ(static_cast<int>(r.Rows.size()), c.Count) << "a row per replacement";
    EXPECT_EQ(Narrow(r.Out.RowList), c.RowList);
  }
}

TEST(ReplaceAllText, RecordsRowsAndAStartOffset) {
  TRun r = Replace(L"..ab..ab", Req(L"ab", L"xyz"));
  EXPECT_EQ(Narrow(r.Out.ZipText), "ab^xyz^3^3#ab^xyz^7^8#");
  ASSERT_EQ(r.Rows.size(), 2u);
  // The row shows the line as it reads after the replacement, the replacement highlighted.
  EXPECT_EQ(Narrow(r.Rows[1].sText), "..xyz..xyz");
  EXPECT_EQ(r.Rows[1].posx, 7);
  EXPECT_EQ(r.Rows[1].len, 3);
  EXPECT_EQ(r.Rows[1].slen, 2);
  EXPECT_TRUE(r.Rows[1].bReplace);
  // Rows on later lines count the lines of the new text.
  r = Replace(L"a\nb a\nb", Req(L"a", L"1\r\n2"));
  ASSERT_EQ(r.Rows.size(), 2u);
  EXPECT_EQ(r.Rows[1].line, 2);
  EXPECT_EQ(r.Rows[1].posx, 2);
  // The shown line holds the whole replacement, its line break too.
  EXPECT_EQ(Narrow(r.Rows[1].sText), "b 1/2");
  EXPECT_EQ(r.Out.ChangedLines, (std::vector<int>{0, 1, 2, 3}));
  // From an offset on: the text before it stays.
  r = Replace(L"aXaXa", Req(L"a", L"b"), 2);
  EXPECT_EQ(Narrow(r.Out.NewText), "aXbXb");
  // A bad pattern raises; a long line's row is cut as a found row is.
  TAdvSearchOptions bad = Req(L"(", L"x");
  bad.bRegular = true;
  EXPECT_THROW(Replace(L"abc", bad), ERegularExpressionError);
  std::wstring longLine(300, L'.');
  longLine[200] = L'q';
  r = Replace(longLine, Req(L"q", L"QQ"));
  ASSERT_EQ(r.Rows.size(), 1u);
  EXPECT_EQ(Narrow(r.Rows[0].sText.substr(r.Rows[0].posx - r.Rows[0].textoffset, 2)), "QQ");
  EXPECT_EQ(r.Rows[0].sText.substr(0, 3), L"...");
}

// ---- The editor takes the outcome in -------------------------------------------------------------

std::vector<std::pair<int, bool>> History(TQvMemo& m) {
  std::vector<std::pair<int, bool>> out;
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
    TAttributeRef a = m.GetLines()->GetLineAttribute(r);
    out.emplace_back(a->ChangeHistory, a->GetChangeSaved());
  }
  return out;
}

// Replaces in the editor as the worker does: the record started, the text replaced from a
// copy, the outcome applied at once. False when nothing was replaced.
bool ReplaceInMemo(TQvMemo& m, const TAdvSearchOptions& o) {
  std::unique_ptr<TReplaceAllUndo> undo = m.NewReplaceAllUndo();
  const TRun r = Replace(m.WholeTextLF(), o);
  if (r.Out.Count == 0) return false;
  std::vector<TQvMemo::TReplaceAllRowChange> changes;
  for (const TRowChange& c : r.Out.RowChanges) changes.push_back({c.Insert, c.Line});
  m.ApplyReplaceAll(std::move(undo), r.Out.NewText, r.Out.ZipText, r.Out.RowList, changes, r.Out.ChangedLines,
                    m.GetCurX(), m.GetCurY(), -1, -1, -1, -1);
  return true;
}

// A plain reference for the plain methods: every non-overlapping occurrence, left to right.
std::wstring Reference(const std::wstring& text, const std::wstring& find, const std::wstring& repl) {
  std::wstring out;
  size_t prev = 0;
  for (size_t at = text.find(find); at != std::wstring::npos; at = text.find(find, prev)) {
    out.append(text, prev, at - prev);
    out += repl;
    prev = at + find.size();
  }
  return out + text.substr(prev);
}

TEST(ReplaceAllInEditor, RandomDocumentsUndoAndRedoExactly) {
  std::mt19937 rng(7);
  const std::wstring alphabet = L"ab\n";
  const std::vector<std::wstring> pieces = {L"a", L"b", L"\n", L"ab", L"a\n", L"\nb", L"\n\n", L""};
  for (int round = 0; round < 120; ++round) {
    std::wstring text;
    const int n = 1 + static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) text += alphabet[rng() % alphabet.size()];
    auto m = NewMemo(text);
    // Distinct histories and saved flags, so a line that takes another's shows.
    for (int r = 0; r < m->GetLines()->GetCount(); ++r) {
      TAttributeRef a = m->GetLines()->GetLineAttribute(r);
      a->ChangeHistory = 3 + r;
      a->SetChangeSaved(r % 3 == 0);
    }
    const std::wstring before = m->WholeTextLF();
    const auto beforeHistory = History(*m);
    TAdvSearchOptions o;
    std::wstring want;
    if (round % 3 == 2) {
      // A pattern whose matches add lines at one place and remove them at another.
      o = Req(L"\\n\\n|a", L"\\n");
      o.bRegular = o.bCase = true;
      std::wstring t = before;
      want.clear();
      for (size_t i = 0; i < t.size();) {
        if (t.compare(i, 2, L"\n\n") == 0) {
          want += L'\n';
          i += 2;
        } else if (t[i] == L'a') {
          want += L'\n';
          ++i;
        } else {
          want += t[i++];
        }
      }
    } else {
      std::wstring find = pieces[rng() % (pieces.size() - 1)];
      const std::wstring repl = pieces[rng() % pieces.size()];
      o = Req(find, repl);
      o.bCase = true;
      want = Reference(before, find, repl);
    }
    SCOPED_TRACE(testing::Message() << "round " << round << " text " << Narrow(before) << " find "
                                    << Narrow(o.sFind) << " repl " << Narrow(o.sReplace));
    if (!ReplaceInMemo(*m, o)) {
      EXPECT_EQ(want, before);
      continue;
    }
    ASSERT_EQ(Narrow(m->WholeTextLF()), Narrow(want));
    ASSERT_EQ(m->GetLines()->GetCount(), static_cast<int>(std::count(want.begin(), want.end(), L'\n')) + 1);
    ASSERT_EQ(m->GetUndoList()->GetCount(), 1) << "one undo step";
    EXPECT_TRUE(m->GetModified());
    const auto afterHistory = History(*m);
    m->Undo();
    EXPECT_EQ(Narrow(m->WholeTextLF()), Narrow(before)) << "undo";
    EXPECT_EQ(History(*m), beforeHistory) << "undo puts every line's flags back";
    m->Redo();
    EXPECT_EQ(Narrow(m->WholeTextLF()), Narrow(want)) << "redo";
    EXPECT_EQ(History(*m), afterHistory) << "redo";
  }
}

TEST(ReplaceAllInEditor, EditsAreRefusedWhileARunHoldsTheDocument) {
  auto m = NewMemo(L"abc");
  m->BeginReplaceAllRun();
  EXPECT_TRUE(m->GetReadOnly());
  m->SetCaretFields(0, 0);
  m->InsertText(L"typed");
  EXPECT_EQ(Narrow(m->WholeTextLF()), "abc") << "typing during the run is refused";
  m->EndReplaceAllRun();
  EXPECT_FALSE(m->GetReadOnly());
  // A document that was read-only before stays so.
  m->SetReadOnly(true);
  m->BeginReplaceAllRun();
  m->EndReplaceAllRun();
  EXPECT_TRUE(m->GetReadOnly());
  m->EndReplaceAllRun();  // one end too many changes nothing
  EXPECT_TRUE(m->GetReadOnly());
}

}  // namespace
