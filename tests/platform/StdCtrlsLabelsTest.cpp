// The label, check box, radio button, group box and multi-line box, driven through the system
// controls inside them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace {

// Returns at most 511 characters; the zeroed buffer makes a failed call give an empty string.
std::wstring TextOf(HWND Wnd) {
  wchar_t buf[512] = {};
  GetWindowTextW(Wnd, buf, 512);
  return buf;
}

class LabelsAndBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form.SetBounds(60, 60, 420, 300);
    Form.Show();
  }
  // The form is passed to the constructor whatever the parent is, so a control can sit in a group
  // box while Form stays its owner. Left and Top count from the parent's corner.
  template <typename T>
  T* Add(TWinControl* Parent, int Left, int Top) {
    auto* c = new T(&Form);
    c->SetParent(Parent);
    c->SetLeft(Left);
    c->SetTop(Top);
    return c;
  }
  TForm Form;
};

TEST_F(LabelsAndBoxesTest, CheckBoxesChangeOnceAClickAndOnlyClicksFireTheEvent) {
  auto* box = Add<TCheckBox>(&Form, 10, 10);
  box->SetCaption(L"Match case");
  box->SetChecked(true);  // kept until the window exists
  int clicks = 0;
  box->SetOnClick([&](TObject*) { ++clicks; });
  HWND inner = box->GetInnerHandle();
  ASSERT_NE(nullptr, inner);
  EXPECT_EQ(L"Match case", TextOf(inner));
  EXPECT_EQ(BST_CHECKED, SendMessageW(inner, BM_GETCHECK, 0, 0));
  // The steps run on one box that starts checked, so each row depends on the one before. Row three
  // changes the state from code: the check mark goes, but the click count stays at 2.
  const struct {
    bool UserClick;
    bool Checked;
    int Clicks;
  } steps[] = {{true, false, 1}, {true, true, 2}, {false, false, 2}, {true, true, 3}};
  for (const auto& s : steps) {
    if (s.UserClick)
      SendMessageW(inner, BM_CLICK, 0, 0);
    else
      box->SetChecked(!box->GetChecked());
    EXPECT_EQ(s.Checked, box->GetChecked());
    EXPECT_EQ(s.Checked ? BST_CHECKED : BST_UNCHECKED, SendMessageW(inner, BM_GETCHECK, 0, 0));
    EXPECT_EQ(s.Clicks, clicks);
  }
  box->SetEnabled(false);
  // Press on a disabled box is ignored, so the count stays at the 3 of the last step.
  box->Press();
  EXPECT_EQ(3, clicks);
}

TEST_F(LabelsAndBoxesTest, RadioButtonsOfOneParentAreOneGroup) {
  auto* group1 = Add<TGroupBox>(&Form, 0, 0);
  auto* group2 = Add<TGroupBox>(&Form, 200, 0);
  auto* a = Add<TRadioButton>(group1, 5, 20);
  auto* b = Add<TRadioButton>(group1, 5, 40);
  auto* c = Add<TRadioButton>(group2, 5, 20);
  a->SetChecked(true);
  c->SetChecked(true);
  std::vector<std::wstring> log;
  b->SetOnClick([&](TObject*) { log.push_back(L"b"); });
  SendMessageW(b->GetInnerHandle(), BM_CLICK, 0, 0);
  // In the order a, b, c: clicking b clears a, which shares its parent, and leaves c in the other
  // group box checked.
  EXPECT_EQ((std::vector<bool>{false, true, true}), (std::vector<bool>{a->GetChecked(), b->GetChecked(), c->GetChecked()}));
  EXPECT_EQ(BST_UNCHECKED, SendMessageW(a->GetInnerHandle(), BM_GETCHECK, 0, 0));
  SendMessageW(b->GetInnerHandle(), BM_CLICK, 0, 0);  // a checked radio button stays checked
  EXPECT_TRUE(b->GetChecked());
  // The second click changed no state yet was reported, so a handler must not take a click for a
  // change.
  EXPECT_EQ((std::vector<std::wstring>{L"b", L"b"}), log);
  a->Press();
  EXPECT_EQ((std::vector<bool>{true, false, true}), (std::vector<bool>{a->GetChecked(), b->GetChecked(), c->GetChecked()}));
}

