#pragma once
// Helpers every test executable may use: paths of the build seen from Wine, and a fresh
// temporary folder per test that is removed afterwards.
#include <string>

#include "platform/Win.h"

namespace testsupport {

// A Unix path (compile-time fixture and build paths are Unix paths) as Wine sees it: Z:\...
inline std::wstring WinePath(const std::string& unixPath) {
  std::wstring out = L"Z:";
  for (char c : unixPath) out += (c == '/') ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
  return out;
}

inline std::wstring FixturePath(const std::wstring& name) {
  return WinePath(FENWIX_FIXTURES) + L"\\" + name;
}

// A new empty folder under the system's temporary folder, deleted with everything in it
// when the object goes away.
class TempDir {
public:
  TempDir() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH, base);
    static unsigned counter = 0;
    for (;;) {
      FPath = std::wstring(base) + L"fenwix-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++counter);
      if (CreateDirectoryW(FPath.c_str(), nullptr)) break;
    }
  }
  ~TempDir() { RemoveTree(FPath); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::wstring& Path() const { return FPath; }
  std::wstring File(const std::wstring& name) const { return FPath + L"\\" + name; }

private:
  static void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::wstring n = fd.cFileName;
        if (n == L"." || n == L"..") continue;
        std::wstring full = dir + L"\\" + n;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(full);
        } else {
          SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(full.c_str());
        }
      } while (FindNextFileW(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
  }
  std::wstring FPath;
};

}  // namespace testsupport
