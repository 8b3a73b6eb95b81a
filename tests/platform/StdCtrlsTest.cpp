// The system controls inside our windows (edit box, combo box, button), the tool bar that lines
// them up and the splitter that resizes a neighbour: driven through the windows' own messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace {

// Reads what the system control itself holds, so a test can compare it with the text our wrapper
// reports. Cut at 511 characters.
std::wstring TextOf(HWND Wnd) {
  wchar_t buf[512] = {};
  GetWindowTextW(Wnd, buf, 512);
  return buf;
}

// Finds the edit window inside a combo box, where typing really arrives. cbSize must be filled in
// before the call or the system refuses it; the zeroed struct then gives a null handle.
HWND EditPartOf(HWND Combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  GetComboBoxInfo(Combo, &info);
  return info.hwndItem;
}

// Types Text into Wnd as the keyboard would: a key press, its character, its release.
void Type(HWND Wnd, const std::wstring& Text) {
  for (wchar_t c : Text) {
    // VkKeyScanW puts the key code in the low byte and the shift state in the high one, which is
    // dropped here. It gives -1 when the keyboard layout has no key for the character; key 0 is
    // sent then, and the character still arrives through WM_CHAR.
    const SHORT vk = VkKeyScanW(c);
    const WORD key = vk == -1 ? 0 : LOBYTE(vk);
    SendMessageW(Wnd, WM_KEYDOWN, key, 1);
    SendMessageW(Wnd, WM_CHAR, c, 1);
    // Bits 31 and 30 mark a key that was down and is being released; the low 1 is the repeat
    // count.
    SendMessageW(Wnd, WM_KEYUP, key, 0xC0000001);
  }
}

// Messages sent directly skip the message loop that would turn a key press into a character, so
// WM_CHAR is sent by hand, even after a handler has consumed the key. The control has to swallow
// that character itself. With Char 0 no character is sent.
void PressKey(HWND Wnd, WORD Key, wchar_t Char = 0) {
  SendMessageW(Wnd, WM_KEYDOWN, Key, 1);
  if (Char) SendMessageW(Wnd, WM_CHAR, Char, 1);
  SendMessageW(Wnd, WM_KEYUP, Key, 0xC0000001);
}

class StdCtrlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FForm.SetBounds(60, 60, 420, 300);
    FForm.Show();
  }
  template <typename T>
  T* Add(int Left, int Top) {
    auto* c = new T(&FForm);
    c->SetParent(&FForm);
    c->SetLeft(Left);
    c->SetTop(Top);
    return c;
  }
  TForm FForm;
  std::vector<std::wstring> FLog;
};

TEST_F(StdCtrlsTest, EditReportsEveryChangeAndLetsKeyHandlersConsumeKeys) {
  auto* edit = Add<TEdit>(10, 10);
  edit->SetText(L"before window");  // kept while there is no window and given to it after
  edit->SetOnChange([&](TObject*) { FLog.push_back(L"change " + edit->GetText()); });
  // Key comes by reference; setting it to 0 tells the control that the key is used up.
  edit->SetOnKeyDown([&](TObject*, WORD& Key, TShiftState) {
    FLog.push_back(L"down " + std::to_wstring(Key));
    if (Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_TAB) Key = 0;
  });
  HWND inner = edit->GetInnerHandle();
  ASSERT_NE(nullptr, inner);
  EXPECT_EQ(L"before window", TextOf(inner));

  edit->SetText(L"");
  // Cleared after the text is emptied, so a change reported by that call does not count.
  FLog.clear();
  // The rows build on one another: the text goes a, ab, then stays ab through the three consumed
  // keys, and backspace brings it back to a.
  const struct {
    WORD Key;
    wchar_t Char;
    std::vector<std::wstring> Log;
    const wchar_t* Text;
  } cases[] = {
      {'A', L'a', {L"down 65", L"change a"}, L"a"},
      {'B', L'b', {L"down 66", L"change ab"}, L"ab"},
      {VK_RETURN, L'\r', {L"down 13"}, L"ab"},  // consumed: neither the key nor its character reach the box
      {VK_ESCAPE, 27, {L"down 27"}, L"ab"},
      {VK_TAB, L'\t', {L"down 9"}, L"ab"},
      {VK_BACK, 8, {L"down 8", L"change a"}, L"a"},
  };
  for (const auto& c : cases) {
    FLog.clear();
    PressKey(inner, c.Key, c.Char);
    EXPECT_EQ(c.Log, FLog) << c.Key;
    EXPECT_EQ(c.Text, edit->GetText()) << c.Key;
    EXPECT_EQ(c.Text, TextOf(inner)) << c.Key;
  }
  FLog.clear();
  edit->SetText(L"set");
  // Text set from code is reported too, and exactly once.
  EXPECT_EQ(std::vector<std::wstring>{L"change set"}, FLog);
}

