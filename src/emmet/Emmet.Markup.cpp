// TEmmet: the markup expansion. An abbreviation is read left to right at one indent level;
// children, groups, repetitions and aliases recurse. Pending closing tags wait on FTagList, and
// every level closes only what it opened (the depth it found on entry is its base), except that
// "^" climbs out of the level's parent too.
#include <algorithm>

#include "common/MemIni.h"
#include "emmet/Emmet.Internal.h"
#include "emmet/Emmet.h"
#include "platform/SysUtils.h"

using namespace emmet_detail;

namespace {

// Turns an abbreviation such as "ul>li*3" into indented HTML. ExpandHtml scans for operators and
// hands the text between them to ExpandElement, which looks the name up or builds a tag and pushes
// the closing tag still owed on FTagList; ExpandHtml pops it when the element is over. Aliases,
// groups and repetitions come back into ExpandHtml, with FRecursiveIndex telling the outermost
// call apart. Filler waits in FLoremText for the tag that is to hold it, and a selection to be
// wrapped is used up from FSelection, so what one step takes is gone for the next.
constexpr size_t npos = std::wstring::npos;
// Aliases that lead to aliases this many times are taken as a cycle.
constexpr size_t kMaxAliasChain = 16;

// "|" when text ends with an opening tag (an element still empty), else nothing.
std::wstring CaretMark(const std::wstring& text) {
  if (text.empty() || text.back() != L'>') return std::wstring();
  const size_t lt = text.rfind(L'<');
  if (lt == npos || lt + 1 >= text.size() || text[lt + 1] == L'/') return std::wstring();
  return L"|";
}

bool HasTag(const std::wstring& s) { return s.find(L'<') != npos; }

// The name of the tag a value opens with, whose closing tag the value leaves pending; empty for
// a value that closes itself ("/>").
std::wstring FirstTagName(const std::wstring& v) {
  if (v.size() < 2 || v.find(L"/>") != npos) return std::wstring();
  const size_t end = v.find_first_of(L" \t\r\n>", 1);
  if (end != npos) return v.substr(1, end - 1);
  return v.substr(1, v.size() - 2);
}

std::wstring ClosingTagOf(const std::wstring& v) {
  const std::wstring name = FirstTagName(v);
  return name.empty() ? std::wstring() : L"</" + name + L">";
}

// Attribute text as written in brackets, turned into blank-led name="value" pairs.
std::wstring FormatAttributes(const std::wstring& text) {
  std::vector<std::wstring> items;
  if (text.find(L' ') == npos) {
    items.push_back(text);
  } else {
    std::wstring item;
    size_t i = 0;
    while (i < text.size()) {
      const wchar_t c = text[i];
      if (c == L'"' || c == L'\'') {
        const size_t q = text.find(c, i + 1);
        if (q == npos) {  // an unclosed quote takes the rest of the text
          item += text.substr(i);
          break;
        }
        item += text.substr(i, q - i + 1);
        items.push_back(item);
        item.clear();
        // Skips the quote and the separator after it: in a="b c" d=e the quote closes at 6 and the
        // scan resumes at 8, on the d.
        i = q + 2;
      } else if (c == L' ') {
        items.push_back(item);
        item.clear();
        ++i;
      } else {
        item += c;
        ++i;
      }
    }
    items.push_back(item);
  }
  std::wstring out;
  for (const std::wstring& item : items) {
    if (item.empty()) continue;  // blanks in a row separate, they make no attribute
    const size_t eq = item.find(L'=');
    std::wstring value = eq == npos ? std::wstring() : item.substr(eq + 1);
    const std::wstring name = eq == npos ? item : item.substr(0, eq);
    // Single quotes become double ones, so x='1' and x=1 both come out as x="1"; a bare name gets
    // an empty value.
    if (!value.empty() && value[0] == L'\'') value = ReplaceAll(value, L"'", L"\"");
    if (value.empty()) {
      value = L"\"\"";
    } else if (value[0] != L'"') {
      value = L"\"" + value + L"\"";
    }
    out += L" " + name + L"=" + value;
  }
  return out;
}

// The name of the first formatted attribute (text after the leading blank up to "=").
std::wstring FirstAttributeName(const std::wstring& formatted) {
  const size_t eq = formatted.find(L'=');
  return eq == npos || eq < 1 ? std::wstring() : formatted.substr(1, eq - 1);
}

// Attributes, id and class of an element merged into the first tag of an abbreviation's value.
std::wstring MergeIntoFirstTag(std::wstring v, const std::wstring& attributes, const std::wstring& id,
                               const std::wstring& cls) {
  size_t p = v.find_first_of(L"(+/>^");
  if (p == npos) return v;
  const wchar_t c = v[p];
  if (!attributes.empty()) {
    const std::wstring f = FormatAttributes(attributes);
    const std::wstring name = FirstAttributeName(f);
    const size_t at = name.empty() ? npos : v.find(L" " + name + L"=\"");
    const size_t closeQuote = at == npos ? npos : v.find(L'"', at + name.size() + 3);
    // The value already has this attribute, so it is replaced, not doubled. With <a href=""> and
    // href=x, 8 characters at index 2 go and 9 come in, so p moves from 10 to 11 and still points
    // at ">". Only the first of the given attributes is looked for.
    if (closeQuote != npos) {
      v.erase(at, closeQuote - at + 1);
      v.insert(at, f);
      if (at < p) p = p + f.size() - (closeQuote - at + 1);
    } else {
      v.insert(p, f);
    }
  }
  // The id and the class both go in at p, so the class, inserted last, stands before the id. In
  // front of "/" the blank is put behind the text instead, to keep it apart from the slash.
  if (!id.empty()) v.insert(p, c == L'/' ? id + L" " : L" " + id);
  if (!cls.empty()) {
    if (c != L'/') {
      v.insert(p, L" " + cls);
    } else if (p == 0 || v[p - 1] == L' ') {
      v.insert(p, cls + L" ");
    } else {
      v.insert(p, L" " + cls + L" ");
    }
  }
  return v;
}

// A line of a wrapped selection without blanks around it and, when asked, without its list
// marker ("1.", "*", "-").
std::wstring CleanSelectionLine(const std::wstring& line, bool trimMarkers) {
  std::wstring s = Trim(line);
  if (!trimMarkers || s.empty()) return s;
  // "12. Milk" becomes "Milk", but "3 eggs" keeps its number, since a dot must follow the digits
  // directly.
  size_t i = 0;
  while (i < s.size() && IsDigit(s[i])) ++i;
  if (i > 0 && i < s.size() && s[i] == L'.') return Trim(s.substr(i + 1));
  if (s.size() >= 2 && (s[0] == L'*' || s[0] == L'-') && s[1] == L' ') return Trim(s.substr(2));
  return s;
}

}  // namespace

