// The renderer (see QvMemoRenderer.h): the frame, the rows, the segments and the kept script
// analyses of complex segments.
//
// Later layers have their places: the hex view paints the whole frame instead (the source ends
// such a frame before it starts), the document map is composed into the back bitmap after the
// rows, the syntax segmenter replaces the one-segment path of DrawSegments, syntax colours
// extend SetSegmentColours, and the per-row decorations join in the source's DecorateRow.
// Printing (QvMemoRenderer.Print.cpp) and the HTML/RTF export (QvMemoRenderer.Export.cpp) are
// further modes of DrawLine.
#include "memo/render/QvMemoRenderer.h"

#include <usp10.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "memo/render/MemoScript.h"
#include "memo/render/QvFontWeight.h"
#include "memo/render/QvMemoRenderer.Ink.h"
#include "memo/render/QvMemoRenderer.Segments.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/Math.h"

// Analysing a complex segment (itemising, shaping with fallback fonts, placing) costs far more
// than drawing it, and a frame mostly draws the rows of the frame before. The analyses are
// kept by (row, first column, map or text area) and reused while the text, its place against the tab stops, the
// width limit, the surface and its font are unchanged. Each owns the text it was made from.
struct TMemoRenderer::TSegmentAnalyses {
  struct TEntry {
    std::wstring Text;
    int TabOrigin = 0, TabInt = 0, ReqWidth = 0;
    DWORD Flags = 0;
    HDC DC = nullptr;
    HGDIOBJ Font = nullptr;
    LOGFONTW LogFont{};  // a font handle may be reused for another font once freed
    SCRIPT_STRING_ANALYSIS SSA = nullptr;
    // What is drawn when it differs from the text: its composed form (see ComposedAnalysis).
    std::wstring Composed;
    SCRIPT_STRING_ANALYSIS DrawSSA = nullptr;
    unsigned Frame = 0;  // the frame that used it last
    // The script engine may shape a text differently the first time it meets a font and script
    // (its own caches fill as it goes), so an analysis is made once more at its second use and
    // only that one is kept.
    bool Confirmed = false;
    // What drawing the kept analysis gave. Drawing a shaped row (every run in its font, fallback
    // fonts for the scripts the font lacks) costs many times a plain row's text call, and the
    // output fills its clip rectangle opaquely and touches nothing outside it: the pixels of
    // that rectangle depend only on the analysis, the colours and where the text stands in it,
    // and are the same wherever the rectangle is placed. So the rectangle is kept as drawn and
    // copied in again while those stay the same. The text cannot be cut into runs drawn apart
    // instead: the script engine lays a piece out differently from the same text inside the
    // whole (other fallback advances), and the row would move.
    struct TPicture {
      bool Valid = false;
      int Offset = 0;      // the text's x in the rectangle
      int Lead = 0;        // the text's y in the rectangle
      int Span = 0;        // the rectangle's width
      int Height = 0;
      COLORREF Text = 0, Back = 0;
      int Width = 0;       // the columns kept; the rest of the span is Tail
      uint32_t Tail = 0;
      std::vector<uint32_t> Pixels;  // Height rows of Width
    } Picture;
    TEntry() = default;
    TEntry(const TEntry&) = delete;
    TEntry& operator=(const TEntry&) = delete;
    ~TEntry() {
      if (SSA) ScriptStringFree(&SSA);
      if (DrawSSA) ScriptStringFree(&DrawSSA);
      PictureBytes() -= Picture.Pixels.size() * sizeof(uint32_t);
    }
    // The bytes all kept pictures of the process hold (GUI thread only).
    static size_t& PictureBytes() {
      static size_t bytes = 0;
      return bytes;
    }
    static constexpr size_t kPictureBudget = size_t(32) << 20;
    // The part of Clip that drawing into Bitmap through DC can touch: false when the context's
    // clip is not one rectangle (then what is drawn is not kept) or nothing is left.
    static bool PictureRect(TBitmap& Bitmap, HDC DC, const RECT& Clip, RECT& R) {
      RECT box{};
      if (GetClipBox(DC, &box) != SIMPLEREGION) return false;
      R = RECT{std::max({Clip.left, box.left, LONG(0)}), std::max({Clip.top, box.top, LONG(0)}),
               std::min({Clip.right, box.right, LONG(Bitmap.GetWidth())}),
               std::min({Clip.bottom, box.bottom, LONG(Bitmap.GetHeight())})};
      return R.right > R.left && R.bottom > R.top;
    }
    bool Fits(const RECT& R, int X, int Y, COLORREF TextColour, COLORREF BackColour) const {
      const TPicture& p = Picture;
      return p.Valid && p.Offset == X - R.left && p.Lead == Y - R.top && p.Span == R.right - R.left &&
             p.Height == R.bottom - R.top && p.Text == TextColour && p.Back == BackColour;
    }
    // Copies the kept picture into R of Bitmap.
    void Replay(TBitmap& Bitmap, const RECT& R) const {
      const TPicture& p = Picture;
      for (int row = 0; row < p.Height; ++row) {
        uint32_t* line = Bitmap.ScanLine(R.top + row) + R.left;
        std::copy_n(p.Pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(p.Width), p.Width, line);
        std::fill(line + p.Width, line + p.Span, p.Tail);
      }
    }
    // Keeps R of Bitmap as drawing the analysis left it: the columns up to the last that differs
    // from the background at the rectangle's right, which stands for the rest.
    void Keep(TBitmap& Bitmap, const RECT& R, int X, int Y, COLORREF TextColour, COLORREF BackColour) {
      TPicture& p = Picture;
      PictureBytes() -= p.Pixels.size() * sizeof(uint32_t);
      p = TPicture{};
      const int span = R.right - R.left, height = R.bottom - R.top;
      const uint32_t tail = Bitmap.ScanLine(R.top)[R.right - 1];
      int width = 0;
      for (int row = 0; row < height; ++row) {
        const uint32_t* line = Bitmap.ScanLine(R.top + row) + R.left;
        int w = span;
        while (w > width && line[w - 1] == tail) --w;
        width = std::max(width, w);
      }
      const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint32_t);
      if (PictureBytes() + bytes > kPictureBudget) return;
      p.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
      for (int row = 0; row < height; ++row) {
        const uint32_t* line = Bitmap.ScanLine(R.top + row) + R.left;
        std::copy_n(line, width, p.Pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width));
      }
      PictureBytes() += bytes;
      p.Offset = X - R.left;
      p.Lead = Y - R.top;
      p.Span = span;
      p.Height = height;
      p.Text = TextColour;
      p.Back = BackColour;
      p.Width = width;
      p.Tail = tail;
      p.Valid = true;
    }
  };
  std::map<std::tuple<int, int, bool>, std::unique_ptr<TEntry>> Entries;  // row, column, map
  unsigned Frame = 1;

  // Beside the analyses, what drawing keeps from segment to segment. The segment being drawn:
  // its weight (100..950) when its class asks for a bold one other than the font's own bold,
  // else 0; the font drawing that weight (null: the canvas's); whether its tabbed text fills
  // its own background (the control colours').
  int Boldness = 0;
  HFONT WeightFont = nullptr;
  bool OpaqueText = false;
  // The weight fonts of the canvas font they were made for (face, height, quality), made once
  // per weight.
  std::unique_ptr<TFontWeight> Weights;
  std::wstring Face;
  int Height = 0;
  TFontQuality Quality = TFontQuality::fqDefault;
  struct TWeightSlot {
    bool Known = false;           // the weight's face was looked for
    std::unique_ptr<TFont> Font;  // null: the canvas's bold font draws it
  };
  std::map<int, TWeightSlot> WeightFonts;  // by boldness asked for
  // The font of weight Boldness for Canvas's font (its face's variant, or the fallback
  // weight's); null when the canvas's font itself draws it (700, 0).
  HFONT FontForWeight(TCanvas& Canvas, int Boldness);
  // The row's plain text gathered by look while DrawRowRuns places its segments (Gathering).
  TRowInk Ink;
  bool Gathering = false;
  // Draws what is gathered on Canvas before anything else touches the row: fills, frames,
  // shaped segments, text that cannot be gathered, the row's end.
  void FlushInk(TCanvas& Canvas);

  // An analysis holds font handles of its own (one for each run in a fallback font), so the
  // editors of a process share one budget of kept analyses (GUI thread only).
  static constexpr size_t kBudget = 512;
  static std::vector<TSegmentAnalyses*>& All() {
    static std::vector<TSegmentAnalyses*> all;
    return all;
  }
  TSegmentAnalyses() { All().push_back(this); }
  ~TSegmentAnalyses() { All().erase(std::remove(All().begin(), All().end(), this), All().end()); }
  TSegmentAnalyses(const TSegmentAnalyses&) = delete;
  TSegmentAnalyses& operator=(const TSegmentAnalyses&) = delete;
};

