// Text dragged out of a window of the program: what its data object carries, how the source
// answers the drag's loop (drop, cancel, go on), the program's own cursors for each effect, and
// what a drag reports for each way the loop ends.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <vector>

#include "WindowTestSupport.h"
#include "platform/Forms.h"
#include "platform/OleDropTarget.h"

namespace {

// Replaces the system's drag loop for one test.
class TDragLoopScope {
 public:
  // SetDragLoop hands back the loop it replaces. Keeping that one lets the destructor restore it
  // even when a failed ASSERT leaves the test early.
  explicit TDragLoopScope(TOleTextSource::TDragLoop Loop) { FPrevious = TOleTextSource::SetDragLoop(std::move(Loop)); }
  ~TDragLoopScope() { TOleTextSource::SetDragLoop(std::move(FPrevious)); }

 private:
  TOleTextSource::TDragLoop FPrevious;
};

TEST(TextDragSource, TheDataCarriesTheTextAndItsWindowOnlyInsideTheProcess) {
  TForm form;
  TDropData seen;
  // Runs in place of the system's loop and reads the data through the program's own drop target
  // code, so both sides of the format are checked together. It stays installed for the second
  // Execute, which overwrites seen.
  TDragLoopScope loop([&](IDataObject* data, IDropSource*, DWORD, DWORD* effect) {
    seen = TOleDropTarget::ReadData(data);
    *effect = DROPEFFECT_COPY;
    return DRAGDROP_S_DROP;
  });
  TOleTextSource source;
  source.Tag = form.GetHandle();
  source.Text = L"line one\r\nline two";
  source.Execute();
  EXPECT_TRUE(seen.HasText);
  EXPECT_EQ(seen.Text, L"line one\r\nline two") << "no terminator and nothing cut";
  EXPECT_EQ(seen.SourceWindow, form.GetHandle());
  EXPECT_TRUE(seen.Files.empty());

  // A window that is gone is no source.
  TOleTextSource orphan;
  orphan.Text = L"x";
  {
    TForm gone;
    // The form dies at the closing brace, so the tag is then a handle to no window. The text must
    // still be carried, only without a source.
    orphan.Tag = gone.GetHandle();
  }
  orphan.Execute();
  EXPECT_EQ(seen.SourceWindow, nullptr);
  EXPECT_EQ(seen.Text, L"x");
}

TEST(TextDragSource, TheButtonsAndEscapeDecideTheDrop) {
  // Holding the left button alone goes on, letting it go drops, and Ctrl makes no difference to
  // either. Escape or the right button cancels although the left one is still down.
  const struct {
    BOOL Escape;
    DWORD Keys;
    HRESULT Answer;
  } cases[] = {
      {FALSE, MK_LBUTTON, S_OK},
      {FALSE, MK_LBUTTON | MK_CONTROL, S_OK},
      {FALSE, 0, DRAGDROP_S_DROP},
      {FALSE, MK_CONTROL, DRAGDROP_S_DROP},
      {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
  };
  std::vector<HRESULT> answers;
  TDragLoopScope loop([&](IDataObject*, IDropSource* source, DWORD, DWORD*) {
    for (const auto& c : cases) answers.push_back(source->QueryContinueDrag(c.Escape, c.Keys));
    return DRAGDROP_S_CANCEL;
  });
  TOleTextSource().Execute();
  // The size is checked first: had the loop not run, the comparison below would pass over an empty
  // list.
  ASSERT_EQ(answers.size(), std::size(cases));
  for (size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], cases[i].Answer) << "case " << i;
}

TEST(TextDragSource, EachEffectShowsTheProgramsOwnCursor) {
  ASSERT_TRUE(TOleTextSource::LoadCursors()) << "the cursors are resources of the program";
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  // DROPEFFECT_SCROLL is a flag added to the real effect, so it must be ignored beside copy or
  // move and counts as no effect when alone. A link, which is not offered, also shows the "none"
  // cursor.
  const struct {
    DWORD Effect;
    int Cursor;
  } cases[] = {
      {DROPEFFECT_COPY, TOleTextSource::crDragCopy},
      {DROPEFFECT_MOVE, TOleTextSource::crDragMove},
      {DROPEFFECT_MOVE | DROPEFFECT_SCROLL, TOleTextSource::crDragMove},
      {DROPEFFECT_COPY | DROPEFFECT_SCROLL, TOleTextSource::crDragCopy},
      {DROPEFFECT_NONE, TOleTextSource::crDragNone},
      {DROPEFFECT_LINK, TOleTextSource::crDragNone},
      {DROPEFFECT_SCROLL, TOleTextSource::crDragNone},
  };
  std::vector<HCURSOR> shown;
  std::vector<HRESULT> answers;
  TDragLoopScope loop([&](IDataObject*, IDropSource* source, DWORD, DWORD*) {
    for (const auto& c : cases) {
      answers.push_back(source->GiveFeedback(c.Effect));
      // Read at once, before the next feedback call replaces the cursor.
      shown.push_back(GetCursor());
    }
    return DRAGDROP_S_CANCEL;
  });
  TOleTextSource().Execute();
  ASSERT_EQ(shown.size(), std::size(cases));
  std::set<HCURSOR> distinct;
  for (size_t i = 0; i < shown.size(); ++i) {
    // S_OK tells OLE that the source has set the cursor itself; DRAGDROP_S_USEDEFAULTCURSORS would
    // ask for the standard ones.
    EXPECT_EQ(answers[i], S_OK) << "the system's cursors are not used";
    EXPECT_EQ(shown[i], Screen->GetCursors(cases[i].Cursor)) << "case " << i;
    EXPECT_NE(shown[i], arrow);
    distinct.insert(shown[i]);
  }
  // Seven cases must come down to three handles, so the cursors for copy, move and none cannot
  // share one picture.
  EXPECT_EQ(distinct.size(), 3u) << "three different pictures";
}

TEST(TextDragSource, TheResultIsWhatTheTargetDidAndWhetherADragRan) {
  // The effect counts only after a drop: a cancelled loop that still reports MOVE yields NONE, so
  // a caller cannot mistake it for a finished move and delete the text.
  const struct {
    HRESULT Loop;
    DWORD Effect;
    DWORD Result;
    bool Started;
  } cases[] = {
      {DRAGDROP_S_DROP, DROPEFFECT_MOVE, DROPEFFECT_MOVE, true},
      {DRAGDROP_S_DROP, DROPEFFECT_COPY, DROPEFFECT_COPY, true},
      {DRAGDROP_S_DROP, DROPEFFECT_NONE, DROPEFFECT_NONE, true},  // refused
      {DRAGDROP_S_CANCEL, DROPEFFECT_MOVE, DROPEFFECT_NONE, true},
      {E_UNEXPECTED, DROPEFFECT_COPY, DROPEFFECT_NONE, false},  // no drag could run
  };
  for (const auto& c : cases) {
    DWORD allowed = 0;
    TDragLoopScope loop([&](IDataObject*, IDropSource*, DWORD Allowed, DWORD* effect) {
      allowed = Allowed;
      *effect = c.Effect;
      return c.Loop;
    });
    // Starts as the opposite of what is expected, so an Execute that never writes it fails the
    // check.
    bool started = !c.Started;
    EXPECT_EQ(TOleTextSource().Execute(DROPEFFECT_COPY | DROPEFFECT_MOVE, &started), c.Result);
    EXPECT_EQ(started, c.Started);
    EXPECT_EQ(allowed, static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE));
  }
}

}  // namespace