std::wstring TEmmet::PopTag() {
  if (FTagList.empty()) return std::wstring();
  std::wstring t = std::move(FTagList.back());
  FTagList.pop_back();
  return t;
}

std::wstring TEmmet::ParentTagName() const {
  if (FTagList.empty()) return std::wstring();
  std::wstring p = FTagList.back();
  if (p.rfind(L"</", 0) == 0) p.erase(0, 2);
  if (!p.empty() && p.back() == L'>') p.pop_back();
  return p;
}

bool TEmmet::IsInlineName(const std::wstring& name) const {
  if (FExpandOptions.AlwaysAddNewLine || name.empty()) return false;
  int index = 0;
  return FTagInlineLevel.Find(name, index);
}

// The first tag alone decides, so a block inside an inline element counts as inline. Text without
// a tag is inline too.
bool TEmmet::IsInlineText(const std::wstring& text) const {
  const size_t lt = text.find(L'<');
  if (text.empty() || lt == npos) return true;
  size_t s = lt + 1;
  if (s < text.size() && text[s] == L'/') ++s;
  size_t e = s;
  while (e < text.size() && text[e] != L' ' && text[e] != L'>' && text.compare(e, 2, L"/>") != 0) ++e;
  return IsInlineName(text.substr(s, e - s));
}

std::wstring TEmmet::ResolveEmptyTag() {
  const std::wstring parent = ParentTagName();
  if (!parent.empty()) {
    const std::wstring mapped = FAbbreviations->ReadString(L"elementmap", parent, L"");
    if (!mapped.empty()) return mapped;
  }
  if (FExpandOptions.AlwaysAddNewLine) return L"div";
  return IsInlineName(parent) ? L"span" : L"div";
}

