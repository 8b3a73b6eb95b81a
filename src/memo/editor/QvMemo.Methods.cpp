// Lookups over the fold heads the fold pass marks: the flat function list with nesting paths,
// the method around the caret, the class a method belongs to, the head row of the enclosing
// method, and selecting the current procedure.
#include <algorithm>
#include <cwctype>

#include "memo/editor/QvMemo.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

// Strips spaces, tabs and no-break spaces from both ends. The second loop stops at a, so an
// all-blank text gives an empty string.
std::wstring Trimmed(const std::wstring& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == L' ' || s[a] == L'\t' || s[a] == 0xA0)) ++a;
  while (b > a && (s[b - 1] == L' ' || s[b - 1] == L'\t' || s[b - 1] == 0xA0)) --b;
  return s.substr(a, b - a);
}

bool IsIdentChar(wchar_t c) { return std::iswalnum(c) || c == L'_' || c == L'$'; }

// The identifier that ends just before position p of s (blanks before p skipped).
std::wstring WordBefore(const std::wstring& s, size_t p) {
  size_t e = p;
  while (e > 0 && (s[e - 1] == L' ' || s[e - 1] == L'\t')) --e;
  size_t b = e;
  while (b > 0 && IsIdentChar(s[b - 1])) --b;
  return s.substr(b, e - b);
}

// Callers use the position found in the upper-cased copy as an index into the original text, so
// upper-casing has to keep the length of s.
size_t FindNoCase(const std::wstring& s, const std::wstring& what) {
  const std::wstring S = AnsiUpperCase(s), W = AnsiUpperCase(what);
  return S.find(W);
}

bool IsNamedSyntax(const std::wstring& name, std::initializer_list<const wchar_t*> names) {
  for (const wchar_t* n : names)
    if (_wcsicmp(name.c_str(), n) == 0) return true;
  return false;
}

bool IsMethodKind(TCEListItemType t) {
  return t == ceFunction || t == ceMethod || t == ceConstructor || t == ceDestructor || t == ceProperty ||
         t == ceLocalMethod;
}

// The name of a function-list entry taken from the trimmed row text.
std::wstring EntryName(const std::wstring& text, TCEListItemType kind, const std::wstring& syntax) {
  if (kind == ceTag || kind == ceLine) return text;
  // A class gives the word after "class ", up to a colon or, without one, up to the first blank:
  // "public class Foo : Bar" gives "Foo". Under syntaxes outside this list the whole row is kept,
  // as it is when the keyword is not found.
  if (kind == ceClass) {
    if (!IsNamedSyntax(syntax, {L"JScript", L"JavaScript", L"CSharp", L"Cpp", L"Java", L"VBNet"})) return text;
    const size_t p = FindNoCase(text, L"class ");
    if (p == std::wstring::npos) return text;
    std::wstring rest = text.substr(p + 6);
    size_t cut = rest.find(L':');
    if (cut == std::wstring::npos) {
      rest = Trimmed(rest);
      cut = rest.find_first_of(L" \t");
    }
    return Trimmed(rest.substr(0, cut));
  }
  if (kind == ceNS) {
    if (!IsNamedSyntax(syntax, {L"CSharp", L"VBNet"})) return text;
    const size_t p = FindNoCase(text, L"namespace ");
    return p == std::wstring::npos ? text : Trimmed(text.substr(p + 10));
  }
  // In "foo = function(a) {" the name stands before the "=", so a search back from the bracket
  // would find the wrong word. The whole row is returned instead.
  if (kind == ceMethod && IsNamedSyntax(syntax, {L"JScript", L"JavaScript"}) && text.find(L'=') != std::wstring::npos)
    return text;
  // The name starts at the word before the first "{", "(", ":" or ";" (a "<" skips to its ">");
  // other kinds look for the first "(" only.
  const bool memberKind = IsMethodKind(kind) || kind == ceFunction;
  size_t col = std::wstring::npos;
  // Member kinds start at 1, so a delimiter in the very first place does not count. In "List<int>
  // Get() {" the "<" at 4 jumps to the ">" at 8, and the "(" is then met at 13.
  for (size_t i = memberKind ? 1 : 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (memberKind && c == L'<') {
      const size_t gt = text.find(L'>', i);
      if (gt == std::wstring::npos) break;
      i = gt;
      continue;
    }
    if (c == L'(' || (memberKind && (c == L'{' || c == L':' || c == L';'))) {
      col = i;
      break;
    }
  }
  if (col == std::wstring::npos) return text;
  // Walks back over blanks, then to the blank before the word. The result runs on to the end of
  // the row: "void Foo::Bar(int a) {" gives "Foo::Bar(int a) {", and GetFunctionList cuts the
  // tail.
  size_t e = col;
  while (e > 0 && (text[e - 1] == L' ' || text[e - 1] == L'\t')) --e;
  size_t b = e;
  while (b > 0 && text[b - 1] != L' ' && text[b - 1] != L'\t') --b;
  return text.substr(b);
}

}  // namespace

