// Which highlighter a document shows: chosen by the file's extension when a document is opened
// (or by hand), loaded from its syntax file by the window's one loader, and coloured with the
// colour theme's defaults. An unknown extension is offered the highlighter of the syntax list
// that takes it, once per tab.
#include <algorithm>

#include "app/Language.h"
#include "app/MainForm.h"
#include "app/ShellGlobals.h"
#include "app/SettingsFolder.h"
#include "app/ShellUtils.h"
#include "common/QvIniFiles.h"
#include "memo/QvMemo.h"
#include "memo/QvSyntax.h"
#include "memo/QvSyntaxTypes.h"
#include "platform/ComCtrls.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

namespace {

const wchar_t kEditorMisc[] = L"EditorMisc";
// The transparent selection's tint of the default colour theme ("Windows").
constexpr TColor kDefaultThemeTransparentSelection = 0xBCF5CB;

std::wstring SyntaxFolder() { return GetSettingsFolder() + L"\\Syntax\\"; }
std::wstring UserSyntaxFolder() { return SyntaxFolder() + L"User defined\\"; }

// A file of the user's syntax folder wins over the shipped one of the same name.
std::wstring SyntaxPath(const std::wstring& File) {
  const std::wstring user = UserSyntaxFolder() + File;
  return FileExists(user) ? user : SyntaxFolder() + File;
}

// A document over the large-file limit stays plain text; a missing file counts as small.
bool IsLargeDocument(const std::wstring& Path) {
  if (!SettingsIni->ReadBool(kEditorMisc, L"LargeFileLimit", false)) return false;
  const int64_t limit = static_cast<int64_t>(SettingsIni->ReadInteger(kEditorMisc, L"LargeFileLimitValue", 300)) * 1048576;
  return GetFileSizeByName(Path) > limit;
}

// The extension a document's highlighter is looked up by: a file named "makefile" without one
// takes ".makefile".
std::wstring LookupExtension(const std::wstring& Ext, const std::wstring& Path) {
  if (Ext.empty() && LowerCase(ExtractFileName(Path)) == L"makefile") return L".makefile";
  return Ext;
}

std::wstring JoinBars(const std::vector<std::wstring>& Parts) {
  std::wstring text;
  for (size_t i = 0; i < Parts.size(); ++i) text += (i ? L"|" : L"") + Parts[i];
  return text;
}

// ---- Theme defaults ----------------------------------------------------------------------------

// The default colour of keyword group, tag or block number i (from 1).
TColor GroupColour(int i) {
  static const TColor colours[] = {0xFF0000, 0x3366FF, 0xFF6600, 0x993300, 0x008000,
                                   0x800080, 0xFF00FF, 0x808080, 0x333399, 0xFF6600};
  return i >= 1 && i <= 10 ? colours[i - 1] : static_cast<TColor>(0xFF6600);
}

void SetCharStyle(TCharStyle& Style, TColor Text, TColor Back) {
  Style.SetTextColor(Text);
  Style.SetBkColor(Back);
  Style.SetStyle(0);
}

}  // namespace

// =================================================================================================
// Name lookups

std::wstring TMainForm::GetSyntaxForExt(const std::wstring& Ext) {
  if (Ext.empty()) return SettingsIni->ReadString(kEditorMisc, L"BlankHighlighter", L"");
  const std::wstring name = SettingsIni->ReadString(L"FileExt", Ext, L"");
  if (Ext == L".syx" && name == L"SynFile") return std::wstring();
  return name;
}

std::wstring TMainForm::SyntaxFromCaption(const std::wstring& Caption) {
  if (Caption == LanguageText(L"Templates", L"0001", L"Text file") || Caption == LanguageText(L"Options Plain", L"001", L"\x01"))
    return L"PlainText";
  if (Caption == LanguageText(L"Templates", L"0002", L"ASCII") || Caption == LanguageText(L"Options Ascii", L"001", L"\x01"))
    return L"Terminal";
  return Caption;
}

// =================================================================================================
// Loading

