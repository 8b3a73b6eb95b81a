/*
 * Binds a spelling DLL at run time: its functions are resolved by name into a table of pointers,
 * and the word calls go through that table with the handle of one open dictionary. Open drives the
 * sequence: it closes the previous dictionary, loads a library if there is none, gets a handle
 * from Init and then feeds in the user's words. Library, table, handle and word-file path change
 * together under one recursive lock, which lets the public methods call one another while holding
 * it.
 */
#include "platform/Hunspell.h"

#include <cstring>
#include <mutex>

#include "platform/Exception.h"
#include "platform/Win.h"

namespace {

std::wstring SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text, so the argument is really the address of
  // the pointer, and LocalFree has to release the result.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (n > 0 && buffer) text.assign(buffer, n);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  // A code the system has no text for still gives a message: 5000 would read "error 5000".
  if (text.empty()) text = L"error " + std::to_wstring(code);
  return text;
}

bool FileExists(const std::wstring& path) {
  const DWORD attr = GetFileAttributesW(path.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// T is deduced from the table field, so the cast follows the declared pointer type. Only the name
// is matched: a declaration that differs from the library's signature would go unnoticed here.
template <typename T>
bool Resolve(HMODULE module, const char* name, T& target) {
  target = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return target != nullptr;
}

}  // namespace

TBEHunspell::TBEHunspell() = default;

TBEHunspell::~TBEHunspell() { UnloadLibrary(); }

std::wstring TBEHunspell::DefaultLibraryName() {
  return sizeof(void*) == 8 ? L"HunspellX64.dll" : L"HunspellX86.dll";
}

void TBEHunspell::LoadFrom(const std::wstring& dllPath) {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  UnloadLibrary();
  HMODULE module = LoadLibraryW(dllPath.c_str());
  if (!module) {
    // Read at once, since building the message makes calls that may overwrite the thread's last
    // error.
    const DWORD error = GetLastError();
    throw EHunspellError(L"The spell checker library \"" + dllPath + L"\" could not be loaded: " +
                         SystemMessage(error));
  }
  // Resolved into a local table first, so the members change only once all nine functions are
  // found; a partial table is never visible to the word calls.
  TFunctions f;
  const char* missing = nullptr;
  if (!Resolve(module, "HunspellInit", f.Init)) missing = "HunspellInit";
  else if (!Resolve(module, "HunspellFree", f.Free)) missing = "HunspellFree";
  else if (!Resolve(module, "HunspellSpell", f.Spell)) missing = "HunspellSpell";
  else if (!Resolve(module, "HunspellSuggest", f.Suggest)) missing = "HunspellSuggest";
  else if (!Resolve(module, "HunspellAnalyze", f.Analyze)) missing = "HunspellAnalyze";
  else if (!Resolve(module, "HunspellStem", f.Stem)) missing = "HunspellStem";
  else if (!Resolve(module, "HunspellGenerate", f.Generate)) missing = "HunspellGenerate";
  else if (!Resolve(module, "HunspellAdd", f.Add)) missing = "HunspellAdd";
  else if (!Resolve(module, "HunspellAddWithAffix", f.AddWithAffix)) missing = "HunspellAddWithAffix";
  if (missing) {
    FreeLibrary(module);
    throw EHunspellError(L"The spell checker library \"" + dllPath + L"\" has no function " +
                         std::wstring(missing, missing + strlen(missing)) + L".");
  }
  FLibrary = module;
  FFunctions = f;
}

void TBEHunspell::LoadDefaultLibrary() {
  // The program's own folder first, so that a library of the same name elsewhere on the
  // search path is not taken by mistake.
  wchar_t exe[MAX_PATH + 1];
  // A path that does not fit is cut and returns the full buffer size, so n == MAX_PATH is treated
  // as a failure.
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    std::wstring dir(exe, n);
    // Keeps the trailing separator: "C:\App\ed.exe" becomes "C:\App\". With no separator, npos + 1
    // wraps to 0 and the whole string is erased, leaving a bare library name.
    dir.erase(dir.find_last_of(L"\\/") + 1);
    const std::wstring local = dir + DefaultLibraryName();
    if (FileExists(local)) {
      LoadFrom(local);
      return;
    }
  }
  LoadFrom(DefaultLibraryName());
}

void TBEHunspell::UnloadLibrary() {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  // Must come before FreeLibrary, because closing calls the library's own Free function.
  Close();
  if (FLibrary) FreeLibrary(static_cast<HMODULE>(FLibrary));
  FLibrary = nullptr;
  FFunctions = TFunctions();
}

