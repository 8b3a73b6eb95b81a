// The mini tool bar over a mouse selection, through the editor's and the bar's real window
// procedures: where it shows, when it does not, what closes it (its timers, a key, a press, the
// editor hiding) and what its buttons run. The bar never takes the keys: typed while it shows,
// they go to the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoMouse.h"
#include "QvMemoTestPeer.h"
#include "memo/editor/MiniToolbar.h"
#include "platform/Forms.h"
#include "platform/Timer.h"

using memotest::At;
using memotest::Lp;
using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

class TRecordingHost : public IMiniToolbarCommands {
 public:
  void RunMiniToolbarCommand(TMiniToolbarCommand Command) override { Runs.push_back(Command); }
  std::vector<TMiniToolbarCommand> Runs;
};

// A drag with the left button from one client point to another.
void Drag(TQvCustomMemo& m, POINT From, POINT To) {
  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(From));
  SendMessageW(m.GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, Lp(To));
  SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, Lp(To));
}

bool Shown(TQvCustomMemo& m) {
  return m.GetMiniToolbar() && m.GetMiniToolbar()->GetVisible() && IsWindowVisible(m.GetMiniToolbar()->GetHandle());
}

// The bar's top-left corner in the editor's client coordinates.
POINT BarPlace(TQvCustomMemo& m) {
  RECT r{};
  GetWindowRect(m.GetMiniToolbar()->GetHandle(), &r);
  return m.ScreenToClient(POINT{r.left, r.top});
}

void Tick(TTimer* Timer) { Timer->GetOnTimer()(Timer); }

struct TMemoWithBar {
  memotest::TMemoOnForm f = NewMemoOnForm(L"alpha beta gamma\r\nsecond row of text\r\nthird", 400, 320);
  TQvMemo& m = *f.Memo;
  TRecordingHost host;
  TMemoWithBar() {
    m.GetHandle();
    m.SetShowMiniToolbar(true);
    m.SetMiniToolbarCommands(&host);
  }
};

TEST(QvMemoMiniToolbar, ShowsInsideTheEditorAboveThePointerOrBelowItWithoutRoom) {
  TMemoWithBar t;
  TQvMemo& m = t.m;
  m.SelectAll(false);
  ASSERT_TRUE(m.HasSelection());
  const int gutter = m.GetGutterWidth();
  // Its size is known once it exists.
  m.ShowMiniToolbar(100, 200);
  ASSERT_TRUE(Shown(m));
  const int w = m.GetMiniToolbar()->BarWidth(), h = m.GetMiniToolbar()->BarHeight();
  struct TCase {
    const char* Name;
    POINT Release;
    POINT Expected;
  } cases[] = {
      {"room above", {100, 200}, {100, 200 - h - h / 2}},
      {"too near the top: below the pointer", {100, 10}, {100, 10 + h / 2}},
      {"in the gutter: right of it", {2, 200}, {gutter + 5, 200 - h - h / 2}},
      {"at the right edge: inside", {395, 200}, {m.GetWidth() - w - 2, 200 - h - h / 2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    m.ShowMiniToolbar(c.Release.x, c.Release.y);
    ASSERT_TRUE(Shown(m));
    const POINT at = BarPlace(m);
    EXPECT_EQ(c.Expected.x, at.x);
    EXPECT_EQ(c.Expected.y, at.y);
    EXPECT_LE(at.x + w, m.GetWidth()) << "past the editor's right edge";
  }
}

TEST(QvMemoMiniToolbar, AppearsOnlyAfterALeftButtonSelectionWithTheSettingOn) {
  struct TCase {
    const char* Name;
    bool Setting;
    bool DiffMode;
    bool Select;  // drag (a selection) or click (none)
    bool Expected;
  } cases[] = {
      {"a drag selection", true, false, true, true},
      {"a click selects nothing", true, false, false, false},
      {"the setting is off", false, false, true, false},
      {"one side of a comparison", true, true, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoWithBar t;
    TQvMemo& m = t.m;
    m.SetShowMiniToolbar(c.Setting);
    m.SetTextDiffMode(c.DiffMode);
    if (c.Select)
      Drag(m, At(m, 0, 0), At(m, 5, 1));
    else {
      SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(At(m, 3, 1)));
      SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, Lp(At(m, 3, 1)));
    }
    EXPECT_EQ(c.Expected, Shown(m));
  }
  // The right button never shows it, even over a selection.
  TMemoWithBar t;
  t.m.SelectAll(false);
  SendMessageW(t.m.GetHandle(), WM_RBUTTONDOWN, MK_RBUTTON, Lp(At(t.m, 2, 0)));
  SendMessageW(t.m.GetHandle(), WM_RBUTTONUP, 0, Lp(At(t.m, 2, 0)));
  EXPECT_FALSE(Shown(t.m));
}

TEST(QvMemoMiniToolbar, AKeyAPressOrTheEditorHidingClosesItAndItIsMadeOnce) {
  TFakeKeyboard kb;
  struct TCase {
    const char* Name;
    void (*Close)(TQvMemo& m, TFakeKeyboard& kb);
  } cases[] = {
      {"a key", [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), VK_RIGHT); }},
      {"a modifier alone", [](TQvMemo& m, TFakeKeyboard& kb) { kb.Press(m.GetHandle(), VK_CONTROL, ssCtrl); }},
      {"a press in the text",
       [](TQvMemo& m, TFakeKeyboard&) {
         SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(At(m, 1, 2)));
         SendMessageW(m.GetHandle(), WM_LBUTTONUP, 0, Lp(At(m, 1, 2)));
       }},
      {"the editor hides", [](TQvMemo& m, TFakeKeyboard&) { m.SetVisible(false); }},
      {"every popup goes", [](TQvMemo& m, TFakeKeyboard&) { m.HideHintPopups(); }},
  };
  TMemoWithBar t;
  TQvMemo& m = t.m;
  TMiniToolbar* first = nullptr;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    m.SetVisible(true);
    m.SelectAll(false);
    m.ShowMiniToolbar(120, 150);
    ASSERT_TRUE(Shown(m));
    if (!first) first = m.GetMiniToolbar();
    EXPECT_EQ(first, m.GetMiniToolbar()) << "made once and reused";
    c.Close(m, kb);
    EXPECT_FALSE(Shown(m));
    EXPECT_FALSE(m.GetMiniToolbar()->GetCloseTimer()->GetEnabled());
    EXPECT_FALSE(m.GetMiniToolbar()->GetInsideFormTimer()->GetEnabled());
  }
}

