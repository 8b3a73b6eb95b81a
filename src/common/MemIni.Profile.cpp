// TIniFileW and TIniFileUTF16: INI files read and written through the operating
// system's private-profile functions; DetectStreamBOM.
#include <exception>

#include "common/MemIni.h"
#include "platform/FileUtils.h"

using namespace IniFileSupport;

// Three bytes are read from the current position and tested longest-lived first: the two UTF-16
// marks need only two bytes, so a file holding just FF FE is recognised. A stream with fewer than
// two bytes gives 3.
int DetectStreamBOM(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  uint8_t b[3] = {0, 0, 0};
  const int64_t got = Stream.Read(b, 3);
  if (got >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    // Up to three bytes were read for a two-byte mark, so the position goes back to the first byte
    // of text.
    Stream.SetPosition(start + 2);
    return 1;
  }
  if (got >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    Stream.SetPosition(start + 2);
    return 2;
  }
  // The three bytes read are exactly the mark, so the stream already stands after it and needs no
  // seek.
  if (got == 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return 0;
  Stream.SetPosition(start);
  return 3;
}

// =============================================================================================
// TIniFileW
// =============================================================================================

std::wstring TIniFileW::ReadString(const std::wstring& Section, const std::wstring& Ident,
                                   const std::wstring& Default) {
  return ProfileReadValue(FFileName, Section, Ident, Default, 2048, 0x4000);
}

std::wstring TIniFileW::ReadLargeString(const std::wstring& Section, const std::wstring& Ident,
                                        const std::wstring& Default) {
  // A failed read becomes an empty string, which ReadLargeWideString then turns into its Default.
  try {
    return ProfileReadValue(FFileName, Section, Ident, Default, 0x8000, 0x8000);
  } catch (const std::exception&) {
    return std::wstring();
  }
}

// True means that some text came back, not that the key exists: a missing key with Default "x"
// yields "x" and true.
bool TIniFileW::ReadLargeWideString(const std::wstring& Section, const std::wstring& Ident,
                                    const std::wstring& Default, std::wstring& Value) {
  std::wstring text = ReadLargeString(Section, Ident, Default);
  if (text.empty()) {
    Value = Default;
    return false;
  }
  Value = std::move(text);
  return true;
}

void TIniFileW::ReadSectionValues(const std::wstring& Section, TStrings& Strings) {
  FillStrings(Strings, ProfileReadSectionLines(FFileName, Section));
}

// =============================================================================================
// TIniFileUTF16
// =============================================================================================

TIniFileUTF16::TIniFileUTF16(const std::wstring& sFile) : TIniFile(sFile), FFilePath(sFile) {
  if (!FileExists(sFile)) {
    // The private-profile functions write Unicode only into a file that already is Unicode, so the
    // mark must be there before the first WriteString.
    WriteFileReplacing(sFile, {0xFF, 0xFE});
    return;
  }
  int bom;
  {
    // Only read here: a read-only file that is UTF-16 already needs no access for writing.
    TFileStream stream(sFile, fmOpenRead | fmShareDenyNone);
    bom = DetectStreamBOM(stream);
  }
  // Only UTF-16 LE is left alone; results 0, 2 and 3 all lead to conversion. The stream's block
  // has ended by now, so its handle is closed before the file is replaced.
  if (bom == 1) return;
  // No encoding is asked for, so the file's mark or its bytes decide how the text is decoded.
  const TDecodedText text = DecodeBytes(ReadFileBytes(sFile), nullptr);
  WriteFileReplacing(sFile, EncodeLines(SplitLines(text.Text), *TEncoding::Unicode()));
}

TIniFileUTF16::~TIniFileUTF16() { ProfileFlush(FFilePath); }

std::wstring TIniFileUTF16::ReadString(const std::wstring& Section, const std::wstring& Ident,
                                       const std::wstring& Default) {
  TCriticalSectionGuard guard(FLock);
  // The growth step of 0 keeps the buffer at 4,096 characters with the terminator, so a value of
  // 5,000 characters comes back cut. ReadStringEx is the call for longer ones.
  return ProfileReadValue(FFilePath, Section, Ident, Default, 4096, 0);
}

std::wstring TIniFileUTF16::ReadStringEx(const std::wstring& Section, const std::wstring& Ident,
                                         const std::wstring& Default) {
  TCriticalSectionGuard guard(FLock);
  return ProfileReadValue(FFilePath, Section, Ident, Default, 0x8000, 0x8000);
}

bool TIniFileUTF16::ReadWideString(const std::wstring& Section, const std::wstring& Ident,
                                   const std::wstring& Default, std::wstring& Value) {
  // Takes no lock itself, as ReadString holds it. Callers learn nothing from the result about
  // whether the key was found.
  Value = ReadString(Section, Ident, Default);
  return true;
}

void TIniFileUTF16::ReadSection(const std::wstring& Section, TElWideStringList& Strings) {
  TCriticalSectionGuard guard(FLock);
  FillStrings(Strings, ProfileReadNames(FFilePath, &Section, 16384));
}

void TIniFileUTF16::ReadSection(const std::wstring& Section, TStrings& Strings) {
  TCriticalSectionGuard guard(FLock);
  FillStrings(Strings, ProfileReadNames(FFilePath, &Section, 16384));
}

void TIniFileUTF16::ReadSections(TStrings& Strings) {
  TCriticalSectionGuard guard(FLock);
  // A null section asks for the names of the sections; the ReadSection overloads pass a section to
  // get its key names.
  FillStrings(Strings, ProfileReadNames(FFilePath, nullptr, 16384));
}

void TIniFileUTF16::ReadSectionValues(const std::wstring& Section, TElWideStringList& Strings) {
  TCriticalSectionGuard guard(FLock);
  FillStrings(Strings, ProfileReadSectionLines(FFilePath, Section));
}

void TIniFileUTF16::ReadSectionValues(const std::wstring& Section, TStrings& Strings) {
  TCriticalSectionGuard guard(FLock);
  FillStrings(Strings, ProfileReadSectionLines(FFilePath, Section));
}

void TIniFileUTF16::WriteString(const std::wstring& Section, const std::wstring& Ident, const std::wstring& Value) {
  TCriticalSectionGuard guard(FLock);
  // An empty Value is still a non-null pointer, so it stores an empty value; a null pointer would
  // delete the key, as in DeleteKey.
  if (!ProfileWrite(FFilePath, Section.c_str(), Ident.c_str(), Value.c_str())) RaiseWriteError(FFilePath);
}

void TIniFileUTF16::WriteWideString(const std::wstring& Section, const std::wstring& Ident,
                                    const std::wstring& Value) {
  WriteString(Section, Ident, Value);
}

void TIniFileUTF16::DeleteKey(const std::wstring& Section, const std::wstring& Ident) {
  TCriticalSectionGuard guard(FLock);
  // The null value removes the key. The result is dropped on purpose of the silent contract,
  // unlike in EraseSection, which raises.
  ProfileWrite(FFilePath, Section.c_str(), Ident.c_str(), nullptr);
}

void TIniFileUTF16::EraseSection(const std::wstring& Section) {
  TCriticalSectionGuard guard(FLock);
  // A null key name removes the whole section with its keys.
  if (!ProfileWrite(FFilePath, Section.c_str(), nullptr, nullptr)) RaiseWriteError(FFilePath);
}

// Nothing is held back in this object: each write was already handed to the operating system, and
// only its cache is flushed here.
void TIniFileUTF16::UpdateFile() { ProfileFlush(FFilePath); }
