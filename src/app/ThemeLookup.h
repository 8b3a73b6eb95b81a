#pragma once
// How the colour appliers read the active colour theme: which settings section holds it (the
// theme of [VisualThemes] ActiveTheme, or one of its numbered colour profiles), a key looked up
// with the highlighter's own override first ("php_CharColor" before "CharColor"), the view
// switches of a highlighter's settings section, and the default colours the appliers share.
// Nothing is cached: every read goes to the settings, so a changed theme or profile shows at
// the next application.
#include <string>

#include "platform/Graphics.h"

class TCustomIniFile;

// "Theme_" + the active theme, + " #n" for colour profile n > 0; empty when the active theme's
// name is empty (every lookup then gives its default).
std::wstring ActiveThemeSection(TCustomIniFile& Ini);

class TThemeLookup {
 public:
  // Highlighter H reads keys "H_" + key before the theme-wide key ("PlainText" reads "Text_").
  TThemeLookup(TCustomIniFile& Ini, const std::wstring& Highlighter);
  TThemeLookup(TCustomIniFile& Ini, const std::wstring& Section, const std::wstring& Highlighter);

  // The highlighter's key, else the theme-wide key, else Default.
  int Int(const std::wstring& Key, int Default) const;
  TColor Color(const std::wstring& Key, TColor Default) const { return static_cast<TColor>(Int(Key, static_cast<int>(Default))); }
  // A colour whose stored "none" stands for Back.
  TColor ColorOr(const std::wstring& Key, TColor Default, TColor Back) const {
    const TColor c = Color(Key, Default);
    return c == clNone ? Back : c;
  }
  bool Bool(const std::wstring& Key, bool Default) const { return Int(Key, Default ? 1 : 0) != 0; }
  // Bold, italic and underline from Element + "Bold", "Italic", "Underline".
  TFontStyles Style(const std::wstring& Element, bool UnderlineDefault = false) const;
  // The theme-wide key alone, without the highlighter's override.
  int SectionOnly(const std::wstring& Key, int Default) const;

  const std::wstring& Section() const { return FSection; }

 private:
  TCustomIniFile& FIni;
  std::wstring FSection, FPrefix;
};

// A view switch of highlighter H: [H] Key, else [Default] Key, else Default.
bool ThemeViewSwitch(TCustomIniFile& Ini, const std::wstring& Highlighter, const std::wstring& Key, bool Default);
// The same with a third level: [Default] Key falls back to [EditorMisc] EditorMiscKey (default true).
bool ThemeViewSwitch(TCustomIniFile& Ini, const std::wstring& Highlighter, const std::wstring& Key,
                     const wchar_t* EditorMiscKey);

// The background of a transparent selection in the theme of this section.
TColor DefaultTransparent(const std::wstring& Section);
// The fold highlight colours ("FoldHighlighting1", "FoldHighlighting2") for a background: light
// ones on a dark background, dark ones on a light one; none for any other element.
TColor DefaultThemeColor(const std::wstring& Element, TColor Back);
