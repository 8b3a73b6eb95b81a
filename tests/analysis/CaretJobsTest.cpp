// The caret-context jobs: the fold block around the caret, the bracket pair around it (brackets
// in strings and comments ignored), the word under the caret highlighted within its function
// only, results dropped when the rows changed, and hostile documents.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "JobsTestSupport.h"
#include "analysis/CaretJobs.h"
#include "analysis/FoldJobs.h"
#include "platform/Streams.h"

using namespace analysis;
using jobstest::TJobEditor;

namespace {

const wchar_t* const kCFile =
    L"int count = 0;\r\n"           // 0
    L"\r\n"                         // 1
    L"int add(int a, int b)\r\n"    // 2
    L"{\r\n"                        // 3
    L"    int total = a + b;\r\n"   // 4
    L"    return total;\r\n"        // 5
    L"}\r\n"                        // 6
    L"\r\n"                         // 7
    L"int twice(int total) {\r\n"   // 8
    L"    return total * 2;\r\n"    // 9
    L"}\r\n"                        // 10
    L"\r\n"                         // 11
    L"struct Point {\r\n"           // 12
    L"    int x;\r\n"               // 13
    L"};";                          // 14

void Folds(TJobEditor& e) {
  ASSERT_TRUE(ApplyFoldData(*e.Memo, CheckFolding(*e.Link, GatherFoldInputs(*e.Memo), nullptr)));
}

TCaretInputs At(TJobEditor& e, int x, int y) {
  e.Memo->SetCursor(x, y, false);
  e.Memo->SetHasCursorMoved(true);
  return GatherCaretInputs(*e.Memo, true);
}

}  // namespace

TEST(CaretJobs, TheFoldBlockAroundTheCaret) {
  TJobEditor e(kCFile, L"Cpp.syx");
  Folds(e);
  const struct {
    int Row;
    int Start, End;
  } cases[] = {{4, 2, 6}, {2, 2, 6}, {6, 2, 6}, {7, -1, -1}, {9, 8, 10}, {13, 12, 14}, {0, -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Row);
    const TCaretInputs in = At(e, 0, c.Row);
    ApplyFoldRange(*e.Memo, CheckFoldRange(*e.Link, in, nullptr));
    EXPECT_EQ(c.Start, e.Memo->GetCurFoldStart());
    EXPECT_EQ(c.End, e.Memo->GetCurFoldEnd());
    EXPECT_EQ(c.Row, e.Memo->GetOldFoldLine());
  }
  // The same caret row again: nothing to do, until a fold pass hands over new folds.
  EXPECT_FALSE(CheckFoldRange(*e.Link, At(e, 0, 0), nullptr).Ran);
  Folds(e);
  EXPECT_TRUE(CheckFoldRange(*e.Link, At(e, 0, 0), nullptr).Ran);
}

TEST(CaretJobs, TheBracketPairAroundTheCaret) {
  const wchar_t* const text =
      L"int f(int a) {\r\n"            // 0
      L"  g(\"(\", a[1]); // )\r\n"    // 1
      L"}\r\n"                         // 2
      L"h(1, (2)\r\n"                  // 3
      L"/* { */ k(')');";              // 4
  const struct {
    const char* Name;
    int X, Y;
    int LX, LY, RX, RY;  // 1-based columns just after each bracket; -1: none
  } cases[] = {
      {"before an opener", 5, 0, 6, 0, 12, 0},
      {"after a closer", 12, 0, 6, 0, 12, 0},
      {"inside, a bracket in a string and one in a comment", 9, 1, 4, 1, 14, 1},
      {"before the closing brace, over a row passed whole", 0, 2, 14, 0, 1, 2},
      {"inside a square pair", 11, 1, 11, 1, 13, 1},
      {"an unbalanced opener", 2, 3, -1, -1, -1, -1},
      {"inside the inner pair of an unbalanced row", 6, 3, 6, 3, 8, 3},
      {"brackets in a comment and a character", 11, 4, 10, 4, 14, 4},
  };
  TJobEditor e(text, L"Cpp.syx");
  TCaretJobState state;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    state.LeftX = state.LeftY = state.RightX = state.RightY = -3;  // each case hands over
    const TBraceResult r = CheckMatchingBraces(*e.Link, At(e, c.X, c.Y), state, nullptr);
    ASSERT_TRUE(r.Ran);
    EXPECT_EQ((std::vector<int>{c.LX, c.LY, c.RX, c.RY}), (std::vector<int>{r.LeftX, r.LeftY, r.RightX, r.RightY}));
    ASSERT_TRUE(ApplyMatchingBraces(*e.Memo, r, state));
  }
}