namespace {

constexpr int kSegmentPiece = 1024;  // tabbed output reports widths in 16 bits
const wchar_t* const kUrlStarts[] = {L"http://", L"mailto:", L"ftp://", L"https://", L"file://"};
const wchar_t kUrlEnds[] = L"\u00B7'\t\" <>(){}[]";

// A monospaced font draws a combining mark as a glyph of a whole cell, and the script engine,
// which gives the mark no width of its own, leaves that glyph where its base ends: over the next
// character instead of its base. The composed form (e and U+0301 as U+00E9) stacks the mark;
// it is drawn in place of the text when it takes exactly the text's width, so that every pixel
// position measured on the text stays true. Null when there is nothing to compose.
SCRIPT_STRING_ANALYSIS ComposedAnalysis(HDC DC, const wchar_t* S, int n, DWORD Flags, int ReqWidth,
                                        SCRIPT_TABDEF* TabDef, int Width, std::wstring& Composed) {
  if (!std::any_of(S, S + n, memoscript::IsCombining)) return nullptr;
  int len = NormalizeString(NormalizationC, S, n, nullptr, 0);
  if (len <= 0) return nullptr;
  Composed.resize(static_cast<size_t>(len));
  len = NormalizeString(NormalizationC, S, n, Composed.data(), len);
  if (len <= 0 || len >= n) return nullptr;
  Composed.resize(static_cast<size_t>(len));
  SCRIPT_STRING_ANALYSIS ssa = nullptr;
  if (FAILED(ScriptStringAnalyse(DC, Composed.data(), len, len * 3 / 2 + 16, -1, Flags, ReqWidth, nullptr, nullptr,
                                 nullptr, TabDef, nullptr, &ssa)))
    return nullptr;
  const SIZE* size = ScriptString_pSize(ssa);
  if (!size || size->cx != Width) {
    ScriptStringFree(&ssa);
    return nullptr;
  }
  return ssa;
}

bool IsLineEndSign(wchar_t c) { return c == 0x00A4 || c == 0x00AC || c == 0x00B6; }


int FindUrlEnd(const wchar_t* S, int From, int To) {
  for (int i = From; i < To; ++i)
    if (wcschr(kUrlEnds, S[i])) return i;
  return -1;
}

// The character index the editor's commands take for visual column Vx of a row of Len
// characters (ToRealStringPos's rule): a column in the left half of a tab stays before the tab,
// one in its right half takes it in; past the row's end every cell counts one.
int CharIndexOfColumn(const wchar_t* S, int Len, int Vx, int Tab) {
  if (Vx <= 0) return Vx;
  int i = 0, v = 0;
  while (v < Vx) {
    if (i < Len && S[i] == L'\t') {
      v += Tab - v % Tab;
      if (Vx < v && Vx < v - Tab / 2) break;
    } else {
      ++v;
    }
    ++i;
  }
  return i;
}

}  // namespace

int FindUrlStart(const wchar_t* S, int From, int To) {
  for (int i = From; i < To; ++i)
    for (const wchar_t* start : kUrlStarts) {
      const int n = static_cast<int>(wcslen(start));
      if (i + n > To) continue;
      int k = 0;
      while (k < n && std::towlower(S[i + k]) == start[k]) ++k;
      if (k == n) return i;
    }
  return -1;
}

TMemoRenderer::TMemoRenderer(IMemoRenderSource& Source)
    : FSource(Source),
      FBmpOut(std::make_unique<TBitmap>(1, 1)),
      FBmpOutTemp(std::make_unique<TBitmap>(1, 1)),
      FSegmentAnalyses(std::make_shared<TSegmentAnalyses>()) {}

TMemoRenderer::~TMemoRenderer() = default;

void TMemoRenderer::RefreshView() {
  if (!FInFrame) FSource.GetPaintView(FView);
}

void TMemoRenderer::ReloadView() { FSource.GetPaintView(FView); }

// ---- The frame ------------------------------------------------------------------------------------------

void TMemoRenderer::Paint(TCanvas& Canvas) {
  if (!FBmpOut) return;
  TMemoFrame& F = FFrame;
  F = TMemoFrame{};
  if (!FSource.BeginFrame(Canvas, F)) return;
  RECT clip = F.Clip;
  const RECT R = F.TextArea;
  const RECT client = F.Client;

  FBmpOut->Canvas().Brush().SetColor(Canvas.Brush().GetColor());
  FBmpOut->Canvas().Pen().SetColor(Canvas.Pen().GetColor());
  bool grown = false;
  try {
    for (TBitmap* b : {FBmpOut.get(), FBmpOutTemp.get()})
      if (b && (b->GetWidth() < client.right || b->GetHeight() < client.bottom)) {
        b->SetSize(std::max<int>(b->GetWidth(), client.right), std::max<int>(b->GetHeight(), client.bottom));
        grown = true;
      }
  } catch (...) {
    // The frame goes on with the bitmaps as they are; every write below checks their size.
  }
  if (FBmpOut->Empty()) return;
  // From here to the end of the frame the view's snapshot holds.
  struct TInFrame {
    bool& Flag;
    explicit TInFrame(bool& F) : Flag(F) { Flag = true; }
    ~TInFrame() { Flag = false; }
  } inFrame(FInFrame);
  FSource.PrepareFrame(F, FView);
  // The back bitmap onto the canvas, from the text area's origin that the chrome gives.
  auto copyBack = [&](const POINT& Origin) {
    const int w = std::min<int>(client.right - Origin.x, FBmpOut->GetWidth());
    const int h = std::min<int>(R.bottom - R.top, FBmpOut->GetHeight());
    if (w > 0 && h > 0)
      Canvas.CopyRect(RECT{Origin.x, Origin.y, Origin.x + w, Origin.y + h}, FBmpOut->Canvas(), RECT{0, 0, w, h});
  };
  // Only the map's box moved: the back bitmap still holds the last frame's rows, over which the
  // map is drawn, and the frame ends there (the rows follow once the map scroll is over). A
  // back bitmap that was just grown holds no frame to keep: everything is drawn.
  if (F.MapOnly && !grown) {
    POINT origin{};
    if (FSource.PaintChrome(Canvas, FBmpOut->Canvas(), F, client.right, origin)) copyBack(origin);
    return;
  }
  F.MapOnly = false;
  const int H = FView.CellH;

  const int fullBottom = R.bottom - (R.bottom - R.top) % H;
  bool scrolledDown = false;
  const int diff = F.ScrollRows;
  if (diff != 0 && std::abs(diff) < F.VisibleRowMax - 1 && FBmpOutTemp && !FBmpOutTemp->Empty()) {
    clip = client;
    const int w = std::min(FBmpOut->GetWidth(), FBmpOutTemp->GetWidth());
    const int h = std::min(FBmpOut->GetHeight(), FBmpOutTemp->GetHeight());
    HDC out = FBmpOut->Canvas().GetHandle(), temp = FBmpOutTemp->Canvas().GetHandle();
    BitBlt(temp, 0, -diff * H, w, h, out, 0, 0, SRCCOPY);
    BitBlt(out, 0, 0, w, h, temp, 0, 0, SRCCOPY);
    const int extra = F.ScrollExtraRows;
    if (diff > 0) {
      clip.top = fullBottom - (diff + extra) * H;
      scrolledDown = true;
    } else {
      clip.bottom = R.top + (std::abs(diff) + extra - 1) * H;
    }
  }

  const TColor bk = FView.BkColor;
  FHighlightMatchingWordColor =
      BlendColorPercent(bk, RGB(120, 140, 180), ((ColorToRGB(bk) >> 16) & 0xFF) >= 128 ? 80 : 50);
  clip.bottom = std::min(clip.bottom, R.bottom);
  FBmpOut->Canvas().Brush().SetColor(bk);
  FBmpOut->Canvas().Pen().SetColor(bk);
  if (clip.right <= clip.left || clip.bottom <= clip.top) clip = client;

  if (F.GutterWidth + R.left <= clip.right && clip.bottom >= R.top) PaintRows(R, clip, scrolledDown);

  POINT origin{};
  if (FSource.PaintChrome(Canvas, FBmpOut->Canvas(), F, clip.right, origin)) copyBack(origin);
  FInFrame = false;
  FSource.EndFrame(F);
}

void TMemoRenderer::PaintRows(const RECT& R, RECT& Clip, bool bScrolledDown) {
  RefreshView();
  const int H = FView.CellH;
  const int count = FView.LineCount;
  const int last = FSource.LastVisibleLine();
  const int distance = FFrame.CaretScrollDistance;
  int first = FSource.LineFromRow(std::max(0, static_cast<int>(Clip.top - R.top) / H - 1));
  if (bScrolledDown && first >= last - distance + 1) first -= distance;
  first = std::max(first, 0);
  int stop = FSource.LineFromRow(static_cast<int>(Clip.bottom - R.top) / H);
  stop = std::min({stop, last + 1, count});

  // The syntax state at the first painted row; the tokenizer's cache supplies it with a syntax.
  FSource.PrepareStyleAt(first - 1);
  TStyle style{};
  TCanvas& bmp = FBmpOut->Canvas();
  // Each row leaves the cached end state in style, which is the next row's start state: that
  // row need not ask the cache again (a folded run in between does).
  FCarriedFrom = -2;
  FRowLoop = true;
  while (first <= stop && first < count) {
    DrawLine(bmp, first, style, dmScreen, R, false, false);
    first = FView.FoldingActive ? FSource.NextShownLine(first) : first + 1;
  }
  FRowLoop = false;
  TrimSegmentAnalyses(FFrame.VisibleRowMax);
  ClearBelowRows(R, Clip);
}

void TMemoRenderer::ClearBelowRows(const RECT& R, const RECT& Clip) {
  RefreshView();
  const int H = FView.CellH;
  TCanvas& bmp = FBmpOut->Canvas();
  bmp.Brush().SetColor(FView.BkColor);
  bmp.Pen().SetColor(FView.BkColor);
  // Only the rows that can show from the top line down count: asked for the rows to the
  // document's end, the editor would walk every row below the screen on each paint of a large
  // folded file.
  const int fit = H > 0 ? static_cast<int>(R.bottom) / H + 1 : 0;
  int to = FView.TopLine;
  if (!FView.FoldingActive)
    to = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(to) + fit, std::max(FView.LineCount, to)));
  else
    for (int n = 0; n < fit && to < FView.LineCount; ++n) to = FSource.NextShownLine(to);
  const int top = FSource.ShownRowsBetween(FView.TopLine, std::min(to, std::max(FView.LineCount, FView.TopLine))) * H;
  const int right =
      FView.ShowDocumentMap ? FFrame.Client.right - FView.DocumentMapWidth : static_cast<int>(Clip.right);
  if (top < R.bottom) {
    bmp.FillRect(RECT{0, std::max(top, 0), right, static_cast<int>(R.bottom)});
    if (FView.RightMargin > 0) {
      // The rows place the line from a text-area left below 2 taken as 0; so does the rest.
      const int x = (R.left < 2 ? 0 : R.left) + (FView.RightMargin - FView.LeftCol) * FView.CellW - 1;
      DrawRightMarginLine(*FBmpOut, x, std::max(top, 0), x, R.bottom);
    }
  }
  bmp.Pen().SetColor(clGray);
  bmp.Pen().SetWidth(1);
}

