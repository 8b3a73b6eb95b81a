#include "memo/editor/QvMemoPopups.h"

#include <algorithm>
#include <cwchar>

#include "memo/editor/QvMemo.h"
#include "platform/ImageList.h"

namespace {

constexpr int kMaxListRows = 14;
constexpr TColor clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;
constexpr int kNoImage = 200;

}  // namespace

// ---- The completion list ----------------------------------------------------------------------

TAutoCompletionListBox::TAutoCompletionListBox(TComponent* AOwner) : TListBox(AOwner) {
  Font().SetName(L"Tahoma");
  SetItemHeight(18);
  SetColor(clWhite);
  SetDoubleBuffered(true);
  SetTabStop(false);
  SetCursor(crArrow);
}

void TAutoCompletionListBox::CreateParams(TCreateParams& Params) {
  TListBox::CreateParams(Params);
  Params.Style |= WS_VSCROLL;
}

SIZE TAutoCompletionListBox::AutoAdaptSize(int /*MaxHeight*/) {
  FIdentifierWidth = 0;
  GetHandle();  // measuring needs the window's device context
  TCanvas& c = Canvas();
  c.Font().Assign(Font());
  const TFont& f = c.Font();
  const std::wstring font = f.GetName() + L"|" + std::to_wstring(f.GetSize()) + L"|" + std::to_wstring(f.GetHeight()) +
                            L"|" + std::to_wstring(static_cast<int>(f.GetStyle())) + L"|" +
                            std::to_wstring(static_cast<int>(f.GetQuality())) + L"|" +
                            std::to_wstring(f.GetPixelsPerInch());
  if (font != FWidthsFont || FTextWidths.size() > 100000) {
    FTextWidths.clear();
    FWidthsFont = font;
  }
  int widest = 0;
  for (int i = 0; i < GetCount(); ++i) {
    const std::wstring& entry = GetItems().Get(i);
    auto [at, added] = FTextWidths.try_emplace(entry, 0);
    if (added) at->second = c.TextWidth(entry);
    widest = std::max(widest, at->second);
  }
  const int textHeight = c.TextHeight(L"Tg_");
  const int itemHeight = textHeight <= 14 ? 18 : textHeight + 4;
  SetItemHeight(itemHeight);
  const int height = std::min(GetCount() * itemHeight + 2, kMaxListRows * itemHeight);
  const int width = widest + 100 + GetSystemMetrics(SM_CXVSCROLL) + (FShowImages ? 20 : 0);
  return SIZE{width, height};
}

int TAutoCompletionListBox::GetKindImageIndex(int Kind) {
  // The completion item kinds of the language-server protocol that have an image of their own.
  struct TKindImage {
    int Kind, Image;
  };
  static constexpr TKindImage kImages[] = {
      {1, 30},                    // text
      {2, 15},  {3, 15}, {4, 15},  // method, function, constructor
      {5, 2},   {6, 2},            // field, variable
      {7, 19},  {8, 19}, {22, 19},  // class, interface, struct
      {10, 14},                   // property
      {14, 0},                    // keyword
      {15, 12},                   // snippet
      {16, 17},                   // colour
      {17, 28},                   // file
      {21, 1},                    // constant
      {23, 3},                    // event
  };
  for (const TKindImage& k : kImages)
    if (k.Kind == Kind) return k.Image;
  return 16;
}

void TAutoCompletionListBox::Paint() {
  UpdateScrollBar();
  TListBox::Paint();
}

namespace {

SCROLLINFO ScrollInfoAsking(UINT Mask) {
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = Mask;
  return si;
}

}  // namespace

void TAutoCompletionListBox::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  const UINT mask = SIF_RANGE | SIF_PAGE | SIF_POS;
  SCROLLINFO si = ScrollInfoAsking(mask);
  si.nMax = std::max(GetCount() - 1, 0);
  // A page as large as the list hides the bar.
  si.nPage = static_cast<UINT>(GetCount() > VisibleRows() ? VisibleRows() : si.nMax + 1);
  si.nPos = GetTopIndex();
  SCROLLINFO now = ScrollInfoAsking(mask);
  if (GetScrollInfo(GetHandle(), SB_VERT, &now) && now.nMin == si.nMin && now.nMax == si.nMax &&
      now.nPage == si.nPage && now.nPos == si.nPos)
    return;
  SetScrollInfo(GetHandle(), SB_VERT, &si, TRUE);
}

