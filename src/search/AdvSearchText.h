#pragma once
// The search worker's own work on a text, apart from any thread or window: the matching rules
// (plain text by the editor's find rule, patterns, whole words, tags), the result row fields,
// reading a file in its own encoding, and the folder walk with its masks and type list. The
// worker (AdvSearchThread.h) runs these; tests run them directly.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "search/AdvSearchTypes.h"
#include "search/SearchEngine.h"

class TPerlRegEx;

namespace advsearch {

// ---- Character sets --------------------------------------------------------------------------
// The whole-word rule's delimiters (hyphen and underscore are not among them).
bool IsWordDelimiter(wchar_t c);
// The characters that end the backward scan of the skip-tags rule.
bool IsTagScanDelimiter(wchar_t c);
// Media, image and office extensions a folder search never reads; Ext with its dot, any case.
bool IsSkippedExtension(const std::wstring& Ext);

// ---- Matching rules (0-based positions in T) ---------------------------------------------------
// The characters around T[Pos, Pos + Len) are delimiters (or the text's ends).
bool IsWholeWord(const std::wstring& T, size_t Pos, size_t Len);
// Going back from the match's first character, the first tag-scan delimiter met is "<".
bool IsInTagName(const std::wstring& T, size_t Pos);

// ---- Result rows --------------------------------------------------------------------------------
// The shown text of a row whose match (or replacement) starts at column PosX of Line: the whole
// line up to 257 characters; a longer one cut to 257 characters from its start or, for a match
// 81 or more characters in, from 80 characters before the match behind "...", with "..."
// after it when the line goes on. TextOffset gets the column of the first shown character
// (PosX - 83 for a line shown from behind the dots).
std::wstring ShownLine(std::wstring Line, int PosX, int& TextOffset);
// The hex-row address: "0x" and Offset as 8 upper-case hex digits.
std::wstring HexAddress(int64_t Offset);

// ---- Searching one text ---------------------------------------------------------------------------
struct TTextSearch {
  TAdvSearchOptions Options;
  std::wstring File;
  // Where the search starts: 1-based position in the text.
  int Start = 1;
  // Binary-mode documents: the hex view's bytes per row (their rows are hex rows); 0 otherwise.
  int HexBytesPerRow = 0;
  // Asked for each plain-text occurrence when comments or strings are skipped (editors only):
  // true when the occurrence at 0-based Line and Column lies in a skipped comment or string.
  std::function<bool(int Line, int Column)> InSkippedSyntax;
  // Polled between matches; true ends the search early.
  std::function<bool()> Stop;
  // Where the rows' texts are written (the worker keeps one for its whole run, so the rows of
  // many small files share pieces). Null: a writer of the search's own.
  TRowTextArena* Texts = nullptr;
};

// Finds every match of the request in T from Search.Start on and hands each row to Emit in
// text order. Count runs (bCount) hand rows that carry only the matched text. A pattern the
// engine rejects raises ERegularExpressionError. Returns the number of rows emitted.
int SearchText(const std::wstring& T, const TTextSearch& Search, TPerlRegEx& Re,
               const std::function<void(TAdvSearchItem&&)>& Emit);

// The find text as it is searched in T: a find text with CR, in a text without any CR LF, gets
// LF for each of its CR LF (an editor's text has LF line breaks).
std::wstring AdjustLineBreaks(const std::wstring& Find, const std::wstring& T);

// ---- Files ----------------------------------------------------------------------------------------
// The file's text: UTF-16 by its mark (big-endian swapped), UTF-8 by its mark or by the UTF-8
// test, else the system's ANSI code page. False when the file cannot be opened or read.
bool ReadSearchFile(const std::wstring& Path, std::wstring& Text);
// The same with the caller's byte buffer; Text and Bytes keep their room for the next file, so
// a folder run takes fresh memory only for a file larger than any before.
bool ReadSearchFile(const std::wstring& Path, std::wstring& Text, std::string& Bytes);
// The bytes of a file: one open and, with the size the folder listing gave (SizeHint; below 0:
// asked of the file), one read. False when it cannot be opened or read, or holds 2 GB or more.
bool ReadFileBytes(const std::wstring& Path, int64_t SizeHint, std::string& Bytes);
// A file's bytes as text by ReadSearchFile's rule. Text keeps its room.
void DecodeSearchBytes(const std::string& Bytes, std::wstring& Text);
// Swaps the two bytes of every code unit.
void SwapByteOrder(std::wstring& S);

// ---- Folders --------------------------------------------------------------------------------------
// The folders of a ";"-separated list, each ending in "\" (empty entries dropped).
std::vector<std::wstring> SplitFolders(const std::wstring& Folders);
// The mask names are matched with: FileTypes itself when it is one mask (no ";" nor ","), else
// "*.*". No types at all: "*.*".
std::wstring FolderMask(const std::wstring& FileTypes);
// Wildcards "*" and "?", without case; "*.*" takes every name.
bool MatchesMask(const std::wstring& Name, const std::wstring& Mask);
// The type list's verdict on an extension (with its dot): any when the mask decided alone or
// the list holds "*.*" (or is empty); otherwise the extension must stand in the list followed
// by a blank, "," or ";" or the list's end, a "?" of the list taking any one character.
bool TypeListAccepts(const std::wstring& Ext, const std::wstring& FileTypes, const std::wstring& Mask);
// Walks Folder (ending in "\") in the file system's order and calls OnFile with the path of
// every file to search: name matching the mask, extension accepted by the type list and not
// skipped. Sub-folders are walked when bSubFolders; links and junctions (reparse points) never
// are, so a cycle cannot trap the walk. Stop is polled between entries.
void WalkFolder(const std::wstring& Folder, const std::wstring& FileTypes, bool bSubFolders,
                const std::function<void(const std::wstring& Path)>& OnFile, const std::function<bool()>& Stop);
// A file the walk lists: its path and the size its folder entry gives (a file may change before
// it is read: the size is where reading starts, not a promise).
struct TListedFile {
  std::wstring Path;
  int64_t Size = -1;
};
// The same walk, handing each file with its listed size.
void WalkFolderFiles(const std::wstring& Folder, const std::wstring& FileTypes, bool bSubFolders,
                     const std::function<void(TListedFile&& File)>& OnFile, const std::function<bool()>& Stop);

}  // namespace advsearch