TEST(QvMemoMiniToolbar, ClosesTwoSecondsAfterShowingOrHalfASecondAfterThePointerLeft) {
  testsupport::TScriptedInput input;
  TMemoWithBar t;
  TQvMemo& m = t.m;
  m.SelectAll(false);
  m.ShowMiniToolbar(120, 150);
  ASSERT_NE(m.GetMiniToolbar(), nullptr);
  ASSERT_NE(m.GetMiniToolbar(), nullptr);
  TMiniToolbar& bar = *m.GetMiniToolbar();
  RECT box{};
  GetWindowRect(bar.GetHandle(), &box);
  const POINT inside{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  const POINT outside{box.right + 40, box.bottom + 40};

  // Never entered: the close timer, at two seconds, closes it.
  input.Cursor = outside;
  Tick(bar.GetInsideFormTimer());
  EXPECT_TRUE(bar.GetCloseTimer()->GetEnabled());
  EXPECT_EQ(2000u, bar.GetCloseTimer()->GetInterval());
  Tick(bar.GetCloseTimer());
  EXPECT_FALSE(Shown(m));

  // Entered: it stays; left: half a second; back in before that: it stays again.
  m.ShowMiniToolbar(120, 150);
  input.Cursor = inside;
  Tick(bar.GetInsideFormTimer());
  EXPECT_TRUE(bar.GetMouseOverForm());
  EXPECT_FALSE(bar.GetCloseTimer()->GetEnabled());
  input.Cursor = outside;
  Tick(bar.GetInsideFormTimer());
  EXPECT_FALSE(bar.GetMouseOverForm());
  EXPECT_TRUE(bar.GetCloseTimer()->GetEnabled());
  EXPECT_EQ(500u, bar.GetCloseTimer()->GetInterval());
  input.Cursor = inside;
  Tick(bar.GetInsideFormTimer());
  EXPECT_FALSE(bar.GetCloseTimer()->GetEnabled());
  EXPECT_TRUE(Shown(m));
  input.Cursor = outside;
  Tick(bar.GetInsideFormTimer());
  Tick(bar.GetCloseTimer());
  EXPECT_FALSE(Shown(m));
}

TEST(QvMemoMiniToolbar, EachButtonClickRunsItsCommandThroughTheHost) {
  TMemoWithBar t;
  TQvMemo& m = t.m;
  m.SelectAll(false);
  m.ShowMiniToolbar(120, 150);
  ASSERT_NE(m.GetMiniToolbar(), nullptr);
  TMiniToolbar& bar = *m.GetMiniToolbar();
  // The rows as the user sees them: clipboard and line moves, then case, indentation, comment.
  const TMiniToolbarCommand expected[] = {
      TMiniToolbarCommand::Cut,       TMiniToolbarCommand::Copy,       TMiniToolbarCommand::Paste,
      TMiniToolbarCommand::Delete,    TMiniToolbarCommand::MoveLineUp, TMiniToolbarCommand::MoveLineDown,
      TMiniToolbarCommand::Uppercase, TMiniToolbarCommand::Lowercase,  TMiniToolbarCommand::Capitalize,
      TMiniToolbarCommand::Indent,    TMiniToolbarCommand::Outdent,    TMiniToolbarCommand::ToggleComment};
  ASSERT_EQ(static_cast<int>(std::size(expected)), TMiniToolbar::ButtonCount());
  const RECT client = bar.GetClientRect();
  for (int i = 0; i < TMiniToolbar::ButtonCount(); ++i) {
    SCOPED_TRACE(i);
    const RECT r = bar.ButtonRect(i);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom) << "inside the bar";
    const POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_EQ(i, bar.ButtonAt(mid.x, mid.y));
    SendMessageW(bar.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(mid));
    SendMessageW(bar.GetHandle(), WM_LBUTTONUP, 0, Lp(mid));
    ASSERT_EQ(static_cast<size_t>(i + 1), t.host.Runs.size());
    EXPECT_EQ(expected[i], t.host.Runs.back());
  }
  // A press on one button released over another is no click.
  const RECT a = bar.ButtonRect(0), b = bar.ButtonRect(7);
  SendMessageW(bar.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Lp(POINT{a.left + 2, a.top + 2}));
  SendMessageW(bar.GetHandle(), WM_LBUTTONUP, 0, Lp(POINT{b.left + 2, b.top + 2}));
  EXPECT_EQ(std::size(expected), t.host.Runs.size());
  // Without a host a click does nothing (and nothing breaks).
  m.SetMiniToolbarCommands(nullptr);
  bar.Click(0);
  EXPECT_TRUE(Shown(m));
}

