// The document map read back from memory bitmaps: where its top row stands while the editor
// scrolls, the size of its font, the rows' bookmark and change colours, the bars of a map too
// narrow for letters, the gutter taking its width from the map, a small scroll shifting the
// map's last picture to the same result as a fresh paint, the deferred repaint after an edit,
// the page handle passing a press on to the editor, the preview shown while the pointer rests
// on the map and hidden when it leaves, and the frame of Ctrl+wheel over the map, which draws
// the map alone.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/editor/QvGutter.h"
#include "memo/editor/QvMemoMapHandle.h"
#include "memo/editor/QvMemoPopups.h"
#include "platform/ExtCtrls.h"
#include "platform/Input.h"
#include "platform/StdCtrls.h"
#include "platform/WindowTestSupport.h"

using memotest::NewMemoOnForm;
using memotest::TMemoOnForm;

namespace {

constexpr TColor kBack = 0xFFFFFF;
constexpr TColor kMapBack = 0xF8F0E8;
constexpr TColor kBookmark = 0x40C0FF;
constexpr TColor kChanged = 0x2020E0;
constexpr TColor kSaved = 0x20A020;

std::wstring Rows(int n, const std::wstring& Text = L"xxxxxxxxxxxx") {
  std::wstring s;
  for (int i = 0; i < n; ++i) s += Text + std::to_wstring(i) + L"\r\n";
  return s;
}

// An editor with a real monospaced font, plain colours and its map shown.
TMemoOnForm MapMemo(const std::wstring& Text, int MapWidth = 180, int W = 600, int H = 320) {
  TMemoOnForm f = NewMemoOnForm(Text, W, H);
  TQvMemo& m = *f.Memo;
  m.GetHandle();
  TFont font;
  font.SetName(L"DejaVu Sans Mono");
  font.SetSize(10);
  font.SetQuality(TFontQuality::fqNonAntialiased);
  m.SetFont(font);
  m.SetFontQuality(TFontQuality::fqNonAntialiased);
  m.SetCellMetrics(m.GetBmpOut()->Canvas().TextWidth(L"W"), m.GetCellSize().H, true);
  m.SetBkColor(kBack);
  m.SetHighlightLine(false);
  m.SetRightMargin(0);
  m.GetGutter().SetColorTo(clNone);
  m.SetDocumentMapBkColor(kMapBack);
  m.SetDocumentMapWidth(MapWidth);
  m.SetShowDocumentMap(true);
  m.ResizeScrollBars(false, 0);
  return f;
}

struct TShot {
  std::shared_ptr<TBitmap> Bmp = std::make_shared<TBitmap>();
  int MapLeft = 0;  // client x of the map bitmap's x 0
  int LineH = 0;    // a map row's height
  TColor At(int x, int y) const { return Bmp->GetPixel(x, y) & 0xFFFFFF; }
  int Count(const RECT& R, TColor c) const {
    int n = 0;
    for (int y = R.top; y < R.bottom; ++y)
      for (int x = R.left; x < R.right; ++x) n += At(x, y) == c;
    return n;
  }
  // Map row r (counted from the map's top), from the row rectangle's left to Right pixels on.
  RECT Row(int r, int From, int Right) const {
    return RECT{MapLeft + From, r * LineH, MapLeft + Right, (r + 1) * LineH};
  }
};

TShot Shoot(TQvMemo& m) {
  TShot s;
  m.PaintTo(*s.Bmp);
  const RECT client = m.GetClientRect();
  s.MapLeft = m.GetGutterWidth() + client.right - m.GetDocumentMapInfo().Width;
  s.LineH = m.GetDocumentMapInfo().LineHeight;
  return s;
}

// The map's pixels (the visible part of its strip) of a shot.
std::vector<TColor> MapPixels(const TShot& s, TQvMemo& m) {
  std::vector<TColor> out;
  const RECT client = m.GetClientRect();
  for (int y = 0; y < client.bottom; ++y)
    for (int x = s.MapLeft; x < client.right && x < s.Bmp->GetWidth(); ++x) out.push_back(s.At(x, y));
  return out;
}

}  // namespace

