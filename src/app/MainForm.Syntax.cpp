// Which highlighter a document shows: chosen by the file's extension when a document is opened
// (or by hand), loaded from its syntax file by the window's one loader, and coloured from the
// active colour theme (its profile's section; a highlighter's own keys before the theme-wide
// ones). Plain documents take the theme's "Text" or "Terminal" keys. An unknown extension is
// offered the highlighter of the syntax list that takes it, once per tab.
#include <algorithm>

#include "app/HighlighterList.h"
#include "app/Language.h"
#include "app/MainForm.h"
#include "app/ShellGlobals.h"
#include "app/SettingsFolder.h"
#include "app/ShellUtils.h"
#include "app/ThemeLookup.h"
#include "common/QvIniFiles.h"
#include "memo/editor/QvMemo.h"
#include "memo/syntax/QvSyntax.h"
#include "memo/syntax/QvSyntaxTypes.h"
#include "platform/ComCtrls.h"
#include "platform/Menus.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

namespace {

const wchar_t kEditorMisc[] = L"EditorMisc";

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

// The editor's own parts a theme colours: gutter, margins, change marks, bookmarks, the caret
// row and the document map.
void ApplyThemeToEditorParts(const TThemeLookup& R, TColor Back, TQvMemo& Memo, bool CursorLine) {
  Memo.SetGutterColor(R.Color(L"GutterColorBk", clWindow));
  Memo.SetGutterColorTo(R.Bool(L"GutterColorGradient", false) ? Back : clNone);
  Memo.SetGutterTextColor(R.Color(L"GutterColor", 0x000000));
  Memo.SetNodeIndex(R.Int(L"GutterLineNodeType", 0));
  Memo.SetMarginLineColor(R.Color(L"GutterLineColor", 0xC0C0C0));
  if (const int type = R.Int(L"GutterLineType", 1); type >= 0 && type <= 3)
    Memo.SetMarginLine(static_cast<TMarginLineType>(type));
  Memo.SetLineChangedColor(R.Color(L"LineChangedColor", 0x00FFFF));
  Memo.SetLineChangedSavedColor(R.Color(L"LineChangedColorBk", 0x00FF00));
  Memo.SetBookmarkColor(R.Color(L"BookmarkColorBk", 0xFFDCC8));
  Memo.SetRightMarginColor(R.Color(L"RightMarginLineColor", 0xC0C0C0));
  if (const int type = R.Int(L"RightMarginLineType", 1); type >= 0 && type <= 3)
    Memo.SetRightMarginLine(static_cast<TMarginLineType>(type));
  if (CursorLine) {
    Memo.SetCursorLineColor(R.Color(L"CursorLineColor", BlendColors(Back, 0xA4A0A0, 80)));
    const int type = R.Int(L"CursorLineType", 1);
    if (type == 1) Memo.SetCursorLineType(mDotted);
    if (type == 2) Memo.SetCursorLineType(mSolid);
  }
  Memo.SetDocumentMapBkColor(R.Color(L"DocMapBackgroundColorBk", BlendColors(Back, 0xA4A0A0, 90)));
  Memo.SetDocumentMapPageColor(R.Color(L"DocMapPageAreaColor", 0x000000));
  Memo.SetDocumentMapPageColorBk(R.Color(L"DocMapPageAreaColorBk", 0x808080));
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
  Styles.SetSyntaxName(SyntaxName);
  const TThemeLookup R(*SettingsIni, SyntaxName);
  const TColor back = R.Color(L"DefaultColorBk", clWindow);
  Styles.SetBkColor(back);
  Styles.SetSelColor(R.Color(L"SelectionColor", clHighlightText));
  Styles.SetSelBkColor(R.Color(L"SelectionColorBk", clHighlight));
  if (Memo) {
    Memo->SetBkColor(back);
    Memo->SetSelColor(Styles.GetSelColor());
    Memo->SetSelBkColor(Styles.GetSelBkColor());
    Memo->SetTransparentSelection(R.Bool(L"SelectionColorTransparent", true));
    Memo->SetExtendedSelection(R.Bool(L"SelectionWindowEdge", true));
    if (Memo->GetTransparentSelection()) {
      // A transparent selection is drawn in a tint of its own, in the styles as well.
      const TColor tint = R.Color(L"SelectionColorBkT", DefaultTransparent(R.Section()));
      Memo->SetSelBkColor(tint);
      Styles.SetSelBkColor(tint);
    }
    Memo->SetBraceHighlightBold(R.Bool(L"BraceHighlightBoldText", false));
    Memo->SetBraceHighlightUnderline(R.Bool(L"BraceHighlightUnderlined", false));
    Memo->SetBraceHighlightRectangle(R.Bool(L"BraceHighlightFramed", false));
  }
  Styles.SetLineHighlightColor(R.Color(L"LineHighlightColorBk", 0xF0FBFF));
  Styles.SetLineHighlightBorderColor(R.Color(L"LineHighlightColor", 0x800000));
  Styles.SetBraceHighlightColor(R.Color(L"BraceHighlightColorBk", 0xCC6734));
  Styles.SetBraceHighlightTextColor(R.Color(L"BraceHighlightColor", 0xFFFFFF));
  Styles.SetBraceHighlightColorE(0x0000FF);
  Styles.SetBraceHighlightTextColorE(0x000000);
  Styles.SetFoldHighlightColor(R.Color(L"FoldHighlightingColor", DefaultThemeColor(L"FoldHighlighting1", back)));
  Styles.SetFoldHighlightColor2(R.Color(L"FoldHighlightingColorBk", DefaultThemeColor(L"FoldHighlighting2", back)));
  // The default theme marks a closed fold in green on nothing; the others in dark on green.
  const bool windows = R.Section() == L"Theme_Windows";
  TCharStyle& foldMark = Styles.GetFoldMarkStyle();
  foldMark.SetBkColor(R.Color(L"FoldMarkColorBk", windows ? clNone : 0x66CC66));
  foldMark.SetTextColor(R.Color(L"FoldMarkColor", windows ? 0x009933 : 0x333333));
  foldMark.SetStyle(R.Style(L"FoldMark"));
  Styles.SetHTMLTagHighlightColor1(R.Color(L"HighlightHTMLTagColor", 0xFFB9DC));
  Styles.SetHTMLTagHighlightColor2(R.Color(L"HighlightHTMLTagColorBk", 0xCCFFCC));
  Styles.SetHTMLTagHighlightColor3(0x0000FF);
  Styles.SetXMLTagHighlightColor1(R.Color(L"HighlightXMLTagColor", 0xFFCC99));
  Styles.SetXMLTagHighlightColor2(R.Color(L"HighlightXMLTagColorBk", 0xCCFFCC));
  Styles.SetXMLTagHighlightColor3(0x0000FF);
  Styles.SetControlCharColor(R.Color(L"ControlCharColor", 0x808080));
  Styles.SetControlCharColorBk(R.ColorOr(L"ControlCharColorBk", back, back));
  Styles.SetControlCharFollowSyntax(
      SettingsIni->ReadBool(SyntaxName, L"ControlCharFollowSyntax",
                            SettingsIni->ReadBool(L"Default", L"ControlCharFollowSyntax", true)));
  Styles.SetSyncEditBkColor(R.Color(L"SyncEditColorBk", 0xFFFCE0));
  Styles.SetSyncEditColor(R.Color(L"SyncEditColor", 0x800000));
  const std::wstring tag = LowerCase(SyntaxName) == L"asp" ? L"ASPTag" : L"PHPTag";
  Styles.SetTagColor(R.Color(tag + L"Color", 0xFF0000));
  Styles.SetTagColorBk(R.ColorOr(tag + L"ColorBk", back, back));
  Styles.SetTagStyle(R.Style(tag));
  // A syntax category: its colours and style from the keys of its element.
  const auto category = [&](TCharStyle& Style, const wchar_t* Element, TColor Text) {
    const std::wstring e = Element;
    Style.SetBkColor(R.ColorOr(e + L"ColorBk", back, back));
    Style.SetTextColor(R.Color(e + L"Color", Text));
    Style.SetStyle(R.Style(e));
  };
  category(Styles.GetCharStyle(), L"Char", 0x0000FF);
  category(Styles.GetStringStyle(), L"String", 0x800080);
  category(Styles.GetSymbolsStyle(), L"Symbol", 0x808080);
  category(Styles.GetCommentStyle(), L"Comment", 0x008000);
  category(Styles.GetLineCommentStyle(), L"LineComment", 0x008000);
  category(Styles.GetNumberStyle(), L"Number", 0xFF00FF);
  category(Styles.GetHexNumberStyle(), L"HexNumber", 0x800000);
  if (Memo) Memo->SetMultiColorBraces(R.Bool(L"SymbolColorBraces", true));
  if (!Styles.GetSymbolWordsA().empty()) category(Styles.GetSymbolWordsAStyle(), L"SymbolWordsA", 0x808080);
  if (!Styles.GetSymbolWordsB().empty()) category(Styles.GetSymbolWordsBStyle(), L"SymbolWordsB", 0x808080);
  if (!Styles.GetSymbolWordsC().empty()) category(Styles.GetSymbolWordsCStyle(), L"SymbolWordsC", 0x808080);
  Styles.SetTextColor(R.Color(L"TextColor", 0x000000));
  // Plain text lies on the document's background unless the theme gives it one of its own: a
  // profile that sets only the background would otherwise leave white boxes behind the text.
  Styles.SetTextColorBK(R.ColorOr(L"TextColorBK", back, back));
  Styles.SetTextStyle(R.Style(L"Text"));
  category(Styles.GetAttributeName(), L"HTMLAttribute", 0x0000FF);
  category(Styles.GetAttributeValue(), L"HTMLAttributeValue", 0xFF0000);
  // Keyword groups, tags and blocks: a number past the named ones takes the colour of an
  // earlier number when it has none of its own.
  const auto group = [&](auto& Entry, const std::wstring& Stem, int Number, int DefaultPosition, int Wrap) {
    const TColor d = GroupColour(DefaultPosition);
    const std::wstring key = Stem + std::to_wstring(Number);
    TColor c = R.Color(key + L"Color", d);
    if (Number > Wrap && c == d) c = R.Color(Stem + std::to_wstring(Number % Wrap + 1) + L"Color", d);
    Entry.Color = c;
    Entry.ColorBk = R.ColorOr(key + L"ColorBk", back, back);
    Entry.Style = R.Style(key);
  };
  const int keywords = static_cast<int>(Styles.GetKeyWords().size());
  int i = 0;
  for (auto& keyword : Styles.GetKeyWords()) {
    ++i;
    group(*keyword, L"Keyword", i, i, 10);
  }
  // Tags count on after the keyword groups; their default colours start again at the first.
  int j = 0;
  for (auto& tagGroup : Styles.GetTags()) {
    ++j;
    group(*tagGroup, L"Keyword", keywords + j, j, keywords + 5);
  }
  i = 0;
  for (auto& block : Styles.GetBlocks()) {
    ++i;
    group(*block, L"Block", i, i, 5);
  }
  if (Memo) ApplyThemeToEditorParts(R, back, *Memo, true);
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

void TMainForm::ApplyPlainTheme(TQvMemo& Memo) {
  const std::wstring ext = LowerCase(ExtractFileExt(Memo.GetFilePath()));
  const TThemeLookup R(*SettingsIni, Memo.GetIsASCII() || ext == L".nfo" || ext == L".diz" ? L"Terminal" : L"Text");
  const TColor back = R.Color(L"DefaultColorBk", clWindow);
  Memo.SetBkColor(back);
  Memo.SetSelColor(R.Color(L"SelectionColor", clHighlightText));
  Memo.SetSelBkColor(R.Color(L"SelectionColorBk", clHighlight));
  Memo.SetExtendedSelection(R.Bool(L"SelectionWindowEdge", true));
  Memo.SetTransparentSelection(R.Bool(L"SelectionColorTransparent", true));
  if (Memo.GetTransparentSelection()) Memo.SetSelBkColor(R.Color(L"SelectionColorBkT", DefaultTransparent(R.Section())));
  Memo.SetLineHighlightColor(R.Color(L"LineHighlightColorBk", 0xF0FBFF));
  Memo.SetLineHighlightBorderColor(R.Color(L"LineHighlightColor", 0x800000));
  Memo.SetBraceHighlightBold(R.Bool(L"BraceHighlightBoldText", false));
  Memo.SetBraceHighlightUnderline(R.Bool(L"BraceHighlightUnderlined", false));
  Memo.SetBraceHighlightRectangle(R.Bool(L"BraceHighlightFramed", false));
  Memo.SetMultiColorBraces(R.Bool(L"SymbolColorBraces", true));
  Memo.SetCtrlColor(R.Color(L"ControlCharColor", 0x808080));
  Memo.SetCtrlColorBk(R.Color(L"ControlCharColorBk", clNone));
  Memo.SetSyncEditBkColor(R.Color(L"SyncEditColorBk", 0xFFFCE0));
  Memo.SetSyncEditColor(R.Color(L"SyncEditColor", 0x800000));
  // The text itself: one colour and style for the whole document, the alternative font alike.
  Memo.GetFont().SetColor(R.Color(L"TextColor", 0x000000));
  Memo.GetFont().SetStyle(R.Style(L"Text"));
  Memo.GetAltFont().SetColor(Memo.GetFont().GetColor());
  Memo.GetAltFont().SetStyle(Memo.GetFont().GetStyle());
  ApplyThemeToEditorParts(R, back, Memo, false);
}

// Styles, fonts and tabs for the highlighter now loaded (or for none), then a new measure.
void TMainForm::ApplyHighlighter(TQvMemo& Memo, const std::wstring& LoadedName, bool Plain) {
  if (Plain)
    ApplyPlainTheme(Memo);
  else
    ApplySyntaxTheme(LoadedName, Memo);
  SetFontAndTabs(&Memo, false);
  Memo.SetLetRefresh(false);
  Memo.FontChanged();
}

// =================================================================================================
// Choosing

void TMainForm::SetSyntaxForFile(const std::wstring& Ext, TQvMemo& Memo, bool UpdateMenu, std::wstring& FileTypeText) {
  SetSyntaxForFile(Ext, Memo, UpdateMenu, FileTypeText, FOpenAs == oaASCII);
}

void TMainForm::SetSyntaxForFile(const std::wstring& Ext, TQvMemo& Memo, bool UpdateMenu, std::wstring& FileTypeText,
                                 bool Ascii) {
  (void)UpdateMenu;  // the check mark follows once the window has its highlighter menu
  if (Memo.GetManualHighlighter()) return;
  const std::wstring blank = SettingsIni->ReadString(kEditorMisc, L"BlankHighlighter", L"");
  if (Memo.GetSyntaxStyles()) Memo.FreeSyntaxStyles();
  if (Ascii || Ext == L".nfo" || Ext == L".diz" || (Ext.empty() && blank == L"1")) {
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
  highlighterlist::Register(*SettingsIni, Name);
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
    // The question is asked over the document it is about, also while a row of files opens
    // with the tab bar held.
    PageControl1->ApplyPendingLayout();
    Memo.Update();
    if (Prompt(L"", question, mbYesNo, TMsgDlgType::mtConfirmation) != mrYes) return;
  }
  AddHighlighterToSyntaxList(section);
  AssignExtensionsToHighlighter(extensions, section);
  // The Syntax menu offers the highlighter from now on, checked for this document. The document
  // takes it here rather than through the entry's click, which serves the current document: the
  // question may be about one opened behind it.
  FillSyntaxMenu();
  if (TMenuItem* entry = FindMenuItemBySyntax(section)) entry->SetChecked(true);
  ChangeSyntax(Memo, section);
  SetPanelText(1, DocumentTypeText(Memo));
}
