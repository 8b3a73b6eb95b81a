// TEmmet: lookups in the data file, renumbering of snippet tab stops, the style-sheet and text
// expansions, and the filler-text generator.
#include <climits>

#include "common/MemIni.h"
#include "emmet/Emmet.Internal.h"
#include "emmet/Emmet.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

using namespace emmet_detail;

namespace {

// Supplies the expansions with text: entries are looked up in the section of the current syntax
// first and, when that gives nothing, in the one it extends. Style-sheet and plain-text expansion
// finish here, while the markup expansion calls in for values and filler. State carries over
// between calls: FTabStopIndex grows with the stops handed out, and the filler opening is spent by
// the first request. FLoremText, FLoremNr and FLoremFound take a filler element's result to the
// code that places or repeats it.
constexpr size_t npos = std::wstring::npos;
constexpr int kDefaultLoremWords = 30;

// The decimal number of a tab stop; a name or other text there is a data error the user sees.
int TabStopNumber(const std::wstring& text) {
  if (text.empty() || text.size() > 9) throw EConvertError(L"'" + text + L"' is not a valid integer value");
  for (wchar_t c : text)
    if (!IsDigit(c)) throw EConvertError(L"'" + text + L"' is not a valid integer value");
  return static_cast<int>(SaturatedNumber(text, INT_MAX));
}

// The first character of a word as a capital, when it has one.
wchar_t Capital(wchar_t c) {
  wchar_t buffer[2] = {c, 0};
  CharUpperBuffW(buffer, 1);
  return buffer[0];
}

}  // namespace

bool TEmmet::AbbreviationExists(const std::wstring& name) {
  return FAbbreviations->ValueExists(FSyntaxKey, name) ||
         (!FExtends.empty() && FAbbreviations->ValueExists(FExtendsKey, name));
}

// FExtendedSyntax ends up false only when the syntax's own section has a non-empty value; an entry
// that is present but empty counts as absent here. Each lookup renumbers the stops it returns and
// so may move FTabStopIndex on.
std::wstring TEmmet::AbbreviationValue(const std::wstring& name) {
  std::wstring v = FAbbreviations->ReadString(FSyntaxKey, name, L"");
  FExtendedSyntax = false;
  if (v.empty()) {
    if (!FExtends.empty()) v = FAbbreviations->ReadString(FExtendsKey, name, L"");
    FExtendedSyntax = true;
  }
  return RenumberTabStops(v);
}

std::wstring TEmmet::SnippetValue(const std::wstring& name, bool renumber) {
  std::wstring v;
  if (FAbbreviations->ValueExists(FSyntaxSnippetKey, name)) {
    v = FAbbreviations->ReadString(FSyntaxSnippetKey, name, L"");
    FExtendedSyntax = false;
  }
  if (v.empty() && !FExtends.empty() && FAbbreviations->ValueExists(FExtendsSnippetKey, name)) {
    v = FAbbreviations->ReadString(FExtendsSnippetKey, name, L"");
    FExtendedSyntax = true;
  }
  return renumber ? RenumberTabStops(v) : v;
}

// With FTabStopIndex 3, "${1:a} ${2:b}" becomes "${4:a} ${5:b}" and the index ends at 5. The index
// is raised only after the loop, so the stops of one value share one offset. A stop without a
// default is not counted; it changes only as a copy of an earlier one.
std::wstring TEmmet::RenumberTabStops(std::wstring value) {
  int count = 0;
  size_t a = value.find(L"${");
  while (a != npos) {
    Step();
    const size_t e = value.find(L'}', a);
    if (e == npos) break;  // an unclosed stop ends the value's stops
    const size_t c = value.find(L':', a);
    if (c != npos && a < c && c < e) {
      const std::wstring oldText = value.substr(a + 2, c - a - 2);
      const int n = TabStopNumber(oldText);
      ++count;
      const std::wstring newText = std::to_wstring(static_cast<long long>(n) + FTabStopIndex);
      // Only a number of the same width is written back, which keeps the position e valid for the
      // searches that follow.
      if (newText.size() == oldText.size() && newText != oldText) {
        value.replace(a + 2, oldText.size(), newText);
        // Later copies of the stop (with or without a default) follow it.
        size_t p = value.find(L"${" + oldText, e + 1);
        while (p != npos) {
          // The next character must end the number, or "${1" would also match the start of
          // "${12}".
          const size_t after = p + 2 + oldText.size();
          if (after < value.size() && (value[after] == L'}' || value[after] == L':'))
            value.replace(p + 2, oldText.size(), newText);
          p = value.find(L"${" + oldText, p + 2);
        }
      }
    }
    a = value.find(L"${", e + 1);
  }
  FTabStopIndex += count;
  return value;
}

