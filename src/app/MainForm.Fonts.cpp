// Fonts and tab options per kind of document. A value comes from the document's own section,
// else from "Default FontAndTabs", else from the base section ("Syntax General" for documents
// with a highlighter, the document's own section for plain text and terminal documents), else
// from the built-in default.
#include "app/MainForm.h"
#include "app/ShellGlobals.h"
#include "app/ShellUtils.h"
#include "memo/editor/QvMemo.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

namespace {

constexpr wchar_t kDefaultSection[] = L"Default FontAndTabs";
constexpr wchar_t kHexGeneral[] = L"Hex General";
constexpr wchar_t kText[] = L"Text";
constexpr wchar_t kTerminal[] = L"Terminal";

// The sections one document reads, most specific first; an empty name is skipped.
struct TFontSections {
  std::wstring Own, Default, Base;

  // The first non-empty value among the sections (Base only when WithBase).
  std::wstring Read(const wchar_t* Key, const std::wstring& BuiltIn, bool WithBase = true) const {
    for (const std::wstring* section : {&Own, &Default, WithBase ? &Base : nullptr}) {
      if (!section || section->empty()) continue;
      std::wstring value = SettingsIni->ReadString(*section, Key, L"");
      if (!value.empty()) return value;
    }
    return BuiltIn;
  }
  int ReadNumber(const wchar_t* Key, int BuiltIn, bool WithBase = true) const {
    return StrToIntDefault(Read(Key, std::to_wstring(BuiltIn), WithBase), BuiltIn);
  }
  bool ReadFlag(const wchar_t* Key, bool BuiltIn, bool WithBase = true) const {
    const std::wstring text = Read(Key, BuiltIn ? L"1" : L"0", WithBase);
    return StrToIntDefault(text, BuiltIn ? 1 : 0) != 0;
  }
};

bool IsTerminalDocument(TQvMemo& Memo) {
  return Memo.GetIsASCII() || IsDosTextExtension(ExtractFileExt(Memo.GetFilePath()));
}

TFontSections SectionsFor(TQvMemo& Memo) {
  const bool terminal = IsTerminalDocument(Memo);
  std::wstring base;
  if (Memo.GetStylesLoaded()) {
    base = Memo.GetSyntaxName() == L"PlainText" ? std::wstring(kText) : Memo.GetSyntaxName();
  } else {
    base = terminal ? kTerminal : kText;
  }
  TFontSections s;
  if (SettingsIni->ReadBool(base + L" FontAndTabs", L"ThemeColorStyle", false))
    s.Own = base + L" FontAndTabs";
  else if (SettingsIni->SectionExists(base))
    s.Own = base;
  else
    s.Own = terminal ? kTerminal : kText;
  s.Default = kDefaultSection;
  s.Base = s.Own == kText || s.Own == kTerminal ? s.Own : std::wstring(L"Syntax General");
  return s;
}

// The editor draws text in cells. A face that is not installed (the default Consolas is missing
// under Wine, for one) is asked for with a fixed pitch, so that the font mapper puts a monospaced
// face in its place rather than a proportional one. An installed face is asked for as it is: with
// a fixed pitch the mapper would pass over a proportional face the user chose on purpose.
TFontPitch EditorFontPitch(const std::wstring& Face) {
  return FontFaceInstalled(Face) ? TFontPitch::fpDefault : TFontPitch::fpFixed;
}

}  // namespace

void TMainForm::SetFontAndTabs(TQvMemo* Editor, bool UseAltFont) {
  if (!Editor || !SettingsIni) return;
  TQvMemo& m = *Editor;
  const std::wstring hexFont = SettingsIni->ReadString(kHexGeneral, L"Font", L"Consolas");
  const int hexSize = SettingsIni->ReadInteger(kHexGeneral, L"FontSize", 10);

  if (m.GetBinaryMode()) {
    m.SetSmartTab(false);
    m.SetTabOptions(false, true);
    m.SetSelectDelimiters(L"");
    m.SetSelectDelimitersAlt(L"");
    m.SetCharSpaceEx(0);
    m.SetTabSize(1);
    m.GetAltFont().SetName(L"Courier New");
    m.GetAltFont().SetSize(hexSize);
    TFont& font = m.GetFont();
    font.SetName(SettingsIni->ReadString(kDefaultSection, L"HexViewFont", hexFont));
    font.SetPitch(EditorFontPitch(font.GetName()));
    font.SetSize(StrToIntDefault(SettingsIni->ReadString(kDefaultSection, L"HexViewFontSize", L""), hexSize));
    m.SetFontHeight(font.GetHeight());
    m.GetPrintFont().SetName(font.GetName());
    m.GetPrintFont().SetSize(font.GetSize());
    return;
  }

  const TFontSections s = SectionsFor(m);
  m.SetSmartTab(s.ReadFlag(L"SmartTab", false));
  const bool asSpaces = s.ReadFlag(L"TabAsSpaces", false);
  m.SetTabOptions(asSpaces, asSpaces ? s.ReadFlag(L"PreserveTabs", true) : true);
  m.SetSelectDelimiters(s.Read(L"SelectDelimiters", L"!\"\u00A4%&/()=?@\u00A3${}[]*;:,.<>|\\-+~'"));
  m.SetSelectDelimitersAlt(s.Read(L"SelectDelimitersAlt", L",{}<>\"'"));
  m.SetCharSpaceEx(s.ReadNumber(L"FontEx", 0));
  m.SetTabSize(s.ReadNumber(L"TabSize", 3));

  const auto applyAltFont = [&] {
    TFont& alt = m.GetAltFont();
    alt.SetName(s.Read(L"AltFont", L"Constantia"));
    alt.SetSize(s.ReadNumber(L"AltFontSize", 10));
    m.SetAltFontHeight(alt.GetHeight());
  };
  const auto applyFont = [&] {
    TFont& font = m.GetFont();
    font.SetName(s.Read(L"Font", L"Consolas"));
    font.SetPitch(EditorFontPitch(font.GetName()));
    font.SetSize(s.ReadNumber(L"FontSize", 10));
    m.SetFontHeight(font.GetHeight());
    m.SetFontIncreaseValue(SettingsIni->ReadInteger(L"EditorMisc", L"EditorFontIncrease", 0));
    m.FontChanged();
  };
  if (UseAltFont) {
    applyFont();
    applyAltFont();
  } else {
    applyAltFont();
    applyFont();
  }

  TFont& print = m.GetPrintFont();
  print.SetName(s.Read(L"PrintFont", L"Courier New", false));
  print.SetSize(s.ReadNumber(L"PrintFontSize", 10, false));
}

void TMainForm::SetFoldOnOpen(TQvMemo* Editor) {
  if (!Editor || !CurrentMemo()) return;
  // Folding everything includes the nested folds: the second switch is only read without it.
  if (SettingsIni->ReadBool(L"EditorMisc", L"Fold1", false))
    Editor->SetOpenAndFoldAll(true);
  else if (SettingsIni->ReadBool(L"EditorMisc", L"Fold2", false))
    Editor->SetOpenAndFoldNested(true);
  Editor->SetAllwaysCloseNestedNodes(SettingsIni->ReadBool(L"EditorMisc", L"Fold3", false));
}
