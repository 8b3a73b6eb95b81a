// The window messages beside the keys: focus with the system caret and the worker, the
// character messages, clipboard messages and context-menu commands, and the input method
// through its seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "memo/editor/MemoIme.h"
#include "platform/Clipbrd.h"

using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;
using memotest::TFakeWorkerScope;

namespace {

// A shown form whose editor can take the focus.
memotest::TMemoOnForm ShownMemo(const std::wstring& text) {
  auto f = NewMemoOnForm(text);
  f.Form->Show();
  return f;
}

TEST(QvMemoWindowMessages, FocusMakesTheCaretAndReleasesTheWorker) {
  TFakeWorkerScope workers;
  auto f = ShownMemo(L"abc\r\ndef");
  TQvMemo& m = *f.Memo;
  m.SetCursor(2, 1, true);
  EXPECT_TRUE(m.GetHaltBkThread());
  std::wstring lang = L"en";
  int focused = 0;
  m.SetOnFocused([&](TObject*, TWinControl* Memo, std::wstring& sLang) {
    ++focused;
    EXPECT_EQ(&m, Memo);
    sLang = L"de";
  });
  m.SetFocus();
  ASSERT_EQ(m.GetHandle(), GetFocus());
  EXPECT_EQ(1, focused);
  EXPECT_EQ(L"de", m.GetSpellLanguage());
  EXPECT_FALSE(m.GetHaltBkThread());
  EXPECT_TRUE(m.HasFocus());  // a system caret exists
  EXPECT_TRUE(m.GetCaretState());
  POINT p{};
  GetCaretPos(&p);
  RECT r{};
  m.CharRect(2, 1, r);
  EXPECT_EQ(r.left, p.x);
  EXPECT_EQ(r.top, p.y);

  // Focus to another control: the caret goes and the worker halts.
  TQvMemo* other = TQvMemo::Create(f.Form.get());
  other->SetParent(f.Form.get());
  other->SetBounds(0, 330, 100, 20);
  other->SetFocus();
  ASSERT_EQ(other->GetHandle(), GetFocus());
  EXPECT_FALSE(m.HasFocus());
  EXPECT_FALSE(m.GetCaretState());
  EXPECT_TRUE(m.GetHaltBkThread());

  // Back again: a caret scrolled out of view is hidden, not drawn over the gutter.
  m.SetFocus();
  ASSERT_TRUE(m.GetCaretState());
  TQvMemoTestPeer::LeftCol(m) = 5;
  m.ShowCaret(true);
  EXPECT_FALSE(m.GetCaretState());

  // A binary document's worker stays halted through a focus change (one form shown per test:
  // showing is slow under the test display).
  other->SetFocus();
  m.SetBinaryMode(true);
  m.SetFocus();
  EXPECT_TRUE(m.GetHaltBkThread());
}

TEST(QvMemoWindowMessages, CharacterMessages) {
  auto f = NewMemoOnForm(L"");
  TQvMemo& m = *f.Memo;
  HWND w = m.GetHandle();
  EXPECT_EQ(1, SendMessageW(w, WM_UNICHAR, UNICODE_NOCHAR, 0));  // only asks: nothing typed
  EXPECT_EQ(L"", m.GetMemoText());
  EXPECT_EQ(0, SendMessageW(w, WM_UNICHAR, 0x1F600, 0));
  EXPECT_EQ(L"\U0001F600", m.GetMemoText());
  SendMessageW(w, WM_UNICHAR, L'x', 0);
  SendMessageW(w, WM_CHAR, L'y', 0);
  EXPECT_EQ(L"\U0001F600xy", m.GetMemoText());
  // Alt+Backspace's character is swallowed.
  TFakeKeyboard kb;
  kb.Hold(ssAlt);
  EXPECT_EQ(0, SendMessageW(w, WM_SYSCHAR, VK_BACK, 1 << 29));
  EXPECT_EQ(L"\U0001F600xy", m.GetMemoText());
  m.SetWantTab(true);
  EXPECT_EQ(DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS, SendMessageW(w, WM_GETDLGCODE, 0, 0));
  m.SetWantTab(false);
  EXPECT_EQ(DLGC_WANTARROWS | DLGC_WANTCHARS, SendMessageW(w, WM_GETDLGCODE, 0, 0));
}

TEST(QvMemoWindowMessages, ClipboardMessagesAndCommands) {
  auto f = NewMemoOnForm(L"hello world");
  TQvMemo& m = *f.Memo;
  HWND w = m.GetHandle();
  m.SetSelection2(0, 0, 5, 0, false, false);
  SendMessageW(w, WM_COPY, 0, 0);
  EXPECT_EQ(L"hello", Clipboard().GetAsText());
  SendMessageW(w, WM_CUT, 0, 0);
  EXPECT_EQ(L" world", m.GetMemoText());
  m.SetCursor(6, 0, true);
  SendMessageW(w, WM_PASTE, 0, 0);
  EXPECT_EQ(L" worldhello", m.GetMemoText());
  SendMessageW(w, WM_COMMAND, 177, 0);  // select all
  EXPECT_EQ(L" worldhello", m.GetSelText());
  SendMessageW(w, WM_CLEAR, 0, 0);
  EXPECT_EQ(L"", m.GetMemoText());
  SendMessageW(w, WM_COMMAND, 772, 0);  // undo
  EXPECT_EQ(L" worldhello", m.GetMemoText());
}

// Zero units inside the clipboard's text: a binary document's bytes hold them and come back
// whole from its own copy; a text paste ends at the first one.
TEST(QvMemoWindowMessages, PasteKeepsInnerZerosOnlyInABinaryDocument) {
  const std::wstring withZeros(L"ab\0cd\0\0e", 8);
  struct TCase {
    bool Binary;
    std::wstring Pasted;
  };
  for (const TCase& c : {TCase{true, withZeros}, TCase{false, L"ab"}}) {
    SCOPED_TRACE(c.Binary);
    auto f = NewMemoOnForm(L"");
    TQvMemo& m = *f.Memo;
    if (c.Binary) m.SetBinaryMode(true);
    Clipboard().SetAsText(withZeros);
    SendMessageW(m.GetHandle(), WM_PASTE, 0, 0);
    EXPECT_EQ(c.Pasted, m.GetMemoText());
  }
  // The binary document's own copy and paste give back every byte.
  auto f = NewMemoOnForm(L"");
  TQvMemo& m = *f.Memo;
  m.SetBinaryMode(true);
  Clipboard().SetAsText(withZeros);
  SendMessageW(m.GetHandle(), WM_PASTE, 0, 0);
  Clipboard().Clear();
  SendMessageW(m.GetHandle(), WM_COMMAND, 177, 0);  // select all
  SendMessageW(m.GetHandle(), WM_COPY, 0, 0);
  SendMessageW(m.GetHandle(), WM_PASTE, 0, 0);  // over the selection
  SendMessageW(m.GetHandle(), WM_PASTE, 0, 0);
  EXPECT_EQ(withZeros + withZeros, m.GetMemoText());
}

TEST(QvMemoWindowMessages, ReadOnlyRefusesEveryPathThatChangesText) {
  for (bool column : {false, true}) {
    SCOPED_TRACE(column);
    auto f = NewMemoOnForm(L"abc\r\ndef");
    TQvMemo& m = *f.Memo;
    m.SetProcessShortcuts(true);
    Clipboard().SetAsText(L"PASTE");
    m.SetColumnMode(column);
    m.SetSelection2(0, 0, 2, 1, false, false);
    m.SetReadOnly(true);
    HWND w = m.GetHandle();
    for (UINT msg : {WM_PASTE, WM_CUT, WM_CLEAR}) SendMessageW(w, msg, 0, 0);
    for (WPARAM cmd : {768, 770, 771, 772}) SendMessageW(w, WM_COMMAND, cmd, 0);
    TFakeKeyboard kb;
    kb.Press(w, VK_INSERT, ssShift);
    kb.Press(w, VK_DELETE, ssShift);
    m.CutToClipboard();
    m.PasteFromClipboard(false);
    EXPECT_EQ(L"abc\r\ndef", m.GetMemoText());
    // Copying still works.
    SendMessageW(w, WM_COPY, 0, 0);
    EXPECT_NE(L"PASTE", Clipboard().GetAsText());
  }
}

// An input method whose composition result the test sets.
class TFakeIme : public TImeServices {
 public:
  TFakeIme() { FOld = SetImeServices(this); }
  ~TFakeIme() override { SetImeServices(FOld); }
  HIMC GetContext(HWND) override {
    ++Contexts;
    return reinterpret_cast<HIMC>(1);
  }
  void ReleaseContext(HWND, HIMC) override { ++Released; }
  LONG GetCompositionString(HIMC, DWORD Index, void* Buffer, DWORD Bytes) override {
    if (Index != GCS_RESULTSTR) return -1;
    const LONG size = static_cast<LONG>(Result.size() * sizeof(wchar_t));
    if (!Buffer) return size;
    memcpy(Buffer, Result.data(), std::min<DWORD>(Bytes, static_cast<DWORD>(size)));
    return size;
  }
  bool SetCompositionFont(HIMC, LOGFONTW*) override { return true; }
  bool SetCompositionWindow(HIMC, COMPOSITIONFORM* Form) override {
    Window = *Form;
    return true;
  }
  std::wstring Result;
  COMPOSITIONFORM Window{};
  int Contexts = 0, Released = 0;

