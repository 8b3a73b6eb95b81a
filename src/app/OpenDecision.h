#pragma once
// How a file about to be opened is read, decided without a window: the open path builds one
// TOpenRequest at its entry (LoadFile), reads the file's first bytes once, and DecideOpen turns
// request, bytes and settings into the open mode, the code page of the read and the DOS-text
// flag. LoadFile then sets the line store's code page once, from that answer (or from an
// EditorConfig charset, which outranks it).
#include <cstdint>
#include <string>

class TCustomIniFile;

// How the bytes of a file being opened are read: detected (oaNone), DOS text (code page 437),
// the system ANSI code page, UTF-8, UTF-16 little- or big-endian, a binary file in the hex view,
// or a text file in the hex view.
enum TOpenAs { oaNone, oaASCII, oaAnsi, oaUTF8, oaUnicode, oaUnicodeBE, oaBinary, oaHex };
// What the look at a file's first bytes decided: read as text, open in binary mode, or the file
// could not be read (the reason has been shown).
enum TFileType { ftText, ftBinary, ftError };

// [EditorMisc] "OpenAsBinary" when the settings lack it: extensions, each followed by a blank.
extern const wchar_t* const kDefaultOpenAsBinary;
// How many of a file's first bytes the open looks at.
constexpr int kOpenSniffBytes = 4096;

// ".nfo" and ".diz" (any letter case, with the "."): DOS text art, read as code page 437 in
// ASCII mode and shown with the terminal font, whatever the bytes hold.
bool IsDosTextExtension(const std::wstring& Ext);
// A zero byte directly followed by another, walking from the first byte; the byte after a lone
// zero never starts a pair.
bool HasZeroBytePair(const std::string& Bytes);
// The open mode that the system's UTF-16 tests (the IS_TEXT_UNICODE_ bits it reported for Bytes)
// give: oaUnicode or oaUnicodeBE, oaBinary (ftBinary) for zero-byte pairs when control
// characters are not allowed, else oa unchanged.
TFileType UnicodeOpenMode(int Tests, const std::string& Bytes, bool AllowIllegalCtrlChars, TOpenAs& oa);
// Ext (lower case, with its ".") stands in List followed by a blank.
bool IsListedExtension(const std::wstring& List, const std::wstring& Ext);
// The code page a forced open mode reads with; 0 when the mode forces none.
uint32_t CodePageOfMode(TOpenAs Mode);

// One open as its caller asked for it; built once where the open starts.
struct TOpenRequest {
  std::wstring Path;          // absolute
  int CodePage = 50001;       // the caller's code page; 50001 detects
  TOpenAs Mode = oaNone;      // a mode chosen before the open; oaNone: the first bytes decide
  bool ReadOnly = false;      // the caller's flag, or the dialog's box when the caller defers to it
  bool Reload = false;        // an open document is read again
  bool NoRecentList = false;  // the document does not return to the recent list when closed
  std::wstring DisplayPath;   // the document's path after the read, when not Path
  bool CreateIfMissing = false;
};

// The settings the decision reads ([EditorMisc]).
struct TOpenSettings {
  std::wstring BinaryList = kDefaultOpenAsBinary;  // OpenAsBinary
  bool DetectUnicode = true;                       // DetectUTF8 or DetectAll
  bool AllowIllegalCtrlChars = true;               // AllowIllegalCtrlChars
};
TOpenSettings ReadOpenSettings(TCustomIniFile& Settings);

// What a file's extension and first bytes say when no mode was chosen: may set oa to oaASCII,
// oaBinary, oaUnicode or oaUnicodeBE; ftBinary only for UTF-16-looking bytes with zero pairs
// where control characters are not allowed. Ext is taken in any case.
TFileType DetectOpenMode(const std::wstring& Ext, const std::string& FirstBytes, const TOpenSettings& Settings,
                         TOpenAs& oa);

// How the file is read.
struct TOpenDecision {
  TOpenAs Mode = oaNone;    // the request's mode, or the detected one
  TFileType Type = ftText;  // what detection reported (ftText when a mode was chosen)
  uint32_t CodePage = 0;    // the code page of the read: the mode's, else the request's
  bool Binary = false;      // binary mode (hex view)
  bool IsAscii = false;     // ASCII mode: a text read with a forced oaASCII or a DOS-text extension
};
// FirstBytes are looked at only when the request chose no mode.
TOpenDecision DecideOpen(const TOpenRequest& Request, const std::string& FirstBytes, const TOpenSettings& Settings);

// The code page and byte-order mark an EditorConfig "charset" value asks for ("utf-8",
// "latin1" (the system ANSI code page), "utf-8-bom", "utf-16be", "utf-16le"); false, with both
// left as they were, for any other value.
bool EditorConfigCharsetCodePage(const std::wstring& Charset, uint32_t& CodePage, bool& Bom);
