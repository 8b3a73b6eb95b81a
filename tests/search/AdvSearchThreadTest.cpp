// The search worker with its runner: rows reach the window in order and in batches, a replace
// all is one undo step written once, the document takes no edits meanwhile, and tabs closed or
// edited during a run are never reached through stale pointers.
#include "search/AdvSearchThread.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "HangGuard.h"
#include "TestSupport.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/QvMemoTestPeer.h"
#include "search/AdvSearchText.h"
#include "search/ReplaceAllText.h"

using memotest::NewMemo;

namespace {

std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c == L'\n' ? '/' : c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// The window's side: tabs as a list of editors, the first active.
class THost : public IAdvSearchHost, public IAdvSearchSink {
 public:
  std::vector<TQvCustomMemo*> Tabs;
  std::vector<std::vector<TAdvSearchItem>> Batches;
  std::vector<int> Counts;
  int DoneCalls = 0;
  size_t RowsBeforeCount = 0;  // rows handed over when the replacement count came
  TAdvSearchDone Done;
  std::function<void()> OnBatch;    // runs on the GUI thread inside a batch, mid-run
  std::function<void()> OnCurrent;  // runs when the worker asks for the active tab's editor

  TQvCustomMemo* AdvSearchCurrentMemo() override {
    if (OnCurrent) OnCurrent();
    return Tabs.empty() ? nullptr : Tabs[0];
  }
  int AdvSearchPageCount() override { return static_cast<int>(Tabs.size()); }
  TQvCustomMemo* AdvSearchPageMemo(int Page) override {
    return Page >= 0 && Page < static_cast<int>(Tabs.size()) ? Tabs[static_cast<size_t>(Page)] : nullptr;
  }
  void AddSearchItems(const std::vector<TAdvSearchItem>& Items) override {
    EXPECT_TRUE(TThread::IsMainThread());
    EXPECT_EQ(DoneCalls, 0) << "no rows after the end";
    Batches.push_back(Items);
    if (OnBatch) OnBatch();
  }
  void SetSearchCount(int Value) override {
    Counts.push_back(Value);
    RowsBeforeCount = Rows().size();
  }
  void SearchDone(const TAdvSearchDone& D) override {
    EXPECT_TRUE(TThread::IsMainThread());
    ++DoneCalls;
    Done = D;
  }
  std::vector<TAdvSearchItem> Rows() const {
    std::vector<TAdvSearchItem> out;
    for (const auto& b : Batches) out.insert(out.end(), b.begin(), b.end());
    return out;
  }
};

TAdvSearchOptions Current(const std::wstring& find) {
  TAdvSearchOptions o;
  o.sFind = find;
  o.bCurrent = true;
  o.bListItemsFound = true;
  return o;
}

void RunToEnd(THost& h, const TAdvSearchOptions& o) {
  TAdvSearchRunner runner(h, h);
  ASSERT_TRUE(runner.Start(o));
  EXPECT_FALSE(runner.Start(o)) << "a second request during a run is refused";
  runner.WaitFor();
  EXPECT_FALSE(runner.Running());
  EXPECT_EQ(h.DoneCalls, 1);
}

TEST(AdvSearchThread, FindAllInTheCurrentDocumentGivesTheRowsOfTheTextInOrder) {
  std::wstring text;
  for (int i = 0; i < 500; ++i) text += L"line " + std::to_wstring(i) + L" foo and foo\r\n";
  auto m = NewMemo(text);
  m->SetFilePath(L"C:\\doc.txt");
  THost h;
  h.Tabs = {m.get()};
  RunToEnd(h, Current(L"foo"));
  const auto rows = h.Rows();
  ASSERT_EQ(rows.size(), 1000u);
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].line, static_cast<int>(i / 2)) << i;
    ASSERT_EQ(rows[i].sFile, L"C:\\doc.txt");
  }
  EXPECT_EQ(h.Done.RowsTotal, 1000);
  EXPECT_EQ(h.Done.FilesSearched, 1);
  EXPECT_EQ(h.Done.FilesWithRows, 1);
  EXPECT_TRUE(h.Done.ErrorMessage.empty());
  EXPECT_FALSE(m->GetModified()) << "finding changes nothing";
}