void TQvMemo::GetFunctionList(TStrings& AList) {
  // Ownership is switched on before entries are added, because a TStringList is to take charge of
  // the objects created with new below.
  if (auto* owned = dynamic_cast<TStringList*>(&AList)) owned->SetOwnsObjects(true);
  AList.Clear();
  TQvMemoStrings* lines = GetInternalLines();
  const TQvCustomMemoStyles* styles = GetSyntaxStyles();
  if (!lines || !styles) return;
  const std::wstring syntax = styles->GetSyntaxName();
  const std::wstring separator = styles->GetList_Class_Separator();
  struct TOpen {
    int Id;
    std::wstring Name;
  };
  // The listed folds still open at the current row, outermost first. They supply both the display
  // prefix and the level of a new entry.
  std::vector<TOpen> path;
  for (int r = 0; r + 1 < lines->GetCount(); ++r) {
    const TAttribute& a = lines->ReadLineAttribute(r);
    const TCEListItemType kind = a.ceListItem;
    if (a.GetNodeHead() && (a.GetTag() || (kind != ceNone && kind != ceUnknown && kind != ceDefine))) {
      std::wstring name = EntryName(Trimmed(lines->Get(r)), kind, syntax);
      if (kind == ceMethod || kind == ceConstructor || kind == ceDestructor) {
        // With the separator in the name, the cut comes at the first delimiter after it: for "::",
        // "Foo::Bar(int a) {" becomes "Foo::Bar". Otherwise the parameters stay and only the part
        // from "{" or ";" goes, which tells overloads apart.
        const size_t sep = separator.empty() ? std::wstring::npos : name.find(separator);
        if (sep != std::wstring::npos)
          name = name.substr(0, name.find_first_of(L" \t({<:;", sep + separator.size()));
        else
          name = name.substr(0, name.find_first_of(L"{;"));
        name = Trimmed(name);
      } else if (kind == ceStruct || kind == ceClass || kind == ceNS) {
        name = Trimmed(name.substr(0, name.find_first_of(L"{;")));
      } else {
        name = Trimmed(name);
      }
      // A row holding just one bracket or operator names nothing. Its name is cleared, so it gets
      // no entry and adds no level to the folds inside it.
      if (name.size() == 1 && std::wstring(L"=[](){}?#%&@\u00A3$+-/*").find(name[0]) != std::wstring::npos)
        name.clear();
      if (!name.empty()) {
        std::wstring display;
        for (const TOpen& o : path) display += o.Name + L" : ";
        display += name;
        auto* entry = new TFunctionListObject();
        entry->Name = name;
        entry->Line = r;
        entry->ListType = a.GetTag() ? ceTag : kind;
        // Taken before the push below, so an outermost entry has level 0. A method C in class B in
        // namespace A shows as "A : B : C" with level 2.
        entry->Level = static_cast<int>(path.size());
        AList.AddObject(display, entry);
        path.push_back({a.NodeTopIdNr, name});
      }
    }
    // Only the end of the innermost listed fold closes it. The end of a fold that was not listed
    // carries another id and leaves the path alone.
    if (a.GetNodeEnd() && !path.empty() && a.NodeTopIdNr == path.back().Id) path.pop_back();
  }
}

