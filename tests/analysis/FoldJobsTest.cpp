// The fold region pass: blocks of a C file by the shipped syntax, comment blocks, ids that stay
// with their blocks from pass to pass, results dropped when the rows changed under the pass,
// a halted pass that keeps the request, and hostile documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "JobsTestSupport.h"
#include "analysis/CaretJobs.h"
#include "analysis/FoldJobs.h"
#include "analysis/TagJobs.h"
#include "platform/Streams.h"
#include "platform/Thread.h"

using analysis::ApplyFoldData;
using analysis::CheckFolding;
using analysis::EditorFoldSyntax;
using analysis::GatherFoldInputs;
using analysis::TFoldResult;
using jobstest::TJobEditor;

namespace {

const wchar_t* const kCFile =
    L"// A small C file\r\n"        // 0
    L"#include <stdio.h>\r\n"       // 1
    L"\r\n"                         // 2
    L"int count = 0;\r\n"           // 3
    L"\r\n"                         // 4
    L"int add(int a, int b)\r\n"    // 5
    L"{\r\n"                        // 6
    L"    int total = a + b;\r\n"   // 7
    L"    return total;\r\n"        // 8
    L"}\r\n"                        // 9
    L"\r\n"                         // 10
    L"int twice(int total) {\r\n"   // 11
    L"    return total * 2;\r\n"    // 12
    L"}\r\n"                        // 13
    L"\r\n"                         // 14
    L"struct Point {\r\n"           // 15
    L"    int x;\r\n"               // 16
    L"    int y;\r\n"               // 17
    L"};\r\n"                       // 18
    L"";                            // 19

TFoldResult Pass(TJobEditor& e) {
  const analysis::TFoldInputs in = GatherFoldInputs(*e.Memo);
  return CheckFolding(*e.Link, in, nullptr, EditorFoldSyntax(*e.Link));
}

bool RunPass(TJobEditor& e) { return ApplyFoldData(*e.Memo, Pass(e)); }

// Every live block as "head-end:kind", kinds by number, for rows that head one.
std::vector<std::string> Blocks(TQvCustomMemo& m) {
  std::vector<std::string> out;
  const int n = m.GetLines()->GetCount();
  for (int h = 0; h < n; ++h) {
    const TAttribute& a = *m.GetLineAttributes(h);
    if (!a.GetNodeHead()) continue;
    int end = a.GetNodeEnd() ? h : -1;
    for (int r = h + 1; r < n && end < 0; ++r) {
      const TAttribute& b = *m.GetLineAttributes(r);
      if (!b.GetNodeEnd()) continue;
      if (b.NodeTopIdNrList.empty() && b.NodeTopIdNr == a.NodeTopIdNr) end = r;
      for (int id : b.NodeTopIdNrList)
        if (id == a.NodeTopIdNr) end = r;
    }
    out.push_back(std::to_string(h) + "-" + std::to_string(end) + ":" + std::to_string(static_cast<int>(a.ceListItem)));
  }
  return out;
}

std::string Kind(TCEListItemType k) { return std::to_string(static_cast<int>(k)); }

}  // namespace

TEST(FoldJobs, CFileFunctionsAndStructuresFoldWhereTheyBeginAndEnd) {
  TJobEditor e(kCFile, L"Cpp.syx");
  ASSERT_NE(e.Memo->GetSyntaxStyles(), nullptr);
  e.Memo->SetUpdateFolding(true);
  ASSERT_TRUE(RunPass(e));
  EXPECT_FALSE(e.Memo->GetUpdateFolding());
  const std::vector<std::string> want = {"5-9:" + Kind(ceFunction), "11-13:" + Kind(ceFunction),
                                         "15-18:" + Kind(ceStruct)};
  EXPECT_EQ(want, Blocks(*e.Memo));
}