std::wstring TEmmet::ExpandHtml(std::wstring text, int level) {
  // The counter is lowered only on a normal return, and an exception also leaves its tags on
  // FTagList, so both need a reset before the next expansion.
  if (++FRecursiveIndex > kMaxNesting) throw TNotAnAbbreviation();
  text = Unescape(text);
  const bool indent = FExpandOptions.IndentChilds;
  int lvl = indent ? level : 0;
  const int givenLevel = lvl;
  long long base = static_cast<long long>(FTagList.size());
  const size_t n = text.size();
  size_t start = 0, pos = 0;
  std::wstring out;
  bool inlineLast = false;
  auto depth = [this] { return static_cast<long long>(FTagList.size()); };
  auto climb = [&] {
    // Pops while the depth is at or above base, so the parent's tag goes too. In "ul>li^p" the
    // inner level starts with base 1 and lvl 1; li and ul are closed, lvl falls to -1, and the
    // increment after the climb makes it 0, the level of ul, for p. The closing tag of p is left
    // to the outer call, since depth 1 is not above base 1.
    while (!FTagList.empty() && depth() >= base) {
      const std::wstring tag = PopTag();
      out += CaretMark(out) + tag;
      if (!IsInlineText(tag)) out += kCRLF;
      if (indent) --lvl;
    }
  };

  while (pos < n) {
    Step();
    const wchar_t ch = text[pos];
    switch (ch) {
      // Quoted, bracketed and braced text is skipped, so blanks and operators in it are literal.
      // An opener without its partner is stepped over alone, and the text after it is scanned as
      // usual.
      case L'"': {
        const size_t q = text.find(L'"', pos + 1);
        if (q != npos) pos = q;
        break;
      }
      case L'[':
      case L'{': {
        const size_t q = MatchClose(text, pos, ch, ch == L'[' ? L']' : L'}');
        if (q != npos) pos = q;
        break;
      }
      case L' ':
        // Abbreviations are written without blanks: text with one is prose, not an abbreviation.
        throw TNotAnAbbreviation();
      case L'(': {
        if (start < pos) out += ExpandElement(text.substr(start, pos - start), lvl, text);
        start = pos;
        out += ExpandGroup(text, pos, lvl);
        start = pos + 1;
        break;
      }
      case L'*': {
        const size_t m = pos;
        size_t p = pos + 1;
        while (p < n && IsDigit(text[p])) ++p;
        // The child part is repeated with its parent, so ExpandRepetition reads it from text
        // itself. This scan, its copy in ExpandGroup and the one that completes the unit must stop
        // at the same place, or the part is lost or expanded twice.
        if (p < n && text[p] == L'>') {
          ++p;
          while (p < n && text[p] != L'>' && text[p] != L'^') ++p;
        }
        out += ExpandRepetition(text, start, m, lvl);
        start = p;
        pos = p - 1;
        break;
      }
      case L'+': {
        if (pos == n - 1) {
          ++pos;  // a trailing "+" belongs to the element's name
          break;
        }
        const bool hadText = start < pos;
        if (hadText) {
          const std::wstring e = ExpandElement(text.substr(start, pos - start), lvl, text);
          inlineLast = IsInlineText(e);
          out += inlineLast && HasTag(e) ? Trim(e) : e;
        }
        // Closes the previous sibling. An element that left no tag pending, such as a self-closing
        // one, gets its line break from the second branch.
        if (depth() > base) {
          const std::wstring tag = PopTag();
          out += CaretMark(out) + tag;
          if (!inlineLast) out += kCRLF;
        } else if (hadText && !inlineLast) {
          out += kCRLF;
        }
        start = pos + 1;
        break;
      }
      case L'>': {
        FLoremText.clear();
        const int saved = lvl;
        const std::wstring parentText = text.substr(start, pos - start);
        const std::wstring parent = start < pos ? ExpandElement(parentText, lvl, text) : std::wstring();
        if (indent && !(FSyntax != L"xml" && parentText.rfind(L"html", 0) == 0)) ++lvl;
        pos = pos + 1;
        // Filler right after ">" is taken before the recursion. For "p>lorem5" nothing remains,
        // the child is empty and the words are added behind the parent's tag below. For
        // "ul>lorem5*2" the rest is "*2", and ExpandRepetition puts the words into an element
        // named by ResolveEmptyTag.
        const size_t loremLength = TakeLoremElement(text.substr(pos), lvl);
        pos += loremLength;
        const bool loremEnded = loremLength > 0 && pos >= n;
        const std::wstring x = ExpandHtml(text.substr(std::min(pos, n)), lvl);
        const bool xInline = IsInlineText(x);
        std::wstring block;
        if (xInline) {
          block = parent + (HasTag(x) ? Trim(x) : x);
          inlineLast = true;
        } else {
          block = parent + kCRLF + x;
        }
        if (!EndsWithLineBreak(block) && !xInline) block += kCRLF;
        out += block;
        if (loremEnded) {
          out += FLoremText;
          FLoremText.clear();
        }
        start = pos = n;  // the child took the rest of the text
        if (indent) lvl = saved;
        break;
      }
      case L'^': {
        if (start < pos) {
          const std::wstring e = ExpandElement(text.substr(start, pos - start), lvl, text);
          out += IsInlineText(e) && HasTag(e) ? Trim(e) : e;
        }
        climb();
        while (pos + 1 < n && text[pos + 1] == L'^' && pos + 1 != n - 1) {
          --base;
          climb();
          ++pos;
        }
        if (indent) ++lvl;
        start = pos + 1;
        break;
      }
      default:
        break;
    }
    ++pos;
    if (pos >= n && start < n) {
      std::wstring e = ExpandElement(text.substr(start), lvl, text);
      if (depth() > base) {
        const std::wstring tag = PopTag();
        e += CaretMark(e) + tag;
        if (!inlineLast && !IsInlineText(tag)) e += kCRLF;
      }
      if (out.empty() || EndsWithLineBreak(out)) {
        out += e;
      } else {
        const size_t first = e.find_first_not_of(std::wstring(L"\t ") + kNbsp);
        out += first != npos && e[first] == L'<' ? Trim(e) : e;
      }
      if (indent) --lvl;
      start = n;
    }
    CheckSize(out.size());
  }

  std::wstring closing;
  // Take "ul>li>a" with li a block, a inline and no data entries for the three. The level of li
  // had an inline child, so "</li>" follows it directly and a line break comes after. At the outer
  // level the child was a block, so "</ul>" stands on its own line with that level's indent.
  while (depth() > base) {
    const std::wstring t = PopTag();
    const bool tInline = IsInlineText(t);
    if (inlineLast) {
      closing += t;
      if (!tInline) closing += kCRLF;
      inlineLast = false;
    } else {
      if (!closing.empty() && !EndsWithLineBreak(closing) && !tInline) closing += kCRLF;
      closing += tInline ? t : Tabs(lvl) + t;
    }
    if (indent) --lvl;
  }
  out += closing;

  --FRecursiveIndex;
  std::wstring result = out;
  // Only the outermost call wraps here, and only what repetitions have not already taken from
  // FSelection.
  if (FRecursiveIndex == 0 && !FSelection.empty())
    result = WrapSelection(out, FSelection.find(L'\n') == npos);
  // An inner level must keep its leading tabs, which are the indent its caller builds on.
  if (FTagList.empty() && givenLevel == 0) result = Trim(result);
  if (FRecursiveIndex == 0 && std::count(result.begin(), result.end(), L'\n') == 1 && result.back() == L'\n') {
    result.pop_back();
    if (!result.empty() && result.back() == L'\r') result.pop_back();
  }
  // The form with a blank goes first, or "<br />" would become "<br >".
  if (!FExpandOptions.AddSlashToEmptyTags) result = ReplaceAll(ReplaceAll(result, L" />", L">"), L"/>", L">");
  return result;
}

