#pragma once
// Where the editor's options live in the settings file: the one reader that fills a
// TMemoSettings from it, with the keys and defaults the settings dialog writes. A missing key or
// a damaged value gives the option's default; reading never fails and never writes.
#include "memo/editor/QvMemoSettings.h"

class TCustomIniFile;

// The record the settings in Ini give on a monitor of PPI pixels per inch (the guide and indent
// line widths follow it).
TMemoSettings ReadMemoSettings(TCustomIniFile& Ini, int PPI);
