// RTF to HTML: a reader over the RTF text with a stack of open tags and group markers.
//
// Groups are read by one loop that counts their depth rather than by a call per group: the text
// comes from any program through the clipboard, and thousands of nested braces must not exhaust
// the stack.
#include "common/unitRTF2HTML.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/Exception.h"
#include "platform/SysUtils.h"

namespace {

const wchar_t* const CRLF = L"\r\n";
const wchar_t* const GroupMarker = L"{";

enum TRtfWord {
  rwStar, rwAnsi, rwAnsiCpg, rwB, rwBNone, rwCf, rwColorTbl, rwDeff, rwDefLang, rwF, rwFontTbl, rwFs,
  rwI, rwINone, rwPar, rwPard, rwPlain, rwRtf, rwU, rwUc, rwUl, rwUlNone, rwViewKind, rwUnknown
};

struct TRtfWordEntry {
  const wchar_t* Word;
  TRtfWord Id;
};

// Sorted without case for the bisection in LookupWord ("*" sorts first).
constexpr std::array<TRtfWordEntry, 23> ControlWords = {{
    {L"*", rwStar},         {L"ansi", rwAnsi},     {L"ansicpg", rwAnsiCpg}, {L"b", rwB},
    {L"bnone", rwBNone},    {L"cf", rwCf},         {L"colortbl", rwColorTbl}, {L"deff", rwDeff},
    {L"deflang", rwDefLang}, {L"f", rwF},          {L"fonttbl", rwFontTbl}, {L"fs", rwFs},
    {L"i", rwI},            {L"inone", rwINone},   {L"par", rwPar},         {L"pard", rwPard},
    {L"plain", rwPlain},    {L"rtf", rwRtf},       {L"u", rwU},             {L"uc", rwUc},
    {L"ul", rwUl},          {L"ulnone", rwUlNone}, {L"viewkind", rwViewKind},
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
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsHexDigit(wchar_t c) { return IsDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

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
      if (FUcStack.empty()) {
        // Outside every group only braces count; the rest is not converted.
        if (c == L'{')
          OpenGroup();
        else if (c == L'}')
          throw Exception(L"Mismatched curly brackets");
        continue;
      }
      if (c == L'}') {
        CloseGroup();
      } else if (c == L'\r' || c == L'\n') {
        continue;
      } else if (c == L'{') {
        OpenGroup();
      } else if (c == L'\\') {
        ReadEscape();
      } else if (c == L' ' && Peek() == L' ') {
        WriteChar(L'\u00A0');
      } else {
        WriteChar(c);
      }
    }
    // The end of the text ends the groups still open; closing the bottom item closes everything
    // (the body when it is written).
    PopTags(FTags.size());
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
      FTags.insert(FTags.begin(), L"body");
      ++FOpenCount[L"body"];
      FLineBreakPending = true;
    }
  }

  void OpenTag(const std::wstring& name, const std::wstring& attributes = std::wstring()) {
    StartBody();
    FResult += L"<" + name;
    if (!attributes.empty()) FResult += L" " + attributes;
    FResult += L">";
    if (name.empty() || name[0] != L'/') {
      PushTag(name);
      FLineBreakPending = true;
    }
  }

  void PushTag(const std::wstring& name) {
    FTags.push_back(name);
    ++FOpenCount[LowerCase(name)];
  }

  // Takes count items off the top of the stack, writing the closing tag of each but the group
  // markers.
  void PopTags(size_t count) {
    for (size_t k = 0; k < count; ++k) {
      std::wstring item = std::move(FTags.back());
      FTags.pop_back();
      --FOpenCount[LowerCase(item)];
      if (item != GroupMarker) FResult += L"</" + item + L">" + CRLF;
    }
  }

  // Closes the nearest open tag of that name and every tag opened after it. The open counts
  // answer a name that is not open at once, so that many closes against a deep stack of other
  // items stay cheap.
  void CloseTag(const std::wstring& name) {
    auto open = FOpenCount.find(LowerCase(name));
    if (open == FOpenCount.end() || open->second <= 0) return;
    auto found = std::find_if(FTags.rbegin(), FTags.rend(), [&](const std::wstring& t) { return SameText(t, name); });
    PopTags(static_cast<size_t>(found - FTags.rbegin()) + 1);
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
  // A group starts with the number of fallback characters of the group around it.
  void OpenGroup() {
    PushTag(GroupMarker);
    FUcStack.push_back(FUcStack.empty() ? 1 : FUcStack.back());
  }

  // Closes the tags opened inside the group and removes its marker.
  void CloseGroup() {
    CloseTag(GroupMarker);
    FUcStack.pop_back();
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
    if (LookupWord(word) == rwU && (IsDigit(Peek()) || (Peek() == L'-' && IsDigit(Peek(1))))) {
      ReadUnicodeChar();
      return;
    }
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
      case rwUc:
        if (int n = StrToIntDef(param, -1); n >= 0) FUcStack.back() = n;
        break;
      default: break;
    }
  }

  // "\uN": the UTF-16 unit N (a negative N stands for N + 65536; a character beyond the first
  // plane comes as two of them), the blank ending the number, then the "\ucN" fallback characters
  // that follow for readers without Unicode, which are passed over. A number out of range writes
  // nothing and leaves the fallback as the text.
  void ReadUnicodeChar() {
    bool negative = Peek() == L'-';
    if (negative) Next();
    int64_t n = 0;
    while (IsDigit(Peek())) {
      n = std::min<int64_t>(n * 10 + (Next() - L'0'), 1000000);
    }
    if (Peek() == L' ') Next();
    if (negative) n = n <= 32768 ? 65536 - n : 0;
    if (n <= 0 || n > 0xFFFF) return;
    WriteChar(static_cast<wchar_t>(n));
    SkipFallback(FUcStack.back());
  }

  // Passes over count fallback characters: a plain character, a "\'hh" escape or a control word
  // with its parameter counts as one; line breaks count as none; a brace ends the fallback.
  void SkipFallback(int count) {
    while (count > 0) {
      wchar_t c = Peek();
      if (c == 0 || c == L'{' || c == L'}') return;
      Next();
      if (c == L'\r' || c == L'\n') continue;
      --count;
      if (c != L'\\') continue;
      wchar_t d = Peek();
      if (d == L'\'') {
        Next();
        for (int k = 0; k < 2 && IsHexDigit(Peek()); ++k) Next();
      } else if (IsLetter(d)) {
        while (IsLetter(Peek())) Next();
        if (Peek() == L'-') Next();
        while (IsDigit(Peek())) Next();
        if (Peek() == L' ') Next();
      } else if (d != 0) {
        Next();
      }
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
  std::vector<std::wstring> FTags;        // the last item is the top
  std::map<std::wstring, int> FOpenCount;  // items on the stack per lower-cased name
  std::vector<int> FUcStack;               // fallback count of each open group, innermost last
  std::vector<TRtfColor> FColors;
  bool FBodyStarted = false;
  bool FLineBreakPending = false;
};

}  // namespace

void RtfToHtml(const std::wstring& Rtf, bool OmitBody, std::wstring& Result) {
  Result.clear();
  TRtfConverter(Rtf, OmitBody, Result).Run();
}
