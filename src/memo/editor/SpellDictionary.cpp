/*
 * Passes spelling calls from several threads to one Hunspell binding, one at a time. Each method
 * holds the non-recursive lock for its whole body, so calling one from another here would
 * deadlock, and a lookup made during Open waits for its outcome.
 */
#include "memo/editor/SpellDictionary.h"

#include "platform/Exception.h"

void TSpellDictionary::SetLibraryPath(const std::wstring& Path) {
  std::lock_guard<std::mutex> guard(FLock);
  FLibraryPath = Path;
}

bool TSpellDictionary::Open(const std::wstring& Folder, const std::wstring& Language, std::wstring* Error) {
  std::lock_guard<std::mutex> guard(FLock);
  // Cleared before anything below can throw, so a failed Open leaves no stale language name.
  FLanguage.clear();
  FSpeller.Close();
  std::wstring base = Folder;
  // "C:\Dict" and "en_US" give "C:\Dict\en_US"; an empty folder gets no separator, leaving a
  // relative name.
  if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
  base += Language;
  try {
    if (!FSpeller.GetLibraryLoaded() && !FLibraryPath.empty()) FSpeller.LoadFrom(FLibraryPath);
    FSpeller.Open(base + L".aff", base + L".dic");
  } catch (const Exception& e) {
    if (Error) *Error = e.Message();
    return false;
  }
  FLanguage = Language;
  return true;
}

void TSpellDictionary::Close() {
  std::lock_guard<std::mutex> guard(FLock);
  FSpeller.Close();
  FLanguage.clear();
}

bool TSpellDictionary::GetLoaded() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FSpeller.GetLoaded();
}

std::wstring TSpellDictionary::GetLanguage() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FLanguage;
}

bool TSpellDictionary::IsMisspelt(const std::wstring& Word) {
  std::lock_guard<std::mutex> guard(FLock);
  // One lock spans both calls, so Close cannot slip in between them.
  return FSpeller.GetLoaded() && !FSpeller.Spell(Word);
}

std::vector<std::wstring> TSpellDictionary::Suggest(const std::wstring& Word) {
  std::lock_guard<std::mutex> guard(FLock);
  return FSpeller.Suggest(Word);
}

bool TSpellDictionary::Add(const std::wstring& Word) {
  std::lock_guard<std::mutex> guard(FLock);
  return FSpeller.Add(Word);
}
