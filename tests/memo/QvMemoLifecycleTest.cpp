// Construction defaults, the closing state, and the control of the background worker: halts
// that nest (also when a store call raises), releasing and stopping, binary mode, and an editor
// destroyed while its worker still delivers calls.
#include <gtest/gtest.h>

#include <stdexcept>

#include "QvMemoTestPeer.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/store/QvMemoRoutines.h"

using memotest::NewMemo;
using memotest::TFakeWorkerScope;

namespace {

TEST(QvMemoLifecycle, FreshEditorDefaults) {
  auto m = NewMemo();
  EXPECT_EQ(1, m->GetLines()->GetCount());
  EXPECT_EQ(0, m->WLineLength(0));
  EXPECT_EQ(0, m->GetCurX());
  EXPECT_EQ(0, m->GetCurY());
  EXPECT_FALSE(m->GetModified());
  EXPECT_FALSE(m->GetModifiedAndSaved());
  EXPECT_FALSE(m->HasSelection());
  EXPECT_FALSE(m->GetClosing());
  // With no worker factory set, as here, there is no worker at all, yet a new editor still reports
  // itself halted; work starts only after a release through SuspendThread(false).
  EXPECT_TRUE(m->GetHaltBkThread());

  // Every value is widened to long long so that numbers, colours, code pages and flags fit one
  // table; a flag compares as 0 or 1. The getters all run while the table is being built, before
  // the first comparison.
  struct Case {
    const char* Name;
    long long Got;
    long long Want;
  } cases[] = {
      {"TabSize", m->GetTabSize(), 4},
      {"RightMargin", m->GetRightMargin(), 80},
      {"ForcewrapLength", m->GetForcewrapLength(), 4096},
      {"ZoomValue", m->GetZoomValue(), 100},
      {"CaretWidth", m->GetCaretWidth(), 1},
      {"NodeIndex", m->GetNodeIndex(), 2},
      {"DocumentMapWidth", m->GetDocumentMapWidth(), 180},
      {"WrapAtColumnValue", m->GetWrapAtColumnValue(), 80},
      {"Margin", m->GetMargin(), 1},
      {"CodePageXML", m->GetCodePageXML(), -1},
      {"EdCfg_IndentSize", m->GetEdCfg_IndentSize(), -1},
      {"EdCfg_TabWidth", m->GetEdCfg_TabWidth(), -1},
      {"BkColor", m->GetBkColor(), 0xFFFFFF},
      {"SelColor", m->GetSelColor(), 0xFFFFFF},
      {"SelBkColor", m->GetSelBkColor(), 0x800000},
      {"RightMarginColor", m->GetRightMarginColor(), 0xE2E2E2},
      {"DefaultEncoding", m->GetDefaultEncoding(), static_cast<long long>(GetACP())},
      {"UndoSize", m->GetUndoSize(), 100},
      {"AutoIndent", m->GetAutoIndent(), 1},
      {"TabAsSpaces", m->GetTabAsSpaces(), 1},
      {"PreserveTab", m->GetPreserveTab(), 1},
      {"WantTab", m->GetWantTab(), 1},
      {"HighlightBraces", m->GetHighlightBraces(), 1},
      {"UpdateCodeExplorer", m->GetUpdateCodeExplorer(), 1},
      {"BookmarksModified", m->GetBookmarksModified(), 1},
      {"LetRefresh", m->GetLetRefresh(), 1},
      {"RegionNodes", m->GetRegionNodes(), 1},
      {"AllowNodes", m->GetAllowNodes(), 0},
      {"WordWrap", m->GetWordWrap(), 0},
      {"BinaryMode", m->GetBinaryMode(), 0},
      {"ReadOnly", m->GetReadOnly(), 0},
      {"LineNumbers", m->GetLineNumbers(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Want, c.Got);
  }
  EXPECT_EQ(31u, TQvMemoTestPeer::CachedDelimiters(*m).size());
  // The full set is the 31 cached delimiters with a blank and a tab appended, 33 characters in
  // all, so a change to the cached set must show up in both checks.
  EXPECT_EQ(TQvMemoTestPeer::CachedDelimiters(*m) + L" \t", m->GetSelectDelimiters());
  EXPECT_EQ(L"{}[]<>.,;: \t", m->GetSelectDelimitersAlt());
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(m->GetBookmarkListValue(i));
}

TEST(QvMemoLifecycle, ClosingEditorAnswersWithoutTouchingRows) {
  auto m = NewMemo(L"abc\r\ndef");
  // The selection and the bookmark are set before closing, so the empty answers below come from
  // the closing state and not from an editor that had nothing to report.
  m->SetSelection2(0, 0, 2, 1, false, false);
  // This is the attribute row 1 really owns. Its 4 is read back from the store at the end, to show
  // that writes made while closing went elsewhere.
  TAttribute* own = m->GetLineAttributes(1);
  own->Bookmark = 4;
  m->StopTimersAndThreads(true);
  EXPECT_TRUE(m->GetClosing());
  EXPECT_TRUE(m->GetHaltBkThread());
  EXPECT_FALSE(m->CanCopy());
  EXPECT_FALSE(m->CanPaste());
  EXPECT_FALSE(m->CanUndo());
  EXPECT_FALSE(m->CanRedo());
  EXPECT_EQ(0, m->GetSelLength());
  EXPECT_EQ(L"", m->GetSelText());
  // Every read while closing hands out the one scratch attribute, reset to creation values.
  TAttribute* a = m->GetLineAttributes(1);
  EXPECT_EQ(TQvMemoTestPeer::Scratch(*m), a);
  EXPECT_EQ(-1, a->Bookmark);
  // Writes to the scratch attribute do not last: the 7 set here is gone at the next call, which
  // returns the same pointer reset to -1. A caller must not hold two of these results and expect
  // them to differ.
  a->Bookmark = 7;
  EXPECT_EQ(a, m->GetLineAttributes(0));
  EXPECT_EQ(-1, m->GetLineAttributes(0)->Bookmark);
  // Asking the line store directly goes round the closing check and finds the row's own attribute,
  // untouched by the 7.
  EXPECT_EQ(4, m->GetLines()->GetLineAttribute(1)->Bookmark);
}

TEST(QvMemoLifecycle, AttributesOfMissingRowsAreOneReusedScratchObject) {
  auto m = NewMemo(L"a\r\nb");
  // The text has rows 0 and 1, so 99 lies past the end and -1 before the start. Both give the same
  // shared object instead of null, while the existing row 1 gives another one.
  TAttribute* a = m->GetLineAttributes(99);
  EXPECT_EQ(TQvMemoTestPeer::Scratch(*m), a);
  EXPECT_EQ(a, m->GetLineAttributes(-1));
  EXPECT_NE(a, m->GetLineAttributes(1));
}

TEST(QvMemoLifecycle, WorkerIsMadeHaltedAndReleasedOnDemand) {
  TFakeWorkerScope workers;
  auto m = NewMemo();
  ASSERT_EQ(1u, workers.Made.size());
  // The worker is started while the editor is still halted: being started and being allowed to
  // work are separate states, and the link carries the second one to the worker.
  EXPECT_TRUE(workers.Made[0]->Started);
  EXPECT_TRUE(m->GetHaltBkThread());
  EXPECT_TRUE(TQvMemoTestPeer::Link(*m)->GetHalted());

  m->SuspendThread(false);
  EXPECT_FALSE(m->GetHaltBkThread());
  EXPECT_FALSE(TQvMemoTestPeer::Link(*m)->GetHalted());
  // Releasing a worker that already exists reuses it; the count grows only when there is none, as
  // after the stop below.
  EXPECT_EQ(1u, workers.Made.size());

  // A stopped worker is made again by the next release.
  m->StopBackgroundThread(true);
  EXPECT_EQ(nullptr, m->GetBkThread());
  m->SuspendThread(false);
  EXPECT_EQ(2u, workers.Made.size());
  EXPECT_NE(nullptr, m->GetBkThread());
}

TEST(QvMemoLifecycle, BinaryModeKeepsTheWorkerHalted) {
  TFakeWorkerScope workers;
  auto m = NewMemo();
  // The worker is stopped first so that the release below would have to make a new one, as it does
  // in the previous test. The count staying at 1 shows that binary mode blocks the making as well
  // as the release.
  m->StopBackgroundThread(true);
  m->SetBinaryMode(true);
  m->SuspendThread(false);
  EXPECT_TRUE(m->GetHaltBkThread());
  EXPECT_EQ(nullptr, m->GetBkThread());
  EXPECT_EQ(1u, workers.Made.size());
}

TEST(QvMemoLifecycle, StopWithoutWorkerDoesNothingAndStopDropsAHungWorker) {
  {
    auto m = NewMemo();  // no factory: no worker
    m->StopBackgroundThread(true);
    EXPECT_EQ(nullptr, m->GetBkThread());
  }
  TFakeWorkerScope workers;
  auto m = NewMemo();
  workers.Made[0]->Hung = true;
  m->SuspendThread(false);
  // This copy of the shared pointer keeps the link alive after the editor has let go of its
  // worker, so the link's state can still be asked below.
  std::shared_ptr<TMemoWorkerLink> link = TQvMemoTestPeer::Link(*m);
  m->StopBackgroundThread(true);
  EXPECT_EQ(nullptr, m->GetBkThread());
  // The hung worker is asked to stop once, and the editor drops its pointer all the same instead
  // of keeping a worker that did not end.
  EXPECT_EQ(1, workers.Made[0]->StopCalls);
  EXPECT_TRUE(m->GetHaltBkThread());
  // The worker's link no longer leads to the editor.
  EXPECT_FALSE(link->IsAlive());
  // Call reports through its result whether the editor was reached; with the link cut it returns
  // false, and the function is not needed to do anything.
  EXPECT_FALSE(link->Call([](TQvCustomMemo&) {}));
}

TEST(QvMemoLifecycle, HaltsNestAlsoWhenTheStoreRaises) {
  TFakeWorkerScope workers;
  auto m = NewMemo(L"one");
  m->SuspendThread(false);
  std::vector<bool> haltedDuring;
  // The handler notes the halt state before it throws, which puts the exception in the middle of
  // the replacement, while the halt is in force.
  m->SetOnChange([&](TObject*) {
    haltedDuring.push_back(m->GetHaltBkThread());
    throw std::runtime_error("handler failed");
  });
  EXPECT_THROW(m->SetMemoText(L"two"), std::runtime_error);
  // This must stop the test when the handler never ran, since the next line reads element 0.
  ASSERT_FALSE(haltedDuring.empty());
  EXPECT_TRUE(haltedDuring[0]);
  EXPECT_FALSE(m->GetHaltBkThread());  // released again: it ran before

  // Halted before: the failing replacement leaves it halted.
  m->SuspendThread(true);
  EXPECT_THROW(m->SetMemoText(L"three"), std::runtime_error);
  EXPECT_TRUE(m->GetHaltBkThread());

  // The throwing handler has to go before the last replacement. That one then succeeds and shows
  // that the normal way out also puts back the earlier state, here halted, and does not simply
  // release.
  m->SetOnChange(nullptr);
  m->SetMemoText(L"four");
  EXPECT_TRUE(m->GetHaltBkThread());
  EXPECT_EQ(L"four", m->GetMemoText());
}

TEST(QvMemoLifecycle, SaveReleasesTheWorkerOnlyWhenItRanBefore) {
  TFakeWorkerScope workers;
  auto m = NewMemo(L"x");
  // The first save starts from a released worker and must end released; the second starts halted
  // and must end halted. Both write the same file, so the second also saves over an existing one.
  m->SuspendThread(false);
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring name = std::wstring(tmp) + L"qvmemo_halt_probe.txt";
  EXPECT_TRUE(m->SaveToFile(name, false, false, true, false, L"", false, false));
  EXPECT_FALSE(m->GetHaltBkThread());
  m->SuspendThread(true);
  EXPECT_TRUE(m->SaveToFile(name, false, false, true, false, L"", false, false));
  EXPECT_TRUE(m->GetHaltBkThread());
  DeleteFileW(name.c_str());
}

TEST(QvMemoLifecycle, DestroyedWhileTheWorkerDeliversCalls) {
  TFakeWorkerScope workers(true);
  std::atomic<bool> destroyed{false};
  std::atomic<int> callsAfter{0};
  // OnMake has to be set before NewMemo, because the worker is made while the editor is being
  // constructed.
  workers.OnMake = [&](memotest::TFakeWorker& w) {
    w.OnCall = [&](TQvCustomMemo&) {
      // Calls are counted only once the flag is up, so those delivered while the editor lives, or
      // while its destructor runs, do not fail the test.
      if (destroyed) ++callsAfter;
    };
  };
  auto m = NewMemo(L"a\r\nb\r\nc");
  m->SuspendThread(false);
  memotest::TFakeWorker* w = workers.Made.at(0);
  // Let jobs and calls flow for a moment.
  for (int i = 0; i < 200 && (w->Delivered < 5 || w->Jobs < 5); ++i) TThread::CheckSynchronize(5);
  EXPECT_GE(w->Delivered.load(), 5);
  EXPECT_GE(w->Jobs.load(), 5);
  m.reset();
  // The flag goes up after reset() has returned, when the editor is completely gone; any call that
  // still reaches the handler from here on would be using a dead object.
  destroyed = true;
  // Calls queued before and during the destruction arrive now and must do nothing.
  for (int i = 0; i < 20; ++i) TThread::CheckSynchronize(2);
  EXPECT_EQ(0, callsAfter.load());
}

TEST(QvMemoLifecycle, MacroFolderComesFromTheDataFolder) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring folder = std::wstring(tmp) + L"qvmemo_data_probe";
  std::unique_ptr<TQvCustomMemo> m(TQvCustomMemo::CreateAndSetDataFolder(nullptr, folder));
  EXPECT_EQ(folder + L"\\Data\\Macros\\", m->GetMacroHolder()->GetFolder());
  // The folder must exist on disk, not just be named: creating the editor also makes the
  // directories.
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"\\Data\\Macros").c_str()));
  m.reset();
  // RemoveDirectoryW removes empty directories only, so they go from the innermost outwards, after
  // the editor is gone.
  RemoveDirectoryW((folder + L"\\Data\\Macros").c_str());
  RemoveDirectoryW((folder + L"\\Data").c_str());
  RemoveDirectoryW(folder.c_str());
  // The data folder is not held by the editor, so it outlives m and is set again here for the
  // tests that follow.
  SetDataFolder(L"");
}

}  // namespace
