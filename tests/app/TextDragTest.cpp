// Dragging an editor's selection, through the editors' window procedures: the press in the
// selection and the move past the drag distance start the drag, whose loop (here the test's,
// standing for the system's) drops through the window's registered drop targets. The text
// moves, or is copied with Ctrl, within one editor or to another; a cancelled drag and a click
// in the selection leave the text and put the caret where the pointer is.
#include "FenwixProcess.h"
#include "ScriptedDocuments.h"
#include "platform/Input.h"
#include "platform/OleDropTarget.h"

namespace {

// The pointer and the keys as the program reads them.
class TPointer : public TInputState {
 public:
  TPointer() { FPrevious = SetInput(this); }
  ~TPointer() override { SetInput(FPrevious); }
  POINT Cursor{0, 0};
  bool Ctrl = false;
  SHORT GetKeyState(int Key) override { return Key == VK_CONTROL && Ctrl ? SHORT(0x8000) : SHORT(0); }
  SHORT GetAsyncKeyState(int Key) override { return GetKeyState(Key); }
  POINT GetCursorPos() override { return Cursor; }

 private:
  TInputState* FPrevious = nullptr;
};

class TextDrags : public ScriptedDocuments {
 protected:
  void SetUp() override {
    ScriptedDocuments::SetUp();
    // The mouse capture that holds a drag is given only to a window of the foreground.
    Form->Show();
    SetForegroundWindow(Form->GetHandle());
    fenwixtest::PumpMessages();
  }
  void TearDown() override {
    TOleTextSource::SetDragLoop(nullptr);
    ScriptedDocuments::TearDown();
  }
  // The client point in the middle of the cell at (Col, Row).
  static POINT At(TQvMemo* Memo, int Col, int Row) {
    const RECT r = Memo->EditorRect(true, -1);
    const auto cell = Memo->GetCellSize();
    return POINT{r.left + Col * cell.W + cell.W / 2, r.top + Row * cell.H + cell.H / 2};
  }
  void Send(TQvMemo* Memo, UINT Msg, WPARAM Keys) {
    const POINT p = Memo->ScreenToClient(Pointer.Cursor);
    SendMessageW(Memo->GetHandle(), Msg, Keys, MAKELPARAM(p.x, p.y));
  }
  void Press(TQvMemo* Memo, int Col, int Row) {
    Pointer.Cursor = Memo->ClientToScreen(At(Memo, Col, Row));
    Send(Memo, WM_LBUTTONDOWN, MK_LBUTTON);
  }
  // The pointer moves Columns cells to the right with the button held.
  void Move(TQvMemo* Memo, int Columns) {
    Pointer.Cursor.x += Columns * Memo->GetCellSize().W;
    Send(Memo, WM_MOUSEMOVE, MK_LBUTTON);
  }
  // The system's loop as the test plays it: the pointer goes to (Col, 0) of Target (the
  // source's cursors follow), and the button goes up there, or Escape cancels.
  void DropAt(TQvMemo* Target, int Col, bool Cancel, DWORD Keys) {
    TOleTextSource::SetDragLoop([=, this](IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect) {
      Pointer.Cursor = Target->ClientToScreen(At(Target, Col, 0));
      IDropTarget* target = Form->GetDropTarget()->GetInterface(Target->GetHandle());
      EXPECT_NE(target, nullptr);
      if (!target) return E_UNEXPECTED;
      const POINTL pt{Pointer.Cursor.x, Pointer.Cursor.y};
      *effect = allowed;
      target->DragEnter(data, Keys | MK_LBUTTON, pt, effect);
      source->GiveFeedback(*effect);
      EXPECT_EQ(source->QueryContinueDrag(FALSE, Keys | MK_LBUTTON), S_OK);
      if (Cancel) {
        EXPECT_EQ(source->QueryContinueDrag(TRUE, Keys | MK_LBUTTON), DRAGDROP_S_CANCEL);
        target->DragLeave();
        *effect = DROPEFFECT_NONE;
        return DRAGDROP_S_CANCEL;
      }
      EXPECT_EQ(source->QueryContinueDrag(FALSE, Keys), DRAGDROP_S_DROP);
      *effect = allowed;
      target->Drop(data, Keys, pt, effect);
      return DRAGDROP_S_DROP;
    });
  }
  std::wstring Text(TQvMemo* Memo) { return Memo->GetLines()->GetTextStr(); }

