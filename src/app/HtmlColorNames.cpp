// The named colours of CSS (Color Module Level 4), which the editor recognises and shows in
// style sheets and markup.
#include "app/MainForm.h"
#include "app/ShellGlobals.h"
#include "common/QvIniFiles.h"
#include "memo/editor/QvMemo.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

// Alphabetical, lower case, with both the "gray" and the "grey" spellings.
const wchar_t* const kHTMLColorNames[] = {
    L"aliceblue=#f0f8ff", L"antiquewhite=#faebd7", L"aqua=#00ffff", L"aquamarine=#7fffd4", L"azure=#f0ffff",
    L"beige=#f5f5dc", L"bisque=#ffe4c4", L"black=#000000", L"blanchedalmond=#ffebcd", L"blue=#0000ff",
    L"blueviolet=#8a2be2", L"brown=#a52a2a", L"burlywood=#deb887", L"cadetblue=#5f9ea0",
    L"chartreuse=#7fff00", L"chocolate=#d2691e", L"coral=#ff7f50", L"cornflowerblue=#6495ed",
    L"cornsilk=#fff8dc", L"crimson=#dc143c", L"cyan=#00ffff", L"darkblue=#00008b", L"darkcyan=#008b8b",
    L"darkgoldenrod=#b8860b", L"darkgray=#a9a9a9", L"darkgreen=#006400", L"darkgrey=#a9a9a9",
    L"darkkhaki=#bdb76b", L"darkmagenta=#8b008b", L"darkolivegreen=#556b2f", L"darkorange=#ff8c00",
    L"darkorchid=#9932cc", L"darkred=#8b0000", L"darksalmon=#e9967a", L"darkseagreen=#8fbc8f",
    L"darkslateblue=#483d8b", L"darkslategray=#2f4f4f", L"darkslategrey=#2f4f4f", L"darkturquoise=#00ced1",
    L"darkviolet=#9400d3", L"deeppink=#ff1493", L"deepskyblue=#00bfff", L"dimgray=#696969",
    L"dimgrey=#696969", L"dodgerblue=#1e90ff", L"firebrick=#b22222", L"floralwhite=#fffaf0",
    L"forestgreen=#228b22", L"fuchsia=#ff00ff", L"gainsboro=#dcdcdc", L"ghostwhite=#f8f8ff", L"gold=#ffd700",
    L"goldenrod=#daa520", L"gray=#808080", L"green=#008000", L"greenyellow=#adff2f", L"grey=#808080",
    L"honeydew=#f0fff0", L"hotpink=#ff69b4", L"indianred=#cd5c5c", L"indigo=#4b0082", L"ivory=#fffff0",
    L"khaki=#f0e68c", L"lavender=#e6e6fa", L"lavenderblush=#fff0f5", L"lawngreen=#7cfc00",
    L"lemonchiffon=#fffacd", L"lightblue=#add8e6", L"lightcoral=#f08080", L"lightcyan=#e0ffff",
    L"lightgoldenrodyellow=#fafad2", L"lightgray=#d3d3d3", L"lightgreen=#90ee90", L"lightgrey=#d3d3d3",
    L"lightpink=#ffb6c1", L"lightsalmon=#ffa07a", L"lightseagreen=#20b2aa", L"lightskyblue=#87cefa",
    L"lightslategray=#778899", L"lightslategrey=#778899", L"lightsteelblue=#b0c4de", L"lightyellow=#ffffe0",
    L"lime=#00ff00", L"limegreen=#32cd32", L"linen=#faf0e6", L"magenta=#ff00ff", L"maroon=#800000",
    L"mediumaquamarine=#66cdaa", L"mediumblue=#0000cd", L"mediumorchid=#ba55d3", L"mediumpurple=#9370db",
    L"mediumseagreen=#3cb371", L"mediumslateblue=#7b68ee", L"mediumspringgreen=#00fa9a",
    L"mediumturquoise=#48d1cc", L"mediumvioletred=#c71585", L"midnightblue=#191970", L"mintcream=#f5fffa",
    L"mistyrose=#ffe4e1", L"moccasin=#ffe4b5", L"navajowhite=#ffdead", L"navy=#000080", L"oldlace=#fdf5e6",
    L"olive=#808000", L"olivedrab=#6b8e23", L"orange=#ffa500", L"orangered=#ff4500", L"orchid=#da70d6",
    L"palegoldenrod=#eee8aa", L"palegreen=#98fb98", L"paleturquoise=#afeeee", L"palevioletred=#db7093",
    L"papayawhip=#ffefd5", L"peachpuff=#ffdab9", L"peru=#cd853f", L"pink=#ffc0cb", L"plum=#dda0dd",
    L"powderblue=#b0e0e6", L"purple=#800080", L"rebeccapurple=#663399", L"red=#ff0000", L"rosybrown=#bc8f8f",
    L"royalblue=#4169e1", L"saddlebrown=#8b4513", L"salmon=#fa8072", L"sandybrown=#f4a460",
    L"seagreen=#2e8b57", L"seashell=#fff5ee", L"sienna=#a0522d", L"silver=#c0c0c0", L"skyblue=#87ceeb",
    L"slateblue=#6a5acd", L"slategray=#708090", L"slategrey=#708090", L"snow=#fffafa", L"springgreen=#00ff7f",
    L"steelblue=#4682b4", L"tan=#d2b48c", L"teal=#008080", L"thistle=#d8bfd8", L"tomato=#ff6347",
    L"turquoise=#40e0d0", L"violet=#ee82ee", L"wheat=#f5deb3", L"white=#ffffff", L"whitesmoke=#f5f5f5",
    L"yellow=#ffff00", L"yellowgreen=#9acd32",
};

}  // namespace

