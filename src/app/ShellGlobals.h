#pragma once
// The process-wide objects of the shell. The first main window creates and frees the three INI
// objects; every main window shares them. The settings file is UTF-16, the language files UTF-8.
#include <memory>

#include "common/MemIni.h"

class TRunOnce;

// The settings file "\Fenwix.ini" of the settings folder.
extern std::unique_ptr<TMemIniFileW> SettingsIni;
// The active language file (created without a file name, filled by LoadLanguage).
extern std::unique_ptr<TMemIniFileW> LanguageIni;
// "\Language\eng.ini", only while another language is active.
extern std::unique_ptr<TMemIniFileW> EnglishLanguageIni;

// The single-instance guard of this process (owned by the application object); nullptr once
// the last registered window has left it, or when there is none.
extern TRunOnce* RunOnce;

// Set when Windows ends the session: the close request then skips its close-all step and the
// single-instance removal.
extern bool SessionEnding;
// True after every window creation; when still true as the first window goes away, the
// recovery folder is emptied.
extern bool NormalExit;
