// TEmmet: creation, the expansion's entry point, tab-stop numbering and the output filters.
#include "emmet/Emmet.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "common/MemIni.h"
#include "emmet/Emmet.Internal.h"
#include "platform/SysUtils.h"

using namespace emmet_detail;

namespace {

// An expansion that takes this many steps is abandoned: nothing a person types needs it, and
// hostile text must not keep the program busy.
constexpr uint64_t kMaxSteps = 20000000;

// Adjacent literals join into one string, so each line but the last must end in its comma; without
// it two names would fuse, as "img" and "input" into "imginput".
constexpr wchar_t kInlineTags[] =
    L"a,abbr,acronym,applet,b,basefont,bdo,big,br,button,cite,code,del,dfn,em,font,i,iframe,img,"
    L"input,ins,kbd,label,map,object,q,s,samp,select,small,span,strike,strong,sub,sup,textarea,tt,"
    L"u,var";

// Breaks at CR LF only, so a lone LF stays inside its line. Empty parts are kept: "a" followed by
// CR LF gives "a" and "", and an empty text gives one empty line.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t p = 0;
  for (;;) {
    const size_t q = text.find(L"\r\n", p);
    if (q == std::wstring::npos) {
      lines.push_back(text.substr(p));
      return lines;
    }
    lines.push_back(text.substr(p, q - p));
    p = q + 2;
  }
}

// The break goes between lines and not after the last, which makes this the inverse of SplitLines.
std::wstring JoinLines(const std::vector<std::wstring>& lines) {
  std::wstring out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += kCRLF;
    out += lines[i];
  }
  return out;
}

// Nothing is put between the trimmed lines, so the result holds no CR LF and a filter that runs
// later sees a single line.
std::wstring SingleLineFilter(const std::wstring& text) {
  std::wstring out;
  for (const std::wstring& line : SplitLines(text)) out += Trim(line);
  return out;
}

// The ampersand must be replaced first; otherwise the "&" of a fresh "&lt;" would be escaped
// again, giving "&amp;lt;".
std::wstring EscapeFilter(const std::wstring& text) {
  return ReplaceAll(ReplaceAll(ReplaceAll(text, L"&", L"&amp;"), L"<", L"&lt;"), L">", L"&gt;");
}

// The quoted value of the attribute Name (with its leading blank) in line, and where it stands.
bool FindQuotedAttribute(const std::wstring& line, const std::wstring& name, size_t& at, std::wstring& value) {
  const size_t p = line.find(L" " + name + L"=\"");
  if (p == std::wstring::npos) return false;
  // The 3 counts the blank, the equals sign and the opening quote around the name.
  const size_t from = p + name.size() + 3;
  const size_t q = line.find(L'"', from);
  if (q == std::wstring::npos) return false;
  at = p + 1;
  value = line.substr(from, q - from);
  return true;
}

// After every element with an id or class, a comment line naming them below its closing line.
// Step is called for every line looked at, so that the search for closing lines stays bounded.
std::wstring CommentFilter(const std::wstring& text, const std::function<void()>& Step) {
  const std::vector<std::wstring> lines = SplitLines(text);
  // Comments are collected per closing line and merged in at the end, so line indexes stay valid
  // during the scan and added comments are never searched themselves.
  std::vector<std::vector<std::wstring>> after(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::wstring& line = lines[i];
    size_t idAt = 0, classAt = 0;
    std::wstring id, cls;
    const bool hasId = FindQuotedAttribute(line, L"id", idAt, id);
    const bool hasClass = FindQuotedAttribute(line, L"class", classAt, cls);
    if (!hasId && !hasClass) continue;
    // Searching backwards from the attribute finds the tag it belongs to, even when other tags
    // stand earlier on the line.
    const size_t lt = line.rfind(L'<', hasClass ? classAt : idAt);
    if (lt == std::wstring::npos) continue;
    size_t nameEnd = line.find(L' ', lt);
    if (nameEnd == std::wstring::npos) nameEnd = line.size();
    const std::wstring name = line.substr(lt + 1, nameEnd - lt - 1);
    if (name.empty()) continue;
    std::wstring comment = L"<!-- /";
    if (hasId) comment += L"#" + id;
    if (hasClass) comment += L"." + cls;
    comment += L" -->";
    // Depth counts the open elements of this name. For the lines <div id="a">, <div>, </div>,
    // </div> it goes 1, 2, 1, 0, so the comment lands below the fourth line. When it never reaches
    // 0, no comment is added.
    int depth = 1;
    for (size_t j = i; j < lines.size(); ++j) {
      Step();
      // On the element's own line the search starts behind the first letter of its name, so that
      // the opening tag does not count itself.
      const size_t k = lines[j].find(name, j == i ? lt + 2 : 0);
      if (k == std::wstring::npos) continue;
      if (k > 0 && lines[j][k - 1] == L'/') {
        --depth;
      } else {
        ++depth;
      }
      if (depth == 0) {
        // The comment takes over the leading tabs of the closing line and so lines up with it.
        size_t tabs = 0;
        while (tabs < lines[j].size() && lines[j][tabs] == L'\t') ++tabs;
        after[j].push_back(std::wstring(tabs, L'\t') + comment);
        break;
      }
    }
  }
  std::vector<std::wstring> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    out.push_back(lines[i]);
    out.insert(out.end(), after[i].begin(), after[i].end());
  }
  return JoinLines(out);
}

