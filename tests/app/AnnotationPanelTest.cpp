// The annotation bar's panel in the main window: [EditorMisc] ShowAnnotationBar gives every
// document a panel right of its editor, [EditorMisc] AnnotationBarWidth pixels at 96 pixels per
// inch scaled to the window's; the View switch adds and removes them for every open document and
// remembers its state; the editor paints the panel; a click on the panel's window puts the caret
// on the row at the click's height.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DocumentWindow.h"
#include "memo/editor/QvMemo.h"
#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/StdCtrls.h"

namespace {

class AnnotationPanel : public DocumentWindow {
 protected:
  TQvMemo& Open(const std::wstring& Name) {
    EXPECT_TRUE(Form->LoadFile(MakeFile(Name, "one\r\ntwo\r\nthree\r\n"), 50001));
    TQvMemo* memo = Form->GetMemoControl(-1);
    EXPECT_NE(memo, nullptr);
    return *memo;
  }
  // The panels on the sheet of Memo's tab (made by the window, not by the test).
  std::vector<TPanel*> Panels(TQvMemo& Memo) {
    std::vector<TPanel*> out;
    auto* sheet = Memo.GetParent();
    for (int i = 0; sheet && i < sheet->GetControlCount(); ++i)
      if (auto* p = dynamic_cast<TPanel*>(sheet->GetControl(i))) out.push_back(p);
    return out;
  }
  void Switch() {
    auto* action = dynamic_cast<TAction*>(Form->FindComponent(L"ShowAnnotationBarAction"));
    ASSERT_NE(action, nullptr);
    action->Update();
    ASSERT_TRUE(action->GetEnabled());
    action->Execute();
  }
  int Width(int Setting) { return static_cast<int>(Round(Setting * Form->GetCurrentPPI() / 96.0)); }
};

TEST_F(AnnotationPanel, TheSettingGivesEveryDocumentAPanelOfTheScaledWidth) {
  WriteSettings(L"[EditorMisc]\r\nShowAnnotationBar=1\r\nAnnotationBarWidth=30\r\n");
  Create();
  TQvMemo& memo = Open(L"a.txt");
  const std::vector<TPanel*> panels = Panels(memo);
  ASSERT_EQ(1u, panels.size());
  EXPECT_EQ(panels[0], memo.GetAnnotationPanel());
  EXPECT_EQ(Width(30), panels[0]->GetWidth());
  EXPECT_EQ(TAlign::alRight, panels[0]->GetAlign());
  // Right of the editor, beside it.
  EXPECT_EQ(memo.GetLeft() + memo.GetWidth(), panels[0]->GetLeft());
  // The editor paints it: its background is the editor's.
  TBitmap bmp;
  panels[0]->PaintTo(bmp);
  EXPECT_EQ(ColorToRGB(memo.GetBkColor()), GetPixel(bmp.Canvas().GetHandle(), 2, 5));
}

TEST_F(AnnotationPanel, TheSwitchAddsAndRemovesOnePanelPerDocument) {
  WriteSettings(L"[EditorMisc]\r\nShowAnnotationBar=0\r\n");
  Create();
  TQvMemo& a = Open(L"a.txt");
  TQvMemo& b = Open(L"b.txt");
  EXPECT_TRUE(Panels(a).empty());
  EXPECT_EQ(nullptr, a.GetAnnotationPanel());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Switch();
    EXPECT_TRUE(SettingsIni->ReadBool(L"EditorMisc", L"ShowAnnotationBar", false));
    for (TQvMemo* m : {&a, &b}) {
      ASSERT_EQ(1u, Panels(*m).size());
      EXPECT_EQ(Panels(*m)[0], m->GetAnnotationPanel());
      EXPECT_EQ(Width(20), Panels(*m)[0]->GetWidth());
    }
    Switch();
    EXPECT_FALSE(SettingsIni->ReadBool(L"EditorMisc", L"ShowAnnotationBar", true));
    for (TQvMemo* m : {&a, &b}) {
      EXPECT_TRUE(Panels(*m).empty());
      EXPECT_EQ(nullptr, m->GetAnnotationPanel());
    }
  }
  // A document opened while the switch is on gets its panel too.
  Switch();
  TQvMemo& c = Open(L"c.txt");
  EXPECT_EQ(1u, Panels(c).size());
}