// An alias may contain its own name: if ul stood for "ul>li", the inner ul would be found on the
// chain, and ExpandElement would go on to build it as a plain tag. Names are kept in lower case,
// so a different spelling does not get past the check.
std::wstring TEmmet::ExpandAlias(const std::wstring& name, const std::wstring& value, int level, bool& known) {
  const std::wstring key = LowerCase(name);
  if (FAliasChain.size() >= kMaxAliasChain || std::find(FAliasChain.begin(), FAliasChain.end(), key) != FAliasChain.end()) {
    known = false;  // the alias leads back to itself: the name is taken as unknown
    return std::wstring();
  }
  known = true;
  FAliasChain.push_back(key);
  std::wstring x = ExpandHtml(value, level);
  FAliasChain.pop_back();
  return x;
}

// The parts are peeled off in a fixed order: the whole text is tried as a snippet name, then
// "{...}", "[...]" and the "#" and "." chain are removed, and what remains is the name. The braces
// go first so that a dot or bracket in the text is not read as a class or attribute. A bare name
// that is neither in the data, filler nor a valid tag gives an empty string, which
// ExpandRepetition replaces with a default element.
std::wstring TEmmet::ExpandElement(const std::wstring& text, int level, const std::wstring& levelText) {
  Step();
  std::wstring e = Trim(text);
  if (!e.empty()) {
    const std::wstring snippet = SnippetValue(e, true);
    if (!snippet.empty()) return Unescape(snippet);
  }

  // The text block "{...}" (not "${").
  std::wstring content;
  for (size_t i = 0; i < e.size(); ++i) {
    if (e[i] != L'{' || (i > 0 && e[i - 1] == L'$')) continue;
    const size_t close = MatchClose(e, i, L'{', L'}');
    if (close != npos) {
      content = e.substr(i + 1, close - i - 1);
      e.erase(i, close - i + 1);
      if (content.find(L"@lorem") != npos) content = ExpandLoremMark(content, L"@lorem", level);
    }
    break;
  }

  const std::wstring indentText = FExpandOptions.IndentChilds ? Tabs(level) : std::wstring();
  // A literal tag is taken as written: dots and brackets in it are no classes or attributes.
  if (!e.empty() && e[0] == L'<') {
    // Braced text waits together with the closing tag, so it comes after any children.
    const std::wstring entry = content + ClosingTagOf(e);
    if (!entry.empty()) FTagList.push_back(entry);
    return e;
  }

  std::wstring namePart = e, attributes;
  const size_t bracket = e.find(L'[');
  if (bracket != npos) {
    namePart = e.substr(0, bracket);
    const size_t close = e.find(L']', bracket);
    attributes = e.substr(bracket + 1, close == npos ? npos : close - bracket - 1);
  }

  std::wstring id, cls;
  // "div#a.b.c" gives the name "div", id="a" and class="b c"; repeated ids are joined with a blank
  // in the same way.
  const size_t chainStart = namePart.find_first_of(L"#.");
  if (chainStart != npos) {
    size_t chainEnd = namePart.find_first_of(L"\t (*+>[^{", chainStart);
    if (chainEnd == npos) chainEnd = namePart.size();
    const std::wstring chain = namePart.substr(chainStart, chainEnd - chainStart);
    namePart.erase(chainStart, chainEnd - chainStart);
    std::wstring ids, classes;
    size_t p = 0;
    while (p < chain.size()) {
      size_t q = chain.find_first_of(L"#.", p + 1);
      if (q == npos) q = chain.size();
      const std::wstring part = chain.substr(p + 1, q - p - 1);
      std::wstring& target = chain[p] == L'#' ? ids : classes;
      if (!target.empty()) target += L" ";
      target += part;
      p = q;
    }
    if (!ids.empty()) id = L"id=\"" + ids + L"\"";
    if (!classes.empty()) cls = L"class=\"" + classes + L"\"";
  }
  const std::wstring& name = namePart;

  if (!name.empty() && AbbreviationExists(name)) {
    std::wstring v = AbbreviationValue(name);
    std::wstring ind = indentText;
    bool expanded = false;
    bool known = true;
    // A value that does not start with a tag is an alias. ExpandHtml has already indented it and
    // closed what it opened, hence the cleared indent here and no push below.
    if (!v.empty() && v[0] != L'<') {
      v = ExpandAlias(name, v, level, known);
      ind.clear();
      expanded = true;
    }
    if (known) {
      std::wstring result = !v.empty() && v[0] == L'<' ? ind + MergeIntoFirstTag(v, attributes, id, cls) + content
                                                         : ind + v + content;
      result = Unescape(result);
      if (!expanded) {
        const std::wstring closingTag = ClosingTagOf(v);
        if (!closingTag.empty()) FTagList.push_back(closingTag);
      }
      return result;
    }
  }

  if (!attributes.empty() || !id.empty() || !cls.empty())
    return Unescape(BuildOpenTag(name, attributes, id, cls, content, level));
  if (TakeLoremElement(levelText, level) > 0) return FLoremText;
  if (IsTagValid(name)) return Unescape(BuildOpenTag(name, L"", L"", L"", content, level));
  return std::wstring();
}

