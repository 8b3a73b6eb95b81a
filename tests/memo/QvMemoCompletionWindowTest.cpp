// The completion popup's window: its size for the entries and the list font, its place at the
// caret, its colours from the style, how one entry is drawn (bold name, parameters, trailing
// part, kind image), its frame, and that it never takes the focus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/editor/QvGutter.h"
#include "memo/editor/QvMemoPopups.h"
#include "platform/ImageList.h"

using memotest::NewMemoOnForm;

namespace {

constexpr TColor kText = clBlack;
constexpr TColor kKey = RGBColor(0, 160, 0);
constexpr TColor kBk = clWhite;

void FillList(TQvCustomMemo& m, int Count, const std::wstring& Stem = L"entry") {
  TStringList& items = m.GetFormAutoCompletion().List().GetItems();
  items.Clear();
  for (int i = 0; i < Count; ++i) items.Add(Stem + std::to_wstring(i));
}

// The text height of "Tg_" in DejaVu Sans of Size points at the editor's pixels per inch.
int TextHeightAt(TQvCustomMemo& m, int Size) {
  TBitmap b(10, 10);
  TFont& f = b.Canvas().Font();
  f.SetPixelsPerInch(TQvMemoTestPeer::CurrentDPI(m));
  f.SetName(L"DejaVu Sans");
  f.SetSize(Size);
  return b.Canvas().TextHeight(L"Tg_");
}

// The list of the popup with its font pinned (DejaVu Sans without smoothing, so that drawn
// text has exactly the colours it was given), its colours set and room for a few rows.
TAutoCompletionListBox& PinnedList(TQvCustomMemo& m) {
  TAutoForm& form = m.GetFormAutoCompletion();
  TAutoCompletionListBox& list = form.List();
  list.Font().SetName(L"DejaVu Sans");
  list.Font().SetHeight(-11);
  list.Font().SetQuality(TFontQuality::fqNonAntialiased);
  list.SetColorText(kText);
  list.SetColorKey1(kKey);
  list.SetColorBk(kBk);
  list.SetColor(kBk);
  form.PlaceInEditor(0, 0, 320, 8 * 18 + 2, false);
  return list;
}

// What one drawn row holds, column by column: text-coloured and key-coloured ink.
struct TRowInk {
  std::vector<bool> Text, Key;
  int First(const std::vector<bool>& v) const {
    for (size_t x = 0; x < v.size(); ++x)
      if (v[x]) return static_cast<int>(x);
    return -1;
  }
  int Last(const std::vector<bool>& v) const {
    for (size_t x = v.size(); x-- > 0;)
      if (v[x]) return static_cast<int>(x);
    return -1;
  }
  // The width of the first run of ink in V that ends at a gap of at least Gap columns.
  int FirstRunWidth(const std::vector<bool>& v, int Gap) const {
    const int first = First(v);
    if (first < 0) return 0;
    int last = first, empty = 0;
    for (int x = first; x < static_cast<int>(v.size()) && empty < Gap; ++x) {
      if (v[x]) {
        last = x;
        empty = 0;
      } else {
        ++empty;
      }
    }
    return last - first + 1;
  }
};

TRowInk InkOfRow(TBitmap& b, int Row, int ItemHeight) {
  TRowInk ink;
  ink.Text.assign(b.GetWidth(), false);
  ink.Key.assign(b.GetWidth(), false);
  for (int y = Row * ItemHeight; y < (Row + 1) * ItemHeight && y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x) {
      const TColor c = b.GetPixel(x, y);
      if (c == ColorToRGB(kText)) ink.Text[x] = true;
      if (c == ColorToRGB(kKey)) ink.Key[x] = true;
    }
  return ink;
}

// 32 images of 16 pixels, image i filled with a colour that names it.
TColor ImageColour(int i) { return RGBColor(static_cast<uint8_t>(8 * i), 100, 200); }

std::unique_ptr<TImageList> NumberedImages() {
  auto images = std::make_unique<TImageList>();
  images->SetSize(16, 16);
  TBitmap b(16, 16);
  for (int i = 0; i < 32; ++i) {
    const TColor c = ImageColour(i);
    const uint32_t px = 0xFF000000u | (uint32_t(RedOf(c)) << 16) | (uint32_t(GreenOf(c)) << 8) | BlueOf(c);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) b.ScanLine(y)[x] = px;
    images->Add(b);
  }
  return images;
}

