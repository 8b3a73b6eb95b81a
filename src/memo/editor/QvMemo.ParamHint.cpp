// The parameter hint: the signature of the call the caret is in, its current parameter in bold,
// shown in the editor's hint window above (or below) the caret row. The text work (finding the
// call, collecting and cutting signatures) is ParamHintText's; here the editor decides whether a
// hint is due, fills the window, sizes, colours and places it, and hides it again.
#include <algorithm>
#include <vector>

#include "memo/editor/ParamHintText.h"
#include "memo/editor/QvGutter.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoHintWindow.h"
#include "platform/SysUtils.h"

namespace {

TParamHintChars CharsOf(const TQvCustomMemoStyles& Style) {
  const THintParameter& p = Style.GetHintParameter();
  TParamHintChars chars;
  chars.Start = p.GetHintCharStart();
  chars.End = p.GetHintCharEnd();
  chars.Delimiter = p.GetHintCharDelimiter();
  chars.WriteDelimiter = p.GetHintCharWriteDelimiter();
  return chars;
}

// HTML has no calls to hint; its embedded scripts have styles of their own.
bool HintsForStyle(const TQvCustomMemoStyles* Style) {
  return Style && !Style->GetSyntaxName().empty() && !SameText(Style->GetSyntaxName(), L"Html");
}

}  // namespace

bool TQvCustomMemo::IsParameterHintChar(wchar_t Key) const {
  if (Key == L'(' || Key == L')') return true;
  if (!FStyles) return false;
  const THintParameter& p = FStyles->GetHintParameter();
  return Key == p.GetHintCharStart() || Key == p.GetHintCharEnd();
}

void TQvCustomMemo::PresentParameterHintByKey() {
  if (FAutoHintParameters == hpNone || FReadOnly || FHexView) return;
  if (auto* memo = dynamic_cast<TQvMemo*>(this); memo && memo->GetTextDiffMode()) return;
  PresentParameterHint(false, false);
}

void TQvCustomMemo::PresentParameterHint(bool bUseHintString, bool bSignatureHelp) {
  // An editor without its window has nowhere to show a hint.
  if (FClosing || !FEnableParamHint || !FLines || !FHintForm || FHexView || !HandleAllocated()) return;
  TQvCustomMemoStyles* style = GetStyleAtCursor();
  if (!HintsForStyle(style)) return;
  const int screenRow = GetRowFromLine(FCaretSet.CurY);
  if (screenRow < 0 || screenRow > GetVisibleRowMax()) return;
  if (!bSignatureHelp && FOnLSPSignatureHint) {
    bool sent = false;
    FOnLSPSignatureHint(this, sent);
    if (sent) return;
  }
  if (!FHintString.empty()) bUseHintString = true;
  if (style->GetHintParameter().GetParameters().GetCount() == 0) style->LoadHintList();

  if (!SearchParameterHint(bUseHintString, bSignatureHelp)) {
    HideHint();
    FHintString.clear();
    return;
  }
  TQvHintWindow& w = *FHintForm;

  // The hint reads in the editor's face at the program's usual size.
  const TFont& editorFont = GetFont();
  if (w.Font().GetName() != editorFont.GetName() || w.Font().GetSize() != editorFont.GetSize()) {
    if (FCurrentDPI > 0) w.Font().SetPixelsPerInch(FCurrentDPI);
    w.Font().SetName(editorFont.GetName());
    w.Font().SetQuality(editorFont.GetQuality());
    w.Font().SetSize(std::max(TFont().GetSize(), 8));
  }

  const int count = w.list.GetCount();
  if (w.maxIndex < 0 || w.maxIndex >= count) return;
  const int cellH = FViewport.GetCell().H;
  // Each line at least as high as its text, so that a small cell never cuts the hint.
  const int height = count * (std::max(cellH, w.LineHeight()) + 4) + 1;
  int width = std::max(w.SignatureWidth(), w.TextWidth(w.list.Get(w.maxIndex)));
  for (int i = 1; i < count; ++i) width = std::max(width, w.TextWidth(OtherSignatureText(w.list.Get(i))));
  width += 10;

  auto pick = [](TColor Own, TColor Otherwise) { return Own != clNone ? Own : Otherwise; };
  w.FColorHeaderBk = pick(style->GetHint1ColorBk(), BlendColorPercent(style->GetSelBkColor(), style->GetBkColor(), 30));
  w.FColorHeaderText =
      pick(style->GetHint1Color(), BlendColorPercent(style->GetTextColor(), style->GetSelBkColor(), 50));
  w.FColorBodyBk = pick(style->GetHint2ColorBk(), style->GetBkColor());
  w.FColorBodyText = pick(style->GetHint2Color(), style->GetTextColor());

  // At the call's opening character, on the row above the caret's (or below it).
  if (FHintLeft < 0) FHintLeft = FCaretSet.CurX;
  const int visual = FromRealCursorPos(FCaretSet.CurY, FHintLeft);
  const int left = TextLength(FCaretSet.CurY, visual, false, false) + FGutter->GetWidth() -
                   FViewport.GetCell().W * FViewport.GetLeftCol();
  const int ruler = FShowRuler ? FRulerHeight + 1 : 0;
  const int top = FShowParamHintBelow ? (screenRow + 1) * cellH + ruler : screenRow * cellH + ruler - height;

  FAllowAutoHint = true;
  FHintShowing = true;
  const bool hadFocus = HandleAllocated() && Focused();
  w.ShowInEditor(left, top, width, height);
  w.Repaint();
  if (hadFocus && !Focused()) {
    try {
      SetFocus();
    } catch (...) {
      // The typing goes on where the system put the focus.
    }
  }
  FHintShowing = false;
}