TEST(QvMemoDocumentMapPaint, TheMapsTopRowFollowsTheEditorInProportion) {
  const struct {
    const char* Name;
    int Page, Max, Pos, InnerHeight, LineHeight;
    int Top;
  } cases[] = {
      {"rows all fit: the top stays", 20, 200, 150, 300, 1, 0},
      {"page as large as the document", 200, 200, 0, 100, 1, 0},
      {"at the start", 20, 1000, 0, 300, 1, 0},
      {"at the end the last row reaches the bottom", 20, 1000, 990, 300, 1, 1000 + 10 - 300},
      {"half way", 20, 1000, 495, 300, 1, 355},
      {"rows of 3 pixels", 30, 1000, 985, 300, 3, 1000 + 15 - 100},
      {"a row height of 0 counts as 1", 20, 1000, 990, 300, 0, 710},
      {"a page larger than the document", 3, 1, 1, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Top, TQvCustomMemo::DocumentMapTop(c.Page, c.Max, c.Pos, c.InnerHeight, c.LineHeight));
  }
}

TEST(QvMemoDocumentMapPaint, TheMapFontFollowsTheWidthAndTheDpi) {
  auto f = MapMemo(Rows(10));
  TQvMemo& m = *f.Memo;
  const struct {
    int Dpi, FontSize, Width;
    int Height;
  } cases[] = {
      {96, 0, 100, 1},  {96, 0, 170, 1},  {96, 0, 171, 4}, {96, 0, 210, 4}, {96, 0, 211, 5},
      {96, 0, 250, 5},  {96, 0, 290, 6},  {96, 0, 350, 7}, {96, 0, 351, 8}, {96, 0, 900, 8},
      {96, 3, 100, 3},  {96, 3, 400, 3},  {144, 0, 255, 1}, {144, 0, 256, 6}, {144, 0, 526, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Dpi << " dpi, size " << c.FontSize << ", " << c.Width << " px");
    TQvMemoTestPeer::CurrentDPI(m) = c.Dpi;
    m.SetDocumentMapFontSize(c.FontSize);
    EXPECT_EQ(c.Height, m.DocumentMapFontHeight(c.Width));
  }
  TQvMemoTestPeer::CurrentDPI(m) = 96;
}

TEST(QvMemoDocumentMapPaint, BookmarksAndChangesShowInTheirColours) {
  auto f = MapMemo(Rows(12), 300);
  TQvMemo& m = *f.Memo;
  m.SetBookmarkColor(kBookmark);
  m.SetLineChangedColor(kChanged);
  m.SetLineChangedSavedColor(kSaved);
  // Text set as a whole counts as changed: only the rows below are.
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) m.GetLineAttributes(r)->SetChanged(false);
  m.GetLineAttributes(2)->Bookmark = 1;
  m.GetLineAttributes(4)->SetLinemark(true);
  m.GetLineAttributes(6)->SetChanged(true);
  m.GetLineAttributes(8)->SetChanged(true);
  m.GetLineAttributes(8)->SetChangeSaved(true);
  const TShot s = Shoot(m);
  ASSERT_GT(s.LineH, 1);
  const int bar = 3 + (m.FoldingActive() ? 1 : 0);  // the change bar's left in the map
  const struct {
    int Row;
    TColor Back, Bar;
  } cases[] = {{1, kMapBack, kMapBack}, {2, kBookmark, kMapBack}, {4, kBookmark, kMapBack},
               {6, kMapBack, kChanged}, {8, kMapBack, kSaved}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Row);
    // Behind the miniature (right of its text), and the bar two pixels wide.
    EXPECT_GT(s.Count(s.Row(c.Row, 150, 200), c.Back), 0);
    EXPECT_EQ(0, s.Count(s.Row(c.Row, 150, 200), c.Back == kMapBack ? kBookmark : kMapBack));
    EXPECT_EQ(2 * s.LineH, s.Count(s.Row(c.Row, bar, bar + 2), c.Bar));
  }
}

