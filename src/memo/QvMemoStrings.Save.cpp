// Saving a document: byte-order marks, the line break of the document type or of each line,
// wrapped rows joined into their logical lines, placeholder rows left out, and the encodings.
//
// A file is never overwritten in place. The text goes to a new file in the same folder, is
// flushed to the disk, and only then takes the original's place (keeping its attributes), so a
// save that fails at any point leaves the original file as it was.
#include <algorithm>
#include <climits>
#include <cstring>

#include "common/CharsetMap.h"
#include "common/CodePageBytes.h"
#include "memo/QvMemoStrings.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"

namespace {

constexpr uint32_t cpUTF16LE = 1200;
constexpr uint32_t cpUTF16BE = 1201;
constexpr uint32_t cpUTF8 = 65001;

void AppendLowBytes(const std::wstring& S, std::string& Out) {
  const size_t at = Out.size();
  Out.resize(at + S.size());
  for (size_t i = 0; i < S.size(); ++i) Out[at + i] = static_cast<char>(S[i] & 0xFF);
}

void AppendUnits(const std::wstring& S, bool bBigEndian, std::string& Out) {
  const size_t at = Out.size();
  Out.resize(at + 2 * S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    const unsigned u = S[i];
    Out[at + 2 * i] = static_cast<char>(bBigEndian ? u >> 8 : u & 0xFF);
    Out[at + 2 * i + 1] = static_cast<char>(bBigEndian ? u & 0xFF : u >> 8);
  }
}

}  // namespace

// =================================================================================================
// Encoding

std::string TQvMemoStrings::EncodeToCodePage(const std::wstring& S, uint32_t cp) {
  std::string out;
  EncodeInto(S, cp, out);
  return out;
}

void TQvMemoStrings::EncodeInto(const std::wstring& S, uint32_t cp, std::string& Out) {
  Out.clear();
  if (S.empty()) return;
  if (cp == cpUTF16LE || cp == cpUTF16BE) {
    AppendUnits(S, cp == cpUTF16BE, Out);
    return;
  }
  if (S.size() <= static_cast<size_t>(INT_MAX / 3) && SystemDecodes(cp)) {
    // The system's converter writes straight into Out, whose storage a caller that saves block
    // after block keeps: three bytes a unit hold any of these code pages (UTF-8 needs four
    // for a pair of units, two bytes a unit for the double-byte pages).
    Out.resize(S.size() * 3);
    const int n = WideCharToMultiByte(cp, 0, S.data(), static_cast<int>(S.size()), Out.data(),
                                      static_cast<int>(Out.size()), nullptr, nullptr);
    if (n > 0) {
      Out.resize(static_cast<size_t>(n));
      return;
    }
  }
  Out = CharsetMap::WideStringToCodePage(S, static_cast<int>(cp));
}

void TQvMemoStrings::EncodeText(const std::wstring& Text, std::string& Out) const {
  Out.clear();
  if (Text.empty()) return;
  if ((FMemo && FMemo->GetBinaryMode()) ||
      (!FSaveUnicode && !FSaveBigUnicode && !FSaveUTF && FMemo && FMemo->GetIsASCII())) {
    AppendLowBytes(Text, Out);
  } else if (FSaveUnicode || FSaveBigUnicode) {
    AppendUnits(Text, FSaveBigUnicode && !FSaveUnicode, Out);
  } else {
    EncodeInto(Text, FSaveUTF ? cpUTF8 : FCodePage, Out);
  }
}

// =================================================================================================
// Writing

const char* TQvMemoStrings::SavedBreak(int Index) const {
  if ((FMemo && FMemo->GetBinaryMode()) || Index + 1 >= RowCount()) return "";
  const TAttribute* next = Attr(Index + 1);
  if (next->GetWrapped()) return "";  // the rows of one logical line are joined
  switch (FSysTextType) {
    case sttWindows: return "\r\n";
    case sttUnix: return "\n";
    case sttMac: return "\r";
    default: break;
  }
  // The mixed types keep each line's own break, recorded on the row after it.
  const bool cr = next->GetLinefeedCR(), lf = next->GetLinefeedLF();
  if (cr && !lf) return "\r";
  if (lf && !cr) return "\n";
  return "\r\n";
}

void TQvMemoStrings::AppendRowPiece(int Index, std::wstring& Out) const {
  const TAttribute* a = Attr(Index);
  if (!a->Enabled) return;
  AppendRowText(Index, Out);
  for (const char* b = SavedBreak(Index); *b; ++b) Out += static_cast<wchar_t>(*b);
}

bool TQvMemoStrings::HasTextToWrite() const {
  int enabled = 0;
  for (std::ptrdiff_t i = 0; i < RowCount(); ++i) {
    const TAttribute* a = Attr(i);
    if (!a->Enabled) continue;
    if (RowChars(i).Len != 0 || ++enabled > 1) return true;
  }
  return false;
}