TEST(AdvSearchThread, ReplaceAllIsOneUndoStepAndTheDocumentTakesNoEditsMeanwhile) {
  const std::wstring text = L"one two\r\ntwo three\r\nfour";
  auto m = NewMemo(text);
  THost h;
  h.Tabs = {m.get()};
  bool readOnlyMidRun = false;
  h.OnBatch = [&] {
    readOnlyMidRun = m->GetReadOnly();
    // A key typed while the worker builds the new text must not be lost silently.
    m->SetCaretFields(0, 0);
    m->InsertText(L"typed ");
  };
  TAdvSearchOptions o = Current(L"two");
  o.sReplace = L"2\r\n";
  o.bReplace = o.bListItemsReplaced = true;
  RunToEnd(h, o);
  EXPECT_TRUE(readOnlyMidRun);
  EXPECT_EQ(Narrow(m->WholeTextLF()), "one 2//2/ three/four");
  EXPECT_EQ(h.Counts, std::vector<int>{2});
  EXPECT_TRUE(h.Done.Replaced);
  EXPECT_EQ(h.Done.Replacements, 2);
  EXPECT_FALSE(m->GetReadOnly()) << "the document takes edits again";
  ASSERT_EQ(m->GetUndoList()->GetCount(), 1);
  m->Undo();
  EXPECT_EQ(m->GetMemoText(), text) << "one undo gives the exact text back";
  EXPECT_FALSE(m->GetModified());
}

// A replace all of many rows hands them over in batches that the window takes while the worker
// goes on (here a window slow to take them): every row comes, in order, each showing its line
// as it read after its own replacement, all before the count and the new text.
TEST(AdvSearchThread, AReplaceAllsManyRowsComeInOrderBeforeItsCountAndItsText) {
  std::wstring text;
  const int lines = 60000;
  for (int i = 0; i < lines; ++i) text += L"a b a " + std::to_wstring(i) + L"\r\n";
  auto m = NewMemo(text);
  THost h;
  h.Tabs = {m.get()};
  std::vector<std::wstring> textWhenTaken;
  h.OnBatch = [&] {
    textWhenTaken.push_back(m->GetLines()->Get(lines - 1));
    Sleep(20);
  };
  TAdvSearchOptions o = Current(L"a");
  o.sReplace = L"c";
  o.bCase = true;
  o.bReplace = o.bListItemsReplaced = true;
  RunToEnd(h, o);
  ASSERT_TRUE(h.Done.Replaced);
  EXPECT_GE(h.Batches.size(), 3u);
  const std::vector<TAdvSearchItem> rows = h.Rows();
  ASSERT_EQ(rows.size(), static_cast<size_t>(2 * lines));
  EXPECT_EQ(h.Counts, std::vector<int>{2 * lines});
  EXPECT_EQ(h.RowsBeforeCount, rows.size()) << "every row comes before the count";
  for (const std::wstring& t : textWhenTaken) ASSERT_EQ(t, L"a b a " + std::to_wstring(lines - 1)) << "rows before the text";
  for (size_t k = 0; k < rows.size(); ++k) {
    const int line = static_cast<int>(k / 2);
    int offset = -1;
    const std::wstring shown = advsearch::ShownRowText(rows, k, offset);
    ASSERT_EQ(rows[k].line, line) << k;
    ASSERT_EQ(rows[k].posx, k % 2 ? 4 : 0) << k;
    ASSERT_EQ(shown, (k % 2 ? L"c b c " : L"c b a ") + std::to_wstring(line)) << k;
    ASSERT_EQ(offset, 0) << k;
  }
  EXPECT_EQ(m->GetLines()->Get(lines - 1), L"c b c " + std::to_wstring(lines - 1));
}

TEST(AdvSearchThread, ReplaceAllRefusalsAndFailuresLeaveTheDocumentAlone) {
  auto m = NewMemo(L"abc abc");
  THost h;
  h.Tabs = {m.get()};
  TAdvSearchOptions o = Current(L"(");
  o.bRegular = o.bReplace = true;
  RunToEnd(h, o);
  EXPECT_FALSE(h.Done.ErrorMessage.empty()) << "the pattern's error is reported";
  EXPECT_FALSE(h.Done.Replaced);
  EXPECT_EQ(Narrow(m->WholeTextLF()), "abc abc");
  EXPECT_EQ(m->GetUndoList()->GetCount(), 0);
  EXPECT_FALSE(m->GetReadOnly());
  // A read-only document is not replaced: the request is refused.
  m->SetReadOnly(true);
  TAdvSearchRunner runner(h, h);
  o = Current(L"abc");
  o.bReplace = true;
  EXPECT_FALSE(runner.Start(o));
  EXPECT_FALSE(runner.Running());
}

