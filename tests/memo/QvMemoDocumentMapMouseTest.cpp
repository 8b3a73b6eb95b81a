// The document map under the mouse (a press scrolls to the pressed place, the page band can be
// dragged) and the colour literal the colour hint opens the colour dialog for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "QvMemoMouse.h"
#include "QvMemoTestPeer.h"

using memotest::Lp;
using memotest::NewMemoOnForm;

namespace {

std::wstring Rows(int n) {
  std::wstring s;
  for (int i = 0; i < n; ++i) s += L"row " + std::to_wstring(i) + L"\r\n";
  return s;
}

// An editor of 300 rows showing its map, whose rows are MapRowHeight pixels high and whose
// page band starts at the top.
memotest::TMemoOnForm MapMemo(int MapRowHeight) {
  auto f = NewMemoOnForm(Rows(300));
  TQvMemo& m = *f.Memo;
  m.SetShowDocumentMap(true);
  DocumentMapRecord& map = m.GetDocumentMapInfo();
  map.LineHeight = MapRowHeight;
  map.PageStartTop = 0;
  return f;
}

int MapX(TQvMemo& m) { return m.GetClientRect().right - 10; }

TEST(QvMemoDocumentMap, APressScrollsToThePressedRow) {
  struct Case {
    int Y;
    int WantTop;  // -1: the same as before
    bool WantDrag;
  } cases[] = {
      {150, -2, false},  // below the band: scrolled so the pressed row is mid-page
      {5, -1, true},     // on the band: the band can be dragged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Y);
    auto f = MapMemo(1);
    TQvMemo& m = *f.Memo;
    const int page = m.GetVScrollPage();
    ASSERT_GT(page, 2);
    SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(POINT{MapX(m), c.Y}));
    const int want = c.WantTop == -1 ? 0 : c.Y - page / 2;
    EXPECT_EQ(want, m.GetTopLine());
    EXPECT_EQ(c.WantDrag, m.GetLeftButtonDown());
    EXPECT_EQ(0, m.GetCurY());  // the caret stays where it was
    SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, Lp(POINT{MapX(m), c.Y}));
  }
}

TEST(QvMemoDocumentMap, ThePressOfTheTextIsNotTheMaps) {
  auto f = MapMemo(1);
  TQvMemo& m = *f.Memo;
  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(memotest::At(m, 2, 3)));
  SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, Lp(memotest::At(m, 2, 3)));
  EXPECT_EQ(3, m.GetCurY());
  EXPECT_EQ(0, m.GetTopLine());
}

TEST(QvMemoDocumentMap, DraggingTheBandScrollsTheText) {
  auto f = MapMemo(1);
  TQvMemo& m = *f.Memo;
  const int page = m.GetVScrollPage();
  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(POINT{MapX(m), 5}));
  ASSERT_TRUE(m.GetLeftButtonDown());
  // The map's painter moves the band with the text: on a map shorter than the control the
  // band's top is the top line's map row.
  auto moveTo = [&](int X, int Y) {
    SendMessageW(m.GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, Lp(POINT{X, Y}));
    m.GetDocumentMapInfo().PageStartTop = m.GetTopLine();
  };
  // The drag starts on the band (the first move of a press there) ...
  moveTo(MapX(m), 12);
  EXPECT_EQ(std::max(12 - page / 2, 0), m.GetTopLine());
  moveTo(MapX(m), 80);
  EXPECT_EQ(80 - page / 2, m.GetTopLine());
  // ... and then follows the pointer, also off the map.
  moveTo(20, 100);
  EXPECT_EQ(100 - page / 2, m.GetTopLine());
  SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, Lp(POINT{20, 100}));
  EXPECT_EQ(0, m.GetCurY());  // the drag moved no caret
}

// A map taller than the control: the pointer's place between the half bands at the top and
// the bottom is the place in the document.
TEST(QvMemoDocumentMap, ATallMapMapsThePointerOntoTheWholeDocument) {
  auto f = MapMemo(4);
  TQvMemo& m = *f.Memo;
  const int H = 4, page = m.GetVScrollPage(), vmax = m.GetVScrollMax();
  const int height = m.GetClientRect().bottom;
  ASSERT_GT(vmax * H, height);
  const int d = (H + H * page) / 2;
  // The last top line the text can scroll to.
  m.DoScroll(TMemoScrollBar::sbVertical, 100000);
  const int lastTop = m.GetTopLine();
  m.DoScroll(TMemoScrollBar::sbVertical, -100000);
  ASSERT_EQ(0, m.GetTopLine());
  struct Case {
    int Y, WantTop;
  } cases[] = {{0, 0}, {d, 0}, {height / 2, vmax / 2}, {height - d, lastTop}, {height + 50, lastTop}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Y);
    m.ScrollToDocumentMapY(c.Y);
    EXPECT_NEAR(c.WantTop, m.GetTopLine(), 1);
  }
}

TEST(QvMemoDocumentMap, NoMapRowHeightScrollsNothing) {
  auto f = MapMemo(0);
  TQvMemo& m = *f.Memo;
  m.ScrollToDocumentMapY(200);
  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(POINT{MapX(m), 200}));
  SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, Lp(POINT{MapX(m), 200}));
  EXPECT_EQ(0, m.GetTopLine());
}

TEST(QvMemoColorDialog, TheColourLiteralIsSelectedAndTheHostAsked) {
  struct Case {
    int PosX, PosY, PosLen;
    int WantStart, WantEnd;  // -1: nothing selected, no event
  } cases[] = {
      {8, 0, 7, 7, 14},    // "#ff0000" (the place counts from 1)
      {8, 0, 99, 7, 15},   // kept inside the row
      {1, 5, 3, -1, -1},   // no such row
      {1, -1, 3, -1, -1},  // no literal
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.PosX << " " << c.PosY << " " << c.PosLen);
    auto f = NewMemoOnForm(L"color: #ff0000;");
    TQvMemo& m = *f.Memo;
    int asked = 0;
    m.SetOnShowColorDialog([&](TObject* Sender) {
      EXPECT_EQ(&m, Sender);
      ++asked;
    });
    m.ColorHintInfo() = {c.PosX, c.PosY, c.PosLen};
    m.OpenColorDialog();
    if (c.WantStart < 0) {
      EXPECT_EQ(0, asked);
      EXPECT_TRUE(m.GetSelText().empty());
      continue;
    }
    EXPECT_EQ(1, asked);
    EXPECT_EQ(std::wstring(L"color: #ff0000;").substr(c.WantStart, c.WantEnd - c.WantStart), m.GetSelText());
    EXPECT_EQ(c.WantEnd, m.GetCurX());
  }
}

}  // namespace
