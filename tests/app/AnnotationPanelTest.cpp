// The annotation bar's panel in the main window: [EditorMisc] ShowAnnotationBar gives every
// document a panel right of its editor, [EditorMisc] AnnotationBarWidth pixels at 96 pixels per
// inch scaled to the window's; the View switch adds and removes them for every open document and
// remembers its state; the editor paints the panel.
#include <gtest/gtest.h>

#include <vector>

#include "DocumentWindow.h"
#include "memo/QvMemo.h"
#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Math.h"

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

}  // namespace