TEST(FoldJobs, BlockShapes) {
  const std::string S = Kind(ceStruct), C = Kind(ceClass), F = Kind(ceFunction);
  const struct {
    const char* Name;
    const wchar_t* Text;
    const wchar_t* Syntax;
    std::vector<std::string> Want;
  } cases[] = {
      {"never closes: ends on the last row", L"struct A {\r\n  int x;\r\n  int y;", L"Cpp.syx", {"0-2:" + S}},
      {"method in a class", L"class A {\r\n  int f() {\r\n    return 1;\r\n  }\r\n};", L"Cpp.syx",
       {"0-4:" + C, "1-3:" + F}},
      {"a field before a method, a method on one row",
       L"class A {\r\n  int n;\r\n  int f(int n) {\r\n    return n;\r\n  }\r\n  int g() { return n; }\r\n};", L"Cpp.syx",
       {"0-6:" + C, "2-4:" + F, "5-5:" + F}},
      {"one row ends two blocks", L"struct A {\r\n  struct B {\r\n    int x;\r\n  }; };\r\nint y;", L"Cpp.syx",
       {"0-3:" + S, "1-3:" + S}},
      {"a closer in a string", L"struct A {\r\n  char* s = \"}\";\r\n  int y;\r\n};", L"Cpp.syx", {"0-3:" + S}},
      {"a comment opener in a string", L"char* s = \"/*\";\r\nint a;\r\nint b;\r\nint c;\r\nint d;\r\n// */\r\nint e;",
       L"Cpp.syx", {}},
      {"a closer in a comment", L"struct A {\r\n  // }\r\n  int y;\r\n};", L"Cpp.syx", {"0-3:" + S}},
      {"a word that only begins with a keyword is no class", L"classify(x)\r\n{\r\n}\r\nint y;", L"Cpp.syx",
       {"0-2:" + F}},
      // A directive before indented code is no block head: by indentation alone "#endif" or
      // "#if" took the rows below it into a fold of their own.
      {"directives before indented code",
       L"#if X\r\n  int a;\r\n#endif\r\n  int b;\r\n  int c;\r\nstruct A {\r\n#ifdef Y\r\n    int y;\r\n#endif\r\n};",
       L"Cpp.syx", {"5-9:" + S}},
      {"directives in C#", L"#if DEBUG\r\n    using A;\r\n#endif\r\n    using B;", L"CSharp.syx", {}},
      {"python by indentation",
       L"class A:\r\n    def f(self):\r\n        pass\r\n\r\n    def g(self):\r\n        return 1\r\nx = 1",
       L"python.syx", {"0-5:" + C, "1-2:" + F, "4-5:" + F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TJobEditor e(c.Text, c.Syntax);
    ASSERT_TRUE(RunPass(e));
    EXPECT_EQ(c.Want, Blocks(*e.Memo));
  }
}

TEST(FoldJobs, LineCommentRunsFoldOnlyWhenCommentsFold) {
  const struct {
    int Rows;
    bool FoldComments;
    bool Folds;
  } cases[] = {{5, true, true}, {4, true, false}, {5, false, false}, {9, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Rows) + (c.FoldComments ? " folding comments" : ""));
    std::wstring text;
    for (int i = 0; i < c.Rows; ++i) text += L"// note\r\n";
    text += L"int x;\r\nint y;";
    TJobEditor e(text, L"Cpp.syx");
    e.Memo->SetFoldComments(c.FoldComments);
    ASSERT_TRUE(RunPass(e));
    const std::vector<std::string> want =
        c.Folds ? std::vector<std::string>{"0-" + std::to_string(c.Rows - 1) + ":0"} : std::vector<std::string>{};
    EXPECT_EQ(want, Blocks(*e.Memo));
  }
}

TEST(FoldJobs, IdsStayWithTheirBlocksAcrossPassesAndEdits) {
  TJobEditor e(kCFile, L"Cpp.syx");
  ASSERT_TRUE(RunPass(e));
  const int add = e.Memo->GetLineAttributes(5)->NodeTopIdNr;
  const int twice = e.Memo->GetLineAttributes(11)->NodeTopIdNr;
  EXPECT_GT(add, 0);
  EXPECT_GT(twice, 0);
  EXPECT_NE(add, twice);

  ASSERT_TRUE(RunPass(e));
  EXPECT_EQ(add, e.Memo->GetLineAttributes(5)->NodeTopIdNr);
  EXPECT_EQ(twice, e.Memo->GetLineAttributes(11)->NodeTopIdNr);

  // A row inserted above moves the blocks down; they keep their ids.
  e.Memo->GetLines()->Insert(0, L"/* new */");
  e.Restyle();
  ASSERT_TRUE(RunPass(e));
  EXPECT_EQ(add, e.Memo->GetLineAttributes(6)->NodeTopIdNr);
  EXPECT_EQ(twice, e.Memo->GetLineAttributes(12)->NodeTopIdNr);
}

TEST(FoldJobs, BlockCommentsFoldFromFiveRows) {
  const struct {
    int Rows;  // rows from the comment's opener to its closer
    bool Folds;
  } cases[] = {{2, false}, {3, false}, {4, false}, {5, true}, {8, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rows);
    std::wstring text = L"/* start\r\n";
    for (int i = 1; i < c.Rows - 1; ++i) text += L" * line\r\n";
    text += L" */\r\nint x;\r\nint y;";
    TJobEditor e(text, L"Cpp.syx");
    ASSERT_TRUE(RunPass(e));
    const TAttribute& head = *e.Memo->GetLineAttributes(0);
    const TAttribute& tail = *e.Memo->GetLineAttributes(c.Rows - 1);
    EXPECT_EQ(c.Folds, head.GetNodeHead() && head.GetNodeComment());
    EXPECT_EQ(c.Folds, tail.GetNodeEnd() && tail.GetNodeComment());
    if (c.Folds) {
      EXPECT_EQ(head.NodeTopIdNr, tail.NodeTopIdNr);
    }
  }
}

// The rows changed between the read and the hand-over: the marks would land on the wrong rows,
// so none are applied and the pass is asked for again.
TEST(FoldJobs, AResultForChangedRowsIsDroppedAndRequestedAgain) {
  const struct {
    const char* Name;
    void (*Edit)(TQvCustomMemo&);
  } cases[] = {
      {"row inserted", [](TQvCustomMemo& m) { m.GetLines()->Insert(0, L"int z;"); }},
      {"row deleted", [](TQvCustomMemo& m) { m.GetLines()->Delete(2); }},
      {"row changed", [](TQvCustomMemo& m) { m.GetLines()->Put(9, L"} // closed"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TJobEditor e(kCFile, L"Cpp.syx");
    const TFoldResult r = Pass(e);
    ASSERT_TRUE(r.Complete);
    c.Edit(*e.Memo);
    e.Memo->SetUpdateFolding(false);
    EXPECT_FALSE(ApplyFoldData(*e.Memo, r));
    EXPECT_TRUE(e.Memo->GetUpdateFolding());
    EXPECT_TRUE(Blocks(*e.Memo).empty());
  }
}

// A request the editor makes while a pass runs is for the text it has then: handing over the
// pass must not answer it. A restyle asked for together with the folds (a full pass) needs both
// requests standing; a result that clears the fold half leaves the restyle waiting for good.
TEST(FoldJobs, ARequestMadeDuringAPassOutlivesItsResult) {
  const struct {
    const char* Name;
    bool AskBefore, AskAfter, Restyle;
  } cases[] = {
      {"folds asked for after the rows were read", false, true, false},
      {"a full pass asked for after the rows were read", false, true, true},
      {"a full pass pending when the pass started", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TJobEditor e(kCFile, L"Cpp.syx");
    TMemoWorkerState& s = *e.Memo->GetWorkerState();
    auto ask = [&] {
      if (c.Restyle)
        e.Memo->CheckForNodes(0);
      else
        e.Memo->SetUpdateFolding(true);
    };
    s.UpdateSyntax = false;
    e.Memo->SetUpdateFolding(true);
    if (c.AskBefore) ask();
    const TFoldResult r = Pass(e);
    ASSERT_TRUE(r.Complete);
    if (c.AskAfter) ask();
    // The text is unchanged, so the marks are current and applied.
    EXPECT_TRUE(ApplyFoldData(*e.Memo, r));
    EXPECT_EQ(3u, Blocks(*e.Memo).size());
    EXPECT_TRUE(e.Memo->GetUpdateFolding());
    EXPECT_EQ(c.Restyle, s.UpdateSyntax.load());
  }
}

// Rows outside every block get no attribute object from a pass: on a large file one per row
// would cost several times the text. Rows that head or end a block do.
TEST(FoldJobs, RowsWithoutMarksGetNoAttributeOfTheirOwn) {
  // The text as a loaded file comes: rows without attributes of their own.
  TJobEditor e(L"", L"Cpp.syx");
  TQvMemoStrings& lines = *e.Memo->GetLines();
  lines.SetText(kCFile);
  e.Restyle();
  std::vector<int> ownBefore;
  for (int r = 0; r < lines.GetCount(); ++r)
    if (lines.PeekLineAttribute(r)) ownBefore.push_back(r);
  ASSERT_TRUE(RunPass(e));
  std::vector<int> gained;
  for (int r = 0; r < lines.GetCount(); ++r)
    if (lines.PeekLineAttribute(r) && std::find(ownBefore.begin(), ownBefore.end(), r) == ownBefore.end())
      gained.push_back(r);
  // The heads and ends of add (5, 9), twice (11, 13) and Point (15, 18).
  for (int r : gained) EXPECT_TRUE(r == 5 || r == 9 || r == 11 || r == 13 || r == 15 || r == 18) << "row " << r;
  EXPECT_EQ(3u, Blocks(*e.Memo).size());
  // A second pass over the same text keeps it so.
  ASSERT_TRUE(RunPass(e));
  EXPECT_EQ(3u, Blocks(*e.Memo).size());
}

// The pass reads the rows as it reaches them and keeps only those near it: a copy of every row
// of a large document would cost more than the document itself. What it hands over holds the
// marks of the rows that head or end a block, and a level byte per row.
TEST(FoldJobs, APassKeepsNoCopyOfTheDocument) {
  // About 24 MB of text as UTF-16 in 10000 rows: 2500 functions with a long comment each.
  std::wstring text;
  for (int i = 0; i < 2500; ++i)
    text += L"int f" + std::to_wstring(i) + L"(int a)\r\n{\r\n    a = 1; /* " + std::wstring(4700, L'x') +
            L" */\r\n}\r\n";
  TJobEditor e(L"", L"Cpp.syx");
  e.Memo->GetLines()->SetText(text);
  jobstest::TMemoryWatch watch;
  const TFoldResult r = CheckFolding(*e.Link, GatherFoldInputs(*e.Memo), watch.Check(), EditorFoldSyntax(*e.Link));
  ASSERT_TRUE(r.Complete);
  EXPECT_GT(watch.Calls(), 2500);
  EXPECT_LT(watch.Growth(), 6 << 20);
  ASSERT_TRUE(ApplyFoldData(*e.Memo, r));
  EXPECT_EQ(2500u, Blocks(*e.Memo).size());
}

// A row inside a block that heads and ends none keeps no attribute of its own when it had none:
// the level the pass gives it serves the pass alone, and an attribute per row of a large source
// would cost several times its text.
TEST(FoldJobs, RowsInsideABlockGetNoAttributeOfTheirOwn) {
  std::string text;
  for (const wchar_t* p = kCFile; *p; ++p) text += static_cast<char>(*p);
  // Loaded as a file is: the rows get no attribute of their own.
  TJobEditor e(L"", L"Cpp.syx");
  TMemoryStream in;
  in.Write(text.data(), static_cast<int64_t>(text.size()));
  in.Seek(0, soBeginning);
  e.Memo->GetLines()->SetCodePage(1252);
  e.Memo->GetLines()->LoadFromFile(L"", true, &in);
  e.Restyle();
  TQvMemoStrings& lines = *e.Memo->GetLines();
  for (int row : {6, 7, 8, 12, 16, 17}) ASSERT_EQ(nullptr, lines.PeekLineAttribute(row)) << row;
  ASSERT_TRUE(RunPass(e));
  for (int row : {6, 7, 8, 12, 16, 17}) EXPECT_EQ(nullptr, lines.PeekLineAttribute(row)) << "row " << row;
  EXPECT_EQ((std::vector<std::string>{"5-9:" + Kind(ceFunction), "11-13:" + Kind(ceFunction), "15-18:" + Kind(ceStruct)}),
            Blocks(*e.Memo));
}

// A large result is handed over in slices, each its own call on the GUI thread, so that the
// window answers between them: the slices leave the rows as one hand-over does, and a slice
// that finds the rows changed asks for a new pass.
TEST(FoldJobs, AResultHandedOverInSlicesLeavesTheRowsAsOneHandOver) {
  std::wstring text;
  for (int i = 0; i < 40; ++i) text += kCFile;
  TJobEditor whole(text, L"Cpp.syx"), sliced(text, L"Cpp.syx");
  ASSERT_TRUE(RunPass(whole));
  const TFoldResult r = Pass(sliced);
  ASSERT_TRUE(r.Complete);
  const std::vector<int> bounds = analysis::FoldSliceBounds(r, 7);
  ASSERT_GT(bounds.size(), 10u);
  for (size_t i = 0; i + 1 < bounds.size(); ++i)
    ASSERT_TRUE(analysis::ApplyFoldSlice(*sliced.Memo, r, bounds[i], bounds[i + 1], i + 2 == bounds.size()));
  EXPECT_EQ(120u, Blocks(*whole.Memo).size());
  EXPECT_EQ(Blocks(*whole.Memo), Blocks(*sliced.Memo));

  TJobEditor edited(text, L"Cpp.syx");
  const TFoldResult e = Pass(edited);
  ASSERT_TRUE(analysis::ApplyFoldSlice(*edited.Memo, e, bounds[0], bounds[1], false));
  edited.Memo->GetLines()->Put(200, L"} // closed");
  edited.Memo->SetUpdateFolding(false);
  EXPECT_FALSE(analysis::ApplyFoldSlice(*edited.Memo, e, bounds[1], bounds[2], false));
  EXPECT_TRUE(edited.Memo->GetUpdateFolding());
}

// The job hands its result over in slices and queues the next slice only once the window has run
// the one before: the window's message loop gets its turn between two slices instead of waiting
// for all of them, and meanwhile shows some blocks folded already and others not yet.
TEST(FoldJobs, TheWindowRunsBetweenTheSlicesOfAHandOver) {
  std::wstring text;
  for (int i = 0; i < 25000; ++i) text += L"int f" + std::to_wstring(i) + L"() {\r\n  a;\r\n}\r\n";
  TJobEditor e(text, L"Cpp.syx");
  const int lastHead = 3 * 24999;
  TQvMemoStrings& lines = *e.Memo->GetLines();
  std::atomic<bool> done{false};
  bool handed = false, partial = false;
  std::thread worker([&] {
    handed = analysis::RunFoldJob(e.Link, nullptr);
    done = true;
  });
  while (!done) {
    TThread::CheckSynchronize(1);  // the job's synchronous calls and its slices, one a turn
    partial = partial || (lines.ReadLineAttribute(0).GetNodeHead() && !lines.ReadLineAttribute(lastHead).GetNodeHead());
  }
  worker.join();
  while (TThread::CheckSynchronize(0)) {
  }
  ASSERT_TRUE(handed);
  EXPECT_TRUE(partial);
  EXPECT_TRUE(lines.ReadLineAttribute(lastHead).GetNodeHead());
  EXPECT_TRUE(lines.ReadLineAttribute(lastHead + 2).GetNodeEnd());
}

// A halted or cancelled pass hands nothing over and leaves the request standing, so that the
// folds are brought up to date by the next pass instead of staying stale.
TEST(FoldJobs, AStoppedPassKeepsTheRequest) {
  TJobEditor e(kCFile, L"Cpp.syx");
  e.Memo->SetUpdateFolding(true);
  const analysis::TFoldInputs in = GatherFoldInputs(*e.Memo);
  TFoldResult cancelled = CheckFolding(*e.Link, in, [] { return true; });
  EXPECT_FALSE(cancelled.Complete);
  EXPECT_FALSE(ApplyFoldData(*e.Memo, cancelled));

  e.Memo->SuspendThread(true);
  TFoldResult halted = CheckFolding(*e.Link, in, nullptr);
  EXPECT_FALSE(halted.Complete);
  EXPECT_FALSE(ApplyFoldData(*e.Memo, halted));
  EXPECT_TRUE(e.Memo->GetUpdateFolding());
  EXPECT_TRUE(Blocks(*e.Memo).empty());

  e.Memo->SuspendThread(false);
  ASSERT_TRUE(RunPass(e));
  EXPECT_FALSE(e.Memo->GetUpdateFolding());
  EXPECT_EQ(3u, Blocks(*e.Memo).size());
}

// The editor forgets its worker link before it waits for a running job: a pass whose editor
// closes between two rows ends there, with nothing handed over, instead of asking for the row
// states of an editor the link no longer knows.
TEST(FoldJobs, APassWhoseEditorClosesUnderItEndsThere) {
  TJobEditor e(kCFile, L"Cpp.syx");
  const analysis::TFoldInputs in = GatherFoldInputs(*e.Memo);
  int rows = 0;
  const TFoldResult r = CheckFolding(*e.Link, in, [&] {
    if (++rows == 3) e.Link->Close();
    return false;
  });
  EXPECT_FALSE(r.Complete);
  EXPECT_GE(rows, 3);
}

TEST(FoldJobs, ClosedFoldsKeepTheirMarks) {
  TJobEditor e(kCFile, L"Cpp.syx");
  ASSERT_TRUE(RunPass(e));
  TAttribute& head = *e.Memo->GetLineAttributes(5);
  const int id = head.NodeTopIdNr;
  head.SetNodeClosed(true);
  ASSERT_TRUE(RunPass(e));
  EXPECT_TRUE(e.Memo->GetLineAttributes(5)->GetNodeHead());
  EXPECT_EQ(id, e.Memo->GetLineAttributes(5)->NodeTopIdNr);
}

// Nothing the pass meets may crash it or keep it from ending: unbalanced and deep nesting,
// binary rows, a row of a megabyte, a document without a syntax.
TEST(FoldJobs, HostileDocumentsEndWithoutFailing) {
  std::wstring deep;
  for (int i = 0; i < 300; ++i) deep += L"struct S" + std::to_wstring(i) + L" {\r\n";
  std::wstring binary;
  for (int i = 0; i < 4000; ++i) binary += static_cast<wchar_t>((i * 7919) % 256 + (i % 13 == 0 ? 0 : 1));
  // Many heads that never close, many comments that never end: one walk, not one per head.
  std::wstring unclosed, openers;
  for (int i = 0; i < 20000; ++i) {
    unclosed += L"struct S {\r\n";
    openers += L"/*\r\n";
  }
  const struct {
    const char* Name;
    std::wstring Text;
    const wchar_t* Syntax;
  } cases[] = {
      {"unbalanced", L"int f() {\r\n{{{{\r\n}}}}}}}}\r\nstruct A {\r\nint g(\r\n", L"Cpp.syx"},
      {"deep", deep, L"Cpp.syx"},
      {"many unclosed heads", unclosed, L"Cpp.syx"},
      {"many comment openers", openers, L"Cpp.syx"},
      {"binary", binary, L"Cpp.syx"},
      {"megabyte row", L"int f() {\r\n" + std::wstring(1 << 20, L'{') + L"\r\n}", L"Cpp.syx"},
      {"unclosed comment", L"/*\r\n\r\n\r\n\r\n\r\n\r\n", L"Cpp.syx"},
      {"no syntax", L"int f() {\r\n}\r\n", L""},
      {"python", L"class A:\r\n    def f(self):\r\n        pass\r\n\r\n    def g(self):\r\n        pass\r\nx = 1\r\n",
       L"python.syx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TJobEditor e(c.Text, c.Syntax);
    TFoldResult r;
    ASSERT_NO_THROW(r = Pass(e));
    EXPECT_EQ(*c.Syntax != 0, r.Complete);
    ASSERT_NO_THROW(ApplyFoldData(*e.Memo, r));
    // Nesting deeper than the levels go keeps the deepest level.
    for (int row = 0; row < e.Memo->GetLines()->GetCount(); ++row)
      ASSERT_LE(e.Memo->GetLineAttributes(row)->NodeLevel, 126) << row;
  }
}

// Every job on a worker thread, as the background thread runs them, while the GUI thread edits
// the rows and moves the caret: nothing fails, and once the edits stop the folds the jobs hand
// over are those of the final text.
TEST(FoldJobs, AllJobsOnAWorkerThreadWhileTheGuiEdits) {
  std::wstring text;
  for (int i = 0; i < 60; ++i)
    text += L"int f" + std::to_wstring(i) + L"(int a)\r\n{\r\n    return (a + " + std::to_wstring(i) + L");\r\n}\r\n\r\n";
  TJobEditor e(text, L"Cpp.syx");
  e.Memo->SetIsHtml(true);
  int trees = 0;
  e.Memo->SetOnUpdateCodeExplorerTagsList([&](TObject*, const TStringList&, bool, bool& bReturn) {
    ++trees;
    bReturn = false;
  });
  std::shared_ptr<TMemoWorkerLink> link = e.Link;
  auto state = std::make_shared<analysis::TCaretJobState>();
  std::atomic<bool> done{false};
  std::atomic<int> rounds{0};
  auto work = [&](int n) {
    bool isNew = true;
    for (int i = 0; i < n; ++i) {
      analysis::RunFoldJob(link, nullptr);
      analysis::RunTagJob(link, isNew, nullptr);
      analysis::RunCurrentNodeJob(link, nullptr);
      analysis::RunMatchingBracesJob(link, state, nullptr);
      analysis::RunMatchingWordJob(link, state, nullptr);
      ++rounds;
    }
    done = true;
  };
  std::thread worker(work, 40);
  unsigned seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
  while (!done) {
    const int rows = e.Memo->GetLines()->GetCount();
    const int row = static_cast<int>(next()) % rows;
    switch (next() % 4) {
      case 0: e.Memo->GetLines()->Put(row, L"    x = (" + std::to_wstring(next()) + L");"); break;
      case 1: e.Memo->GetLines()->Insert(row, L"int g()"); break;
      case 2: if (rows > 10) e.Memo->GetLines()->Delete(row); break;
      default: e.Memo->SetCursor(static_cast<int>(next() % 8), row, false); e.Memo->SetHasCursorMoved(true); break;
    }
    TThread::CheckSynchronize(1);
  }
  worker.join();
  while (TThread::CheckSynchronize(0)) {
  }
  EXPECT_EQ(40, rounds.load());

  // Quiet now: the pass hands over the folds of the text as it stands.
  e.Memo->GetLines()->SetText(text);
  e.Restyle();
  done = false;
  std::thread last(work, 1);
  while (!done) TThread::CheckSynchronize(1);
  last.join();
  while (TThread::CheckSynchronize(0)) {
  }
  const std::vector<std::string> blocks = Blocks(*e.Memo);
  ASSERT_EQ(60u, blocks.size());
  EXPECT_EQ("5-8:" + Kind(ceFunction), blocks[1]);
  EXPECT_GT(trees, 0);
}

// Folding everything closes every fold of more than one row, a user fold headed on the row of a
// fold of its own row (a definition's line) too, and passes the folds of one row by: they hide
// nothing. (Their end search read on to the document's end, once for each of them: a large
// document with a definition in every header held the window for seconds.)
TEST(FoldJobs, FoldAllClosesTheBlocksAndPassesTheFoldsOfOneRow) {
  const wchar_t* const text =
      L"#define A 1\r\n"  // 0: a fold of its own row
      L"struct S {\r\n"   // 1
      L"  int x;\r\n"     // 2
      L"  int y;\r\n"     // 3
      L"};\r\n"           // 4
      L"#define B 2\r\n"  // 5: a fold of its own row
      L"int f()\r\n"      // 6
      L"{\r\n"            // 7
      L"  return 0;\r\n"  // 8
      L"}\r\n"            // 9
      L"#define C 3\r\n"  // 10: a fold of its own row, and the head of a user fold
      L"int z;\r\n"       // 11
      L"int w;";          // 12
  TJobEditor e(text, L"Cpp.syx");
  ASSERT_TRUE(RunPass(e));
  const std::vector<std::string> want = {"0-0:" + Kind(ceDefine), "1-4:" + Kind(ceStruct), "5-5:" + Kind(ceDefine),
                                         "6-9:" + Kind(ceFunction), "10-10:" + Kind(ceDefine)};
  ASSERT_EQ(want, Blocks(*e.Memo));
  // The user fold over rows 10 to 12, made (which closes it) and opened again.
  e.Memo->SetSelection2(0, 10, 0, 12, false, false);
  e.Memo->acnAddSelectionFold();
  e.Memo->OpenAllNodes(true, false);
  ASSERT_EQ(e.Memo->GetVisibleLineCount(), 13);

  e.Memo->CloseAllNodes();
  std::vector<int> shown;
  for (int r = 0; r < e.Memo->GetLines()->GetCount(); ++r)
    if (!e.Memo->GetLines()->GetHiddenLine(r)) shown.push_back(r);
  EXPECT_EQ(std::vector<int>({0, 1, 5, 6, 10}), shown);
}

// A line cut into rows folds as it does in one row: the rest of a comment on a continuation
// row heads no block of its own, and a run of line comments takes its lines' rows along.
TEST(FoldJobs, ALineCutIntoRowsFoldsAsInOneRow) {
  const std::wstring text =
      L"// Word wrap done by the editor: rewrapping the logical lines of a range or the document\r\n"
      L"// at the current width (the line store cuts each line the way loading does), hard wrap\r\n"
      L"// line breaks, the break finders, and following the window's width: a width change\r\n"
      L"// lines on screen at once and the rest of a large document in slices between messages.\r\n"
      L"// Caret, selection and top row keep their character offsets inside their logical lines.\r\n"
      L"#include <algorithm>\r\n"
      L"\r\n"
      L"namespace {\r\n"
      L"int add(int a, int b) {\r\n"
      L"  return a + b; // a comment long enough to wrap the row once more\r\n"
      L"}\r\n"
      L"int x;\r\n"
      L"}\r\n";
  for (const bool foldComments : {false, true}) {
    SCOPED_TRACE(foldComments ? "folding comments" : "not folding comments");
    // The blocks by lines: each row's line in place of the row.
    auto blocksByLine = [&](int Wrap) {
      TJobEditor e(L"", L"Cpp.syx");
      if (Wrap) e.Memo->SetForcewrapLength(Wrap);
      TQvMemoTestPeer::SetText(*e.Memo, text);
      e.Memo->SetFoldComments(foldComments);
      e.Restyle();
      EXPECT_TRUE(RunPass(e));
      std::vector<int> lineOf;
      for (int r = 0, line = -1; r < e.Memo->GetLines()->GetCount(); ++r)
        lineOf.push_back(e.Memo->GetLines()->IsLineWrapped(r) ? line : ++line);
      std::vector<std::string> out;
      for (const std::string& b : Blocks(*e.Memo)) {
        const size_t dash = b.find('-'), colon = b.find(':');
        const int head = std::stoi(b.substr(0, dash)), end = std::stoi(b.substr(dash + 1, colon - dash - 1));
        EXPECT_FALSE(e.Memo->GetLines()->IsLineWrapped(head)) << b << ": a block headed by a continuation row";
        out.push_back(std::to_string(lineOf[head]) + "-" + (end < 0 ? "?" : std::to_string(lineOf[end])) + b.substr(colon));
      }
      return out;
    };
    const std::vector<std::string> lines = blocksByLine(0), rows = blocksByLine(40);
    EXPECT_EQ(foldComments ? 3u : 2u, lines.size());
    EXPECT_EQ(lines, rows);
  }
}