// An unnamed element must get its name before its closing tag is pushed, since the parent is read
// from the top of FTagList. The caller receives the tag open and has to see that the pushed entry
// is popped later. With nothing but content there is no tag and no push.
std::wstring TEmmet::BuildOpenTag(std::wstring name, const std::wstring& attributes, const std::wstring& id,
                                  const std::wstring& cls, const std::wstring& content, int level) {
  if (name.empty() && attributes.empty() && id.empty() && cls.empty()) return content;
  const std::wstring indentText = FExpandOptions.IndentChilds ? Tabs(level) : std::wstring();
  std::wstring tag;
  if (!id.empty()) {
    if (name.empty()) name = ResolveEmptyTag();
    tag = L"<" + name + L" " + id;
  }
  if (!cls.empty()) {
    if (tag.empty()) {
      if (name.empty()) {
        const std::wstring parent = ParentTagName();
        const std::wstring mapped =
            parent.empty() ? std::wstring() : FAbbreviations->ReadString(L"elementmap", parent, L"");
        name = !mapped.empty() ? mapped : IsInlineName(parent) ? L"span" : L"div";
      }
      tag = L"<" + name + L" " + cls + L">";
    } else {
      tag += L" " + cls;
      if (IsInlineName(name)) tag += L">";
    }
  }
  if (!attributes.empty()) {
    if (name.empty()) name = ResolveEmptyTag();
    const std::wstring f = FormatAttributes(attributes);
    if (tag.empty()) {
      tag = L"<" + name + f + L">";
    } else {
      // Attributes go right after the name, so it does not matter whether the tag already has its
      // ">": <a id="i" with href=x becomes <a href="x" id="i" and is closed further down.
      const size_t at = tag.find(name);
      if (at != npos) {
        tag.insert(at + name.size(), f);
      } else if (tag.back() == L'>') {
        tag.insert(tag.size() - 1, f);
      } else {
        tag += f + L">";
      }
    }
  }
  if (tag.empty()) tag = L"<" + name + L">";
  if (tag.back() != L'>') tag += L">";
  // Waiting filler goes into the first tag built and is cleared, so that a later tag does not
  // repeat it.
  if (!FLoremText.empty()) {
    tag += FLoremText;
    FLoremText.clear();
  }
  FTagList.push_back(L"</" + name + L">");
  return indentText + tag + content;
}

