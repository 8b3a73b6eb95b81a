/*
 * Picks between the executable's folder and a per-user folder and hands the result to callers. A
 * mode flag and a cached path carry the decision: callers set the mode first, and the getters then
 * pass through ResolveSettingsFolder, which reads both. The per-user path is looked up once and
 * reused until a setter clears or replaces it, while the portable path is worked out anew on each
 * call. Program arguments are kept apart from this, as an optional replacement for the command
 * line.
 */
#include "app/SettingsFolder.h"

#include <utility>

#include <shlobj.h>
#include <shellapi.h>

#include "platform/FileUtils.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

namespace {

// Decided once by the program entry; installed mode until then.
bool GUseUserSettingsFolder = true;
// The installed-mode folder, filled by the first resolution.
std::wstring GCachedSettingsFolder;

}  // namespace

std::wstring ExecutablePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD got = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (got == 0) return std::wstring();
    // A truncated path comes back with a length equal to the buffer size, so only a smaller result
    // is complete. Otherwise the buffer doubles, 260 to 520 and so on.
    if (got < buf.size()) {
      buf.resize(got);
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

namespace {
// A local static is built on first use, so callers do not depend on the initialisation order of
// other source files.
std::optional<std::vector<std::wstring>>& GivenArguments() {
  static std::optional<std::vector<std::wstring>> args;
  return args;
}
}  // namespace

void SetProgramArguments(std::optional<std::vector<std::wstring>> Args) { GivenArguments() = std::move(Args); }

std::vector<std::wstring> ProgramArguments() {
  if (GivenArguments()) return *GivenArguments();
  std::vector<std::wstring> out;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return out;
  for (int i = 1; i < count; ++i) out.emplace_back(argv[i]);
  LocalFree(argv);
  return out;
}

bool UseUserSettingsFolderFor(const std::wstring& ExePath) {
  return !FileExists(IncludeTrailingPathDelimiter(ExtractFileDir(ExePath)) + L"Fenwix.ini");
}

bool UseUserSettingsFolder() { return UseUserSettingsFolderFor(ExecutablePath()); }

void GetSpecialFolderPath(int Csidl, std::wstring& Path) {
  Path.clear();
  PIDLIST_ABSOLUTE idl = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, Csidl, &idl)) || !idl) return;
  wchar_t buf[MAX_PATH + 1] = {};
  if (SHGetPathFromIDListW(idl, buf)) Path = buf;
  CoTaskMemFree(idl);
}

void SetUseUserSettingsFolder(bool Value) {
  GUseUserSettingsFolder = Value;
  // An empty cache makes the next installed-mode lookup ask the system again.
  GCachedSettingsFolder.clear();
}

bool GetUseUserSettingsFolder() { return GUseUserSettingsFolder; }

void OverrideSettingsFolder(const std::wstring& Path) {
  GUseUserSettingsFolder = true;
  // An empty Path counts as no cache, so the next resolution would fall back to the system's
  // folder.
  GCachedSettingsFolder = Path;
}

std::wstring SettingsFolderFor(bool UseUserFolder, const std::wstring& ExePath, const std::wstring& AppDataPath) {
  if (!UseUserFolder) return ExtractFileDir(ExePath);
  return ExcludeTrailingPathDelimiter(AppDataPath) + L"\\Fenwix";
}

void ResolveSettingsFolder(std::wstring& Path) {
  if (!GUseUserSettingsFolder) {
    Path = SettingsFolderFor(false, ExecutablePath(), std::wstring());
    return;
  }
  if (GCachedSettingsFolder.empty()) {
    std::wstring appData;
    GetSpecialFolderPath(CSIDL_APPDATA, appData);
    GCachedSettingsFolder = SettingsFolderFor(true, std::wstring(), appData);
  }
  Path = GCachedSettingsFolder;
}

void GetSettingsFolder(std::wstring& Path) { ResolveSettingsFolder(Path); }

std::wstring GetSettingsFolder() {
  std::wstring path;
  ResolveSettingsFolder(path);
  return path;
}

bool EnsureSettingsFolderFor(const std::wstring& FileName) {
  const std::wstring dir = ExtractFileDir(FileName);
  // A bare file name has no folder part, so there is nothing to create and the call succeeds.
  return dir.empty() || DirectoryExists(dir) || ForceDirectories(dir);
}
