// Replace all: the new text, its rows and records over the three methods, and the editor taking
// the outcome in as one undo step that gives back the exact text and every line's change flags.
#include "search/ReplaceAllText.h"
#include "search/AdvSearchText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <random>
#include <regex>
#include <tuple>

#include "TestSupport.h"
#include "common/QvUniUtils.h"
#include "memo/store/FreshPages.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/QvMemoTestPeer.h"
#include "memo/undo/QvMemoUndoDocument.h"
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

// What row K of Rows shows, and the column of its first character.
std::wstring Shown(const std::vector<TAdvSearchItem>& Rows, size_t K, int* Offset = nullptr) {
  int offset = 0;
  std::wstring text = ShownRowText(Rows, K, offset);
  if (Offset) *Offset = offset;
  return text;
}

TRun Replace(const std::wstring& text, const TAdvSearchOptions& o, int start = 0) {
  TReplaceAllInput in;
  in.Options = o;
  in.File = L"doc";
  in.StartOffset = start;
  TPerlRegEx re;
  TRun r;
  ReplaceAllText(text, in, re, [&](TAdvSearchItem&& i) { r.Rows.push_back(std::move(i)); }, r.Out);
  // The same run over a copy given up (written over in place where the rules allow, as the
  // worker runs it) has the same outcome, row for row.
  TRun again;
  std::wstring copy = text;
  ReplaceAllText(std::move(copy), in, re, [&](TAdvSearchItem&& i) { again.Rows.push_back(std::move(i)); },
                 again.Out);
  EXPECT_EQ(again.Out.NewText, r.Out.NewText);
  EXPECT_EQ(again.Out.ZipText, r.Out.ZipText);
  EXPECT_EQ(again.Out.RowList, r.Out.RowList);
  EXPECT_EQ(again.Out.ChangedLines, r.Out.ChangedLines);
  EXPECT_EQ(again.Out.Count, r.Out.Count);
  EXPECT_EQ(again.Rows.size(), r.Rows.size());
  for (size_t k = 0; k < std::min(again.Rows.size(), r.Rows.size()); ++k) {
    const TAdvSearchItem &a = again.Rows[k], &b = r.Rows[k];
    int offsetA = 0, offsetB = 0;
    EXPECT_TRUE(Shown(again.Rows, k, &offsetA) == Shown(r.Rows, k, &offsetB) && offsetA == offsetB &&
                a.line == b.line && a.posx == b.posx && a.wsMatch == b.wsMatch && a.len == b.len && a.slen == b.slen)
        << "row " << k;
  }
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
      {"a CR LF find in a text with CR LF keeps its CR", L"a\r\nb a\nb", Req(L"a\r\nb", L"x"), "x a/b", 1, "-1|"},
      {"lone CRs make no CR LF text", L"a\rb a\nb\r", Req(L"a\r\nb", L"x"), "a\rb x\r", 1, "-1|"},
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
  EXPECT_EQ(Narrow(Shown(r.Rows, 0)), "..xyz..ab");
  EXPECT_EQ(Narrow(Shown(r.Rows, 1)), "..xyz..xyz");
  EXPECT_EQ(Narrow(r.Rows[0].wsMatch) + Narrow(r.Rows[1].wsMatch), "abab");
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
  EXPECT_EQ(Narrow(Shown(r.Rows, 1)), "b 1/2");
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
  int offset = 0;
  const std::wstring shown = Shown(r.Rows, 0, &offset);
  EXPECT_EQ(Narrow(shown.substr(static_cast<size_t>(r.Rows[0].posx - offset), 2)), "QQ");
  EXPECT_EQ(shown.substr(0, 3), L"...");
}