void TMemoRenderer::DrawRightMarginLine(TBitmap& Bitmap, int X0, int Top, int X1, int Bottom) {
  RefreshView();
  if (FView.RightMarginLine == mNone || Bitmap.Empty()) return;
  const int width = Bitmap.GetWidth(), height = Bitmap.GetHeight();
  const int testX = X0 + 1;
  if (testX < 0 || testX >= width) return;
  const auto plain = [](TColor c) { return static_cast<uint32_t>(ColorToRGB(c)); };
  const auto pixel = [](uint32_t bgrx) {  // a DIB pixel (0x00RRGGBB) as a TColor (0x00BBGGRR)
    return ((bgrx & 0xFF) << 16) | (bgrx & 0xFF00) | ((bgrx >> 16) & 0xFF);
  };
  const uint32_t background = plain(Bitmap.Canvas().Brush().GetColor());
  const uint32_t caretLine = plain(FView.LineHighlightColor), syncEdit = plain(FView.SyncEditBkColor);
  const uint32_t colour = plain(FView.RightMarginColor);
  const uint32_t out = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  int y = std::max(Top, 0);
  int step = 1;
  if (FView.RightMarginLine == mDotted) {
    step = 2;
    // The dots stay on the even pixel rows of the document while it scrolls.
    if ((y + FView.TopLine * FView.CellH) & 1) ++y;
  }
  const int from = std::max(X0 + 2, 0), to = std::min(X1 + 2, width - 1);
  for (; y < Bottom && y < height; y += step) {
    uint32_t* row = Bitmap.ScanLine(y);
    if (!row) return;
    const uint32_t test = pixel(row[testX]) & 0xFFFFFF;
    if (test != background && test != caretLine && test != syncEdit) continue;
    for (int x = from; x <= to; ++x) row[x] = (row[x] & 0xFF000000) | out;
  }
}

// ---- A row ------------------------------------------------------------------------------------------------

bool TMemoRenderer::DrawLine(TCanvas& Canvas, int Line, TStyle& Style, TDrawMode Mode, const RECT& Rect,
                             bool MeasureOnly, bool DocumentMap) {
  if (Mode == dmHTML || Mode == dmRTF) return ExportRow(Line, Style, Mode);
  if (Mode == dmPrinter) return PrintRow(Canvas, Line, Style, Rect, MeasureOnly);
  RefreshView();
  TMemoRowPaint P;
  P.Canvas = &Canvas;
  P.Bitmap = (FBmpOut && &Canvas == &FBmpOut->Canvas()) ? FBmpOut.get() : nullptr;
  P.Line = Line;
  P.DocumentMap = DocumentMap;
  if (DocumentMap) P.RowRect = Rect;
  if (FView.SyntaxColours) {
    if (!FRowLoop || FCarriedFrom != Line - 1 || DocumentMap) FSource.RowStyle(Line, Style);
    P.BraceLevel[0] = Style.Properties.Brace1Level;
    P.BraceLevel[1] = Style.Properties.Brace2Level;
    P.BraceLevel[2] = Style.Properties.Brace3Level;
  }
  // A text row runs on under the document map's strip of the back bitmap, which holds the
  // map's picture between its repaints: the strip is kept out of the row's reach.
  HRGN savedClip = nullptr;
  int hadClip = 0;
  HDC dc = nullptr;
  if (!DocumentMap && FView.ShowDocumentMap && P.Bitmap) {
    dc = Canvas.Lock();
    savedClip = CreateRectRgn(0, 0, 0, 0);
    hadClip = GetClipRgn(dc, savedClip);
    ExcludeClipRect(dc, FFrame.Client.right - FView.DocumentMapWidth, 0, P.Bitmap->GetWidth(), P.Bitmap->GetHeight());
  }
  struct TClipBack {
    HDC Dc;
    HRGN Saved;
    int Had;
    ~TClipBack() {
      if (!Dc) return;
      SelectClipRgn(Dc, Had == 1 ? Saved : nullptr);
      DeleteObject(Saved);
    }
  } clipBack{dc, savedClip, hadClip};
  DrawScreenRow(P, Style);
  return true;
}

void TMemoRenderer::DrawScreenRow(TMemoRowPaint& P, TStyle& Style) {
  const int W = FView.CellW, H = FView.CellH;
  TCanvas& C = *P.Canvas;
  const TMemoRowPlace place = FSource.RowPlace(std::max(P.Line, 0));
  P.TextRect = place.TextRect;
  const int wrapIndent = place.WrapIndent;
  if (P.DocumentMap) {
    P.TextRect.left = P.RowRect.left;
    P.TextRect.right = P.RowRect.right;
  } else {
    if (P.TextRect.left < 2) P.TextRect.left = 0;
    const int row = place.ScreenRow;
    P.RowRect = RECT{P.TextRect.left, P.TextRect.top + H * row, P.TextRect.right, P.TextRect.top + H * (row + 1)};
  }

  const int count = FView.LineCount;
  const bool inStore = P.Line >= 0 && P.Line < count;
  int n = 0;
  if (inStore) n = FSource.RowText(P.Line, FS, P.Row);

  const TColor plainBk = FView.BkColor;
  P.RowBk = plainBk;
  // Synchronised editing: the block's rows take its colour, also the caret's row.
  const bool syncRow = FView.SyncEdit && !P.DocumentMap && inStore && P.Row.InSyncBlock;
  P.SyncRow = syncRow;
  if (syncRow) {
    P.RowBk = FView.SyncEditBkColor;
  } else if (FView.HighlightLine && P.Line == FView.CaretLine && !P.DocumentMap) {
    if (FView.LineHighlightColor != plainBk) P.RowBk = FView.LineHighlightColor;
    P.CurrentLineHighlighted = true;
  }
  C.Brush().SetStyle(TBrushStyle::bsSolid);
  C.Brush().SetColor(P.RowBk);
  if (FView.MonospacedFont) C.FillRect(P.RowRect);

  if (!inStore) {
    C.FillRect(P.RowRect);
    return;
  }

  P.LastIndex = n;
  if (static_cast<int>(FST.size()) < n) FST.resize(static_cast<size_t>(n) + 100);
  if (FSource.NoteRowLength(n)) {
    // The layout changed under the frame (a scroll bar came or went): read the view again.
    const bool inFrame = FInFrame;
    FInFrame = false;
    RefreshView();
    FInFrame = inFrame;
  }
  P.SelStartX = FView.SelStartX;
  P.SelStartY = FView.SelStartY;
  P.SelEndX = FView.SelEndX;
  P.SelEndY = FView.SelEndY;
  if (FView.ColumnMode && FView.HasSelection) {
    // A column block covers the same visual columns on every row; a row with tabs reaches them
    // at other characters than the rows its ends lie on, so they are found on this row, as the
    // block's commands find them.
    const int tab = std::max(FView.TabSize, 1);
    P.SelStartX = CharIndexOfColumn(FS.data(), P.Row.Length, FView.VisualSelStartX, tab);
    P.SelEndX = CharIndexOfColumn(FS.data(), P.Row.Length, FView.VisualSelEndX, tab);
  }
  P.SegmentRect = P.RowRect;
  const bool inSelectionFromAbove = FView.HasSelection && P.SelStartY < P.Line && P.Line <= P.SelEndY;

  // Text start, wrap indent and horizontal scroll.
  C.Brush().SetColor(plainBk);
  const int leftCol = FView.LeftCol;
  if (P.DocumentMap) {
    // A continuation row keeps its indent, scaled down to the map's rows.
    if (wrapIndent > 0 && H > 0) {
      const int indent = static_cast<int>(Round(static_cast<double>(FView.DocumentMapLineHeight) / H * wrapIndent));
      if (indent > 0) {
        C.FillRect(RECT{P.SegmentRect.left, P.RowRect.top, P.SegmentRect.left + indent, P.RowRect.bottom});
        P.SegmentRect.left += indent;
      }
    }
    P.X = P.SegmentRect.left;
  } else if (wrapIndent > 0 && leftCol * W <= P.SegmentRect.left) {
    C.Brush().SetColor(inSelectionFromAbove ? FView.SelBkColor : plainBk);
    C.FillRect(RECT{0, P.RowRect.top, P.SegmentRect.left, P.RowRect.bottom});
    C.Brush().SetColor(plainBk);
    P.SegmentRect.left -= leftCol * W;
    P.X = P.SegmentRect.left;
  } else {
    if (wrapIndent > 0) P.SegmentRect.left -= wrapIndent + 1;
    P.X = P.SegmentRect.left - leftCol * W + wrapIndent + 1;
  }
  P.TabOrigin = P.X;
  // A proportional row is not cleared as a whole: the pixel strip before its text is.
  if (!FView.MonospacedFont && P.X > P.RowRect.left)
    C.FillRect(RECT{P.RowRect.left, P.RowRect.top, std::min<LONG>(P.X, P.RowRect.right), P.RowRect.bottom});

  P.RowS = FS.data();
  DrawRowRuns(P, FS.data(), n, Style);
  // The next row starts from the tokenizer's cached end state of this one, whatever the
  // segmenter did to the state inside the row (it follows no folds or bracket levels).
  if (FView.SyntaxColours) {
    FSource.RowStyle(P.Line + 1, Style);
    FCarriedFrom = FRowLoop && !P.DocumentMap ? P.Line : -2;
  }

  C.Brush().SetColor(P.RowBk);
  // A selected line break: one cell, or to the row's end with extended selection.
  if (!FView.ColumnMode && P.Line < count - 1 && P.SelStartY != P.SelEndY && P.SelStartY <= P.Line &&
      P.Line < P.SelEndY) {
    RECT r{P.X, P.RowRect.top, FView.ExtendedSelection ? static_cast<int>(P.RowRect.right) : P.X + W,
           P.RowRect.bottom};
    if (P.X <= 2) r.left = FView.MonospacedFont ? 0 : 1;
    if (r.right > P.TextRect.left) {
      C.Brush().SetColor(FView.SelBkColor);
      C.FillRect(r);
      C.Brush().SetColor(P.RowBk);
      P.SegmentRect.left = r.right;
    }
  }
  if (!FView.MonospacedFont && P.SegmentRect.left < P.RowRect.right)
    C.FillRect(RECT{P.SegmentRect.left, P.RowRect.top, P.RowRect.right, P.RowRect.bottom});
  if (!P.DocumentMap && FView.ColumnMode && FView.HasSelection) DrawColumnSelectionPastEnd(P, FS.data(), P.Row.Length);
  if (!P.DocumentMap) DrawCaretLineBorder(P, wrapIndent);

  if (!P.DocumentMap && FView.RightMargin > 0 && P.Bitmap) {
    const int pw = std::max(static_cast<int>(std::nearbyint(FView.CurrentDPI / 96.0)), 1);
    const int x0 = P.TextRect.left + (FView.RightMargin - leftCol) * W - 1;
    C.Brush().SetColor(plainBk);  // the test pixel compares with the plain background
    DrawRightMarginLine(*P.Bitmap, x0, P.RowRect.top, x0 + pw - 1, P.RowRect.bottom);
  }
  FSegmentAnalyses->WeightFont = nullptr;  // what follows measures in the canvas's font
  // Indent guides, spelling marks (measured from the row text's column 0), find and word
  // highlights, the edited word's occurrences in a synchronised block; then colour swatches.
  FSource.DecorateRow(C, P.Line, P.TabOrigin, P.RowRect, syncRow, P.DocumentMap);
  // Swatches go over the highlights of the row.
  if (FView.SyntaxColours) DrawColorValues(P, FS.data(), n);
  // A control with a border closes every row with a shadow line at its right edge.
  if (!P.DocumentMap && FView.BorderLine) {
    C.Pen().SetColor(clBtnShadow);
    C.Pen().SetWidth(1);
    C.Pen().SetStyle(TPenStyle::psSolid);
    // The band reaches the client's right edge in client pixels, but the back bitmap starts
    // after the gutter: its last shown pixel column is the gutter's width further left.
    const int x = P.RowRect.right - 1 - (P.Bitmap && FInFrame ? FFrame.GutterWidth : 0);
    C.MoveTo(x, P.RowRect.top);
    C.LineTo(x, P.RowRect.bottom);
    C.Pen().SetColor(clGray);
  }
  C.Brush().SetColor(plainBk);
}

