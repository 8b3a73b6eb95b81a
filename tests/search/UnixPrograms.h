#pragma once
// Unix programs (grep, pcre2grep, ln) run from a test under Wine, through Wine's drive for the
// root folder. Wine gives no process handle to wait on for them: a script ends by writing a
// marker file, and the test waits for that file.
#include <string>

#include "TestSupport.h"
#include "platform/Win.h"

namespace unixprog {

using testsupport::UnixName;

// Writes Script into Folder (a Windows path) and runs it with /bin/sh, waiting up to WaitMs for
// it to end. False when it could not be started or did not end in time.
inline bool RunScript(const std::wstring& Folder, const std::string& Script, DWORD WaitMs = 300000) {
  const std::wstring file = Folder + L"\\run.sh", done = Folder + L"\\run.done";
  DeleteFileW(done.c_str());
  const std::string unixFolder = UnixName(Folder);
  if (unixFolder.empty()) return false;
  if (!testsupport::WriteBytes(file, Script + "\necho ok > '" + unixFolder + "/run.tmp' && mv '" + unixFolder +
                                          "/run.tmp' '" + unixFolder + "/run.done'\n"))
    return false;
  const std::wstring sh = L"Z:\\bin\\sh";
  const std::string unixFile = unixFolder + "/run.sh";
  std::wstring cmd = L"\"" + sh + L"\" \"" + std::wstring(unixFile.begin(), unixFile.end()) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(sh.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const ULONGLONG until = GetTickCount64() + WaitMs;
  while (GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount64() > until) return false;
    Sleep(20);
  }
  return true;
}

}  // namespace unixprog