TEST(AdvSearchThread, TabsClosedOrEditedDuringARunAreNotReached) {
  auto a = NewMemo(L"foo\r\nfoo");
  auto b = NewMemo(L"foo bar");
  auto c = NewMemo(L"bar foo");
  THost h;
  h.Tabs = {a.get(), b.get(), c.get()};
  // After the first tab's rows: the first tab is edited and the second closed.
  h.OnBatch = [&] {
    if (h.Batches.size() != 1) return;
    TQvMemoTestPeer::SetText(*a, L"changed");
    h.Tabs.erase(h.Tabs.begin() + 1);
    b.reset();
  };
  TAdvSearchOptions o = Current(L"foo");
  o.bCurrent = false;
  o.bAllOpen = true;
  RunToEnd(h, o);
  std::string files;
  for (const TAdvSearchItem& r : h.Rows()) files += Narrow(r.wsMatch) + "@" + std::to_string(r.line) + " ";
  // The first tab's rows are of the text taken at its start; the closed tab is gone and the
  // third tab moved up into its place.
  EXPECT_EQ(files, "foo@0 foo@1 foo@0 ");
  EXPECT_EQ(h.Done.FilesSearched, 2);
}

TEST(AdvSearchThread, FindInFilesHandsEachFilesRowsAsOneBatch) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"a.txt"), "foo\nfoo\n"));
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"b.txt"), "bar foo"));
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"c.txt"), "nothing"));
  THost h;
  TAdvSearchOptions o;
  o.sFind = L"foo";
  o.bFolder = o.bListItemsFound = true;
  o.sFolder = dir.Path();
  o.sFileTypes = L"*.txt";
  RunToEnd(h, o);
  ASSERT_EQ(h.Batches.size(), 2u);
  std::set<std::wstring> files;
  for (const auto& batch : h.Batches) {
    for (const TAdvSearchItem& r : batch) EXPECT_EQ(r.sFile, batch[0].sFile) << "one file per batch";
    files.insert(batch[0].sFile);
  }
  EXPECT_EQ(files, (std::set<std::wstring>{dir.File(L"a.txt"), dir.File(L"b.txt")}));
  EXPECT_EQ(h.Done.FilesSearched, 3);
  EXPECT_EQ(h.Done.FilesWithRows, 2);
  EXPECT_EQ(h.Done.RowsTotal, 3);
}

TEST(AdvSearchThread, StoppingARunEndsItAndChangesNothing) {
  std::wstring text;
  for (int i = 0; i < 2000; ++i) text += L"x foo\r\n";
  auto m = NewMemo(text);
  auto other = NewMemo(L"foo");
  m->SetFilePath(L"C:\\m.txt");
  other->SetFilePath(L"C:\\other.txt");
  THost h;
  h.Tabs = {m.get(), other.get()};
  TAdvSearchRunner runner(h, h);
  // A replace all asked to stop as it takes the document: nothing is written, no step added.
  h.OnCurrent = [&] { runner.RequestStop(); };
  TAdvSearchOptions o = Current(L"foo");
  o.sReplace = L"bar";
  o.bReplace = true;
  ASSERT_TRUE(runner.Start(o));
  runner.WaitFor();
  EXPECT_FALSE(runner.Running());
  EXPECT_EQ(h.DoneCalls, 1);
  EXPECT_FALSE(h.Done.Replaced);
  EXPECT_FALSE(m->GetReadOnly()) << "the document takes edits again";
  EXPECT_EQ(m->GetUndoList()->GetCount(), 0);
  EXPECT_EQ(m->GetMemoText(), text);
  // A find over all tabs stopped in its first batch searches no further tab.
  h = THost();
  h.Tabs = {m.get(), other.get()};
  h.OnBatch = [&] { runner.RequestStop(); };
  o = Current(L"foo");
  o.bCurrent = false;
  o.bAllOpen = true;
  ASSERT_TRUE(runner.Start(o));
  runner.WaitFor();
  EXPECT_EQ(h.DoneCalls, 1);
  for (const TAdvSearchItem& r : h.Rows()) EXPECT_EQ(r.sFile, L"C:\\m.txt");
  EXPECT_EQ(h.Done.FilesSearched, 1);
}