TEST(QvMemoDocumentMapPaint, ANarrowMapDrawsRowsAsBarsOfTheirWords) {
  auto f = MapMemo(L"xxxx    xxxx\r\n\r\nxxxxxxxxxxxx\r\n", 120);
  TQvMemo& m = *f.Memo;
  const TShot s = Shoot(m);
  const DocumentMapRecord& info = m.GetDocumentMapInfo();
  ASSERT_GE(info.LineHeight, 1);
  const int cw = info.CharWidth;
  ASSERT_GE(cw, 1);
  const TColor ink = BlendColorPercent(m.GetFont().GetColor(), kMapBack, 50);
  const int text = 3 + 2 + (m.FoldingActive() ? 1 : 0);  // the row text's left in the map
  const struct {
    const char* Name;
    int Row, FromChar, Chars;
    bool Ink;
  } cases[] = {
      {"the first word", 0, 0, 4, true}, {"the blanks between", 0, 4, 4, false}, {"the second word", 0, 8, 4, true},
      {"an empty row", 1, 0, 12, false}, {"a long word", 2, 0, 12, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const RECT r{s.MapLeft + text + c.FromChar * cw, c.Row * info.LineHeight,
                 s.MapLeft + text + (c.FromChar + c.Chars) * cw, (c.Row + 1) * info.LineHeight};
    const int pen = info.LineHeight < 3 ? 1 : info.LineHeight - 2;
    if (c.Ink)
      EXPECT_EQ(c.Chars * cw * pen, s.Count(r, ink)) << "one bar of ink, a character's width a character";
    else
      EXPECT_EQ(0, s.Count(r, ink));
  }
}

TEST(QvMemoDocumentMapPaint, AWiderGutterTakesItsWidthFromTheMap) {
  auto f = MapMemo(Rows(30));
  TQvMemo& m = *f.Memo;
  const TShot narrow = Shoot(m);
  const int g0 = m.GetGutterWidth();
  m.SetLineNumbers(!m.GetLineNumbers());
  const TShot wide = Shoot(m);
  const int g1 = m.GetGutterWidth();
  ASSERT_NE(g0, g1);
  // The map's left separator moves with the gutter; its right one stays at the control's edge.
  const TColor sep = BlendColorPercent(kBack, 0x808080, 80);
  EXPECT_EQ(g1 - g0, wide.MapLeft - narrow.MapLeft);
  for (const TShot* s : {&narrow, &wide}) EXPECT_EQ(sep, s->At(s->MapLeft + 1, 5));
  int rightSep[2] = {-1, -1};
  const TShot* shots[2] = {&narrow, &wide};
  for (int k = 0; k < 2; ++k)
    for (int x = m.GetClientRect().right - 1; x > shots[k]->MapLeft + 2 && rightSep[k] < 0; --x)
      if (shots[k]->At(x, 5) == sep) rightSep[k] = x;
  EXPECT_GT(rightSep[0], narrow.MapLeft + 2);
  EXPECT_EQ(rightSep[0], rightSep[1]);
}

TEST(QvMemoDocumentMapPaint, ASmallScrollShiftsTheMapToWhatAFreshPaintShows) {
  auto f = MapMemo(Rows(3000, L"ab cd "), 300);
  TQvMemo& m = *f.Memo;
  Shoot(m);
  for (int step : {1, 1, 3, -2, 1}) {
    SCOPED_TRACE(step);
    m.DoScroll(TMemoScrollBar::sbVertical, step);
    const TShot scrolled = Shoot(m);
    const int top = m.GetDocumentMapInfo().TopLine;
    m.DoInvalidateDocumentMap();
    const TShot fresh = Shoot(m);
    EXPECT_EQ(top, m.GetDocumentMapInfo().TopLine);
    EXPECT_TRUE(MapPixels(scrolled, m) == MapPixels(fresh, m)) << "the shifted map differs from a fresh one";
  }
}

TEST(QvMemoDocumentMapPaint, AnEditRepaintsTheMapOnlyWhenAsked) {
  auto f = MapMemo(Rows(20), 300);
  TQvMemo& m = *f.Memo;
  const TShot before = Shoot(m);
  m.GetLines()->Put(0, std::wstring(40, L'W'));
  m.LinesChanged(false, false, false);
  ASSERT_EQ(dmrUpdate, m.GetDocMapDrawType());
  const TShot edited = Shoot(m);
  EXPECT_TRUE(MapPixels(before, m) == MapPixels(edited, m)) << "the map changed before it was asked to";
  EXPECT_TRUE(m.GetUpdateDocumentMap());
  m.DoInvalidateDocumentMap();
  EXPECT_EQ(dmrRepaint, m.GetDocMapDrawType());
  const TShot after = Shoot(m);
  EXPECT_FALSE(MapPixels(before, m) == MapPixels(after, m));
  EXPECT_FALSE(m.GetUpdateDocumentMap());
}

// At the document's end the page band may reach past the map's last row: the handle stays inside
// the editor's text area instead of lying over what is below the editor.
TEST(QvMemoDocumentMapPaint, ThePageHandleEndsWithTheTextArea) {
  for (int rows : {30, 400, 5000}) {
    SCOPED_TRACE(rows);
    auto f = MapMemo(Rows(rows), 300);
    TQvMemo& m = *f.Memo;
    m.SetTopLine(m.GetLines()->GetCount() - 1);
    m.SetLetShowDocumentMapHandle(true);
    Shoot(m);
    TQvMemoMapHandleForm* handle = m.GetDocMapHandle();
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(handle->GetVisible());
    RECT box{};
    GetWindowRect(handle->GetHandle(), &box);
    POINT bottom{0, m.EditorRect(true, -1).bottom};
    ClientToScreen(m.GetHandle(), &bottom);
    EXPECT_LE(box.bottom, bottom.y);
    EXPECT_GT(box.bottom, box.top);
  }
}

namespace {

// An editor of 400 rows with its map, painted once with its page handle let show.
struct THandleShown {
  TMemoOnForm F = MapMemo(Rows(400), 300);
  TQvMemoMapHandleForm* Handle = nullptr;
  THandleShown() {
    F.Memo->SetLetShowDocumentMapHandle(true);
    Shoot(*F.Memo);
    Handle = F.Memo->GetDocMapHandle();
  }
};

}  // namespace

// The active editor's map marks the rows on screen whenever it is shown: switched off and on
// again, or switched on only after the editor had become active (and had the focus). The
// handle used to be asked for only when the editor gained the focus or became active, so a map
// switched on afterwards lost its box for good.
TEST(QvMemoDocumentMapPaint, TheActiveEditorsMapShowsItsPageHandleWhenSwitchedOn) {
  for (bool onAtFirst : {true, false}) {
    SCOPED_TRACE(onAtFirst ? "off and on again" : "switched on after the start");
    auto f = MapMemo(Rows(400), 300);
    TQvMemo& m = *f.Memo;
    if (!onAtFirst) m.SetShowDocumentMap(false);
    m.SetMemoActive(true);
    Shoot(m);
    TQvMemoMapHandleForm* handle = m.GetDocMapHandle();
    if (onAtFirst) {
      ASSERT_NE(handle, nullptr);
      ASSERT_TRUE(handle->GetVisible());
      m.SetShowDocumentMap(false);
      EXPECT_FALSE(handle->GetVisible());
      Shoot(m);
    }
    m.SetShowDocumentMap(true);
    Shoot(m);
    handle = m.GetDocMapHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->GetVisible());
  }
  // A document in a tab behind the active one shows no handle of its own.
  auto f = MapMemo(Rows(400), 300);
  TQvMemo& m = *f.Memo;
  m.SetShowDocumentMap(false);
  m.SetShowDocumentMap(true);
  Shoot(m);
  EXPECT_TRUE(!m.GetDocMapHandle() || !m.GetDocMapHandle()->GetVisible());
}

