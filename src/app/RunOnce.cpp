/*
 * Lets processes find each other through a named shared block and passes a later start's command
 * line to the window recorded there. Check, or AddHandle where there is no block yet, creates the
 * block and keeps the handle that holds it alive. The other methods that touch the block open a
 * short-lived view by name for each call and do nothing to it when that fails. SendToInstance
 * reads the first window word, makes sure the window still exists and sends it the text from
 * BuildParamString.
 */
#include "app/RunOnce.h"

#include <winnetwk.h>

#include <algorithm>

#include "app/SettingsFolder.h"
#include "platform/SysUtils.h"

namespace {

// 13 words of 4 bytes make 52 bytes. Both creating and mapping use this size, and every process
// sharing the block must agree on it.
constexpr DWORD kBlockBytes = TRunOnce::kWords * sizeof(uint32_t);
constexpr int kCountWord = 12;

// The full name of a file; a mapped network drive is given as its UNC path, so that the other
// process reads the same file even when it sees other drive mappings.
std::wstring ExpandUNCFileName(const std::wstring& Name) {
  std::wstring full = ExpandFileName(Name);
  // Only a name with a drive letter can be on a mapped drive; a UNC name goes back as it is.
  if (full.size() < 3 || full[1] != L':') return full;
  const wchar_t root[] = {full[0], L':', L'\\', 0};
  if (GetDriveTypeW(root) != DRIVE_REMOTE) return full;
  std::vector<BYTE> buf(1024);
  DWORD size = static_cast<DWORD>(buf.size());
  if (WNetGetUniversalNameW(full.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buf.data(), &size) == NO_ERROR) {
    auto* info = reinterpret_cast<UNIVERSAL_NAME_INFOW*>(buf.data());
    // The name points into buf, so it is copied into the returned string before buf goes away. If
    // 1024 bytes are too few, the call fails and the drive-letter name is used.
    if (info->lpUniversalName && *info->lpUniversalName) return info->lpUniversalName;
  }
  return full;
}

std::wstring CurrentFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  DWORD got = GetCurrentDirectoryW(MAX_PATH, buf);
  // When the folder does not fit, the call returns the size it needs, which is above MAX_PATH, and
  // the result is empty.
  return got > 0 && got <= MAX_PATH ? std::wstring(buf, got) : std::wstring();
}

}  // namespace

HWND WordToHandle(uint32_t Word) {
  // The cast through int32_t extends the sign: in a 64-bit process 0xFFFF0000 becomes
  // 0xFFFFFFFFFFFF0000.
  return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(Word)));
}

uint32_t HandleToWord(HWND Wnd) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Wnd)); }

std::wstring BuildParamString(const std::vector<std::wstring>& Args) {
  std::wstring out;
  if (Args.size() > 2 && Args[0].find(L"--") != std::wstring::npos) return out;
  for (const std::wstring& arg : Args) {
    if (!arg.empty() && arg[0] == L'/') {
      out += arg;
    } else {
      std::wstring full = ExpandUNCFileName(arg);
      if (full.empty() && ExtractFilePath(arg).empty()) full = CurrentFolder() + L"\\" + arg;
      out += full;
    }
    // A "|" cannot occur in a Windows file name, so it can end each one. With the current folder
    // C:\work, "/n" and "a.txt" give "/n|C:\work\a.txt|".
    out += L'|';
  }
  return out;
}

TRunOnce::TView::TView(const std::wstring& Name) {
  Mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, Name.c_str());
  if (!Mapping) return;
  Words = static_cast<volatile uint32_t*>(MapViewOfFile(Mapping, FILE_MAP_ALL_ACCESS, 0, 0, kBlockBytes));
}

TRunOnce::TView::~TView() {
  if (Words) UnmapViewOfFile(const_cast<uint32_t*>(Words));
  if (Mapping) CloseHandle(Mapping);
}

TRunOnce::TRunOnce(TComponent* AOwner) : TRunOnce(AOwner, L"QvFileMap") {}

TRunOnce::TRunOnce(TComponent* AOwner, const std::wstring& AMapName)
    : TComponent(AOwner), FFilemapName(AMapName) {}

TRunOnce::~TRunOnce() {
  if (mappingHandle) CloseHandle(mappingHandle);
}

bool TRunOnce::Check(HWND AppHandle) {
  fName = UpperCase(ExecutablePath());
  HANDLE h = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBlockBytes, FFilemapName.c_str());
  // Read at once, before another system call can replace the error code: for an existing name the
  // creation also succeeds and returns a handle to that block.
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (!h) return true;  // no block at all: nobody can be asked, so run as the only instance
  if (mappingHandle) CloseHandle(mappingHandle);
  mappingHandle = h;
  if (existed) return false;
  fFirstInstance = true;
  if (auto* words = static_cast<uint32_t*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, kBlockBytes))) {
    words[0] = HandleToWord(AppHandle);
    words[1] = 0;
    words[kCountWord] = 1;
    UnmapViewOfFile(words);
  }
  FAppHandle = reinterpret_cast<uintptr_t>(AppHandle);
  return true;
}

