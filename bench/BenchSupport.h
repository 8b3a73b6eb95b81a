#pragma once
// What every benchmark measures with: elapsed time and the process's memory.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/Thread.h"
#include "platform/Win.h"
// After windows.h.
#include <psapi.h>

namespace bench {

struct TMemory {
  SIZE_T Committed = 0;  // private bytes committed now
  SIZE_T Peak = 0;       // the most the process has held so far
};

// Wine fills the page-file figure and the peak working set; Windows fills all of them.
inline TMemory Memory() {
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  pmc.cb = sizeof(pmc);
  K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof(pmc));
  const SIZE_T committed = pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
  return {committed, std::max({pmc.PeakPagefileUsage, pmc.PeakWorkingSetSize, committed})};
}

inline double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The reference of a save on the disk, as `cp` and `sync` do it: the file's bytes read and
// written in blocks of 4 MB to a new file, which is then flushed to the disk. (CopyFile may
// share the blocks instead of writing them, which no save can.) Returns the seconds.
inline double CopyAndFlush(const std::wstring& From, const std::wstring& To) {
  const auto t = std::chrono::steady_clock::now();
  HANDLE in = CreateFileW(From.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(To.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) {
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    return 0;
  }
  std::string block(size_t(4) << 20, '\0');
  DWORD got = 0, put = 0;
  while (ReadFile(in, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0)
    WriteFile(out, block.data(), got, &put, nullptr);
  FlushFileBuffers(out);
  CloseHandle(out);
  CloseHandle(in);
  return Seconds(t);
}

// Writes a generated file of about Size bytes: Head, then the rows NextRow(n) gives for n = 0,
// 1, ... (each with its line break) until the size is reached, in chunks of a few megabytes.
// Returns the bytes written.
template <typename TNextRow>
int64_t WriteRows(const std::wstring& Path, int64_t Size, std::string Head, TNextRow NextRow) {
  TFileStream f(Path, fmCreate);
  std::string chunk = std::move(Head);
  int64_t written = 0;
  for (unsigned n = 0; written + static_cast<int64_t>(chunk.size()) < Size; ++n) {
    chunk += NextRow(n);
    if (chunk.size() > (4u << 20)) {
      f.WriteBuffer(chunk.data(), static_cast<int64_t>(chunk.size()));
      written += static_cast<int64_t>(chunk.size());
      chunk.clear();
    }
  }
  f.WriteBuffer(chunk.data(), static_cast<int64_t>(chunk.size()));
  return written + static_cast<int64_t>(chunk.size());
}

// The Unix name of a Windows path (Wine's own export), as Unix programs run beside need it;
// empty when there is none.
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

// Serves everything waiting: sent and posted messages, the workers' queued and synchronous calls.
inline void Drain() {
  for (;;) {
    bool any = TThread::CheckSynchronize(0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      any = true;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!any) return;
  }
}

// Runs a shell command line through /bin/sh and gives the seconds it took, or -1. Wine hands a
// Unix program to the system and its process handle does not wait for it, so the command ends
// by making Marker (a Windows path), which is waited for; what is timed therefore includes
// starting the shell, as a user's shell would.
inline double TimeShell(const std::string& Command, const std::wstring& Marker) {
  DeleteFileW(Marker.c_str());
  const std::string unixMarker = UnixName(Marker);
  std::wstring cmd = L"\"Z:\\bin\\sh\" -c \"" + UTF8Decode(Command + "; : > '" + unixMarker + "'") + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  const auto t = std::chrono::steady_clock::now();
  if (!CreateProcessW(L"Z:\\bin\\sh", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  while (GetFileAttributesW(Marker.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (Seconds(t) > 600) return -1;
    Sleep(1);
  }
  const double s = Seconds(t);
  DeleteFileW(Marker.c_str());
  return s;
}

// The first visible top-level window of the process whose window class is Class (any class when
// Class is empty), Except aside: the benchmarks that drive a real program find its main window,
// its questions and its editor with these.
inline HWND ProcessWindow(DWORD ProcessID, const std::wstring& Class, HWND Except = nullptr) {
  struct TFind {
    DWORD ProcessID;
    const std::wstring* Class;
    HWND Except, Found;
  } find{ProcessID, &Class, Except, nullptr};
  EnumWindows(
      [](HWND Wnd, LPARAM Param) -> BOOL {
        auto* f = reinterpret_cast<TFind*>(Param);
        DWORD pid = 0;
        GetWindowThreadProcessId(Wnd, &pid);
        wchar_t cls[64] = {};
        GetClassNameW(Wnd, cls, 64);
        if (pid != f->ProcessID || Wnd == f->Except || !IsWindowVisible(Wnd)) return TRUE;
        if (!f->Class->empty() && *f->Class != cls) return TRUE;
        f->Found = Wnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

// The first visible child window of Parent whose window class is Class.
inline HWND VisibleChild(HWND Parent, const std::wstring& Class) {
  struct TFind {
    const std::wstring* Class;
    HWND Found;
  } find{&Class, nullptr};
  EnumChildWindows(
      Parent,
      [](HWND Wnd, LPARAM Param) -> BOOL {
        auto* f = reinterpret_cast<TFind*>(Param);
        wchar_t cls[64] = {};
        GetClassNameW(Wnd, cls, 64);
        if (*f->Class != cls || !IsWindowVisible(Wnd)) return TRUE;
        f->Found = Wnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

// The built Fenwix.exe: Given when there is one, else bin\Fenwix.exe beside the benchmarks' folder.
inline std::wstring BuiltProgram(const char* Given) {
  if (Given && *Given) return UTF8Decode(Given);
  wchar_t self[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return ExtractFilePath(ExcludeTrailingPathDelimiter(ExtractFilePath(self))) + L"bin\\Fenwix.exe";
}

// A portable copy of Built in Folder, with empty settings beside it so that no earlier session
// is restored, and with Data also the shipped language and syntax files, as installed (without
// the language file the program would stop at a question nobody sees). The copy's path, or
// empty (with a message) when it cannot be made.
inline std::wstring PortableCopy(const std::wstring& Built, const std::wstring& Folder, bool Data) {
  ForceDirectories(Folder);
  const std::wstring exe = Folder + L"\\Fenwix.exe";
  if (!CopyFileW(Built.c_str(), exe.c_str(), FALSE)) {
    std::fprintf(stderr, "cannot prepare %ls from %ls\n", exe.c_str(), Built.c_str());
    return std::wstring();
  }
  { TFileStream ini(Folder + L"\\Fenwix.ini", fmCreate); }
  if (!Data) return exe;
  for (const wchar_t* sub : {L"Language", L"Syntax"}) {
    const std::wstring from = ExtractFilePath(Built) + sub, to = Folder + L"\\" + sub;
    ForceDirectories(to);
    WIN32_FIND_DATAW fd{};
    HANDLE h = FindFirstFileW((from + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) continue;
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        CopyFileW((from + L"\\" + fd.cFileName).c_str(), (to + L"\\" + fd.cFileName).c_str(), FALSE);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  return exe;
}

// The plain text files under Folder and its subfolders (no NUL byte, valid UTF-8, at most 8 MB
// each), one after another, each ended by a line break, until Out holds Limit bytes.
inline void GatherText(const std::wstring& Folder, std::string& Out, size_t Limit) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((Folder + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = Folder + L"\\" + name;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      GatherText(path, Out, Limit);
      continue;
    }
    if (fd.nFileSizeHigh || fd.nFileSizeLow == 0 || fd.nFileSizeLow > (8u << 20)) continue;
    std::string bytes(fd.nFileSizeLow, '\0');
    {
      TFileStream f(path, fmOpenRead | fmShareDenyNone);
      f.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    // Plain text only: no NUL bytes, valid UTF-8.
    if (bytes.find('\0') != std::string::npos) continue;
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0) <= 0)
      continue;
    Out += bytes;
    if (Out.back() != '\n') Out += '\n';
  } while (Out.size() < Limit && FindNextFileW(h, &fd));
  FindClose(h);
}

}  // namespace bench