// Walks up from the caret to the first candidate head whose fold reaches the caret row, and stops
// at a class or namespace. Without a match it returns -1 with nLine at -1, and nLevel is not
// written.
int TQvMemo::GetCurrentMethodID(int& nLine, int& nLevel) {
  nLine = -1;
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || lines->GetCount() == 0) return -1;
  const int caret = std::clamp(FCaretSet.CurY, 0, lines->GetCount() - 1);
  int reference = -1000;
  for (int r = caret; r >= 0; --r) {
    const TAttribute& a = lines->ReadLineAttribute(r);
    const TCEListItemType t = a.ceListItem;
    if (t == ceClass || t == ceNS) break;
    const bool candidate = t == ceStruct || t == ceEnum || IsMethodKind(t) || t == ceLine || t == ceRegion;
    if (!candidate) continue;
    // The level of the first candidate met is what nLevel reports, even when a head further up
    // matches. With the caret on row 20, a level 3 head whose fold ends at 17 is passed over; a
    // level 2 head reaching row 20 then matches, and nLevel is 3.
    if (reference == -1000) reference = a.NodeLevel;
    if (GetNodeEndFromTopLine(r, false) >= caret) {
      nLine = r;
      nLevel = reference;
      return a.NodeTopIdNr;
    }
    // A head further out than the first one met: the caret lies in none of them.
    if (a.NodeLevel < reference) break;
  }
  return -1;
}

std::wstring TQvMemo::FindMethodClass(int Row) {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || Row < 0 || Row >= lines->GetCount()) return std::wstring();
  std::wstring text = lines->Get(Row);
  // Cutting at "(" and then "<" keeps dots and scopes inside parameters or type arguments from
  // being taken for the class qualifier.
  text = text.substr(0, text.find(L'('));
  text = Trimmed(text.substr(0, text.find(L'<')));
  // "obj.method(" and "Class::method(" name the class on the row itself.
  const size_t dot = text.find(L'.');
  if (dot != std::wstring::npos && dot >= 1) return WordBefore(text, dot);
  const size_t scope = text.find(L"::");
  if (scope != std::wstring::npos && scope >= 1) return WordBefore(text, scope);
  // The nearest class row at or above Row decides; where its fold ends is not consulted.
  for (int r = Row; r >= 0; --r) {
    if (lines->ReadLineAttribute(r).ceListItem != ceClass) continue;
    const std::wstring head = Trimmed(lines->Get(r));
    // "Foo = class(TBar)" has the name on the left of the "=".
    const size_t eq = head.find(L'=');
    if (eq != std::wstring::npos) return Trimmed(head.substr(0, eq));
    const std::wstring upper = AnsiUpperCase(head);
    // Only a whole word counts, so "subclass" is passed over. "public class Foo {" matches at 7
    // and yields "Foo" from 13 to 16. If no name follows any match, the whole trimmed row is
    // returned.
    for (size_t p = upper.find(L"CLASS"); p != std::wstring::npos; p = upper.find(L"CLASS", p + 1)) {
      const bool startOk = p == 0 || !IsIdentChar(upper[p - 1]);
      const bool endOk = p + 5 >= upper.size() || !IsIdentChar(upper[p + 5]);
      if (!startOk || !endOk) continue;
      size_t b = p + 5;
      while (b < head.size() && (head[b] == L' ' || head[b] == L'\t')) ++b;
      size_t e = b;
      while (e < head.size() && IsIdentChar(head[e])) ++e;
      if (e > b) return head.substr(b, e - b);
    }
    return head;
  }
  return std::wstring();
}

int TQvMemo::FindMethodStartLine(int Row) {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || Row <= 0) return Row == 0 ? 0 : -1;
  // The search starts above Row, so a head on Row itself is not returned. A Row past the end is
  // brought back: 12 in a text of 10 rows starts at row 9.
  for (int r = std::min(Row, lines->GetCount()) - 1; r >= 0; --r) {
    const TCEListItemType t = lines->ReadLineAttribute(r).ceListItem;
    if (t == ceMethod || t == ceStruct || t == ceClass || t == ceClassName || t == ceNS || t == ceProperty) return r;
  }
  return -1;
}

// Selects from column 0 of the nearest method head at or above the caret to the end of its fold's
// last row. If that fold has no row below its head, it returns false without trying heads further
// up.
bool TQvMemo::acnSelectCurrentProcedure() {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || lines->GetCount() == 0) return false;
  const int caret = std::clamp(FCaretSet.CurY, 0, lines->GetCount() - 1);
  for (int r = caret; r >= 0; --r) {
    const TAttribute& a = lines->ReadLineAttribute(r);
    if (!a.GetNodeHead() || a.ceListItem != ceMethod) continue;
    const int end = GetNodeEndFromTopLine(r, true);
    if (end <= r) return false;
    FCaretSet.SetSelection(0, r, WLineLength(end), end);
    // SelEndX is read back from the selection just set, so this has to follow SetSelection.
    FCaretSet.PlaceCaret(FCaretSet.SelEndX, end);
    FCaretSet.NoteSelectionDrawn();
    return true;
  }
  return false;
}