bool TQvCustomMemo::SearchParameterHint(bool bUseHintString, bool bSignatureHelp) {
  TQvCustomMemoStyles* style = GetStyleAtCursor();
  if (!style || style->GetSyntaxName().empty() || !FLines || FLines->GetCount() == 0 || !FHintForm) return false;
  if (FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return false;
  const TParamHintChars chars = CharsOf(*style);
  const TCallAtCaret call = FindCallAtCaret(FLines->Get(FCaretSet.CurY), FCaretSet.CurX, chars);
  FHintLeft = call.Open;
  if (call.Open < 0) {
    HideHint();
    return false;
  }
  if (call.Name.empty()) return false;

  std::wstring key = call.Name + chars.Start;
  if (bSignatureHelp) {
    // A server names the function alone, not the object it is called on.
    const size_t dot = key.rfind(L'.');
    if (dot != std::wstring::npos) key.erase(0, dot + 1);
  }
  std::vector<std::wstring> signatures;
  if (bUseHintString) {
    signatures = SignaturesFromHintString(FHintString, chars.Start);
  } else {
    const size_t dot = key.find(L'.');
    if (dot != std::wstring::npos && FAutoCompletionToken.empty() &&
        (FSyntaxName == L"JScript" || FSyntaxName == L"python")) {
      // "s.get(" where s was given a dictionary above looks up "dictionary.get(".
      std::wstring klass;
      if (FindClassOfVariable(key, klass, -1, FSyntaxName)) key = klass + key.substr(dot + 1);
    }
    const TStringList& hints = style->GetHintParameter().GetParameters();
    std::vector<std::wstring> entries;
    entries.reserve(static_cast<size_t>(hints.GetCount()));
    for (int i = 0; i < hints.GetCount(); ++i) entries.push_back(hints.Get(i));
    signatures = SignaturesFromHintList(entries, key, bSignatureHelp, chars);
  }

  TQvHintWindow& w = *FHintForm;
  w.maxIndex = OrderSignatures(signatures);
  w.list.Clear();
  for (const std::wstring& s : signatures) w.list.Add(s);
  const std::wstring first = signatures.empty() ? std::wstring() : Trim(signatures.front());
  if (first.empty()) {
    HideHint();
    return false;
  }
  const TSignatureParts parts = CutSignature(first, call.Parameter, chars);
  w.part1 = parts.Part1;
  w.part2 = parts.Part2;
  w.part3 = parts.Part3;
  w.Active = parts.Active;
  return true;
}

void TQvCustomMemo::ShowSignatureHelp(const TStringList& AList) {
  if (FClosing || !FLines) return;
  TQvCustomMemoStyles* style = GetStyleAtCursor();
  if (!style || style->GetSyntaxName().empty()) return;
  const int screenRow = GetRowFromLine(FCaretSet.CurY);
  if (screenRow < 0 || screenRow > GetVisibleRowMax()) return;
  style->GetHintParameter().SetParameters(AList);
  PresentParameterHint(false, true);
}

void TQvCustomMemo::HideHint() {
  FHintLeft = -1;
  // A hint put away (Escape, a click, the caret gone) does not come back with the next caret
  // move; typing the start character or asking for it brings it back.
  FAllowAutoHint = false;
  if (FHintForm && FHintForm->GetVisible()) FHintForm->Hide();
}

void TQvMemo::acnShowParameterHint() {
  if (FHexView || !FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return;
  const wchar_t start = FStyles ? FStyles->GetHintParameter().GetHintCharStart() : L'(';
  std::wstring object, method;
  if (!MethodAtCaret(FLines->Get(FCaretSet.CurY), FCaretSet.CurX, start, object, method)) return;
  if (!FCaseSensitive) {
    object = LowerCase(object);
    method = LowerCase(method);
  }
  if (!FOnShowParameterHint) return;
  const int heading = FindMethodStartLine(FCaretSet.CurY);
  if (heading < 0) return;
  std::wstring params;
  FOnShowParameterHint(this, object, method, params, FindMethodClass(heading), FCaretSet.CurY, heading);
  FHintString = Trim(params);
  if (!FHintString.empty()) PresentParameterHint(true, false);
}