// On entry pos is at "("; on return it is at the last character used, including the count and
// child part of a repeated group. For "(a+b)*2" it moves from 0 to 6, and for an unclosed group to
// the end of the text.
std::wstring TEmmet::ExpandGroup(const std::wstring& text, size_t& pos, int level) {
  const size_t b = FTagList.size();
  const size_t n = text.size();
  const size_t a = pos;
  size_t close = MatchClose(text, a, L'(', L')');
  if (close == npos) close = n;  // an unclosed group runs to the end of the text
  const size_t d = close + 1;
  std::wstring result;
  if (d < n && text[d] == L'*') {
    size_t p = d + 1;
    while (p < n && IsDigit(text[p])) ++p;
    // The child part belongs to the repeated unit; the caller must not read it a second time.
    if (p < n && text[p] == L'>') {
      ++p;
      while (p < n && text[p] != L'>' && text[p] != L'^') ++p;
    }
    result = ExpandRepetition(text, a, d, level);
    pos = p - 1;
  } else {
    result = ExpandHtml(text.substr(a + 1, std::min(close, n) - a - 1), level);
    pos = std::min(close, n - 1);
  }
  if (FTagList.size() > b) result += PopTag();
  if (!result.empty() && !EndsWithLineBreak(result)) result += kCRLF;
  return result;
}