// Rows the tokenizer met without giving them an attribute keep their brackets in the row
// table; the scan passes such a row in one step by those, so it must find them there.
TEST(CaretJobs, BracketsOfRowsWithoutAnAttributeCount) {
  const std::string text =
      "int x;\r\n"        // 0
      "f(a,\r\n"          // 1
      "  g[b],\r\n"       // 2
      "  c);\r\n"         // 3
      "int y;";           // 4
  const struct {
    const char* Name;
    int X, Y;
    int LX, LY, RX, RY;
  } cases[] = {
      {"the opener two rows up", 3, 3, 2, 1, 4, 3},
      {"the closer two rows down", 2, 1, 2, 1, 4, 3},
      {"between the rows", 0, 2, 2, 1, 4, 3},
  };
  // Loaded as a file is: the rows get no attribute of their own.
  TJobEditor e(L"", L"Cpp.syx");
  TMemoryStream in;
  in.Write(text.data(), static_cast<int64_t>(text.size()));
  in.Seek(0, soBeginning);
  e.Memo->GetLines()->SetCodePage(1252);
  e.Memo->GetLines()->LoadFromFile(L"", true, &in);
  e.Restyle();
  for (int row : {1, 2, 3}) ASSERT_EQ(nullptr, e.Memo->GetLines()->PeekLineAttribute(row)) << row;
  TCaretJobState state;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    state.LeftX = state.LeftY = state.RightX = state.RightY = -3;
    e.Memo->SetCursor(c.X, c.Y, false);
    e.Memo->SetHasCursorMoved(true);
    const TBraceResult r = CheckMatchingBraces(*e.Link, GatherCaretInputs(*e.Memo, true), state, nullptr);
    ASSERT_TRUE(r.Ran);
    EXPECT_EQ((std::vector<int>{c.LX, c.LY, c.RX, c.RY}), (std::vector<int>{r.LeftX, r.LeftY, r.RightX, r.RightY}));
  }
}

// A document without a syntax has no counted brackets: the pair is found over its rows' text.
TEST(CaretJobs, ThePairOfAPlainDocumentIsFoundOverRows) {
  TJobEditor e(L"see f(a,\r\n  [b],\r\n  c) done");
  ASSERT_EQ(nullptr, e.Memo->GetSyntaxStyles());
  const struct {
    const char* Name;
    int X, Y;
    int LX, LY, RX, RY;
  } cases[] = {
      {"before the opener", 5, 0, 6, 0, 4, 2},
      {"after the closer", 4, 2, 6, 0, 4, 2},
      {"between the rows", 0, 1, 6, 0, 4, 2},
      {"inside the square pair", 3, 1, 3, 1, 5, 1},
  };
  TCaretJobState state;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    state.LeftX = state.LeftY = state.RightX = state.RightY = -3;
    const TBraceResult r = CheckMatchingBraces(*e.Link, At(e, c.X, c.Y), state, nullptr);
    ASSERT_TRUE(r.Ran);
    EXPECT_EQ((std::vector<int>{c.LX, c.LY, c.RX, c.RY}), (std::vector<int>{r.LeftX, r.LeftY, r.RightX, r.RightY}));
  }
}

// A pair found while the editor switched to lighting only the bracket beside the caret is not
// handed over (it would replace that bracket's pair), and the next one after the switch back is.
TEST(CaretJobs, APairIsNotHandedOverOnceTheEditorLightsOnlyTheBracketBesideTheCaret) {
  TJobEditor e(L"f(a) + (b)", L"Cpp.syx");
  TCaretJobState state;
  const TBraceResult r = CheckMatchingBraces(*e.Link, At(e, 8, 0), state, nullptr);
  ASSERT_TRUE(r.Ran);
  e.Memo->SetHighlightBracesWhenInside(false);
  TQvMemoTestPeer::LeftBrace(*e.Memo) = TBracePoint{2, 0, 1};  // the pair beside the caret
  TQvMemoTestPeer::RightBrace(*e.Memo) = TBracePoint{4, 0, 1};
  EXPECT_FALSE(ApplyMatchingBraces(*e.Memo, r, state));
  EXPECT_EQ(2, TQvMemoTestPeer::LeftBrace(*e.Memo).x);
  e.Memo->SetHighlightBracesWhenInside(true);
  EXPECT_TRUE(CheckMatchingBraces(*e.Link, At(e, 8, 0), state, nullptr).Ran) << "the same pair is not handed over again";
}

