// Indent guides: which guides a row gets (blank rows carrying on their neighbours' guides, the
// fold around the caret) and where one guide lands in pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/syntax/QvMemoStyles.h"

namespace {

// An editor that records the guides it is asked to draw instead of drawing them.
class TGuideMemo : public TQvMemo {
 public:
  static std::unique_ptr<TGuideMemo> Make(const std::wstring& text) {
    std::unique_ptr<TGuideMemo> m(new TGuideMemo());
    m->AfterConstruction();
    TQvMemoTestPeer::PinCell(*m);
    TQvMemoTestPeer::SetText(*m, text);
    m->SetSyntaxStyles(std::make_shared<TQvCustomMemoStyles>());
    m->SetTabSize(4);
    m->SetShowIndentLines(true);
    return m;
  }
  struct TGuide {
    int X, Level;
    bool Current, AtIndent;
    bool operator==(const TGuide&) const = default;
  };
  std::vector<TGuide> Guides;
  bool DrawIndentGuide(TCanvas&, int X, int, const RECT&, int Level, bool bCurrent, bool bAtIndent) override {
    Guides.push_back({X, Level, bCurrent, bAtIndent});
    return true;
  }
  std::vector<int> GuidesOf(int Line) {
    Guides.clear();
    TBitmap bmp;
    bmp.SetSize(200, 16);
    DrawIndentLines(bmp.Canvas(), Line, RECT{0, 0, 200, 16});
    std::vector<int> xs;
    for (const TGuide& g : Guides) xs.push_back(g.X);
    return xs;
  }

 private:
  TGuideMemo() : TQvMemo(nullptr) {}
};

// One tab stop is 4 cells of 8 pixels.
constexpr int T = 32;

TEST(QvMemoIndentGuides, GuidesOfRowsAndBlankRows) {
  struct Case {
    const wchar_t* Text;
    int Line;
    std::vector<int> Want;
  } cases[] = {
      {L"\t\t\tA", 0, {T, 2 * T}},                  // the stops left of the text, not its own
      {L"    A", 0, {}},                            // one level: no guide
      {L"\t\tA\r\n\r\n\t\tB", 1, {T}},              // between equal rows: their guide
      {L"\t\t\tA\r\n\r\n\tB", 1, {T}},              // down to the lower row's indent
      {L"\tA\r\n\r\n\t\tB", 1, {T}},                // up to the upper row's indent
      {L"\t\tA\r\n\r\nB", 1, {}},                   // before a row at the edge
      {L"\r\n\t\tA", 0, {}},                        // nothing above
      {L"\t\t\tA\r\n   \r\n", 1, {T, 2 * T, 3 * T}},  // a blank row last: the row above's stops
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Text)) + " row " + std::to_string(c.Line));
    auto m = TGuideMemo::Make(c.Text);
    EXPECT_EQ(c.Want, m->GuidesOf(c.Line));
  }
}

TEST(QvMemoIndentGuides, NoGuidesWithoutTheirConditions) {
  struct Case {
    const char* Name;
    void (*Setup)(TGuideMemo&);
  } cases[] = {
      {"switched off", [](TGuideMemo& m) { m.SetShowIndentLines(false); }},
      {"no syntax", [](TGuideMemo& m) { m.TakeSyntaxStyles(); }},
      {"proportional font", [](TGuideMemo& m) { m.SetCellMetrics(8, 16, false); }},
      {"row outside the fold around the caret",
       [](TGuideMemo& m) {
         m.SetShowIndentLineOnActiveNode(true);
         TQvMemoTestPeer::CurFoldStart(m) = 1;
         TQvMemoTestPeer::CurFoldEnd(m) = 2;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = TGuideMemo::Make(L"\t\t\tA\r\n\t\t\tB\r\n\t\t\tC");
    ASSERT_EQ((std::vector<int>{T, 2 * T}), m->GuidesOf(0));
    c.Setup(*m);
    EXPECT_TRUE(m->GuidesOf(0).empty());
  }
  auto m = TGuideMemo::Make(L"\t\t\tA");
  EXPECT_TRUE(m->GuidesOf(-1).empty());
  EXPECT_TRUE(m->GuidesOf(1).empty());
}

TEST(QvMemoIndentGuides, TheFoldAroundTheCaretHasItsOwnGuide) {
  // Rows 0..3: a fold headed at indent T; its body at 2T.
  auto m = TGuideMemo::Make(L"\tif {\r\n\t\tA\r\n\t\tB\r\n\t}");
  m->SetHighlightCurrentNode(true);
  m->SetHighlightCurrentNodeAll(true);
  m->SetHighlightCurrentNodeMin(3);
  TQvMemoTestPeer::CurFoldStart(*m) = 0;
  TQvMemoTestPeer::CurFoldEnd(*m) = 3;
  m->GuidesOf(1);
  // The fold's guide at T replaces the ordinary one there.
  EXPECT_EQ((std::vector<TGuideMemo::TGuide>{{T, 0, true, false}}), m->Guides);
  m->GuidesOf(3);  // the closing row stands at the fold's indent
  EXPECT_EQ((std::vector<TGuideMemo::TGuide>{{T, 0, true, true}}), m->Guides);
  // A fold shorter than the minimum gets ordinary guides.
  m->SetHighlightCurrentNodeMin(5);
  m->GuidesOf(1);
  EXPECT_EQ((std::vector<TGuideMemo::TGuide>{{T, 0, false, false}}), m->Guides);
}

TEST(QvMemoIndentGuides, AGuideLandsAtItsStopInTheLevelsColour) {
  auto f = memotest::NewMemoOnForm(L"\t\tA");
  TQvMemo& m = *f.Memo;
  m.SetIndentLineColor1(RGB(255, 0, 0));
  m.SetIndentLineColor2(RGB(0, 255, 0));
  m.SetIndentLineColor3(RGB(0, 0, 255));
  m.SetShowIndentLinesDotted(false);
  struct Case {
    int Level, LeftCol;
    TColor Want;
    int WantX;
  } cases[] = {
      {0, 0, RGB(0, 0, 255), 10 + T},  // levels cycle 3, 1, 2
      {1, 0, RGB(255, 0, 0), 10 + T},
      {2, 0, RGB(0, 255, 0), 10 + T},
      {-1, 0, RGB(128, 128, 128), 10 + T},
      {0, 1, RGB(0, 0, 255), 10 + T - 8},  // scrolled one column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Level << " " << c.LeftCol);
    TQvMemoTestPeer::LeftCol(m) = c.LeftCol;
    TBitmap bmp;
    bmp.SetSize(100, 16);
    bmp.Canvas().Brush().SetColor(RGB(255, 255, 255));
    bmp.Canvas().FillRect(RECT{0, 0, 100, 16});
    ASSERT_TRUE(m.DrawIndentGuide(bmp.Canvas(), T, 0, RECT{10, 0, 100, 16}, c.Level, false, false));
    EXPECT_EQ(c.Want, bmp.GetPixel(c.WantX, 8));
    EXPECT_EQ(RGB(255, 255, 255), bmp.GetPixel(c.WantX - 1, 8));
    EXPECT_EQ(RGB(255, 255, 255), bmp.GetPixel(c.WantX + 1, 8));
  }
  TBitmap bmp;
  bmp.SetSize(10, 10);
  EXPECT_FALSE(m.DrawIndentGuide(bmp.Canvas(), T, 5, RECT{0, 0, 10, 10}, 0, false, false));  // no such row
}

}  // namespace
