// The annotation bar: its geometry maps rows to heights and back, its marks land where that
// geometry says (sampled from the panel painted on a memory bitmap), a click puts the caret on
// the row at the height clicked, and a panel too short for a band or an empty document paints
// nothing and sends clicks to the first row.
#include <gtest/gtest.h>

#include <memory>

#include "QvMemoTestPeer.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/ExtCtrls.h"

using memotest::NewMemoOnForm;

namespace {

// Each test gets a form, an editor and a 24-pixel-wide panel from NewBar, whose paint handler
// calls AnnotationBarPaint. The tests set row attributes, braces, folds or selections on the
// editor, have the panel painted into a bitmap with PaintTo, and only then compare single pixels.
// The sampled heights come from AnnotationBand and AnnotationRowY, the mapping the first test
// checks by itself, so the samples follow the band wherever it lies. The form has to outlive every
// painting and click, because it owns the panel and the handler keeps a bare pointer to the
// editor.
struct TBar {
  memotest::TMemoOnForm Form;
  TPanel* Panel = nullptr;  // the form owns it
};

TBar NewBar(const std::wstring& Text, int PanelHeight) {
  TBar b{NewMemoOnForm(Text), nullptr};
  b.Panel = new TPanel(b.Form.Form.get());
  b.Panel->SetParent(b.Form.Form.get());
  // A caption or an outer bevel could put pixels of its own where the tests sample the marks.
  b.Panel->SetShowCaption(false);
  b.Panel->SetBevelOuter(TBevelCut::bvNone);
  b.Panel->SetBounds(410, 0, 24, PanelHeight);
  TQvMemo* memo = b.Form.Memo;
  // The handler copies the editor's pointer instead of referring to b, which is a local that is
  // returned from here.
  b.Panel->SetOnPaint([memo](TObject* s) { memo->AnnotationBarPaint(s); });
  memo->SetAnnotationPanel(b.Panel);
  return b;
}

TEST(AnnotationBar, RowsMapToHeightsAndBack) {
  for (int height : {120, 300, 700}) {
    for (int rows : {1, 7, 50, 400}) {
      SCOPED_TRACE(testing::Message() << height << " pixels, " << rows << " rows");
      auto b = NewBar(memotest::Rows(rows), height);
      TQvMemo& m = *b.Form.Memo;
      const TQvMemo::TAnnotationBand band = m.AnnotationBand(b.Panel->GetClientRect());
      // The band may count more rows than the text has, so the loop below runs to band.N and
      // checks those too.
      ASSERT_GE(band.N, rows);
      ASSERT_GT(band.H, 0);
      EXPECT_EQ(band.T, TQvMemo::AnnotationRowY(band, 0));
      // Row N, one past the last, is a valid argument and gives the lower end of the last row; the
      // loop needs it for t + 1.
      EXPECT_LE(TQvMemo::AnnotationRowY(band, band.N), band.B);
      for (int t = 0; t < band.N; ++t) {
        const int y = TQvMemo::AnnotationRowY(band, t), next = TQvMemo::AnnotationRowY(band, t + 1);
        ASSERT_LE(y, next);
        // With two or more pixels per row the midpoint lies past the row's own start and before
        // the next one: heights 10 and 12 give 11.
        if (band.H >= 2 * band.N) {
          // Every row has a stretch of its own; its middle leads back to the row.
          ASSERT_EQ(t, TQvMemo::AnnotationYRow(band, (y + next) / 2)) << t;
        } else {
          // More rows than pixels: a height leads back to a row that close.
          const int back = TQvMemo::AnnotationYRow(band, y);
          ASSERT_LE(back, t);
          // The bound is the rows that share a pixel plus one for rounding: 400 rows on 100 pixels
          // allow 400 / 100 + 1 = 5 rows, 50 rows on 80 pixels allow 0 + 1.
          ASSERT_LE(t - back, band.N / std::max(band.H, 1) + 1) << t;
        }
      }
      EXPECT_EQ(0, TQvMemo::AnnotationYRow(band, band.T - 15)) << "above the band";
    }
  }
}

// GetPixel returns CLR_INVALID for a point outside the bitmap, so a sample that misses the panel
// fails instead of passing as background.
COLORREF Pixel(TBitmap& bmp, int x, int y) { return GetPixel(bmp.Canvas().GetHandle(), x, y); }

TEST(AnnotationBar, MarksLandOnTheirRows) {
  auto b = NewBar(memotest::Rows(20), 300);
  TQvMemo& m = *b.Form.Memo;
  m.GetLineAttributes(5)->SetLinemark(true);
  m.GetLineAttributes(10)->SetChanged(true);
  m.GetLineAttributes(19)->SetChangeSaved(true);
  m.GetLineAttributes(7)->Bookmark = 3;
  m.GetLineAttributes(8)->FindId = 2;
  // An id above 127 does not fit a signed byte, where 200 would turn into -56 and no longer look
  // like a found line.
  m.GetLineAttributes(2)->FindId = 200;  // a line of a long multi-line find
  // The caret's fold, rows 16 to 18: its head and end rows are marked, not the row inside.
  m.GetLineAttributes(16)->SetNodeHead(true);
  m.GetLineAttributes(18)->SetNodeEnd(true);
  // Set through the test peer, so the test needs no syntax that would find the fold by itself.
  TQvMemoTestPeer::SetCurrentFold(m, 16, 18);
  // The selection runs from row 12 to row 14 and leaves the caret on row 14. Row 13 is sampled for
  // the selection colour, because the caret's line crosses row 14.
  m.SetSelection2(0, 12, 2, 14, false, false);
  TBitmap bmp;
  b.Panel->PaintTo(bmp);
  const TQvMemo::TAnnotationBand band = m.AnnotationBand(b.Panel->GetClientRect());
  ASSERT_GT(band.H, 0);
  // With a client width of 24 the samples fall at x 2, 12 and 21, one in each of the three
  // columns.
  const int W = b.Panel->GetClientRect().right;
  auto y = [&](int row) { return TQvMemo::AnnotationRowY(band, row); };
  const COLORREF bk = ColorToRGB(m.GetBkColor());
  struct {
    const char* What;
    int X, Y;
    // A literal COLORREF reads blue, green, red from the high byte down: 0x00D7FF is red 255,
    // green 215, blue 0.
    COLORREF Want;
  } samples[] = {
      {"line mark, right column", W - 3, y(5) + 1, ColorToRGB(0xFFE0C0)},
      {"changed row, left column", 2, y(10) + 1, ColorToRGB(0x00D7FF)},
      {"changed and saved last row, left column", 2, y(19) + 1, ColorToRGB(0x55C04B)},
      {"selection, middle column", W / 2, y(13) + 1, ColorToRGB(m.GetSelBkColor())},
      {"caret row across", 2, y(14), ColorToRGB(m.GetHighlightFindColor())},
      {"numbered bookmark, right column", W - 3, y(7) + 2, ColorToRGB(m.GetBookmarkColor())},
      {"found text, middle column", W / 2, y(8) + 2, ColorToRGB(m.GetHighlightFindColor())},
      {"found text stays in its column", W - 3, y(8) + 1, bk},
      {"found text of a find line past the 127th", W / 2, y(2) + 2, ColorToRGB(m.GetHighlightFindColor())},
      {"head of the caret's fold, middle column", W / 2, y(16) + 1, ColorToRGB(m.GetSelBkColor())},
      {"end of the caret's fold, middle column", W / 2, y(18) + 1, ColorToRGB(m.GetSelBkColor())},
      {"inside the caret's fold", W / 2, y(17) + 1, bk},
      {"an unmarked row", W / 2, y(3) + 1, bk},
      {"the line mark stays in its column", W / 2, y(5) + 1, bk},
      {"above the band", W / 2, band.T - 5, bk},
  };
  for (const auto& s : samples) {
    SCOPED_TRACE(s.What);
    EXPECT_EQ(s.Want, Pixel(bmp, s.X, s.Y));
  }
}

// Marks whose colour is not the editor's own: the highlighted braces in the syntax's colour for
// highlighted brace text, and, comparing two texts, one line per differing row in the colour of
// its kind, with no other mark drawn.
TEST(AnnotationBar, BracesAndDifferencesInTheirColours) {
  auto b = NewBar(memotest::Rows(20), 300);
  TQvMemo& m = *b.Form.Memo;
  const TColor braceText = 0x2040A0;
  auto styles = std::make_shared<TQvCustomMemoStyles>();
  styles->SetBraceHighlightTextColor(braceText);
  m.SetSyntaxStyles(styles);
  // The braces are written straight into the editor on rows 4 and 9, so neither a caret move nor
  // brace matching takes part.
  TQvMemoTestPeer::LeftBrace(m) = TBracePoint{0, 4, 1};
  TQvMemoTestPeer::RightBrace(m) = TBracePoint{0, 9, 1};
  // This mark and the selection below are set in order to be absent later, when the comparison is
  // painted.
  m.GetLineAttributes(15)->SetLinemark(true);
  m.SetSelection2(0, 12, 2, 14, false, false);
  const TQvMemo::TAnnotationBand band = m.AnnotationBand(b.Panel->GetClientRect());
  ASSERT_GT(band.H, 0);
  const int W = b.Panel->GetClientRect().right;
  auto y = [&](int row) { return TQvMemo::AnnotationRowY(band, row); };
  const COLORREF bk = ColorToRGB(m.GetBkColor());
  {
    TBitmap bmp;
    b.Panel->PaintTo(bmp);
    // The two braces share the middle column from opposite sides: at width 24 the left one is
    // sampled at x 8 and the right one at x 15.
    EXPECT_EQ(ColorToRGB(braceText), Pixel(bmp, W / 3, y(4) + 1)) << "left brace";
    EXPECT_EQ(ColorToRGB(braceText), Pixel(bmp, 2 * W / 3 - 1, y(9) + 1)) << "right brace";
  }
  // The marks set above stay in place; only the mode changes between the two paintings.
  m.SetTextDiffMode(true);
  const struct {
    int Row, Kind;
    COLORREF Want;
  } rows[] = {{2, 1, RGB(170, 170, 255)}, {6, 2, RGB(255, 170, 170)}, {11, 3, RGB(170, 255, 170)}};
  for (const auto& r : rows) m.GetLineAttributes(r.Row)->TextDiffKind = static_cast<int8_t>(r.Kind);
  // A fresh bitmap, so no pixel of the first painting can be taken for one of this.
  TBitmap bmp;
  b.Panel->PaintTo(bmp);
  // The line is sampled at the row's own height near both edges, which shows that it spans the
  // panel, and one pixel lower, which shows that it is one pixel high.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Kind);
    EXPECT_EQ(r.Want, Pixel(bmp, 2, y(r.Row)));
    EXPECT_EQ(r.Want, Pixel(bmp, W - 2, y(r.Row)));
    EXPECT_EQ(bk, Pixel(bmp, W / 2, y(r.Row) + 1)) << "one line";
  }
  // None of these rows has a difference, so background here means that the ordinary mark was left
  // out.
  struct {
    const char* What;
    int X, Y;
  } plain[] = {{"line mark", W - 3, y(15) + 1},
               {"selection", W / 2, y(13) + 1},
               {"caret row", 2, y(14)},
               {"left brace", W / 3, y(4) + 1}};
  for (const auto& p : plain) EXPECT_EQ(bk, Pixel(bmp, p.X, p.Y)) << p.What << " drawn while comparing";
}

