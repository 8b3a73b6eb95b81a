#pragma once
// The keyboard shortcut file "\Data\Fenwix.kb" of the settings folder and the extended shortcut
// texts it is written in.
//
// The file is a UTF-8 INI with one section "DEFAULT": one key per action of the main window's
// action list (actions with a negative tag are never stored nor changed), named after the action,
// holding the primary shortcut's text, or that text, a blank and the first secondary shortcut's
// text. Blanks inside a text are stored as "_" ("Num 0" as "Num_0").
//
// The extended text names the numeric-keypad keys "Num 0".."Num 9", "Num *", "Num +", "Num -",
// "Num ," and "Num /"; every other key keeps the platform's name.
#include <string>

#include "platform/ActnList.h"

std::wstring ShortCutToTextEx(TShortCut Value);
void ShortCutToTextEx(TShortCut Value, std::wstring& Text);
TShortCut TextToShortCutEx(const std::wstring& Text);

// Rewrites the file from the actions: its folder (with missing parents) is created, the new
// content goes to a new file that then replaces the old one, so a failed write leaves the old
// file. Raises the platform's file error when the file cannot be written.
void SaveShortcuts(const std::wstring& FileName, TActionList& ActionList);
// Applies the file to the actions that the action list's owner holds by name. A missing or
// unreadable file changes nothing.
void LoadShortcuts(const std::wstring& FileName, TActionList& ActionList);
