/*
 * Collects the names of style files into one process-wide list and answers whether a name is
 * known. LoadStyles filters the folder's files and adds a name only after asking
 * IsStyleRegistered, so loading again or meeting the same name in another letter case adds no
 * duplicate. Names are only added, and until the first load the system style is the only one
 * known.
 */
#include "app/Styles.h"

#include <algorithm>
#include <vector>

#include "app/SettingsFolder.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

namespace {

constexpr wchar_t kSystemStyle[] = L"Windows";

std::vector<std::wstring>& Registered() {
  static std::vector<std::wstring> styles;
  return styles;
}

// The invariant locale keeps the comparison the same under every user language.
bool SameName(const std::wstring& A, const std::wstring& B) {
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, A.c_str(), static_cast<int>(A.size()), B.c_str(),
                        static_cast<int>(B.size())) == CSTR_EQUAL;
}

// A style file has content that can be read.
bool IsStyleFile(const std::wstring& Path) {
  HANDLE h = CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char byte = 0;
  DWORD read = 0;
  // Reading an empty file succeeds with 0 bytes, so the byte count is tested too.
  const bool ok = ReadFile(h, &byte, 1, &read, nullptr) && read == 1;
  CloseHandle(h);
  return ok;
}

}  // namespace

void LoadStyles() {
  try {
    const std::wstring folder = GetSettingsFolder() + L"\\Styles";
    if (!DirectoryExists(folder)) return;
    for (const TSearchRec& f : FindFiles(folder + L"\\*.vsf", faAnyFile & ~faDirectory)) {
      // The system's pattern also matches longer extensions through short names (".vsfx").
      if ((f.Attr & faDirectory) || !SameName(ExtractFileExt(f.Name), L".vsf")) continue;
      if (!IsStyleFile(folder + L"\\" + f.Name)) continue;
      const std::wstring name = ChangeFileExt(f.Name, L"");
      // The system style counts as registered, so a file named "Windows.vsf" adds nothing.
      if (!IsStyleRegistered(name)) Registered().push_back(name);
    }
  } catch (const std::exception&) {
    // Styles are looks only: whatever goes wrong here, the program starts with the system's.
  }
}

bool IsStyleRegistered(const std::wstring& Name) {
  if (SameName(Name, kSystemStyle)) return true;
  const std::vector<std::wstring>& styles = Registered();
  return std::any_of(styles.begin(), styles.end(), [&](const std::wstring& s) { return SameName(s, Name); });
}
