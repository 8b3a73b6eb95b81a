// The document's words for a completion prefix are answered from an index of the rows that
// follows every edit. After each edit of a table (typing, deleting, changing case, pastes over
// several rows, rows joined and split, undo, the store changed directly) the answer must equal
// a plain pass over every row, for prefixes that meet the index's hard cases: words written in
// several ways, words inside dotted words that a shorter prefix also finds in the longer word,
// letters whose lower case is an ASCII letter, the word at the caret, and prefixes the index
// leaves to the plain pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "QvMemoTestPeer.h"
#include "platform/SysUtils.h"

using memotest::NewMemo;

namespace {

using TWords = std::vector<std::wstring>;

std::wstring Folded(std::wstring S, bool bUpper) {
  if (!S.empty()) {
    if (bUpper)
      CharUpperBuffW(S.data(), static_cast<DWORD>(S.size()));
    else
      CharLowerBuffW(S.data(), static_cast<DWORD>(S.size()));
  }
  return S;
}

// The words a plain pass finds: each occurrence of the prefix (letters in either case) at a row
// start or after a delimiter, running on over other characters and dots; one spelling of each
// word (the first), the caret's own word and one-letter words left out, sorted without case.
TWords PlainPass(TQvMemo& M, const std::wstring& Prefix) {
  const std::wstring delimiters = TQvMemoTestPeer::CachedDelimiters(M) + L" \t'\"";
  auto delimiter = [&](wchar_t c) { return delimiters.find(c) != std::wstring::npos; };
  const std::wstring lower = Folded(Prefix, false), upper = Folded(Prefix, true);
  const int caretX = M.GetCurX(), caretY = M.GetCurY();
  TQvMemoStrings& lines = *M.GetLines();
  TWords found;
  std::unordered_set<std::wstring> seen;
  for (int r = 0; r < lines.GetCount(); ++r) {
    const std::wstring row = lines.Get(r);
    size_t i = 0;
    while (i + lower.size() <= row.size()) {
      bool at = i == 0 || delimiter(row[i - 1]);
      for (size_t k = 0; at && k < lower.size(); ++k) at = row[i + k] == lower[k] || row[i + k] == upper[k];
      if (!at) {
        ++i;
        continue;
      }
      size_t e = i + lower.size();
      while (e < row.size() && (!delimiter(row[e]) || row[e] == L'.')) ++e;
      const bool caretWord = r == caretY && static_cast<int>(i) <= caretX && static_cast<int>(e) >= caretX;
      const std::wstring word = row.substr(i, e - i);
      if (word.size() >= 2 && !caretWord && seen.insert(Folded(word, false)).second) found.push_back(word);
      i = e;
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const std::wstring& a, const std::wstring& b) { return AnsiCompareText(a, b) < 0; });
  if (found.size() == 1 && found[0] == Prefix) found.clear();
  return found;
}

TWords Listed(TQvMemo& M, const std::wstring& Prefix) {
  TStringList list;
  M.GetWordCompletionList(Prefix, list);
  TWords r;
  for (int i = 0; i < list.GetCount(); ++i) r.push_back(list.Get(i));
  return r;
}

std::string Narrow(const std::wstring& s) {
  std::string r;
  for (wchar_t c : s) r += c < 128 ? static_cast<char>(c) : '?';
  return r;
}

// Rows enough for several pieces of the index, with the hard cases spread over them.
std::wstring Document() {
  std::wstring text;
  for (int r = 0; r < 3000; ++r) {
    if (r) text += L"\r\n";
    switch (r % 7) {
      case 0: text += L"value_" + std::to_wstring(r % 97) + L" = compute(obj.member, self.self_x)"; break;
      case 1: text += r < 1500 ? L"name Name names" : L"Name name naming"; break;
      case 2: text += L"ab.ab ab.abc x.y.z = a..b"; break;
      case 3: text += L"\u212Aelvin kelp K\u00F6ln k\u00F6ln"; break;  // a Kelvin sign folds to "k"
      case 4: text += L"\u00DCber \u00FCber na\u00EFve self.selected"; break;
      case 5: text += L"  " + std::to_wstring(r) + L" value" + std::to_wstring(r) + L"; a-b"; break;
      default: text += L""; break;
    }
  }
  return text;
}

const wchar_t* const kPrefixes[] = {
    L"v",   L"va",     L"value_1", L"n",     L"na",    L"Na",  L"NAM",  L"ab", L"ab.",  L"s",   L"se",
    L"sel", L"self_",  L"obj.m",   L"me",    L"k",     L"ke",  L"K",    L"x.", L".b",   L"a-b", L"zz",
    L"\u00FC", L"\u00DCb", L"pasted", L"new", L"typed", L"1",   L"value3",
};

void ExpectAsPlainPass(TQvMemo& M, const char* Step) {
  for (const wchar_t* prefix : kPrefixes) {
    EXPECT_EQ(PlainPass(M, prefix), Listed(M, prefix)) << Step << ", prefix " << Narrow(prefix);
  }
}

void Select(TQvMemo& M, int X1, int Y1, int X2, int Y2) { M.SetSelection2(X1, Y1, X2, Y2, false, false); }

}  // namespace