// Here start is where the current element begins and m the position of "*". The unit is the group
// when ")" stands right before "*", else the text after the last ">" or "^".
std::wstring TEmmet::ExpandRepetition(const std::wstring& text, size_t start, size_t m, int level) {
  const size_t n = text.size();
  std::wstring unit;
  size_t open = npos;
  if (m > 0 && text[m - 1] == L')') {
    // The group's "(" is found by walking back over nested parentheses, never before start.
    int nesting = 0;
    for (size_t i = m; i-- > start;) {
      if (text[i] == L')') {
        ++nesting;
      } else if (text[i] == L'(' && --nesting == 0) {
        open = i;
        break;
      }
    }
  }
  if (open != npos) {
    unit = text.substr(open, m - open);
  } else {
    size_t s = start;
    const size_t last = m > 0 ? text.find_last_of(L">^", m - 1) : npos;
    if (last != npos && last + 1 > s) s = last + 1;
    unit = s < m ? text.substr(s, m - s) : std::wstring();
    int braces = 0;
    for (size_t i = 0; i < unit.size(); ++i) {
      if (unit[i] == L'{') ++braces;
      if (unit[i] == L'}' && braces > 0) --braces;
      // An "@" outside braces opens the numbering part, which is read from text below and must not
      // reach the element's name.
      if (unit[i] == L'@' && braces == 0) {
        unit.resize(i);
        break;
      }
    }
  }

  size_t q = m + 1;
  while (q < n && IsDigit(text[q])) ++q;
  const std::wstring countDigits = text.substr(m + 1, q - m - 1);
  constexpr int64_t kLarge = 1000000000;
  int64_t count = SaturatedNumber(countDigits, kLarge);
  bool selectionMode = false;
  // No count, or 0, means one copy per selected line. The outer line breaks are dropped first, so
  // a selection of two lines that ends in a line break gives 2, not 3.
  if (count == 0 && !FSelection.empty()) {
    std::wstring sel = FSelection;
    if (sel.rfind(L"\r\n", 0) == 0) sel.erase(0, 2);
    if (sel.size() >= 2 && sel.compare(sel.size() - 2, 2, L"\r\n") == 0) sel.resize(sel.size() - 2);
    count = std::count(sel.begin(), sel.end(), L'\n') + 1;
    selectionMode = true;
  }
  size_t k = m;
  while (k > 0 && IsDigit(text[k - 1])) --k;
  const std::wstring before = text.substr(k, m - k);
  int64_t first = 1, step = 1;
  if (!before.empty()) first = SaturatedNumber(before, kLarge);
  // "li$@-3*5" counts down to 3: first is 5 + 3 - 1 = 7, giving 7, 6, 5, 4, 3. "li$@3*5" runs from
  // 3 up to 7.
  if (k > 0 && text[k - 1] == L'-') {
    step = -1;
    first = before.empty() ? count : count + first - 1;
  }
  // The cap comes after first is set, so a descending run that is cut short still starts from the
  // full count.
  count = std::min<int64_t>(count, FMultiplicationMax);
  if (q < n && text[q] == L'>') {
    size_t r = q + 1;
    while (r < n && text[r] != L'>' && text[r] != L'^') ++r;
    unit += text.substr(q, r - q);
  }
  if (count <= 0) return std::wstring();

  std::wstring result;
  int64_t number = first;
  for (int64_t i = 0; i < count; ++i) {
    Step();
    std::wstring x = ExpandHtml(unit, level);
    // A unit that expands to nothing still yields an element, so "ul>*3" has something to repeat.
    if (x.empty()) {
      const std::wstring name = ResolveEmptyTag();
      x = (FExpandOptions.IndentChilds ? Tabs(level) : std::wstring()) + L"<" + name + L">" + FLoremText + L"</" +
          name + L">";
    }
    // Wrapping comes before the numbering, which would take the "$" of a "$#" placeholder for a
    // mark. Each call uses up the selection as far as its next non-blank line.
    if (selectionMode) x = WrapSelection(x, true);
    // Numbering marks: a run of n "$" is the number with at least n digits ("${" opens a tab
    // stop and is no mark).
    std::wstring numbered;
    for (size_t i2 = 0; i2 < x.size();) {
      if (x[i2] != L'$' || (i2 + 1 < x.size() && x[i2 + 1] == L'{')) {
        numbered += x[i2++];
        continue;
      }
      size_t j = i2;
      while (j < x.size() && x[j] == L'$') ++j;
      // With number 7, "$$" gives "07", while in "$${1}" only the first "$" is a mark.
      if (j < x.size() && x[j] == L'{') --j;  // the last "$" opens a tab stop
      std::wstring digits = std::to_wstring(number < 0 ? -number : number);
      if (digits.size() < j - i2) digits.insert(0, j - i2 - digits.size(), L'0');
      numbered += (number < 0 ? L"-" : L"") + digits;
      i2 = j;
    }
    if (!result.empty() && !EndsWithLineBreak(result)) result += kCRLF;
    result += numbered;
    CheckSize(result.size());
    number += step;
    if (FLoremFound && i + 1 < count) FLoremText = LoremWords(FLoremNr);
  }
  return result;
}