void TMemoRenderer::DrawColumnSelectionPastEnd(TMemoRowPaint& P, const wchar_t* S, int Len) {
  const int sy = std::min(P.SelStartY, P.SelEndY), ey = std::max(P.SelStartY, P.SelEndY);
  if (P.Line < sy || P.Line > ey) return;
  const int W = FView.CellW;
  const int vs = std::min(FView.VisualSelStartX, FView.VisualSelEndX);
  const int vf = std::max(FView.VisualSelStartX, FView.VisualSelEndX);
  TCanvas& C = *P.Canvas;
  if (vs == vf) {
    // An empty column selection over several rows: a bar where the column is, on every row.
    if (sy == ey) return;
    const int x = P.TabOrigin + vs * W - 1;
    if (x < P.RowRect.left || x >= P.RowRect.right) return;
    C.Brush().SetColor(FView.SelBkColor);
    C.FillRect(RECT{x, P.RowRect.top, x + 1, P.RowRect.bottom});
    C.Brush().SetColor(P.RowBk);
    return;
  }
  // The visual column where the row's text ends: the selected cells beyond it are virtual space.
  int e = 0;
  const int tab = std::max(FView.TabSize, 1);
  for (int i = 0; i < Len; ++i) e = S[i] == L'\t' ? (e / tab + 1) * tab : e + 1;
  if (e >= vf) return;
  RECT r{P.TabOrigin + std::max(e, vs) * W, P.RowRect.top, P.TabOrigin + vf * W, P.RowRect.bottom};
  r.left = std::max(r.left, P.RowRect.left);
  r.right = std::min(r.right, P.RowRect.right);
  if (r.right <= r.left) return;
  C.Brush().SetColor(FView.SelBkColor);
  C.FillRect(r);
  C.Brush().SetColor(P.RowBk);
}

void TMemoRenderer::DrawCaretLineBorder(TMemoRowPaint& P, int WrapIndent) {
  if (!FView.HighlightLineBorder || P.Line != FView.CaretLine || FView.SyncEdit || FView.HasSelection) return;
  const int W = FView.CellW, scrolled = FView.LeftCol * W;
  int left = P.TextRect.left;
  if (WrapIndent > 0) left = scrolled <= P.TextRect.left ? P.TextRect.left - scrolled : P.TextRect.left - WrapIndent;
  const TColor c = FView.LineHighlightBorderColor;
  const COLORREF ink =
      ColorToRGB(c == clNone || c == static_cast<TColor>(0x1FFFFFFF) ? static_cast<TColor>(RGB(128, 128, 128)) : c);
  // One pixel on, one off, along the band's top and bottom pixel rows.
  HDC dc = P.Canvas->Lock();
  for (int x = std::max(left, 0); x < P.RowRect.right; x += 2) {
    SetPixelV(dc, x, P.RowRect.top, ink);
    SetPixelV(dc, x, P.RowRect.bottom - 1, ink);
  }
}

void TMemoRenderer::DrawRowRuns(TMemoRowPaint& P, const wchar_t* S, int Len, TStyle& Style) {
  // The segments' plain text is gathered by look and drawn once the row's segments are placed;
  // a row left by an exception leaves nothing gathered behind.
  struct TGather {
    TSegmentAnalyses& Seg;
    TGather(TSegmentAnalyses& A, bool On) : Seg(A) {
      Seg.Ink.Clear();
      Seg.Gathering = On;
    }
    ~TGather() {
      Seg.Gathering = false;
      Seg.Ink.Clear();
    }
  } gather(*FSegmentAnalyses, P.Mode == dmScreen);
  // With line ends shown the row's last character is its line-end placeholder, not text.
  const bool placeholder = FView.ShowCRLF && Len > P.Row.Length && Len > 0 && IsLineEndSign(S[Len - 1]);
  const int last = placeholder ? Len - 1 : Len;
  bool urlContinues = P.Row.UrlContinues;
  auto emitRun = [&](int From, int To) {
    if (To > From) DrawSegments(P, S + From, To - From, Style);
  };
  int i = 0;
  while (i < last) {
    int runEnd = last;
    bool tabFound = false;
    if (FView.ShowTabs) {
      for (int k = i; k < last; ++k)
        if (S[k] == L'\t') {
          runEnd = k;
          tabFound = true;
          break;
        }
    }
    P.ControlSign = false;
    // A link runs from i to its first delimiter or to the run's end.
    auto emitUrl = [&] {
      const int e = FindUrlEnd(S, i, runEnd);
      const int urlEnd = e < 0 ? runEnd : e;
      P.IsUrl = true;
      emitRun(i, urlEnd);
      P.IsUrl = false;
      i = urlEnd;
    };
    if (FView.AllowURLClick && urlContinues) {
      emitUrl();
      urlContinues = false;
    }
    while (FView.AllowURLClick && i < runEnd) {
      const int start = FindUrlStart(S, i, runEnd);
      if (start < 0) break;
      emitRun(i, start);
      i = start;
      emitUrl();
    }
    emitRun(i, runEnd);
    i = runEnd;
    if (tabFound) {
      EmitSegment(P, S, i, 1, Style);
      ++i;
    }
  }
  if (placeholder && i == Len - 1) {
    P.ControlSign = true;
    EmitSegment(P, S, i, 1, Style);
    P.ControlSign = false;
  }
  FSegmentAnalyses->FlushInk(*P.Canvas);
  FSource.NoteTextWidth(FView.LeftCol * FView.CellW + P.SegmentRect.left);
}

void TMemoRenderer::EmitSegment(TMemoRowPaint& P, const wchar_t* S, int Start, int Len, TStyle& Style) {
  if (Len <= 0) return;
  if (FOnSegmentState)
    FOnSegmentState(P.Line, P.RowS && S >= P.RowS ? static_cast<int>(S + Start - P.RowS) : Start, Len, Style);
  if (FView.FoldingActive && P.Row.Hidden) return;
  // Long segments go out in pieces, cut after a blank near the piece's end when there is one
  // and never inside a surrogate pair or before a combining mark.
  int b = Start;
  const int end = Start + Len;
  while (b < end) {
    int cut = end;
    if (end - b > kSegmentPiece) {
      cut = b + kSegmentPiece;
      for (int k = cut; k > cut - 20; --k)
        if (S[k - 1] == L' ' || S[k - 1] == L'\t') {
          cut = k;
          break;
        }
      while (cut > b + 1 && memoscript::InsideCluster(S, end, cut)) --cut;
    }
    if (static_cast<int>(FBuffer.size()) < cut - b + 1) FBuffer.resize(static_cast<size_t>(cut - b) + 10);
    std::copy(S + b, S + cut, FBuffer.begin());
    P.Buf = FBuffer.data();
    P.BufLen = cut - b;
    DrawSegment(P, Style);
    b = cut;
  }
  P.IsUrl = false;
}

