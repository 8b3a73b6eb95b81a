// The status bar of the main window: what each panel says and who refreshes it.
#include "app/Language.h"
#include "app/MainForm.h"
#include "app/ShellGlobals.h"
#include "app/StatusPanelTexts.h"
#include "common/CharsetMap.h"
#include "common/QvUniUtils.h"
#include "memo/QvMemo.h"
#include "platform/SysUtils.h"

namespace {

enum TPanel { pnSpacer, pnDocument, pnState, pnEmpty, pnInsert, pnSelection, pnPosition, pnEncoding };

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// ---- Panel texts -----------------------------------------------------------------------------

std::wstring CharacterDisplayForm(uint32_t Code, const TCharacterView& View) {
  if (Code > 0xFFFF) {
    const uint32_t v = Code - 0x10000;
    return std::wstring{static_cast<wchar_t>(0xD800 + (v >> 10)), static_cast<wchar_t>(0xDC00 + (v & 0x3FF))};
  }
  std::wstring s(1, static_cast<wchar_t>(Code));
  if (View.HexOrBinary) {
    if (View.HexTextAsAscii)
      WSubstituteCodePageChars(s, !View.Binary, 0);
    else
      WSubstituteWin1252Chars(s, !View.Binary);
    return s;
  }
  if (Code < 32) WSubstituteVisualChars(s, false, true, false);
  if (View.Ascii && Code > 126 && Code <= 255) WSubstituteCodePageChars(s, false, static_cast<int>(View.CodePage));
  return s;
}

std::wstring CharacterStatusText(int Code, const TCharacterView& View) {
  switch (Code) {
    case kBreakCR: return L" \u00A4 (CR)";
    case kBreakLF: return L" \u00AC (LF)";
    case kBreakCRLF: return L" \u00B6 (CRLF)";
    default: break;
  }
  if (Code < 0) return std::wstring();
  return L" " + CharacterDisplayForm(static_cast<uint32_t>(Code), View) + L" ($" + IntToHex(Code, 1) + L"=" +
         std::to_wstring(Code) + L")";
}

std::wstring PositionStatusText(int Line, int Column, int Code, const TCharacterView& View) {
  return L"Ln " + std::to_wstring(Line) + L", Col " + std::to_wstring(Column) + CharacterStatusText(Code, View);
}

std::wstring EncodingStatusText(int CodePage, bool Bom, const std::wstring& WithoutBomText, TEncodingEntry& Entry) {
  std::wstring name = CharsetMap::CodePageToCharsetName(CodePage);
  const auto unicode = [&](TEncodingEntry with, TEncodingEntry without) {
    Entry = Bom ? with : without;
    if (!Bom) name += L" " + WithoutBomText;
  };
  switch (CodePage) {
    case 1200: unicode(TEncodingEntry::emfUTF16, TEncodingEntry::emfUTF16wo); break;
    case 1201: unicode(TEncodingEntry::emfUTF16BE, TEncodingEntry::emfUTF16BEwo); break;
    case 65001: unicode(TEncodingEntry::emfUTF8, TEncodingEntry::emfUTF8wo); break;
    default: Entry = TEncodingEntry::emfAnsi; break;
  }
  return name;
}

// ---- The window's setters ----------------------------------------------------------------------

void TMainForm::SetPanelText(int, const std::wstring&) {}

std::wstring TMainForm::PanelText(int) const { return std::wstring(); }

int TMainForm::MonitorPPI() { return GetMonitor().PixelsPerInch; }

void TMainForm::SetModifiedStatus(bool Modified, bool ReadOnly) {
  std::wstring text;
  if (ReadOnly)
    text = LanguageText(L"Messages", L"016", L"Read only");
  else if (Modified)
    text = LanguageText(L"Messages", L"015", L"Modified");
  SetPanelText(pnState, text);
  StatusBarResize(nullptr);
}

void TMainForm::SetModeStatus() {
  if (TQvMemo* m = CurrentMemo()) {
    SetPanelText(pnInsert, m->GetOverwrite() ? LanguageText(L"Misc", L"127", L"Overwrite")
                                             : LanguageText(L"Misc", L"126", L"Insert"));
    std::wstring mode;
    if (m->GetMultiEditMode())
      mode = LanguageText(L"Misc", L"128", L"Row") + L" (" + std::to_wstring(m->GetMultiCursorCount()) + L")";
    else if (m->GetColumnMode())
      mode = LanguageText(L"Misc", L"129", L"Column");
    else
      mode = LanguageText(L"Misc", L"128", L"Row");
    SetPanelText(pnSelection, mode);
    SetPanelText(pnEmpty, std::wstring());
  }
  StatusBarResize(nullptr);
}

void TMainForm::SetStatusPosition() {
  TQvMemo* m = CurrentMemo();
  if (!m || m->GetClosing()) return;
  const int row = m->GetCurY(), x = m->GetCurX();
  int cx = x, cy = row;
  m->GetUnwrappedPos(cx, cy);
  // The visual column of the caret on its row, plus the characters of the rows wrapped before it.
  const int column = m->FromRealCursorPos(row, x) + (cx - x) + 1;

  TCharacterView view;
  view.HexOrBinary = m->GetHexView() || m->GetBinaryMode();
  view.Binary = m->GetBinaryMode();
  view.HexTextAsAscii = m->GetHexTextAsAscii();
  view.Ascii = m->GetIsASCII();
  view.CodePage = m->GetLines()->GetCodePage();
  int code = m->CharValueAtCursor();
  // A character beyond U+FFFF is one code, not its two halves.
  if (code >= 0 && IsHighSurrogate(static_cast<wchar_t>(code)) && x + 2 <= m->WLineLength(row)) {
    const wchar_t low = m->WCharAt(row, x + 2);
    if (IsLowSurrogate(low)) code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  SetPanelText(pnPosition, PositionStatusText(cy + 1, column, code, view));
  StatusBarResize(nullptr);
}

void TMainForm::SetEncodingStatus(int CodePage) {
  int cp = CodePage;
  bool bom = true;
  if (cp == 0) cp = SettingsIni ? SettingsIni->ReadInteger(L"EditorMisc", L"DefaultOpenEncoding", GetACP()) : GetACP();
  if (TQvMemo* m = CurrentMemo()) {
    cp = static_cast<int>(m->GetLines()->GetCodePage());
    bom = m->GetUseBOM();
  }
  TEncodingEntry entry = TEncodingEntry::emfAnsi;
  SetPanelText(pnEncoding, EncodingStatusText(cp, bom, LanguageText(L"Misc", L"123"), entry));
}

void TMainForm::StatusBarResize(TObject*) {}

void TMainForm::StatusBarClickAt(int) {}

void TMainForm::StatusBarMouseEnterAt(int) {}