bool TMainForm::CheckForSyntaxRedirect(std::wstring& Path, std::wstring& ScriptSyntax) {
  if (!FileExists(Path)) return false;
  std::wstring line;
  try {
    const std::vector<uint8_t> bytes = IniFileSupport::ReadFileBytes(Path);
    std::wstring text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
    line = Trim(text.substr(0, text.find_first_of(L"\r\n")));
  } catch (const std::exception&) {
    return false;  // an unreadable file is no redirect; the load reports it
  }
  if (line.size() > 1 && line[0] == 0xFEFF) line = Trim(line.substr(1));
  if (line.size() <= 3 || line.compare(0, 3, L";{$") != 0) return false;
  const size_t semi = line.find(L';', 3);
  if (semi == std::wstring::npos) return false;
  const size_t bar = line.find(L'|', semi + 1);
  const size_t brace = line.find(L'}', semi + 1);
  std::wstring file;
  if (bar != std::wstring::npos) {
    file = line.substr(semi + 1, bar - semi - 1);
    const size_t end = line.find(L'}', bar + 1);
    ScriptSyntax = line.substr(bar + 1, (end == std::wstring::npos ? line.size() : end) - bar - 1);
  } else if (brace != std::wstring::npos) {
    file = line.substr(semi + 1, brace - semi - 1);
  } else {
    return false;
  }
  if (file.empty()) return false;
  Path = SyntaxPath(file);
  return true;
}

void TMainForm::LoadSyntax(TQvMemo& Memo, const std::wstring& Name, std::wstring& LoadedName) {
  LoadedName = Name;
  std::wstring file = Name.empty() ? std::wstring() : SettingsIni->ReadString(Name, L"File", L"");
  if (file.empty() && Name == L"Text file") file = L"PlainText";
  if (file.empty()) return;
  if (Name == L"PlainText" && !SettingsIni->ReadBool(L"Text", L"TextHighlightEnabled", false)) return;
  // A name that leaves the syntax folders is no syntax file.
  if (file.find(L"..") != std::wstring::npos || file.find(L':') != std::wstring::npos || file[0] == L'\\' ||
      file[0] == L'/')
    return;
  std::wstring path = SyntaxPath(file);
  try {
    std::wstring scriptSyntax;
    if (Memo.GetHtmlMultiSyntax()) CheckForSyntaxRedirect(path, scriptSyntax);
    if (scriptSyntax.empty()) scriptSyntax = Memo.GetASPLanguage();
    FSyntax->LoadStyleFromFile(&Memo, path, Name, SettingsIni->ReadInteger(kEditorMisc, L"ASPLang", 1), scriptSyntax);
    LoadedName = Name;
  } catch (const std::exception&) {
    Prompt(L"", LanguageText(L"Messages", L"013", L"Could not open the syntax definition file!"), mbOK,
           TMsgDlgType::mtError);
  }
  SettingsIni->WriteInteger(Name, L"Keys", FSyntax->KeyWords.GetCount());
  SettingsIni->WriteInteger(Name, L"Tags", FSyntax->Tags.GetCount());
  SettingsIni->WriteInteger(Name, L"Blocks", FSyntax->Blocks.GetCount());
}

void TMainForm::FindSyntax(TQvMemo& Memo, const std::wstring& Ext, std::wstring& Name, std::wstring& LoadedName) {
  Name = GetSyntaxForExt(LookupExtension(Ext, Memo.GetFilePath()));
  LoadSyntax(Memo, Name, LoadedName);
}

// =================================================================================================
// Colours

