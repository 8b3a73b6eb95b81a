// Several main windows in the test process: a command line meant for a new window opens there;
// closing the first window while extra windows exist takes over the last one's tabs; tabs are
// dragged along their bar, into another window and out onto nothing by the bar's own mouse
// messages; the wheel goes to the editor under the pointer. The moved editors must answer to
// their new window (events, drops) and must not be taken for closing ones.
#include <memory>

#include "FenwixProcess.h"
#include "ScriptedDocuments.h"
#include "platform/Application.h"
#include "platform/Input.h"
#include "platform/OleDropTarget.h"

namespace {

// The pointer and the primary button as the program reads them.
class TPointer : public TInputState {
 public:
  TPointer() { FPrevious = SetInput(this); }
  ~TPointer() override { SetInput(FPrevious); }
  POINT Cursor{0, 0};
  bool Left = false;
  SHORT GetKeyState(int Key) override { return Key == VK_LBUTTON && Left ? SHORT(0x8000) : SHORT(0); }
  SHORT GetAsyncKeyState(int Key) override { return GetKeyState(Key); }
  POINT GetCursorPos() override { return Cursor; }

 private:
  TInputState* FPrevious = nullptr;
};

POINT Middle(const RECT& R) { return POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2}; }

std::vector<std::wstring> Paths(TMainForm& Form) {
  std::vector<std::wstring> out;
  for (int i = 0; i < Form.GetPageControl()->GetPageCount(); ++i)
    out.push_back(Form.GetMemoControl(i) ? ExtractFileName(Form.GetMemoControl(i)->GetFilePath()) : L"(none)");
  return out;
}

class MainWindows : public ScriptedDocuments {
 protected:
  void SetUp() override {
    ScriptedDocuments::SetUp();
    Form->Show();
    // The test program's own arguments are no files for the window.
    Form->GetParamsTimer()->SetEnabled(false);
    Form->SetParamStrings(std::wstring());
    SetForegroundWindow(Form->GetHandle());
    Place(*Form, 0);
  }
  // Windows side by side from the screen's left edge, so that each one's parts are under the
  // pointer where the test puts it. Other test programs show windows on the same display
  // meanwhile; kept above theirs, a drop point finds these windows and not one of theirs.
  static void Place(TMainForm& Window, int Slot) {
    SetWindowPos(Window.GetHandle(), HWND_TOPMOST, 10 + Slot * 420, 10, 400, 500, SWP_NOACTIVATE);
    fenwixtest::PumpMessages();
  }
  TMainForm* Extra(const std::vector<std::wstring>& Names, int Slot) {
    std::vector<std::wstring> files;
    for (const std::wstring& n : Names) files.push_back(MakeFile(n, "text of " + std::string(n.begin(), n.end())));
    TMainForm* form = Form->CreateExtraWindow(files);
    Place(*form, Slot);
    return form;
  }
  // The editor of each tab still works for Window: listed by it, registered with its drop
  // target, not closing.
  static void ExpectOwnedBy(TMainForm& Window) {
    for (int i = 0; i < Window.GetPageControl()->GetPageCount(); ++i) {
      SCOPED_TRACE(i);
      TQvMemo* memo = Window.GetMemoControl(i);
      ASSERT_NE(memo, nullptr) << "the editor of a moved tab was taken for a closing one";
      EXPECT_FALSE(memo->GetClosing());
      EXPECT_EQ(GetParentForm(memo), &Window);
      EXPECT_EQ(Window.GetPageControl()->GetPage(i)->GetOwner(), &Window);
      EXPECT_TRUE(Window.GetDropTarget()->IsRegistered(memo->GetHandle())) << "drops on it reach its window";
    }
  }
  // The bar's own messages for a press on tab From, a move past the drag distance and on to
  // screen point To, and a release there (or Escape).
  void DragTab(TMainForm& Window, int From, POINT To, bool Cancel = false) {
    TElPageControl& bar = *Window.GetPageControl();
    HWND wnd = bar.GetHandle();
    const POINT press = Middle(bar.GetTabRect(From));
    Pointer.Cursor = bar.ClientToScreen(press);
    Pointer.Left = true;
    auto send = [&](UINT Msg, WPARAM Keys) {
      const POINT p = bar.ScreenToClient(Pointer.Cursor);
      SendMessageW(wnd, Msg, Keys, MAKELPARAM(p.x, p.y));
    };
    send(WM_LBUTTONDOWN, MK_LBUTTON);
    Pointer.Cursor.y += 8;
    send(WM_MOUSEMOVE, MK_LBUTTON);
    ASSERT_TRUE(bar.Dragging()) << "a move of more than 5 pixels with the button held drags the tab";
    Pointer.Cursor.y += 14;
    send(WM_MOUSEMOVE, MK_LBUTTON);
    Pointer.Cursor = To;
    send(WM_MOUSEMOVE, MK_LBUTTON);
    if (Cancel) {
      SendMessageW(wnd, WM_KEYDOWN, VK_ESCAPE, 0);
    } else {
      Pointer.Left = false;
      send(WM_LBUTTONUP, 0);
    }
    fenwixtest::PumpMessages();
  }