std::wstring TEmmet::ExpandCss(const std::wstring& abbreviation) {
  if (abbreviation.empty()) return std::wstring();
  std::wstring prefix, name = abbreviation;
  // "-w-name" splits into the prefix "-w-" and "name"; a single dash, as in "-name", gives the
  // prefix "-". A prefix that matches none of the cases below is dropped and the plain value
  // returned.
  if (abbreviation[0] == L'-') {
    const size_t q = abbreviation.find(L'-', 1);
    prefix = q == npos ? std::wstring(L"-") : abbreviation.substr(0, q + 1);
    name = abbreviation.substr(prefix.size());
  }
  const std::wstring v = SnippetValue(name, false);
  if (v.empty()) return std::wstring();
  std::wstring result;
  if (!prefix.empty()) {
    if (prefix == L"-" || prefix == L"-v-") {
      result = L"-webkit-" + v + kCRLF + L"-moz-" + v + kCRLF + v;
      FMultiCursorTabs = true;
    } else if (prefix == L"-w-") {
      result = L"-webkit-" + v + kCRLF + v;
      FMultiCursorTabs = true;
    } else if (prefix == L"-m-") {
      result = L"-moz-" + v + kCRLF + v;
      FMultiCursorTabs = true;
    } else {
      result = v;
    }
    // Each vendor line has a colon of its own, so all are spaced; without a prefix only the first
    // is, and a colon further on stays as it is.
    result = ReplaceAll(result, L":", L": ");
  } else {
    result = ReplaceFirst(v, L":", L": ");
  }
  return Unescape(result);
}

std::wstring TEmmet::ExpandText(const std::wstring& abbreviation) {
  if (abbreviation.empty()) return std::wstring();
  std::wstring result = SnippetValue(abbreviation, false);
  if (!result.empty()) {
    if (result.find(L"@l") != npos) result = ExpandLoremMark(result, L"@l", 0);
  } else if (abbreviation.find(L"@l") != npos) {
    result = ExpandLoremMark(abbreviation, L"@l", 0);
  }
  if (!result.empty()) result = Unescape(ReplaceFirst(result, L":", L": "));
  return result;
}

// The fixed opening counts as two of the n words and is written whole even when n is 1. The count
// is kept in FLoremNr so that ExpandRepetition can draw new text with the same count for further
// copies.
std::wstring TEmmet::LoremWords(int n) {
  std::wstring text;
  int words = 0;
  bool capital = true;
  if (FLoremStart) {
    text = L"Lorem ipsum ";
    words = 2;
    capital = false;
  }
  const bool started = FLoremStart;
  FLoremStart = false;
  FLoremNr = n;
  if (FLorem.GetCount() == 0 && !FFilenameLorem.empty() && FileExists(FFilenameLorem)) {
    FLorem.LoadFromFile(FFilenameLorem);
    // Blank lines are no words: a word must have a first letter to capitalise.
    for (int i = FLorem.GetCount() - 1; i >= 0; --i)
      if (Trim(FLorem.Get(i)).empty()) FLorem.Delete(i);
  }
  const int count = FLorem.GetCount();
  if (count > 0) {
    static constexpr wchar_t kMarks[] = L",.;!?";
    for (int i = words; i < n; ++i) {
      Step();
      std::wstring w = Trim(FLorem.Get(count > 1 ? Random(count - 1) : 0));
      if (capital && w[0] > L'Z') {
        w[0] = Capital(w[0]);
        capital = false;
      }
      // The last word gets no mark, because the closing full stop follows it. Any mark except the
      // comma starts a new sentence.
      if (i < n - 1 && Random(32767) % 60 < 8) {
        const wchar_t mark = kMarks[Random(5)];
        w += mark;
        if (mark != L',') capital = true;
      }
      text += w + L" ";
      CheckSize(text.size());
    }
  }
  text = Trim(text);
  // Without words only the opening of the first filler text is left; later ones are empty.
  if (text.empty() && !started) return std::wstring();
  return text + L".";
}

// Returns how many characters the element takes, 0 for none, and leaves the words in FLoremText.
// For "lorem10*3" it returns 7; "loremx" is refused because an operator, an opening bracket or the
// end must follow.
size_t TEmmet::TakeLoremElement(const std::wstring& text, int level) {
  if (text.rfind(L"lorem", 0) != 0) return 0;
  size_t j = 5;
  while (j < text.size() && IsDigit(text[j])) ++j;
  if (j < text.size() && std::wstring(L"(*+>[^{").find(text[j]) == npos) return 0;
  const std::wstring digits = text.substr(5, j - 5);
  // Digits too many for a count are no number: the default count, as for a filler mark.
  const int n = digits.empty() || digits.size() > 9 ? kDefaultLoremWords
                                                    : static_cast<int>(SaturatedNumber(digits, INT_MAX));
  FLoremText = LoremWords(n);
  if (FExpandOptions.Wordwrap) FLoremText = WrapText(FLoremText, level);
  FLoremFound = true;
  return j;
}

std::wstring TEmmet::ExpandLoremMark(const std::wstring& text, const std::wstring& mark, int level) {
  const size_t at = text.find(mark);
  if (at == npos) return text;
  size_t j = at + mark.size();
  while (j < text.size() && IsDigit(text[j])) ++j;
  const std::wstring digits = text.substr(at + mark.size(), j - at - mark.size());
  int n = kDefaultLoremWords;
  if (!digits.empty() && digits.size() <= 9) n = static_cast<int>(SaturatedNumber(digits, INT_MAX));
  std::wstring words = LoremWords(n);
  if (FExpandOptions.Wordwrap) words = WrapText(words, level);
  return ReplaceFirst(text, mark + digits, words);
}

std::wstring TEmmet::WrapText(const std::wstring& text, int level) const {
  // The indent is taken off the width because each line after the first gets it in front; the
  // first continues a line already begun. CutLines treats a width below 1 as 1, so deep nesting
  // still gives a usable width.
  const std::vector<std::wstring> pieces = CutLines(text, FExpandOptions.WordwrapAt - level * FExpandOptions.TabSize);
  std::wstring out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i) out += kCRLF + Tabs(level);
    out += pieces[i];
  }
  return out;
}