namespace {

// A colour the syntax leaves unset keeps the one in force.
inline bool IsSet(TColor c) { return c != static_cast<TColor>(0x1FFFFFFF) && c != clNone; }

// The colours of bracket levels k = 0..12.
constexpr TColor kLevelColours[13] = {
    RGB(255, 0, 0),    RGB(255, 140, 0), RGB(0, 191, 255),   RGB(34, 139, 34), RGB(147, 112, 219),
    RGB(255, 140, 0),  RGB(65, 105, 225), RGB(34, 139, 34),  RGB(106, 90, 205), RGB(255, 140, 0),
    RGB(65, 105, 225), RGB(34, 139, 34), RGB(106, 90, 205)};

// The colour of the highlighted tag pair at 0-based Column of row Line: the names (with the
// start tag's "<" and its closing ">") in InTagHighlightColor while both tags exist, the rest
// of the start tag in InTagHighlightColor2; false outside the pair.
bool TagHighlightColor(const TMemoPaintView& V, int Line, int Column, TColor& Colour) {
  const int c = Column + 1;
  const bool hasEnd = V.TagEndY >= 0 && V.TagEndX >= 0, hasStart = V.TagStartY >= 0 && V.TagStartX >= 0;
  if (hasEnd && ((Line == V.TagStartY && c >= V.TagStartX && c <= V.TagStartX + V.TagStartLen) ||
                 (Line == V.TagStartEndY && c == V.TagStartEndX))) {
    Colour = V.InTagHighlightColor;
    return true;
  }
  if (hasStart && Line == V.TagEndY && c >= V.TagEndX && c < V.TagEndX + V.TagEndLen) {
    Colour = V.InTagHighlightColor;
    return true;
  }
  if (!hasStart || V.TagStartEndY < 0) return false;
  const bool inside =
      (Line == V.TagStartY && c > V.TagStartX + V.TagStartLen &&
       (V.TagStartEndY > V.TagStartY || c < V.TagStartEndX)) ||
      (Line > V.TagStartY && Line < V.TagStartEndY) ||
      (Line == V.TagStartEndY && V.TagStartEndY > V.TagStartY && c < V.TagStartEndX);
  if (!inside) return false;
  Colour = V.InTagHighlightColor2;
  return true;
}

}  // namespace

namespace {
bool AtBrace(const TMemoPaintView& V, const TMemoRowPaint& P);
bool Unmatched(const TMemoPaintView& V);
void PlainBraceColours(const TMemoPaintView& V, TMemoRowPaint& P, TColor& Text, TColor& Back, TFontStyles& FontStyle);
}  // namespace

void TMemoRenderer::SetSegmentColours(TMemoRowPaint& P, const TStyle& Style) {
  using namespace rowflag;
  TCanvas& C = *P.Canvas;
  P.BraceFrame = false;
  // The set in force for the segment: an embedded language's inside its region.
  const TQvCustomMemoStyles* st = FView.SyntaxColours ? (P.Styles ? P.Styles : FView.Styles) : nullptr;
  const TStyleProperties& pr = Style.Properties;
  TFontStyles style = FView.FontStyle;
  TColor text = FView.FontColor;
  // The row's colour: the synchronised block's or the caret line's when it is highlighted.
  TColor base = P.RowBk;
  if (st && !P.DocumentMap && !P.CurrentLineHighlighted && !P.SyncRow && IsSet(st->GetTextColorBK()))
    base = st->GetTextColorBK();
  // The highlighted tag pair takes the place of the row's colours, except in a synchronised
  // block, and keeps it against the class colours.
  TColor tagColour = clNone;
  const bool tagHighlighted = st && !P.DocumentMap && !P.SyncRow && P.Mode == dmScreen &&
                              TagHighlightColor(FView, P.Line, P.Column, tagColour) && IsSet(tagColour);
  if (tagHighlighted) base = tagColour;
  TColor back = base;
  int weight = 0;  // the class's boldness
  FSegmentAnalyses->Boldness = 0;
  const bool classBack = !P.DocumentMap && !P.CurrentLineHighlighted && !P.SyncRow && !tagHighlighted;
  auto entry = [&](TColor Text, TColor Bk, TFontStyles FontStyle, int Boldness) {
    if (IsSet(Text)) text = Text;
    if (classBack && IsSet(Bk)) back = Bk;
    style = FontStyle;
    weight = Boldness;
  };
  auto charStyle = [&](const TCharStyle& E) { entry(E.GetTextColor(), E.GetBkColor(), E.GetStyle(), E.GetBoldness()); };
  if (st) {
    if (IsSet(st->GetTextColor())) text = st->GetTextColor();
    style = st->GetTextStyle();
    weight = st->GetTextBoldness();
    const bool url = pr.GetValue(IsUrl) || P.IsUrl;
    const int blocks = static_cast<int>(st->GetBlocks().size());
    const TBlock* block =
        Style.Block.Id > 0 && Style.Block.Id <= blocks ? st->GetBlocks()[static_cast<size_t>(Style.Block.Id - 1)].get() : nullptr;
    const bool markup =
        P.Styles ? P.Markup : (st->GetScriptType() == scHtml || st->GetScriptType() == scSVG);
    const bool attributes = FView.Html && pr.GetValue(InTag) && !pr.GetValue(IsKeyword) && markup;
    if (pr.GetValue(InComment) && !url) {
      if (Style.Block.Id == -2) {
        charStyle(st->GetStringStyle());
        style = static_cast<TFontStyles>(TFontStyle::fsItalic);
      } else {
        charStyle(pr.GetValue(InLineComment) ? st->GetLineCommentStyle() : st->GetCommentStyle());
      }
    } else if (block && Style.Block.Force) {
      entry(block->Color, block->ColorBk, block->Style, block->Boldness);
    } else if (pr.BracketId < 0 || url) {
      if (block) {
        entry(block->Color, block->ColorBk, block->Style, block->Boldness);
      } else if (Style.Block.Id == -2) {
        charStyle(st->GetStringStyle());
      }
      // The rules apply in turn, a later one over an earlier: a tag's name is in the tag too.
      if (pr.GetValue(IsNumber)) {
        charStyle(st->GetNumberStyle());
      } else if (pr.GetValue(IsHexNumber)) {
        charStyle(st->GetHexNumberStyle());
      } else if (attributes && !pr.GetValue(InScript) && !pr.GetValue(IsTagName)) {
        charStyle(st->GetAttributeName());
      } else if (pr.GetValue(IsSymbol)) {
        ApplySymbolColours(P, Style, text, back, style, base);
        weight = FSegmentAnalyses->Boldness;
      } else if (pr.GetValue(IsTagName) && markup && pr.Index >= 0 && pr.Index < static_cast<int>(st->GetTags().size())) {
        const TKeyWord& t = *st->GetTags()[static_cast<size_t>(pr.Index)];
        entry(t.Color, t.ColorBk, t.Style, t.Boldness);
      } else if (pr.GetValue(IsKeyword) && pr.Index >= 0 && pr.Index < static_cast<int>(st->GetKeyWords().size())) {
        const TKeyWord& k = *st->GetKeyWords()[static_cast<size_t>(pr.Index)];
        entry(k.Color, k.ColorBk, k.Style, k.Boldness);
      }
      if (url) {
        text = FView.UrlColor;
        style |= static_cast<TFontStyles>(TFontStyle::fsUnderline);
      }
    } else if (attributes) {
      charStyle(st->GetAttributeValue());
    } else {
      ApplySymbolColours(P, Style, text, back, style, base);
      weight = FSegmentAnalyses->Boldness;
    }
  } else if (P.IsUrl) {
    text = FView.UrlColor;
    style |= static_cast<TFontStyles>(TFontStyle::fsUnderline);
  } else if (P.BufLen == 1 && !P.DocumentMap && !P.SyncRow && AtBrace(FView, P)) {
    PlainBraceColours(FView, P, text, back, style);
  }
  if (tagHighlighted) back = tagColour;
  // The head of a closed region shows in the region colour whatever its classes.
  if (st && P.Mode == dmScreen && !P.DocumentMap && P.Row.ClosedRegionHead) text = FView.RgnColor;
  if (P.ControlSign) style = 0;
  // A weight of its own only for a bold segment: 0 and 700 are the font's plain bold.
  const bool bold = (style & static_cast<TFontStyles>(TFontStyle::fsBold)) != 0;
  FSegmentAnalyses->Boldness = bold && weight != 700 && weight > 0 ? weight : 0;
  // A class background that is the row's own (a system colour against its value) is the row's,
  // so the segment needs no fill of its own.
  if (back != P.RowBk && ColorToRGB(back) == ColorToRGB(P.RowBk)) back = P.RowBk;
  const std::wstring& word = FView.HighlightMatchingWord;
  if (!word.empty() && P.Line >= FView.HighlightMatchingWordStart && P.Line <= FView.HighlightMatchingWordEnd &&
      static_cast<int>(word.size()) == P.BufLen && std::equal(P.Buf, P.Buf + P.BufLen, word.begin()))
    back = FHighlightMatchingWordColor;
  if (C.Font().GetColor() != text) C.Font().SetColor(text);
  if (C.Font().GetStyle() != style) C.Font().SetStyle(style);
  C.Brush().SetColor(back);
  if (FOnSegment) FOnSegment(TSegmentTrace{P.Line, P.Column, std::wstring(P.Buf, P.Buf + P.BufLen), text, back, style});
}