TEST(CaretJobs, ABracketPairIsHandedOverOnlyWhenItChanges) {
  TJobEditor e(L"(a) (b", L"Cpp.syx");
  TCaretJobState state;
  EXPECT_TRUE(CheckMatchingBraces(*e.Link, At(e, 1, 0), state, nullptr).Ran);
  // The same pair again, and a caret that did not move: nothing new.
  EXPECT_FALSE(CheckMatchingBraces(*e.Link, At(e, 2, 0), state, nullptr).Ran);
  TCaretInputs still = At(e, 2, 0);
  still.CursorMoved = false;
  EXPECT_FALSE(CheckMatchingBraces(*e.Link, still, state, nullptr).Ran);
  // Into the unbalanced pair: the last pair is replaced by none.
  const TBraceResult none = CheckMatchingBraces(*e.Link, At(e, 6, 0), state, nullptr);
  ASSERT_TRUE(none.Ran);
  EXPECT_EQ(-1, none.LeftX);
  EXPECT_EQ(-1, none.RightY);
}

// In a C file the word at the caret is highlighted within its function: the rows handed to the
// editor are those of the function around the caret, and the same word in another function or
// outside any function is not among them.
TEST(CaretJobs, TheWordUnderTheCaretIsHighlightedInsideItsFunction) {
  TJobEditor e(kCFile, L"Cpp.syx");
  Folds(e);
  TCaretJobState state;
  auto word = [&](int x, int y) {
    const TWordResult r = CheckMatchingWord(*e.Link, At(e, x, y), state, nullptr);
    ApplyMatchingWord(*e.Memo, r, state);
  };
  word(8, 4);  // "total" in add
  EXPECT_EQ(L"total", e.Memo->GetHighlightMatchingWord());
  EXPECT_EQ(2, e.Memo->GetHighlightMatchingWordStart());
  EXPECT_EQ(6, e.Memo->GetHighlightMatchingWordEnd());

  word(11, 9);  // the same word in twice: its own function, not add's
  EXPECT_EQ(L"total", e.Memo->GetHighlightMatchingWord());
  EXPECT_EQ(8, e.Memo->GetHighlightMatchingWordStart());
  EXPECT_EQ(10, e.Memo->GetHighlightMatchingWordEnd());

  word(5, 0);  // "count", outside every function: cleared
  EXPECT_EQ(L"", e.Memo->GetHighlightMatchingWord());
  EXPECT_EQ(-1, e.Memo->GetHighlightMatchingWordStart());

  word(8, 4);
  e.Memo->SetSelection2(4, 4, 9, 4, false, false);  // a selection clears the highlight
  const TWordResult sel = CheckMatchingWord(*e.Link, GatherCaretInputs(*e.Memo), state, nullptr);
  ApplyMatchingWord(*e.Memo, sel, state);
  EXPECT_EQ(L"", e.Memo->GetHighlightMatchingWord());
}

// The nearest function-like head above the caret decides: a method inside a class, not the class.
TEST(CaretJobs, TheWordInAMethodOfAClassStaysInTheMethod) {
  TJobEditor e(L"class A {\r\n  int n;\r\n  int f(int n) {\r\n    return n;\r\n  }\r\n  int g() { return n; }\r\n};",
               L"Cpp.syx");
  Folds(e);
  TCaretJobState state;
  ApplyMatchingWord(*e.Memo, CheckMatchingWord(*e.Link, At(e, 11, 3), state, nullptr), state);
  EXPECT_EQ(L"n", e.Memo->GetHighlightMatchingWord());
  EXPECT_EQ(2, e.Memo->GetHighlightMatchingWordStart());
  EXPECT_EQ(4, e.Memo->GetHighlightMatchingWordEnd());
}

TEST(CaretJobs, AResultForChangedRowsIsDropped) {
  TJobEditor e(kCFile, L"Cpp.syx");
  Folds(e);
  TCaretJobState state;

  const TBraceResult braces = CheckMatchingBraces(*e.Link, At(e, 8, 2), state, nullptr);
  ASSERT_TRUE(braces.Ran);
  const TWordResult word = CheckMatchingWord(*e.Link, At(e, 8, 4), state, nullptr);
  ASSERT_TRUE(word.Ran);
  const TFoldRangeResult range = CheckFoldRange(*e.Link, At(e, 0, 4), nullptr);
  ASSERT_TRUE(range.Ran);

  e.Memo->GetLines()->Put(2, L"int add(int a, int c)");
  e.Memo->SetHasCursorMoved(false);
  EXPECT_FALSE(ApplyMatchingBraces(*e.Memo, braces, state));
  EXPECT_TRUE(e.Memo->GetHasCursorMoved());  // the pair is looked for again
  EXPECT_FALSE(ApplyMatchingWord(*e.Memo, word, state));
  EXPECT_EQ(L"", e.Memo->GetHighlightMatchingWord());
  EXPECT_FALSE(ApplyFoldRange(*e.Memo, range));
  EXPECT_EQ(-1, e.Memo->GetCurFoldStart());

  // What was dropped is handed over by the next run, though the word and the pair are the same.
  e.Memo->GetLines()->Put(2, L"int add(int a, int b)");
  e.Restyle();
  EXPECT_TRUE(CheckMatchingWord(*e.Link, At(e, 8, 4), state, nullptr).Ran);
  EXPECT_TRUE(CheckMatchingBraces(*e.Link, At(e, 8, 2), state, nullptr).Ran);
}

