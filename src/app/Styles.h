#pragma once
// The user-interface styles the program knows by name. The window layer draws with the
// system's own look only ("Windows", always known); style files "\Styles\*.vsf" of the settings
// folder are registered by name so that [VisualThemes] ActiveVCLStyle and the style switching
// can refer to them, but none is drawn with. The settings keep whatever style they name.
#include <string>

// Registers the style files directly in the settings folder's "\Styles" (not its sub-folders),
// each under its file name without the extension; a file that cannot be read or is empty is
// no style and is skipped. Never raises: a missing or unreadable folder registers nothing.
void LoadStyles();
// A style of that name (letter case ignored) is known.
bool IsStyleRegistered(const std::wstring& Name);