TEST_F(StdCtrlsTest, EditTakesTheFocusGivenToItsControlAndShowsItsColour) {
  auto* edit = Add<TEdit>(10, 10);
  edit->SetColor(RGBColor(255, 220, 200));
  edit->SetText(L"x");
  edit->SetFocus();
  EXPECT_TRUE(edit->HasFocusInside());
  HDC dc = GetDC(edit->GetInnerHandle());
  // An edit control asks its parent window for its colours with this message. Sending it by hand
  // to the outer window, with a device context of the inner one, lets the answer be read back as
  // the context's background colour.
  SendMessageW(edit->GetHandle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(edit->GetInnerHandle()));
  EXPECT_EQ(RGB(255, 220, 200), GetBkColor(dc));
  ReleaseDC(edit->GetInnerHandle(), dc);
}

TEST_F(StdCtrlsTest, ComboHistoryIsItsDelimitedText) {
  auto* combo = Add<TComboBox>(10, 10);
  // The form feed is the sole separator here: spaces, quotes and commas are ordinary text. In and
  // Out differ where empty entries fall away, as in the last two rows.
  const struct {
    std::wstring In;
    std::vector<std::wstring> Items;
    std::wstring Out;
  } cases[] = {
      {L"", {}, L""},
      {L"one", {L"one"}, L"one"},
      {L"a b\x0C\"q\"\x0C\x0C,c", {L"a b", L"\"q\"", L",c"}, L"a b\x0C\"q\"\x0C,c"},  // empty entries dropped
      {L"\x0Ctrail\x0C", {L"trail"}, L"trail"},
  };
  for (const auto& c : cases) {
    combo->SetDelimitedText(c.In);
    std::vector<std::wstring> items;
    for (int i = 0; i < combo->GetItems().GetCount(); ++i) items.push_back(combo->GetItems().Get(i));
    EXPECT_EQ(c.Items, items);
    EXPECT_EQ(c.Out, combo->GetDelimitedText());
    // The system list shows the same rows.
    EXPECT_EQ(static_cast<LRESULT>(c.Items.size()), SendMessageW(combo->GetInnerHandle(), CB_GETCOUNT, 0, 0));
  }
  // Each text added goes to the top, one listed already (whatever its case) moving there in the
  // spelling it came in, so the top entry is the latest one; an empty text is not listed.
  combo->SetDelimitedText(L"b\x0C" L"c");
  // The literals are split after "\x0C" because a, b, c, d and B are hex digits, which the escape
  // would otherwise swallow. The steps share one list: adding "B" to c, a, b takes out "b" and
  // gives B, c, a.
  const struct {
    const wchar_t* Added;
    const wchar_t* History;
  } steps[] = {
      {L"a", L"a\x0C" L"b\x0C" L"c"},
      {L"c", L"c\x0C" L"a\x0C" L"b"},
      {L"", L"c\x0C" L"a\x0C" L"b"},
      {L"c", L"c\x0C" L"a\x0C" L"b"},
      {L"B", L"B\x0C" L"c\x0C" L"a"},
      {L"d", L"d\x0C" L"B\x0C" L"c\x0C" L"a"},
  };
  for (const auto& s : steps) {
    combo->AddToHistory(s.Added);
    EXPECT_EQ(s.History, combo->GetDelimitedText()) << testing::PrintToString(std::wstring(s.Added));
  }
  // The system list shows the same order.
  wchar_t first[8] = {};
  // Row 1 is the second entry of the final order d, B, c, a.
  SendMessageW(combo->GetInnerHandle(), CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(L"B", std::wstring(first));
}

TEST_F(StdCtrlsTest, ComboCompletesTypingAtTheEndFromItsItems) {
  auto* combo = Add<TComboBox>(10, 10);
  combo->SetDelimitedText(L"Hello world\x0Chelp\x0Cother");
  combo->SetOnChange([&](TObject*) { FLog.push_back(combo->GetText()); });
  HWND edit = EditPartOf(combo->GetInnerHandle());
  ASSERT_NE(nullptr, edit);
  SetFocus(edit);
  // Each step types on from the state the last one left. "h" fits both "Hello world" and "help",
  // and the earlier item wins; the typed letter keeps its own case, so the text is "hello world"
  // with 1 to 11 selected. After "el", typing "p" replaces the selected "lo world" and makes
  // "help".
  const struct {
    std::wstring Typed;
    const wchar_t* Text;
    DWORD SelStart, SelEnd;
  } steps[] = {
      {L"h", L"hello world", 1, 11},  // completed, the rest selected
      {L"el", L"hello world", 3, 11},
      {L"p", L"help", 4, 4},          // typing replaces the completed rest; "help" is whole
      {L"s", L"helps", 5, 5},         // nothing begins so
  };
  for (const auto& s : steps) {
    Type(edit, s.Typed);
    EXPECT_EQ(s.Text, combo->GetText()) << s.Typed;
    // The combo's own text and its edit part are compared separately, since completion has to keep
    // both in step.
    EXPECT_EQ(s.Text, TextOf(edit)) << s.Typed;
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(s.SelStart, start) << s.Typed;
    EXPECT_EQ(s.SelEnd, end) << s.Typed;
  }
  EXPECT_EQ(L"helps", FLog.back());

  // Without completion the text stays as typed.
  combo->SetAutoComplete(false);
  combo->SetText(L"");
  // With completion on, "ot" would have become "other", the third item.
  Type(edit, L"ot");
  EXPECT_EQ(L"ot", combo->GetText());
}

TEST_F(StdCtrlsTest, ComboKeysReachItsHandlersFromTheEditPart) {
  auto* combo = Add<TComboBox>(10, 10);
  combo->SetOnKeyDown([&](TObject*, WORD& Key, TShiftState) {
    FLog.push_back(L"down " + std::to_wstring(Key));
    if (Key == VK_RETURN) Key = 0;
  });
  // Zeroing the key in the key-down handler does not hold back its release: "up 13" is still
  // logged.
  combo->SetOnKeyUp([&](TObject*, WORD& Key, TShiftState) { FLog.push_back(L"up " + std::to_wstring(Key)); });
  HWND edit = EditPartOf(combo->GetInnerHandle());
  PressKey(edit, VK_RETURN, L'\r');
  PressKey(edit, 'X', L'x');
  EXPECT_EQ((std::vector<std::wstring>{L"down 13", L"up 13", L"down 88", L"up 88"}), FLog);
  // The carriage return sent with the consumed key left no trace in the text.
  EXPECT_EQ(L"x", combo->GetText());
}

TEST_F(StdCtrlsTest, ButtonsClickAndTogglesStayDownUntilClickedAgain) {
  auto* push = Add<TButton>(10, 10);
  push->SetCaption(L"Next");
  auto* toggle = Add<TButton>(100, 10);
  toggle->SetAllowDown(true);
  toggle->SetCaption(L"Ab");
  push->SetOnClick([&](TObject*) { FLog.push_back(L"push"); });
  // Reads the state inside the handler, so the log proves that the button flips before the event
  // fires.
  toggle->SetOnClick([&](TObject*) { FLog.push_back(toggle->GetDown() ? L"down" : L"up"); });
  EXPECT_EQ(L"Next", TextOf(push->GetInnerHandle()));
  // Three clicks take the toggle down, up and down again, so it ends checked.
  for (int i = 0; i < 3; ++i) {
    SendMessageW(push->GetInnerHandle(), BM_CLICK, 0, 0);
    SendMessageW(toggle->GetInnerHandle(), BM_CLICK, 0, 0);
  }
  EXPECT_EQ((std::vector<std::wstring>{L"push", L"down", L"push", L"up", L"push", L"down"}), FLog);
  EXPECT_EQ(BST_CHECKED, SendMessageW(toggle->GetInnerHandle(), BM_GETCHECK, 0, 0));

  // Setting the state shows it and clicks nothing; a disabled button takes no press.
  FLog.clear();
  toggle->SetDown(false);
  EXPECT_EQ(BST_UNCHECKED, SendMessageW(toggle->GetInnerHandle(), BM_GETCHECK, 0, 0));
  push->SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(push->GetInnerHandle()));
  push->Press();
  toggle->Press();
  // The one entry comes from the toggle, pressed from its up state. Neither SetDown nor the
  // disabled button added anything.
  EXPECT_EQ(std::vector<std::wstring>{L"down"}, FLog);
  EXPECT_GT(push->CaptionWidth(), toggle->CaptionWidth());
}

