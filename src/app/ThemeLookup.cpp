/*
 * Builds section and key names from theme and highlighter names and reads them from the settings
 * in layers. The value of the more general layer is passed as the default of the more specific
 * read, so the most specific key present wins. A TThemeLookup fixes its section and prefix when
 * constructed but reads values on each call, so switching the active theme needs a new object. It
 * holds only a reference to the settings object, which must outlive it.
 */
#include "app/ThemeLookup.h"

#include "common/QvIniFiles.h"

namespace {

constexpr wchar_t kVisualThemes[] = L"VisualThemes";

std::wstring HighlighterPrefix(const std::wstring& Highlighter) {
  // Without a highlighter the prefix stays empty, which turns the override read off in Int.
  if (Highlighter.empty()) return std::wstring();
  return (Highlighter == L"PlainText" ? std::wstring(L"Text") : Highlighter) + L"_";
}

}  // namespace

std::wstring ActiveThemeSection(TCustomIniFile& Ini) {
  const std::wstring theme = Ini.ReadString(kVisualThemes, L"ActiveTheme", L"Windows");
  if (theme.empty()) return std::wstring();
  const int profile = Ini.ReadInteger(kVisualThemes, L"ActiveColorScheme", 0);
  // Theme "Windows" with profile 2 gives "Theme_Windows #2"; profile 0 or a negative one adds no
  // suffix.
  return L"Theme_" + theme + (profile > 0 ? L" #" + std::to_wstring(profile) : std::wstring());
}

TThemeLookup::TThemeLookup(TCustomIniFile& Ini, const std::wstring& Highlighter)
    : TThemeLookup(Ini, ActiveThemeSection(Ini), Highlighter) {}

TThemeLookup::TThemeLookup(TCustomIniFile& Ini, const std::wstring& Section, const std::wstring& Highlighter)
    : FIni(Ini), FSection(Section), FPrefix(HighlighterPrefix(Highlighter)) {}

int TThemeLookup::SectionOnly(const std::wstring& Key, int Default) const {
  return FSection.empty() ? Default : FIni.ReadInteger(FSection, Key, Default);
}

int TThemeLookup::Int(const std::wstring& Key, int Default) const {
  const int themeWide = SectionOnly(Key, Default);
  // If CharColor is 5 and php_CharColor is 7, highlighter "php" gets 7; without php_CharColor it
  // gets 5.
  return FSection.empty() || FPrefix.empty() ? themeWide : FIni.ReadInteger(FSection, FPrefix + Key, themeWide);
}

TFontStyles TThemeLookup::Style(const std::wstring& Element, bool UnderlineDefault) const {
  TFontStyles style = 0;
  if (Bool(Element + L"Bold", false)) style = style | TFontStyle::fsBold;
  if (Bool(Element + L"Italic", false)) style = style | TFontStyle::fsItalic;
  if (Bool(Element + L"Underline", UnderlineDefault)) style = style | TFontStyle::fsUnderline;
  return style;
}

bool ThemeViewSwitch(TCustomIniFile& Ini, const std::wstring& Highlighter, const std::wstring& Key, bool Default) {
  const std::wstring section = Highlighter == L"PlainText" ? std::wstring(L"Text") : Highlighter;
  // The inner read runs first, and its result is used only when the highlighter's section lacks
  // the key.
  return Ini.ReadBool(section, Key, Ini.ReadBool(L"Default", Key, Default));
}

bool ThemeViewSwitch(TCustomIniFile& Ini, const std::wstring& Highlighter, const std::wstring& Key,
                     const wchar_t* EditorMiscKey) {
  return ThemeViewSwitch(Ini, Highlighter, Key, Ini.ReadBool(L"EditorMisc", EditorMiscKey, true));
}

TColor DefaultTransparent(const std::wstring& Section) {
  struct TEntry {
    const wchar_t* Section;
    TColor Colour;
  };
  static const TEntry kKnown[] = {
      {L"Theme_Windows", 0xBCF5CB},
      {L"Theme_SmokeyQuartz Kamri", 0x385AAA},
      {L"Theme_Windows 10 Black Pearl", 0x3552BA},
      {L"Theme_Windows 10 SlateGray", 0x655E42},
      {L"Theme_Windows 10 ClearDay", 0xF2E9D4},
      {L"Theme_Windows 11 Light", 0xFFB95C},
  };
  // The match is exact, including letter case, so a profile section such as "Theme_Windows #1"
  // gets the fallback colour below.
  for (const TEntry& e : kKnown)
    if (Section == e.Section) return e.Colour;
  return 0x8D593D;
}

TColor DefaultThemeColor(const std::wstring& Element, TColor Back) {
  const TColor c = ColorToRGB(Back);
  // The average is a whole number: channels 255, 128 and 0 add up to 383, which gives 127 and
  // counts as dark, while a grey of 128 counts as light.
  const bool dark = (RedOf(c) + GreenOf(c) + BlueOf(c)) / 3 <= 127;
  if (Element == L"FoldHighlighting1") return dark ? 0xFFFFFF : 0x000000;
  if (Element == L"FoldHighlighting2") return dark ? 0xC0C0C0 : 0x808080;
  return clNone;
}