void TAutoCompletionListBox::Scrolled(WORD Code) {
  const int rows = VisibleRows();
  int top = GetTopIndex();
  switch (Code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= rows; break;
    case SB_PAGEDOWN: top += rows; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = GetCount(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si = ScrollInfoAsking(SIF_TRACKPOS);
      if (GetScrollInfo(GetHandle(), SB_VERT, &si)) top = si.nTrackPos;
      break;
    }
    default: return;
  }
  SetTopIndex(std::clamp(top, 0, std::max(GetCount() - rows, 0)));
}

LRESULT TAutoCompletionListBox::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_VSCROLL:
      Scrolled(LOWORD(wParam));
      return 0;
    case WM_SETCURSOR:
      ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return 1;
    default:
      return TListBox::WndProc(Msg, wParam, lParam);
  }
}

namespace {

// Where an entry's name parts: the first blank, tab, no-break space or opening bracket (the end
// of the name) and the last blank, tab, no-break space, closing bracket, ":" or ";" (the start
// of the trailing part).
struct TEntryParts {
  size_t First = std::wstring::npos;
  size_t Last = std::wstring::npos;
};

TEntryParts FindEntryParts(const std::wstring& Name) {
  return TEntryParts{Name.find_first_of(L" \t\u00A0([{"), Name.find_last_of(L" \t\u00A0):;]}")};
}

}  // namespace

void TAutoCompletionListBox::DrawItem(int Index, const RECT& Rect, bool bSelected) {
  TCanvas& c = Canvas();
  const TColor text = bSelected ? clHighlightText : FColorText;
  c.Brush().SetColor(bSelected ? clHighlight : FColorBk);
  c.FillRect(Rect);

  TImageList* images = FDrawImages;
  const int imageSize = images ? images->GetWidth() : 2;
  const std::wstring entry = GetItems().Get(Index);
  std::wstring name = entry;
  int imageIndex = kNoImage;
  if (!FHighlightMethods) {
    // "name=image"
    const size_t eq = entry.find(L'=');
    if (eq != std::wstring::npos) {
      if (eq > 0) name = entry.substr(0, eq);
      const std::wstring number = entry.substr(eq + 1);
      if (!number.empty()) {
        wchar_t* end = nullptr;
        const long v = std::wcstol(number.c_str(), &end, 10);
        if (end && *end == 0 && v >= 0 && v < 100000) imageIndex = static_cast<int>(v);
      }
    }
  }
  TObject* object = GetItems().GetObject(Index);
  const TQvBitmap* bitmap = dynamic_cast<const TQvBitmap*>(object);

  int imageTop = Rect.top;
  const int itemHeight = Rect.bottom - Rect.top;
  if (images && images->GetHeight() < itemHeight) imageTop += (itemHeight - images->GetHeight()) / 2;
  int image = -1;
  if ((bitmap || !FHighlightMethods) && FShowImages && images) {
    if (!FHighlightMethods)
      image = imageIndex;
    else
      image = bitmap->IsEmmet ? images->GetCount() - 1 : bitmap->nr;
  } else if (object && images) {
    image = GetKindImageIndex(bitmap ? bitmap->Item.kind : 0);
  } else if (FShowImages && images) {
    image = images->GetCount() - 2;
  }
  if (images && image >= 0) images->Draw(c, Rect.left, imageTop, image);

  // A kind image drawn without ShowImages still takes its room: the text never covers it.
  const bool imageDrawn = images && image >= 0 && image < images->GetCount();
  int x = Rect.left + (FShowImages || imageDrawn ? imageSize + 4 : 5);
  const int y = Rect.top + 1;
  const TFontStyles plain = Font().GetStyle() & ~static_cast<TFontStyles>(TFontStyle::fsBold);
  auto draw = [&](const std::wstring& Part, bool Bold, TColor Colour) {
    if (Part.empty()) return 0;
    c.Font().SetStyle(Bold ? (plain | TFontStyle::fsBold) : plain);
    c.Font().SetColor(bSelected ? text : Colour);
    HDC dc = c.Lock();
    SetBkMode(dc, TRANSPARENT);
    const LONG extent = TabbedTextOutW(dc, x, y, Part.c_str(), static_cast<int>(Part.size()), 0, nullptr, Rect.left);
    return static_cast<int>(LOWORD(static_cast<DWORD>(extent)));
  };

  TEntryParts parts;
  if (FHighlightMethods && !FHtml) parts = FindEntryParts(name);
  const size_t npos = std::wstring::npos;
  if (parts.First != npos && parts.First > 0 && parts.Last != npos && parts.First < parts.Last) {
    x += draw(name.substr(0, parts.First), true, text) + 4;
    x += draw(name.substr(parts.First, parts.Last - parts.First + 1), false, text);
    draw(name.substr(parts.Last + 1), false, FColorKey1);
  } else if (parts.First != npos && parts.First > 0) {
    x += draw(name.substr(0, parts.First), true, text) + 4;
    draw(name.substr(parts.First), false, FColorKey1);
  } else {
    draw(name, true, text);
  }
  c.Font().SetStyle(Font().GetStyle());
}