void TMemoRenderer::ApplySymbolColours(TMemoRowPaint& P, const TStyle& Style, TColor& Text, TColor& Back,
                                       TFontStyles& FontStyle, TColor Base) {
  const TQvCustomMemoStyles& st = P.Styles ? *P.Styles : *FView.Styles;
  const bool classBack = !P.DocumentMap && !P.CurrentLineHighlighted && !P.SyncRow;
  Back = Base;
  FSegmentAnalyses->Boldness = 0;
  auto charStyle = [&](const TCharStyle& E) {
    if (IsSet(E.GetTextColor())) Text = E.GetTextColor();
    if (classBack && IsSet(E.GetBkColor())) Back = E.GetBkColor();
    FontStyle = E.GetStyle();
    FSegmentAnalyses->Boldness = E.GetBoldness();
  };
  switch (Style.Properties.Index) {
    case 0: charStyle(st.GetCharStyle()); return;
    case 1: charStyle(st.GetStringStyle()); return;
    case 3:
      if (IsSet(st.GetTagColor())) Text = st.GetTagColor();
      if (classBack && IsSet(st.GetTagColorBk())) Back = st.GetTagColorBk();
      FontStyle = st.GetTagStyle();
      FSegmentAnalyses->Boldness = st.GetTagBoldness();
      return;
    case 10: charStyle(st.GetSymbolWordsAStyle()); return;
    case 11: charStyle(st.GetSymbolWordsBStyle()); return;
    case 12: charStyle(st.GetSymbolWordsCStyle()); return;
    case 2: break;
    default:
      if (Style.Block.Id == -2) {
        charStyle(st.GetStringStyle());
      } else {
        if (IsSet(st.GetTextColor())) Text = st.GetTextColor();
        FontStyle = st.GetTextStyle();
        FSegmentAnalyses->Boldness = st.GetTextBoldness();
      }
      return;
  }
  if (Style.Block.Id == -2) {
    charStyle(st.GetStringStyle());
    return;
  }
  charStyle(st.GetSymbolsStyle());
  Back = Base;
  // Brackets: the level rises before an opening one is coloured and falls after a closing one.
  const wchar_t c = P.BufLen > 0 ? P.Buf[0] : 0;
  static const wchar_t kOpen[] = L"({[", kClose[] = L")}]";
  int kind = -1;
  bool opening = false;
  for (int k = 0; k < 3; ++k) {
    if (c == kOpen[k]) kind = k, opening = true;
    if (c == kClose[k]) kind = k;
  }
  if (kind < 0) return;
  int& level = P.BraceLevel[kind];
  if (opening) ++level;
  Text = BraceTextColor(P, kind, level, FontStyle);
  if (!opening) --level;
  if (!P.DocumentMap && !P.SyncRow) {
    const TColor b = BraceBackColor(P);
    if (b != clNone) Back = b;
  }
}

namespace {
bool AtBrace(const TMemoPaintView& V, const TMemoRowPaint& P) {
  const int pos = P.Column + 1;
  return (P.Line == V.LeftBraceY && pos == V.LeftBraceX) || (P.Line == V.RightBraceY && pos == V.RightBraceX);
}
bool Unmatched(const TMemoPaintView& V) {
  return (V.LeftBraceX < 0 && V.LeftBraceY < 0) || (V.RightBraceX < 0 && V.RightBraceY < 0);
}
// A lit bracket of a document without a syntax: the pair's background (the error one without a
// partner) with the pair's text colour, or the chosen bold, underline or frame instead; no
// bracket levels, as such a document colours no brackets.
void PlainBraceColours(const TMemoPaintView& V, TMemoRowPaint& P, TColor& Text, TColor& Back, TFontStyles& FontStyle) {
  const bool unmatched = Unmatched(V);
  if (V.BraceHighlightRectangle) {
    P.BraceFrame = true;
    return;
  }
  const TColor back = unmatched ? V.BraceHighlightColorE : V.BraceHighlightColor;
  if (IsSet(back)) Back = back;
  if (V.BraceHighlightUnderline) {
    FontStyle = static_cast<TFontStyles>(TFontStyle::fsUnderline);
    return;
  }
  if (V.BraceHighlightBold) FontStyle = static_cast<TFontStyles>(TFontStyle::fsBold);
  const TColor text = unmatched ? V.BraceHighlightTextColorE : V.BraceHighlightTextColor;
  if (IsSet(text)) Text = text;
}
}  // namespace

TColor TMemoRenderer::BraceTextColor(const TMemoRowPaint& P, int Kind, int Level, TFontStyles& FontStyle) const {
  const TQvCustomMemoStyles* st = P.Styles ? P.Styles : FView.Styles;
  TColor def = st ? st->GetSymbolsStyle().GetTextColor() : FView.FontColor;
  const bool at = AtBrace(FView, P);
  const bool unmatched = Unmatched(FView);
  const TColor highlight = st ? st->GetBraceHighlightColor() : FView.BraceHighlightColor;
  const TColor textColour = st ? st->GetBraceHighlightTextColor() : FView.BraceHighlightTextColor;
  const TColor textColourE = st ? st->GetBraceHighlightTextColorE() : FView.BraceHighlightTextColorE;
  const auto bold = static_cast<TFontStyles>(TFontStyle::fsBold);
  const auto underline = static_cast<TFontStyles>(TFontStyle::fsUnderline);
  const bool rect = FView.BraceHighlightRectangle;
  if (IsSet(highlight)) {
    if (!rect && !FView.BraceHighlightUnderline && at) {
      if (FView.BraceHighlightBold) FontStyle = bold;
      return unmatched ? textColourE : textColour;
    }
  } else if (FView.MultiColorBraces && !rect && !FView.BraceHighlightBold && !FView.BraceHighlightUnderline && at) {
    return unmatched ? textColourE : textColour;
  }
  if (FView.MultiColorBraces) {
    const int k = Level <= 0 ? Level : Level + Kind;
    if (k >= 0 && k <= 12) def = kLevelColours[k];
  }
  if (!rect && at) {
    if (FView.BraceHighlightUnderline) FontStyle = underline;
    else if (FView.BraceHighlightBold) FontStyle = bold;
  }
  return def;
}

TColor TMemoRenderer::BraceBackColor(TMemoRowPaint& P) const {
  const TQvCustomMemoStyles* st = P.Styles ? P.Styles : FView.Styles;
  if (AtBrace(FView, P)) {
    if (FView.BraceHighlightRectangle) {
      // The highlighted brace keeps the row's background and gets a frame.
      P.BraceFrame = true;
      return P.RowBk;
    }
    const TColor c = Unmatched(FView) ? (st ? st->GetBraceHighlightColorE() : FView.BraceHighlightColorE)
                                      : (st ? st->GetBraceHighlightColor() : FView.BraceHighlightColor);
    if (IsSet(c)) return c;
  }
  return P.RowBk;
}

void TMemoRenderer::DrawBraceFrame(TMemoRowPaint& P, int Left, int Right) {
  FSegmentAnalyses->FlushInk(*P.Canvas);  // the frame goes over the brace's text
  TCanvas& C = *P.Canvas;
  const TQvCustomMemoStyles* st = P.Styles ? P.Styles : FView.Styles;
  const TColor colour = st ? st->GetBraceHighlightTextColor() : FView.BraceHighlightTextColor;
  HDC dc = C.Lock();
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(IsSet(colour) ? colour : C.Font().GetColor()));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, Left - 1, P.RowRect.top, Right, P.RowRect.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void TMemoRenderer::SplitSelection(TMemoRowPaint& P) {
  const int n = P.BufLen;
  P.Before = P.Selected = P.After = 0;
  const int sx = P.SelStartX, sy = P.SelStartY, ex = P.SelEndX, ey = P.SelEndY;
  if (sx == ex && sy == ey) {
    P.Before = n;
    return;
  }
  int f = 0, g = n;
  if (FView.ColumnMode) {
    if (P.Line < sy || P.Line > ey || sx == ex) {
      P.Before = n;
      return;
    }
    f = std::min(sx, ex) - P.Column;
    g = std::max(sx, ex) - P.Column;
  } else if (P.Line < sy || P.Line > ey) {
    P.Before = n;
    return;
  } else if (sy < P.Line && P.Line < ey) {
    P.Selected = n;
    return;
  } else if (sy == ey) {
    f = sx - P.Column;
    g = ex - P.Column;
  } else if (P.Line == sy) {
    f = sx - P.Column;
  } else {
    f = 0;
    g = ex - P.Column;
  }
  f = std::clamp(f, 0, n);
  g = std::clamp(g, 0, n);
  if (g < f) g = f;
  P.Before = f;
  P.Selected = g - f;
  P.After = n - g;
}

HFONT TMemoRenderer::TSegmentAnalyses::FontForWeight(TCanvas& Canvas, int Boldness) {
  if (Boldness == 0 || Boldness == 700) return nullptr;
  TFont& font = Canvas.Font();
  TSegmentAnalyses& d = *this;
  if (!d.Weights || d.Face != font.GetName() || d.Height != font.GetHeight() || d.Quality != font.GetQuality()) {
    d.Weights = std::make_unique<TFontWeight>(font.GetName(), font.GetSize(), font.GetQuality());
    d.Face = font.GetName();
    d.Height = font.GetHeight();
    d.Quality = font.GetQuality();
    d.WeightFonts.clear();
  }
  TWeightSlot& entry = d.WeightFonts[Boldness];
  if (!entry.Known) {
    // Which face draws the weight is asked once: the installed-face test enumerates fonts.
    entry.Known = true;
    const int weight = d.Weights->ResolvedWeight(Boldness);
    if (weight != 700) {
      entry.Font = std::make_unique<TFont>();
      entry.Font->Assign(font);
      entry.Font->SetName(d.Weights->GetFont(weight).GetName());
      entry.Font->SetHeight(font.GetHeight());
    }
  }
  TFont* slot = entry.Font.get();
  if (!slot) return nullptr;
  // Italic and underline follow the segment; the weight is the face's own.
  const auto bold = static_cast<TFontStyles>(TFontStyle::fsBold);
  slot->SetStyle(static_cast<TFontStyles>(font.GetStyle() & ~bold));
  return slot->GetHandle();
}

void TMemoRenderer::TSegmentAnalyses::FlushInk(TCanvas& C) {
  TSegmentAnalyses& seg = *this;
  if (seg.Ink.Empty()) return;
  const TFontStyles style = C.Font().GetStyle();
  const TColor colour = C.Font().GetColor();
  seg.Ink.Flush([&](const TRowInk::TLook& Look) {
    C.Font().SetStyle(Look.Style);
    C.Font().SetColor(Look.Colour);
    HDC dc = C.Lock();
    if (Look.Boldness)
      if (HFONT weight = seg.FontForWeight(C, Look.Boldness)) SelectObject(dc, weight);
    SetBkMode(dc, TRANSPARENT);
    return dc;
  });
  C.Font().SetStyle(style);
  C.Font().SetColor(colour);
  // The weight fonts follow the canvas font's style: the segment being drawn takes its own again.
  if (seg.WeightFont) seg.WeightFont = seg.FontForWeight(C, seg.Boldness);
}