void TRunOnce::ClearAll(HWND AppHandle) {
  TView view(FFilemapName);
  if (!view.Words) return;
  for (int i = 1; i <= kMaxWindows; ++i) view.Words[i] = 0;
  view.Words[0] = HandleToWord(AppHandle);
  view.Words[kCountWord] = 1;
  FAppHandle = reinterpret_cast<uintptr_t>(AppHandle);
}

HWND TRunOnce::GetWinHandle() {
  TView view(FFilemapName);
  return view.Words ? WordToHandle(view.Words[1]) : nullptr;
}

int TRunOnce::GetWinCount() {
  TView view(FFilemapName);
  return view.Words ? static_cast<int>(view.Words[kCountWord]) : 0;
}

void TRunOnce::AddHandle(HWND hnd) {
  {
    TView view(FFilemapName);
    if (view.Words) {
      const uint32_t count = view.Words[kCountWord];
      // The count of 1 set at creation sends the first added window to word 2, leaving word 1 to
      // UpdateHandle. With 11 counted, hnd is not recorded.
      if (count <= kMaxWindows - 1) {
        view.Words[count + 1] = HandleToWord(hnd);
        view.Words[kCountWord] = count + 1;
      }
      return;
    }
  }
  HANDLE h = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBlockBytes, FFilemapName.c_str());
  if (!h) return;
  if (mappingHandle) CloseHandle(mappingHandle);
  mappingHandle = h;
  fFirstInstance = true;
  if (auto* words = static_cast<uint32_t*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, kBlockBytes))) {
    words[0] = HandleToWord(hnd);
    words[1] = HandleToWord(hnd);
    words[kCountWord] = 1;
    UnmapViewOfFile(words);
  }
}

bool TRunOnce::UpdateHandle(HWND hnd, HWND oldHandle) {
  TView view(FFilemapName);
  if (!view.Words) return false;
  if (view.Words[1] == 0) {
    view.Words[1] = HandleToWord(hnd);
    return true;
  }
  if (!oldHandle) return false;
  for (int i = 1; i <= kMaxWindows; ++i) {
    if (view.Words[i] == HandleToWord(oldHandle)) {
      view.Words[i] = HandleToWord(hnd);
      return false;
    }
  }
  view.Words[1] = HandleToWord(hnd);
  return true;
}

void TRunOnce::RemoveHandle(HWND hnd) {
  TView view(FFilemapName);
  if (!view.Words) return;
  // The count comes from shared memory; the cap keeps the indexes below within words 1..11.
  const int count = std::min<int>(static_cast<int>(view.Words[kCountWord]), kMaxWindows);
  for (int i = 1; i <= count; ++i) {
    if (view.Words[i] != HandleToWord(hnd)) continue;
    // With A, B, C counted, removing B moves C to word 2, clears word 3 and leaves 2. Removing A
    // makes B the window a later start talks to.
    for (int j = i; j < count; ++j) view.Words[j] = view.Words[j + 1];
    view.Words[count] = 0;
    view.Words[kCountWord] = static_cast<uint32_t>(count - 1);
    return;
  }
}

void TRunOnce::ForceForegroundWindow(HWND Wnd) {
  SwitchToThisWindow(Wnd, TRUE);
  SetForegroundWindow(Wnd);
}

bool TRunOnce::SendToInstance() { return SendToInstance(ProgramArguments()); }

bool TRunOnce::SendToInstance(const std::vector<std::wstring>& Args) {
  FOtherWindowHandle = GetWinHandle();
  if (!FOtherWindowHandle || !IsWindow(FOtherWindowHandle)) return false;
  std::wstring text = BuildParamString(Args);
  if (IsWindowVisible(FOtherWindowHandle) && GetForegroundWindow() != FOtherWindowHandle)
    ForceForegroundWindow(FOtherWindowHandle);
  COPYDATASTRUCT data{};
  data.dwData = cdCommandLine;
  // Counted in bytes and without a closing zero: "/n|" gives 6, so the receiver has to take the
  // length from cbData.
  data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  data.lpData = text.data();
  DWORD_PTR answer = 0;
  const LRESULT sent = SendMessageTimeoutW(FOtherWindowHandle, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                           SMTO_BLOCK | SMTO_ABORTIFHUNG, kSendTimeout, &answer);
  return sent != 0 && answer == static_cast<DWORD_PTR>(cdAnswer);
}