// The sink's SearchDone may show a dialog, whose loop serves messages while the worker waits for
// that call to return; its user may start the next run from there. That run goes to its end inside
// the dialog, and neither the runner nor the run waits for the worker still waiting in its end.
TEST(AdvSearchThread, ARunStartedWhileTheOneBeforeDeliversItsEndRunsToItsEnd) {
  testsupport::THangGuard guard("a run started inside the end of the run before", 30000);
  auto m = NewMemo(L"foo bar\r\nfoo");
  class TEndHost : public THost {
   public:
    std::function<void()> OnDone;
    std::vector<int> Ends;  // rows of each run, at its end
    void AddSearchItems(const std::vector<TAdvSearchItem>& Items) override { Batches.push_back(Items); }
    void SearchDone(const TAdvSearchDone& D) override {
      ++DoneCalls;
      Ends.push_back(D.RowsTotal);
      if (OnDone) OnDone();
    }
  } h;
  h.Tabs = {m.get()};
  TAdvSearchRunner runner(h, h);
  bool started = false;
  h.OnDone = [&] {
    if (h.DoneCalls != 1) return;
    started = runner.Start(Current(L"bar"));
    // The dialog's loop: the thread's messages and the workers' calls.
    for (const ULONGLONG start = GetTickCount64(); runner.Running() && GetTickCount64() - start < 10000;) {
      TThread::CheckSynchronize(10);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    EXPECT_FALSE(runner.Running()) << "the second run did not end inside the first one's end";
  };
  ASSERT_TRUE(runner.Start(Current(L"foo")));
  runner.WaitFor();
  runner.WaitFor();
  EXPECT_TRUE(started);
  EXPECT_EQ(h.Ends, (std::vector<int>{2, 1}));
  // A third run after both: the runner lets the ended workers go and runs it as usual.
  h.OnDone = nullptr;
  ASSERT_TRUE(runner.Start(Current(L"o")));
  runner.WaitFor();
  EXPECT_EQ(h.Ends, (std::vector<int>{2, 1, 4}));
}

}  // namespace

namespace {

TEST(AdvSearchThread, TheEnginesRequestsRunOnItsWorkerOneAtATime) {
  auto m = NewMemo(L"foo bar\r\nbar foo");
  THost h;
  h.Tabs = {m.get()};
  TSearchEngine engine;
  engine.FOnCurrentMemo = [&] { return static_cast<TQvCustomMemo*>(m.get()); };
  int shown = 0;
  engine.FOnShowSearchResults = [&] { ++shown; };
  engine.SetAdvSearchTargets(h, h);
  engine.SetFindTextValue(L"foo");
  // A second request while the first runs is refused and leaves the results alone.
  h.OnBatch = [&] { engine.FindAll(false, false, false); };
  engine.FindAll(false, false, false);
  engine.GetAdvSearchRunner()->WaitFor();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(h.DoneCalls, 1);
  EXPECT_EQ(h.Rows().size(), 2u);
  h = THost();
  h.Tabs = {m.get()};
  engine.ReplaceAll(false, L"foo", L"baz");
  engine.GetAdvSearchRunner()->WaitFor();
  EXPECT_EQ(Narrow(m->WholeTextLF()), "baz bar/bar baz");
  EXPECT_EQ(h.Rows().size(), 2u);
  EXPECT_EQ(m->GetUndoList()->GetCount(), 1);
}

}  // namespace

namespace {

// Every row of a document: the break before it and its text.
std::vector<std::wstring> StoredRows(TQvMemo& M) {
  std::vector<std::wstring> out;
  TQvMemoStrings& lines = *M.GetLines();
  for (int r = 0; r < lines.GetCount(); ++r) {
    const TAttribute& a = lines.ReadLineAttribute(r);
    out.push_back(std::wstring(a.GetLinefeedCR() ? L"CR" : L"") + (a.GetLinefeedLF() ? L"LF" : L"") + L"|" +
                  lines.Get(r));
  }
  return out;
}

// Where Find stands in Line, left to right, never overlapping (without case: ASCII letters).
std::vector<size_t> Occurrences(const std::wstring& Line, const std::wstring& Find, bool IgnoreCase) {
  auto same = [&](wchar_t a, wchar_t b) { return IgnoreCase ? std::towlower(a) == std::towlower(b) : a == b; };
  std::vector<size_t> at;
  for (size_t i = 0; i + Find.size() <= Line.size();) {
    size_t k = 0;
    while (k < Find.size() && same(Line[i + k], Find[k])) ++k;
    if (k == Find.size()) {
      at.push_back(i);
      i += Find.size();
    } else {
      ++i;
    }
  }
  return at;
}

}  // namespace