int TMemoRenderer::TabbedOut(TMemoRowPaint& P, int X, const wchar_t* S, int Count, bool bDraw) {
  if (Count <= 0) return 0;
  HDC dc = P.Canvas->Lock();
  // A weight font goes in for this call: the canvas selects its own font again at its next one.
  if (FSegmentAnalyses->WeightFont) SelectObject(dc, FSegmentAnalyses->WeightFont);
  int tab = FView.TabInt > 0 ? FView.TabInt : std::max(FView.TabSize, 1) * std::max(FView.CellW, 1);
  if (!bDraw) {
    // Measured as drawn: a tab reaches the next stop counted from the row's tab origin. The
    // system's measure counts the stops from the text's own start, which makes a tab that is not
    // the row's first piece (a selection's part, a shown tab sign) as wide as a whole stop.
    int x = X;
    for (int i = 0; i < Count;) {
      int j = i;
      while (j < Count && S[j] != L'\t') ++j;
      if (j > i) {
        SIZE size{};
        GetTextExtentPoint32W(dc, S + i, j - i, &size);
        x += size.cx;
      }
      if (j < Count) {
        const int from = x - P.TabOrigin;
        const int stop = (from >= 0 ? from / tab : -((-from + tab - 1) / tab)) + 1;
        x = P.TabOrigin + stop * tab;
        ++j;
      }
      i = j;
    }
    return x - X;
  }
  // The canvas sets the mode from its brush at every call; text over a filled band is drawn
  // transparent unless its own background is asked for (the control colours').
  if (P.Mode == dmScreen) SetBkMode(dc, FSegmentAnalyses->OpaqueText ? OPAQUE : TRANSPARENT);
  return LOWORD(TabbedTextOutW(dc, X, P.RowRect.top + FView.TextLead, S, Count, 1, &tab, P.TabOrigin));
}

void TMemoRenderer::DrawSegment(TMemoRowPaint& P, TStyle& Style) {
  if (P.Mode == dmHTML || P.Mode == dmRTF) {
    if (P.Mode == dmHTML) EmitHtmlSegment(P, Style);
    else EmitRtfSegment(P, Style);
    P.Column += P.BufLen;
    return;
  }
  if (P.Mode == dmPrinter) {
    PrintSegment(P, Style);
    return;
  }
  if (P.BufLen <= 0) return;
  SetSegmentColours(P, Style);
  TSegmentAnalyses& seg = *FSegmentAnalyses;
  seg.WeightFont = seg.Boldness && !P.DocumentMap ? seg.FontForWeight(*P.Canvas, seg.Boldness) : nullptr;
  SplitSelection(P);
  TCanvas& C = *P.Canvas;
  const int n = P.BufLen;
  // Past the row's right edge nothing is drawn; the cursor still advances.
  if (P.X >= P.SegmentRect.right && !P.DocumentMap) {
    const int w = FView.MonospacedFont ? n * FView.CellW : TabbedOut(P, P.X, P.Buf, n, false);
    P.Column += n;
    P.X += w;
    P.SegmentRect.left = P.X;
    return;
  }
  // A combining mark goes through Uniscribe even where the script engine calls the text simple:
  // plain output gives the mark a cell of its own instead of stacking it on its base.
  // A map font too small to show letters draws bars, whatever the script.
  const bool bars = P.DocumentMap && std::abs(C.Font().GetHeight()) < 2;
  const bool plain = bars || FView.BinaryMode ||
                     (FView.MonospacedFont && (std::all_of(P.Buf, P.Buf + n, [](wchar_t c) { return c < 256; }) ||
                                          (ScriptIsComplex(P.Buf, n, SIC_COMPLEX) == S_FALSE &&
                                           std::none_of(P.Buf, P.Buf + n, memoscript::IsCombining))));
  if (!plain) {
    DrawComplexSegment(P);
    return;
  }
  int left = P.SegmentRect.left, x = P.X, total = 0;
  auto piece = [&](int Index, int Count, bool bSelected) {
    if (Count <= 0) return;
    const TColor brush = C.Brush().GetColor(), font = C.Font().GetColor();
    if (bSelected) {
      C.Brush().SetColor(FView.SelBkColor);
      if (!FView.TransparentSelection) C.Font().SetColor(FView.SelColor);
    }
    const int w = DrawSegmentText(P, Index, Count, left, x, bSelected && !FView.TransparentSelection, bSelected);
    if (!bSelected && P.BraceFrame) DrawBraceFrame(P, left, x + w);
    C.Brush().SetColor(brush);
    C.Font().SetColor(font);
    left = x + w;
    x += w;
    total += w;
  };
  piece(0, P.Before, false);
  piece(P.Before, P.Selected, true);
  piece(P.Before + P.Selected, P.After, false);
  P.SegmentRect.left = P.X + total;
  if ((C.Font().GetStyle() & static_cast<TFontStyles>(TFontStyle::fsItalic)) && P.Buf[n - 1] != L' ' &&
      P.Buf[n - 1] != L'\t')
    ++P.SegmentRect.left;
  P.Column += n;
  P.X += total;
}

int TMemoRenderer::DrawSegmentText(TMemoRowPaint& P, int Index, int Count, int Left, int X, bool Fill, bool Selected) {
  TCanvas& C = *P.Canvas;
  const TColor brush = C.Brush().GetColor(), font = C.Font().GetColor();
  const wchar_t* s = P.Buf + Index;
  const bool italic = (C.Font().GetStyle() & static_cast<TFontStyles>(TFontStyle::fsItalic)) != 0;
  const bool bars = P.DocumentMap && std::abs(C.Font().GetHeight()) < 2;
  const bool fill = Fill || Selected || brush != P.RowBk || brush == FHighlightMatchingWordColor;
  const bool showSigns = FView.ShowSpaces || FView.ShowTabs || FView.ShowCRLF;
  const bool tabSign = Count == 1 && *s == L'\t' && FView.ShowTabs;
  const bool lineEndSign = P.ControlSign && Count == 1 && IsLineEndSign(*s) && FView.ShowCRLF;
  const bool dottedBlanks = FView.ShowSpaces && !FView.CtrlColorFollowSyntax && showSigns;
  // Plain text over the row's own background joins the row's gathered text. An underline or a
  // strike-out line would run through the gaps between the gathered pieces: such text, like
  // everything that fills or draws signs, goes out at once, after what was gathered before it.
  const auto lines = static_cast<TFontStyles>(TFontStyle::fsUnderline) | static_cast<TFontStyles>(TFontStyle::fsStrikeOut);
  TSegmentAnalyses& seg = *FSegmentAnalyses;
  const bool gather = seg.Gathering && !FView.BinaryMode && !bars && !fill && !tabSign && !lineEndSign &&
                      !dottedBlanks && !(C.Font().GetStyle() & lines);
  if (!gather) FSegmentAnalyses->FlushInk(*P.Canvas);
  if (FView.BinaryMode) {
    const int w = FView.CellW * Count;
    C.FillRect(RECT{Left, P.RowRect.top, X + w, P.RowRect.bottom});
    C.Brush().SetStyle(TBrushStyle::bsClear);
    HDC dc = C.Lock();
    for (int i = 0; i < Count; ++i) TextOutW(dc, X + i * FView.CellW, P.RowRect.top + FView.TextLead, s + i, 1);
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    return w;
  }
  if (fill) {
    const int w = bars ? Count * std::max(FView.DocumentMapCharWidth, 1) : TabbedOut(P, X, s, Count, false);
    C.FillRect(RECT{italic ? Left : Left - 1, P.RowRect.top, X + w + 1, P.RowRect.bottom});
  }
  if (bars) {
    DrawMapBars(P, s, Count, X);
    return Count * std::max(FView.DocumentMapCharWidth, 1);
  }
  // The text goes out without its background (filled above); the brush stays solid, because a
  // brush switched to clear and back is a brush made anew for every segment.
  FSegmentAnalyses->OpaqueText = false;
  auto controlColours = [&] {
    C.Font().SetColor(FView.CtrlColor);
    if (FView.CtrlColorBk != clNone && brush != FView.SelBkColor) {
      FSegmentAnalyses->OpaqueText = true;
      C.Brush().SetColor(FView.CtrlColorBk);
    }
  };
  auto segmentColours = [&] {
    C.Font().SetColor(font);
    FSegmentAnalyses->OpaqueText = false;
    C.Brush().SetColor(brush);
  };
  int width = 0;
  if (tabSign) {
    width = TabbedOut(P, X, s, 1, false);
    if (!FView.CtrlColorFollowSyntax) controlColours();
    if (!FSegmentAnalyses->OpaqueText) C.Brush().SetStyle(TBrushStyle::bsClear);
    C.TextRect(RECT{X, P.RowRect.top, X + width, P.RowRect.bottom}, X, P.RowRect.top + FView.TextLead, L"\u00BB");
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    segmentColours();
  } else if (lineEndSign) {
    if (!FView.CtrlColorFollowSyntax) controlColours();
    width = TabbedOut(P, X, s, 1, true);
    segmentColours();
  } else if (dottedBlanks) {
    // Words in the segment's colours, blanks as middle dots in the control colours.
    int i = 0;
    while (i < Count) {
      int j = i;
      const bool blank = IsWhiteSpaceChar(s[i], false);
      while (j < Count && IsWhiteSpaceChar(s[j], false) == blank) ++j;
      if (blank) {
        std::fill(FBuffer.begin() + Index + i, FBuffer.begin() + Index + j, wchar_t(0x00B7));
        controlColours();
      }
      width += TabbedOut(P, X + width, s + i, j - i, true);
      if (blank) segmentColours();
      i = j;
    }
  } else if (gather) {
    const TRowInk::TLook look{font, C.Font().GetStyle(), seg.WeightFont ? seg.Boldness : 0};
    const TRowInk::TFontCells* cells = seg.Ink.CellsOf(C.Font(), look.Boldness, [&] {
      HDC dc = C.Lock();
      if (seg.WeightFont) SelectObject(dc, seg.WeightFont);
      return dc;
    });
    const int y = P.RowRect.top + FView.TextLead;
    TRowInk::TAdd added = cells ? seg.Ink.Add(look, *cells, X, y, s, Count, width) : TRowInk::TAdd::Refused;
    if (added == TRowInk::TAdd::DrawFirst) {
      FSegmentAnalyses->FlushInk(*P.Canvas);
      added = seg.Ink.Add(look, *cells, X, y, s, Count, width);
    }
    if (added != TRowInk::TAdd::Added) {
      FSegmentAnalyses->FlushInk(*P.Canvas);
      width = TabbedOut(P, X, s, Count, true);
    }
  } else {
    width = TabbedOut(P, X, s, Count, true);
  }
  FSegmentAnalyses->OpaqueText = false;
  C.Brush().SetColor(brush);
  C.Font().SetColor(font);
  return width;
}

