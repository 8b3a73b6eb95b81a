#pragma once
// TBEHunspell: the spell checker binding. It loads the flat-function spelling library
// (HunspellX64.dll; HunspellX86.dll in a 32-bit build) at run time, opens one dictionary (a
// pair of .aff and .dic files) and answers questions about words.
//
// Loading the library or a dictionary raises EHunspellError with a message that says what is
// missing; nothing else raises. Without a dictionary, Spell says no, the lists are empty and
// Add fails, so callers test Loaded first.
//
// The library is searched, when Open needs it and LoadFrom has not been called, in the
// program's own folder and then by the system's search for a library name.
//
// One object may be used from several threads at once.
#include <mutex>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "spell/HunspellFlat.h"

class TBEHunspell : public TObject {
public:
  TBEHunspell();
  ~TBEHunspell() override;
  TBEHunspell(const TBEHunspell&) = delete;
  TBEHunspell& operator=(const TBEHunspell&) = delete;

  // The library's file name for this build's bitness.
  static std::wstring DefaultLibraryName();

  // --- Library
  // Loads the library from this path (a bare name uses the system's search), replacing a
  // library loaded before (its dictionary is closed). Raises EHunspellError when the file
  // cannot be loaded or lacks one of the functions; no library is loaded afterwards then.
  void LoadFrom(const std::wstring& dllPath);
  bool GetLibraryLoaded() const { return FLibrary != nullptr; }
  // Closes the dictionary and releases the library.
  void UnloadLibrary();

  // --- Dictionary
  // Opens the dictionary of this affix file and dictionary file, closing one opened before;
  // loads the library first when none is loaded, then adds the user's own words from the file
  // beside the dictionary with the extension ".user" (UTF-8, one word a line) when it exists.
  // Raises EHunspellError.
  void Open(const std::wstring& affPath, const std::wstring& dicPath);
  void Close();
  // A dictionary is open.
  bool GetLoaded() const;

  // --- Words
  // True when the dictionary accepts the word; the word becomes the current word.
  bool Spell(const std::wstring& word);
  // Suggestions for a word, best first.
  std::vector<std::wstring> Suggest(const std::wstring& word);
  std::vector<std::wstring> Analyze(const std::wstring& word);
  std::vector<std::wstring> Stem(const std::wstring& word);
  // Forms of word built like the example ("cat", "dogs" gives "cats").
  std::vector<std::wstring> Generate(const std::wstring& word, const std::wstring& example);
  // Adds a word to the open dictionary in memory (its files are not changed).
  bool Add(const std::wstring& word);
  // Adds a word to the open dictionary and appends it to the user's word file, so that it is
  // known again the next time the dictionary opens. False when no dictionary is open, the
  // library refuses the word or the file cannot be written (the word is then known only until
  // the dictionary closes).
  bool AddUserWord(const std::wstring& word);
  // The user's word file of the open dictionary; empty when none is open.
  std::wstring GetUserWordFile() const;
  // Adds a word that takes the affixes of the dictionary word example.
  bool AddWithAffix(const std::wstring& word, const std::wstring& example);

  // The word checked last by Spell.
  std::wstring GetCurrentWord() const;
  void SetCurrentWord(const std::wstring& value);

private:
  struct TFunctions {
    THunspellInit Init = nullptr;
    THunspellFree Free = nullptr;
    THunspellSpell Spell = nullptr;
    THunspellSuggest Suggest = nullptr;
    THunspellAnalyze Analyze = nullptr;
    THunspellStem Stem = nullptr;
    THunspellGenerate Generate = nullptr;
    THunspellAdd Add = nullptr;
    THunspellAddWithAffix AddWithAffix = nullptr;
  };
  void LoadDefaultLibrary();
  void LoadUserWords();
  static std::vector<std::wstring> ToList(const wchar_t* const* list);

  // The editors' workers check words while the window asks for suggestions, adds words or
  // changes the dictionary: every call into the library and every field goes through this lock.
  mutable std::recursive_mutex FLock;
  void* FLibrary = nullptr;  // HMODULE
  TFunctions FFunctions;
  HunspellHandle FHandle = nullptr;
  std::wstring FCurrentWord;
  std::wstring FUserWordFile;
};
