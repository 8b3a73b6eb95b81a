// The colour hint over a real editor and through the popup's window procedure: the pointer at
// rest on a colour shows the swatch (its pixels exactly the colour, or the colour mixed over the
// background for an alpha) without taking the focus; keys and the wheel reach the text; a click
// on another notation writes it over the literal, but never over text that changed meanwhile;
// a release on the swatch asks the host for its dialog; and the popup goes when it should.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QvMemoKeys.h"
#include "QvMemoMouse.h"
#include "QvMemoTestPeer.h"
#include "memo/editor/ColorHint.h"

using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;
using memotest::TMemoOnForm;

namespace {

// A shown editor with the focus and colour hints on, away from the screen's edges so the popup
// above the pointer lies on the screen.
TMemoOnForm HintMemo(const std::wstring& text) {
  TMemoOnForm f = NewMemoOnForm(text, 400, 200);
  f.Form->SetBounds(200, 300, 450, 250);
  f.Form->Show();
  f.Memo->SetEnableColorHint(true);
  f.Memo->SetFocus();
  return f;
}

// The pointer on the right half of character col of row: the caret column right of it.
void PointAt(TFakeKeyboard& kb, TQvMemo& m, int col, int row) {
  POINT p = memotest::At(m, col, row);
  p.x += 5;
  ClientToScreen(m.GetHandle(), &p);
  kb.Cursor = p;
}

bool Shown(TQvMemo& m) { return m.GetColorHint() && m.GetColorHint()->GetVisible(); }

// The pointer at rest on character col of row: the timer's step runs.
TColorHintForm* RestOn(TFakeKeyboard& kb, TQvMemo& m, int col, int row) {
  PointAt(kb, m, col, row);
  m.OnColorHintTimer(nullptr);
  return Shown(m) ? m.GetColorHint() : nullptr;
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
LPARAM Lp(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

void Click(TColorHintForm& h, POINT p) {
  SendMessageW(h.GetHandle(), WM_MOUSEMOVE, 0, Lp(p));
  SendMessageW(h.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(p));
  SendMessageW(h.GetHandle(), WM_LBUTTONUP, 0, Lp(p));
}

std::wstring Rows(TQvMemo& m) {
  std::wstring s;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) s += (i ? L"|" : L"") + m.GetLines()->Get(i);
  return s;
}

TEST(QvMemoColorHint, RestingOnAColourShowsItsSwatchWithoutTakingTheFocus) {
  const struct Case {
    const char* What;
    const wchar_t* Row;
    int Col;
    TColor Back;
    TColor Swatch;
  } cases[] = {
      {"opaque hex", L"a: #3a7bd5;", 6, 0xFFFFFF, RGBColor(0x3A, 0x7B, 0xD5)},
      {"half alpha over white", L"b: rgba(10, 20, 30, 0.5);", 8, 0xFFFFFF, RGBColor(132, 137, 142)},
      {"half alpha over black", L"b: rgba(10, 20, 30, 0.5);", 8, 0x000000, RGBColor(5, 10, 15)},
      {"an alpha pair over white", L"c: #ff000080;", 6, 0xFFFFFF, RGBColor(255, 127, 127)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto f = HintMemo(c.Row);
    TQvMemo& m = *f.Memo;
    m.SetBkColor(c.Back);
    TFakeKeyboard kb;
    TColorHintForm* h = RestOn(kb, m, c.Col, 0);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(m.GetHandle(), GetFocus());
    EXPECT_NE(h->GetHandle(), GetForegroundWindow());
    EXPECT_NE(h->GetHandle(), GetActiveWindow());
    // Its bottom just below the pointer, its left edge 50 pixels left of it.
    RECT r{};
    GetWindowRect(h->GetHandle(), &r);
    EXPECT_EQ(kb.Cursor.x - 50, r.left);
    EXPECT_EQ(kb.Cursor.y + 2, r.bottom);
    EXPECT_EQ(TColorHintForm::kClientWidth, r.right - r.left);
    EXPECT_EQ(TColorHintForm::kClientHeight, r.bottom - r.top);
    // The swatch inside its one-pixel black frame is the colour, every pixel of it.
    TBitmap b;
    h->PaintTo(b);
    const RECT s = TColorHintForm::SwatchRect();
    int wrong = 0;
    for (int y = s.top + 1; y < s.bottom - 1; ++y)
      for (int x = s.left + 1; x < s.right - 1; ++x) wrong += b.GetPixel(x, y) != c.Swatch;
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(clBlack, b.GetPixel(s.left, Centre(s).y));
    // And so it is on the screen.
    UpdateWindow(h->GetHandle());
    HDC dc = GetDC(h->GetHandle());
    const COLORREF onScreen = GetPixel(dc, Centre(s).x, Centre(s).y);
    ReleaseDC(h->GetHandle(), dc);
    EXPECT_EQ(c.Swatch, static_cast<TColor>(onScreen));
  }
}

TEST(QvMemoColorHint, TheRestShowsNothingUnlessThePointerRestsOnAColourInTheFocusedText) {
  const struct Case {
    const char* What;
    std::function<void(TQvMemo&, TFakeKeyboard&)> Setup;
    int Col;
    bool Shown;
  } cases[] = {
      {"on the colour", nullptr, 6, true},
      {"on a plain word", nullptr, 0, false},
      {"colour hints off", [](TQvMemo& m, TFakeKeyboard&) { m.SetEnableColorHint(false); }, 6, false},
      {"left button down", [](TQvMemo&, TFakeKeyboard& kb) { kb.Down.insert(VK_LBUTTON); }, 6, false},
      {"right button down", [](TQvMemo&, TFakeKeyboard& kb) { kb.Down.insert(VK_RBUTTON); }, 6, false},
      {"the editor without the focus", [](TQvMemo&, TFakeKeyboard&) { SetFocus(nullptr); }, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto f = HintMemo(L"a: #3a7bd5;");
    TQvMemo& m = *f.Memo;
    TFakeKeyboard kb;
    if (c.Setup) c.Setup(m, kb);
    EXPECT_EQ(c.Shown, RestOn(kb, m, c.Col, 0) != nullptr);
  }
  // Over the gutter, level with the colour.
  auto f = HintMemo(L"a: #3a7bd5;");
  TFakeKeyboard kb;
  PointAt(kb, *f.Memo, 6, 0);
  POINT gutter{2, memotest::At(*f.Memo, 6, 0).y};
  ClientToScreen(f.Memo->GetHandle(), &gutter);
  kb.Cursor = gutter;
  f.Memo->OnColorHintTimer(nullptr);
  EXPECT_FALSE(Shown(*f.Memo));
}

// Where no colour is, a host that shows hovers itself is asked, on a character only.
TEST(QvMemoColorHint, WithoutAColourTheHostIsAskedForAHover) {
  const struct Case {
    const char* What;
    int Col;
    bool ColourHints;
    int Asked;
    bool Popup;
  } cases[] = {
      {"on a word", 1, true, 1, false},
      {"on a blank", 4, true, 0, false},
      {"on a colour", 7, true, 0, true},
      {"on a colour with colour hints off", 7, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto f = HintMemo(L"word #abc");
    TQvMemo& m = *f.Memo;
    m.SetEnableColorHint(c.ColourHints);
    int asked = 0;
    m.SetOnHoverRequest([&](TObject* Sender, bool& bValue) {
      EXPECT_EQ(&m, Sender);
      ++asked;
      bValue = true;
    });
    TFakeKeyboard kb;
    EXPECT_EQ(c.Popup, RestOn(kb, m, c.Col, 0) != nullptr);
    EXPECT_EQ(c.Asked, asked);
  }
}

TEST(QvMemoColorHint, KeysTypedWhileThePopupShowsGoToTheTextAndCloseIt) {
  const struct Case {
    const char* What;
    WORD Vk;
    wchar_t Ch;
    const wchar_t* After;
  } cases[] = {
      {"a letter", 'Z', L'z', L"a: #3a7bd5;z"},
      {"backspace", VK_BACK, L'\b', L"a: #3a7bd5"},
      {"enter", VK_RETURN, L'\r', L"a: #3a7bd5;|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto f = HintMemo(L"a: #3a7bd5;");
    TQvMemo& m = *f.Memo;
    TQvMemoTestPeer::SetSelectionFields(m, 11, 0, 11, 0);
    TFakeKeyboard kb;
    TColorHintForm* h = RestOn(kb, m, 6, 0);
    ASSERT_NE(nullptr, h);
    kb.Press(h->GetHandle(), c.Vk, 0, c.Ch);
    EXPECT_EQ(c.After, Rows(m));
    EXPECT_FALSE(Shown(m));
    EXPECT_EQ(m.GetHandle(), GetFocus());
  }
}

TEST(QvMemoColorHint, TheWheelOverThePopupScrollsTheText) {
  std::wstring text = L"a: #3a7bd5;";
  for (int i = 0; i < 100; ++i) text += L"\r\nrow";
  auto f = HintMemo(text);
  TQvMemo& m = *f.Memo;
  TFakeKeyboard kb;
  TColorHintForm* h = RestOn(kb, m, 6, 0);
  ASSERT_NE(nullptr, h);
  ASSERT_EQ(0, m.GetTopLine());
  SendMessageW(h->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
               MAKELPARAM(kb.Cursor.x, kb.Cursor.y));
  EXPECT_GT(m.GetTopLine(), 0);
}

TEST(QvMemoColorHint, ClickingAnotherNotationWritesItOverTheLiteral) {
  const struct Case {
    const char* What;
    const wchar_t* Row;
    int Col;
    TColorHintLabel Label;
    const wchar_t* After;
    bool StaysShown;
  } cases[] = {
      {"hex to rgb", L"a: #3a7bd5;", 6, chlRGB, L"a: rgb(58,123,213);", false},
      {"hex to hsv", L"a: #3a7bd5;", 6, chlHSV, L"a: hsv(215,73%,84%);", false},
      {"channel past 255 to web", L"a: rgb(300,0,0);", 6, chlWeb, L"a: #ff0000;", false},
      {"channel past 255 to hsl", L"a: rgb(300,0,0);", 6, chlHSL, L"a: hsl(0,100%,50%);", false},
      {"saturation past 100 % to rgb", L"a: hsl(120, 150%, 50%);", 6, chlRGB, L"a: rgb(0, 255, 0);", false},
      {"rgba with blanks to hsla", L"b: rgba(10, 20, 30, 0.5);", 8, chlHSL, L"b: hsla(210, 50%, 8%, 0.5);", false},
      {"the notation written is no link", L"a: rgb(300,0,0);", 6, chlRGB, L"a: rgb(300,0,0);", true},
      {"the decimal value is no link", L"a: #3a7bd5;", 6, chlDec, L"a: #3a7bd5;", true},
      {"an empty name is no link", L"a: #3a7bd5;", 6, chlName, L"a: #3a7bd5;", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto f = HintMemo(c.Row);
    TQvMemo& m = *f.Memo;
    TFakeKeyboard kb;
    TColorHintForm* h = RestOn(kb, m, c.Col, 0);
    ASSERT_NE(nullptr, h);
    // An empty label has no place to click: its start is clicked then.
    const RECT r = h->GetLabelRect(c.Label);
    Click(*h, r.right > r.left ? Centre(r) : POINT{r.left, r.top + 2});
    EXPECT_EQ(c.After, Rows(m));
    EXPECT_EQ(c.StaysShown, Shown(m));
  }
}

// The popup remembers where the literal stood; when the text there is no longer the literal, a
// click changes nothing rather than overwrite what is there now.
TEST(QvMemoColorHint, AClickAfterTheTextChangedWritesNothing) {
  const struct Case {
    const char* What;
    const wchar_t* Now;
  } cases[] = {
      {"the literal edited", L"a: #3a7bd6;"},
      {"text inserted before it", L"xx a: #3a7bd5;"},
      {"the row shortened", L"a: #3a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto f = HintMemo(L"a: #3a7bd5;");
    TQvMemo& m = *f.Memo;
    TFakeKeyboard kb;
    TColorHintForm* h = RestOn(kb, m, 6, 0);
    ASSERT_NE(nullptr, h);
    int dialogs = 0;
    m.SetOnShowColorDialog([&](TObject*) { ++dialogs; });
    TQvMemoTestPeer::SetText(m, c.Now);
    // The swatch does not open the dialog on what is there now, nor does a notation replace it.
    SendMessageW(h->GetHandle(), WM_LBUTTONUP, 0, Lp(Centre(TColorHintForm::SwatchRect())));
    EXPECT_EQ(0, dialogs);
    EXPECT_FALSE(Shown(m));
    Click(*h, Centre(h->GetLabelRect(chlRGB)));
    EXPECT_EQ(c.Now, Rows(m));
  }
}

TEST(QvMemoColorHint, ReleasingOnTheSwatchOpensTheHostsDialogOnTheLiteral) {
  auto f = HintMemo(L"a: #3a7bd5;");
  TQvMemo& m = *f.Memo;
  TFakeKeyboard kb;
  TColorHintForm* h = RestOn(kb, m, 6, 0);
  ASSERT_NE(nullptr, h);
  int dialogs = 0;
  std::wstring selected;
  m.SetOnShowColorDialog([&](TObject* Sender) {
    EXPECT_EQ(&m, Sender);
    ++dialogs;
    selected = m.GetSelText();
  });
  const POINT swatch = Centre(TColorHintForm::SwatchRect());
  SendMessageW(h->GetHandle(), WM_MOUSEMOVE, 0, Lp(swatch));
  SendMessageW(h->GetHandle(), WM_RBUTTONUP, 0, Lp(swatch));
  EXPECT_EQ(1, dialogs);
  EXPECT_EQ(L"#3a7bd5", selected);
  EXPECT_FALSE(Shown(m));
  EXPECT_EQ(L"a: #3a7bd5;", Rows(m));
}

TEST(QvMemoColorHint, ThePopupGoesWithTheEditorsPopupsAndWhenThePointerLeavesIt) {
  auto f = HintMemo(L"a: #3a7bd5;");
  TQvMemo& m = *f.Memo;
  TFakeKeyboard kb;
  TColorHintForm* h = RestOn(kb, m, 6, 0);
  ASSERT_NE(nullptr, h);
  m.HideHintPopups();
  EXPECT_FALSE(Shown(m));

  // Leaving a link inside the popup keeps it; leaving the popup itself hides it.
  m.ShowColorHint();
  ASSERT_TRUE(Shown(m));
  RECT r{};
  GetWindowRect(h->GetHandle(), &r);
  kb.Cursor = POINT{r.left + 20, r.top + 20};
  SendMessageW(h->GetHandle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_TRUE(Shown(m));
  kb.Cursor = POINT{r.right + 20, r.bottom + 20};
  SendMessageW(h->GetHandle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(Shown(m));
}

}  // namespace

namespace {

// The editor reads the syntax's name and hex prefix at the position and the host's colour names
// from its event; a row number outside the document leaves the record as it was.
TEST(QvMemoColorHint, TheEditorsSyntaxAndColourNamesReachTheSearch) {
  const struct Case {
    const char* What;
    const wchar_t* Syntax;
    const wchar_t* HexPrefix;
    bool Names;
    const wchar_t* Row;
    int X;
    TColorType Type;
    const wchar_t* HexValue;
  } cases[] = {
      {"a name in a style sheet", L"css", L"", true, L"a { color: red; }", 13, clrHTMLName, L"#ff0000"},
      {"no names without the event", L"css", L"", false, L"a { color: red; }", 13, clrNone, L""},
      {"the syntax's hex prefix", L"C", L"0x", false, L"c = 0x00FF80;", 8, clrRGB, L"0x00FF80"},
      {"an integer written with the prefix", L"C", L"0x", false, L"c = 255;", 6, clrRGB, L"0x0000FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TMemoOnForm f = NewMemoOnForm(c.Row);
    TQvMemo& m = *f.Memo;
    auto styles = std::make_shared<TQvCustomMemoStyles>();
    styles->SetSyntaxName(c.Syntax);
    styles->SetHexIdentifier(c.HexPrefix);
    m.SetSyntaxStyles(styles);
    if (c.Names)
      m.SetOnGetHTMLColor([](TObject* Sender, const std::wstring& Name, std::wstring& Value) {
        EXPECT_EQ(nullptr, Sender);
        Value = Name == L"red" ? L"#ff0000" : Name == L"#FF0000" || Name == L"#ff0000" ? L"red" : L"";
      });
    TColorHintInfo info;
    const TColor colour = m.GetColorAtXY(c.X, 0, info);
    EXPECT_EQ(c.Type, info.TypeUnderCursor);
    EXPECT_EQ(c.Type == clrNone, colour == clNone);
    if (c.Type != clrNone) {
      EXPECT_EQ(c.HexValue, info.HEX_Value);
    }
  }
  TMemoOnForm f = NewMemoOnForm(L"#abc");
  TColorHintInfo info;
  info.PosY = 7;
  EXPECT_EQ(clNone, f.Memo->GetColorAtXY(2, 1, info));
  EXPECT_EQ(clNone, f.Memo->GetColorAtXY(2, -1, info));
  EXPECT_EQ(7, info.PosY);
  EXPECT_EQ(RGBColor(0xAA, 0xBB, 0xCC), f.Memo->GetColorAtXY(2, 0, info));
}

}  // namespace