void TMainForm::LoadThemeColors(const std::wstring& SyntaxName, TQvCustomMemoStyles& Styles, TQvMemo* Memo) {
  // Until colour themes are read, every element takes its theme's default.
  Styles.SetSyntaxName(SyntaxName);
  const TColor back = clWindow;
  Styles.SetBkColor(back);
  Styles.SetSelColor(clHighlightText);
  Styles.SetSelBkColor(clHighlight);
  if (Memo) {
    Memo->SetBkColor(back);
    Memo->SetSelColor(clHighlightText);
    Memo->SetSelBkColor(clHighlight);
    Memo->SetTransparentSelection(true);
    Memo->SetExtendedSelection(true);
    // A transparent selection is drawn in the default theme's own tint, in the styles as well.
    Memo->SetSelBkColor(kDefaultThemeTransparentSelection);
    Styles.SetSelBkColor(kDefaultThemeTransparentSelection);
    Memo->SetBraceHighlightBold(false);
    Memo->SetBraceHighlightUnderline(false);
    Memo->SetBraceHighlightRectangle(false);
  }
  Styles.SetLineHighlightColor(0xF0FBFF);
  Styles.SetLineHighlightBorderColor(0x800000);
  Styles.SetBraceHighlightColor(0xCC6734);
  Styles.SetBraceHighlightTextColor(0xFFFFFF);
  Styles.SetBraceHighlightColorE(0x0000FF);
  Styles.SetBraceHighlightTextColorE(0x000000);
  Styles.SetFoldHighlightColor(back);
  Styles.SetFoldHighlightColor2(back);
  SetCharStyle(Styles.GetFoldMarkStyle(), 0x333333, 0x66CC66);
  Styles.SetHTMLTagHighlightColor1(0xFFB9DC);
  Styles.SetHTMLTagHighlightColor2(0xCCFFCC);
  Styles.SetHTMLTagHighlightColor3(0x0000FF);
  Styles.SetXMLTagHighlightColor1(0xFFCC99);
  Styles.SetXMLTagHighlightColor2(0xCCFFCC);
  Styles.SetXMLTagHighlightColor3(0x0000FF);
  Styles.SetControlCharColor(0x808080);
  Styles.SetControlCharColorBk(back);
  Styles.SetControlCharFollowSyntax(
      SettingsIni->ReadBool(SyntaxName, L"ControlCharFollowSyntax",
                            SettingsIni->ReadBool(L"Default", L"ControlCharFollowSyntax", true)));
  Styles.SetSyncEditBkColor(0xFFFCE0);
  Styles.SetSyncEditColor(0x800000);
  Styles.SetTagColor(0xFF0000);
  Styles.SetTagColorBk(back);
  Styles.SetTagStyle(0);
  SetCharStyle(Styles.GetCharStyle(), 0x0000FF, back);
  SetCharStyle(Styles.GetStringStyle(), 0x800080, back);
  SetCharStyle(Styles.GetSymbolsStyle(), 0x808080, back);
  SetCharStyle(Styles.GetCommentStyle(), 0x008000, back);
  SetCharStyle(Styles.GetLineCommentStyle(), 0x008000, back);
  SetCharStyle(Styles.GetNumberStyle(), 0xFF00FF, back);
  SetCharStyle(Styles.GetHexNumberStyle(), 0x800000, back);
  if (Memo) Memo->SetMultiColorBraces(true);
  if (!Styles.GetSymbolWordsA().empty()) SetCharStyle(Styles.GetSymbolWordsAStyle(), 0x808080, back);
  if (!Styles.GetSymbolWordsB().empty()) SetCharStyle(Styles.GetSymbolWordsBStyle(), 0x808080, back);
  if (!Styles.GetSymbolWordsC().empty()) SetCharStyle(Styles.GetSymbolWordsCStyle(), 0x808080, back);
  Styles.SetTextColor(0x000000);
  Styles.SetTextColorBK(0xFFFFFF);
  Styles.SetTextStyle(0);
  SetCharStyle(Styles.GetAttributeName(), 0x0000FF, back);
  SetCharStyle(Styles.GetAttributeValue(), 0xFF0000, back);
  int i = 0;
  for (auto& group : Styles.GetKeyWords()) {
    ++i;
    group->Color = GroupColour(i);
    group->ColorBk = back;
    group->Style = 0;
  }
  // Tags count on after the keyword groups; their default colours start again at the first.
  int j = 0;
  for (auto& tag : Styles.GetTags()) {
    ++j;
    tag->Color = GroupColour(j);
    tag->ColorBk = back;
    tag->Style = 0;
  }
  i = 0;
  for (auto& block : Styles.GetBlocks()) {
    ++i;
    block->Color = GroupColour(i);
    block->ColorBk = back;
    block->Style = 0;
  }
  if (!Memo) return;
  // The editor's own parts: gutter, margins, change marks and the caret row.
  Memo->SetGutterColor(back);
  Memo->SetGutterColorTo(clNone);
  Memo->SetGutterTextColor(0x000000);
  Memo->SetNodeIndex(0);
  Memo->SetMarginLineColor(0xC0C0C0);
  Memo->SetMarginLine(mDotted);
  Memo->SetLineChangedColor(0x00FFFF);
  Memo->SetLineChangedSavedColor(0x00FF00);
  Memo->SetBookmarkColor(0xFFDCC8);
  Memo->SetRightMarginColor(0xC0C0C0);
  Memo->SetRightMarginLine(mDotted);
  Memo->SetCursorLineColor(BlendColors(back, 0xA4A0A0, 80));
  Memo->SetCursorLineType(mDotted);
}

void TMainForm::ApplySyntaxTheme(const std::wstring& LoadedName, TQvMemo& Memo) {
  if (TQvCustomMemoStyles* styles = Memo.GetSyntaxStyles()) LoadThemeColors(LoadedName, *styles, &Memo);
  // The worker's own copy and the embedded languages take the same colours.
  if (TQvCustomMemoStyles* styles = Memo.GetSyntaxStylesThread(); styles && styles != Memo.GetSyntaxStyles())
    LoadThemeColors(LoadedName, *styles);
  for (TQvCustomMemoStyles* sub : {Memo.GetHtmlStyleASP(), Memo.GetHtmlStylePHP(), Memo.GetHtmlStyleJS(),
                                   Memo.GetHtmlStyleVB(), Memo.GetHtmlStyleCSS(), Memo.GetHtmlStyleCF(),
                                   Memo.GetHtmlStyleSVG(), Memo.GetHtmlStyleHyperscript()})
    if (sub) LoadThemeColors(sub->GetSyntaxName(), *sub);
}