// With singleLine set, lines are used up until one is not blank; otherwise the whole selection is
// taken at once. Text removed from FSelection is gone for later calls. Every "$#" in x is
// replaced; without one the text goes into the last opening tag.
std::wstring TEmmet::WrapSelection(std::wstring x, bool singleLine) {
  x = ReplaceAll(x, L"|", L"");
  std::wstring sel;
  if (singleLine) {
    while (!FSelection.empty()) {
      const size_t lf = FSelection.find(L'\n');
      const std::wstring line = FSelection.substr(0, lf);
      FSelection.erase(0, lf == npos ? npos : lf + 1);
      sel = CleanSelectionLine(line, FExpandOptions.TrimLineMarkers);
      if (!sel.empty()) break;
    }
  } else {
    sel = FSelection;
    FSelection.clear();
  }
  if (x.find(L"$#") != npos) return ReplaceAll(x, L"$#", sel);

  size_t gt = npos, lt = npos;
  // Walks back to the last opening tag. A closing tag clears gt, so in "<ul><li></li></ul>" the
  // scan passes both closing tags and stops with lt 4 and gt 7; the text then goes in at 8.
  for (size_t i = x.size(); i-- > 0;) {
    if (x[i] == L'>') {
      gt = i;
    } else if (x[i] == L'<') {
      if (i + 1 < x.size() && x[i + 1] == L'/') {
        gt = npos;
      } else {
        lt = i;
        break;
      }
    }
  }
  if (gt == npos || lt == npos) return x;
  // The tabs before the tag give its depth. The block is indented one deeper, and b - 1 tabs after
  // it put the closing tag back under the opening one.
  int b = 1;
  for (size_t i = lt; i-- > 0 && x[i] == L'\t';) ++b;
  if (singleLine) {
    x.insert(gt + 1, sel);
  } else {
    x.insert(gt + 1, kCRLF + IndentSelectionBlock(sel, b) + Tabs(b - 1));
  }
  return x;
}

std::wstring TEmmet::IndentSelectionBlock(const std::wstring& sel, int depth) const {
  std::vector<std::wstring> lines;
  // Wrapping first joins the selected lines into one paragraph, so their own line breaks are lost.
  if (FExpandOptions.Wordwrap) {
    const std::wstring flat = ReplaceAll(ReplaceAll(sel, L"\r\n", L" "), L"\n", L" ");
    lines = CutLines(flat, FExpandOptions.WordwrapAt - FExpandOptions.TabSize * depth);
  } else {
    size_t p = 0;
    for (;;) {
      const size_t q = sel.find(L'\n', p);
      std::wstring line = sel.substr(p, q == npos ? npos : q - p);
      if (!line.empty() && line.back() == L'\r') line.pop_back();
      lines.push_back(line);
      if (q == npos) break;
      p = q + 1;
    }
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();  // the final line break
  }
  // The first line decides for all: with TabSize 4 and depth 2, a leading tab or 8 blanks mean the
  // text is already indented, and no tabs are added.
  bool keepIndent = false;
  if (!lines.empty() && !lines[0].empty()) {
    size_t white = 0;
    while (white < lines[0].size() && (lines[0][white] == L' ' || lines[0][white] == L'\t' ||
                                       lines[0][white] == kNbsp))
      ++white;
    keepIndent = lines[0][0] == L'\t' || static_cast<int>(white) >= FExpandOptions.TabSize * depth;
  }
  std::wstring out;
  for (const std::wstring& line : lines) {
    if (keepIndent) {
      if (!FExpandOptions.Wordwrap && line.empty()) continue;
      out += line + kCRLF;
    } else {
      out += Tabs(depth) + line + kCRLF;
    }
  }
  return out;
}
