// RTF to HTML: a reader over the RTF text with a stack of open tags and group markers.
#include "common/unitRTF2HTML.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/Exception.h"
#include "platform/SysUtils.h"

namespace {

const wchar_t* const CRLF = L"\r\n";
const wchar_t* const GroupMarker = L"{";

enum TRtfWord {
  rwStar, rwAnsi, rwAnsiCpg, rwB, rwBNone, rwCf, rwColorTbl, rwDeff, rwDefLang, rwF, rwFontTbl, rwFs,
  rwI, rwINone, rwPar, rwPard, rwPlain, rwRtf, rwUc, rwUl, rwUlNone, rwViewKind, rwUnknown
};

struct TRtfWordEntry {
  const wchar_t* Word;
  TRtfWord Id;
};

// Sorted without case for the bisection in LookupWord ("*" sorts first).
constexpr std::array<TRtfWordEntry, 22> ControlWords = {{
    {L"*", rwStar},         {L"ansi", rwAnsi},     {L"ansicpg", rwAnsiCpg}, {L"b", rwB},
    {L"bnone", rwBNone},    {L"cf", rwCf},         {L"colortbl", rwColorTbl}, {L"deff", rwDeff},
    {L"deflang", rwDefLang}, {L"f", rwF},          {L"fonttbl", rwFontTbl}, {L"fs", rwFs},
    {L"i", rwI},            {L"inone", rwINone},   {L"par", rwPar},         {L"pard", rwPard},
    {L"plain", rwPlain},    {L"rtf", rwRtf},       {L"uc", rwUc},           {L"ul", rwUl},
    {L"ulnone", rwUlNone},  {L"viewkind", rwViewKind},
}};

TRtfWord LookupWord(const std::wstring& word) {
  int lo = 0, hi = static_cast<int>(ControlWords.size()) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareText(ControlWords[mid].Word, word);
    if (c == 0) return ControlWords[mid].Id;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return rwUnknown;
}

bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

struct TRtfColor {
  uint8_t Red = 0, Green = 0, Blue = 0;
};

class TRtfConverter {
public:
  TRtfConverter(const std::wstring& rtf, bool omitBody, std::wstring& result)
      : FRtf(rtf), FOmitBody(omitBody), FResult(result) {}

  void Run() {
    for (;;) {
      wchar_t c = Next();
      if (c == 0) break;
      if (c == L'{')
        ReadGroup();
      else if (c == L'}')
        throw Exception(L"Mismatched curly brackets");
      // anything else outside a group is not converted
    }
    // Closing the bottom item closes everything still open (the body when it is written).
    while (!FTags.empty()) {
      std::wstring item = FTags.front();
      FTags.erase(FTags.begin());
      if (item != GroupMarker) FResult += L"</" + item + L">" + CRLF;
    }
  }

private:
  // --- Reading: the end of the text reads as 0 -----------------------------------------------
  wchar_t Next() { return FPos < FRtf.size() ? FRtf[FPos++] : 0; }
  wchar_t Peek(size_t ahead = 0) const { return FPos + ahead < FRtf.size() ? FRtf[FPos + ahead] : 0; }

  // --- Output ---------------------------------------------------------------------------------
  void StartBody() {
    if (FBodyStarted) return;
    FBodyStarted = true;
    if (!FOmitBody) {
      FResult += L"<body>";
      // The body stays at the bottom of the stack, so closing a group never closes it and the
      // final close ends the fragment with it.
      FTags.push_back(L"body");
      FLineBreakPending = true;
    }
  }

  void OpenTag(const std::wstring& name, const std::wstring& attributes = std::wstring()) {
    StartBody();
    FResult += L"<" + name;
    if (!attributes.empty()) FResult += L" " + attributes;
    FResult += L">";
    if (name.empty() || name[0] != L'/') {
      FTags.insert(FTags.begin(), name);
      FLineBreakPending = true;
    }
  }

  // Closes the nearest open tag of that name and every tag opened after it.
  void CloseTag(const std::wstring& name) {
    auto found = std::find_if(FTags.begin(), FTags.end(), [&](const std::wstring& t) { return SameText(t, name); });
    if (found == FTags.end()) return;
    size_t count = static_cast<size_t>(found - FTags.begin()) + 1;
    for (size_t k = 0; k < count; ++k) {
      std::wstring item = FTags.front();
      FTags.erase(FTags.begin());
      if (item != GroupMarker) FResult += L"</" + item + L">" + CRLF;
    }
  }

  void WriteChar(wchar_t c) {
    StartBody();
    if (FLineBreakPending) {
      FResult += CRLF;
      FLineBreakPending = false;
    }
    switch (c) {
      case L'"': FResult += L"&quot;"; break;
      case L'&': FResult += L"&amp;"; break;
      case L'<': FResult += L"&lt;"; break;
      case L'>': FResult += L"&gt;"; break;
      default: FResult += c; break;
    }
  }

  void WriteLineBreak() {
    StartBody();
    if (FLineBreakPending) {
      FResult += CRLF;
      FLineBreakPending = false;
    }
    FResult += L"<br />";
    FResult += CRLF;
  }

  // --- Groups ----------------------------------------------------------------------------------
  void ReadGroup() {
    FTags.insert(FTags.begin(), GroupMarker);
    for (;;) {
      wchar_t c = Next();
      if (c == 0 || c == L'}') break;
      if (c == L'\r' || c == L'\n') continue;
      if (c == L'{') {
        ReadGroup();
      } else if (c == L'\\') {
        ReadEscape();
      } else if (c == L' ' && Peek() == L' ') {
        WriteChar(L'\u00A0');
      } else {
        WriteChar(c);
      }
    }
    CloseTag(GroupMarker);
  }