// A job walks from the caret to the top of a document where nothing folds or matches: it must
// read the rows it passes one at a time and keep none of them, or a caret at the end of a large
// file makes the job hold a copy of the whole document. The result then carries nothing per row
// either: the store's change count tells whether the rows still hold.
TEST(CaretJobs, AJobKeepsNoCopyOfTheRowsItPasses) {
  // About 24 MB of text as UTF-16; one row of it is 1.2 kB.
  std::wstring text;
  const std::wstring row = L"    word = other + more; " + std::wstring(1200, L'x') + L"\r\n";
  for (int i = 0; i < 10000; ++i) text += row;
  TJobEditor e(L"", L"Cpp.syx");
  e.Memo->GetLines()->SetText(text);
  e.Memo->SetHighlightFoldBlock(true);
  const int last = e.Memo->GetLines()->GetCount() - 2;  // the last row of text, on "word"
  const struct {
    const char* Name;
    std::function<bool(const TCaretInputs&, TCaretJobState&, const TCancelled&)> Run;
  } jobs[] = {
      {"bracket pair", [&](const TCaretInputs& in, TCaretJobState& s, const TCancelled& c) {
         return ApplyMatchingBraces(*e.Memo, CheckMatchingBraces(*e.Link, in, s, c), s);
       }},
      {"fold block", [&](const TCaretInputs& in, TCaretJobState&, const TCancelled& c) {
         return ApplyFoldRange(*e.Memo, CheckFoldRange(*e.Link, in, c)) || e.Memo->GetOldFoldLine() == in.CurY;
       }},
      {"word", [&](const TCaretInputs& in, TCaretJobState& s, const TCancelled& c) {
         CheckMatchingWord(*e.Link, in, s, c);
         return true;
       }},
  };
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.Name);
    TCaretJobState state;
    state.LeftX = state.LeftY = state.RightX = state.RightY = -3;  // the bracket job hands over
    TCaretInputs in = At(e, 4, last);
    in.OldFoldLine = -1;
    jobstest::TMemoryWatch watch;
    EXPECT_TRUE(job.Run(in, state, watch.Check()));
    EXPECT_GT(watch.Calls(), last / 2);  // it walked the document
    EXPECT_LT(watch.Growth(), 4 << 20);
  }
}

TEST(CaretJobs, HostileDocumentsEndWithoutFailing) {
  std::wstring binary;
  for (int i = 0; i < 4000; ++i) binary += static_cast<wchar_t>((i * 7919) % 256 + 1);
  const struct {
    const char* Name;
    std::wstring Text;
    int X, Y;
  } cases[] = {
      {"megabyte row of openers", std::wstring(1 << 20, L'('), 1 << 19, 0},
      {"megabyte row of closers", std::wstring(1 << 20, L')'), 1 << 19, 0},
      {"many unbalanced rows", [] {
         std::wstring s;
         for (int i = 0; i < 20000; ++i) s += L"{ ( [\r\n";
         return s;
       }(), 0, 19999},
      {"binary", binary, 100, 0},
      {"caret beyond the row", L"(a)", 50, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TJobEditor e(c.Text, L"Cpp.syx");
    ASSERT_NO_THROW(Folds(e));
    TCaretJobState state;
    TCaretInputs in = At(e, c.X, c.Y);
    in.CurX = c.X;  // as the worker may see it after an edit
    ASSERT_NO_THROW(ApplyMatchingBraces(*e.Memo, CheckMatchingBraces(*e.Link, in, state, nullptr), state));
    ASSERT_NO_THROW(ApplyMatchingWord(*e.Memo, CheckMatchingWord(*e.Link, in, state, nullptr), state));
    ASSERT_NO_THROW(ApplyFoldRange(*e.Memo, CheckFoldRange(*e.Link, in, nullptr)));
    in.CurY = 1 << 30;  // a row that no longer exists
    in.OldFoldLine = -1;
    in.CursorMoved = true;
    ASSERT_NO_THROW(CheckMatchingBraces(*e.Link, in, state, nullptr));
    ASSERT_NO_THROW(CheckFoldRange(*e.Link, in, nullptr));
  }
}