TEST(AnnotationBar, EveryCursorsSelectionShows) {
  auto b = NewBar(memotest::Rows(20), 300);
  TQvMemo& m = *b.Form.Memo;
  m.SetAllowMultiEditMode(true);
  m.SetSelection2(1, 2, 2, 3, false, false);
  // Each selection goes into the list before the next one is made; the list then holds rows 2 to 3
  // and rows 8 to 9.
  m.AddSelectionAsMultiSelection(false);
  m.SetSelection2(0, 8, 3, 9, false, false);
  m.AddSelectionAsMultiSelection(false);
  ASSERT_EQ(2u, m.GetMultiCursorList().size());
  // The caret moves to a row that is not sampled, so its line cannot cover a selection and the
  // colours must come from the list.
  m.SetCursor(0, 15, true);
  TBitmap bmp;
  b.Panel->PaintTo(bmp);
  const TQvMemo::TAnnotationBand band = m.AnnotationBand(b.Panel->GetClientRect());
  const int W = b.Panel->GetClientRect().right;
  auto y = [&](int row) { return TQvMemo::AnnotationRowY(band, row); };
  const COLORREF sel = ColorToRGB(m.GetSelBkColor()), bk = ColorToRGB(m.GetBkColor());
  const struct {
    int Row;
    COLORREF Want;
  } rows[] = {{2, sel}, {3, sel}, {8, sel}, {9, sel}, {1, bk}, {5, bk}, {11, bk}};
  for (const auto& r : rows) EXPECT_EQ(r.Want, Pixel(bmp, W / 2, y(r.Row) + 1)) << "row " << r.Row;
}