// A replace all through the worker over a document of one-byte and UTF-16 rows with every kind
// of line break gives what a plain loop gives: the new text, every row (its line, column, and
// the line as it read right after its own replacement, cut as shown lines are), the count; and
// one undo gives every row back as it was stored, breaks included.
TEST(AdvSearchThread, ReplaceAllRowsAndTextFollowAPlainReferenceAndUndoRestoresEveryRow) {
  testsupport::TempDir dir;
  const std::wstring path = dir.File(L"mixed.txt");
  std::string bytes = "\xef\xbb\xbf";  // UTF-8
  const char* breaks[] = {"\r\n", "\n", "\r"};
  const char* lines[] = {"the cat saw the dog", "caf\xc3\xa9 the THE tHe", "\xce\xb1\xce\xb2 the \xce\xb3 the", "",
                         "thethe the", "no match here"};
  for (int i = 0; i < 60; ++i) {
    bytes += lines[i % 6];
    if (i % 13 == 5) bytes += std::string(300, 'x') + " the end";  // a long line, cut when shown
    bytes += breaks[i % 3];
  }
  bytes += "the last";
  ASSERT_TRUE(testsupport::WriteBytes(path, bytes));
  struct TCase {
    const char* Name;
    std::wstring Find, Replace;
    bool Case;
  };
  const TCase cases[] = {{"same length", L"the", L"THE", true},
                         {"shorter", L"the", L"a", true},
                         {"longer", L"the", L"those", true},
                         {"to nothing", L"the", L"", true},
                         {"without case", L"the", L"X", false},
                         {"wide replacement", L"the", L"\x3b4\x3b5", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo();
    m->GetLines()->LoadFromFile(path);
    m->LinesChanged(false, true, true);
    ASSERT_TRUE(m->GetLines()->IsRowNarrow(0)) << "rows kept one byte per character";
    ASSERT_FALSE(m->GetLines()->IsRowNarrow(2)) << "and rows kept in UTF-16";
    const std::vector<std::wstring> before = StoredRows(*m);
    const std::wstring old = m->WholeTextLF();
    // The reference: line by line, every occurrence left to right.
    std::wstring want;
    std::vector<std::tuple<int, int, std::wstring, int>> wantRows;  // line, column, shown, offset
    size_t from = 0;
    for (int line = 0; from <= old.size(); ++line) {
      const size_t end = std::min(old.find(L'\n', from), old.size());
      const std::wstring text = old.substr(from, end - from);
      const std::vector<size_t> at = Occurrences(text, c.Find, !c.Case);
      std::wstring made;  // the new line so far
      size_t copied = 0;
      for (size_t k = 0; k < at.size(); ++k) {
        made += text.substr(copied, at[k] - copied);
        const int column = static_cast<int>(made.size());
        made += c.Replace;
        copied = at[k] + c.Find.size();
        int offset = 0;
        const std::wstring shown = advsearch::ShownLine(made + text.substr(copied), column, offset);
        wantRows.emplace_back(line, column, shown, offset);
      }
      want += made + text.substr(copied) + (end < old.size() ? L"\n" : L"");
      from = end + 1;
    }
    THost h;
    h.Tabs = {m.get()};
    TAdvSearchOptions o = Current(c.Find);
    o.sReplace = c.Replace;
    o.bCase = c.Case;
    o.bReplace = o.bListItemsReplaced = true;
    RunToEnd(h, o);
    ASSERT_TRUE(h.Done.Replaced);
    EXPECT_TRUE(m->WholeTextLF() == want);
    EXPECT_EQ(h.Counts, std::vector<int>{static_cast<int>(wantRows.size())});
    const std::vector<TAdvSearchItem> rows = h.Rows();
    ASSERT_EQ(rows.size(), wantRows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
      int offset = -1;
      const std::wstring shown = advsearch::ShownRowText(rows, k, offset);
      ASSERT_EQ(std::make_tuple(rows[k].line, rows[k].posx, shown, offset), wantRows[k]) << "row " << k;
      ASSERT_EQ(rows[k].len, static_cast<int>(c.Replace.size())) << "row " << k;
      ASSERT_EQ(rows[k].slen, static_cast<int>(c.Find.size())) << "row " << k;
    }
    ASSERT_EQ(m->GetUndoList()->GetCount(), 1);
    m->Undo();
    EXPECT_EQ(StoredRows(*m), before) << "one undo gives every row and break back";
  }
}