// The mouse stands where the test puts it (screen coordinates).
class TMouseAt : public TInputState {
 public:
  TMouseAt() { FPrevious = SetInput(this); }
  ~TMouseAt() override { SetInput(FPrevious); }
  POINT At{0, 0};
  POINT GetCursorPos() override { return At; }

 private:
  TInputState* FPrevious = nullptr;
};

// The band is worked out here from what the windows hold: from 20 pixels below the panel's top
// to 40 above its bottom, less the vertical scroll bar's share, which is half a page of the
// editor's height per row with greedy scrolling and a tenth of a page of the panel's height per
// row without. Clicks go through the panel's window as the system sends them.
TEST_F(AnnotationPanel, AClickOnThePanelPutsTheCaretOnTheRowAtItsHeight) {
  const int rows = 300;
  std::string text;
  for (int i = 0; i < rows; ++i) text += "row " + std::to_string(i) + "\r\n";
  for (bool greedy : {true, false}) {
    SCOPED_TRACE(greedy ? "greedy scrolling" : "scrolling a page at a time");
    WriteSettings(std::wstring(L"[EditorMisc]\r\nShowAnnotationBar=1\r\nGreedyVerticalScroll=") +
                  (greedy ? L"1" : L"0") + L"\r\n");
    Create();
    Form->SetBounds(20, 20, 800, 700);
    Form->Show();
    ASSERT_TRUE(Form->LoadFile(MakeFile(greedy ? L"greedy.txt" : L"paged.txt", text), 50001));
    TQvMemo& memo = *Form->GetMemoControl(-1);
    ASSERT_EQ(rows + 1, memo.GetLines()->GetCount()) << "the last row break leaves an empty row";
    const int N = std::max(rows + 1, memo.GetVisibleRowMax());
    TPanel* panel = memo.GetAnnotationPanel();
    ASSERT_NE(nullptr, panel);
    ASSERT_TRUE(memo.GetVertScrollBar().GetVisible());
    const double page = memo.GetVertScrollBar().GetPageSize();
    ASSERT_GT(page, 0);
    const RECT r = panel->GetClientRect();
    const int T = 20;
    const double share = greedy ? memo.GetHeight() * page * 0.5 / N : (r.bottom - T) * page * 0.1 / N;
    const int B = static_cast<int>(std::floor(r.bottom - 40 - share));
    const int H = B - T;
    ASSERT_GT(H, 200);
    auto rowAt = [&](int Y) { return static_cast<int>(static_cast<long long>(N) * (Y - T) / H); };
    TMouseAt mouse;
    const struct {
      const char* What;
      int Y, Row;
    } clicks[] = {
        {"low in the band", B - 5, rowAt(B - 5)},
        {"in the middle", (T + B) / 2, rowAt((T + B) / 2)},
        {"at the band's top", T, 0},
        {"above the band", T - 12, 0},
        {"below the band: the last row", r.bottom - 3, rows},
    };
    for (const auto& c : clicks) {
      SCOPED_TRACE(c.What);
      memo.SetSelection2(2, 7, 4, 7, false, false);
      const LPARAM at = MAKELPARAM(r.right / 2, c.Y);
      mouse.At = panel->ClientToScreen(POINT{r.right / 2, c.Y});
      SendMessageW(panel->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessageW(panel->GetHandle(), WM_LBUTTONUP, 0, at);
      EXPECT_EQ(c.Row, memo.GetCurY());
      EXPECT_EQ(0, memo.GetCurX());
      EXPECT_FALSE(memo.HasSelection());
    }
    // The low click's row is no accident of the band's end: it lies well before the last row.
    EXPECT_LT(rowAt(B - 5), rows - 1);
    EXPECT_GT(rowAt(B - 5), rows * 3 / 4);
    delete Form;
    Form = nullptr;
  }
}

}  // namespace