// The image drawn at the left of row Row: its number, or -1 for none.
int ImageOfRow(TBitmap& b, int Row) {
  const TColor c = b.GetPixel(3, Row * 18 + 9);
  for (int i = 0; i < 32; ++i)
    if (c == ImageColour(i)) return i;
  return -1;
}

}  // namespace

TEST(QvMemoCompletionWindow, ThePopupTakesFourteenRowsAtMostAndTwoPixelsMore) {
  auto f = NewMemoOnForm(L"x", 600, 500);
  TQvMemo& m = *f.Memo;
  m.SetListFontName(L"DejaVu Sans");
  m.SetListFontSize(8);
  ASSERT_LE(TextHeightAt(m, 8), 14);
  TAutoForm& popup = m.GetFormAutoCompletion();
  struct TCase {
    int entries, height;
  };
  for (const TCase c : {TCase{30, 14 * 18}, {3, 3 * 18 + 2}, {14, 14 * 18}, {13, 13 * 18 + 2}}) {
    FillList(m, c.entries);
    m.SizeAndPlaceFormAutoCompletion();
    EXPECT_EQ(18, popup.List().GetItemHeight()) << c.entries;
    EXPECT_EQ(c.height, popup.GetHeight()) << c.entries;
  }
  // The width: the widest entry + 100 + a scroll bar, 20 more with images.
  FillList(m, 3);
  TBitmap b(10, 10);
  b.Canvas().Font().Assign(popup.List().Font());
  const int widest = b.Canvas().TextWidth(L"entry2");
  m.SizeAndPlaceFormAutoCompletion();
  EXPECT_EQ(widest + 100 + GetSystemMetrics(SM_CXVSCROLL), popup.GetWidth());
  popup.List().SetShowImages(true);
  m.SizeAndPlaceFormAutoCompletion();
  EXPECT_EQ(widest + 120 + GetSystemMetrics(SM_CXVSCROLL), popup.GetWidth());
}

TEST(QvMemoCompletionWindow, ALargeListFontMakesRowsFourPixelsHigherThanItsText) {
  auto f = NewMemoOnForm(L"x", 600, 500);
  TQvMemo& m = *f.Memo;
  int size = 0;
  for (int s = 9; s <= 24 && !size; ++s)
    if (TextHeightAt(m, s) == 20) size = s;
  ASSERT_NE(0, size) << "no size of DejaVu Sans measures 20 pixels";
  m.SetListFontName(L"DejaVu Sans");
  m.SetListFontSize(size);
  FillList(m, 30);
  m.SizeAndPlaceFormAutoCompletion();
  TAutoForm& popup = m.GetFormAutoCompletion();
  EXPECT_EQ(L"DejaVu Sans", popup.List().Font().GetName());
  EXPECT_EQ(m.GetFontQuality(), popup.List().Font().GetQuality());
  EXPECT_EQ(24, popup.List().GetItemHeight());
  EXPECT_EQ(14 * 24, popup.GetHeight());
}

TEST(QvMemoCompletionWindow, ALongEntryIsCutToThreeQuartersOfTheEditorAndStaysInside) {
  auto f = NewMemoOnForm(std::wstring(20, L'a'), 400, 320);
  TQvMemo& m = *f.Memo;
  m.SetListFontName(L"DejaVu Sans");
  m.SetListFontSize(8);
  FillList(m, 2, std::wstring(120, L'w'));
  m.SetCursor(2, 0, true);
  m.SizeAndPlaceFormAutoCompletion();
  TAutoForm& popup = m.GetFormAutoCompletion();
  EXPECT_EQ(400 * 3 / 4, popup.GetWidth());
  EXPECT_EQ(2 * 8 + m.GetGutter().GetWidth(), popup.GetEditorLeft());  // room enough: at the caret
  // Further right the popup would pass the text area's edge: it ends 5 pixels inside.
  m.SetCursor(20, 0, true);
  m.SizeAndPlaceFormAutoCompletion();
  const RECT R = m.EditorRect(true, -1);
  ASSERT_GT(20 * 8 + m.GetGutter().GetWidth() + 300, R.right);
  EXPECT_EQ(R.right - 300 - 5, popup.GetEditorLeft());
  EXPECT_EQ(16 + 1, popup.GetEditorTop());
}