// ---- The completion popup ---------------------------------------------------------------------

TAutoForm::TAutoForm(TQvCustomMemo* AOwner) : TPopupWindow(AOwner), FMemo(AOwner) {
  SetControl(AOwner);
  SetColor(clBtnFace);
  SetTag(99);
  Font().SetName(L"Tahoma");
  Font().SetSize(10);
  FColorDark = AOwner->GetThemeDark();
  FColorFace = AOwner->GetThemeFace();
  FList = new TAutoCompletionListBox(this);
  FList->SetParent(this);
  if (const auto& ask = AOwner->GetOnGetAutoCompleteImages()) {
    TImageList* images = nullptr;
    ask(AOwner, images);
    FList->SetCreationImageList(images);
  }
}

void TAutoForm::PlaceInEditor(int Left, int Top, int W, int H, bool bShow) {
  FEditorLeft = Left;
  FEditorTop = Top;
  const POINT p = FMemo->ClientToScreen(POINT{Left, Top});
  // Typing into the open list places it again at every key, mostly where it is: moving a shown
  // window to the top again costs the window system a restacking each time.
  if (GetVisible() && p.x == GetLeft() && p.y == GetTop() && W == GetWidth() && H == GetHeight()) return;
  if (GetVisible() || bShow)
    ShowAt(p.x, p.y, W, H);
  else
    SetBounds(p.x, p.y, W, H);
}

void TAutoForm::Resize() {
  TPopupWindow::Resize();
  // The list fills the popup inside its one-pixel frame.
  FList->SetBounds(1, 1, std::max(GetWidth() - 2, 0), std::max(GetHeight() - 2, 0));
}

void TAutoForm::Paint() {
  TCanvas& c = Canvas();
  const RECT r = GetClientRect();
  c.Brush().SetColor(GetColor());
  c.FillRect(r);
  c.Brush().SetColor(clActiveBorder);
  c.FrameRect(r);
}

// ---- The document-map preview -----------------------------------------------------------------

TQvDocumentMapPreviewWindow::TQvDocumentMapPreviewWindow(TQvCustomMemo* AOwner)
    : TPopupWindow(AOwner), FMemo(AOwner) {
  SetControl(AOwner);
  SetStayOnTop(false);
}

void TQvDocumentMapPreviewWindow::Paint() {
  TCanvas& c = Canvas();
  const RECT r = GetClientRect();
  c.Brush().SetColor(FBorderColor);
  c.FillRect(r);
  c.Brush().SetColor(GetColor());
  c.FillRect(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
  c.Font().Assign(TextFont);
  TQvMemoStrings* lines = FMemo->GetLines();
  if (!lines) return;
  // The rows around CurrentLine, drawn by the editor's line renderer as the map draws them
  // (so with the syntax's colours), in the text rectangle inside the frame.
  RECT text{r.left + 3, r.top + 2, r.right - 2, r.bottom - 2};
  const int h = std::max(FMemo->GetCharSpaceEx() * 3 / 4 + c.TextHeight(L"Tq"), 1);
  const int rows = GetHeight() / h;
  const int first = FCurrentLine - rows / 2;
  // The first row starts in the state the row above it ended in (inside a comment, a string, an
  // embedded script), not in a cleared one.
  TStyle style;
  FMemo->GetUpStyle(first - 1, false, style);
  for (int i = 0, line = first; i <= rows && text.top < text.bottom; ++i, ++line, text.top += h) {
    if (line < 0 || line >= lines->GetCount()) continue;
    const RECT row{text.left, text.top, text.right, std::min<LONG>(text.top + h, text.bottom)};
    FMemo->DrawLine(c, line, style, dmScreen, row, false, true);
  }
  // Rows run on to the right: the frame goes over them.
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(FBorderColor);
  c.FrameRect(r);
}

LRESULT TQvDocumentMapPreviewWindow::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The preview lies over the text beside the map: a pointer that reaches it has left the map.
  if (Msg == WM_MOUSEMOVE && FMemo) {
    FMemo->HideDocumentMapPreview();
    return 0;
  }
  return TPopupWindow::WndProc(Msg, wParam, lParam);
}
