#pragma once
// Small Uniscribe helpers shared by the editor's measuring and drawing: one string analysis
// freed when it goes, and the cluster tests that keep a surrogate pair or a base character with
// its combining marks together.
#include <windows.h>
#include <usp10.h>

namespace memoscript {

constexpr DWORD kScreenFlags = SSA_GLYPHS | SSA_FALLBACK | SSA_TAB | SSA_LINK;

// One Uniscribe analysis of a buffer; freed when it goes.
class TScriptAnalysis {
 public:
  TScriptAnalysis(HDC DC, const wchar_t* Text, int Len, DWORD Flags, int TabInt) {
    int tab = TabInt;
    SCRIPT_TABDEF tabDef{1, 4, &tab, 0};
    if (Len <= 0) return;
    const HRESULT hr = ScriptStringAnalyse(DC, Text, Len, Len * 3 / 2 + 16, -1, Flags, -1, nullptr, nullptr,
                                           nullptr, &tabDef, nullptr, &FSSA);
    if (FAILED(hr)) FSSA = nullptr;
  }
  ~TScriptAnalysis() {
    if (FSSA) ScriptStringFree(&FSSA);
  }
  TScriptAnalysis(const TScriptAnalysis&) = delete;
  TScriptAnalysis& operator=(const TScriptAnalysis&) = delete;

  bool Ok() const { return FSSA != nullptr; }
  int CPtoX(int cp, bool bTrailing) const {
    int x = 0;
    return SUCCEEDED(ScriptStringCPtoX(FSSA, cp, bTrailing, &x)) ? x : 0;
  }
  int XtoCP(int x) const {
    int cp = 0, trailing = 0;
    if (FAILED(ScriptStringXtoCP(FSSA, x, &cp, &trailing))) return 0;
    return cp + trailing;
  }
  int Width() const {
    const SIZE* size = ScriptString_pSize(FSSA);
    return size ? size->cx : 0;
  }
  const SCRIPT_LOGATTR* LogAttr() const { return ScriptString_pLogAttr(FSSA); }

 private:
  SCRIPT_STRING_ANALYSIS FSSA = nullptr;
};

// A character that joins the one before it: combining diacritics, variation selectors and the
// zero-width joiner.
inline bool IsCombining(wchar_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x0591 && c <= 0x05BD) ||
         (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D;
}

// Position i of S (length n) lies inside a cluster: between the halves of a surrogate pair or
// before a combining mark.
inline bool InsideCluster(const wchar_t* S, int n, int i) {
  if (i <= 0 || i >= n) return false;
  return (IS_HIGH_SURROGATE(S[i - 1]) && IS_LOW_SURROGATE(S[i])) || IsCombining(S[i]);
}

}  // namespace memoscript