TEST(QvMemoCompletionWindow, AnEntryIsDrawnAsBoldNameParametersAndKeyColouredRest) {
  auto f = NewMemoOnForm(L"x");
  TQvMemo& m = *f.Memo;
  TAutoCompletionListBox& list = PinnedList(m);
  const std::vector<std::wstring> entries = {L"IndexOf(S): Integer", L"Count", L"Count: Integer",
                                             L"Add(AItem)", L"x IndexOf", L"x Count"};
  for (const std::wstring& e : entries) list.GetItems().Add(e);
  list.SetItemIndex(-1);
  TBitmap b;
  list.PaintTo(b);
  std::vector<TRowInk> rows;
  for (size_t i = 0; i < entries.size(); ++i) rows.push_back(InkOfRow(b, static_cast<int>(i), 18));

  // IndexOf(S): Integer: name and parameters in the text colour, Integer after them in the key
  // colour, the name bold (wider than the same name drawn plain in the key colour of row 4).
  const TRowInk& indexOf = rows[0];
  ASSERT_GE(indexOf.First(indexOf.Key), 0);
  EXPECT_LT(indexOf.Last(indexOf.Text), indexOf.First(indexOf.Key));
  EXPECT_GT(indexOf.FirstRunWidth(indexOf.Text, 4), rows[4].FirstRunWidth(rows[4].Key, 4));
  // Count: bold only; Count drawn plain (row 5, key colour) is narrower.
  EXPECT_EQ(-1, rows[1].First(rows[1].Key));
  EXPECT_GT(rows[1].FirstRunWidth(rows[1].Text, 4), rows[5].FirstRunWidth(rows[5].Key, 4));
  // Count: Integer: "Count:" bold, the rest from the blank in the key colour.
  ASSERT_GE(rows[2].First(rows[2].Key), 0);
  EXPECT_LT(rows[2].Last(rows[2].Text), rows[2].First(rows[2].Key));
  // Add(AItem): the parameters close the entry; nothing is left for the key colour.
  EXPECT_EQ(-1, rows[3].First(rows[3].Key));
  EXPECT_GT(rows[3].Last(rows[3].Text), rows[1].Last(rows[1].Text));

  // Selected, an entry keeps the highlight colours throughout; the markup mode draws it whole.
  list.SetItemIndex(0);
  list.PaintTo(b);
  EXPECT_EQ(-1, InkOfRow(b, 0, 18).First(InkOfRow(b, 0, 18).Key));
  list.SetItemIndex(-1);
  list.SetHtml(true);
  list.PaintTo(b);
  const TRowInk html = InkOfRow(b, 0, 18);
  EXPECT_EQ(-1, html.First(html.Key));
  EXPECT_GT(html.Last(html.Text), indexOf.Last(indexOf.Text));  // all of it bold
}

TEST(QvMemoCompletionWindow, KindsMapToTheirImages) {
  struct TCase {
    int kind, image;
  };
  const TCase cases[] = {{1, 30}, {2, 15}, {3, 15}, {4, 15}, {5, 2},  {6, 2},   {7, 19},  {8, 19},
                         {22, 19}, {10, 14}, {14, 0}, {15, 12}, {16, 17}, {17, 28}, {21, 1}, {23, 3},
                         {0, 16},  {9, 16},  {11, 16}, {25, 16}, {-1, 16}};
  for (const TCase c : cases) EXPECT_EQ(c.image, TAutoCompletionListBox::GetKindImageIndex(c.kind)) << c.kind;
}