// A run that records straight into the undo step (as the worker does) keeps the records the
// text form would hold, builds no text of them, and the editor applied from it undoes and redoes
// exactly: plain, case-preserving (a few text pairs), patterns whose every match has texts of its
// own (more pairs than the step remembers, then the same again), and line breaks added and taken.
TEST(ReplaceAllText, RecordsStraightIntoTheUndoStepEqualTheTextForm) {
  auto with = [](TAdvSearchOptions o, auto f) {
    f(o);
    return o;
  };
  std::wstring swaps;
  for (int i = 0; i < 40; ++i) swaps += std::wstring(1, wchar_t(L'a' + i % 13)) + wchar_t(L'a' + i * 7 % 11) + L" ";
  const struct {
    const char* Name;
    std::wstring Text;
    TAdvSearchOptions O;
  } cases[] = {
      {"plain", L"..ab..ab\nab", Req(L"ab", L"xyz")},
      {"preserve case", L"Foo FOO foo fOO\nfoo Foo",
       with(Req(L"foo", L"bar"), [](auto& o) { o.bReplacePreserveCase = true; })},
      {"every match its own texts", swaps + swaps,
       with(Req(L"(\\w)(\\w)", L"$2$1$1"), [](auto& o) { o.bRegular = o.bCase = true; })},
      {"lines added and taken", L"a;b\n\nc;d\n\n;",
       with(Req(L"\\n\\n|;", L"\\n"), [](auto& o) { o.bRegular = true; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun text = Replace(c.Text, c.O);
    ASSERT_GT(text.Out.Count, 0);
    auto m = NewMemo(c.Text);
    std::unique_ptr<TReplaceAllUndo> undo = m->NewReplaceAllUndo();
    TReplaceAllInput in;
    in.Options = c.O;
    in.Records = undo.get();
    TPerlRegEx re;
    TReplaceAllOutput out;
    ReplaceAllText(c.Text, in, re, [](TAdvSearchItem&&) {}, out);
    EXPECT_EQ(out.ZipText, L"");
    EXPECT_EQ(undo->GetChangeCount(), text.Out.Count);
    EXPECT_EQ(Narrow(undo->GetChangeRecords()), Narrow(text.Out.ZipText));
    EXPECT_EQ(Narrow(out.NewText), Narrow(text.Out.NewText));
    std::vector<TQvMemo::TReplaceAllRowChange> changes;
    for (const TRowChange& rc : out.RowChanges) changes.push_back({rc.Insert, rc.Line});
    m->ApplyReplaceAll(std::move(undo), out.NewText, out.ZipText, out.RowList, changes, out.ChangedLines, 0, 0, -1,
                       -1, -1, -1);
    ASSERT_EQ(Narrow(m->WholeTextLF()), Narrow(out.NewText));
    m->Undo();
    EXPECT_EQ(Narrow(m->WholeTextLF()), Narrow(c.Text)) << "undo";
    m->Redo();
    EXPECT_EQ(Narrow(m->WholeTextLF()), Narrow(out.NewText)) << "redo";
  }
}

// A record list that does not fit its text is refused before the editor changes.
TEST(ReplaceAllInEditor, ADamagedRecordListLeavesTheDocumentAsItWas) {
  auto m = NewMemo(L"one two");
  const TRun r = Replace(L"one two", Req(L"two", L"2"));
  std::wstring zip = r.Out.ZipText;
  zip.replace(zip.find(L"\x04" L"5\x04"), 3, L"\x04" L"6\x04");  // the new position no longer follows
  EXPECT_THROW(m->ApplyReplaceAll(m->NewReplaceAllUndo(), r.Out.NewText, zip, r.Out.RowList, {}, r.Out.ChangedLines,
                                  0, 0, -1, -1, -1, -1),
               Exception);
  EXPECT_EQ(Narrow(m->WholeTextLF()), "one two");
  EXPECT_EQ(m->GetUndoList()->GetCount(), 0);
}

// A long line with matches near its start, around the place a row starts to be cut, far into
// it and many close together: each row (its line's text shared with the rows beside it) shows
// what the whole line would, as it reads after that replacement, for short and long replacements.
TEST(ReplaceAllText, RowsOfALongLineShowWhatTheWholeLineWould) {
  std::wstring text(20000, L'x');
  std::vector<size_t> at = {5, 100, 4000, 4097, 4180, 9000};
  // More rows on the line than share one text: some a few characters apart, some side by side.
  for (size_t p = 12000; p < 12120; p += 3) at.push_back(p);
  for (size_t p = 12500; p < 12510; ++p) at.push_back(p);
  at.insert(at.end(), {15000, 19990});
  for (size_t p : at) text[p] = L'q';
  text += L"\nxq";
  for (const std::wstring& repl : {std::wstring(L"QQ"), std::wstring(5000, L'R'), std::wstring()}) {
    SCOPED_TRACE(repl.size());
    const TRun r = Replace(text, Req(L"q", repl));
    ASSERT_EQ(r.Rows.size(), at.size() + 1);
    for (size_t i = 0; i < at.size(); ++i) {
      SCOPED_TRACE(at[i]);
      // The line as it reads after this replacement: the ones before it made, those after not yet.
      const size_t posx = at[i] + i * repl.size() - i;
      const std::wstring line = r.Out.NewText.substr(0, posx) + repl + text.substr(at[i] + 1, 20000 - at[i] - 1);
      int offset = -1;
      const std::wstring want = ShownLine(line, static_cast<int>(posx), offset);
      EXPECT_EQ(r.Rows[i].posx, static_cast<int>(posx));
      int shownOffset = -2;
      EXPECT_EQ(Shown(r.Rows, i, &shownOffset), want);
      EXPECT_EQ(shownOffset, offset);
    }
    int offset = -1;
    EXPECT_EQ(Shown(r.Rows, r.Rows.size() - 1), ShownLine(L"x" + repl, 1, offset)) << "the next line's row";
  }
}

// Rows share their path and write their shown lines into pieces of text that are used again
// once no row holds them. Rows kept after the run (every 97th, the rest let go at once, so the
// pieces around them are reused meanwhile) still read their own lines, copies too, and every row
// names the file.
TEST(ReplaceAllText, RowsKeptAfterTheRunReadTheirOwnLines) {
  std::wstring text;
  for (int i = 0; i < 30000; ++i) text += L"line " + std::to_wstring(i) + L" a\n";
  TReplaceAllInput in;
  in.Options = Req(L"a", L"bb");
  in.File = L"C:\\some folder\\a document with a long name.txt";
  TPerlRegEx re;
  TReplaceAllOutput out;
  std::vector<TAdvSearchItem> kept, copies;
  int n = 0;
  ReplaceAllText(text, in, re, [&](TAdvSearchItem&& i) {
    if (n++ % 97 == 0) {
      copies.push_back(i);
      kept.push_back(std::move(i));
    }
  }, out);
  ASSERT_EQ(out.Count, 30000);
  ASSERT_EQ(kept.size(), 310u);
  for (const std::vector<TAdvSearchItem>* rows : {&kept, &copies})
    for (size_t k = 0; k < rows->size(); ++k) {
      const TAdvSearchItem& r = (*rows)[k];
      SCOPED_TRACE(r.line);
      int offset = -1;
      const std::wstring shown = Shown(*rows, k, &offset);
      EXPECT_EQ(shown, L"line " + std::to_wstring(r.line) + L" bb");
      EXPECT_EQ(r.sFile, in.File);
      EXPECT_EQ(r.posx - offset, static_cast<int>(shown.size()) - 2);
    }
}

// The plain methods find what WFindText finds, left to right without overlaps: random texts
// over a few letters (the find text's first letter often, its whole rarely, and at the very
// end; found ones straddling every place a scan of eight characters at a time can cut), with
// and without case, the replacement (of any length up to a dozen) put where each occurrence was.
TEST(ReplaceAllText, PlainMethodsFindWhatWFindTextFinds) {
  std::mt19937 rng(42);
  const std::wstring letters = L"abAB\u00e4\u00c4\n ";
  for (int round = 0; round < 300; ++round) {
    std::wstring text, find;
    const int len = static_cast<int>(rng() % 200);
    for (int i = 0; i < len; ++i) text += letters[rng() % letters.size()];
    // Now and then longer than the eight characters read at a time.
    const int flen = 1 + static_cast<int>(rng() % (round % 4 ? 3 : 11));
    for (int i = 0; i < flen; ++i) find += letters[rng() % 6];
    if (rng() % 3 == 0) text += find;
    // Replacements shorter, as long as and longer than the find text: the new text then lags
    // behind the old one where it is written over it by every distance.
    const std::wstring repl(rng() % 13, L"<>"[round % 2]);
    TAdvSearchOptions o = Req(find, repl);
    o.bCase = rng() % 2 == 0;
    SCOPED_TRACE(Narrow(text) + " | " + Narrow(find) + " | " + Narrow(repl) + (o.bCase ? " case" : " no case"));
    std::wstring want;
    int count = 0;
    size_t prev = 0;
    for (int at = WFindText(find, text, 1, 0, !o.bCase); at > 0;
         at = WFindText(find, text, static_cast<int>(prev) + 1, 0, !o.bCase)) {
      want.append(text, prev, static_cast<size_t>(at - 1) - prev);
      want += repl;
      prev = static_cast<size_t>(at - 1) + find.size();
      ++count;
      if (prev >= text.size()) break;
    }
    want += text.substr(prev);
    const TRun r = Replace(text, o);
    EXPECT_EQ(r.Out.Count, count);
    EXPECT_EQ(r.Out.NewText, want);
  }
}

// A text of many megabytes, whose occurrences are counted in parts side by side before the run,
// replaces as one run from its start: found texts straddling a place where a part ends, and
// texts overlapping themselves there (which a part starting inside them counts once more), come
// out as the run finds them left to right.
TEST(ReplaceAllText, ALargeTextReplacesAcrossEveryPlaceItsCountIsCut) {
  constexpr size_t kCut = size_t(1) << 22;  // the parts' length
  struct Case {
    const char* Name;
    std::wstring Find, Repl, Put;  // Put goes in at Before characters before each cut
    size_t Before;
    std::wstring Want;  // what the run makes of Put
    int Count;          // its replacements
  };
  const Case cases[] = {
      {"found text across the cut", L"ab", L"X", L"ab", 1, L"X", 1},
      {"found text ending at the cut", L"ab", L"X", L"ab", 2, L"X", 1},
      {"a self-overlapping find across the cut", L"aa", L"X", L"aaa", 1, L"Xa", 1},
      {"a longer replacement across the cut", L"ab", L"XYZ", L"abab", 3, L"XYZXYZ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::wstring text(3 * kCut + 100, L'.');
    std::wstring want = text;
    for (size_t k = 3; k >= 1; --k) {
      text.replace(k * kCut - c.Before, c.Put.size(), c.Put);
      want.replace(k * kCut - c.Before, c.Put.size(), c.Want);
    }
    const TRun r = Replace(text, Req(c.Find, c.Repl));
    EXPECT_EQ(r.Out.Count, 3 * c.Count);
    EXPECT_TRUE(r.Out.NewText == want);
  }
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

// A few replacements in a larger document go into the rows they touch: the text, every line's
// flags and marks, the longest-line estimate and undo and redo come out as when every row is
// filled from the new text (a delimited file, whose rows are always filled so).
TEST(ReplaceAllInEditor, AFewReplacementsGoIntoTheirRowsAsTheWholeTextWould) {
  std::wstring text;
  for (int i = 0; i < 40; ++i) text += (i ? L"\r\n" : L"") + std::to_wstring(i) + (i % 9 == 4 ? L" \x3b1\x3b2 key" : L" row");
  for (const wchar_t* file : {L"doc.txt", L"doc.csv"}) {
    SCOPED_TRACE(testing::Message() << Narrow(file));
    auto m = NewMemo(text);
    m->GetLines()->SetFileName(file);
    for (int r = 0; r < m->GetLines()->GetCount(); ++r) {
      TAttributeRef a = m->GetLines()->GetLineAttribute(r);
      a->ChangeHistory = 1 + r % 4;
      a->SetChangeSaved(r % 3 == 0);
    }
    m->GetLines()->GetLineAttribute(13)->Bookmark = 3;
    m->GetLines()->GetLineAttribute(22)->Bookmark = 5;
    const std::wstring before = m->WholeTextLF();
    const auto beforeFlags = History(*m);
    TAdvSearchOptions o = Req(L"key", std::wstring(300, L'k'));
    o.bCase = true;
    ASSERT_TRUE(ReplaceInMemo(*m, o));
    const std::wstring want = Reference(before, L"key", o.sReplace);
    ASSERT_EQ(Narrow(m->WholeTextLF()), Narrow(want));
    const auto afterFlags = History(*m);
    for (int r = 0; r < 40; ++r) {
      if (r % 9 == 4)
        EXPECT_FALSE(afterFlags[r].second) << "row " << r << " is changed";
      else
        EXPECT_EQ(afterFlags[r], beforeFlags[r]) << "row " << r << " keeps its flags";
    }
    EXPECT_EQ(m->GetLines()->GetLineAttribute(13)->Bookmark, 3);
    EXPECT_EQ(m->GetLines()->GetLineAttribute(22)->Bookmark, 5);
    EXPECT_GE(m->GetMaxLength(), 300) << "the longest-line estimate follows the longer rows";
    m->Undo();
    EXPECT_EQ(Narrow(m->WholeTextLF()), Narrow(before));
    EXPECT_EQ(History(*m), beforeFlags);
    m->Redo();
    EXPECT_EQ(Narrow(m->WholeTextLF()), Narrow(want));
    EXPECT_EQ(History(*m), afterFlags);
    EXPECT_EQ(m->GetLines()->GetLineAttribute(22)->Bookmark, 5);
  }
}

// A replace all that changes every line steps each line's change flags once, as marking the
// lines one by one would, whether a line keeps them in its row's slot or in an attribute of its
// own; undo gives every line its flags back. Under word wrap the continuation rows keep theirs.
TEST(ReplaceAllInEditor, EveryLineChangedStepsEachLinesFlagsOnce) {
  struct TCase {
    const char* Name;
    int OwnEvery;  // every n-th row gets an attribute of its own with a history and saved flag (0: none)
    bool WordWrap;
  };
  const TCase cases[] = {{"slots only", 0, false}, {"some own attributes", 3, false}, {"word wrap", 4, true}};
  std::wstring text;
  for (int i = 0; i < 300; ++i) text += (i ? L"\n" : L"") + std::wstring(i % 7 == 0 ? 70 : 5, L'x') + L" the end";
  // The undo record keeps a line's history and saved flag; the changed flag follows from them.
  auto flags = [](TQvMemo& m, bool Changed = true) {
    std::vector<std::tuple<int, bool, bool>> out;
    for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
      const TAttribute& a = m.GetLines()->ReadLineAttribute(r);
      out.emplace_back(a.ChangeHistory, Changed && a.GetChanged(), a.GetChangeSaved());
    }
    return out;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    memotest::TMemoOnForm docs[2] = {memotest::NewMemoOnForm(text), memotest::NewMemoOnForm(text)};
    for (memotest::TMemoOnForm& d : docs) {
      TQvMemo& m = *d.Memo;
      if (c.WordWrap) {
        m.SetWrapAtColumn(true);
        m.SetWrapAtColumnValue(20);
        m.SetWordWrap(true);
      }
      for (int r = 0; c.OwnEvery && r < m.GetLines()->GetCount(); r += c.OwnEvery) {
        TAttributeRef a = m.GetLines()->GetLineAttribute(r);
        a->ChangeHistory = 2 + r % 5;
        a->SetChangeSaved(r % 2 == 0);
      }
    }
    TQvMemo& m = *docs[0].Memo;
    TQvMemo& twin = *docs[1].Memo;
    ASSERT_EQ(m.GetLines()->GetCount() > 300, c.WordWrap);
    const auto before = flags(m, false);
    TAdvSearchOptions o = Req(L"the", L"THE");
    o.bCase = true;
    ASSERT_TRUE(ReplaceInMemo(m, o));
    // The twin's lines marked one by one, each at its first row.
    for (int r = 0; r < twin.GetLines()->GetCount(); ++r)
      if (!twin.GetLines()->ReadLineAttribute(r).GetWrapped()) twin.ChangeLineHistory(r);
    ASSERT_EQ(m.GetLines()->GetCount(), twin.GetLines()->GetCount());
    const auto after = flags(twin);
    EXPECT_EQ(flags(m), after);
    m.Undo();
    EXPECT_EQ(flags(m, false), before);
    m.Redo();
    EXPECT_EQ(flags(m), after);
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

// ---- Random replaces against a reference of every line's flags --------------------------------

// The flags of each line (its first row; continuation rows of a wrapped line carry none).
std::vector<std::pair<int, bool>> LineHistory(TQvMemo& m) {
  std::vector<std::pair<int, bool>> out;
  TQvMemoStrings& lines = *m.GetLines();
  for (int r = 0; r < lines.GetCount(); ++r) {
    TAttributeRef a = lines.GetLineAttribute(r);
    if (!a->GetWrapped()) out.emplace_back(a->ChangeHistory, a->GetChangeSaved());
  }
  return out;
}

// A plain reference of one replace all: the new text, and for every line of the new text the
// old line it is (-1 for a line a replacement touched, which is flagged as changed).
struct TReference {
  std::wstring Text;
  std::vector<int> OldLine;
};

TReference ReferenceOf(const std::wstring& text, const std::wstring& find, const std::wstring& repl, bool matchCase,
                       size_t start) {
  auto fold = [&](std::wstring s) {
    if (!matchCase)
      for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
    return s;
  };
  const std::wstring ft = fold(text), ff = fold(find);
  const int r = static_cast<int>(std::count(repl.begin(), repl.end(), L'\n'));
  const int c = static_cast<int>(std::count(find.begin(), find.end(), L'\n'));
  TReference ref;
  std::vector<bool> touched;  // per new line
  int oldLine = 0;            // old line of the text copied so far
  auto copyLines = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      ref.Text += text[i];
      if (text[i] == L'\n') {
        ++oldLine;
        ref.OldLine.push_back(oldLine);
        touched.push_back(false);
      }
    }
  };
  ref.OldLine.push_back(0);
  touched.push_back(false);
  size_t prev = 0;
  for (size_t at = ft.find(ff, start); !ff.empty() && at != std::wstring::npos; at = ft.find(ff, prev)) {
    copyLines(prev, at);
    touched.back() = true;
    ref.Text += repl;
    for (int i = 0; i < r; ++i) {
      ref.OldLine.push_back(-1);
      touched.push_back(true);
    }
    oldLine += c;
    prev = at + find.size();
  }
  copyLines(prev, text.size());
  for (size_t i = 0; i < touched.size(); ++i)
    if (touched[i]) ref.OldLine[i] = -1;
  return ref;
}

// Random documents with long lines (wrapped over several rows on half the rounds) and random
// plain replaces that add, remove and keep lines, from the start or from an offset, with and
// without case: the new text is the reference's, every line no replacement touched keeps its
// own flags (a line that took another's would show), the touched ones are flagged changed;
// undo gives back the text and every line's flags, redo the result, and a second undo the
// text again.
TEST(ReplaceAllInEditor, RandomReplacesKeepEveryUntouchedLinesFlagsAlsoUnderWordWrap) {
  std::mt19937 rng(11);
  const std::wstring alphabet = L"aAb \n";
  const std::vector<std::wstring> finds = {L"a", L"ab", L"a\r\n", L"\r\nb", L"\r\n", L"\r\n\r\n", L"b a", L"A"};
  const std::vector<std::wstring> repls = {L"", L"x", L"\r\n", L"1\r\n2\r\n", L"yy", L"\r\n\r\n\r\n"};
  for (int round = 0; round < 160; ++round) {
    std::wstring text;
    const int n = 1 + static_cast<int>(rng() % 120);
    for (int i = 0; i < n; ++i) text += alphabet[rng() % alphabet.size()];
    auto f = memotest::NewMemoOnForm(text, 400, 320);
    TQvMemo& m = *f.Memo;
    const bool wrap = round % 2 == 1;
    if (wrap) {
      m.SetWrapAtColumn(true);
      m.SetWrapAtColumnValue(7);
      m.SetWordWrap(true);
    }
    for (int r = 0, line = 0; r < m.GetLines()->GetCount(); ++r) {
      TAttributeRef a = m.GetLines()->GetLineAttribute(r);
      if (a->GetWrapped()) continue;
      a->ChangeHistory = 5 + line;
      a->SetChangeSaved(line % 2 == 0);
      ++line;
    }
    const std::wstring before = m.WholeTextLF();
    const auto beforeFlags = LineHistory(m);
    ASSERT_EQ(beforeFlags.size(), static_cast<size_t>(std::count(before.begin(), before.end(), L'\n') + 1));
    TAdvSearchOptions o = Req(finds[rng() % finds.size()], repls[rng() % repls.size()]);
    o.bCase = rng() % 2;
    const size_t start = rng() % 3 == 0 ? rng() % (before.size() + 1) : 0;
    // The find and replace texts with CR LF meet an LF text: both are taken with LF.
    auto lf = [](std::wstring s) {
      s.erase(std::remove(s.begin(), s.end(), L'\r'), s.end());
      return s;
    };
    const TReference ref = ReferenceOf(before, lf(o.sFind), lf(o.sReplace), o.bCase, start);
    SCOPED_TRACE(testing::Message() << "round " << round << (wrap ? " wrapped" : "") << " text " << Narrow(before)
                                    << " find " << Narrow(o.sFind) << " repl " << Narrow(o.sReplace)
                                    << (o.bCase ? " case" : "") << " from " << start);
    std::unique_ptr<TReplaceAllUndo> undo = m.NewReplaceAllUndo();
    const TRun run = Replace(before, o, static_cast<int>(start));
    if (run.Out.Count == 0) {
      EXPECT_EQ(Narrow(ref.Text), Narrow(before));
      continue;
    }
    std::vector<TQvMemo::TReplaceAllRowChange> changes;
    for (const TRowChange& c : run.Out.RowChanges) changes.push_back({c.Insert, c.Line});
    m.ApplyReplaceAll(std::move(undo), run.Out.NewText, run.Out.ZipText, run.Out.RowList, changes,
                      run.Out.ChangedLines, 0, 0, -1, -1, -1, -1);
    ASSERT_EQ(Narrow(m.WholeTextLF()), Narrow(ref.Text));
    const auto afterFlags = LineHistory(m);
    ASSERT_EQ(afterFlags.size(), ref.OldLine.size());
    for (size_t l = 0; l < ref.OldLine.size(); ++l) {
      if (ref.OldLine[l] >= 0) {
        EXPECT_EQ(afterFlags[l], beforeFlags[static_cast<size_t>(ref.OldLine[l])]) << "untouched line " << l;
      } else {
        EXPECT_FALSE(afterFlags[l].second) << "line " << l << " is changed, no longer saved";
      }
    }
    ASSERT_EQ(m.GetUndoList()->GetCount(), 1);
    m.Undo();
    EXPECT_EQ(Narrow(m.WholeTextLF()), Narrow(before)) << "undo";
    EXPECT_EQ(LineHistory(m), beforeFlags) << "undo puts every line's flags back";
    m.Redo();
    EXPECT_EQ(Narrow(m.WholeTextLF()), Narrow(ref.Text)) << "redo";
    EXPECT_EQ(LineHistory(m), afterFlags) << "redo";
    m.Undo();
    EXPECT_EQ(Narrow(m.WholeTextLF()), Narrow(before)) << "a second undo";
    EXPECT_EQ(LineHistory(m), beforeFlags) << "a second undo";
  }
}

// Random patterns whose matches add lines at some places and remove them at others in one
// run: the result is what a plain regular-expression replace gives, and undo and redo are
// exact, flags included.
TEST(ReplaceAllInEditor, RandomPatternsMixingAddedAndRemovedLinesUndoExactly) {
  std::mt19937 rng(5);
  const std::wstring alphabet = L"ab\n";
  const std::vector<std::wstring> alternatives = {L"\\n\\n", L"a\\n", L"\\nb", L"b+", L"a", L"\\n"};
  // Two escapes \n in a row make one line break (as \r\n does): kept apart here.
  const std::vector<std::wstring> repls = {L"", L"\\n", L"x\\ny", L"\\nz\\n", L"z"};
  auto unescape = [](std::wstring s) {
    for (size_t at = s.find(L"\\n"); at != std::wstring::npos; at = s.find(L"\\n", at)) s.replace(at, 2, L"\n");
    return s;
  };
  for (int round = 0; round < 150; ++round) {
    std::wstring text;
    const int n = 1 + static_cast<int>(rng() % 80);
    for (int i = 0; i < n; ++i) text += alphabet[rng() % alphabet.size()];
    auto m = NewMemo(text);
    for (int r = 0; r < m->GetLines()->GetCount(); ++r) {
      TAttributeRef a = m->GetLines()->GetLineAttribute(r);
      a->ChangeHistory = 2 + r;
      a->SetChangeSaved(r % 2 == 1);
    }
    // Two or three alternatives, each with its own replacement-free meaning: the whole match
    // is replaced by one text.
    std::wstring pattern;
    const int k = 2 + static_cast<int>(rng() % 2);
    for (int i = 0; i < k; ++i) pattern += (i ? L"|" : L"") + alternatives[rng() % alternatives.size()];
    TAdvSearchOptions o = Req(pattern, repls[rng() % repls.size()]);
    o.bRegular = o.bCase = true;
    const std::wstring before = m->WholeTextLF();
    const auto beforeFlags = History(*m);
    const std::wregex re(unescape(pattern));
    const std::wstring want =
        std::regex_replace(before, re, unescape(o.sReplace), std::regex_constants::format_sed);
    SCOPED_TRACE(testing::Message() << "round " << round << " text " << Narrow(before) << " pattern "
                                    << Narrow(pattern) << " repl " << Narrow(o.sReplace));
    if (!ReplaceInMemo(*m, o)) {
      EXPECT_EQ(Narrow(want), Narrow(before));
      continue;
    }
    ASSERT_EQ(Narrow(m->WholeTextLF()), Narrow(want));
    ASSERT_EQ(m->GetLines()->GetCount(), static_cast<int>(std::count(want.begin(), want.end(), L'\n')) + 1);
    const auto afterFlags = History(*m);
    m->Undo();
    EXPECT_EQ(Narrow(m->WholeTextLF()), Narrow(before)) << "undo";
    EXPECT_EQ(History(*m), beforeFlags) << "undo";
    m->Redo();
    EXPECT_EQ(Narrow(m->WholeTextLF()), Narrow(want)) << "redo";
    EXPECT_EQ(History(*m), afterFlags) << "redo";
  }
}

}  // namespace

namespace {

// The run's copy of a large document (large enough for its pages to be made ready on helper
// threads) is the document's text: rows stored narrow and wide, empty ones, every line break,
// read back row by row.
TEST(ReplaceAllText, TheCopyOfALargeDocumentIsItsText) {
  testsupport::TempDir dir;
  const std::wstring path = dir.File(L"large.txt");
  std::string bytes;
  std::mt19937 rng(7);
  const char* breaks[] = {"\r\n", "\n", "\r"};
  for (int i = 0; bytes.size() < (size_t(9) << 20); ++i) {
    switch (rng() % 5) {
      case 0: break;  // an empty row
      case 1: bytes += "\xce\xb1\xce\xb2 wide row " + std::to_string(i); break;  // Greek: stored wide
      default: bytes += "row " + std::to_string(i) + " of the document holds the word"; break;
    }
    bytes += breaks[rng() % 3];
  }
  bytes += "last";
  ASSERT_TRUE(testsupport::WriteBytes(path, bytes));
  auto m = NewMemo();
  m->GetLines()->LoadFromFile(path);
  m->LinesChanged(false, true, true);
  const int rows = m->GetLines()->GetCount();
  ASSERT_GT(rows, 100000);
  std::wstring want;
  for (int r = 0; r < rows; ++r) {
    if (r) want += L'\n';
    want += m->GetLines()->Get(r);
  }
  ASSERT_GE(want.size() * sizeof(wchar_t), kFreshPagesLeast);
  const std::wstring copy = m->WholeTextLF();
  ASSERT_EQ(copy.size(), want.size());
  EXPECT_TRUE(copy == want);
}

}  // namespace