// Appends the table's lines as they stand, in the form name=#rrggbb, because the lookup by name in
// MemoGetHTMLColor needs the name before the "=" and the colour after it. The list is not emptied
// first, so whatever Names already holds stays in front of the colours.
void FillHTMLColorNames(TStrings& Names) {
  // The update bracket lets a list that reports its changes report the whole fill once instead of
  // once per colour.
  Names.BeginUpdate();
  for (const wchar_t* line : kHTMLColorNames) Names.Add(line);
  Names.EndUpdate();
}

// Answers through Value: the "#rrggbb" text of a known name, or an empty string when ColorName is
// no colour name. The length limit of 32 leaves room to spare, since the longest name in the
// table, "lightgoldenrodyellow", has 20 characters; longer words are turned away before any
// lookup.
void TMainForm::MemoGetHTMLColor(TObject*, const std::wstring& ColorName, std::wstring& Value) {
  // Cleared before the checks, so that each early return leaves "no colour" and not the text the
  // caller's string held before.
  Value.clear();
  // A style sheet may write a name in any case; "=" would make a name of a whole line.
  if (ColorName.empty() || ColorName.size() > 32 || ColorName.find(L'=') != std::wstring::npos || !FHTMLColorNames)
    return;
  // The table is in lower case, so the name is brought to it first: "Red" is looked up as "red"
  // and gives "#ff0000". A word without an entry gives an empty value.
  Value = FHTMLColorNames->GetValue(LowerCase(ColorName));
}

// Works out the switch afresh from the settings and the editor's present state and sets it either
// way, so a call can also turn the highlighting off. The result is not kept up to date here: after
// a change of the setting, the styles or the syntax it has to be called again.
void TMainForm::ApplyColorValueHighlight(TQvMemo& Memo) {
  // Without a settings object the highlighting is off, but with one that lacks the key it is on.
  const bool on = SettingsIni && SettingsIni->ReadBool(L"EditorMisc", L"HighlightColors", true);
  // The syntax name is judged only once the styles are loaded; until then the editor gets false,
  // whatever the setting says.
  Memo.SetHighlightColorValues(on && Memo.GetStylesLoaded() && IsColorHighlighterType(Memo.GetSyntaxName()));
}