// Empty parts are kept, so "e||s" gives "e", "" and "s"; ApplyFilters skips the empty ones.
std::vector<std::wstring> SplitBars(const std::wstring& text) {
  std::vector<std::wstring> parts;
  size_t p = 0;
  for (;;) {
    const size_t q = text.find(L'|', p);
    parts.push_back(text.substr(p, q == std::wstring::npos ? std::wstring::npos : q - p));
    if (q == std::wstring::npos) return parts;
    p = q + 1;
  }
}

}  // namespace

TEmmet::TEmmet(const std::wstring& ASnippetsFile, const std::wstring& ALoremFile)
    : FFilenameSnippets(ASnippetsFile), FFilenameLorem(ALoremFile) {
  FAbbreviations = std::make_unique<TMemIniFile>(ASnippetsFile);
  FTagInlineLevel.SetCommaText(kInlineTags);
  FTagInlineLevel.SetSorted(true);
  FMultiplicationMax = 1000;
  FLoremStart = true;
}

// Defined here because the header only forward-declares TMemIniFile, and the unique_ptr needs the
// complete type to delete it.
TEmmet::~TEmmet() = default;

TExpandOptions TEmmet::DefaultOptions(const std::wstring& ASyntax) {
  TExpandOptions opt;
  opt.AlwaysAddNewLine = ASyntax == L"xml";
  return opt;
}

std::wstring TEmmet::ExpandAbbreviation(const std::wstring& AString, const std::wstring& ASyntax,
                                        const std::wstring& ASelText, std::wstring& ASection,
                                        bool& bMultiCursorTabs) {
  return ExpandAbbreviation(AString, ASyntax, ASelText, ASection, bMultiCursorTabs, DefaultOptions(ASyntax));
}

std::wstring TEmmet::ExpandAbbreviation(const std::wstring& AString, const std::wstring& ASyntax,
                                        const std::wstring& ASelText, std::wstring& ASection,
                                        bool& bMultiCursorTabs, const TExpandOptions& opt) {
  // All state of the running expansion is reset up front, since an earlier one may have ended in
  // an exception and left pending tags, aliases or counts behind. A new field of that kind must be
  // reset here too.
  ASection.clear();
  bMultiCursorTabs = false;
  FLoremStart = true;
  FLoremText.clear();
  FLoremNr = 0;
  FLoremFound = false;
  FExpandOptions = opt;
  FTagList.clear();
  FFilters.clear();
  FRecursiveIndex = 0;
  FSelection = ASelText;
  FTabStopIndex = 0;
  FMultiCursorTabs = false;
  FExtendedSyntax = false;
  FAliasChain.clear();
  FSteps = 0;

  std::wstring abbreviation = AString;
  const size_t bar = abbreviation.find(L'|');
  const std::wstring syntaxFilters = FAbbreviations->ReadString(ASyntax, L"filters", L"");
  // The first bar starts the filter list only if the syntax names filters of its own; otherwise it
  // stays in the abbreviation. Typed filters come before those of the syntax: "p|e" with the
  // setting "x|y" gives "e", "x", "y".
  if (bar != std::wstring::npos && !syntaxFilters.empty()) {
    std::vector<std::wstring> filters = SplitBars(abbreviation.substr(bar + 1) + L"|" + syntaxFilters);
    abbreviation.resize(bar);
    bool wrapTaken = false;
    for (const std::wstring& f : filters) {
      if (f == L"t" || f == L"T") {
        FExpandOptions.TrimLineMarkers = true;
      } else if (!wrapTaken && !f.empty() && f[0] == L'w') {
        wrapTaken = true;
        FExpandOptions.Wordwrap = true;
        int width = 0;
        if (f.size() > 1 && TryStrToInt(f.substr(1), width)) FExpandOptions.WordwrapAt = width;
      } else {
        FFilters.push_back(f);
      }
    }
  }

  FSyntax = ASyntax == L"xslt" ? std::wstring(L"xsl") : ASyntax;
  FExtends = FAbbreviations->ReadString(FSyntax, L"extends", L"");
  const std::wstring type = FAbbreviations->ReadString(FSyntax, L"type", L"");
  // Text that already starts with a tag is no abbreviation. ASection stays empty on this path.
  if (type == L"xml" && !abbreviation.empty() && abbreviation[0] == L'<') return std::wstring();
  FSyntaxKey = L"abbreviations-" + FSyntax;
  FExtendsKey = L"abbreviations-" + FExtends;
  FSyntaxSnippetKey = L"snippets-" + FSyntax;
  FExtendsSnippetKey = L"snippets-" + FExtends;

  std::wstring result;
  try {
    if (type == L"xml") {
      result = ApplyFilters(ExpandHtml(abbreviation, 0));
    } else if (type == L"css") {
      result = ExpandCss(abbreviation);
    } else if (type == L"md") {
      result = ExpandText(abbreviation);
    } else {
      result = abbreviation;
    }
  } catch (const TNotAnAbbreviation&) {
    result.clear();
  }

  // Bare caret marks become numbered stops once the result has numbered ones, continuing from the
  // last number: with FTabStopIndex at 2, "a|b|" becomes "a${3}b${4}". Without numbered stops the
  // bars remain, unless the option asks for numbers, which then start at 1.
  if (FExpandOptions.AlwaysReturnIndexedTabStops ||
      (FTabStopIndex >= 1 && result.find(L'|') != std::wstring::npos)) {
    std::wstring numbered;
    int k = FTabStopIndex;
    for (wchar_t c : result) {
      if (c == L'|') {
        numbered += L"${" + std::to_wstring(++k) + L"}";
      } else {
        numbered += c;
      }
    }
    result = std::move(numbered);
  }

  ASection = FExtendedSyntax ? FExtends : FSyntax;
  bMultiCursorTabs = FMultiCursorTabs;
  return result;
}

