// The mini tool bar over a fresh mouse selection, the editor's popups as a whole, and the
// right-to-left text dialog.
#include <algorithm>
#include <memory>

#include "memo/editor/MiniToolbar.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoHintWindow.h"
#include "memo/editor/RTLForm.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/Menus.h"

void TQvCustomMemo::HideHintPopups() {
  HideHint();
  HideColorHint();
  HideImageHint();
  HideFoldHint();
  CloseMiniToolbar();
}

bool TQvCustomMemo::InTextDiffMode() const {
  const auto* memo = dynamic_cast<const TQvMemo*>(this);
  return memo && memo->GetTextDiffMode();
}

void TQvCustomMemo::ShowMiniToolbar(int X, int Y) {
  if (!FShowMiniToolbar || FClosing || !HasSelection() || InTextDiffMode() || !HandleAllocated()) return;
  if (!FMiniToolbar) FMiniToolbar = new TMiniToolbar(this);
  const int w = FMiniToolbar->BarWidth(), h = FMiniToolbar->BarHeight();
  // Beside the release point but right of the gutter, and never past the editor's right edge.
  int left = std::max(X, FGutterWidth + 5);
  if (left + w > GetWidth() - 1) left = GetWidth() - w - 2;
  // One and a half bar heights above the pointer, or half a height below it when that would
  // leave the editor's top.
  int top = Y - h - h / 2;
  if (top < 0) top = Y + h / 2;
  FMiniToolbar->ShowInEditor(left, top);
}

void TQvCustomMemo::CloseMiniToolbar() {
  if (FMiniToolbar && FMiniToolbar->GetVisible()) FMiniToolbar->Close();
}

void TQvMemo::acnShowRTL() {
  TQvMemoStrings* lines = GetLines();
  if (!lines || lines->GetCount() == 0) return;
  auto form = std::make_unique<TRTLForm>(nullptr);
  if (const auto& read = GetOnMemoReadLanguageValue()) {
    // Each text the language file lacks keeps the dialog's own.
    auto text = [&](const wchar_t* Section, const wchar_t* Key, auto Apply) {
      std::wstring value;
      read(this, Section, Key, value);
      if (!value.empty()) Apply(value);
    };
    // The menu's text names the dialog, without its access letter and dots.
    text(L"Menu", L"1085", [&](const std::wstring& v) {
      std::wstring caption = WithoutAccelerators(v);
      while (!caption.empty() && caption.back() == L'.') caption.pop_back();
      form->SetCaption(caption);
    });
    text(L"Buttons", L"100", [&](const std::wstring& v) { form->btnOk->SetCaption(v); });
    text(L"Buttons", L"101", [&](const std::wstring& v) { form->btnCancel->SetCaption(v); });
  }
  form->Memo1->SetColor(GetBkColor());
  form->Memo1->Font().SetName(GetFont().GetName());
  form->Memo1->Font().SetSize(GetFont().GetSize());
  form->Memo1->Font().SetColor(GetFont().GetColor());
  // The editor's size less 100 pixels, yet never so small that the box and buttons vanish.
  form->SetBounds(form->GetLeft(), form->GetTop(), std::max(GetWidth() - 100, 320), std::max(GetHeight() - 100, 160));

  // The box's window made now: the caret placed in it below is kept by the box itself.
  form->Memo1->GetHandle();
  if (HasSelection()) {
    form->Memo1->SetText(GetSelText());
  } else {
    // The caret's row, all of it, with the box's caret where the editor's stood.
    const int row = std::clamp(GetCurY(), 0, lines->GetCount() - 1);
    const int length = WLineLength(row);
    const int column = std::clamp(GetCurX(), 0, length);
    SetSelection2(0, row, length, row, true, false);
    form->Memo1->SetText(lines->Get(row));
    form->Memo1->SetSelection(column, 0);
  }
  // The text goes back in one step, and only into an editor that may still be changed.
  if (form->ShowModal() == mrOk && !GetReadOnly() && Editable()) SetSelText(form->Memo1->GetText());
}