TEST(QvMemoMiniToolbar, KeysTypedWhileItShowsGoToTheText) {
  TMemoWithBar t;
  TQvMemo& m = t.m;
  Drag(m, At(m, 0, 0), At(m, 5, 0));
  ASSERT_TRUE(Shown(m));
  // The bar got the key (as it would when the system sent it there): the editor types it over
  // the selection and the bar goes.
  const HWND bar = m.GetMiniToolbar()->GetHandle();
  SendMessageW(bar, WM_KEYDOWN, 'X', 1);
  SendMessageW(bar, WM_CHAR, L'X', 1);
  SendMessageW(bar, WM_KEYUP, 'X', static_cast<LPARAM>(0xC0000001));
  EXPECT_EQ(L"X beta gamma", m.GetLines()->Get(0));
  EXPECT_FALSE(Shown(m));
}

TEST(QvMemoMiniToolbar, ButtonHintsComeFromTheLanguageOrTheBuiltInTexts) {
  TMemoWithBar t;
  TQvMemo& m = t.m;
  m.SelectAll(false);
  m.ShowMiniToolbar(120, 150);
  ASSERT_NE(m.GetMiniToolbar(), nullptr);
  TMiniToolbar& bar = *m.GetMiniToolbar();
  EXPECT_EQ(L"Cut", bar.ButtonHint(0));
  EXPECT_EQ(L"Toggle comment", bar.ButtonHint(11));
  EXPECT_EQ(L"", bar.ButtonHint(-1));
  std::vector<std::wstring> asked;
  m.SetOnMemoReadLanguageValue([&](TObject*, const std::wstring& Section, const std::wstring& Key, std::wstring& Value) {
    asked.push_back(Section + L"/" + Key);
    if (Key == L"007") Value = L"Ausschneiden";
  });
  EXPECT_EQ(L"Ausschneiden", bar.ButtonHint(0));
  // A key the language lacks keeps the built-in text.
  EXPECT_EQ(L"Move line up", bar.ButtonHint(4));
  EXPECT_EQ((std::vector<std::wstring>{L"Hints/007", L"Hints/266"}), asked);
}

}  // namespace
