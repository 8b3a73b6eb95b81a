/*
 * Defines the shell's shared objects and flags, all empty or false at first.
 */
#include "app/ShellGlobals.h"

std::unique_ptr<TMemIniFileW> SettingsIni;
std::unique_ptr<TMemIniFileW> LanguageIni;
std::unique_ptr<TMemIniFileW> EnglishLanguageIni;
TRunOnce* RunOnce = nullptr;
bool SessionEnding = false;
bool NormalExit = false;