// Styles, fonts and tabs for the highlighter now loaded (or for none), then a new measure.
void TMainForm::ApplyHighlighter(TQvMemo& Memo, const std::wstring& LoadedName, bool Plain) {
  if (!Plain) ApplySyntaxTheme(LoadedName, Memo);
  SetFontAndTabs(&Memo, false);
  Memo.SetLetRefresh(false);
  Memo.FontChanged();
}

// =================================================================================================
// Choosing

void TMainForm::SetSyntaxForFile(const std::wstring& Ext, TQvMemo& Memo, bool UpdateMenu, std::wstring& FileTypeText) {
  (void)UpdateMenu;  // the check mark follows once the window has its highlighter menu
  if (Memo.GetManualHighlighter()) return;
  const std::wstring blank = SettingsIni->ReadString(kEditorMisc, L"BlankHighlighter", L"");
  if (Memo.GetSyntaxStyles()) Memo.FreeSyntaxStyles();
  if (FOpenAs == oaASCII || Ext == L".nfo" || Ext == L".diz" || (Ext.empty() && blank == L"1")) {
    Memo.SetUrlAware(true);
    ApplyHighlighter(Memo, L"", true);
    FileTypeText = LanguageText(L"Templates", L"0002", L"ASCII");
    Memo.SetSyntaxType(L"Terminal");
    return;
  }
  const bool large = IsLargeDocument(Memo.GetFilePath());
  Memo.SetHtmlMultiSyntax(SettingsIni->ReadBool(kEditorMisc, L"HtmlMultiSyntax", true));
  Memo.SetAllowSyntaxInStrings(SettingsIni->ReadBool(kEditorMisc, L"AllowSyntaxInStrings", false));
  std::wstring name, loadedName;
  if (!large) {
    FindSyntax(Memo, Ext, name, loadedName);
    FileTypeText = loadedName;
  }
  if (!FileTypeText.empty() && FileTypeText != L"0" && !large && Memo.GetSyntaxStyles() &&
      (name != L"PlainText" || SettingsIni->ReadBool(L"Text", L"TextHighlightEnabled", false))) {
    ApplyHighlighter(Memo, loadedName, false);
    Memo.SetSyntaxType(name);
  } else {
    if (Memo.GetSyntaxStyles()) Memo.FreeSyntaxStyles();
    Memo.SetUrlAware(true);
    ApplyHighlighter(Memo, L"", true);
    FileTypeText = LanguageText(L"Templates", L"0001", L"Text file");
    Memo.SetSyntaxType(L"PlainText");
  }
  if (!Ext.empty()) FileTypeText = SettingsIni->ReadString(L"FileExt", Ext, L"");
  if (FileTypeText.empty()) FileTypeText = LanguageText(L"Templates", L"0001", L"Text file");
}

void TMainForm::ChangeSyntax(TQvMemo& Memo, const std::wstring& Caption) {
  // A shown document goes on painting afterwards; one being built waits for its open to end.
  const bool refreshing = Memo.GetLetRefresh();
  Memo.FreeSyntaxStyles();
  Memo.SetIsASCII(false);
  const std::wstring oldType = Memo.GetSyntaxType();
  const std::wstring name = SyntaxFromCaption(Caption);
  const std::wstring ext = LowerCase(ExtractFileExt(Memo.GetFilePath()));
  Memo.SetHtmlMultiSyntax(SettingsIni->ReadBool(kEditorMisc, L"HtmlMultiSyntax", true));
  Memo.SetAllowSyntaxInStrings(SettingsIni->ReadBool(kEditorMisc, L"AllowSyntaxInStrings", false));
  std::wstring chosen, loaded;
  // In the HTML family the extension decides which of its highlighters a page takes.
  if (!ext.empty() && std::wstring(L".shtml .html .xhtml .htm .asp .aspx .php .tpl .csv ").find(ext + L" ") != std::wstring::npos &&
      std::wstring(L"html xhtml asp aspx php ").find(LowerCase(name) + L" ") != std::wstring::npos) {
    FindSyntax(Memo, ext, chosen, loaded);
  } else {
    LoadSyntax(Memo, name, loaded);
    chosen = name;
  }
  if (chosen.empty()) {
    LoadSyntax(Memo, name, loaded);
    chosen = name;
  }
  Memo.SetSyntaxType(chosen);
  ApplyHighlighter(Memo, loaded, Memo.GetSyntaxStyles() == nullptr);
  ApplyColorValueHighlight(Memo);
  if (Memo.GetSyntaxType() != oldType) Memo.CheckForNodes(0);
  Memo.SetLetRefresh(true);
  Memo.LinesChanged(true, false, true);
  Memo.SetLetRefresh(refreshing);
  if (refreshing) Memo.Invalidate();
}