  TPointer Pointer;
};

TEST_F(TextDrags, TheSelectionMovesOrIsCopiedWithCtrlWithinAnEditorOrToAnother) {
  const struct {
    const char* Name;
    bool SameEditor;
    DWORD Keys;
    int DropCol;
    const wchar_t* Source;  // the source afterwards
    const wchar_t* Target;
  } cases[] = {
      {"move to another editor", false, 0, 0, L"def", L"abcxyz"},
      {"copy to another editor", false, MK_CONTROL, 3, L"abcdef", L"xyzabc"},
      {"move within one editor", true, 0, 6, L"defabc", nullptr},
      {"copy within one editor", true, MK_CONTROL, 6, L"abcdefabc", nullptr},
      {"move into the dragged text itself", true, 0, 2, L"abcdef", nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TQvMemo* source = Open(L"src" + std::to_wstring(n) + L".txt", "abcdef");
    TQvMemo* target = c.SameEditor ? source : Open(L"dst" + std::to_wstring(n) + L".txt", "xyz");
    ++n;
    source->SetSelectionSilent(0, 0, 3, 0);
    DropAt(target, c.DropCol, false, c.Keys);
    Press(source, 1, 0);
    EXPECT_TRUE(source->GetSelectionDrag());
    Move(source, 3);
    fenwixtest::PumpMessages();
    EXPECT_EQ(Text(source), c.Source);
    if (c.Target) {
      EXPECT_EQ(Text(target), c.Target);
    }
    // The drag is over in both editors: nothing pressed, nothing dragged, and no selection
    // left behind in the source.
    for (TQvMemo* memo : {source, target}) {
      EXPECT_FALSE(memo->GetSelectionDrag());
      EXPECT_FALSE(memo->GetLeftButtonDown());
    }
    EXPECT_FALSE(source->Dragging());
    if (!c.SameEditor) {
      EXPECT_FALSE(source->HasSelection());
    }
  }
}

TEST_F(TextDrags, ACancelledDragOrAClickInTheSelectionPutsTheCaretAtThePointer) {
  TQvMemo* memo = Open(L"a.txt", "abcdef");
  memo->SetSelectionSilent(0, 0, 3, 0);
  DropAt(memo, 5, true, 0);
  Press(memo, 1, 0);
  Move(memo, 3);
  EXPECT_EQ(Text(memo), L"abcdef");
  EXPECT_FALSE(memo->HasSelection());
  EXPECT_EQ(memo->GetCurX(), 5);
  EXPECT_FALSE(memo->Dragging());

  // A press in the selection released without a move is a click there.
  memo->SetSelectionSilent(0, 0, 3, 0);
  Press(memo, 2, 0);
  Send(memo, WM_LBUTTONUP, 0);
  EXPECT_FALSE(memo->HasSelection());
  EXPECT_EQ(memo->GetCurX(), 2);
  EXPECT_FALSE(memo->GetSelectionDrag());
  EXPECT_EQ(Text(memo), L"abcdef");
}

// Up and Down after such a click keep the clicked column, across a shorter row, as after any
// other click.
TEST_F(TextDrags, AClickInTheSelectionIsTheColumnUpAndDownKeep) {
  TQvMemo* memo = Open(L"a.txt", "abcdefgh\r\nxy\r\nabcdefgh\r\n");
  memo->SetSelectionSilent(0, 0, 8, 0);
  Press(memo, 5, 0);
  Send(memo, WM_LBUTTONUP, 0);
  ASSERT_EQ(memo->GetCurX(), 5);
  for (int i = 0; i < 2; ++i) SendMessageW(memo->GetHandle(), WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(memo->GetCurY(), 2);
  EXPECT_EQ(memo->GetCurX(), 5);
}

// After such a click the button is up: moving the pointer selects nothing, and the next press
// and drag elsewhere selects rather than carrying text away.
TEST_F(TextDrags, AfterAClickInTheSelectionThePointerMovesFree) {
  TQvMemo* memo = Open(L"a.txt", "abcdefgh\r\nijklmnop\r\n");
  memo->SetSelectionSilent(0, 0, 8, 0);
  Press(memo, 5, 0);
  Send(memo, WM_LBUTTONUP, 0);
  EXPECT_FALSE(memo->GetLeftButtonDown());
  Pointer.Cursor = memo->ClientToScreen(At(memo, 2, 1));
  Send(memo, WM_MOUSEMOVE, 0);
  EXPECT_FALSE(memo->CanCopy()) << "a move with no button held selected text";
  Press(memo, 1, 1);
  Move(memo, 3);
  Send(memo, WM_LBUTTONUP, 0);
  EXPECT_EQ(Text(memo), L"abcdefgh\r\nijklmnop\r\n");
  EXPECT_EQ(memo->GetSelText(), L"jkl");
}

TEST_F(TextDrags, AClosedTabsEditorLeavesTheDropTargetAndTheLookups) {
  TQvMemo* first = Open(L"one.txt", "1");
  TQvMemo* second = Open(L"two.txt", "2");
  const HWND wnd = second->GetHandle();
  ASSERT_TRUE(Form->GetDropTarget()->IsRegistered(wnd));
  ASSERT_TRUE(Form->CloseTab(nullptr, nullptr, second));
  EXPECT_FALSE(Form->GetDropTarget()->IsRegistered(wnd));
  EXPECT_TRUE(Form->GetDropTarget()->IsRegistered(first->GetHandle()));
  EXPECT_EQ(Form->GetPageCount(), 1);
  EXPECT_EQ(Form->GetMemoControl(-1), first);
}

}  // namespace
