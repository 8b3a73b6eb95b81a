/*
 * Tells whether an editor's text may be changed now, and gives an editor its annotation bar or
 * takes it away. The bar's paint and click events look their editor up anew through the shared tab
 * sheet, so no handler keeps a pointer to an editor.
 */
#include "app/EditorActions.h"

#include "app/ShellGlobals.h"
#include "common/MemIni.h"
#include "memo/editor/QvMemo.h"
#include "platform/ExtCtrls.h"
#include "platform/Math.h"
#include "platform/Win.h"

bool IsMemoEditable(const TQvMemo* Memo) {
  return Memo && !Memo->GetBinaryMode() && !Memo->GetHexView() && !Memo->GetSyncEdit();
}

namespace {

// The editor beside Panel on its tab sheet whose annotation bar it is; null once that editor
// is gone.
TQvMemo* EditorOfPanel(TObject* Panel) {
  auto* panel = dynamic_cast<TPanel*>(Panel);
  TWinControl* sheet = panel ? panel->GetParent() : nullptr;
  for (int i = 0; sheet && i < sheet->GetControlCount(); ++i)
    if (auto* memo = dynamic_cast<TQvMemo*>(sheet->GetControl(i)); memo && memo->GetAnnotationPanel() == panel)
      return memo;
  return nullptr;
}

}  // namespace

void ApplyAnnotationBar(TQvMemo& Memo, int PixelsPerInch) {
  const bool on = SettingsIni && SettingsIni->ReadBool(L"EditorMisc", L"ShowAnnotationBar", false);
  TPanel* panel = Memo.GetAnnotationPanel();
  TWinControl* sheet = Memo.GetParent();
  if (!on || !sheet) {
    if (panel) {
      // The editor drops its pointer before the panel is freed, so it never holds a dead one.
      Memo.SetAnnotationPanel(nullptr);
      delete panel;
    }
    return;
  }
  const int setting = SettingsIni->ReadInteger(L"EditorMisc", L"AnnotationBarWidth", 20);
  // At 144 pixels per inch a setting of 20 gives 20 * 144 / 96 = 30 pixels; a zero or negative
  // setting still gives 1.
  const int width = static_cast<int>(std::max<int64_t>(Round(setting * PixelsPerInch / 96.0), 1));
  if (!panel) {
    panel = new TPanel(sheet);  // the tab sheet owns it
    panel->SetShowCaption(false);
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetColor(Memo.GetBkColor());
    panel->SetOnPaint([](TObject* Sender) {
      if (TQvMemo* memo = EditorOfPanel(Sender)) memo->AnnotationBarPaint(Sender);
    });
    panel->SetOnClick([](TObject* Sender) {
      if (TQvMemo* memo = EditorOfPanel(Sender)) memo->AnnotationPanelBarClick(Sender);
    });
    panel->SetBounds(Memo.GetLeft() + Memo.GetWidth(), Memo.GetTop(), width, Memo.GetHeight());
    panel->SetParent(sheet);
    panel->SetAlign(TAlign::alRight);
    Memo.SetAnnotationPanel(panel);
  }
  // Runs for an existing panel too, so a changed setting or scale takes effect.
  panel->SetWidth(width);
}