TQvMemoStrings::TByteSave TQvMemoStrings::ByteSaveKind() const {
  if ((FMemo && FMemo->GetBinaryMode()) ||
      (!FSaveUnicode && !FSaveBigUnicode && !FSaveUTF && FMemo && FMemo->GetIsASCII()))
    return TByteSave::bsLowBytes;
  if (FSaveUnicode || FSaveBigUnicode) return TByteSave::bsNone;
  if (FSaveUTF || FCodePage == cpUTF8) return TByteSave::bsUtf8;
  if (FCodePage == 1252) return TByteSave::bs1252;
  return TByteSave::bsNone;
}

namespace {

// A one-byte row's characters in the encoding given, added to Out without a UTF-16 step: the
// bytes as they are where they are the encoding's own (ASCII; as low bytes), the code page's
// byte for each character through its table (Table), two bytes for Latin-1 in UTF-8. False
// (and nothing added) when the code page has no byte of its own for one of the row's
// characters (1252 has other characters at 0x80-0x9F), which the encoder then converts.
bool AppendOneByteRow(std::string_view Row, bool bUtf8, const codepage::TByteTable* Table, std::string& Out) {
  constexpr uint64_t high = 0x8080808080808080ull;
  const auto* p = reinterpret_cast<const uint8_t*>(Row.data());
  const size_t n = Row.size();
  if (Table) {
    const size_t at = Out.size();
    Out.resize(at + n);
    char* q = Out.data() + at;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      std::memcpy(q + i, &w, 8);
      if (!(w & high)) continue;
      for (size_t k = i; k < i + 8; ++k) {
        if (!Table->Encodes[p[k]]) {
          Out.resize(at);
          return false;
        }
        q[k] = static_cast<char>(Table->Byte[p[k]]);
      }
    }
    for (; i < n; ++i) {
      if (!Table->Encodes[p[i]]) {
        Out.resize(at);
        return false;
      }
      q[i] = static_cast<char>(Table->Byte[p[i]]);
    }
    return true;
  }
  if (!bUtf8) {
    Out.append(Row);
    return true;
  }
  const size_t at = Out.size();
  Out.resize(at + 2 * n);
  char* q = Out.data() + at;
  size_t i = 0;
  while (i < n) {
    // ASCII eight bytes at a time.
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (w & high) break;
      std::memcpy(q, p + i, 8);
      q += 8;
      i += 8;
    }
    const size_t stop = std::min(n, i + 8);
    for (; i < stop; ++i) {
      const uint8_t b = p[i];
      if (b < 0x80) {
        *q++ = static_cast<char>(b);
      } else {
        *q++ = static_cast<char>(0xC0 | (b >> 6));
        *q++ = static_cast<char>(0x80 | (b & 0x3F));
      }
    }
  }
  Out.resize(static_cast<size_t>(q - Out.data()));
  return true;
}

}  // namespace

void TQvMemoStrings::WriteRows(TStream& Stream) {
  // Rows are converted and written in groups, so that a large document needs few conversions
  // and write calls. A group ends only where a logical line ends: converting part of a line
  // on its own could cut a character in two (a surrogate pair held by two rows) or, in the
  // encodings that shift states, write a shift that converting the whole would not. The
  // bytes therefore never depend on the grouping. A single line longer than a group may hold
  // is still cut between its rows, never inside a pair.
  //
  // Into UTF-8, a code page of one byte a character and low bytes a one-byte row is written as
  // bytes straight from the row. The UTF-16 text gathered before it is converted first: these
  // encodings keep no state, and a one-byte row holds no half of a pair, so that cut changes
  // no byte.
  const bool binary = FMemo && FMemo->GetBinaryMode();
  const TByteSave kind = ByteSaveKind();
  // Any code page of one byte a character takes one-byte rows through its byte table, 1252
  // among them.
  const codepage::TByteTable* table = nullptr;
  if (kind == TByteSave::bs1252 ||
      (kind == TByteSave::bsNone && !FSaveUnicode && !FSaveBigUnicode && SystemDecodes(FCodePage)))
    table = codepage::ByteTable(static_cast<int>(FCodePage));
  const bool direct = (kind != TByteSave::bsNone && kind != TByteSave::bs1252) || table;
  const int count = RowCount();
  const int group = binary ? 1 : (count > 10000 ? 300 : 100);
  constexpr size_t kLongestGroup = 1 << 20;  // characters
  constexpr size_t kWriteBytes = 1 << 18;    // bytes gathered before a write
  std::wstring text;
  std::string bytes, out;
  auto write = [&] {
    if (!out.empty()) Stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    out.clear();
  };
  auto flush = [&](size_t n) {
    if (n == 0) return;
    const wchar_t keep = n < text.size() ? text[n] : 0;
    const bool split = n < text.size();
    if (split) text.resize(n);
    EncodeText(text, bytes);
    if (!direct) {
      if (!bytes.empty()) Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    } else {
      out.append(bytes);
    }
    text.clear();
    if (split) text += keep;
  };
  int rows = 0;
  for (int r = 0; r < count; ++r) {
    bool done = false;
    if (direct) {
      const TRowChars chars = RowChars(r);
      if (chars.Narrow && Attr(r)->Enabled) {
        flush(text.size());
        done = AppendOneByteRow(chars.Bytes(), kind == TByteSave::bsUtf8, table, out);
        if (done) out.append(SavedBreak(r));
      }
    }
    if (!done) AppendRowPiece(r, text);
    ++rows;
    const bool last = r + 1 >= count;
    const bool lineEnds = binary || last || !IsLineWrapped(r + 1);
    if (last || (rows >= group && lineEnds)) {
      flush(text.size());
      rows = 0;
    } else if (text.size() >= kLongestGroup) {
      const bool high = text.back() >= 0xD800 && text.back() <= 0xDBFF;
      flush(high ? text.size() - 1 : text.size());
      rows = 0;
    }
    if (out.size() >= kWriteBytes || last) write();
  }
}