  void ReadEscape() {
    wchar_t c = Peek();
    if (c == L'\'') {
      Next();
      std::wstring hex;
      for (int k = 0; k < 2 && Peek() != 0; ++k) hex += Next();
      int code = 0;
      bool ok = hex.size() == 2;
      for (wchar_t h : hex) {
        int d = (h >= L'0' && h <= L'9') ? h - L'0'
                : (h >= L'a' && h <= L'f') ? h - L'a' + 10
                : (h >= L'A' && h <= L'F') ? h - L'A' + 10
                                           : -1;
        if (d < 0) ok = false;
        code = code * 16 + d;
      }
      if (!ok) throw EConvertError(L"'" + hex + L"' is not a valid integer value");
      WriteChar(static_cast<wchar_t>(code));
    } else if (c == L'\\' || c == L'{' || c == L'}') {
      WriteChar(Next());
    } else {
      ReadControlWord();
    }
  }

  // The word is the run of letters and "*" after the backslash; the parameter runs to the first
  // blank (consumed), CR, LF, ";", backslash, brace or the end (read again).
  void ReadControlWord() {
    std::wstring word;
    while (IsLetter(Peek()) || Peek() == L'*') word += Next();
    std::wstring param;
    for (;;) {
      wchar_t c = Peek();
      if (c == 0 || c == L'\r' || c == L'\n' || c == L';' || c == L'\\' || c == L'{' || c == L'}') break;
      Next();
      if (c == L' ') break;
      param += c;
    }
    DoControlWord(LookupWord(word), param);
  }

  void DoControlWord(TRtfWord word, const std::wstring& param) {
    switch (word) {
      case rwStar:
      case rwFontTbl: SkipRestOfGroup(); break;
      case rwB: param == L"0" ? CloseTag(L"b") : OpenTag(L"b"); break;
      case rwBNone: CloseTag(L"b"); break;
      case rwI: param == L"0" ? CloseTag(L"i") : OpenTag(L"i"); break;
      case rwINone: CloseTag(L"i"); break;
      case rwUl: param == L"0" ? CloseTag(L"u") : OpenTag(L"u"); break;
      case rwUlNone: CloseTag(L"u"); break;
      case rwPar: WriteLineBreak(); break;
      case rwPard:
        CloseTag(L"p");
        OpenTag(L"p");
        break;
      case rwPlain:
        CloseTag(L"b");
        CloseTag(L"u");
        CloseTag(L"i");
        CloseTag(L"font");
        break;
      case rwCf: SetColor(param); break;
      case rwColorTbl: ReadColorTable(); break;
      default: break;
    }
  }

  void SetColor(const std::wstring& param) {
    int n = StrToIntDef(param, -1);
    if (n < 0 || n >= static_cast<int>(FColors.size())) return;
    const TRtfColor& c = FColors[static_cast<size_t>(n)];
    CloseTag(L"font");
    OpenTag(L"font", L"color=\"#" + IntToHex(c.Red, 2) + IntToHex(c.Green, 2) + IntToHex(c.Blue, 2) + L"\"");
  }

  // Skips to the "}" that closes the current group, which the group then reads. Escaped braces do
  // not count, so "\}" inside a skipped destination cannot end it early.
  void SkipRestOfGroup() {
    int depth = 0;
    for (;;) {
      wchar_t c = Peek();
      if (c == 0) return;
      if (c == L'}' && depth == 0) return;
      Next();
      if (c == L'\\') {
        if (Peek() != 0) Next();
      } else if (c == L'{') {
        ++depth;
      } else if (c == L'}') {
        --depth;
      }
    }
  }

  // Reads "\redN\greenN\blueN;" entries up to the "}" of the table's group (left for the group).
  // The first ";" of the table makes an entry (black, the "auto" colour); a ";" right after an
  // entry's ";" makes none. Anything the table should not hold is passed over silently.
  void ReadColorTable() {
    TRtfColor color;
    bool afterEntry = false;  // the last character taken was an entry's ";"
    for (;;) {
      wchar_t c = Peek();
      if (c == 0 || c == L'}') return;
      Next();
      if (c == L';') {
        if (!afterEntry) {
          FColors.push_back(color);
          color = TRtfColor();
          afterEntry = true;
        } else {
          afterEntry = false;  // passed over; a further ";" makes an entry again
        }
        continue;
      }
      afterEntry = false;
      if (c == L' ' || c == L'\r' || c == L'\n') continue;
      if (c == L'\\') {
        std::wstring word, param;
        while (IsLetter(Peek())) word += Next();
        if (Peek() == L'-') param += Next();
        while (Peek() >= L'0' && Peek() <= L'9') param += Next();
        while (Peek() == L' ') Next();
        uint8_t value = static_cast<uint8_t>(StrToIntDef(param, 0) & 0xFF);
        if (SameText(word, L"red"))
          color.Red = value;
        else if (SameText(word, L"green"))
          color.Green = value;
        else if (SameText(word, L"blue"))
          color.Blue = value;
      } else if (c == L'{') {
        SkipNestedGroup();
      }
    }
  }

  // Passes over a group inside the colour table, its "}" included.
  void SkipNestedGroup() {
    SkipRestOfGroup();
    if (Peek() == L'}') Next();
  }

  const std::wstring& FRtf;
  bool FOmitBody;
  std::wstring& FResult;
  size_t FPos = 0;
  std::vector<std::wstring> FTags;  // item 0 is the top
  std::vector<TRtfColor> FColors;
  bool FBodyStarted = false;
  bool FLineBreakPending = false;
};

}  // namespace

void RtfToHtml(const std::wstring& Rtf, bool OmitBody, std::wstring& Result) {
  Result.clear();
  TRtfConverter(Rtf, OmitBody, Result).Run();
}
