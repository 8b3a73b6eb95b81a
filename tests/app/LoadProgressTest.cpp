// Opening a large file: the tab with the file's name is there and the status bar shows the read's
// progress, painted while the line store reads (the window's paints are served during the load);
// afterwards the bar shows its panels again and the document holds the whole text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocumentWindow.h"
#include "memo/QvMemo.h"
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

}  // namespace