// The handle's frame runs along its whole edge: when fewer rows fit on screen (a larger font) the
// handle gets shorter and must be painted again, or it shows its old frame cut off, without a
// bottom edge (seen after zooming in).
TEST(QvMemoDocumentMapPaint, APageHandleThatShrinksIsPaintedAgain) {
  THandleShown shown;
  TQvMemoMapHandleForm* handle = shown.Handle;
  ASSERT_TRUE(handle && handle->GetVisible());
  for (const int dh : {-20, 20, -1}) {
    SCOPED_TRACE(dh);
    UpdateWindow(handle->GetHandle());
    ASSERT_FALSE(GetUpdateRect(handle->GetHandle(), nullptr, FALSE));
    handle->SetBounds(handle->GetLeft(), handle->GetTop(), handle->GetWidth(), handle->GetHeight() + dh);
    RECT dirty{};
    EXPECT_TRUE(GetUpdateRect(handle->GetHandle(), &dirty, FALSE));
    EXPECT_EQ(handle->GetClientRect().bottom, dirty.bottom);
  }
}

TEST(QvMemoDocumentMapPaint, APressOnThePageHandleReachesTheEditorAtThatPoint) {
  THandleShown shown;
  TQvMemo& m = *shown.F.Memo;
  TQvMemoMapHandleForm* handle = shown.Handle;
  ASSERT_TRUE(handle && handle->GetVisible());
  POINT corner{0, 0};
  ClientToScreen(handle->GetHandle(), &corner);
  ScreenToClient(m.GetHandle(), &corner);
  // The handle lies over the map's band of the rows on screen.
  const DocumentMapRecord& info = m.GetDocumentMapInfo();
  EXPECT_EQ(info.PageStartTop, corner.y);
  EXPECT_GT(corner.x, m.GetClientRect().right - info.Width);
  POINT pressed{-1, -1};
  m.SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, int X, int Y) { pressed = POINT{X, Y}; });
  SendMessageW(handle->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SendMessageW(handle->GetHandle(), WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(corner.x, pressed.x);
  EXPECT_EQ(corner.y, pressed.y);
  m.SetShowDocumentMap(false);
  EXPECT_FALSE(handle->GetVisible());
}

namespace {

class TPointer : public TInputState {
 public:
  TPointer() { FPrevious = SetInput(this); }
  ~TPointer() override { SetInput(FPrevious); }
  POINT At{0, 0};
  POINT GetCursorPos() override { return At; }

 private:
  TInputState* FPrevious = nullptr;
};

}  // namespace

TEST(QvMemoDocumentMapPaint, ThePreviewShowsWhileThePointerRestsOnTheMap) {
  auto f = MapMemo(Rows(200), 300);
  TQvMemo& m = *f.Memo;
  Shoot(m);
  TPointer pointer;
  const RECT client = m.GetClientRect();
  const int mapX = client.right - 40;
  auto at = [&](int X, int Y) {
    POINT p{X, Y};
    ClientToScreen(m.GetHandle(), &p);
    pointer.At = p;
  };
  auto shown = [&] { return m.GetDocumentMapPreview() && m.GetDocumentMapPreview()->GetVisible(); };
  const struct {
    const char* Name;
    int X, Y;
    bool Shown;
  } steps[] = {
      {"resting on the text", 50, 50, false},
      {"resting on the map", mapX, 50, true},
      {"moving on along the map", mapX, 120, true},
      {"left for the text", 50, 120, false},
      {"back on the map", mapX, 200, true},
      {"below the control", mapX, client.bottom + 40, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Name);
    at(s.X, s.Y);
    m.DocumentMapPreviewTimerTick(nullptr);
    EXPECT_EQ(s.Shown, shown());
  }
  // A move onto the map shows it again through the timer; a press on the text hides it.
  at(mapX, 60);
  m.DocumentMapPreviewTimerTick(nullptr);
  ASSERT_TRUE(shown());
  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 60));
  SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(50, 60));
  EXPECT_FALSE(shown());
}

