// The status bar: panel places, owner-drawn and plain panels, simple mode, and its place at the
// bottom of a form.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WindowTestSupport.h"
#include "platform/ComCtrls.h"
#include "platform/Exception.h"
#include "platform/Forms.h"

namespace {

// Counts exact matches over the full height in columns Left to Right - 1, so a panel's own left
// and right edges can be passed without counting its neighbour's first column.
int CountColour(TBitmap& B, TColor C, int Left, int Right) {
  int n = 0;
  for (int y = 0; y < B.GetHeight(); ++y)
    for (int x = Left; x < Right; ++x) n += B.GetPixel(x, y) == C;
  return n;
}

class StatusBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Bar.SetBounds(0, 0, 300, 22);
    Bar.SetColor(clWhite);
    Bar.Font().SetColor(clBlack);
    // These widths put the left edges at 0, 2, 62 and 142. By its own width the last panel would
    // end at 192, but it is stretched to the bar's 300.
    for (int width : {2, 60, 80, 50}) Bar.AddPanel()->SetWidth(width);
    Bar.GetPanel(1)->SetText(L"Ln 12, Col 4");
    Bar.GetPanel(2)->SetStyle(TStatusPanelStyle::psOwnerDraw);
    Bar.GetPanel(3)->SetStyle(TStatusPanelStyle::psOwnerDraw);
    Bar.GetPanel(3)->SetText(L"UTF-8");
    // Logs which panels reach the handler and gives them different looks: panel 2 solid blue,
    // panel 3 black text on white. The pixel counts in the tests rest on these colours.
    Bar.SetOnDrawPanel([this](TStatusBar* sender, TStatusPanel* panel, const RECT& r) {
      EXPECT_EQ(sender, &Bar);
      Drawn.push_back(panel->GetIndex());
      TCanvas& c = sender->Canvas();
      c.Brush().SetColor(panel->GetIndex() == 2 ? clBlue : clWhite);
      c.FillRect(r);
      if (panel->GetIndex() == 3) c.TextOut(r.left + 2, r.top + 2, panel->GetText());
    });
  }

  TStatusBar Bar;
  std::vector<int> Drawn;
};

TEST_F(StatusBarTest, PanelsLieSideBySideAndTheLastReachesTheEnd) {
  struct Case {
    int Index, Left, Right;
  };
  for (const Case& c : {Case{0, 0, 2}, Case{1, 2, 62}, Case{2, 62, 142}, Case{3, 142, 300}}) {
    RECT r = Bar.GetPanelRect(c.Index);
    EXPECT_EQ(r.left, c.Left) << c.Index;
    EXPECT_EQ(r.right, c.Right) << c.Index;
  }
  struct Hit {
    int X, Index;
  };
  // A left edge belongs to its panel and a right edge to the next one: 61 is still panel 1, 62 is
  // panel 2. Points off the bar give -1.
  for (const Hit& h : {Hit{-1, -1}, Hit{0, 0}, Hit{2, 1}, Hit{61, 1}, Hit{62, 2}, Hit{299, 3}, Hit{300, -1}})
    EXPECT_EQ(Bar.GetPanelAt(h.X), h.Index) << h.X;
  EXPECT_THROW(Bar.GetPanel(4), EListError);
}

TEST_F(StatusBarTest, OwnerDrawnPanelsGoThroughTheHandlerAndTextPanelsShowTheirText) {
  TBitmap bitmap;
  Bar.PaintTo(bitmap);
  EXPECT_EQ(Drawn, (std::vector<int>{2, 3}));
  EXPECT_GT(CountColour(bitmap, clBlack, 2, 62), 10) << "panel 1's text";
  // Panel 2 covers 80 x 22 = 1760 pixels; asking for more than 70 * 18 = 1260 leaves room for
  // edges the handler does not fill.
  EXPECT_GT(CountColour(bitmap, clBlue, 62, 142), 70 * 18) << "panel 2 filled by the handler";
  EXPECT_EQ(CountColour(bitmap, clBlue, 142, 300), 0);
  EXPECT_GT(CountColour(bitmap, clBlack, 142, 300), 10) << "panel 3's text drawn by the handler";

  // The handler may widen its panel while drawing (the position panel does).
  Bar.SetOnDrawPanel([](TStatusBar*, TStatusPanel* panel, const RECT&) { panel->SetWidth(90); });
  Bar.PaintTo(bitmap);
  // Panels 0 and 1 keep their widths, so panel 2 still starts at 62 and its right edge moves from
  // 142 to 152.
  EXPECT_EQ(Bar.GetPanelRect(2).right, 62 + 90);
}

TEST_F(StatusBarTest, SimpleModeShowsOneTextInPlaceOfThePanels) {
  Bar.SetSimpleText(L"Searching for \"needle\" ...");
  Bar.SetSimplePanel(true);
  TBitmap bitmap;
  Bar.PaintTo(bitmap);
  EXPECT_TRUE(Drawn.empty());
  EXPECT_EQ(CountColour(bitmap, clBlue, 0, 300), 0);
  // In panel mode this range is panel 2, filled blue without text, so black pixels here must come
  // from the simple text.
  EXPECT_GT(CountColour(bitmap, clBlack, 62, 142), 10) << "the simple text runs across the panels";

  Bar.SetSimplePanel(false);
  Bar.SetSimpleText(L"");
  Bar.PaintTo(bitmap);
  EXPECT_EQ(Drawn, (std::vector<int>{2, 3}));
  EXPECT_GT(CountColour(bitmap, clBlue, 62, 142), 0);
}

TEST_F(StatusBarTest, SitsAtTheBottomOfItsFormAndReportsResizes) {
  TForm form;
  form.SetBounds(0, 0, 400, 300);
  auto* bar = new TStatusBar(&form);
  int resizes = 0;
  // Set before the bar gets its parent, so the first placement may be counted too; hence the check
  // below asks for at least one call, not an exact number.
  bar->SetOnResize([&](TObject*) { ++resizes; });
  bar->SetParent(&form);
  RECT client = form.GetClientRect();
  EXPECT_EQ(bar->GetTop(), client.bottom - bar->GetHeight());
  EXPECT_EQ(bar->GetWidth(), client.right);
  form.SetBounds(0, 0, 500, 300);
  testsupport::PumpMessages();
  EXPECT_EQ(bar->GetWidth(), form.GetClientRect().right);
  EXPECT_GE(resizes, 1);

  // Its tooltip shows the hint, lines parted by "\r", only while ShowHint is on.
  bar->SetHint(L"Ln 3\rCol 7");
  EXPECT_EQ(testsupport::TooltipText(bar->GetHandle()), L"");
  bar->SetShowHint(true);
  // The single "\r" of the hint comes out as "\r\n" in the tooltip.
  EXPECT_EQ(testsupport::TooltipText(bar->GetHandle()), L"Ln 3\r\nCol 7");
  bar->SetShowHint(false);
  EXPECT_EQ(testsupport::TooltipText(bar->GetHandle()), L"");
}

}  // namespace