TEST_F(StdCtrlsTest, ToolBarLinesItsShownControlsUpWithTheirGaps) {
  auto* bar = new TToolBar(&FForm);
  bar->SetParent(&FForm);
  bar->SetHeight(30);
  // The row starts at 2 and a gap lies before its control: 2 + 20 = 22, 22 + 30 + 8 = 60, 60 + 100
  // + 12 = 172. Tops centre the control in the 30 high bar, as in (30 - 22) / 2 = 4.
  const struct {
    int Width, Height, Gap;
    bool Visible;
    int Left, Top;
  } controls[] = {
      {20, 22, 0, true, 2, 4},
      {25, 22, 0, false, 0, 0},  // hidden: no room
      {30, 24, 0, true, 22, 3},
      {100, 10, 8, true, 60, 10},
      {15, 30, 12, true, 172, 0},
  };
  std::vector<TButton*> made;
  for (const auto& c : controls) {
    auto* b = new TButton(&FForm);
    b->SetBounds(0, 0, c.Width, c.Height);
    b->SetVisible(c.Visible);
    bar->AddControl(b, c.Gap);
    made.push_back(b);
  }
  for (size_t i = 0; i < made.size(); ++i) {
    if (!controls[i].Visible) continue;
    EXPECT_EQ(controls[i].Left, made[i]->GetLeft()) << i;
    EXPECT_EQ(controls[i].Top, made[i]->GetTop()) << i;
  }
  // The right end of the last shown control, 172 + 15, with the 2 at the start included.
  EXPECT_EQ(187, bar->RowWidth());
  made[1]->SetVisible(true);
  // Lines the row up again after the change: the 25 wide button now takes its place at 22, which
  // pushes the next one to 22 + 25 = 47.
  bar->ArrangeControls();
  EXPECT_EQ(47, made[2]->GetLeft());
}

