#pragma once
// One spelling dictionary shared by the editors of a window: their workers ask about words while
// the window asks for suggestions. The platform's binding keeps state between calls (the current
// word, Hunspell's own buffers) and is safe on one thread only, so every call into it goes
// through the one lock here.
//
// A dictionary that cannot be opened (library or files missing or unreadable) leaves spelling
// off: Loaded is false, every word counts as correctly spelt and there are no suggestions; Open
// reports why it failed.
#include <mutex>
#include <string>
#include <vector>

#include "platform/Hunspell.h"

class TSpellDictionary {
 public:
  TSpellDictionary() = default;
  TSpellDictionary(const TSpellDictionary&) = delete;
  TSpellDictionary& operator=(const TSpellDictionary&) = delete;

  // The library to load (a full path); empty: the binding's own search (the program's folder,
  // then the system's). Takes effect at the next Open that needs the library.
  void SetLibraryPath(const std::wstring& Path);
  // Opens Folder\Language.aff with Folder\Language.dic, closing the dictionary open before.
  // False when the library or the files cannot be loaded (Error, when given, says why).
  bool Open(const std::wstring& Folder, const std::wstring& Language, std::wstring* Error = nullptr);
  void Close();
  bool GetLoaded() const;
  // The language of the open dictionary; empty when none is open.
  std::wstring GetLanguage() const;

  // True only when a dictionary is open and does not know the word.
  bool IsMisspelt(const std::wstring& Word);
  std::vector<std::wstring> Suggest(const std::wstring& Word);
  // Adds a word to the open dictionary for this session; false without one.
  bool Add(const std::wstring& Word);

 private:
  mutable std::mutex FLock;  // held around every call into FSpeller
  TBEHunspell FSpeller;
  std::wstring FLibraryPath;
  std::wstring FLanguage;
};
