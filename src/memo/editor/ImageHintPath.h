#pragma once
// The path side of the image hint: which text of a row names a picture, whether that text may be
// opened at all, and where a relative one lies. The text comes from the document, so a path is
// checked before any file is touched: a network or device path could make the editor wait on a
// share, wake a remote host, or open a serial port merely because the pointer rested on a word.
// Pure functions over strings, except ResolveImagePath, which asks the file system whether the
// file exists. Any thread may call them.
#include <string>

// True when the name ends with a picture extension the hint shows (".png", ".jpg", ".jpeg",
// ".ico", ".bmp", ".gif", in any case). Only the last name of the path counts.
bool IsImageFileName(const std::wstring& Path);

// The quoted text around Column of Row (column from 0; a column beyond the row is the row's
// end): from the nearest double quote or apostrophe left of the column to the nearest one at or
// right of it, from the row's start or to its end where no quote stands on that side. True, with
// Path set to that text, when it names a picture (IsImageFileName); otherwise Path is empty.
bool ImagePathAt(const std::wstring& Row, int Column, std::wstring& Path);

// True when Path (slashes or backslashes) is a plain local path the hint may open: not empty, no
// UNC or device form ("\\host\share", "//host", "\\?\", "\\.\"), no colon other than a drive's
// ("C:\"), none of the characters Windows reserves (<>|?* and controls), and no part named as a
// device (CON, NUL, COM1, LPT1 … also with an extension, as "nul.png").
bool IsLocalImagePath(const std::wstring& Path);

// Folder with a path delimiter at its end, followed by Path, made canonical ("." and ".." parts
// resolved) by the system's PathCanonicalizeW. Empty when the joined path reaches 260
// characters (the longest path the system call takes) or the call fails.
std::wstring ExpandRelativePath(const std::wstring& Path, const std::wstring& Folder);

// The file a picture path of the document names, or empty when none may be shown: Path is first
// turned to backslashes and refused unless IsLocalImagePath holds. A path with a drive is taken
// as it is; any other is looked for in Folder, the document's folder (a leading "\" counts from
// that folder, as a site's root-relative link does), never in the process's current folder. A
// result outside Folder's share, when Folder is itself on a share, is refused too. The file
// must exist.
std::wstring ResolveImagePath(const std::wstring& Path, const std::wstring& Folder);