void TQvMemoStrings::SaveTextToStream(TStream& Stream) {
  // A document held in binary mode already holds the bytes of its mark as characters.
  const bool binary = FMemo && FMemo->GetBinaryMode();
  if (FUseBOM && !binary) {
    static const uint8_t le[] = {0xFF, 0xFE}, be[] = {0xFE, 0xFF}, utf8[] = {0xEF, 0xBB, 0xBF};
    if (FSaveUnicode)
      Stream.WriteBuffer(le, 2);
    else if (FSaveBigUnicode)
      Stream.WriteBuffer(be, 2);
    else if (FSaveUTF)
      Stream.WriteBuffer(utf8, 3);
  }
  WriteRows(Stream);
  FCurrentStreamPos = Stream.GetSize();
}

void TQvMemoStrings::SaveToStream(TStream& Stream) {
  static const uint8_t le[] = {0xFF, 0xFE}, be[] = {0xFE, 0xFF}, utf8[] = {0xEF, 0xBB, 0xBF};
  FSaved = false;
  const bool mark = FUseBOM && !(FMemo && FMemo->GetBinaryMode());
  if (FSaveUnicode || FSaveBigUnicode) {
    // The UTF-16 marks are written even for an empty text.
    if (mark) Stream.WriteBuffer(FSaveUnicode ? le : be, 2);
    WriteRows(Stream);
  } else if (HasTextToWrite()) {
    if (FSaveUTF && mark) Stream.WriteBuffer(utf8, 3);
    WriteRows(Stream);
  }
  FCurrentStreamPos = Stream.GetSize();
  FSaved = true;
}

// =================================================================================================
// Files

std::unique_ptr<TStream> TQvMemoStrings::OpenSaveStream(const std::wstring& TempName) {
  return std::make_unique<TFileStream>(TempName, fmCreate | fmShareDenyWrite);
}

bool TQvMemoStrings::SaveToFile(const std::wstring& FileName, TStream* AStream) {
  FSaveCodePage = FSaveUTF = FSaveUnicode = FSaveBigUnicode = false;
  if (FMemo) FUseBOM = FMemo->GetUseBOM();
  if (FCodePage == cpUTF16LE)
    FSaveUnicode = true;
  else if (FCodePage == cpUTF16BE)
    FSaveBigUnicode = true;
  else if (FCodePage == cpUTF8)
    FSaveUTF = true;
  if (AStream) {
    SaveTextToStream(*AStream);
    return true;
  }

  const std::wstring target = ExpandFileName(FileName).empty() ? FileName : ExpandFileName(FileName);
  const DWORD attrs = GetFileAttributesW(target.c_str());
  const bool exists = attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
  std::wstring temp;
  bool keepTemp = false;
  auto dropTemp = [&] {
    if (temp.empty() || keepTemp) return;
    SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temp.c_str());
  };
  try {
    temp = CreateTempFileBeside(target, L"fwx");
    if (temp.empty()) {
      const DWORD err = GetLastError();
      throw EFCreateError(Format(L"Cannot create file \"{}\". {}", target, SysErrorMessage(err)));
    }
    {
      std::unique_ptr<TStream> out = OpenSaveStream(temp);
      SaveTextToStream(*out);
    }
    // Read-only and hidden files are written too, and keep their attributes; the new file
    // takes the old one's place in one rename, so the path never lacks a file.
    if (!ReplaceWithTempFile(target, temp, true)) {
      const DWORD err = GetLastError();
      // Should the original have gone meanwhile, the new text must not go with it. A file
      // that did not exist before has nothing to lose: its temporary file goes.
      keepTemp = exists && GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES;
      throw EInOutError(Format(L"Cannot save \"{}\"{}. {}", target,
                               keepTemp ? L" (the text is in \"" + temp + L"\")" : std::wstring(),
                               SysErrorMessage(err)));
    }
  } catch (const Exception& e) {
    dropTemp();
    if (FMemo) FMemo->ShowMessage(e.Message());
    return false;
  } catch (...) {
    dropTemp();
    throw;
  }
  return true;
}