TEST(AnnotationBar, ClicksPutTheCaretOnTheRow) {
  auto b = NewBar(memotest::Rows(60), 400);
  TQvMemo& m = *b.Form.Memo;
  const TQvMemo::TAnnotationBand band = m.AnnotationBand(b.Panel->GetClientRect());
  // Halfway between the starts of rows 37 and 38, so a rounding of one pixel does not change the
  // row.
  const int mid = (TQvMemo::AnnotationRowY(band, 37) + TQvMemo::AnnotationRowY(band, 38)) / 2;
  // A selection and a caret away from column 0, so the checks after the click show that both were
  // reset.
  m.SetSelection2(0, 1, 3, 2, false, false);
  m.AnnotationBarClickAt(mid);
  EXPECT_EQ(37, m.GetCurY());
  EXPECT_EQ(0, m.GetCurX());
  EXPECT_FALSE(m.HasSelection());
  m.AnnotationBarClickAt(2);
  EXPECT_EQ(0, m.GetCurY()) << "above the band";
  // The lowest pixel of the panel must give the last row of the text, even if the band counts more
  // rows than that.
  m.AnnotationBarClickAt(399);
  EXPECT_EQ(59, m.GetCurY()) << "below the last row";
}

TEST(AnnotationBar, ShortPanelsAndEmptyDocuments) {
  for (const std::wstring& text : {memotest::Rows(30), std::wstring()}) {
    for (int height : {30, 60, 0}) {
      SCOPED_TRACE(testing::Message() << height << (text.empty() ? " empty" : " rows"));
      auto b = NewBar(text, height);
      TQvMemo& m = *b.Form.Memo;
      // Gives the panel something to draw: a line mark would show in the right column, the one
      // sampled below.
      m.GetLineAttributes(0)->SetLinemark(true);
      // With text the caret starts on row 12, so ending on row 0 proves that the click moved it;
      // an empty document has only row 0.
      m.SetCursor(0, text.empty() ? 0 : 12, true);
      TBitmap bmp;
      b.Panel->PaintTo(bmp);
      const int W = b.Panel->GetClientRect().right;
      // At height 0 this loop does not run, and that case checks only the painting call and the
      // click.
      for (int yy = 0; yy < height; ++yy)
        ASSERT_EQ(ColorToRGB(m.GetBkColor()), Pixel(bmp, W - 3, yy)) << "nothing drawn at " << yy;
      m.AnnotationBarClickAt(height / 2);
      EXPECT_EQ(0, m.GetCurY());
    }
  }
}

}  // namespace