TEST(QvMemoCompletionIndex, AnswersAsAPlainPassAfterEveryEdit) {
  auto m = NewMemo(Document());
  m->SetUndoSize(1000);
  Select(*m, 3, 1401, 3, 1401);
  ExpectAsPlainPass(*m, "loaded");
  const struct {
    const char* name;
    std::function<void(TQvMemo&)> edit;
  } steps[] = {
      {"typed word", [](TQvMemo& M) {
         Select(M, 0, 1500, 0, 1500);
         for (wchar_t c : std::wstring(L"typed_word Name_x ")) M.InsertChar(c);
       }},
      {"word deleted", [](TQvMemo& M) {
         Select(M, 0, 8, 5, 8);  // "name " of the first "name" row that counts
         M.SetSelText(L"");
       }},
      {"case changed", [](TQvMemo& M) {
         Select(M, 0, 1, 4, 1);  // the first spelling of "name" becomes another
         M.SetSelText(L"NAME");
       }},
      {"rows pasted across a piece's end", [](TQvMemo& M) {
         Select(M, 2, 1022, 2, 1022);
         M.SmartPasteText(L"pasted.word one\r\nValue_1x two\r\nthree na\u00EFvely\r\nab.abd", false, false, -1, false);
       }},
      {"rows deleted across a piece's end", [](TQvMemo& M) {
         Select(M, 3, 2040, 2, 2060);
         M.SetSelText(L"");
       }},
      {"row split", [](TQvMemo& M) {
         Select(M, 4, 2, 4, 2);
         M.EnterPress();
       }},
      {"rows joined", [](TQvMemo& M) {
         Select(M, 0, 3, 0, 3);
         M.Backspace();
         M.Backspace();
       }},
      {"undone", [](TQvMemo& M) {
         M.Undo();
         M.Undo();
         M.Undo();
       }},
      {"caret moved into a word", [](TQvMemo& M) { Select(M, 3, 2500, 3, 2500); }},
      {"store changed directly", [](TQvMemo& M) {
         TQvMemoStrings& lines = *M.GetLines();
         lines.Insert(0, L"new_first Kelp");
         lines.Add(L"new_last value3x");
         lines.Delete(700);
         lines.Put(900, L"newly set \u212Aelp");
       }},
      {"every row pasted over", [](TQvMemo& M) {
         M.SelectAll(false);
         M.SetSelText(L"Name name\r\nnamed");
       }},
  };
  for (const auto& step : steps) {
    step.edit(*m);
    ExpectAsPlainPass(*m, step.name);
  }
}

TEST(QvMemoCompletionIndex, FollowsMoreEditsThanTheStoreRemembers) {
  // Edits between two requests that outrun the store's record of changes: the index starts over.
  auto m = NewMemo(Document());
  Select(*m, 0, 0, 0, 0);
  ExpectAsPlainPass(*m, "loaded");
  for (int i = 0; i < 200; ++i) {
    Select(*m, 0, 7 * i + 1, 0, 7 * i + 1);
    m->InsertChar(i % 2 ? L'z' : L'N');
  }
  ExpectAsPlainPass(*m, "after many edits");
}
