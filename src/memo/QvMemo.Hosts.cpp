// The editor's answers to the line store and the undo list (MemoStringsHost.h, UndoHost.h)
// that no other concern file gives: measurements for wrapping, notifications, messages, traces.
#include <algorithm>

#include "memo/QvMemo.h"
#include "platform/Dialogs.h"

bool TQvCustomMemo::GetHandleCSV() const { return true; }

void TQvCustomMemo::SetHasTabs(bool /*Value*/) {}

int TQvCustomMemo::TextWidth(const std::wstring& S) {
  return MeasureText(S.data(), static_cast<int>(S.size()), false);
}

int TQvCustomMemo::TextFitCount(const std::wstring& S, int MaxWidth) {
  const int n = static_cast<int>(S.size());
  HDC dc = MeasureDC(false);
  if (!dc) return FCellSize.W > 0 ? std::min(n, std::max(MaxWidth, 0) / FCellSize.W) : n;
  int fit = 0;
  SIZE size{};
  if (!GetTextExtentExPointW(dc, S.data(), n, MaxWidth, &fit, nullptr, &size)) return n;
  return fit;
}

int TQvCustomMemo::FindLineBreakFromString(const std::wstring& W, int nMargin, int nOffset) {
  const int n = static_cast<int>(W.size());
  if (n == 0) return 0;
  if (n <= nMargin) return n;
  static const std::wstring kAfter = L" \t,.:;=)}]>";
  static const std::wstring kBefore = L"({[<";
  for (int p = std::min(nMargin, n); p > 8 && p > nMargin - nOffset; --p) {
    const wchar_t c = W[static_cast<size_t>(p - 1)];
    if (kAfter.find(c) != std::wstring::npos) return p;
    // An opening bracket starts the next row.
    if (kBefore.find(c) != std::wstring::npos) return p - 1;
  }
  return nMargin - 1;
}

int TQvCustomMemo::FindLineBreak(std::wstring& W, int nMargin, int nOffset) {
  return FindLineBreakFromString(W, nMargin, nOffset);
}

int TQvCustomMemo::GetHexSelectionLength() { return 0; }

void TQvCustomMemo::Refresh() { Invalidate(); }

void TQvCustomMemo::DetachLinesOnChange() {
  if (FLines) FLines->SetOnChange(nullptr);
}

void TQvCustomMemo::AttachLinesOnChange() {
  if (FLines) FLines->SetOnChange([this](TObject* Sender) { OnLinesChanged(Sender); });
}

void TQvCustomMemo::DetachFontOnChange() {}
void TQvCustomMemo::AttachFontOnChange() {}

// Through the one prompt path, so a host or a test that answers questions also answers this
// (an undo failure must not leave a test waiting on a box nobody closes).
void TQvCustomMemo::ShowMessage(const std::wstring& text) {
  ::MessageDlg(text, TMsgDlgType::mtError, mbOK, L"Fenwix");
}

void TQvCustomMemo::UndoChange() {
  if (FOnUndoChange) FOnUndoChange(this);
}

bool TQvCustomMemo::IsDestroying() const { return FClosing || TComponent::IsDestroying(); }

void TQvCustomMemo::DebugWrite(const std::wstring& ws, bool bHeading) {
  if (FOnDebugWrite) FOnDebugWrite(nullptr, ws, bHeading);
}

void TQvCustomMemo::ReadLanguageValue(const std::wstring& section, const std::wstring& key, std::wstring& value) {
  if (FOnMemoReadLanguageValue) FOnMemoReadLanguageValue(this, section, key, value);
}
