// The flat spell-checking library over the static Hunspell library: handles, UTF-16 words
// converted to the dictionary's encoding, and results owned by the handle (HunspellFlat.h).
#define HUNSPELL_FLAT_BUILD
#include "HunspellFlat.h"

#include "platform/Win.h"

#include <hunspell/hunspell.hxx>

#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The converters cast each wchar_t to 16 bits and join surrogate pairs themselves, which would
// lose bits with a wider type.
static_assert(sizeof(wchar_t) == 2, "Words are UTF-16");

namespace {

// ---------------------------------------------------------------------------------------------
// Encodings

enum class TDictEncoding { Utf8, Latin1, CodePage };

// CodePage counts only when Kind is CodePage. The default, Latin1, is what ConverterFor returns
// for a name it can't place.
struct TConverter {
  TDictEncoding Kind = TDictEncoding::Latin1;
  UINT CodePage = 0;
};

// Changes ASCII letters only and so doesn't depend on the locale, which is enough to compare
// encoding names without regard to case.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Writes rest only on a match, so a chain of calls joined by || can share one variable: the first
// match ends the chain.
bool StartsWith(const std::string& s, const char* prefix, std::string& rest) {
  const std::string p(prefix);
  if (s.compare(0, p.size(), p) != 0) return false;
  rest = s.substr(p.size());
  return true;
}

// Gives -1 for an empty text, a character that is no digit, or more than four digits. The limit
// keeps n at 9999 or below, so it can't overflow.
int Number(const std::string& s) {
  if (s.empty() || s.size() > 4) return -1;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The Windows code page of a Hunspell SET name. Hunspell itself treats an unknown or missing
// SET as ISO8859-1, and so do we when Windows lacks the code page.
TConverter ConverterFor(const std::string& setName) {
  const std::string s = Upper(setName);
  TConverter conv;
  if (s == "UTF-8" || s == "UTF8") {
    conv.Kind = TDictEncoding::Utf8;
    return conv;
  }
  UINT cp = 0;
  std::string rest;
  if (StartsWith(s, "ISO8859-", rest) || StartsWith(s, "ISO-8859-", rest) || StartsWith(s, "ISO8859_", rest)) {
    const int n = Number(rest);
    // ISO8859-2 becomes 28592. Part 1 is left at cp 0 on purpose of the range check: it ends as
    // Latin1, which needs no Windows code page.
    if (n > 1 && n <= 16) cp = 28590 + static_cast<UINT>(n);
  } else if (s == "KOI8-R") {
    cp = 20866;
  } else if (s == "KOI8-U") {
    cp = 21866;
  } else if (StartsWith(s, "MICROSOFT-CP", rest) || StartsWith(s, "WINDOWS-", rest) || StartsWith(s, "CP", rest)) {
    const int n = Number(rest);
    if (n > 0) cp = static_cast<UINT>(n);
  } else if (s == "TIS620-2533" || s == "TIS-620" || s == "TIS620") {
    cp = 874;
  } else if (s == "ISCII-DEVANAGARI") {
    cp = 57002;
  }
  if (cp != 0 && IsValidCodePage(cp)) {
    conv.Kind = TDictEncoding::CodePage;
    conv.CodePage = cp;
  }
  return conv;
}

bool Utf16ToUtf8(const std::wstring& w, std::string& out) {
  out.clear();
  // Three bytes for each unit is the upper bound: a single unit takes at most three, and a
  // surrogate pair takes four for its two units.
  out.reserve(w.size() * 3);
  for (size_t i = 0; i < w.size(); ++i) {
    uint32_t c = static_cast<uint16_t>(w[i]);
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= w.size()) return false;
      const uint32_t d = static_cast<uint16_t>(w[i + 1]);
      if (d < 0xDC00 || d > 0xDFFF) return false;
      // Joins the ten low bits of both halves: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      // The extra step of i skips the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;  // a lone low surrogate names no character
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Six bits go in each following byte, the rest in the first: U+00E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return true;
}

// Invalid bytes become U+FFFD rather than failing: results are shown, never matched again.
std::wstring Utf8ToUtf16(const std::string& s) {
  std::wstring out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    uint32_t c = 0;
    size_t len = 0;
    // The first byte gives the length. C0 and C1 could only start overlong forms and F5 upward
    // would pass U+10FFFF, so these, like a stray following byte, leave len at 0 and count as
    // invalid.
    if (b < 0x80) { c = b; len = 1; }
    else if (b >= 0xC2 && b <= 0xDF) { c = b & 0x1F; len = 2; }
    else if (b >= 0xE0 && b <= 0xEF) { c = b & 0x0F; len = 3; }
    else if (b >= 0xF0 && b <= 0xF4) { c = b & 0x07; len = 4; }
    bool ok = len > 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const uint8_t t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (t & 0x3F);
    }
    // The first byte alone doesn't rule out overlong forms, surrogates or values past U+10FFFF. E0
    // 80 80 has valid following bytes but decodes to 0, and is refused here.
    if (ok && ((len == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (len == 4 && (c < 0x10000 || c > 0x10FFFF))))
      ok = false;
    if (!ok) {
      out += L'\xFFFD';
      // Moves on by one byte only, so that a valid character right after a broken start is kept:
      // E2 41 gives U+FFFD and then A.
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (c >> 10));
      out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
    i += len;
  }
  return out;
}

std::wstring CodePageToWide(UINT cp, const std::string& s) {
  // MultiByteToWideChar treats a length of zero as an error, so an empty text is answered before
  // the call. The first call below measures, the second fills.
  if (s.empty()) return std::wstring();
  const int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// False when the code page cannot express the text exactly (a substitute character would
// turn an unknown word into some other word).
bool WideToCodePage(UINT cp, const std::wstring& w, std::string& out) {
  out.clear();
  // An empty text is a success; the Windows call would return 0 for it, which reads as a failure
  // below.
  if (w.empty()) return true;
  const int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  // Converting back finds every change, including a near match: code page 1252 may turn an a with
  // a macron into a plain a, which comes back different. On false, out may still hold the changed
  // bytes.
  return CodePageToWide(cp, out) == w;
}

// On false the content of out is of no use, since a conversion can stop halfway or hold
// substitutes; callers must test the result first.
bool ToDict(const TConverter& conv, const std::wstring& w, std::string& out) {
  switch (conv.Kind) {
    case TDictEncoding::Utf8:
      return Utf16ToUtf8(w, out);
    case TDictEncoding::Latin1:
      out.clear();
      for (wchar_t c : w) {
        // The first 256 Unicode characters have the same numbers as the Latin-1 bytes, so the low
        // byte is the character and anything above has none.
        if (static_cast<uint16_t>(c) > 0xFF) return false;
        out += static_cast<char>(c);
      }
      return true;
    case TDictEncoding::CodePage:
      return WideToCodePage(conv.CodePage, w, out);
  }
  return false;
}

std::wstring FromDict(const TConverter& conv, const std::string& s) {
  switch (conv.Kind) {
    case TDictEncoding::Utf8:
      return Utf8ToUtf16(s);
    case TDictEncoding::Latin1: {
      std::wstring w;
      // The step through uint8_t keeps a signed char from being extended: byte E9 must become
      // U+00E9, not U+FFE9.
      for (char c : s) w += static_cast<wchar_t>(static_cast<uint8_t>(c));
      return w;
    }
    case TDictEncoding::CodePage:
      return CodePageToWide(conv.CodePage, s);
  }
  return std::wstring();
}

// ---------------------------------------------------------------------------------------------
// Paths. Hunspell opens its files through the C runtime with a narrow path in the ANSI code
// page (its wide-path branch is only built for Microsoft's compiler), so a path that the ANSI
// code page cannot spell is handed over by its short name, or else the files are copied to a
// temporary folder whose path it can spell.

bool WideReadable(const std::wstring& path) {
  // Opening the file tests that it can be read, not just that it exists. HunspellInit does this
  // before it looks for a narrow path or makes copies.
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  fclose(f);
  return true;
}

bool NarrowReadable(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  fclose(f);
  return true;
}

// The path in the ANSI code page when it converts exactly, else empty.
std::string AnsiExact(const std::wstring& path) {
  std::string out;
  if (path.empty() || !WideToCodePage(CP_ACP, path, out)) return std::string();
  return out;
}

// Tries the path itself, then its short name, and accepts either only after the C runtime has
// opened it by that narrow spelling. An empty result tells HunspellInit to copy the files.
std::string NarrowPathFor(const std::wstring& path) {
  std::string narrow = AnsiExact(path);
  if (!narrow.empty() && NarrowReadable(narrow)) return narrow;
  const DWORD n = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (n > 0) {
    std::wstring shortPath(n, L'\0');
    const DWORD m = GetShortPathNameW(path.c_str(), shortPath.data(), n);
    // The measuring call counts the closing null and the filling call doesn't, so a result that
    // fits has m below n. The resize then drops the null. A volume without short names can give
    // back the long path, which AnsiExact may refuse again.
    if (m > 0 && m < n) {
      shortPath.resize(m);
      narrow = AnsiExact(shortPath);
      if (!narrow.empty() && NarrowReadable(narrow)) return narrow;
    }
  }
  return std::string();
}

// A temporary folder with copies of the two files, removed with the object.
class TTempCopy {
public:
  bool Make(const std::wstring& aff, const std::wstring& dic) {
    wchar_t base[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH, base);
    // A result above MAX_PATH is the size that would be needed, and base then holds no path.
    if (n == 0 || n > MAX_PATH) return false;
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::wstring dir = std::wstring(base) + L"hunspell-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                         std::to_wstring(InterlockedIncrement(&counter));
      // Fails when the folder already exists, and the next number is tried, up to 100 times. FDir
      // is set only for a folder made here, so the destructor never removes one that was there
      // before.
      if (CreateDirectoryW(dir.c_str(), nullptr)) {
        FDir = dir;
        break;
      }
    }
    if (FDir.empty()) return false;
    Aff = FDir + L"\\dict.aff";
    Dic = FDir + L"\\dict.dic";
    // If the second copy fails, the first stays until the destructor deletes it with the folder.
    return CopyFileW(aff.c_str(), Aff.c_str(), FALSE) && CopyFileW(dic.c_str(), Dic.c_str(), FALSE);
  }
  ~TTempCopy() {
    if (FDir.empty()) return;
    // The files go first, because RemoveDirectoryW removes only an empty folder.
    DeleteFileW(Aff.c_str());
    DeleteFileW(Dic.c_str());
    RemoveDirectoryW(FDir.c_str());
  }
  std::wstring Aff, Dic;

private:
  std::wstring FDir;
};

// ---------------------------------------------------------------------------------------------
// Handles

struct TSpeller {
  // The engine and the converter chosen from its encoding belong together: each word going in and
  // each result coming out passes through Converter.
  std::unique_ptr<Hunspell> Engine;
  TConverter Converter;
  std::vector<std::wstring> Strings;         // the last list result
  std::vector<const wchar_t*> Pointers;      // its NULL-terminated array
};

// Guards the set alone, not the spellers in it. Calls on one handle share its result buffers, so
// they must not overlap with each other or with its release.
std::mutex gHandlesLock;
std::set<TSpeller*> gHandles;  // so that a stale or foreign handle is refused, not followed

// Looks the handle up by its address without reading through it, so a freed or null handle gives
// nullptr.
TSpeller* Find(HunspellHandle handle) {
  std::lock_guard<std::mutex> lock(gHandlesLock);
  auto it = gHandles.find(static_cast<TSpeller*>(handle));
  return it == gHandles.end() ? nullptr : *it;
}

// Replaces the handle's last list, so the array and strings a caller got earlier from the same
// handle end with this call.
const wchar_t* const* Publish(TSpeller& s, const std::vector<std::string>& items) {
  s.Strings.clear();
  s.Pointers.clear();
  s.Strings.reserve(items.size());
  for (const std::string& item : items) s.Strings.push_back(FromDict(s.Converter, item));
  // The pointers are taken only once Strings is complete. A short string keeps its characters
  // inside the object, so a vector that moved its elements would leave earlier pointers dangling.
  for (const std::wstring& w : s.Strings) s.Pointers.push_back(w.c_str());
  s.Pointers.push_back(nullptr);
  return s.Pointers.data();
}

// Gives an array that holds just the closing null. Callers can thus tell "no results" from
// nullptr, which stands for a bad handle, a missing word or an exception.
const wchar_t* const* Empty(TSpeller& s) { return Publish(s, {}); }

}  // namespace

