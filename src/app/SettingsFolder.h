#pragma once
// Where the settings file and every data file live. The decision is made once at start-up:
// when "Fenwix.ini" lies beside the executable the program is portable and keeps everything in
// the executable's folder; otherwise it uses the user's roaming application-data folder plus
// "\Fenwix". Every data path of the program is GetSettingsFolder() followed by a fixed relative
// path that begins with a backslash ("\Data\Fenwix.kb").
//
// The folder is returned without a trailing backslash, except a drive root ("C:\"), so built
// paths may hold a doubled backslash after the drive, which the file functions accept.
// Nothing here creates the folder; writers call EnsureSettingsFolderFor before their first write.
#include <optional>
#include <string>
#include <vector>

// The full path of the running executable.
std::wstring ExecutablePath();
// The program's own arguments (without the executable), as the system splits the command line,
// unless SetProgramArguments has given others.
std::vector<std::wstring> ProgramArguments();
// Arguments in place of the command line's; nullopt returns to the command line. A program that
// runs main windows inside itself (the tests) gives them none of its own command line's.
void SetProgramArguments(std::optional<std::vector<std::wstring>> Args);

// True (installed mode) when no "\Fenwix.ini" lies in the executable's folder. The program
// entry calls it once and keeps the answer (SetUseUserSettingsFolder).
bool UseUserSettingsFolder();
// The same decision for an executable at ExePath.
bool UseUserSettingsFolderFor(const std::wstring& ExePath);

// The file-system path of a shell special folder (a CSIDL value); empty when it has none.
void GetSpecialFolderPath(int Csidl, std::wstring& Path);

// The process-wide decision and cache. SetUseUserSettingsFolder also forgets the cached folder,
// so that tests can switch modes; the program sets it once at start.
void SetUseUserSettingsFolder(bool Value);
bool GetUseUserSettingsFolder();
// Installed mode with Path as the folder, as if the system had given it (tests keep the
// program's files in a folder of their own this way).
void OverrideSettingsFolder(const std::wstring& Path);

// Installed mode: the cached folder, else the application-data folder plus "\Fenwix" (only
// "\Fenwix" when the system has no such folder), which is then cached. Portable mode: the
// executable's folder.
void ResolveSettingsFolder(std::wstring& Path);
// The folder for either mode from its two sources (the executable's path and the application-data
// folder), without the cache.
std::wstring SettingsFolderFor(bool UseUserFolder, const std::wstring& ExePath, const std::wstring& AppDataPath);
// The public entry every subsystem calls.
void GetSettingsFolder(std::wstring& Path);
std::wstring GetSettingsFolder();

// Creates the folder that will hold FileName with all missing parents, so that a first write on
// a fresh machine does not fail; True when the folder exists afterwards.
bool EnsureSettingsFolderFor(const std::wstring& FileName);