TEST(QvMemoCompletionWindow, EachEntryGetsTheImageItsObjectAndTheSwitchesAsk) {
  auto f = NewMemoOnForm(L"x");
  TQvMemo& m = *f.Memo;
  TAutoCompletionListBox& list = PinnedList(m);
  auto images = NumberedImages();
  TObject plain;
  TQvBitmap numbered, emmet, item;
  numbered.nr = 5;
  emmet.IsEmmet = true;
  emmet.nr = 4;
  item.nr = 6;
  item.Item.kind = 2;

  struct TCase {
    const char* what;
    std::wstring entry;
    TObject* object;
    bool showImages, highlightMethods, withImages;
    int image;
  };
  const TCase cases[] = {
      {"other object, no ShowImages", L"a", &plain, false, true, true, 16},
      {"other object, ShowImages", L"a", &plain, true, true, true, 16},
      {"numbered entry", L"a", &numbered, true, true, true, 5},
      {"abbreviation: the last image", L"a", &emmet, true, true, true, 31},
      {"no object: the second-to-last", L"a", nullptr, true, true, true, 30},
      {"no object, no ShowImages", L"a", nullptr, false, true, true, -1},
      {"item without ShowImages: its kind", L"a", &item, false, true, true, 15},
      {"name=image", L"name=7", nullptr, true, false, true, 7},
      {"name=image beyond the list", L"name=99", nullptr, true, false, true, -1},
      {"no image list", L"a", &numbered, true, true, false, -1},
  };
  for (const TCase& c : cases) {
    list.GetItems().Clear();
    list.GetItems().AddObject(c.entry, c.object);
    list.SetShowImages(c.showImages);
    list.SetHighlightMethods(c.highlightMethods);
    list.SetImageList(c.withImages ? images.get() : nullptr);
    TBitmap b;
    list.PaintTo(b);
    EXPECT_EQ(c.image, ImageOfRow(b, 0)) << c.what;
    // The text never lies over the image.
    const TRowInk ink = InkOfRow(b, 0, 18);
    if (c.image >= 0) {
      EXPECT_GE(ink.First(ink.Text), 16) << c.what;
    }
  }
  // Without ShowImages the name of "name=7" alone is drawn, its number is not.
  list.SetImageList(nullptr);
  list.SetShowImages(false);
  list.SetHighlightMethods(false);
  list.GetItems().Clear();
  list.GetItems().Add(L"name=7");
  list.GetItems().Add(L"name");
  TBitmap b;
  list.PaintTo(b);
  EXPECT_EQ(InkOfRow(b, 1, 18).Text, InkOfRow(b, 0, 18).Text);
}

TEST(QvMemoCompletionWindow, ColoursComeFromTheStyleOrTheEditor) {
  auto f = NewMemoOnForm(L"x");
  TQvMemo& m = *f.Memo;
  TAutoCompletionListBox& list = m.GetFormAutoCompletion().List();
  TQvCustomMemoStyles style;
  style.SetBkColor(RGBColor(250, 250, 240));
  style.SetTextColor(RGBColor(20, 20, 20));
  style.SetSelColor(RGBColor(255, 255, 0));
  style.SetSelBkColor(RGBColor(0, 0, 90));
  style.GetStringStyle().SetTextColor(RGBColor(160, 0, 0));

  m.ColorFormAutoCompletion(&style);
  EXPECT_EQ(RGBColor(250, 250, 240), list.GetColorBk());
  EXPECT_EQ(RGBColor(250, 250, 240), list.GetColor());
  EXPECT_EQ(RGBColor(20, 20, 20), list.GetColorText());
  EXPECT_EQ(RGBColor(255, 255, 0), list.GetColorSel());
  EXPECT_EQ(RGBColor(0, 0, 90), list.GetColorSelBk());
  EXPECT_EQ(RGBColor(160, 0, 0), list.GetColorKey1());  // no groups: strings

  auto tags = std::make_unique<TKeyWord>();
  tags->Color = RGBColor(0, 0, 200);
  style.GetTags().push_back(std::move(tags));
  m.ColorFormAutoCompletion(&style);
  EXPECT_EQ(RGBColor(0, 0, 200), list.GetColorKey1());
  auto words = std::make_unique<TKeyWord>();
  words->Color = RGBColor(0, 120, 0);
  style.GetKeyWords().push_back(std::move(words));
  m.ColorFormAutoCompletion(&style);
  EXPECT_EQ(RGBColor(0, 120, 0), list.GetColorKey1());

  // A fuzzy filter tints the background green.
  m.SetFuzzyAutoCompleteSearch(true);
  m.ColorFormAutoCompletion(&style);
  EXPECT_EQ(BlendColorPercent(RGBColor(40, 160, 40), RGBColor(250, 250, 240), 20), list.GetColorBk());
  EXPECT_EQ(list.GetColorBk(), list.GetColor());

  // Without a style: the editor's selection, background and font colours.
  m.SetFuzzyAutoCompleteSearch(false);
  m.ColorFormAutoCompletion(nullptr);
  EXPECT_EQ(m.GetSelColor(), list.GetColorSel());
  EXPECT_EQ(m.GetSelBkColor(), list.GetColorSelBk());
  EXPECT_EQ(m.GetBkColor(), list.GetColorBk());
  EXPECT_EQ(m.GetFont().GetColor(), list.GetColorText());
}

