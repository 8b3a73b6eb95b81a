// The colour hint: after the pointer rests on a colour written in the text, a popup shows the
// colour and its other notations; where there is no colour, the rest gives the host's hover or
// the help-insight hint a chance.
#include <algorithm>

#include "memo/editor/ColorHint.h"
#include "memo/editor/QvMemo.h"
#include "platform/Input.h"
#include "platform/Timer.h"

namespace {

bool IsHtmlSyntax(const std::wstring& Name) {
  return Name.size() == 4 && std::equal(Name.begin(), Name.end(), L"html",
                                        [](wchar_t a, wchar_t b) { return (a | 0x20) == b; });
}

}  // namespace

void TQvCustomMemo::OnColorHintTimer(TObject* /*Sender*/) {
  if (FColorHintTimer) FColorHintTimer->SetEnabled(false);
  if (FClosing) {
    HideHint();
    HideColorHint();
    HideImageHint();
    return;
  }
  // A failure to read the colour or to make the popup only means no hint this time.
  try {
    ShowColorHint();
  } catch (...) {
  }
}

TColor TQvCustomMemo::GetColorAtXY(int X, int Y, TColorHintInfo& Info) {
  if (FClosing || !FLines || Y < 0 || Y >= FLines->GetCount()) return clNone;
  try {
    TColorScanContext context;
    TStyle state;
    if (TQvCustomMemoStyles* styles = GetStyleAt(std::max(X, 0), Y, state)) {
      context.SyntaxName = styles->GetSyntaxName();
      context.HexIdentifier = styles->GetHexIdentifier();
    }
    if (IsHtmlSyntax(context.SyntaxName)) {
      TLineStyle at;
      GetSyntaxStateAt(Y, std::max(X, 0), at);
      context.InTag = at.inTag;
    }
    if (FOnGetHTMLColor)
      context.ColorName = [this](const std::wstring& Text) {
        std::wstring value;
        if (FOnGetHTMLColor) FOnGetHTMLColor(nullptr, Text, value);
        return value;
      };
    return FindColorAt(FLines->Get(Y), X, Y, context, Info);
  } catch (...) {
    return clNone;
  }
}

void TQvCustomMemo::ShowColorHint() {
  if (FClosing || !FLines || !HandleAllocated()) return;
  if (FColorHint && FColorHint->GetVisible()) return;
  const POINT screen = Input().GetCursorPos();
  const POINT p = ScreenToClient(screen);
  const RECT text = EditorRect(true, -1);
  if (!PtInRect(&text, p)) return;
  if (Input().GetKeyState(VK_LBUTTON) < 0 || Input().GetKeyState(VK_RBUTTON) < 0) return;
  if (!Focused() || CompletionListShown()) return;
  if (FViewport.GetCell().W <= 0 || FViewport.GetCell().H <= 0 || FLines->GetCount() == 0) return;
  // The row under the pointer (the last one below the text), through folding, and the column.
  const TFullPos pos = CharXYFromXY(p.x, p.y, false, true);
  if (pos.x < 0 || pos.Y < 0 || pos.Y >= FLines->GetCount()) return;

  if (FEnableColorHint && GetColorAtXY(pos.x, pos.Y, FColorHintInfo) != clNone) {
    if (!FColorHint) {
      FColorHint = new TColorHintForm(this);
      FColorHint->SetControl(this);
    }
    const TColorHintInfo& info = FColorHintInfo;
    const TColor swatch =
        info.Alpha > 254 ? info.Color : BlendColor(info.Color, FBkColor, static_cast<uint8_t>(std::clamp(info.Alpha, 0, 255)));
    FColorHint->SetContents(ColorHintTexts(info), swatch);
    const std::wstring row = FLines->Get(info.PosY);
    FColorHintText = info.PosX >= 1 && info.PosX - 1 <= static_cast<int>(row.size())
                         ? row.substr(static_cast<size_t>(info.PosX) - 1, static_cast<size_t>(std::max(info.PosLen, 0)))
                         : std::wstring();
    // Its bottom just below the pointer, its left edge a little left of it.
    FColorHint->ShowAt(screen.x - 50, screen.y + 2 - TColorHintForm::kClientHeight, TColorHintForm::kClientWidth,
                       TColorHintForm::kClientHeight);
    return;
  }

  // The character under the pointer is the one the colour search read: left of the column.
  bool hostShown = false;
  if (FOnHoverRequest) {
    const std::wstring row = FLines->Get(pos.Y);
    if (pos.x >= 1 && pos.x <= static_cast<int>(row.size()) && row[static_cast<size_t>(pos.x) - 1] > L' ')
      FOnHoverRequest(this, hostShown);
  }
  if (!hostShown && (FEnableCodeHint || FEnableImageHint)) ShowHelpInsightHint(std::wstring(), false, false, nullptr);
}

void TQvCustomMemo::HideColorHint() {
  if (FColorHint && FColorHint->GetVisible()) FColorHint->SetVisible(false);
}

bool TQvCustomMemo::ColorHintLiteralIntact() {
  const TColorHintInfo& c = FColorHintInfo;
  if (!FLines || FColorHintText.empty() || c.PosY < 0 || c.PosY >= FLines->GetCount() || c.PosX < 1) return false;
  const std::wstring row = FLines->Get(c.PosY);
  const size_t from = static_cast<size_t>(c.PosX) - 1;
  return from + FColorHintText.size() <= row.size() && row.compare(from, FColorHintText.size(), FColorHintText) == 0 &&
         static_cast<int>(FColorHintText.size()) == c.PosLen;
}

void TQvCustomMemo::ColorHintPick(const std::wstring& Text) {
  HideColorHint();
  // The document may have changed under the popup: a stale place would overwrite other text.
  if (Text.empty() || !ColorHintLiteralIntact()) return;
  ConvertColorUnderCursor(Text);
  FColorHintText.clear();
}

void TQvCustomMemo::ColorHintOpenDialog() {
  HideColorHint();
  if (!ColorHintLiteralIntact()) return;
  OpenColorDialog();
}
