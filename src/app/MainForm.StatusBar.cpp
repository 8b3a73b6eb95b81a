// The status bar of the main window: what each panel says and who refreshes it.
#include <cstdlib>

#include "app/Language.h"
#include "app/MainForm.h"
#include "app/ShellGlobals.h"
#include "app/StatusPanelTexts.h"
#include "common/CharsetMap.h"
#include "common/QvUniUtils.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Menus.h"
#include "app/SettingsFolder.h"
#include "platform/SysUtils.h"

namespace {

// One width for each TPanel value, in the same order. Only the first lasts: StatusBarResize
// measures the other panels by their texts.
constexpr int kDesignWidths[] = {2, 120, 100, 120, 100, 100, 250, 50};

// The values are panel indices in the order CreateStatusBar adds them. MainForm.Syntax.cpp sets
// the document type by the bare number 1, so a change of order must reach there too.
enum TPanel { pnSpacer, pnDocument, pnState, pnEmpty, pnInsert, pnSelection, pnPosition, pnEncoding };

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// ---- Panel texts -----------------------------------------------------------------------------

std::wstring CharacterDisplayForm(uint32_t Code, const TCharacterView& View) {
  if (Code > 0xFFFF) {
    // Builds the surrogate pair: for 0x1F600 v is 0xF600, whose upper part 0x3D gives D83D and
    // whose lower ten bits 0x200 give DE00.
    const uint32_t v = Code - 0x10000;
    return std::wstring{static_cast<wchar_t>(0xD800 + (v >> 10)), static_cast<wchar_t>(0xDC00 + (v & 0x3FF))};
  }
  std::wstring s(1, static_cast<wchar_t>(Code));
  // The hex and binary views have substitutes of their own, so the rules below for control
  // characters and code pages are left out for them.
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
  // The break codes were taken by the switch, so this meets the remaining negative codes, which
  // leave nothing after the column.
  if (Code < 0) return std::wstring();
  // Code 65 in a plain text view gives a blank followed by A ($41=65).
  return L" " + CharacterDisplayForm(static_cast<uint32_t>(Code), View) + L" ($" + IntToHex(Code, 1) + L"=" +
         std::to_wstring(Code) + L")";
}

std::wstring PositionStatusText(int Line, int Column, int Code, const TCharacterView& View) {
  return L"Ln " + std::to_wstring(Line) + L", Col " + std::to_wstring(Column) + CharacterStatusText(Code, View);
}

std::wstring EncodingStatusText(int CodePage, bool Bom, const std::wstring& WithoutBomText, TEncodingEntry& Entry) {
  std::wstring name = CharsetMap::CodePageToCharsetName(CodePage);
  // Only the three Unicode code pages look at the mark: 65001 without one adds WithoutBomText to
  // the name and picks emfUTF8wo, while any other code page is emfAnsi whatever Bom says.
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

// ---- The bar ---------------------------------------------------------------------------------

void TMainForm::CreateStatusBar() {
  StatusBar = new TStatusBar(this);
  StatusBar->SetName(L"StatusBar");
  StatusBar->SetParent(this);
  for (int width : kDesignWidths) {
    TStatusPanel* panel = StatusBar->AddPanel();
    panel->SetWidth(width);
    panel->SetStyle(TStatusPanelStyle::psOwnerDraw);
  }
  StatusBar->SetOnDrawPanel(
      [this](TStatusBar* Bar, TStatusPanel* Panel, const RECT& Rect) { StatusBarDrawPanel(Bar, Panel, Rect); });
  StatusBar->SetOnResize([this](TObject* Sender) { StatusBarResize(Sender); });
  // The click comes without a position, so the pointer's place is asked for and turned into the
  // bar's own coordinates.
  StatusBar->SetOnClick([this](TObject*) { StatusBarClickAt(StatusBar->ScreenToClient(Input().GetCursorPos()).x); });
  StatusBar->SetOnMouseEnter(
      [this](TObject*) { StatusBarMouseEnterAt(StatusBar->ScreenToClient(Input().GetCursorPos()).x); });
}

void TMainForm::SetPanelText(int Index, const std::wstring& Text) {
  if (StatusBar && Index < StatusBar->GetPanelCount()) StatusBar->GetPanel(Index)->SetText(Text);
}

std::wstring TMainForm::PanelText(int Index) const {
  return StatusBar && Index < StatusBar->GetPanelCount() ? StatusBar->GetPanel(Index)->GetText() : std::wstring();
}

// The DPI the window was last told of (by its monitor's change), not asked anew each time.
int TMainForm::MonitorPPI() { return GetCurrentPPI(); }

void TMainForm::StatusBarResize(TObject*) {
  // Texts are measured on the bar's own window; the bar sizes its panels when it gets one.
  if (!StatusBar || !StatusBar->HandleAllocated() || StatusBar->GetPanelCount() < 2) return;
  TCanvas& canvas = StatusBar->Canvas();
  canvas.Font().Assign(StatusBar->Font());
  // The padding is 50 pixels at 96 DPI, thus 75 at 144 DPI. It is also the whole width of a panel
  // without text.
  const int pad = static_cast<int>(Round(MonitorPPI() / 96.0 * 50));
  int sum = 0;
  for (int i = 1; i < StatusBar->GetPanelCount(); ++i) {
    TStatusPanel* panel = StatusBar->GetPanel(i);
    panel->SetWidth(canvas.TextWidth(panel->GetText()) + pad);
    sum += panel->GetWidth();
  }
  const int width = GetClientWidth();
  if (sum < width) {
    TStatusPanel* first = StatusBar->GetPanel(pnDocument);
    // The document panel takes up the slack but keeps one pad free at the right. With a width of
    // 1000, a sum of 700 and a pad of 50 it grows by 250; with a sum of 980 it shrinks by 30.
    first->SetWidth(first->GetWidth() + width - sum - pad);
  }
}

void TMainForm::StatusBarDrawPanel(TStatusBar* Bar, TStatusPanel* Panel, const RECT& Rect) {
  const int index = Panel->GetIndex();
  if (index == pnSpacer || index == pnEmpty) return;
  TCanvas& c = Bar->Canvas();
  TColor text = clWindowText;
  TColor back = Bar->GetColor();
  if (TQvMemo* m = CurrentMemo()) {
    // Multi-edit is asked before column mode, in the same order as in SetModeStatus, so colour and
    // text of the panel agree when both are on.
    if (index == pnInsert && m->GetOverwrite()) {
      text = clWhite;
      back = RGBColor(30, 70, 120);
    } else if (index == pnSelection && m->GetMultiEditMode()) {
      text = clWhite;
      back = RGBColor(80, 20, 120);
    } else if (index == pnSelection && m->GetColumnMode()) {
      text = clWhite;
      back = RGBColor(30, 120, 40);
    }
  }
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(back);
  c.FillRect(Rect);
  c.Font().SetColor(text);
  // The style is reset before the caption is measured, since the extent depends on the font.
  c.Font().SetStyle(0);
  const std::wstring& caption = Panel->GetText();
  const SIZE extent = c.TextExtent(caption);
  // The position text never hides behind its neighbour: the panel grows to hold it.
  if (index == pnPosition && extent.cx > Rect.right - Rect.left) Panel->SetWidth(extent.cx + 6);
  c.Brush().SetStyle(TBrushStyle::bsClear);
  c.TextOut(Rect.left + 2, Rect.top + (Rect.bottom - Rect.top - extent.cy) / 2, caption);
}

void TMainForm::StatusBarClickAt(int X) {
  if (!StatusBar || StatusBar->GetSimplePanel() || StatusBar->GetPanelCount() == 0) return;
  const int count = StatusBar->GetPanelCount();
  int right = 0, index = -1;
  for (int i = 0; i < count; ++i) {
    // The last panel reaches to 20 pixels before the bar's right edge whatever its own width. A
    // click beyond that finds no panel and index stays -1.
    right = i == count - 1 ? StatusBar->GetClientWidth() - 20 : right + StatusBar->GetPanel(i)->GetWidth();
    // With widths 2, 120 and 100 the right edges are 2, 122 and 222, so X = 130 is the third
    // panel, index 2.
    if (right > X) {
      index = i;
      break;
    }
  }
  TQvMemo* m = CurrentMemo();
  if (!m) return;
  if (index == pnInsert) {
    m->SetOverwrite(!m->GetOverwrite());
    SetModeStatus();
  } else if (index == pnSelection) {
    const bool column = !m->GetColumnMode();
    // Blocks live on unwrapped rows: word wrap goes off first, as for an Alt drag.
    if (column && m->GetWordWrap()) m->SetWordWrap(false);
    m->SetColumnMode(column);
    SetModeStatus();
  }
  StatusBar->Invalidate();
}

std::wstring TMainForm::GetUnicodeDescription(const std::wstring& Code) {
  const std::wstring file = GetSettingsFolder() + L"\\Data\\UnicodeData.ini";
  wchar_t buffer[1024] = {};
  // A code without an entry, or a missing file, gives an empty text; a description longer than
  // 1023 characters is cut to fit the buffer.
  GetPrivateProfileStringW(L"Descriptions", Code.c_str(), L"", buffer, 1024, file.c_str());
  return buffer;
}

void TMainForm::StatusBarMouseEnterAt(int X) {
  TQvMemo* m = CurrentMemo();
  if (!StatusBar || !m || StatusBar->GetPanelCount() <= pnPosition) return;
  int left = 0;
  for (int i = 0; i < pnPosition; ++i) left += StatusBar->GetPanel(i)->GetWidth();
  // Off the position panel the old hint must go, or it would show for the wrong panel.
  if (X < left || X > left + StatusBar->GetPanel(pnPosition)->GetWidth()) {
    StatusBar->SetHint(std::wstring());
    StatusBar->SetShowHint(false);
    return;
  }
  const TCharacterView view = CharacterViewOf(*m);
  const int code = CodeAtCaret(*m);
  std::wstring hint;
  switch (code) {
    case kBreakCRLF: hint = GetUnicodeDescription(L"000D") + L" + " + GetUnicodeDescription(L"000A"); break;
    case kBreakCR: hint = GetUnicodeDescription(L"000D"); break;
    case kBreakLF: hint = GetUnicodeDescription(L"000A"); break;
    default:
      // The keys have at least four digits: 0x41 is looked up as 0041, 0x1F600 as 1F600. Codes
      // below zero other than the breaks get no description.
      if (code >= 0) hint = GetUnicodeDescription(IntToHex(code, code > 0xFFFF ? 5 : 4));
      break;
  }
  std::wstring character = CharacterStatusText(code, view);
  if (!character.empty()) character.erase(0, 1);  // the blank that follows the position
  hint += L"\r" + character + L"\r\r";
  int line = 0, column = 0;
  CaretLineAndColumn(*m, line, column);
  hint += LanguageText(L"Macro", L"018", L"Line:") + L" " + std::to_wstring(line) + L"\r";
  hint += LanguageText(L"Macro", L"017", L"Column:") + L" " + std::to_wstring(column);
  if (m->CanCopy()) {
    // Both end rows count, so a selection from row 10 to row 12 has three. Within a single row
    // only the characters are shown.
    const int rows = std::abs(m->GetSelEndY() - m->GetSelStartY()) + 1;
    const std::wstring chars = LanguageText(L"Hints", L"323", L"Chars:") + L" " + std::to_wstring(m->GetSelLength());
    hint += L"\r\r" + LanguageText(L"Options Elements", L"003", L"Selection") + L"\r";
    hint += rows < 2 ? chars : LanguageText(L"Hints", L"324", L"Lines:") + L" " + std::to_wstring(rows) + L"\r" + chars;
  } else {
    // SelStart counts from 0, the hint from 1.
    hint += L"\r" + LanguageText(L"Hints", L"420", L"Char position:") + L" " + std::to_wstring(m->GetSelStart() + 1);
  }
  if (!FReplaceResultString.empty()) hint += L"\r\r" + FReplaceResultString;
  StatusBar->SetHint(hint);
  StatusBar->SetShowHint(true);
}

// ---- The window's setters ----------------------------------------------------------------------

void TMainForm::SetModifiedStatus(bool Modified, bool ReadOnly) {
  std::wstring text;
  // Read only wins over modified; with neither, the panel is emptied.
  if (ReadOnly)
    text = LanguageText(L"Messages", L"016", L"Read only");
  else if (Modified)
    text = LanguageText(L"Messages", L"015", L"Modified");
  SetPanelText(pnState, text);
  StatusBarResize(nullptr);
}

void TMainForm::SetModeStatus() {
  // Without a document the old texts stay and only the widths are renewed. Three cursors in
  // multi-edit mode read as the Row text followed by (3).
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

TCharacterView TMainForm::CharacterViewOf(TQvMemo& Memo) {
  TCharacterView view;
  // Binary mode counts as HexOrBinary too; the Binary flag then lets CharacterDisplayForm tell the
  // two views apart.
  view.HexOrBinary = Memo.GetHexView() || Memo.GetBinaryMode();
  view.Binary = Memo.GetBinaryMode();
  view.HexTextAsAscii = Memo.GetHexTextAsAscii();
  view.Ascii = Memo.GetIsASCII();
  view.CodePage = Memo.GetLines()->GetCodePage();
  return view;
}

int TMainForm::CodeAtCaret(TQvMemo& Memo) {
  int row = Memo.GetCurY(), x = Memo.GetCurX();
  int code = Memo.CharValueAtCursor();
  // A row that the next one continues (a long line the store cut, a wrapped row) has no line
  // end: at its end the caret stands before the next row's first character.
  TQvMemoStrings* lines = Memo.GetLines();
  if (code < 0 && lines && row >= 0 && row + 1 < lines->GetCount() && x >= Memo.WLineLength(row) &&
      lines->IsLineWrapped(row + 1)) {
    // Row and x move along with the code, so that the surrogate test below looks at the row the
    // character really stands on.
    ++row;
    x = 0;
    code = Memo.WLineLength(row) > 0 ? static_cast<uint16_t>(Memo.WCharAt(row, 1)) : kNoCharacter;
  }
  // A character beyond U+FFFF is one code, not its two halves.
  if (code >= 0 && IsHighSurrogate(static_cast<wchar_t>(code)) && x + 2 <= Memo.WLineLength(row)) {
    // WCharAt counts from 1 and x from 0: the high half is at x + 1, its partner at x + 2.
    const wchar_t low = Memo.WCharAt(row, x + 2);
    // The reverse of CharacterDisplayForm: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    // A high half without a partner keeps its own value.
    if (IsLowSurrogate(low)) code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  return code;
}

void TMainForm::CaretLineAndColumn(TQvMemo& Memo, int& Line, int& Column) {
  const int row = Memo.GetCurY(), x = Memo.GetCurX();
  int cx = x, cy = row;
  Memo.GetUnwrappedPos(cx, cy);
  // The visual column of the caret on its row, plus the characters of the rows wrapped before it.
  Line = cy + 1;
  // Five characters into the second row of a line whose first row holds 80, cx is 85; if the
  // visual column is 5 as well, the result is 5 + 80 + 1 = 86.
  Column = Memo.FromRealCursorPos(row, x) + (cx - x) + 1;
}

std::wstring TMainForm::StatusPositionText(TQvMemo& Memo) {
  int line = 0, column = 0;
  CaretLineAndColumn(Memo, line, column);
  return PositionStatusText(line, column, CodeAtCaret(Memo), CharacterViewOf(Memo));
}

void TMainForm::SetStatusPosition() {
  TQvMemo* m = CurrentMemo();
  if (!m || m->GetClosing()) return;
  SetPanelText(pnPosition, StatusPositionText(*m));
  StatusBarResize(nullptr);
}

void TMainForm::RefreshStatusPosition() {
  TQvMemo* m = CurrentMemo();
  if (!m || m->GetClosing() || !StatusBar || StatusBar->GetPanelCount() <= pnPosition) return;
  const std::wstring text = StatusPositionText(*m);
  // An unchanged text ends the refresh here, which spares measuring the panels anew.
  if (text == PanelText(pnPosition)) return;
  SetPanelText(pnPosition, text);
  StatusBarResize(nullptr);
}

namespace {

// The document still holds bytes that are not UTF-8 in the code page its read took without
// detecting it.
bool ReadWithoutDetection(TQvMemo& Memo) {
  const TQvMemoStrings* lines = Memo.GetLines();
  // Zero stands for no such code page. Once the document's code page differs from the one taken at
  // the read, the answer is no.
  return !Memo.GetBinaryMode() && lines->GetUndetectedCodePage() != 0 &&
         lines->GetUndetectedCodePage() == lines->GetCodePage();
}

}  // namespace

void TMainForm::SetEncodingStatus(int CodePage) {
  int cp = CodePage;
  bool bom = true;
  bool undetected = false;
  // CodePage and this default count only without a document: an open one replaces the code page
  // and the BOM flag with its own.
  if (cp == 0) cp = SettingsIni ? SettingsIni->ReadInteger(L"EditorMisc", L"DefaultOpenEncoding", GetACP()) : GetACP();
  if (TQvMemo* m = CurrentMemo()) {
    cp = static_cast<int>(m->GetLines()->GetCodePage());
    bom = m->GetUseBOM();
    undetected = ReadWithoutDetection(*m);
  }
  // RefreshEncodingStatus compares the document with these three, so they must be stored with each
  // change of the panel.
  FShownCodePage = static_cast<uint32_t>(cp);
  FShownBOM = bom;
  FShownUndetected = undetected;
  TEncodingEntry entry = TEncodingEntry::emfAnsi;
  std::wstring text = EncodingStatusText(cp, bom, LanguageText(L"Misc", L"123"), entry);
  // Its characters may not be the file's: Format > Encoding > Reload with encoding reads it again.
  if (undetected) text += L" " + LanguageText(L"Misc", L"541", L"(not detected)");
  SetPanelText(pnEncoding, text);
  // The Encoding menu's radio group checks the same entry.
  if (TMenuItem* item = emfEncodingItems[static_cast<int>(entry)]) item->SetChecked(true);
  // The panels take their widths from their texts: a longer name must not be cut off.
  StatusBarResize(nullptr);
}

void TMainForm::RefreshEncodingStatus() {
  TQvMemo* m = CurrentMemo();
  if (!m || m->GetClosing() || !m->GetLines()) return;
  if (m->GetLines()->GetCodePage() != FShownCodePage || m->GetUseBOM() != FShownBOM ||
      ReadWithoutDetection(*m) != FShownUndetected)
    SetEncodingStatus(0);
}

// Fills the panels that the setters above serve, each of which also renews the widths. The
// document type in pnDocument is not among them.
void TMainForm::ShowDocumentStatus() {
  TQvMemo* m = CurrentMemo();
  if (!m || m->GetClosing()) return;
  SetModifiedStatus(m->GetModified(), m->GetReadOnly());
  SetModeStatus();
  SetStatusPosition();
  SetEncodingStatus(0);
}