TEST(QvMemoCompletionWindow, ThePopupIsMadeWithTheHostsHeightThemeAndImages) {
  auto f = NewMemoOnForm(L"x");
  TQvMemo& m = *f.Memo;
  TImageList images;
  int asked = 0;
  m.SetOnGetAutoCompletionHeight([](TObject*, int& Height) { Height = 150; });
  m.SetOnGetAutoCompleteImages([&](TObject*, TImageList*& Images) {
    ++asked;
    Images = &images;
  });
  m.SetThemeDark(RGBColor(10, 20, 30));
  m.SetThemeFace(RGBColor(40, 50, 60));
  TAutoForm& popup = m.GetFormAutoCompletion();
  EXPECT_EQ(150, popup.GetHeight());
  EXPECT_EQ(150, m.GetAutoCompletionHeight());
  EXPECT_EQ(99, popup.GetTag());
  EXPECT_EQ(RGBColor(10, 20, 30), popup.GetColorDark());
  EXPECT_EQ(RGBColor(40, 50, 60), popup.GetColorFace());
  EXPECT_EQ(1, asked);
  EXPECT_EQ(&images, popup.List().GetCreationImageList());
  EXPECT_EQ(nullptr, popup.List().GetImageList());  // asked again each time it opens

  // A one-pixel frame in the active border's colour around the form's own face.
  popup.PlaceInEditor(0, 0, 120, 60, false);
  TBitmap b;
  popup.PaintTo(b);
  const TColor frame = ColorToRGB(clSystemColor | COLOR_ACTIVEBORDER);
  for (const POINT p : {POINT{0, 0}, POINT{119, 30}, POINT{60, 59}, POINT{0, 59}}) EXPECT_EQ(frame, b.GetPixel(p.x, p.y));
  EXPECT_EQ(ColorToRGB(clBtnFace), b.GetPixel(1, 1));
}

TEST(QvMemoCompletionWindow, TheWheelAndTheScrollBarMoveTheListWithoutTakingTheFocus) {
  auto f = NewMemoOnForm(L"x");
  f.Form->Show();
  TQvMemo& m = *f.Memo;
  m.SetFocus();
  ASSERT_EQ(m.GetHandle(), GetFocus());
  const HWND active = GetActiveWindow();
  FillList(m, 30);
  m.SizeAndPlaceFormAutoCompletion();
  TAutoForm& popup = m.GetFormAutoCompletion();
  popup.PlaceInEditor(popup.GetEditorLeft(), popup.GetEditorTop(), popup.GetWidth(), popup.GetHeight(), true);
  TAutoCompletionListBox& list = popup.List();
  ASSERT_TRUE(popup.GetVisible());
  const HWND wnd = list.GetHandle();

  // A press on the list does not activate the popup.
  EXPECT_EQ(MA_NOACTIVATE, SendMessageW(wnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(active),
                                        MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
  const RECT r = list.GetClientRect();
  POINT centre{r.right / 2, r.bottom / 2};
  ClientToScreen(wnd, &centre);
  SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(centre.x, centre.y));
  EXPECT_EQ(3, list.GetTopIndex());
  SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(centre.x, centre.y));
  EXPECT_EQ(0, list.GetTopIndex());

  // The scroll bar: a row, a page, the end (the last page stays full).
  const int rows = list.VisibleRows();
  SendMessageW(wnd, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(1, list.GetTopIndex());
  SendMessageW(wnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(1 + rows, list.GetTopIndex());
  SendMessageW(wnd, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(30 - rows, list.GetTopIndex());
  SendMessageW(wnd, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(0, list.GetTopIndex());

  EXPECT_EQ(m.GetHandle(), GetFocus());
  EXPECT_EQ(active, GetActiveWindow());
  popup.Hide();
}
