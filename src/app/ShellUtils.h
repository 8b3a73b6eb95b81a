#pragma once
// Small routines that the shell and several dialogs share: shell file operations, working-set
// trimming, mouse buttons, number, hex and file-name tests, line-break normalisation, the
// keyboard's code page, and the colour arithmetic of the settings and the themes
// (ShellColors.cpp).
#include <cstdint>
#include <string>

#include "platform/Graphics.h"
#include "platform/Win.h"

// Shell file operations (SHFileOperationW): the operation codes and the recovery folder's flags.
enum TShellFileOp : int { sfoMove = 1, sfoCopy = 2, sfoDelete = 3, sfoRename = 4 };
// Silent, no confirmation, files only, no error box.
constexpr WORD kQuietDeleteFlags = 1172;
// One operation with Owner as the owner window; From and To name one path each (To only for
// move, copy and rename). A delete with AllowUndo goes to the recycle bin. True on success.
bool ShellFileOperation(HWND Owner, const std::wstring& From, const std::wstring& To, int Operation,
                        bool AllowUndo, WORD Flags);

// Asks the system to trim the process's working set (after many files were opened or closed).
void TrimWorkingSet();
bool IsSwappedMouseButtons();
// The primary button (the right one when the buttons are swapped) is down now.
bool IsPrimaryButtonDown();

// The whole number in Text; Default when Text is empty or not a whole number. Settings are read
// through it so that a damaged value never stops the program.
int StrToIntDefault(const std::wstring& Text, int Default);
// Consecutive groups of Width hex digits, each turned into the character of that code (a shorter
// rest is ignored). A group that is not hexadecimal raises EConvertError.
void HexToText(const std::wstring& Hex, int Width, std::wstring& Text);
// Only blanks and hex digits (also for an empty text).
bool IsHexString(const std::wstring& Text);
// Size of the first file matching Path (wildcards allowed); -1 when none matches.
int64_t GetFileSizeByName(const std::wstring& Path);
// The environment variable's value; empty when it is not set.
void GetEnvVariable(const std::wstring& Name, std::wstring& Value);
// Not empty and free of the characters  " * / < > ? |  (a full path with ":" and "\" passes).
bool IsValidFileName(const std::wstring& Text);
// CR LF, a lone CR and a lone LF each become CR LF; when that made the text longer and it ends
// with LF, the final CR LF is dropped again.
void NormalizeLineBreaks(const std::wstring& Text, std::wstring& Result);
// Desktop composition on Windows 6.0 and 6.1 (asked through dwmapi.dll by name); False on
// other versions or without the library.
bool IsDwmCompositionEnabled();
// The default ANSI code page of the current thread's keyboard layout; the system's ANSI code
// page when that cannot be read.
int KeyboardCodePage();

// ---- Colours (ShellColors.cpp) ----
// The hue-lightness-saturation scale of Windows, each part 0..240. System colours are resolved
// to their RGB value first.
void ColorToHLS(TColor Color, uint8_t& Hue, uint8_t& Saturation, uint8_t& Lightness);
TColor HLSToColor(uint8_t Hue, uint8_t Saturation, uint8_t Lightness);
// Lightness lowered by Amount (not below 0) / raised by Amount (a lightness above 240 is white).
TColor DarkenColor(TColor Color, uint8_t Amount);
TColor LightenColor(TColor Color, uint8_t Amount);
// Percent of Color1 over Color2 per channel: Color2 + (difference x weight) / 256 rounded down,
// weight = Percent x 2.55 rounded; each channel keeps its low 8 bits.
TColor BlendColors(TColor Color1, TColor Color2, uint8_t Percent);
// Count bands (0 counts as 1) stepping from FromColor to ToColor, left to right when Horizontal,
// else top to bottom; each band drawn with pen and brush of its colour and one pixel wider than
// its step, so that rounding leaves no gap.
void GradientFillRect(TCanvas& Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const RECT& Rect, int Count);
// A colour of a settings or theme file: "#RRGGBB"; "#-1..." or "-..." for no colour (clNone);
// otherwise a number (decimal, or hexadecimal after "$"). Anything else raises EConvertError.
TColor ColorFromText(const std::wstring& Text);
