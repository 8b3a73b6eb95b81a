#pragma once
// The flat C interface of the spell-checking library (HunspellX64.dll, HunspellX86.dll in a
// 32-bit build), which the program loads at run time by name. Plain C types only, so the
// library can be replaced without rebuilding the program.
//
// Conventions shared by every function:
// - Words and paths are zero-terminated UTF-16. The library converts words to and from the
//   dictionary's own encoding (SET in the .aff file: UTF-8, ISO8859-x, KOI8-R/U,
//   microsoft-cp125x ...). A word that the dictionary's encoding cannot express is unknown to it.
// - A handle comes from HunspellInit and is released by HunspellFree. A handle is used by one
//   thread at a time.
// - A list result is a NULL-terminated array of zero-terminated UTF-16 strings. The array and
//   its strings belong to the handle and stay valid until the next call on that handle or until
//   it is freed; the caller copies what it keeps and never frees them. A NULL list means failure (bad arguments or
//   an internal error); no results is an array whose first entry is NULL.
// - No C++ exception ever leaves the library: every failure is reported by the result.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HUNSPELL_FLAT_CALL __cdecl

typedef void* HunspellHandle;

// Loads the affix file and the dictionary file (any path, non-ASCII included; plain files,
// not Hunspell's .hz archives). NULL when either file cannot be opened or read.
typedef HunspellHandle(HUNSPELL_FLAT_CALL* THunspellInit)(const wchar_t* affPath, const wchar_t* dicPath);
// Releases a handle and all results it still owns. NULL is ignored.
typedef void(HUNSPELL_FLAT_CALL* THunspellFree)(HunspellHandle handle);
// 1 when the dictionary accepts the word, 0 when it does not, -1 on failure.
typedef int(HUNSPELL_FLAT_CALL* THunspellSpell)(HunspellHandle handle, const wchar_t* word);
// Suggestions for a word, best first.
typedef const wchar_t* const*(HUNSPELL_FLAT_CALL* THunspellSuggest)(HunspellHandle handle, const wchar_t* word);
// Morphological analysis of a word (one description per reading).
typedef const wchar_t* const*(HUNSPELL_FLAT_CALL* THunspellAnalyze)(HunspellHandle handle, const wchar_t* word);
// The stems of a word.
typedef const wchar_t* const*(HUNSPELL_FLAT_CALL* THunspellStem)(HunspellHandle handle, const wchar_t* word);
// Forms of word made like the example word2 ("cat", "dogs" -> "cats").
typedef const wchar_t* const*(HUNSPELL_FLAT_CALL* THunspellGenerate)(HunspellHandle handle, const wchar_t* word,
                                                                     const wchar_t* word2);
// Adds a word to the dictionary in memory (not to its files). 1 on success, 0 on failure.
typedef int(HUNSPELL_FLAT_CALL* THunspellAdd)(HunspellHandle handle, const wchar_t* word);
// Adds a word that takes the same affixes as the dictionary word example. 1 / 0 as above.
typedef int(HUNSPELL_FLAT_CALL* THunspellAddWithAffix)(HunspellHandle handle, const wchar_t* word,
                                                       const wchar_t* example);

#ifdef HUNSPELL_FLAT_BUILD
HunspellHandle HUNSPELL_FLAT_CALL HunspellInit(const wchar_t* affPath, const wchar_t* dicPath);
void HUNSPELL_FLAT_CALL HunspellFree(HunspellHandle handle);
int HUNSPELL_FLAT_CALL HunspellSpell(HunspellHandle handle, const wchar_t* word);
const wchar_t* const* HUNSPELL_FLAT_CALL HunspellSuggest(HunspellHandle handle, const wchar_t* word);
const wchar_t* const* HUNSPELL_FLAT_CALL HunspellAnalyze(HunspellHandle handle, const wchar_t* word);
const wchar_t* const* HUNSPELL_FLAT_CALL HunspellStem(HunspellHandle handle, const wchar_t* word);
const wchar_t* const* HUNSPELL_FLAT_CALL HunspellGenerate(HunspellHandle handle, const wchar_t* word,
                                                          const wchar_t* word2);
int HUNSPELL_FLAT_CALL HunspellAdd(HunspellHandle handle, const wchar_t* word);
int HUNSPELL_FLAT_CALL HunspellAddWithAffix(HunspellHandle handle, const wchar_t* word, const wchar_t* example);
#endif

#ifdef __cplusplus
}
#endif