// Ctrl+wheel over the map moves the map's box alone: the frame draws the map and leaves the
// rows, the gutter and the ruler as they were; letting Ctrl go brings the text to the new top
// row, and that frame is the one a fresh paint gives (the rows of the old picture are not
// shifted into it).
namespace {

// The pixels of a shot left of the map (rows, gutter, ruler) and those of the map.
std::pair<std::vector<TColor>, std::vector<TColor>> TextAndMap(const TShot& Shot, TQvMemo& m) {
  std::vector<TColor> text, map;
  const RECT client = m.GetClientRect();
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right && x < Shot.Bmp->GetWidth(); ++x)
      (x < Shot.MapLeft ? text : map).push_back(Shot.At(x, y));
  return std::make_pair(text, map);
}

int PixelsChanged(const std::vector<TColor>& a, const std::vector<TColor>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

}  // namespace

TEST(QvMemoDocumentMapPaint, CtrlWheelOverTheMapRepaintsTheMapAlone) {
  auto f = MapMemo(Rows(3000, L"ab cd "), 300);
  TQvMemo& m = *f.Memo;
  TShot shot = Shoot(m);  // one surface for every frame, as a window keeps its own
  const int mapLeft = shot.MapLeft;
  auto picture = [&] { return TextAndMap(shot, m); };
  auto changed = PixelsChanged;
  const auto before = picture();
  const int top = m.GetTopLine();

  const POINT overMap = m.ClientToScreen(POINT{mapLeft + 100, 40});
  m.DoMouseWheelDown(ssCtrl, overMap);
  EXPECT_EQ(dmrDocMapOnly, m.GetDocMapDrawType());
  EXPECT_GT(m.GetTopLine(), top);
  m.PaintTo(*shot.Bmp);
  const auto mapOnly = picture();
  EXPECT_EQ(0, changed(before.first, mapOnly.first)) << "rows, gutter or ruler were drawn";
  EXPECT_GT(changed(before.second, mapOnly.second), 0) << "the map's box did not move";
  EXPECT_EQ(dmrAllow, m.GetDocMapDrawType());

  WORD key = VK_CONTROL;
  m.KeyUp(key, 0);
  m.PaintTo(*shot.Bmp);
  const auto released = picture();
  EXPECT_GT(changed(before.first, released.first), 0) << "the text did not follow the map";
  m.DoInvalidateDocumentMap();
  m.Invalidate();
  m.PaintTo(*shot.Bmp);
  const auto fresh = picture();
  EXPECT_EQ(0, changed(fresh.first, released.first));
  EXPECT_EQ(0, changed(fresh.second, released.second));

  // The same wheel over the text scrolls as before: no map-only frame, and Ctrl is the zoom's.
  const int now = m.GetTopLine();
  m.DoMouseWheelDown(ssCtrl, m.ClientToScreen(POINT{mapLeft / 2, 40}));
  EXPECT_EQ(now, m.GetTopLine());
  EXPECT_NE(dmrDocMapOnly, m.GetDocMapDrawType());
}