void TMemoRenderer::DrawMapBars(TMemoRowPaint& P, const wchar_t* S, int Count, int X) {
  // A map row too small for letters: each run of non-blank characters is a line of the text's
  // colour half faded into the background, a character's width per character.
  TCanvas& C = *P.Canvas;
  const int cw = std::max(FView.DocumentMapCharWidth, 1);
  const int h = P.RowRect.bottom - P.RowRect.top;
  const int pen = h < 3 ? 1 : h - 2;
  const TColor colour = BlendColorPercent(C.Font().GetColor(), FView.BkColor, 50);
  const TColor brush = C.Brush().GetColor();
  C.Brush().SetColor(colour);
  const int y = P.RowRect.top + pen / 2;
  auto blank = [](wchar_t c) { return c == L' ' || c == 0x00A0 || c == L'\t' || c == 0x00B7; };
  int x = X;
  for (int i = 0; i < Count;) {
    int j = i;
    const bool isBlank = blank(S[i]);
    while (j < Count && blank(S[j]) == isBlank) ++j;
    const int w = (j - i) * cw;
    if (!isBlank) {
      // The pen's width is centred on y, as a line drawn that wide.
      const int top = y - pen / 2;
      C.FillRect(RECT{x, top, x + w, top + pen});
    }
    x += w;
    i = j;
  }
  C.Brush().SetColor(brush);
  C.Brush().SetStyle(TBrushStyle::bsSolid);
}

int TMemoRenderer::DrawComplexSegment(TMemoRowPaint& P) {
  FSegmentAnalyses->FlushInk(*P.Canvas);
  TCanvas& C = *P.Canvas;
  const int n = P.BufLen;
  wchar_t* buf = FBuffer.data();
  if (FView.ShowSpaces) std::replace_if(buf, buf + n, [](wchar_t c) { return c == L' ' || c == 0x00A0; }, wchar_t(0x00B7));
  int tab = FView.TabInt > 0 ? FView.TabInt : std::max(FView.TabSize, 1) * std::max(FView.CellW, 1);
  DWORD flags = SSA_GLYPHS | SSA_FALLBACK | SSA_TAB | SSA_LINK;
  const bool simple = ScriptIsComplex(buf, n, SIC_COMPLEX) == S_FALSE;
  if (simple) flags |= SSA_CLIP;
  const int reqWidth = simple ? (FView.VisibleColumns + FView.LeftCol + 4) * std::max(FView.CellW, 1) : 0;
  const TColor brush = C.Brush().GetColor(), font = C.Font().GetColor();
  HDC dc = C.Lock();
  if (FSegmentAnalyses->WeightFont) SelectObject(dc, FSegmentAnalyses->WeightFont);

  std::unique_ptr<TSegmentAnalyses::TEntry>& slot = FSegmentAnalyses->Entries[{P.Line, P.Column, P.DocumentMap}];
  const HGDIOBJ dcFont = GetCurrentObject(dc, OBJ_FONT);
  LOGFONTW logFont{};
  GetObjectW(dcFont, sizeof logFont, &logFont);
  const int origin = P.X - P.TabOrigin;
  const bool same = slot && slot->DC == dc && slot->Font == dcFont &&
                    memcmp(&slot->LogFont, &logFont, sizeof logFont) == 0 && slot->TabOrigin == origin &&
                    slot->TabInt == tab && slot->Flags == flags && slot->ReqWidth == reqWidth &&
                    slot->Text.compare(0, std::wstring::npos, buf, n) == 0;
  if (!same || !slot->Confirmed) {
    slot = std::make_unique<TSegmentAnalyses::TEntry>();
    slot->Confirmed = same;
    slot->Text.assign(buf, static_cast<size_t>(n));
    slot->TabOrigin = origin;
    slot->TabInt = tab;
    slot->Flags = flags;
    slot->ReqWidth = reqWidth;
    slot->DC = dc;
    slot->Font = dcFont;
    slot->LogFont = logFont;
    SCRIPT_TABDEF tabDef{1, 4, &tab, origin};
    if (FAILED(ScriptStringAnalyse(dc, slot->Text.data(), n, n * 3 / 2 + 16, -1, flags, reqWidth, nullptr, nullptr,
                                   nullptr, &tabDef, nullptr, &slot->SSA)))
      slot->SSA = nullptr;
    if (slot->SSA) {
      const SIZE* size = ScriptString_pSize(slot->SSA);
      slot->DrawSSA = ComposedAnalysis(dc, slot->Text.data(), n, flags, reqWidth, &tabDef, size ? size->cx : -1,
                                       slot->Composed);
    }
  }
  slot->Frame = FSegmentAnalyses->Frame;
  const SCRIPT_STRING_ANALYSIS ssa = slot->SSA;
  const SCRIPT_STRING_ANALYSIS drawn = slot->DrawSSA ? slot->DrawSSA : ssa;
  int w = 0;
  if (ssa) {
    const SIZE* size = ScriptString_pSize(ssa);
    w = size ? size->cx : 0;
    RECT clip = P.SegmentRect;
    if (P.SegmentRect.left < P.X + w && P.SegmentRect.left < P.SegmentRect.right) {
      // The selected characters' extent (right-to-left runs inside it are covered by their
      // smallest and largest edge). The text is drawn twice through the device context's clip:
      // around the selection in the segment's colours, inside it in the selection's.
      RECT sel{0, 0, 0, 0};
      if (P.Selected > 0) {
        int lo = INT_MAX, hi = INT_MIN;
        for (int cp = P.Before; cp < P.Before + P.Selected; ++cp)
          for (BOOL trailing : {FALSE, TRUE}) {
            int x = 0;
            if (SUCCEEDED(ScriptStringCPtoX(ssa, cp, trailing, &x))) {
              lo = std::min(lo, x);
              hi = std::max(hi, x);
            }
          }
        if (lo < hi)
          sel = RECT{std::max<LONG>(P.X + lo, clip.left), P.RowRect.top, std::min<LONG>(P.X + hi, clip.right),
                     P.RowRect.bottom};
      }
      const bool hasSel = sel.right > sel.left;
      // Opaque: a proportional row is not cleared before its text.
      dc = C.Lock();
      if (FSegmentAnalyses->WeightFont) SelectObject(dc, FSegmentAnalyses->WeightFont);
      const int y = P.RowRect.top + FView.TextLead;
      // Without a selection in it, a confirmed analysis drawn before in the same colours at the
      // same place in its rectangle is copied in as it was drawn (see TEntry::TPicture).
      RECT kept{};
      const bool keep = !hasSel && slot->Confirmed && P.Bitmap &&
                        TSegmentAnalyses::TEntry::PictureRect(*P.Bitmap, dc, clip, kept);
      const COLORREF textColour = GetTextColor(dc), backColour = GetBkColor(dc);
      if (keep && slot->Fits(kept, P.X, y, textColour, backColour)) {
        slot->Replay(*P.Bitmap, kept);
      } else {
        const int saved = SaveDC(dc);
        if (hasSel) ExcludeClipRect(dc, sel.left, sel.top, sel.right, sel.bottom);
        ScriptStringOut(drawn, P.X, y, ETO_CLIPPED | ETO_OPAQUE, &clip, 0, 0, FALSE);
        RestoreDC(dc, saved);
        if (keep) slot->Keep(*P.Bitmap, kept, P.X, y, textColour, backColour);
      }
      if (hasSel) {
        C.Brush().SetColor(FView.SelBkColor);
        if (!FView.TransparentSelection) C.Font().SetColor(FView.SelColor);
        if (FView.TransparentSelection) C.Brush().SetStyle(TBrushStyle::bsClear);
        dc = C.Lock();
        if (FSegmentAnalyses->WeightFont) SelectObject(dc, FSegmentAnalyses->WeightFont);
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, sel.left, sel.top, sel.right, sel.bottom);
        ScriptStringOut(drawn, P.X, y, ETO_CLIPPED | (FView.TransparentSelection ? 0 : ETO_OPAQUE), &sel, 0, 0,
                        FALSE);
        RestoreDC(dc, saved);
        C.Brush().SetStyle(TBrushStyle::bsSolid);
        C.Brush().SetColor(brush);
        C.Font().SetColor(font);
      }
    }
  }
  P.SegmentRect.left = P.X + w;
  P.Column += n;
  P.X += w;
  return w;
}

void TMemoRenderer::TrimSegmentAnalyses(int KeepRows) {
  if (!FSegmentAnalyses) return;
  TSegmentAnalyses& a = *FSegmentAnalyses;
  if (static_cast<int>(a.Entries.size()) > 4 * std::max(KeepRows, 16)) {
    for (auto it = a.Entries.begin(); it != a.Entries.end();)
      it = it->second->Frame == a.Frame ? std::next(it) : a.Entries.erase(it);
  }
  ++a.Frame;
  // Over the shared budget the editors not painting now give theirs up.
  size_t total = 0;
  for (const TSegmentAnalyses* other : TSegmentAnalyses::All()) total += other->Entries.size();
  if (total > TSegmentAnalyses::kBudget)
    for (TSegmentAnalyses* other : TSegmentAnalyses::All())
      if (other != &a) other->Entries.clear();
}