  TPointer Pointer;
};

TEST_F(MainWindows, ACommandLineForANewWindowOpensThereAndLeavesThisOne) {
  MakeFile(L"a.txt", "a");
  MakeFile(L"b.txt", "b");
  const struct {
    const char* Name;
    std::wstring Params;
    bool NewWindow;  // Ctrl held at the second start, or the setting
    bool Expected;
  } cases[] = {
      {"/MULTI first", L"/MULTI|" + File(L"b.txt") + L"|" + File(L"a.txt") + L"|", false, true},
      {"/multi in small letters", L"/multi|" + File(L"a.txt") + L"|", false, true},
      {"a new window asked for", File(L"a.txt") + L"|", true, true},
      {"/MULTI elsewhere", File(L"a.txt") + L"|/MULTI|", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->SetParamStrings(c.Params);
    Form->ProcessParams(c.NewWindow);
    EXPECT_TRUE(Form->GetParamStrings().empty());
    if (!c.Expected) {
      EXPECT_EQ(Form->GetExtFormCount(), 0);
      EXPECT_EQ(Paths(*Form), (std::vector<std::wstring>{L"a.txt"}));
      Form->CloseAllDocuments(false);
      continue;
    }
    ASSERT_EQ(Form->GetExtFormCount(), 1);
    TMainForm* extra = Form->GetLastExtForm();
    EXPECT_TRUE(extra->GetIsExternalForm());
    EXPECT_EQ(Form->GetPageControl()->GetPageCount(), 0) << "the receiving window's tabs stay unchanged";
    const std::vector<std::wstring> expected =
        c.Params.find(L"b.txt") != std::wstring::npos ? std::vector<std::wstring>{L"a.txt", L"b.txt"}
                                                      : std::vector<std::wstring>{L"a.txt"};
    EXPECT_EQ(Paths(*extra), expected);
    delete extra;
    EXPECT_EQ(Form->GetExtFormCount(), 0) << "a window that goes leaves the list";
  }
}

TEST_F(MainWindows, ClosingTheFirstWindowAbsorbsTheLastExtraWindowUntilNoneIsLeft) {
  Open(L"a.txt");
  TMainForm* older = Extra({L"b.txt"}, 1);
  TMainForm* last = Extra({L"d.txt", L"c.txt"}, 2);
  ASSERT_EQ(Paths(*last), (std::vector<std::wstring>{L"c.txt", L"d.txt"})) << "opened in name order";
  last->GetPageControl()->SetActivePageIndex(0);
  EXPECT_EQ(TMainForm::MainWindows().size(), 3u);

  bool canClose = true;
  Form->FormCloseQuery(Form, canClose);
  EXPECT_FALSE(canClose) << "the first window stays while extra windows exist";
  EXPECT_EQ(Paths(*Form), (std::vector<std::wstring>{L"c.txt", L"d.txt"})) << "its own closed, the last one's taken";
  EXPECT_EQ(Form->GetPageControl()->GetActivePageIndex(), 0) << "the absorbed window's active tab stays active";
  EXPECT_EQ(Form->GetActiveMemo(), Form->GetMemoControl(0));
  ExpectOwnedBy(*Form);
  EXPECT_EQ(Form->GetExtFormCount(), 1);
  EXPECT_EQ(Form->GetLastExtForm(), older);
  RECT was{}, now{};
  GetWindowRect(older->GetHandle(), &was);
  Application->ProcessMessages();  // the absorbed window goes
  EXPECT_EQ(TMainForm::MainWindows().size(), 2u);

  canClose = true;
  Form->FormCloseQuery(Form, canClose);
  EXPECT_FALSE(canClose);
  EXPECT_EQ(Paths(*Form), (std::vector<std::wstring>{L"b.txt"}));
  ExpectOwnedBy(*Form);
  GetWindowRect(Form->GetHandle(), &now);
  EXPECT_EQ(now.left, was.left) << "the first window takes the place of the one it absorbed";
  EXPECT_EQ(now.top, was.top);
  Application->ProcessMessages();
  EXPECT_EQ(TMainForm::MainWindows().size(), 1u);

  canClose = false;
  Form->FormCloseQuery(Form, canClose);
  EXPECT_TRUE(canClose) << "with no extra window left the close goes ahead";
}

// Every window keeps its own idle work (the state panel following typing) while other windows come
// and go and while something else owns the application's OnIdle.
TEST_F(MainWindows, EachWindowKeepsItsIdleWorkWhileOthersComeAndGo) {
  int hostRounds = 0;
  Application->SetOnIdle([&](TObject*, bool&) { ++hostRounds; });
  struct TRestore {
    ~TRestore() { Application->SetOnIdle(nullptr); }
  } restore;
  OpenModified(L"a.txt");
  TMainForm* extra = Extra({L"b.txt"}, 1);
  TStatusPanel* state = Form->GetStatusBar()->GetPanel(2);
  TStatusPanel* extraState = extra->GetStatusBar()->GetPanel(2);
  extra->GetMemoControl(-1)->InsertText(L"x");
  state->SetText(L"");
  extraState->SetText(L"");
  bool done = true;
  Application->FireIdle(done);
  EXPECT_EQ(state->GetText(), L"Modified");
  EXPECT_EQ(extraState->GetText(), L"Modified");
  delete extra;
  state->SetText(L"");
  Application->FireIdle(done);
  EXPECT_EQ(state->GetText(), L"Modified") << "the window that stays still does its idle work";
  EXPECT_EQ(hostRounds, 2);
}

TEST_F(MainWindows, TabsAreDraggedAlongTheBarIntoAnotherWindowAndOutOntoNothing) {
  Open(L"a.txt");
  Open(L"b.txt");
  Open(L"c.txt");
  TMainForm* other = Extra({L"x.txt"}, 1);
  TElPageControl& bar = *Form->GetPageControl();

  SCOPED_TRACE("along the bar");
  DragTab(*Form, 0, bar.ClientToScreen(Middle(bar.GetTabRect(2))));
  EXPECT_EQ(Paths(*Form), (std::vector<std::wstring>{L"b.txt", L"c.txt", L"a.txt"}));
  EXPECT_EQ(bar.GetActivePageIndex(), 2) << "the dragged tab stays active";
  ASSERT_NE(Form->GetMemoControl(2), nullptr);
  EXPECT_TRUE(Form->GetMemoControl(2)->GetMemoActive());

  SCOPED_TRACE("cancelled with Escape");
  DragTab(*Form, 0, POINT{1200, 900}, true);
  EXPECT_EQ(Paths(*Form), (std::vector<std::wstring>{L"b.txt", L"c.txt", L"a.txt"}));
  EXPECT_EQ(Form->GetExtFormCount(), 1) << "no window for a cancelled drag";

  SCOPED_TRACE("onto the other window's editor");
  TQvMemo* moved = Form->GetMemoControl(0);
  DragTab(*Form, 0, other->GetMemoControl(0)->ClientToScreen(POINT{30, 30}));
  EXPECT_EQ(Paths(*Form), (std::vector<std::wstring>{L"c.txt", L"a.txt"}));
  EXPECT_EQ(Paths(*other), (std::vector<std::wstring>{L"x.txt", L"b.txt"}));
  EXPECT_EQ(other->GetMemoControl(-1), moved) << "the moved tab is the active one of its new window";
  EXPECT_EQ(other->GetActiveMemo(), moved);
  ExpectOwnedBy(*other);
  ExpectOwnedBy(*Form);
  EXPECT_FALSE(Form->GetDropTarget()->IsRegistered(moved->GetHandle())) << "the old window lets go of it";

  SCOPED_TRACE("onto nothing");
  DragTab(*Form, 1, POINT{1200, 900});
  ASSERT_EQ(Form->GetExtFormCount(), 2) << "a new window for the tab";
  TMainForm* made = Form->GetLastExtForm();
  EXPECT_EQ(Paths(*made), (std::vector<std::wstring>{L"a.txt"}));
  EXPECT_EQ(Paths(*Form), (std::vector<std::wstring>{L"c.txt"}));
  ExpectOwnedBy(*made);

  SCOPED_TRACE("the only tab of an extra window onto the first one");
  Place(*made, 2);
  DragTab(*made, 0, bar.ClientToScreen(Middle(bar.GetTabRect(0))));
  EXPECT_EQ(Paths(*Form), (std::vector<std::wstring>{L"c.txt", L"a.txt"}));
  ExpectOwnedBy(*Form);
  Application->ProcessMessages();
  EXPECT_EQ(Form->GetExtFormCount(), 1) << "the window left without tabs closes";
  EXPECT_EQ(Form->GetLastExtForm(), other);
}

TEST_F(MainWindows, TheWheelGoesToTheEditorUnderThePointer) {
  std::string rows;
  for (int i = 0; i < 300; ++i) rows += "row " + std::to_string(i) + "\r\n";
  TQvMemo* focused = Open(L"long.txt", rows);
  TMainForm* other = Form->CreateExtraWindow({MakeFile(L"other.txt", rows)});
  Place(*other, 1);
  TQvMemo* under = other->GetMemoControl(0);
  ASSERT_NE(under, nullptr);
  const struct {
    const char* Name;
    POINT At;
    bool Taken;
    bool OtherScrolls;
  } cases[] = {
      {"over the other window's editor", under->ClientToScreen(POINT{40, 40}), true, true},
      {"over the focused editor itself", focused->ClientToScreen(POINT{40, 40}), false, false},
      {"over no window", POINT{1200, 900}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    under->SetTopLine(0);
    MSG msg{focused->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
            MAKELPARAM(c.At.x, c.At.y)};
    EXPECT_EQ(TMainForm::MsgHandler(msg), c.Taken);
    EXPECT_EQ(under->GetTopLine() > 0, c.OtherScrolls);
  }
  SCOPED_TRACE("through the message loop");
  const POINT at = under->ClientToScreen(POINT{40, 40});
  PostMessageW(focused->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
               MAKELPARAM(at.x, at.y));
  Application->ProcessMessages();
  EXPECT_GT(under->GetTopLine(), 0);
  EXPECT_EQ(focused->GetTopLine(), 0) << "the focused editor does not scroll";
}

}  // namespace