// A wheel turn that scrolls while the preview shows moves the preview to the document row that
// the scrolled map then has under the pointer (not the row the map showed there before). Ctrl
// over the text is the application's: nothing scrolls and the preview stays.
TEST(QvMemoDocumentMapPaint, AWheelTurnMovesAVisiblePreviewToTheRowNowUnderThePointer) {
  const struct {
    const char* Name;
    bool OverMap;
    bool Ctrl;
    bool Follows;
  } cases[] = {
      {"over the map", true, false, true},
      {"over the map with Ctrl: the map's box alone", true, true, true},
      {"over the text", false, false, true},
      {"over the text with Ctrl", false, true, false},
  };
  auto f = MapMemo(Rows(3000, L"ab cd "), 300);
  TQvMemo& m = *f.Memo;
  f.Form->Show();
  m.SetFocus();  // the wheel moves the editor that has the keyboard
  testsupport::TScriptedInput input;
  const RECT client = m.GetClientRect();
  const int y = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    m.HideDocumentMapPreview();
    m.SetTopLine(0);
    Shoot(m);
    input.Cursor = m.ClientToScreen(POINT{client.right - 40, y});
    m.DocumentMapPreviewTimerTick(nullptr);
    TQvDocumentMapPreviewWindow* preview = m.GetDocumentMapPreview();
    ASSERT_TRUE(preview && preview->GetVisible());
    const int before = preview->FCurrentLine;
    const int top = m.GetTopLine();

    const POINT wheel = m.ClientToScreen(POINT{c.OverMap ? client.right - 40 : 50, y});
    if (c.Ctrl) input.Down.insert(VK_CONTROL);
    SendMessageW(m.GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(c.Ctrl ? MK_CONTROL : 0, static_cast<WORD>(-WHEEL_DELTA)),
                 MAKELPARAM(wheel.x, wheel.y));
    input.Down.clear();
    Shoot(m);  // the frame draws the map from its new top row
    const DocumentMapRecord& info = m.GetDocumentMapInfo();
    ASSERT_GT(info.LineHeight, 0);
    const int under = info.TopLine + y / info.LineHeight;
    EXPECT_TRUE(preview->GetVisible());
    if (c.Follows) {
      EXPECT_GT(m.GetTopLine(), top);
      ASSERT_NE(before, under) << "the map did not move under the pointer";
      EXPECT_EQ(under, preview->FCurrentLine);
    } else {
      EXPECT_EQ(top, m.GetTopLine());
      EXPECT_EQ(before, preview->FCurrentLine);
    }
  }
}