TEST_F(LabelsAndBoxesTest, LabelShowsItsCaptionAndTakesNoFocus) {
  auto* label = Add<TLabel>(&Form, 10, 10);
  label->SetCaption(L"before & after");
  ASSERT_NE(nullptr, label->GetInnerHandle());
  // The ampersand is kept in the window's text as given, neither doubled nor removed.
  EXPECT_EQ(L"before & after", TextOf(label->GetInnerHandle()));
  label->SetCaption(L"Text to find");
  EXPECT_EQ(L"Text to find", TextOf(label->GetInnerHandle()));
  EXPECT_FALSE(label->GetTabStop());
}

TEST_F(LabelsAndBoxesTest, GroupBoxDrawsItsCaptionOnALineAcrossTheTop) {
  auto* group = Add<TGroupBox>(&Form, 0, 0);
  group->SetBounds(0, 0, 200, 80);
  group->SetCaption(L"Scope");
  TBitmap bmp;
  group->PaintTo(bmp);
  // Somewhere in the top strip, right of the caption, the line; below it the plain face, and
  // no frame down the sides.
  bool line = false;
  // Column 190 lies near the right edge of the 200 wide box, well past the short caption. The
  // line's exact row is left open: any row above ClientTop will do. ColorToRGB turns the system
  // colour into the value a pixel holds.
  for (int y = 0; y < group->ClientTop(); ++y)
    if (bmp.GetPixel(190, y) == ColorToRGB(clBtnShadow)) line = true;
  EXPECT_TRUE(line);
  EXPECT_EQ(ColorToRGB(Form.GetColor()), bmp.GetPixel(190, 60));
  // Column 0 is where a framed box would have its left side; here it must show the form's colour.
  EXPECT_EQ(ColorToRGB(Form.GetColor()), bmp.GetPixel(0, 60));
  EXPECT_GT(group->ClientTop(), 10);
}

TEST_F(LabelsAndBoxesTest, MemoHoldsLinesLongTextsAndItsSelection) {
  // The scroll bars and the wrap are the system box's style: set before it is made.
  auto* memo = new TMemo(&Form);
  memo->SetScrollBars(TMemoScrollBars::Both);
  memo->SetWordWrap(false);
  memo->SetParent(&Form);
  const struct {
    std::vector<std::wstring> Lines;
    std::wstring Text;
    // Kept apart from Lines because the round trip is not exact: three lines ending in an empty
    // one are joined by two breaks, and reading that text back gives two lines.
    std::vector<std::wstring> LinesBack;
  } cases[] = {
      {{L"ab", L"AB"}, L"ab\r\nAB", {L"ab", L"AB"}},
      {{L"", L"x", L""}, L"\r\nx\r\n", {L"", L"x"}},  // a trailing break gives no last empty line
      {{}, L"", {}},
  };
  for (const auto& c : cases) {
    // One memo serves all cases, so SetLines must also replace what the case before left, down to
    // the empty list.
    memo->SetLines(c.Lines);
    EXPECT_EQ(c.Text, memo->GetText());
    EXPECT_EQ(c.LinesBack, memo->GetLines());
  }
  HWND inner = memo->GetInnerHandle();
  ASSERT_NE(nullptr, inner);
  const LONG style = GetWindowLongW(inner, GWL_STYLE);
  EXPECT_TRUE(style & ES_MULTILINE);
  EXPECT_TRUE(style & WS_VSCROLL);
  EXPECT_TRUE(style & WS_HSCROLL);
  // Longer than the system box takes by default.
  const std::wstring big(40000, L'x');
  memo->SetText(big + L"\r\nend");
  // The 5 extra characters are the two of the break and the three of "end".
  EXPECT_EQ(big.size() + 5, memo->GetText().size());
  // Takes a start and a length. The break counts as two characters, so "end" starts at 40000 + 2 =
  // 40002.
  memo->SetSelection(static_cast<int>(big.size()) + 2, 3);
  EXPECT_EQ(L"end", memo->GetSelText());
  // Typing reaches the text.
  memo->SetText(L"");
  // Sent straight to the inner control, past the memo's own methods; GetText must still see it.
  SendMessageW(inner, WM_CHAR, L'q', 1);
  EXPECT_EQ(L"q", memo->GetText());
}

}  // namespace