// The options act first, then the filters in list order, chosen by first letter. Order matters:
// after "e" no "<" is left, so a following "c" adds no comments, whereas "c" before "e" gets its
// comments escaped too.
std::wstring TEmmet::ApplyFilters(const std::wstring& text) {
  std::wstring out = text;
  // Lines scanned by the comment filter draw on the same step budget as the expansion itself.
  const std::function<void()> step = [this] { Step(); };
  if (FExpandOptions.SingleLine) out = SingleLineFilter(out);
  if (FExpandOptions.CommentTags) out = CommentFilter(out, step);
  for (const std::wstring& f : FFilters) {
    if (f.empty()) continue;
    switch (f[0]) {
      case L'c': out = CommentFilter(out, step); break;
      case L'e': out = EscapeFilter(out); break;
      case L's':
        if (!FExpandOptions.SingleLine) out = SingleLineFilter(out);
        break;
      default: break;
    }
  }
  return out;
}

bool TEmmet::GetAbbreviationNames(const std::wstring& ASyntax, TStringList& AList) {
  TStringList names;
  FAbbreviations->ReadSection(L"abbreviations-" + ASyntax, names);
  AList.AddStrings(names);
  // Only one level is followed: a syntax that the extended one extends in turn is not read.
  const std::wstring extends = FAbbreviations->ReadString(ASyntax, L"extends", L"");
  if (!extends.empty()) {
    names.Clear();
    FAbbreviations->ReadSection(L"abbreviations-" + extends, names);
    AList.AddStrings(names);
  }
  return AList.GetCount() > 0;
}

bool TEmmet::GetSnippetNames(const std::wstring& ASyntax, TStringList& AList) {
  TStringList names;
  FAbbreviations->ReadSection(L"snippets-" + ASyntax, names);
  AList.AddStrings(names);
  const std::wstring extends = FAbbreviations->ReadString(ASyntax, L"extends", L"");
  if (!extends.empty()) {
    names.Clear();
    FAbbreviations->ReadSection(L"snippets-" + extends, names);
    AList.AddStrings(names);
  }
  return AList.GetCount() > 0;
}

void TEmmet::AddHTMLTagListForValidation(const TStringList& AList) {
  if (AList.GetCount() == 0 || FHTMLTagList) return;
  FHTMLTagList = std::make_unique<TStringList>();
  // Case rule, order and duplicate rule are set before the names go in, so that they hold for each
  // name added.
  FHTMLTagList->SetCaseSensitive(false);
  FHTMLTagList->SetSorted(true);
  FHTMLTagList->SetDuplicates(dupIgnore);
  FHTMLTagList->AddStrings(AList);
}

bool TEmmet::IsTagValid(const std::wstring& s) const {
  if (!FHTMLTagList) return true;
  int index = 0;
  return FHTMLTagList->Find(s, index);
}

void TEmmet::Step() {
  if (++FSteps > kMaxSteps)
    throw EEmmetError(L"The abbreviation takes too long to expand; nothing was inserted.");
}

// A length of exactly kMaxOutputLength still passes.
void TEmmet::CheckSize(size_t length) const {
  if (length > kMaxOutputLength)
    throw EEmmetError(Format(L"The abbreviation expands to more than {} characters; nothing was inserted.",
                             kMaxOutputLength));
}

int TEmmet::Random(int Range) {
  // Must come first: both the clamp and the distribution below need an upper bound that is not
  // less than 0.
  if (Range <= 1) return 0;
  // A supplied function is held to the range, so a 7 for Range 5 becomes 4 and callers can rely on
  // the bounds.
  if (FRandom) return std::clamp(FRandom(Range), 0, Range - 1);
  // One generator for the whole program, seeded once from the clock at its first use.
  static std::mt19937 generator(
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return std::uniform_int_distribution<int>(0, Range - 1)(generator);
}
