// JSON layout: minifying drops the blanks outside strings, pretty-printing lays the minified text
// out one value a line with a TAB per level. Neither parses: any text goes through, strings are
// copied as they stand, and the commands put the result back as one undoable replacement.
#include <algorithm>
#include <cstdint>
#include <new>

#include "memo/editor/QvMemo.h"
#include "platform/SysUtils.h"

namespace {

// Index just past the string whose opening quote stands at Start: past its closing quote, or the
// text's end for a string never closed. A backslash escapes the character after it, so a quote
// closes the string exactly when an even number of backslashes (none included) stands before it.
size_t StringEnd(const std::wstring& Text, size_t Start) {
  const size_t n = Text.size();
  for (size_t i = Start + 1; i < n; ++i) {
    if (Text[i] == L'\\')
      ++i;
    else if (Text[i] == L'"')
      return i + 1;
  }
  return n;
}

bool IsLayoutBlank(wchar_t c) { return c == L'\t' || c == L'\n' || c == L'\r' || c == L' ' || c == 0x00A0; }

// Counts what the layout would write, so its size is known before anything is built.
struct TCountSink {
  uint64_t Length = 0;
  void Char(wchar_t) { ++Length; }
  void Text(const wchar_t*, size_t n) { Length += n; }
  void Break(long long Level) { Length += 2 + static_cast<uint64_t>(std::max(Level, 0LL)); }
};

struct TWriteSink {
  std::wstring& Out;
  void Char(wchar_t c) { Out += c; }
  void Text(const wchar_t* p, size_t n) { Out.append(p, n); }
  void Break(long long Level) {
    Out += L"\r\n";
    if (Level > 0) Out.append(static_cast<size_t>(Level), L'\t');
  }
};

// The layout of the minified text s[from, to): a line break and the level's TABs after each
// comma and each opening bracket and before each closing one, a blank after each colon. A
// closing bracket too many takes the level below 0, where lines get no TABs.
template <class TSink>
void Layout(const std::wstring& s, size_t from, size_t to, TSink& out) {
  long long level = 0;
  for (size_t i = from; i < to;) {
    const wchar_t c = s[i];
    switch (c) {
      case L'"': {
        const size_t e = std::min(StringEnd(s, i), to);
        out.Text(s.data() + i, e - i);
        i = e;
        continue;
      }
      case L',':
        out.Char(c);
        out.Break(level);
        break;
      case L':':
        out.Char(c);
        out.Char(L' ');
        break;
      case L'[':
      case L'{':
        out.Char(c);
        out.Break(++level);
        break;
      case L']':
      case L'}':
        out.Break(--level);
        out.Char(c);
        break;
      default: out.Char(c); break;
    }
    ++i;
  }
}

}  // namespace

void TQvMemo::MinifyJSON(const std::wstring& Text, std::wstring& Result) {
  std::wstring out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    if (Text[i] == L'"') {
      const size_t e = StringEnd(Text, i);
      out.append(Text, i, e - i);
      i = e;
      continue;
    }
    if (!IsLayoutBlank(Text[i])) out += Text[i];
    ++i;
  }
  Result = std::move(out);
}

uint64_t TQvMemo::PrettyPrintJSONLength(const std::wstring& Text) {
  std::wstring minified;
  MinifyJSON(Text, minified);
  size_t a = 0, b = minified.size();
  while (a < b && minified[a] <= L' ') ++a;
  while (b > a && minified[b - 1] <= L' ') --b;
  TCountSink count;
  Layout(minified, a, b, count);
  return count.Length;
}

bool TQvMemo::PrettyPrintJSON(const std::wstring& Text, std::wstring& Result) {
  std::wstring minified;
  MinifyJSON(Text, minified);
  // Blanks and control characters at both ends go (inside strings too, at the very ends).
  size_t a = 0, b = minified.size();
  while (a < b && minified[a] <= L' ') ++a;
  while (b > a && minified[b - 1] <= L' ') --b;
  // Every level adds its TABs to every line inside it: deep nesting grows the text with the square
  // of its depth. The size is counted first, and a layout too large to hold changes nothing.
  TCountSink count;
  Layout(minified, a, b, count);
  if (count.Length > kMaxJSONLayoutLength) return false;
  try {
    std::wstring out;
    out.reserve(static_cast<size_t>(count.Length));
    TWriteSink write{out};
    Layout(minified, a, b, write);
    Result = std::move(out);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

bool TQvMemo::JSONSelection(bool bAllOnNoSelection) {
  if (!CommandAllowed(cgRDHM)) return false;
  if (!CanCopy()) {
    if (!bAllOnNoSelection) return false;
    SelectAll(true);
    if (!CanCopy()) return false;
  }
  return true;
}

void TQvMemo::acnJSONPrettyPrint(bool bAllOnNoSelection) {
  if (!JSONSelection(bAllOnNoSelection)) return;
  const std::wstring text = GetSelText();
  std::wstring result;
  if (!PrettyPrintJSON(text, result)) {
    ShowMessage(Format(L"The JSON text nests too deeply to be laid out: it would take {} characters. Nothing was "
                       L"changed.",
                       PrettyPrintJSONLength(text)));
    return;
  }
  if (result != text) SetSelText(result);
}

void TQvMemo::acnJSONMinify(bool bAllOnNoSelection) {
  if (!JSONSelection(bAllOnNoSelection)) return;
  const std::wstring text = GetSelText();
  std::wstring result;
  MinifyJSON(text, result);
  if (result != text) SetSelText(result);
}
