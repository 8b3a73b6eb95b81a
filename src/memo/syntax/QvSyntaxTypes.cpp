// The small records of a syntax load and the editor's small lists.
#include "memo/syntax/QvSyntaxTypes.h"

#include "platform/Exception.h"

std::unique_ptr<TPerlRegEx> NewKeywordRegEx(const std::wstring& Pattern, TPerlRegExOptions Options) {
  auto re = std::make_unique<TPerlRegEx>();
  re->SetOptions(Options);
  re->SetRegEx(Pattern);
  re->SetMatchLimit(kKeywordRegExMatchLimit);
  return re;
}

TKeyWord::TKeyWord() {
  // Words are looked up exactly as written; a tag group switches to ignoring case when it is
  // filled (QvSyntax).
  KeyWords.SetCaseSensitive(true);
  KeyWords.SetSorted(true);
  KeyWords.SetDuplicates(dupIgnore);
}

std::unique_ptr<TKeyWord> TKeyWord::Clone() const {
  auto copy = std::make_unique<TKeyWord>();
  copy->Name = Name;
  copy->KeyWords.SetCaseSensitive(KeyWords.GetCaseSensitive());
  copy->KeyWords.SetSorted(KeyWords.GetSorted());
  copy->KeyWords.SetDuplicates(KeyWords.GetDuplicates());
  copy->KeyWords.Assign(KeyWords);
  copy->Info = Info;
  copy->Boldness = Boldness;
  copy->Color = Color;
  copy->ColorBk = ColorBk;
  copy->Style = Style;
  copy->RegEx = RegEx;
  copy->sRegEx = sRegEx;
  return copy;
}

THintParameter& THintParameter::operator=(const THintParameter& Other) {
  if (this == &Other) return *this;
  FTextColor = Other.FTextColor;
  FBkColor = Other.FBkColor;
  FStartchar = Other.FStartchar;
  FEndchar = Other.FEndchar;
  FDelimiterchar = Other.FDelimiterchar;
  FParameters.Assign(Other.FParameters);
  FWritedelimiterchar = Other.FWritedelimiterchar;
  return *this;
}

// ---- TIntList ----

void TIntList::Check(int Index, int Limit) const {
  if (Index < 0 || Index >= Limit) throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
}

int TIntList::Add(int Value) {
  FItems.push_back(Value);
  return GetCount() - 1;
}

void TIntList::Insert(int Index, int Value) {
  Check(Index, GetCount() + 1);
  FItems.insert(FItems.begin() + Index, Value);
}

void TIntList::Delete(int Index) {
  Check(Index, GetCount());
  FItems.erase(FItems.begin() + Index);
}

int TIntList::GetInteger(int Index) const {
  Check(Index, GetCount());
  return FItems[Index];
}

void TIntList::SetInteger(int Index, int Value) {
  Check(Index, GetCount());
  FItems[Index] = Value;
}

// ---- TSyncRow ----

// The array grows ten at a time, three slots before it is full.
void TSyncRow::AddLinePos(int n) {
  if (LinePosCount > static_cast<int>(LinePositions.size()) - 3) LinePositions.resize(LinePositions.size() + 10);
  LinePositions[LinePosCount++] = n;
}

// Items separated by "|", left to right; two bars in a row give an empty item, one trailing
// bar adds nothing, an empty value gives none.
std::vector<std::wstring> BarList(const std::wstring& Value) {
  std::vector<std::wstring> items;
  if (Value.empty()) return items;
  size_t from = 0;
  for (;;) {
    const size_t bar = Value.find(L'|', from);
    if (bar == std::wstring::npos) {
      if (from < Value.size()) items.push_back(Value.substr(from));
      break;
    }
    items.push_back(Value.substr(from, bar - from));
    from = bar + 1;
  }
  return items;
}