TEST_F(StdCtrlsTest, SplitterDragResizesItsControlWithinTheMinimum) {
  // A bottom panel under a splitter, the rest of the form filled by a client panel.
  auto* client = new TPanel(&FForm);
  client->SetParent(&FForm);
  client->SetAlign(TAlign::alClient);
  auto* bottom = new TPanel(&FForm);
  bottom->SetParent(&FForm);
  bottom->SetHeight(60);
  bottom->SetAlign(TAlign::alBottom);
  auto* splitter = new TSplitter(&FForm);
  splitter->SetParent(&FForm);
  splitter->SetAlign(TAlign::alBottom);
  splitter->SetControl(bottom);
  splitter->SetMinSize(30);
  int moved = 0;
  splitter->SetOnMoved([&](TObject*) { ++moved; });
  const int clientHeight = FForm.GetClientHeight();
  // The splitter is 4 high and lies directly above the 60 high bottom panel.
  ASSERT_EQ(clientHeight - 60 - 4, splitter->GetTop());

  // Each drag starts from the height the last one left: 60 + 40 = 100, 100 - 25 = 75, then 75 -
  // 100 is held at 30. The last is stopped where the client panel has 30 left beside the
  // splitter's 4.
  const struct {
    int Dy;
    int Height;
  } drags[] = {
      {-40, 100},                              // up: the bottom panel grows
      {25, 75},                                // down: it shrinks
      {100, 30},                               // not below the minimum
      {-2000, clientHeight - 4 - 30},          // the client area keeps the minimum too
  };
  for (const auto& d : drags) {
    HWND h = splitter->GetHandle();
    // Positions are relative to the splitter, pressed at y = 2 inside its 4 pixels. A negative y
    // survives the 16-bit packing because mouse positions are read back as signed words.
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 2));
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 2 + d.Dy));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(10, 2 + d.Dy));
    EXPECT_EQ(d.Height, bottom->GetHeight()) << d.Dy;
    EXPECT_EQ(clientHeight - d.Height - 4, splitter->GetTop()) << d.Dy;
  }
  // One report for each finished drag, also for the two stopped at a limit.
  EXPECT_EQ(4, moved);
}

}  // namespace