extern "C" {

HunspellHandle HUNSPELL_FLAT_CALL HunspellInit(const wchar_t* affPath, const wchar_t* dicPath) {
  try {
    if (!affPath || !dicPath || !*affPath || !*dicPath) return nullptr;
    const std::wstring aff(affPath), dic(dicPath);
    if (!WideReadable(aff) || !WideReadable(dic)) return nullptr;
    std::string affN = NarrowPathFor(aff), dicN = NarrowPathFor(dic);
    // Declared outside the block below so that the copied files last until the Hunspell
    // constructor has read them.
    TTempCopy copy;
    // One path that can't be spelled is enough to copy both files, as Make works on the pair. The
    // copies' paths go through NarrowPathFor too, since the temporary folder may itself need a
    // short name.
    if (affN.empty() || dicN.empty()) {
      if (!copy.Make(aff, dic)) return nullptr;
      affN = NarrowPathFor(copy.Aff);
      dicN = NarrowPathFor(copy.Dic);
      if (affN.empty() || dicN.empty()) return nullptr;
    }
    // Hunspell reads both files completely in its constructor; the copies may go afterwards.
    auto speller = std::make_unique<TSpeller>();
    speller->Engine = std::make_unique<Hunspell>(affN.c_str(), dicN.c_str());
    // The encoding is known only after the engine has loaded the affix file, so the converter is
    // chosen last.
    speller->Converter = ConverterFor(speller->Engine->get_dict_encoding());
    std::lock_guard<std::mutex> lock(gHandlesLock);
    TSpeller* raw = speller.get();
    // Ownership is given up only after the insert: if insert throws, the unique_ptr still frees
    // the speller.
    gHandles.insert(raw);
    speller.release();
    return raw;
  } catch (...) {
    // No exception may leave through the C interface, so running out of memory, for example, ends
    // as a null handle.
    return nullptr;
  }
}

// Taking the handle out of the set under the lock lets only one call delete it; a second release
// finds nothing and returns. The delete runs after the lock is dropped, so other handles don't
// wait for it. Lists obtained from this handle end with it.
void HUNSPELL_FLAT_CALL HunspellFree(HunspellHandle handle) {
  try {
    TSpeller* s = nullptr;
    {
      std::lock_guard<std::mutex> lock(gHandlesLock);
      auto it = gHandles.find(static_cast<TSpeller*>(handle));
      if (it == gHandles.end()) return;
      s = *it;
      gHandles.erase(it);
    }
    delete s;
  } catch (...) {
  }
}

// Returns 1 for a known word, 0 for an unknown one, and -1 for a bad handle, a null word or an
// exception.
int HUNSPELL_FLAT_CALL HunspellSpell(HunspellHandle handle, const wchar_t* word) {
  try {
    TSpeller* s = Find(handle);
    if (!s || !word) return -1;
    std::string w;
    if (!ToDict(s->Converter, word, w)) return 0;  // not expressible: not in this dictionary
    return s->Engine->spell(w) ? 1 : 0;
  } catch (...) {
    return -1;
  }
}

// The handle owns the returned array, which stays valid until the next list call on that handle or
// its release. The caller must not free it.
const wchar_t* const* HUNSPELL_FLAT_CALL HunspellSuggest(HunspellHandle handle, const wchar_t* word) {
  try {
    TSpeller* s = Find(handle);
    if (!s || !word) return nullptr;
    std::string w;
    if (!ToDict(s->Converter, word, w)) return Empty(*s);
    return Publish(*s, s->Engine->suggest(w));
  } catch (...) {
    return nullptr;
  }
}

// Shares the handle's one result buffer with the other list calls, so an earlier list of
// suggestions must be copied before this is called.
const wchar_t* const* HUNSPELL_FLAT_CALL HunspellAnalyze(HunspellHandle handle, const wchar_t* word) {
  try {
    TSpeller* s = Find(handle);
    if (!s || !word) return nullptr;
    std::string w;
    if (!ToDict(s->Converter, word, w)) return Empty(*s);
    return Publish(*s, s->Engine->analyze(w));
  } catch (...) {
    return nullptr;
  }
}

// Follows the same path as HunspellSuggest: a word the dictionary's encoding can't hold gives an
// empty list, not nullptr.
const wchar_t* const* HUNSPELL_FLAT_CALL HunspellStem(HunspellHandle handle, const wchar_t* word) {
  try {
    TSpeller* s = Find(handle);
    if (!s || !word) return nullptr;
    std::string w;
    if (!ToDict(s->Converter, word, w)) return Empty(*s);
    return Publish(*s, s->Engine->stem(w));
  } catch (...) {
    return nullptr;
  }
}

// Hunspell forms word after the example of word2. Both must convert, and if either can't, the list
// is empty.
const wchar_t* const* HUNSPELL_FLAT_CALL HunspellGenerate(HunspellHandle handle, const wchar_t* word,
                                                          const wchar_t* word2) {
  try {
    TSpeller* s = Find(handle);
    if (!s || !word || !word2) return nullptr;
    std::string w, w2;
    if (!ToDict(s->Converter, word, w) || !ToDict(s->Converter, word2, w2)) return Empty(*s);
    return Publish(*s, s->Engine->generate(w, w2));
  } catch (...) {
    return nullptr;
  }
}

// Hunspell's add returns 0 on success, which is turned into 1 here; 0 means refused, not
// convertible or failed. The word joins the loaded dictionary in memory, and the files stay as
// they are.
int HUNSPELL_FLAT_CALL HunspellAdd(HunspellHandle handle, const wchar_t* word) {
  try {
    TSpeller* s = Find(handle);
    if (!s || !word || !*word) return 0;
    std::string w;
    if (!ToDict(s->Converter, word, w)) return 0;
    return s->Engine->add(w) == 0 ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// The new word takes the affix rules of example, so its inflected forms are accepted too. An empty
// word is refused here, while example is checked only for null.
int HUNSPELL_FLAT_CALL HunspellAddWithAffix(HunspellHandle handle, const wchar_t* word, const wchar_t* example) {
  try {
    TSpeller* s = Find(handle);
    if (!s || !word || !*word || !example) return 0;
    std::string w, e;
    if (!ToDict(s->Converter, word, w) || !ToDict(s->Converter, example, e)) return 0;
    return s->Engine->add_with_affix(w, e) == 0 ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