// =================================================================================================
// Offering a highlighter for an unknown extension

void TMainForm::AddHighlighterToSyntaxList(const std::wstring& Name) {
  std::vector<std::wstring> names = BarList(SettingsIni->ReadString(L"Syntaxlist", L"List", L""));
  names.push_back(Name);
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) { return CompareText(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) { return SameText(a, b); }),
              names.end());
  while (!names.empty() && names.front().empty()) names.erase(names.begin());
  SettingsIni->WriteString(L"Syntaxlist", L"List", JoinBars(names));
  SettingsIni->WriteInteger(L"Syntaxlist", L"Count", SettingsIni->ReadInteger(L"Syntaxlist", L"Count", 0) + 1);
  SettingsIni->WriteString(Name, L"File", Name + L".syx");
  SettingsIni->WriteString(Name, L"ThemeColorStyle", L"1");
  SettingsIni->WriteString(Name, L"Theme", L"Theme_Default");
  SettingsIni->WriteString(Name + L" Gutter", L"ThemeColorStyle", L"1");
  SettingsIni->WriteString(Name + L" FontAndTabs", L"ThemeColorStyle", L"1");
}

void TMainForm::AssignExtensionsToHighlighter(const std::wstring& Extensions, const std::wstring& Name) {
  std::vector<std::wstring> exts;
  for (const std::wstring& ext : BarList(Extensions))
    if (!ext.empty()) exts.push_back(ext);
  for (const std::wstring& ext : exts) {
    const std::wstring old = SettingsIni->ReadString(L"FileExt", ext, L"");
    if (!old.empty()) {
      std::vector<std::wstring> list = BarList(SettingsIni->ReadString(old, L"Ext", L""));
      const auto at = std::find(list.begin(), list.end(), ext);
      if (at != list.end()) {
        list.erase(at);
        SettingsIni->WriteString(old, L"Ext", JoinBars(list));
      }
    }
    SettingsIni->WriteString(L"FileExt", ext, Name);
  }
  SettingsIni->WriteString(Name, L"Ext", JoinBars(exts));
}

void TMainForm::ActivateHighlighterForTab(TElTabSheet& Sheet, TQvMemo& Memo) {
  if (Sheet.FActivateHighlighterData == 1 || !SettingsIni->ReadBool(kEditorMisc, L"ActivateHighlighterOnUnknownExt", true)) return;
  Sheet.FActivateHighlighterData = 1;  // offered at most once per tab
  if (Memo.GetSyntaxStyles() || IsLargeDocument(Memo.GetFilePath())) return;
  if (!FSyntaxIni) FSyntaxIni = std::make_unique<TMemIniFileW>(SyntaxFolder() + L"_list.ver", TEncoding::Unicode());
  const std::wstring key = LookupExtension(LowerCase(ExtractFileExt(Memo.GetFilePath())), Memo.GetFilePath()) + L"|";
  if (key == L"|") return;
  TStringList sections;
  FSyntaxIni->ReadSections(sections);
  std::wstring section, extensions;
  for (int i = 0; i < sections.GetCount(); ++i) {
    const std::wstring value = FSyntaxIni->ReadString(sections.Get(i), L"Extensions", L"");
    if (value.find(key) != std::wstring::npos) {
      section = sections.Get(i);
      extensions = value;
      break;
    }
  }
  if (section.empty()) return;
  if (section == L"PlainText" && !SettingsIni->ReadBool(L"Text", L"TextHighlightEnabled", false)) return;
  if (SettingsIni->ReadBool(kEditorMisc, L"PromptToActivateHighlighter", true)) {
    const std::wstring question = LanguageText(L"Messages", L"173", L"Activate the highlighter for this file type?") +
                                  L"\r\n\r\n[" + section + L"]";
    if (Prompt(L"", question, mbYesNo, TMsgDlgType::mtConfirmation) != mrYes) return;
  }
  AddHighlighterToSyntaxList(section);
  AssignExtensionsToHighlighter(extensions, section);
  // No highlighter menu to click yet: the highlighter is applied as the click would.
  ChangeSyntax(Memo, section);
  SetPanelText(1, DocumentTypeText(Memo));
}