void TBEHunspell::Open(const std::wstring& affPath, const std::wstring& dicPath) {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  Close();
  if (!FLibrary) LoadDefaultLibrary();
  // Checked here so that a missing file is named in its own message, apart from Init failing on
  // files that exist. The old dictionary is already closed by now, so a throw leaves none open.
  for (const std::wstring* path : {&affPath, &dicPath}) {
    if (!FileExists(*path)) throw EHunspellError(L"The dictionary file \"" + *path + L"\" does not exist.");
  }
  FHandle = FFunctions.Init(affPath.c_str(), dicPath.c_str());
  if (!FHandle) {
    throw EHunspellError(L"The dictionary \"" + dicPath + L"\" with the affix file \"" + affPath +
                         L"\" could not be read.");
  }
  // Only a dot after the last separator starts an extension: "en_US.dic" gives "en_US.user", while
  // "C:\d.v1\en" keeps its full name and gives "C:\d.v1\en.user".
  const size_t dot = dicPath.find_last_of(L'.');
  const size_t slash = dicPath.find_last_of(L"\\/");
  FUserWordFile = (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) ? dicPath.substr(0, dot)
                                                                                            : dicPath) +
                  L".user";
  LoadUserWords();
}

// Relies on Open having set FHandle and FUserWordFile and holding the lock. A file that cannot be
// opened simply means no user words.
void TBEHunspell::LoadUserWords() {
  HANDLE file = CreateFileW(FUserWordFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  // A UTF-8 byte order mark would otherwise become part of the first word.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  size_t start = 0;
  while (start < bytes.size()) {
    // Splits at either line-break character, so CR LF yields an empty piece that the length test
    // skips: in "cat\r\ndog" the pieces are 0-3, 4-4 and 5-8.
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    if (end > start) {
      const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, static_cast<int>(end - start), nullptr, 0);
      std::wstring word(static_cast<size_t>(n), L'\0');
      if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, static_cast<int>(end - start), word.data(), n);
        FFunctions.Add(FHandle, word.c_str());
      }
    }
    start = end + 1;
  }
}

bool TBEHunspell::AddUserWord(const std::wstring& word) {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  // A line break inside the word would come back as two words when the file is next read.
  if (!FHandle || word.empty() || word.find_first_of(L"\r\n") != std::wstring::npos) return false;
  // The dictionary goes first, so a word it refuses never reaches the file.
  if (!Add(word)) return false;
  // Append access puts each write at the end of the file, and OPEN_ALWAYS creates it for the first
  // word.
  HANDLE file = CreateFileW(FUserWordFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const int n = WideCharToMultiByte(CP_UTF8, 0, word.c_str(), static_cast<int>(word.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string line(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, word.c_str(), static_cast<int>(word.size()), line.data(), n, nullptr, nullptr);
  line += "\r\n";
  DWORD written = 0;
  const bool ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
                  written == line.size() && FlushFileBuffers(file);
  CloseHandle(file);
  return ok;
}

// Can be called repeatedly: the handle is cleared after it is freed, so a second call frees
// nothing.
void TBEHunspell::Close() {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  if (FHandle && FFunctions.Free) FFunctions.Free(FHandle);
  FHandle = nullptr;
  FUserWordFile.clear();
}

// Walks an array that ends with a null pointer and copies each string, so callers hold results
// that do not depend on the library's memory.
std::vector<std::wstring> TBEHunspell::ToList(const wchar_t* const* list) {
  std::vector<std::wstring> out;
  if (!list) return out;
  for (; *list; ++list) out.emplace_back(*list);
  return out;
}

bool TBEHunspell::Spell(const std::wstring& word) {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  // Recorded before the handle test, so the current word changes even when no dictionary is open.
  FCurrentWord = word;
  if (!FHandle) return false;
  return FFunctions.Spell(FHandle, word.c_str()) == 1;
}

std::vector<std::wstring> TBEHunspell::Suggest(const std::wstring& word) {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!FHandle) return {};
  return ToList(FFunctions.Suggest(FHandle, word.c_str()));
}

std::vector<std::wstring> TBEHunspell::Analyze(const std::wstring& word) {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!FHandle) return {};
  return ToList(FFunctions.Analyze(FHandle, word.c_str()));
}

std::vector<std::wstring> TBEHunspell::Stem(const std::wstring& word) {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!FHandle) return {};
  return ToList(FFunctions.Stem(FHandle, word.c_str()));
}

std::vector<std::wstring> TBEHunspell::Generate(const std::wstring& word, const std::wstring& example) {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!FHandle) return {};
  return ToList(FFunctions.Generate(FHandle, word.c_str(), example.c_str()));
}

bool TBEHunspell::Add(const std::wstring& word) {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!FHandle) return false;
  return FFunctions.Add(FHandle, word.c_str()) == 1;
}

bool TBEHunspell::AddWithAffix(const std::wstring& word, const std::wstring& example) {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!FHandle) return false;
  return FFunctions.AddWithAffix(FHandle, word.c_str(), example.c_str()) == 1;
}

bool TBEHunspell::GetLoaded() const {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  return FHandle != nullptr;
}

// Returns a copy made under the lock, so a Close on another thread cannot alter it while the
// caller reads it.
std::wstring TBEHunspell::GetUserWordFile() const {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  return FUserWordFile;
}

std::wstring TBEHunspell::GetCurrentWord() const {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  return FCurrentWord;
}

void TBEHunspell::SetCurrentWord(const std::wstring& value) {
  const std::lock_guard<std::recursive_mutex> guard(FLock);
  FCurrentWord = value;
}
