// Opening a large file: the tab with the file's name is there and the status bar shows the read's
// progress, painted while the line store reads (the window's paints are served during the load);
// afterwards the bar shows its panels again and the document holds the whole text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocumentWindow.h"
#include "app/RunOnce.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"

namespace {

// What the status bar looked like at each of its paints.
struct TBarPaint {
  bool Simple = false;
  std::wstring Text;
  bool TabShown = false;         // the active tab is the new document's, with its name
  int Rows = 0;                  // rows the document had then
};

struct TPaintWatch {
  TMainForm* Form = nullptr;
  TElTabSheet* Sheet = nullptr;  // the new document's tab, once it exists
  WNDPROC Previous = nullptr;
  std::wstring Name;
  std::vector<TBarPaint> Paints;
};
TPaintWatch* Watch = nullptr;

LRESULT CALLBACK WatchBar(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_PAINT && Watch) {
    TBarPaint p;
    TStatusBar* bar = Watch->Form->GetStatusBar();
    p.Simple = bar->GetSimplePanel();
    p.Text = bar->GetSimpleText();
    TElPageControl* tabs = Watch->Form->GetPageControl();
    TElTabSheet* active = tabs->GetActivePage();
    p.TabShown = active && active->GetTabVisible() && active->GetCaption() == Watch->Name;
    if (active)
      for (int i = 0; i < active->GetControlCount(); ++i)
        if (auto* memo = dynamic_cast<TQvMemo*>(active->GetControl(i))) p.Rows = memo->GetLines()->GetCount();
    Watch->Paints.push_back(p);
  }
  return CallWindowProcW(Watch->Previous, Wnd, Msg, wParam, lParam);
}

class LoadProgress : public DocumentWindow {};

TEST_F(LoadProgress, TheTabAndTheProgressArePaintedWhileALargeFileIsRead) {
  // 4 MB of numbered lines: above the size that shows progress, and read in many blocks.
  std::string text;
  const int lines = 200000;
  for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + " of the large file\r\n";
  ASSERT_GE(text.size(), static_cast<size_t>(4) << 20);
  const std::wstring path = MakeFile(L"large.txt", text);
  Create();
  Form->Show();
  TStatusBar* bar = Form->GetStatusBar();
  TPaintWatch watch;
  watch.Form = Form;
  watch.Name = L"large.txt";
  watch.Previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(bar->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchBar)));
  Watch = &watch;
  const bool opened = Form->LoadFile(path, 65001);
  SetWindowLongPtrW(bar->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch.Previous));
  Watch = nullptr;
  ASSERT_TRUE(opened);

  // Painted before the read began: the tab with its name, the bar naming the file.
  int before = -1, midway = -1;
  for (size_t i = 0; i < watch.Paints.size(); ++i) {
    const TBarPaint& p = watch.Paints[i];
    if (!p.Simple || !p.TabShown || p.Text.find(L"large.txt") == std::wstring::npos) continue;
    if (before < 0 && p.Rows <= 1) before = static_cast<int>(i);
    // Painted during the read: a figure between the start and the end, part of the rows there.
    int percent = -1;
    if (!p.Text.empty() && p.Text.back() == L'%') percent = _wtoi(p.Text.c_str() + p.Text.rfind(L' ') + 1);
    if (midway < 0 && percent > 0 && percent < 100 && p.Rows > 1 && p.Rows < lines) midway = static_cast<int>(i);
  }
  EXPECT_GE(before, 0) << "no paint of the tab and the bar before the read";
  EXPECT_GT(midway, before) << "no paint of the progress during the read";

  // Afterwards: the panels are back and nothing of the text is lost.
  EXPECT_FALSE(bar->GetSimplePanel());
  TQvMemo* memo = Form->GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->GetVisible());
  EXPECT_EQ(memo->GetLines()->GetCount(), lines + 1);
  EXPECT_EQ(memo->GetLines()->Get(lines - 1), L"line " + std::to_wstring(lines - 1) + L" of the large file");
  EXPECT_EQ(Form->GetStatusBar()->GetPanel(6)->GetText(), L"Ln 1, Col 1 l ($6C=108)");
}


// What the editor held at each of its paints during a read, and what was tried on it.
struct TTextWatch {
  TMainForm* Form = nullptr;
  TQvMemo* Memo = nullptr;
  WNDPROC BarPrevious = nullptr, MemoPrevious = nullptr;
  std::vector<int> MemoPaints;  // rows the document held at each paint of the editor
  bool ReadOnlyMidway = false;  // the editor was read-only while only part of the rows were there
  LRESULT PasteAnswer = -1;     // what a second start's paste got midway
  bool SendClose = false;       // send the window a close midway
  int Lines = 0;
};
TTextWatch* Text = nullptr;

LRESULT CALLBACK WatchMemo(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_PAINT && Text && Text->Memo && IsWindowVisible(Wnd))
    Text->MemoPaints.push_back(Text->Memo->GetLines()->GetCount());
  return CallWindowProcW(Text->MemoPrevious, Wnd, Msg, wParam, lParam);
}