// The vertical thumb dragged with Ctrl over a shown map moves the map's box alone: the frames
// while dragging draw the map and leave the rows (with the caret hidden, as it would stand on
// rows no longer there); letting the thumb go with Ctrl still held brings the text to the new
// top row and the caret back. Without Ctrl the drag scrolls the text at once. The line panel
// tells the top row while the thumb is dragged and goes when the drag ends.
TEST(QvMemoDocumentMapPaint, DraggingTheThumbWithCtrlMovesTheMapsBoxAloneUntilLetGo) {
  auto f = MapMemo(Rows(3000, L"ab cd "), 300);
  TQvMemo& m = *f.Memo;
  f.Form->Show();
  m.SetFocus();
  for (const bool ctrl : {true, false}) {
    SCOPED_TRACE(ctrl ? "with Ctrl" : "without Ctrl");
    m.SetTopLine(0);
    m.SetCursor(0, 12, true);
    ASSERT_EQ(0, m.GetTopLine());
    ASSERT_TRUE(m.GetCaretState());
    TShot shot = Shoot(m);
    const auto before = TextAndMap(shot, m);
    testsupport::TScriptedInput input;
    if (ctrl) input.Down.insert(VK_CONTROL);

    // The bar child reports the drag to the editor, its parent, as a real drag does.
    const HWND bar = m.GetVertScrollBar().GetHandle();
    auto report = [&](WORD Code, int Pos) {
      SetScrollPos(bar, SB_CTL, Pos, FALSE);
      SendMessageW(m.GetHandle(), WM_VSCROLL, MAKEWPARAM(Code, Pos), reinterpret_cast<LPARAM>(bar));
    };
    report(SB_THUMBTRACK, 6);
    EXPECT_EQ(6, m.GetTopLine());
    EXPECT_EQ(ctrl, m.GetDocMapDrawType() == dmrDocMapOnly);
    EXPECT_EQ(!ctrl, m.GetCaretState()) << "the caret's row 12 is on screen";
    ASSERT_NE(nullptr, m.GetLinePanel());
    EXPECT_TRUE(m.GetLinePanel()->GetVisible());
    const std::wstring caption = m.GetLinePanel()->GetCaption();
    EXPECT_EQ(L"7", caption.substr(caption.size() - 1)) << "the panel names the top row, counted from 1";

    m.PaintTo(*shot.Bmp);
    const auto dragged = TextAndMap(shot, m);
    EXPECT_GT(PixelsChanged(before.second, dragged.second), 0) << "the map's box did not move";
    if (ctrl)
      EXPECT_EQ(0, PixelsChanged(before.first, dragged.first)) << "rows were drawn while the map moved alone";
    else
      EXPECT_GT(PixelsChanged(before.first, dragged.first), 0) << "the text did not scroll";

    report(SB_THUMBPOSITION, 6);
    report(SB_ENDSCROLL, 0);
    EXPECT_EQ(6, m.GetTopLine());
    EXPECT_TRUE(m.GetCaretState());
    EXPECT_FALSE(m.GetLinePanel()->GetVisible());
    m.PaintTo(*shot.Bmp);
    const auto released = TextAndMap(shot, m);
    m.DoInvalidateDocumentMap();
    m.Invalidate();
    m.PaintTo(*shot.Bmp);
    const auto fresh = TextAndMap(shot, m);
    EXPECT_EQ(0, PixelsChanged(fresh.first, released.first)) << "the text did not catch up with the map";
    EXPECT_EQ(0, PixelsChanged(fresh.second, released.second));
  }
}
