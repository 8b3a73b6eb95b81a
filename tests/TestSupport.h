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

// What a font draws with: the widths of a narrow and a wide letter, whether the face that
// stood in has a fixed pitch, and its name (a missing face is replaced by the font mapper).
struct TFontFacts {
  int NarrowWidth = 0, WideWidth = 0;
  bool FixedPitch = false;
  std::wstring Face;
};

inline TFontFacts MeasureFont(HFONT Font) {
  TFontFacts facts;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font);
  SIZE narrow{}, wide{};
  GetTextExtentPoint32W(dc, L"i", 1, &narrow);
  GetTextExtentPoint32W(dc, L"W", 1, &wide);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, old);
  DeleteDC(dc);
  facts.NarrowWidth = narrow.cx;
  facts.WideWidth = wide.cx;
  // The flag clear means a fixed pitch.
  facts.FixedPitch = (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
  facts.Face = face;
  return facts;
}

// The whole content of a file; "<missing>" when it cannot be opened.
inline std::string ReadBytes(const std::wstring& name) {
  std::string out;
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return out;
}

// Creates or replaces a file with exactly these bytes; false when that failed.
inline bool WriteBytes(const std::wstring& name, const std::string& bytes) {
  HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(h);
  return ok;
}

// The Unix name of a Windows path (Wine's own export), for the Unix programs a test runs beside
// it; empty when there is none.
inline std::string UnixName(const std::wstring& path) {
  using TFn = char*(__cdecl*)(const wchar_t*);
  auto fn = reinterpret_cast<TFn>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
  if (!fn) return std::string();
  char* s = fn(path.c_str());
  if (!s) return std::string();
  std::string out = s;
  HeapFree(GetProcessHeap(), 0, s);
  return out;
}

// UTF-16 code units as bytes, without a byte-order mark.
inline std::string Utf16LE(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

inline std::string Utf16BE(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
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

namespace testsupport {

// xdotool, a Unix program, reached through Wine's drive for the root folder.
inline constexpr wchar_t kXdotool[] = L"Z:\\usr\\bin\\xdotool";

// Runs xdotool with Args, calling Pump (which serves this thread's messages) while it runs, for
// at most WaitMs milliseconds.
template <typename TPump>
bool RunXdotool(const std::wstring& Args, TPump Pump, DWORD WaitMs = 10000) {
  std::wstring cmd = std::wstring(L"\"") + kXdotool + L"\" " + Args;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(kXdotool, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  const DWORD start = GetTickCount();
  while (WaitForSingleObject(pi.hProcess, 10) == WAIT_TIMEOUT && GetTickCount() - start < WaitMs) Pump();
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

}  // namespace testsupport