 private:
  TImeServices* FOld = nullptr;
};

TEST(QvMemoWindowMessages, ImeCompositionResultReplacesTheSelection) {
  auto f = NewMemoOnForm(L"ab\r\ncd");
  TQvMemo& m = *f.Memo;
  HWND w = m.GetHandle();
  TFakeIme ime;
  m.SetCursor(1, 1, true);
  SendMessageW(w, WM_IME_STARTCOMPOSITION, 0, 0);
  EXPECT_EQ(static_cast<DWORD>(CFS_RECT), ime.Window.dwStyle);
  EXPECT_EQ(8 + 32, ime.Window.ptCurrentPos.x);  // one cell in, after the gutter
  EXPECT_EQ(16 + 1, ime.Window.ptCurrentPos.y);  // the second screen row

  ime.Result = std::wstring(L"\u65E5\u672C") + L'\0' + L"junk";  // the text ends at its first null
  m.SetSelection2(0, 1, 1, 1, false, false);
  EXPECT_EQ(0, SendMessageW(w, WM_IME_COMPOSITION, 0, GCS_RESULTSTR));
  EXPECT_EQ(L"ab\r\n\u65E5\u672Cd", m.GetMemoText());

  // Read-only: nothing is inserted, the context is still released.
  m.SetReadOnly(true);
  SendMessageW(w, WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
  EXPECT_EQ(L"ab\r\n\u65E5\u672Cd", m.GetMemoText());
  EXPECT_EQ(ime.Contexts, ime.Released);
}

TEST(QvMemoWindowMessages, ScrollMessages) {
  auto f = NewMemoOnForm(memotest::Rows(100), 400, 160);
  TQvMemo& m = *f.Memo;
  HWND w = m.GetHandle();
  SendMessageW(w, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(1, m.GetTopLine());
  SendMessageW(w, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(m.GetMaxTopLine(), m.GetTopLine());
  SendMessageW(w, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(0, m.GetTopLine());
  SendMessageW(w, WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(1, m.GetLeftCol());
  SendMessageW(w, WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(0, m.GetLeftCol());
}

}  // namespace

TEST(QvMemoWindowMessages, WheelTiltScrollsSideways) {
  auto f = ShownMemo(std::wstring(300, L'x') + L"\r\nshort");
  TQvMemo& m = *f.Memo;
  m.SetFocus();
  ASSERT_EQ(m.GetHandle(), GetFocus());
  TQvMemoTestPeer::WheelLines(m) = 3;
  m.ResizeScrollBars(false, 0);
  ASSERT_EQ(0, m.GetLeftCol());
  SendMessageW(m.GetHandle(), WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA)), 0);
  EXPECT_EQ(3, m.GetLeftCol());
  SendMessageW(m.GetHandle(), WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(0, m.GetLeftCol());
}