// The status bar paints while the store reads: the editor is looked at (and watched) there, and
// once part of its rows are there, it is tried as another program or thread could: keys and a
// paste sent to it, or a close sent to the window.
LRESULT CALLBACK WatchBarForText(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_PAINT && Text) {
    TElTabSheet* active = Text->Form->GetPageControl()->GetActivePage();
    for (int i = 0; active && !Text->Memo && i < active->GetControlCount(); ++i)
      if (auto* memo = dynamic_cast<TQvMemo*>(active->GetControl(i))) {
        Text->Memo = memo;
        Text->MemoPrevious = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(memo->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchMemo)));
      }
    const int rows = Text->Memo ? Text->Memo->GetLines()->GetCount() : 0;
    if (rows > 100 && rows < Text->Lines && Text->PasteAnswer == -1) {
      Text->ReadOnlyMidway = Text->Memo->GetReadOnly();
      SendMessageW(Text->Memo->GetHandle(), WM_CHAR, L'Z', 1);
      const std::wstring paste = L"pasted";
      COPYDATASTRUCT cds{cdPasteText, static_cast<DWORD>(2 * paste.size()), const_cast<wchar_t*>(paste.data())};
      Text->PasteAnswer = SendMessageW(Text->Form->GetHandle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
      if (Text->SendClose) SendMessageW(Text->Form->GetHandle(), WM_CLOSE, 0, 0);
    }
  }
  return CallWindowProcW(Text->BarPrevious, Wnd, Msg, wParam, lParam);
}

std::string NumberedLines(int Lines) {
  std::string text;
  for (int i = 0; i < Lines; ++i) text += "line " + std::to_string(i) + " of the large file\r\n";
  return text;
}

// The first rows are on screen while the rest is read, in a plain and in a coloured document, and
// with the tab bar in its update mode (as the command line and the Open command open files); the
// part already read takes no key and no paste, and the document ends whole and editable.
TEST_F(LoadProgress, TheFirstRowsArePaintedWhileTheRestIsReadAndTakeNoEdits) {
  const int lines = 200000;
  const std::string text = NumberedLines(lines);
  Create();
  Form->Show();
  for (const wchar_t* name : {L"large.txt", L"large.cpp", L"several.txt"}) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(name)));
    const bool several = std::wstring(name) == L"several.txt";
    if (several) Form->GetPageControl()->BeginUpdate();
    const std::wstring path = MakeFile(name, text);
    TTextWatch watch;
    watch.Form = Form;
    watch.Lines = lines;
    TStatusBar* bar = Form->GetStatusBar();
    watch.BarPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(bar->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchBarForText)));
    Text = &watch;
    const bool opened = Form->LoadFile(path, 65001);
    if (several) Form->GetPageControl()->EndUpdate();
    SetWindowLongPtrW(bar->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch.BarPrevious));
    if (watch.Memo)
      SetWindowLongPtrW(watch.Memo->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch.MemoPrevious));
    Text = nullptr;
    ASSERT_TRUE(opened);
    ASSERT_NE(watch.Memo, nullptr);
    ASSERT_EQ(watch.Memo, Form->GetMemoControl(-1));

    int midway = 0;
    for (int rows : watch.MemoPaints)
      if (rows > 1 && rows < lines) ++midway;
    EXPECT_GT(midway, 0) << "the editor was not painted before the end of the read";
    EXPECT_TRUE(watch.ReadOnlyMidway);
    EXPECT_EQ(watch.PasteAnswer, 0) << "the paste was taken";

    TQvMemoStrings* rows = watch.Memo->GetLines();
    EXPECT_EQ(rows->GetCount(), lines + 1);
    EXPECT_EQ(rows->Get(0), L"line 0 of the large file");
    EXPECT_EQ(rows->Get(lines - 1), L"line " + std::to_wstring(lines - 1) + L" of the large file");
    EXPECT_FALSE(watch.Memo->GetModified());
    EXPECT_FALSE(watch.Memo->GetReadOnly()) << "the document stayed read-only";
    EXPECT_FALSE(bar->GetSimplePanel());
  }
}

// Another program asks the window to close while a file is read: the read ends between two rows,
// the half-read document is not left as opened (nor reported as a failure), and the window's
// close comes right after.
TEST_F(LoadProgress, ACloseSentDuringTheReadEndsItAndTheCloseFollows) {
  const int lines = 200000;
  const std::wstring path = MakeFile(L"large.txt", NumberedLines(lines));
  Create();
  Form->Show();
  MSG msg;
  while (PeekMessageW(&msg, Form->GetHandle(), WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
  }
  TTextWatch watch;
  watch.Form = Form;
  watch.Lines = lines;
  watch.SendClose = true;
  TStatusBar* bar = Form->GetStatusBar();
  watch.BarPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(bar->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchBarForText)));
  Text = &watch;
  const bool opened = Form->LoadFile(path, 65001);
  SetWindowLongPtrW(bar->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch.BarPrevious));
  Text = nullptr;
  ASSERT_NE(watch.PasteAnswer, -1) << "the read was over before the close could come";
  EXPECT_FALSE(opened);
  EXPECT_EQ(Form->GetPageCount(), 0);
  EXPECT_EQ(Form->FindDocMemo(path), -1);
  EXPECT_TRUE(Asked.empty()) << "the cut read was reported";
  EXPECT_FALSE(Form->GetLoadingDocument());
  EXPECT_FALSE(bar->GetSimplePanel());
  EXPECT_TRUE(PeekMessageW(&msg, Form->GetHandle(), WM_CLOSE, WM_CLOSE, PM_REMOVE)) << "the close was dropped";
  bool canClose = false;
  Form->FormCloseQuery(nullptr, canClose);
  EXPECT_TRUE(canClose);
}

}  // namespace
