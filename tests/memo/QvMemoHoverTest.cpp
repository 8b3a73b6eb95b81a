// The pointer resting over the text: the hand over a link a click opens, the colour hint's
// timer started again by every real move and release (not by a tremble of the hand), and the
// description of the word the pointer rested on going with the next move.
#include <gtest/gtest.h>

#include <string>

#include "QvMemoMouse.h"
#include "QvMemoTestPeer.h"
#include "memo/editor/QvMemoHintWindow.h"
#include "platform/Timer.h"

using memotest::At;
using memotest::Lp;
using memotest::NewMemoOnForm;

namespace {

void Hover(TQvCustomMemo& m, POINT p) { SendMessageW(m.GetHandle(), WM_MOUSEMOVE, 0, Lp(p)); }

// The editor's one timer of 800 ms: the pointer's rest before the colour hint.
TTimer* ColourTimer(TQvCustomMemo& m) {
  TTimer* found = nullptr;
  for (int i = 0; i < m.GetComponentCount(); ++i)
    if (auto* t = dynamic_cast<TTimer*>(m.GetComponent(i)); t && t->GetInterval() == 800) {
      EXPECT_EQ(nullptr, found) << "two timers of 800 ms";
      found = t;
    }
  return found;
}

TEST(QvMemoHover, TheHandOverALinkThatAClickOpens) {
  auto f = NewMemoOnForm(L"see http://a.org/x now\r\nplain words");
  TQvMemo& m = *f.Memo;
  const struct {
    const char* Name;
    bool Allow;
    int Col, Row;
    bool Selected;  // the link is selected first
    TCursor Want;
  } cases[] = {
      {"on the link", true, 8, 0, false, crHandPoint},
      {"on its first character", true, 4, 0, false, crHandPoint},
      {"before it", true, 1, 0, false, crIBeam},
      {"after it", true, 20, 0, false, crIBeam},
      {"past the row's end", true, 40, 0, false, crIBeam},
      {"a row without a link", true, 3, 1, false, crIBeam},
      {"links not clickable", false, 8, 0, false, crIBeam},
      {"a selected link can be dragged", true, 8, 0, true, crArrow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    m.SetAllowURLClick(c.Allow);
    if (c.Selected)
      m.SetSelection2(4, 0, 18, 0, false, false);
    else
      m.SetSelection2(0, 1, 0, 1, false, false);
    const POINT p = At(m, c.Col, c.Row);
    EXPECT_EQ(c.Want, m.GetCursorAt(p.x, p.y));
  }
}

// Every move of more than two pixels and every release start the 800 ms over; a move of one or
// two pixels leaves the timer as it was, so a trembling hand still gets the hint.
TEST(QvMemoHover, MovesAndReleasesRestartTheColourHintsTimer) {
  auto f = NewMemoOnForm(L"color: #3a7bd5;\r\nsecond row");
  TQvMemo& m = *f.Memo;
  TTimer* timer = ColourTimer(m);
  ASSERT_NE(nullptr, timer);
  const POINT p = At(m, 3, 0);
  const struct {
    const char* Name;
    int Dx, Dy;
    bool Restarted;
  } moves[] = {
      {"a real move", 0, 0, true},   {"one pixel", 1, 0, false},   {"two pixels both ways", 2, 2, false},
      {"three pixels", 3, 0, true},  {"back where it was", 0, 0, true}, {"three down", 0, 3, true},
  };
  Hover(m, POINT{p.x + 40, p.y + 20});
  for (const auto& mv : moves) {
    SCOPED_TRACE(mv.Name);
    timer->SetEnabled(false);
    Hover(m, POINT{p.x + mv.Dx, p.y + mv.Dy});
    EXPECT_EQ(mv.Restarted, timer->GetEnabled());
    if (mv.Restarted) continue;
    // The tremble did not move the point a later move is measured from.
    Hover(m, POINT{p.x + mv.Dx + 2, p.y});
    EXPECT_EQ(mv.Dx + 2 > 2, timer->GetEnabled());
    Hover(m, p);
  }

  // A drag that selects moves the pointer too; the release is a new rest.
  timer->SetEnabled(false);
  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(At(m, 0, 0)));
  SendMessageW(m.GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, Lp(At(m, 5, 0)));
  EXPECT_TRUE(timer->GetEnabled()) << "the drag";
  timer->SetEnabled(false);
  SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, Lp(At(m, 5, 0)));
  EXPECT_TRUE(timer->GetEnabled()) << "the release";
  EXPECT_TRUE(m.HasSelection());
}

// A description of the word under the pointer (layout 10) goes with the next move; the
// parameter hint of the call being typed stays.
TEST(QvMemoHover, AMoveTakesAWordsDescriptionAwayButNotAParameterHint) {
  auto f = NewMemoOnForm(L"printf(\"%d\", 1);");
  TQvMemo& m = *f.Memo;
  f.Form->Show();
  TQvHintWindow* hint = m.GetHintForm();
  ASSERT_NE(nullptr, hint);
  const struct {
    const char* Name;
    uint8_t Layout;
    bool Stays;
  } cases[] = {
      {"a word's description", 10, false},
      {"a parameter hint, first part bold", 1, true},
      {"a parameter hint, second part bold", 2, true},
  };
  int x = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    hint->Active = c.Layout;
    hint->ShowInEditor(10, 40, 120, 30);
    ASSERT_TRUE(hint->GetVisible());
    x = x == 0 ? 60 : 0;
    Hover(m, POINT{At(m, 1, 0).x + x, At(m, 1, 0).y});
    EXPECT_EQ(c.Stays, hint->GetVisible());
    hint->Hide();
  }
}

}  // namespace
