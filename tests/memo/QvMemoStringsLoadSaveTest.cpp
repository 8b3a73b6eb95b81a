// Loading and saving documents: a round trip over every encoding and line-break type, for
// small files and for files of several blocks whose block ends fall inside characters; saves
// that fail part-way; read-only and hidden files; binary mode; forced and detected code pages;
// appending a growing file's tail; and the bytes saving writes. Mixed line breaks, long and
// wrapped lines, stateful encodings and Unicode separators come back byte for byte, and so do
// surrogate pairs cut by wrapping, a file of the UTF-8 mark alone and UTF-8 that turns invalid
// after the part the detection tests.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>
#include <thread>

#include "QvMemoStringsTestHost.h"
#include "TestSupport.h"
#include "common/CharsetMap.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"

using namespace memotest;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {


std::string Utf16(const std::wstring& s, bool bigEndian) {
  std::string out;
  for (wchar_t c : s) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

std::string Utf8(const std::wstring& s) { return UTF8Encode(s); }

std::string Encode(const std::wstring& s, int cp) { return CharsetMap::WideStringToCodePage(s, cp); }

// Writes Bytes to path and loads it asking for CodePage.
void LoadBytes(TStoreWithHost& w, const std::wstring& path, const std::string& Bytes, uint32_t CodePage) {
  WriteBytes(path, Bytes);
  w.Store.SetCodePage(CodePage);
  w.Store.LoadFromFile(path, true, nullptr);
}

std::wstring Lines(const std::vector<std::wstring>& lines, const std::vector<std::wstring>& breaks) {
  std::wstring text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size()) text += breaks[i % breaks.size()];
  }
  return text;
}

struct TEncodingCase {
  const char* Name;
  uint32_t Requested;                            // the code page the application asks for
  std::wstring Alphabet;                         // characters the encoding holds
  std::function<std::string(const std::wstring&)> Bytes;  // the file's bytes for a text
  uint32_t Loaded;                               // CodePage after loading
  bool Mark;                                     // UseBOM after loading
};

std::vector<TEncodingCase> EncodingCases() {
  const std::wstring latin = L"abc def \u00e9\u00fc\u00df\u00f1\u00c4\u00f6\u20ac xyz";
  const std::wstring cyrillic = L"abc \u043f\u0440\u0438\u0432\u0435\u0442 \u041c\u0438\u0440 \u0451\u0416";
  const std::wstring japanese = L"ab \u3042\u3044\u3046\u3048\u304a\u30ab\u30bf\u30ab\u30ca\u65e5\u672c\u8a9e\u6f22\u5b57 z";
  const std::wstring unicode = L"a \u00e9\u4e2d\u6587\U0001F600\u0416\u03a9 \U0001D11E b";
  return {
      {"ANSI 1252", 50001, latin, [](const std::wstring& t) { return Encode(t, 1252); }, 1252, false},
      {"1251", 1251, cyrillic, [](const std::wstring& t) { return Encode(t, 1251); }, 1251, false},
      {"932", 932, japanese, [](const std::wstring& t) { return Encode(t, 932); }, 932, false},
      {"UTF-8 with BOM", 50001, unicode, [](const std::wstring& t) { return "\xEF\xBB\xBF" + Utf8(t); }, 65001, true},
      {"UTF-8 detected", 50001, unicode, [](const std::wstring& t) { return Utf8(t); }, 65001, false},
      {"UTF-8 forced", 65001, unicode, [](const std::wstring& t) { return Utf8(t); }, 65001, false},
      {"UTF-16 LE with BOM", 50001, unicode, [](const std::wstring& t) { return "\xFF\xFE" + Utf16(t, false); }, 1200, true},
      {"UTF-16 BE with BOM", 50001, unicode, [](const std::wstring& t) { return "\xFE\xFF" + Utf16(t, true); }, 1201, true},
      {"UTF-16 LE forced", 1200, unicode, [](const std::wstring& t) { return Utf16(t, false); }, 1200, false},
      {"UTF-16 BE forced", 1201, unicode, [](const std::wstring& t) { return Utf16(t, true); }, 1201, false},
  };
}

struct TBreakCase {
  const char* Name;
  std::vector<std::wstring> Breaks;  // used in turn
  TSysTextType Type;
};

const TBreakCase kBreakCases[] = {
    {"CR LF", {L"\r\n"}, sttWindows},
    {"LF", {L"\n"}, sttUnix},
    {"CR", {L"\r"}, sttMac},
    {"mixed", {L"\r\n", L"\n", L"\r"}, sttMixedWindows},
};

// Lines of up to 300 alphabet characters (fewer in a short text, so that it has several lines) (surrogate pairs kept whole), about chars in all.
std::vector<std::wstring> MakeLines(const std::wstring& alphabet, size_t chars, std::mt19937& rng) {
  std::vector<std::wstring> units;  // the alphabet as whole characters
  for (size_t i = 0; i < alphabet.size(); ++i) {
    if (alphabet[i] >= 0xD800 && alphabet[i] <= 0xDBFF && i + 1 < alphabet.size()) {
      units.push_back(alphabet.substr(i, 2));
      ++i;
    } else {
      units.push_back(alphabet.substr(i, 1));
    }
  }
  std::vector<std::wstring> lines;
  size_t total = 0;
  while (total < chars) {
    std::wstring line;
    const size_t len = rng() % std::min<size_t>(300, chars / 8 + 1);
    while (line.size() < len) line += units[rng() % units.size()];
    total += line.size() + 1;
    lines.push_back(line);
  }
  lines.push_back(L"last line");
  return lines;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Round trips
// ---------------------------------------------------------------------------------------------

TEST(LineStoreLoadSave, RoundTripEveryEncodingAndLineBreak) {
  TempDir dir;
  std::mt19937 rng(3);
  for (const TEncodingCase& enc : EncodingCases()) {
    for (const TBreakCase& brk : kBreakCases) {
      for (size_t chars : {size_t(120), size_t(700000)}) {  // one block, and several blocks
        SCOPED_TRACE(std::string(enc.Name) + ", " + brk.Name + ", " + std::to_string(chars) + " characters");
        const std::vector<std::wstring> lines = MakeLines(enc.Alphabet, chars, rng);
        const std::string bytes = enc.Bytes(Lines(lines, brk.Breaks));
        const std::wstring src = dir.File(L"src.txt"), dst = dir.File(L"dst.txt");
        WriteBytes(src, bytes);

        TStoreWithHost w;
        w.Store.SetCodePage(enc.Requested);
        w.Store.LoadFromFile(src, true, nullptr);
        EXPECT_EQ(w.Store.GetCodePage(), enc.Loaded);
        EXPECT_EQ(w.Host.UseBOM, enc.Mark);
        EXPECT_EQ(w.Store.GetSysTextType(), brk.Type);
        EXPECT_EQ(w.Store.GetCurrentStreamPos(), static_cast<int64_t>(bytes.size()));
        ASSERT_EQ(static_cast<size_t>(w.Store.GetCount()), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
          if (w.Store.Get(static_cast<int>(i)) != lines[i]) {
            ADD_FAILURE() << "row " << i << " differs";
            break;
          }
        }
        ASSERT_TRUE(w.Store.SaveToFile(dst, nullptr));
        EXPECT_TRUE(ReadBytes(dst) == bytes) << "the saved bytes differ";
      }
    }
  }
}

TEST(LineStoreLoadSave, BlockEndsNeverSplitCharactersOrBreaks) {
  TempDir dir;
  struct Case {
    const char* Name;
    uint32_t Requested;
    std::string Bytes;
    std::vector<std::wstring> Rows;
  };
  std::vector<Case> cases;
  {
    // 8-bit: the 500000th byte ends a CR LF pair.
    std::string b(499998, 'a');
    b += "\r\n";
    b += std::string(100000, 'b');
    cases.push_back({"ANSI CR LF at the block end", 50001, b, {std::wstring(499998, L'a'), std::wstring(100000, L'b')}});
  }
  {
    // UTF-16 with a mark: the first 500000 bytes after it end with the CR of a CR LF pair.
    std::wstring t(249999, L'x');
    t += L"\r\n";
    t += std::wstring(1000, L'y');
    cases.push_back({"UTF-16 CR at the block end", 50001, "\xFF\xFE" + Utf16(t, false),
                     {std::wstring(249999, L'x'), std::wstring(1000, L'y')}});
  }
  {
    // UTF-16: a surrogate pair across the block end.
    std::wstring t(249999, L'x');
    t += L"\U0001F600";
    t += std::wstring(10, L'z');
    cases.push_back({"UTF-16 pair at the block end", 50001, "\xFF\xFE" + Utf16(t, false), {t}});
  }
  {
    // UTF-8 without any ASCII, so that no block can end before a line break.
    std::wstring t;
    for (int i = 0; i < 400000; ++i) t += (i % 3 == 0) ? L"\u4e2d" : (i % 3 == 1) ? L"\u00e9" : L"\U0001F600";
    cases.push_back({"UTF-8 without ASCII", 65001, Utf8(t), {t}});
  }
  {
    // Shift-JIS without ASCII: double-byte characters across every block end (the one-byte
    // katakana in front puts them off the even offsets).
    std::wstring t = L"\uFF71";
    for (int i = 0; i < 300000; ++i) t += (i % 2) ? L"\u65e5" : L"\u3042";
    cases.push_back({"932 without ASCII", 932, Encode(t, 932), {t}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring src = dir.File(L"b.txt"), dst = dir.File(L"c.txt");
    WriteBytes(src, c.Bytes);
    TStoreWithHost w;
    w.Host.ForcewrapLength = 1 << 30;
    w.Store.SetCodePage(c.Requested);
    w.Store.LoadFromFile(src, true, nullptr);
    ASSERT_EQ(static_cast<size_t>(w.Store.GetCount()), c.Rows.size());
    for (size_t i = 0; i < c.Rows.size(); ++i) {
      const std::wstring row = w.Store.Get(static_cast<int>(i));
      EXPECT_EQ(row.find(L'\uFFFD'), std::wstring::npos);
      EXPECT_TRUE(row == c.Rows[i]) << "row " << i;
    }
    ASSERT_TRUE(w.Store.SaveToFile(dst, nullptr));
    EXPECT_TRUE(ReadBytes(dst) == c.Bytes);
  }
}

TEST(LineStoreLoadSave, MalformedUtf8OfSeveralBlocksStillLoads) {
  // Only continuation bytes: no block end can be moved to a sequence start, and every read
  // must still make progress.
  TempDir dir;
  WriteBytes(dir.File(L"bad.txt"), std::string(1200000, '\x80') + "end");
  TStoreWithHost w;
  w.Host.ForcewrapLength = 1 << 30;
  w.Store.SetCodePage(65001);
  w.Store.LoadFromFile(dir.File(L"bad.txt"), true, nullptr);
  ASSERT_EQ(w.Store.GetCount(), 1);
  EXPECT_EQ(w.Store.GetLineLength(0), 1200003);
  EXPECT_EQ(w.Store.GetCurrentStreamPos(), 1200003);
}

TEST(LineStoreLoadSave, UndecodableTextIsShownAsAnsiAndSaysSo) {
  TempDir dir;
  const std::string bytes = "caf\xE9 \x80uro\r\nnext";
  WriteBytes(dir.File(L"a.txt"), bytes);
  TStoreWithHost w;
  w.Store.SetCodePage(12345);  // a code page nothing can convert from
  w.Store.LoadFromFile(dir.File(L"a.txt"), true, nullptr);
  EXPECT_EQ(w.Store.GetCodePage(), 1252u);  // the document follows what was decoded
  EXPECT_EQ(w.Store.Get(0), L"caf\u00e9 \u20acuro");
  ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"b.txt"), nullptr));
  EXPECT_EQ(ReadBytes(dir.File(L"b.txt")), bytes);
}

// ---------------------------------------------------------------------------------------------
// Saving safely
// ---------------------------------------------------------------------------------------------

namespace {

// A file stream that fails once Limit bytes have been written.
class TFailingStream : public TFileStream {
 public:
  TFailingStream(const std::wstring& Name, int64_t Limit) : TFileStream(Name, fmCreate), FLimit(Limit) {}
  int64_t Write(const void* Buffer, int64_t Count) override {
    const int64_t room = std::max<int64_t>(FLimit - FWritten, 0);
    const int64_t n = TFileStream::Write(Buffer, std::min(Count, room));
    FWritten += n;
    return n;
  }

 private:
  int64_t FLimit;
  int64_t FWritten = 0;
};

class TFailingStore : public TQvMemoStrings {
 public:
  using TQvMemoStrings::TQvMemoStrings;
  int64_t Limit = 0;
  std::wstring TempSeen;

 protected:
  std::unique_ptr<TStream> OpenSaveStream(const std::wstring& TempName) override {
    TempSeen = TempName;
    return std::make_unique<TFailingStream>(TempName, Limit);
  }
};

size_t FilesIn(const TempDir& dir) { return FindFiles(dir.Path() + L"\\*", faAnyFile).size(); }

// Loads First from path, then lets the file grow by Tail and reads what it gained.
void LoadThenAppendTail(TStoreWithHost& w, const std::wstring& path, const std::string& First,
                        const std::string& Tail, uint32_t CodePage) {
  WriteBytes(path, First);
  w.Store.SetCodePage(CodePage);
  w.Store.LoadFromFile(path, true, nullptr);
  WriteBytes(path, First + Tail);
  w.Store.SetMonitorLogFile(true);
  w.Store.AppendTail();
}

}  // namespace

TEST(LineStoreLoadSave, InterruptedSaveLeavesTheOriginalByteForByte) {
  for (int64_t limit : {int64_t(0), int64_t(1), int64_t(5000), int64_t(100000)}) {
    SCOPED_TRACE(limit);
    TempDir dir;
    const std::wstring path = dir.File(L"doc.txt");
    const std::string original = "the original text\r\nwith two lines";
    WriteBytes(path, original);
    for (bool readOnly : {false, true}) {
      SetFileAttributesW(path.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
      TStringsTestHost host;
      TFailingStore store(&host);
      host.Lines = &store;
      store.SetCodePage(65001);
      for (int i = 0; i < 10000; ++i) store.Add(L"new row number " + std::to_wstring(i) + L" \u00e9\u4e2d");
      store.Limit = limit;
      EXPECT_FALSE(store.SaveToFile(path, nullptr));
      ASSERT_EQ(host.Messages.size(), 1u);
      EXPECT_NE(host.Messages[0].find(L"Stream write error"), std::wstring::npos);
      EXPECT_EQ(ReadBytes(path), original);
      EXPECT_EQ(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, readOnly ? DWORD(FILE_ATTRIBUTE_READONLY) : 0u);
      EXPECT_EQ(FilesIn(dir), 1u);  // no temporary file is left behind
      EXPECT_FALSE(store.TempSeen.empty());
      EXPECT_EQ(ExtractFilePath(store.TempSeen), ExtractFilePath(path));
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST(LineStoreLoadSave, ReadOnlyAndHiddenFilesAreReplacedAndKeepTheirAttributes) {
  TempDir dir;
  constexpr DWORD kShown = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  for (DWORD attrs : {DWORD(FILE_ATTRIBUTE_READONLY), DWORD(FILE_ATTRIBUTE_HIDDEN),
                      DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), DWORD(FILE_ATTRIBUTE_ARCHIVE),
                      DWORD(FILE_ATTRIBUTE_SYSTEM), DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE),
                      DWORD(FILE_ATTRIBUTE_NORMAL)}) {
    SCOPED_TRACE(attrs);
    const std::wstring path = dir.File(L"attr.txt");
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteBytes(path, "old");
    SetFileAttributesW(path.c_str(), attrs);
    TStoreWithHost w;
    w.Store.SetCodePage(1252);
    w.Store.SetTextStr(L"new\r\ntext");
    ASSERT_TRUE(w.Store.SaveToFile(path, nullptr));
    EXPECT_EQ(ReadBytes(path), "new\r\ntext");
    // Archive is the system's to set on a written file; the others are exactly the original's.
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & kShown & ~DWORD(FILE_ATTRIBUTE_ARCHIVE),
              attrs & kShown & ~DWORD(FILE_ATTRIBUTE_ARCHIVE));
    if (attrs & FILE_ATTRIBUTE_ARCHIVE) {
      EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_ARCHIVE);
    }
    EXPECT_EQ(FindFiles(dir.Path() + L"\\*", faAnyFile).size(), 1u);
  }
  SetFileAttributesW(dir.File(L"attr.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  // A folder that does not exist: reported, nothing written.
  TStoreWithHost w;
  w.Store.SetTextStr(L"x");
  EXPECT_FALSE(w.Store.SaveToFile(dir.File(L"missing\\x.txt"), nullptr));
  EXPECT_EQ(w.Host.Messages.size(), 1u);
}

TEST(LineStoreLoadSave, TheFileIsNeverMissingWhileASaveReplacesIt) {
  // Another program that looks at the file while it is saved finds the old text or the new one,
  // never no file: the new file takes the old one's place in one step.
  TempDir dir;
  const std::wstring path = dir.File(L"watched.txt");
  for (DWORD attrs : {DWORD(FILE_ATTRIBUTE_NORMAL), DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)}) {
    SCOPED_TRACE(attrs);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteBytes(path, "the original");
    SetFileAttributesW(path.c_str(), attrs);
    TStoreWithHost w;
    w.Store.SetCodePage(65001);
    std::wstring text;
    for (int i = 0; i < 20000; ++i) text += L"row " + std::to_wstring(i) + L" of the document being saved\r\n";
    w.Store.SetTextStr(text);

    std::atomic<bool> stop{false};
    std::atomic<int> looks{0}, missing{0}, unopened{0};
    std::thread watcher([&] {
      while (!stop.load()) {
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) ++missing;
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
          ++unopened;
        else
          CloseHandle(h);
        ++looks;
      }
    });
    int saved = 0;
    for (int i = 0; i < 30; ++i) saved += w.Store.SaveToFile(path, nullptr);
    stop = true;
    watcher.join();
    EXPECT_EQ(30, saved);
    for (const std::wstring& m : w.Host.Messages) ADD_FAILURE() << UTF8Encode(m);
    EXPECT_GT(looks.load(), 30);
    EXPECT_EQ(0, missing.load()) << "of " << looks.load() << " looks";
    EXPECT_EQ(0, unopened.load()) << "of " << looks.load() << " looks";
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(FilesIn(dir), 1u);
  }
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(LineStoreLoadSave, SavedBytes) {
  struct Case {
    const char* Name;
    std::vector<std::wstring> Rows;
    std::vector<std::wstring> Breaks;  // the pair of each row after the first: "cr", "lf", "crlf", "none"
    TSysTextType Type;
    uint32_t CodePage;
    bool Mark;
    std::string Bytes;
  } cases[] = {
      {"unix 1252", {L"a", L"b"}, {}, sttUnix, 1252, false, "a\nb"},
      {"windows 1252", {L"a", L"b"}, {}, sttWindows, 1252, false, "a\r\nb"},
      {"mac", {L"a", L"b"}, {}, sttMac, 1252, true, "a\rb"},
      {"1201 with mark", {L"a", L"b"}, {}, sttUnix, 1201, true, std::string("\xFE\xFF\0a\0\n\0b", 8)},
      {"1200 with mark", {L"a"}, {}, sttUnix, 1200, true, std::string("\xFF\xFE\x61\0", 4)},
      {"65001 without mark", {L"\u00e9"}, {}, sttUnix, 65001, false, "\xC3\xA9"},
      {"65001 with mark", {L"x"}, {}, sttUnix, 65001, true, "\xEF\xBB\xBFx"},
      {"mixed", {L"a", L"b", L"c", L"d"}, {L"lf", L"cr", L"crlf"}, sttMixedWindows, 1252, false, "a\nb\rc\r\nd"},
      {"mixed, flags clear", {L"a", L"b"}, {L"none"}, sttMixedUnix, 1252, false, "a\r\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TStoreWithHost w;
    for (const std::wstring& r : c.Rows) w.Store.Add(r);
    for (size_t i = 0; i < c.Breaks.size(); ++i) {
      TAttributeRef a = w.Store.GetLineAttribute(static_cast<int>(i + 1));
      a->SetLinefeedCR(c.Breaks[i] == L"cr" || c.Breaks[i] == L"crlf");
      a->SetLinefeedLF(c.Breaks[i] == L"lf" || c.Breaks[i] == L"crlf");
    }
    w.Store.SetSysTextType(c.Type);
    w.Store.SetCodePage(c.CodePage);
    w.Host.UseBOM = c.Mark && c.CodePage != 1252;
    TMemoryStream m;
    ASSERT_TRUE(w.Store.SaveToFile(L"", &m));
    EXPECT_EQ(std::string(m.GetBytes().begin(), m.GetBytes().end()), c.Bytes);
    EXPECT_EQ(w.Store.GetCurrentStreamPos(), static_cast<int64_t>(c.Bytes.size()));
  }
}

TEST(LineStoreLoadSave, WrappedRowsArePlaceholdersAndGroupsSaveAsOneLine) {
  TStoreWithHost w;
  w.Store.SetSysTextType(sttUnix);
  w.Store.SetCodePage(1252);
  for (const wchar_t* r : {L"abc", L"def", L"skip", L"ghi"}) w.Store.Add(r);
  w.Store.GetLineAttribute(1)->SetWrapped(true);
  w.Store.GetLineAttribute(2)->Enabled = false;
  TMemoryStream a, b;
  w.Store.SaveToFile(L"", &a);
  EXPECT_EQ(std::string(a.GetBytes().begin(), a.GetBytes().end()), "abcdef\nghi");
  // The list's own saving joins continuation rows the same way.
  w.Store.SaveToStream(b);
  EXPECT_EQ(std::string(b.GetBytes().begin(), b.GetBytes().end()), "abcdef\nghi");

  // Large documents are written in groups; the bytes are those of writing row by row.
  for (int rows : {10000, 25000}) {
    SCOPED_TRACE(rows);
    TStoreWithHost big;
    big.Store.SetSysTextType(sttWindows);
    big.Store.SetCodePage(65001);
    std::string expected;
    for (int i = 0; i < rows; ++i) {
      const std::wstring row = L"row " + std::to_wstring(i) + (i % 7 ? L"" : L" \u00e9");
      big.Store.Add(row);
      expected += UTF8Encode(row) + (i + 1 < rows ? "\r\n" : "");
    }
    TMemoryStream m;
    big.Store.SaveTextToStream(m);
    EXPECT_TRUE(std::string(m.GetBytes().begin(), m.GetBytes().end()) == expected);
  }
}

TEST(LineStoreLoadSave, SaveToStreamWritesMarksAsTheListDoes) {
  struct Case {
    bool Unicode, Big, Utf, Mark;
    std::string Bytes;
  } cases[] = {{true, false, false, true, "\xFF\xFE"},
               {false, true, false, true, "\xFE\xFF"},
               {false, false, true, true, ""},  // no UTF-8 mark for an empty text
               {false, false, false, true, ""}};
  for (const Case& c : cases) {
    TStoreWithHost w;
    w.Store.SetSaveUnicode(c.Unicode);
    w.Store.SetSaveBigUnicode(c.Big);
    w.Store.SetSaveUTF(c.Utf);
    w.Store.SetUseBOM(c.Mark);
    TMemoryStream m;
    w.Store.SaveToStream(m);
    EXPECT_EQ(std::string(m.GetBytes().begin(), m.GetBytes().end()), c.Bytes);
  }
}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

TEST(LineStoreLoadSave, MarksAndDocumentedFiles) {
  TempDir dir;
  struct Case {
    const char* Name;
    uint32_t Requested;
    std::string Bytes;
    std::vector<std::wstring> Rows;
    uint32_t CodePage;
    bool Mark;
  } cases[] = {
      {"UTF-16 LE", 50001, std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10), {L"a", L"b"}, 1200, true},
      {"UTF-16 BE", 50001, std::string("\xFE\xFF\0a\0\r\0\n\0b", 10), {L"a", L"b"}, 1201, true},
      {"UTF-8 mark", 50001, "\xEF\xBB\xBFx", {L"x"}, 65001, true},
      {"UTF-16 mark inside the text", 1200, std::string("\xFF\xFE\xFF\xFEq\0", 6), {L"q"}, 1200, true},
      {"one byte", 50001, "z", {L"z"}, 1252, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TStoreWithHost w;
    LoadBytes(w, dir.File(L"m.txt"), c.Bytes, c.Requested);
    EXPECT_EQ(Rows(w.Store), c.Rows);
    EXPECT_EQ(w.Store.GetCodePage(), c.CodePage);
    EXPECT_EQ(w.Host.UseBOM, c.Mark);
  }
  // An empty file: the default encoding, and the mark setting left alone.
  WriteBytes(dir.File(L"empty.txt"), "");
  TStoreWithHost w;
  w.Host.UseBOM = true;
  w.Host.DefaultEncoding = 1251;
  w.Store.SetCodePage(50001);
  w.Store.LoadFromFile(dir.File(L"empty.txt"), true, nullptr);
  EXPECT_EQ(w.Store.GetCodePage(), 1251u);
  EXPECT_EQ(w.Store.GetCurrentStreamPos(), 0);
  EXPECT_TRUE(w.Host.UseBOM);
  EXPECT_EQ(w.Store.GetCount(), 0);
}

TEST(LineStoreLoadSave, DetectionAndDeclaredEncodings) {
  TempDir dir;
  struct Case {
    const char* Name;
    std::string Bytes;
    bool DetectUTF8, DetectAll;
    int CodePageXML;
    uint32_t Handler;  // 0: no OnDetectCP handler
    uint32_t CodePage;
  } cases[] = {
      {"declared UTF-8 over non-UTF-8 text", "ab \xE9 cd", true, false, 65001, 0, 1252},
      {"declared UTF-8 over ASCII text", "plain ascii", true, false, 65001, 0, 65001},
      {"declared 1251", "ab \xE9 cd", true, false, 1251, 0, 1251},
      {"UTF-8 found", "caf\xC3\xA9 au lait", true, false, -1, 0, 65001},
      {"handler chooses", "ab \xE9 cd", false, true, -1, 1251, 1251},
      {"detection off", "caf\xC3\xA9", false, false, -1, 0, 1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(dir.File(L"d.txt"), c.Bytes);
    TStoreWithHost w;
    w.Host.DetectUTF8 = c.DetectUTF8;
    w.Host.DetectAll = c.DetectAll;
    w.Host.CodePageXML = c.CodePageXML;
    w.Host.FilePath = dir.File(L"d.txt");
    std::wstring seenFile;
    if (c.Handler) {
      w.Store.SetOnDetectCP([&](TObject* Sender, uint32_t& cp, TStrings& ls, const std::wstring& Filename) {
        seenFile = Filename;
        cp = c.Handler;
      });
    }
    w.Store.SetCodePage(50001);
    w.Store.LoadFromFile(dir.File(L"d.txt"), true, nullptr);
    EXPECT_EQ(w.Store.GetCodePage(), c.CodePage);
    if (c.Handler) {
      EXPECT_EQ(seenFile, dir.File(L"d.txt"));
    }
  }
}

TEST(LineStoreLoadSave, BinaryModeKeepsEveryByte) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 200; ++i) bytes += static_cast<char>(i);
  bytes[10] = '\r';
  bytes[11] = '\n';
  for (const std::string& file : {bytes, std::string("\xFF\xFE") + bytes.substr(0, 198)}) {
    SCOPED_TRACE(file.size());
    WriteBytes(dir.File(L"bin.dat"), file);
    TStoreWithHost w;
    w.Host.BinaryMode = true;
    w.Store.SetCodePage(50001);
    w.Store.LoadFromFile(dir.File(L"bin.dat"), true, nullptr);
    ASSERT_EQ(w.Store.GetCount(), 3);
    EXPECT_EQ(w.Store.GetLineLength(0), 80);
    EXPECT_EQ(w.Store.GetLineLength(2), 40);
    EXPECT_EQ(WrappedFlags(w.Store), (std::vector<bool>{false, false, false}));
    ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"out.dat"), nullptr));
    EXPECT_TRUE(ReadBytes(dir.File(L"out.dat")) == file);
  }
  // A character beyond one byte is written as its low byte.
  TStoreWithHost w;
  w.Host.BinaryMode = true;
  w.Store.Add(L"AB");
  w.Store.Add(L"C\u0141");
  TMemoryStream m;
  w.Store.SaveToFile(L"", &m);
  EXPECT_EQ(std::string(m.GetBytes().begin(), m.GetBytes().end()), "ABCA");
}

TEST(LineStoreLoadSave, LoadingTellsTheEditor) {
  TempDir dir;
  WriteBytes(dir.File(L"t.txt"), "a\r\nb");
  TStoreWithHost w;
  w.Store.SetCodePage(50001);
  w.Store.LoadFromFile(dir.File(L"missing.txt"), true, nullptr);
  EXPECT_TRUE(w.Host.Log.empty());  // a missing file: nothing happens
  std::vector<int64_t> progress;
  w.Store.SetOnProgress([&](int64_t i, int64_t) { progress.push_back(i); });
  w.Store.LoadFromFile(dir.File(L"t.txt"), true, nullptr);
  EXPECT_TRUE(w.Host.Logged(L"ClearSelection"));
  EXPECT_TRUE(w.Host.Logged(L"ClearUndoList"));
  EXPECT_TRUE(w.Host.Logged(L"LinesChanged(0,1,1)"));
  EXPECT_TRUE(w.Host.LinesAttached);
  EXPECT_TRUE(w.Host.FontAttached);
  EXPECT_FALSE(w.Host.OpeningFile);
  EXPECT_TRUE(progress.empty());  // small files report no progress
  EXPECT_EQ(w.Store.GetFileName(), dir.File(L"t.txt"));

  // A large file reports progress, and that the load is done.
  WriteBytes(dir.File(L"big.txt"), std::string(300000, 'x') + "\n" + std::string(300000, 'y'));
  w.Store.LoadFromFile(dir.File(L"big.txt"), true, nullptr);
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), -1);

  // A stream that fails: the error reaches the caller and the editor is put back.
  class TBrokenStream : public TMemoryStream {
   public:
    int64_t Read(void*, int64_t) override { return 0; }
  } broken;
  broken.SetSize(10);
  w.Host.Log.clear();
  EXPECT_THROW(w.Store.LoadFromFile(L"x", true, &broken), EReadError);
  EXPECT_TRUE(w.Host.LinesAttached);
  EXPECT_FALSE(w.Host.OpeningFile);
  EXPECT_FALSE(w.Host.Logged(L"LinesChanged(0,1,1)"));
}

TEST(LineStoreLoadSave, AppendTailContinuesTheFile) {
  TempDir dir;
  const std::wstring path = dir.File(L"log.txt");
  struct Case {
    std::string First, Tail;
    std::vector<std::wstring> Rows;
  } cases[] = {
      {"one\r\ntwo\r\n", "three\r\nfour", {L"one", L"two", L"three", L"four"}},
      {"one\r\ntwo", "three", {L"one", L"two", L"three"}},
      {"one\r\n", "\r\nthree", {L"one", L"", L"three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.First + "|" + c.Tail);
    TStoreWithHost w;
    LoadThenAppendTail(w, path, c.First, c.Tail, 50001);
    EXPECT_EQ(Rows(w.Store), c.Rows);
    EXPECT_EQ(w.Store.GetCurrentStreamPos(), static_cast<int64_t>(c.First.size() + c.Tail.size()));
  }
}

// ---------------------------------------------------------------------------------------------
// Line breaks, long lines and encodings across block ends
// ---------------------------------------------------------------------------------------------

TEST(LineStoreLoadSave, MixedBreaksOfEveryMajorityRoundTrip) {
  struct Case {
    const char* Name;
    std::vector<std::string> Breaks;  // used in turn
    TSysTextType Type;
  };
  const Case cases[] = {
      {"LF majority with CR", {"\n", "\n", "\r"}, sttMixedUnix},
      {"CR majority with LF", {"\r", "\r", "\n"}, sttMixedMac},
      {"CR LF, LF and CR alike", {"\r\n", "\n", "\r"}, sttMixedWindows},
  };
  TempDir dir;
  for (const Case& c : cases) {
    for (int lines : {7, 40000}) {  // one block, and several
      SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(lines) + " lines");
      std::string bytes;
      for (int i = 0; i < lines; ++i) {
        if (i) bytes += c.Breaks[static_cast<size_t>(i) % c.Breaks.size()];
        bytes += "line " + std::to_string(i) + " caf\xC3\xA9";
      }
      WriteBytes(dir.File(L"m.txt"), bytes);
      TStoreWithHost w;
      w.Store.SetCodePage(65001);
      w.Store.LoadFromFile(dir.File(L"m.txt"), true, nullptr);
      EXPECT_EQ(w.Store.GetSysTextType(), c.Type);
      EXPECT_EQ(w.Store.GetCount(), lines);
      ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"n.txt"), nullptr));
      EXPECT_TRUE(ReadBytes(dir.File(L"n.txt")) == bytes) << "the saved bytes differ";
    }
  }
}

TEST(LineStoreLoadSave, LongAndWrappedLinesAcrossBlockEndsSaveAsTheyWere) {
  // Lines far longer than the forced-wrap length, and word-wrapped lines, whose pieces arrive
  // in several blocks: saving joins the rows of each line back into the file's bytes.
  struct Case {
    const char* Name;
    bool WordWrap;
    int ForcewrapLength;
    uint32_t CodePage;
  };
  const Case cases[] = {
      {"forced wrap, UTF-8", false, 3000, 65001},
      {"forced wrap, ANSI", false, 3000, 1252},
      {"word wrap, UTF-8", true, 3000, 65001},
  };
  TempDir dir;
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string bytes;
    for (int i = 0; i < 120; ++i) {
      if (i) bytes += (i % 3) ? "\r\n" : "\n";
      const int len = static_cast<int>(rng() % 20000);
      for (int k = 0; k < len; ++k) bytes += (rng() % 7 == 0) ? ' ' : static_cast<char>('a' + rng() % 26);
    }
    WriteBytes(dir.File(L"w.txt"), bytes);
    TStoreWithHost w;
    w.Host.WordWrap = c.WordWrap;
    w.Host.VisiblePosCount = 60;
    w.Host.ForcewrapLength = c.ForcewrapLength;
    w.Store.SetCodePage(c.CodePage);
    w.Store.LoadFromFile(dir.File(L"w.txt"), true, nullptr);
    ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"x.txt"), nullptr));
    EXPECT_TRUE(ReadBytes(dir.File(L"x.txt")) == bytes) << "the saved bytes differ";
  }
}

TEST(LineStoreLoadSave, StatefulEncodingsReadInBlocksKeepTheirCharacters) {
  // UTF-7 (and the ISO-2022 family) shift in and out of a state; a block that starts inside
  // a shifted run would be read in the wrong state.
  TempDir dir;
  std::wstring text;
  std::vector<std::wstring> lines;
  for (int i = 0; i < 12000; ++i) {
    std::wstring line = L"row " + std::to_wstring(i) + L" ";
    for (int k = 0; k < 20; ++k) line += (k % 2) ? L"\u4e2d\u6587" : L"\u00e9\u00fc";
    lines.push_back(line);
    if (i) text += L"\r\n";
    text += line;
  }
  const std::string bytes = CharsetMap::WideStringToCodePage(text, 65000);
  ASSERT_GT(bytes.size(), 1000000u);
  WriteBytes(dir.File(L"u7.txt"), bytes);
  TStoreWithHost w;
  w.Host.ForcewrapLength = 1 << 30;
  w.Store.SetCodePage(65000);
  w.Store.LoadFromFile(dir.File(L"u7.txt"), true, nullptr);
  EXPECT_EQ(w.Store.GetCodePage(), 65000u);
  ASSERT_EQ(static_cast<size_t>(w.Store.GetCount()), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (w.Store.Get(static_cast<int>(i)) != lines[i]) {
      ADD_FAILURE() << "row " << i << " differs";
      break;
    }
  }
}

TEST(LineStoreLoadSave, AppendedTailKeepsTheBreaksOfTheRowsBeforeIt) {
  struct Case {
    std::string First, Tail;
    TSysTextType Type;
  };
  const Case cases[] = {
      {"one\r\ntwo\r\n", "three\nfour\n", sttMixedWindows},
      {"one\ntwo\n", "three\r\nfour\r\nfive\r\n", sttMixedUnix},
      {"one\rtwo\r", "three\r\nfour", sttMixedMac},
      {"one\r\ntwo\r\n", "three\r\nfour", sttWindows},
      {"one", "\ntwo\n", sttUnix},
  };
  TempDir dir;
  const std::wstring path = dir.File(L"log.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.First + "|" + c.Tail);
    TStoreWithHost w;
    LoadThenAppendTail(w, path, c.First, c.Tail, 1252);
    EXPECT_EQ(w.Store.GetSysTextType(), c.Type);
    ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"saved.txt"), nullptr));
    EXPECT_EQ(ReadBytes(dir.File(L"saved.txt")), c.First + c.Tail);
  }
}

TEST(LineStoreLoadSave, UnicodeSeparatorsInAFileStayCharactersOfTheirRow) {
  // JSON and scripts hold U+2028 and U+2029 inside strings. Splitting rows at them would save
  // CR LF in their place; a file read and saved must keep them as they are.
  const std::wstring text = L"var s = \"a\u2028b\u2029c\";\r\nnext";
  struct Case {
    const char* Name;
    uint32_t CodePage;
    std::string Bytes;
  };
  const Case cases[] = {
      {"UTF-8 with mark", 65001, "\xEF\xBB\xBF" + UTF8Encode(text)},
      {"UTF-8 without mark", 65001, UTF8Encode(text)},
      {"UTF-16 LE", 1200, "\xFF\xFE" + testsupport::Utf16LE(text)},
      {"UTF-16 BE", 1201, "\xFE\xFF" + testsupport::Utf16BE(text)},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TStoreWithHost w;
    LoadBytes(w, dir.File(L"u.js"), c.Bytes, c.CodePage);
    EXPECT_EQ(Rows(w.Store), (std::vector<std::wstring>{L"var s = \"a\u2028b\u2029c\";", L"next"}));
    ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"v.js"), nullptr));
    EXPECT_TRUE(ReadBytes(dir.File(L"v.js")) == c.Bytes) << "the saved bytes differ";
  }
}

// ---------------------------------------------------------------------------------------------
// Characters and bytes that must survive unedited
// ---------------------------------------------------------------------------------------------

TEST(LineStoreLoadSave, SurrogatePairsStayWholeAcrossRowsAndGroups) {
  const std::wstring face = L"\U0001F600";
  // Cut by forced wrap and by word wrap at a column, where the cut would fall inside the pair.
  struct Case {
    const char* Name;
    std::function<void(TStringsTestHost&)> Setup;
  } cases[] = {
      {"forced wrap", [](TStringsTestHost& h) { h.ForcewrapLength = 5; }},
      {"forced wrap of one", [](TStringsTestHost& h) { h.ForcewrapLength = 1; }},
      {"word wrap at a column",
       [](TStringsTestHost& h) {
         h.WordWrap = true;
         h.WrapAtColumn = true;
         h.WrapAtColumnValue = 5;
         h.WrapAtAbsoluteMargin = true;
       }},
  };
  TempDir dir;
  const std::wstring line = L"abcd" + face + L"efgh" + face + face + L"ijklmnop";
  const std::string bytes = Utf8(line) + "\r\n" + Utf8(L"x" + face);
  WriteBytes(dir.File(L"pairs.txt"), bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TStoreWithHost w;
    c.Setup(w.Host);
    w.Store.SetCodePage(65001);
    w.Store.LoadFromFile(dir.File(L"pairs.txt"), true, nullptr);
    ASSERT_GT(w.Store.GetCount(), 2);
    for (int i = 0; i < w.Store.GetCount(); ++i) {
      const std::wstring row = w.Store.Get(i);
      ASSERT_FALSE(row.empty()) << "row " << i;
      EXPECT_FALSE(row.back() >= 0xD800 && row.back() <= 0xDBFF) << "row " << i << " ends inside a pair";
    }
    ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"out.txt"), nullptr));
    EXPECT_EQ(ReadBytes(dir.File(L"out.txt")), bytes);
  }
  // Rows the editor prepared itself may still hold the halves apart; where the saving's
  // groups end must not matter.
  for (int at : {99, 100, 299, 300}) {
    SCOPED_TRACE(at);
    TStoreWithHost w;
    w.Store.SetCodePage(65001);
    w.Store.SetSysTextType(sttUnix);
    const int rows = at < 200 ? 150 : 10500;
    std::wstring text;
    for (int i = 0; i < rows; ++i) {
      std::wstring row = i == at ? L"a\xD83D" : i == at + 1 ? L"\xDE00z" : L"row";
      w.Store.Add(row);
      if (i == at + 1) w.Store.GetLineAttribute(i)->SetWrapped(true);
      if (i > 0 && i != at + 1) text += L'\n';
      text += row;
    }
    TMemoryStream m;
    w.Store.SaveTextToStream(m);
    EXPECT_TRUE(std::string(m.GetBytes().begin(), m.GetBytes().end()) == Utf8(text));
  }
}

TEST(LineStoreLoadSave, FileOfTheUtf8MarkAloneStaysUtf8) {
  TempDir dir;
  WriteBytes(dir.File(L"bom.txt"), "\xEF\xBB\xBF");
  TStoreWithHost w;
  w.Store.SetCodePage(50001);
  w.Store.LoadFromFile(dir.File(L"bom.txt"), true, nullptr);
  EXPECT_EQ(w.Store.GetCodePage(), 65001u);
  EXPECT_TRUE(w.Host.UseBOM);
  ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"same.txt"), nullptr));
  EXPECT_EQ(ReadBytes(dir.File(L"same.txt")), "\xEF\xBB\xBF");
  // Text typed into it is written as UTF-8.
  w.Store.SetTextStr(L"caf\u00e9 \u4e2d");
  ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"typed.txt"), nullptr));
  EXPECT_EQ(ReadBytes(dir.File(L"typed.txt")), "\xEF\xBB\xBF" "caf\xC3\xA9 \xE4\xB8\xAD");
}

TEST(LineStoreLoadSave, FailedSaveOfANewFileLeavesNoTemporaryFile) {
  TempDir dir;
  TStoreWithHost w;
  w.Store.SetTextStr(L"text");
  EXPECT_FALSE(w.Store.SaveToFile(dir.File(L"in*valid?.txt"), nullptr));
  ASSERT_EQ(w.Host.Messages.size(), 1u);
  EXPECT_EQ(w.Host.Messages[0].find(L"fwx"), std::wstring::npos) << "the message names a temporary file";
  EXPECT_EQ(FilesIn(dir), 0u);
}

TEST(LineStoreLoadSave, InvalidUtf8PastTheTestedStartReadsTheWholeFileInTheFallback) {
  struct Case {
    const char* Name;
    size_t At;  // where the one byte that is not UTF-8 lies
    size_t Size;
    bool DetectAll;
    uint32_t CodePage;
  } cases[] = {
      {"in the first block", 60000, 100000, false, 1252},
      {"in a later block", 900000, 1200000, false, 1252},
      {"in a later block, every code page detected", 900000, 1200000, true, 1252},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string bytes = "caf\xC3\xA9 au lait\r\n";  // the tested start is UTF-8
    for (int i = 0; bytes.size() < c.Size; ++i) bytes += "line " + std::to_string(i) + " plain text\r\n";
    bytes.insert(bytes.find('\n', c.At) + 1, "caf\xE9\r\n");
    WriteBytes(dir.File(L"late.txt"), bytes);
    TStoreWithHost w;
    w.Host.DetectAll = c.DetectAll;
    w.Store.SetCodePage(50001);
    EXPECT_EQ(w.Store.LoadFromFile(dir.File(L"late.txt"), true, nullptr), TLoadResult::lrUtf8Fallback);
    EXPECT_EQ(w.Store.GetCodePage(), c.CodePage);
    EXPECT_NE(w.Store.IndexOf(L"caf\u00e9"), -1);
    ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"again.txt"), nullptr));
    EXPECT_TRUE(ReadBytes(dir.File(L"again.txt")) == bytes) << "an unedited save changed the file";
  }
  // Valid UTF-8 throughout is read as UTF-8, and the load says so.
  WriteBytes(dir.File(L"good.txt"), "caf\xC3\xA9\r\n" + std::string(600000, 'a') + "\r\ncaf\xC3\xA9");
  TStoreWithHost w;
  w.Store.SetCodePage(50001);
  EXPECT_EQ(w.Store.LoadFromFile(dir.File(L"good.txt"), true, nullptr), TLoadResult::lrLoaded);
  EXPECT_EQ(w.Store.GetCodePage(), 65001u);
  EXPECT_EQ(w.Store.Get(w.Store.GetCount() - 1), L"caf\u00e9");
}

namespace {

// The rows a text's lines become: split at CR LF, LF and CR.
std::vector<std::wstring> RowsOf(const std::wstring& text) {
  std::vector<std::wstring> rows(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' || text[i] == L'\n') {
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      rows.emplace_back();
    } else {
      rows.back() += text[i];
    }
  }
  return rows;
}

// The loaded store holds the text's lines as its rows; the first row that differs is named.
void ExpectRowsOf(TStoreWithHost& W, const std::wstring& Text) {
  const std::vector<std::wstring> rows = RowsOf(Text);
  ASSERT_EQ(static_cast<size_t>(W.Store.GetCount()), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    if (W.Store.Get(static_cast<int>(i)) != rows[i]) {
      ADD_FAILURE() << "row " << i << " differs";
      return;
    }
  }
}

}  // namespace

TEST(LineStoreLoadSave, OneByteAndWideLinesOfOneFileRoundTrip) {
  // Lines of ASCII and Latin-1 are read into rows straight from the file's bytes, others
  // through the decoder, line by line; a file mixing them must read back as the whole text
  // decodes and save byte for byte.
  TempDir dir;
  const std::wstring pad(499990, L'p');  // puts the next line across the first block's end
  struct Case {
    const char* Name;
    uint32_t Requested;
    std::string Bytes;
    std::wstring Text;  // the text the bytes stand for
    uint32_t Loaded;
  };
  const std::wstring mixed =
      L"plain ascii\r\ncaf\u00e9 na\u00efve\n\u4e2d\u6587 rows\r\U0001F600 emoji \u00e9\r\n\r\n\ttab\u00ff\n"
      L"\u00a0\u00bf\u00c0 latin-1\rend";
  const std::wstring cp1252 = L"\u20ac euro \u201cquoted\u201d\r\n\u00e9t\u00e9 \u00a0\u00ff\n\u2122\u0160\u0178\rplain";
  const std::wstring cross = pad + L"\r\nabc caf\u00e9 \u20ac\u2122 tail\r\nmore";
  std::vector<Case> cases = {
      {"UTF-8 forced", 65001, Utf8(mixed), mixed, 65001},
      {"UTF-8 detected", 50001, Utf8(mixed), mixed, 65001},
      {"UTF-8 with a mark", 50001, "\xEF\xBB\xBF" + Utf8(mixed), mixed, 65001},
      {"1252 forced", 1252, Encode(cp1252, 1252), cp1252, 1252},
      {"1252 as the default", 50001, Encode(cp1252, 1252), cp1252, 1252},
      // Not UTF-8: the detection falls back to 1252, where every byte is a character.
      {"invalid UTF-8 detected", 50001, "ok\r\n\xC3(\r\nab\xE4\xB8\n\x80\xFF\xFE end",
       L"ok\r\n\u00c3(\r\nab\u00e4\u00b8\n\u20ac\u00ff\u00fe end", 1252},
      {"UTF-8 line across the block end", 65001, Utf8(pad + L"caf\u00e9 \u4e2d\u6587\r\nx\u00e9\r\n" + pad),
       pad + L"caf\u00e9 \u4e2d\u6587\r\nx\u00e9\r\n" + pad, 65001},
      {"UTF-8 CR LF across the block end", 65001, Utf8(L"a" + std::wstring(249999, L'\u00e9') + L"\r\n\u00e9z"),
       L"a" + std::wstring(249999, L'\u00e9') + L"\r\n\u00e9z", 65001},
      {"1252 line across the block end", 1252, Encode(cross, 1252).replace(500003, 3, "\x80\x8A\x9F"),
       cross.substr(0, 500003) + L"\u20ac\u0160\u0178" + cross.substr(500006), 1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring src = dir.File(L"src.txt"), dst = dir.File(L"dst.txt");
    TStoreWithHost w;
    w.Host.ForcewrapLength = 1 << 30;
    w.Host.PreserveTab = true;
    LoadBytes(w, src, c.Bytes, c.Requested);
    EXPECT_EQ(w.Store.GetCodePage(), c.Loaded);
    const std::vector<std::wstring> rows = RowsOf(c.Text);
    ASSERT_EQ(static_cast<size_t>(w.Store.GetCount()), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(w.Store.Get(static_cast<int>(i)) == rows[i]) << "row " << i;
    ASSERT_TRUE(w.Store.SaveToFile(dst, nullptr));
    EXPECT_TRUE(ReadBytes(dst) == c.Bytes) << "the saved bytes differ";
  }
}

TEST(LineStoreLoadSave, EveryByteOfEightBitCodePagesReadsAndSavesAsTheSystemConverts) {
  // Code pages of one byte a character are read a line at a time through a table of the code
  // page: every byte, alone and among others, in lines of ASCII, of Latin-1 characters, of
  // characters above U+00FF and of all of them, in a file of several blocks, must read as the
  // system decodes the whole file and save as the system encodes that text.
  TempDir dir;
  std::string high, all;
  for (int b = 0x80; b < 0x100; ++b) high += static_cast<char>(b);
  for (int b = 1; b < 0x100; ++b)
    if (b != '\r' && b != '\n') all += static_cast<char>(b);
  std::string bytes;
  for (int k = 0; bytes.size() < 1100000; ++k) {
    bytes += std::string("plain ascii line ") + static_cast<char>('a' + k % 26) + "\r\n";
    bytes += high.substr(static_cast<size_t>(k % 128), static_cast<size_t>(1 + k % 37)) + "\n";
    bytes += "x" + std::string(1, high[static_cast<size_t>(k % 128)]) + std::string(static_cast<size_t>(k % 40), 'y') + "\r\n";
    if (k % 50 == 0) bytes += all + "\r\n";
  }
  bytes += high;
  for (const uint32_t cp : {1252u, 1250u, 1251u, 1253u, 1257u, 437u, 850u, 866u}) {
    SCOPED_TRACE(cp);
    std::wstring whole(bytes.size(), L'\0');
    whole.resize(static_cast<size_t>(MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                         whole.data(), static_cast<int>(whole.size()))));
    ASSERT_FALSE(whole.empty());
    std::string encoded(whole.size() * 2, '\0');
    encoded.resize(static_cast<size_t>(WideCharToMultiByte(cp, 0, whole.data(), static_cast<int>(whole.size()),
                                                           encoded.data(), static_cast<int>(encoded.size()), nullptr,
                                                           nullptr)));
    TStoreWithHost w;
    w.Host.ForcewrapLength = 1 << 30;
    w.Host.PreserveTab = true;
    LoadBytes(w, dir.File(L"cp.txt"), bytes, cp);
    EXPECT_EQ(w.Store.GetCodePage(), cp);
    ASSERT_NO_FATAL_FAILURE(ExpectRowsOf(w, whole));
    ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"out.txt"), nullptr));
    EXPECT_TRUE(ReadBytes(dir.File(L"out.txt")) == encoded) << "the saved bytes differ from the system's";
  }
}

TEST(LineStoreLoadSave, InvalidUtf8ReadsAsTheWholeTextDecodes) {
  // Bytes that are not UTF-8 in a file read as UTF-8: each line is decoded on its own, and
  // must come out as the decoder makes of the whole text (a sequence cut by a line break
  // included), over several blocks.
  TempDir dir;
  std::string bytes;
  const char* lines[] = {"ok", "\xC3(", "ab\xE4\xB8", "\xE4\xB8\r", "\xF0\x9F\x98", "\x80\xBF x", "\xFF\xFE", "caf\xC3\xA9"};
  for (int k = 0; bytes.size() < 1100000; ++k) {
    bytes += lines[k % 8];
    bytes += (k % 3 == 0) ? "\r\n" : (k % 3 == 1) ? "\n" : "\r";
  }
  bytes += "end";
  TStoreWithHost w;
  w.Host.ForcewrapLength = 1 << 30;
  LoadBytes(w, dir.File(L"bad.txt"), bytes, 65001);
  std::wstring whole(bytes.size(), L'\0');
  whole.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                       whole.data(), static_cast<int>(whole.size()))));
  ASSERT_NO_FATAL_FAILURE(ExpectRowsOf(w, whole));
}

TEST(LineStoreLoadSave, AsciiAndLatin1FilesTakeOneBytePerCharacter) {
  // A file of one-byte characters, in each encoding that stores them as bytes, must not take
  // the two bytes a character of UTF-16.
  TempDir dir;
  std::string utf8, latin;
  while (utf8.size() < 2000000) utf8 += "the quick brown fox caf\xC3\xA9 jumps\r\n";
  while (latin.size() < 2000000) latin += "the quick brown fox caf\xE9 jumps\r\n";
  std::string oem;
  while (oem.size() < 2000000) oem += "the quick brown fox caf\x82 jumps\r\n";
  const struct {
    const char* Name;
    uint32_t Requested;
    std::string Bytes;
  } cases[] = {{"UTF-8", 65001, utf8}, {"1252", 1252, latin}, {"ANSI", 50001, latin},
               {"437, whose Latin-1 letters lie elsewhere", 437, oem}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TStoreWithHost w;
    LoadBytes(w, dir.File(L"a.txt"), c.Bytes, c.Requested);
    ASSERT_GT(w.Store.GetCount(), 1000);
    EXPECT_LT(w.Store.GetStorageBytes(), c.Bytes.size() * 7 / 4);
  }
}

TEST(LineStoreLoadSave, TabsAnywhereInALoadedLineAreSeen) {
  // Lines read straight from the bytes are scanned sixteen at a time: a tab in any place of
  // such a line, in front of its break or not, must still be converted when the editor wants
  // tabs as spaces, and kept when it does not.
  TempDir dir;
  std::string bytes;
  std::vector<size_t> places = {0, 1, 14, 15, 16, 17, 31, 32, 47, 70};
  for (size_t at : places) {
    std::string line(72, 'x');
    line[at] = '\t';
    bytes += line + "\r\n";
  }
  bytes += std::string(40, 'y') + "\t\r\n" + std::string(15, 'z') + "\t";
  for (bool preserve : {false, true}) {
    SCOPED_TRACE(preserve ? "tabs kept" : "tabs as spaces");
    TStoreWithHost w;
    w.Host.PreserveTab = preserve;
    LoadBytes(w, dir.File(L"tabs.txt"), bytes, 65001);
    ASSERT_EQ(w.Store.GetCount(), static_cast<int>(places.size()) + 2);
    for (int i = 0; i < w.Store.GetCount(); ++i)
      EXPECT_EQ(w.Store.Get(i).find(L'\t') != std::wstring::npos, preserve) << "row " << i;
  }
}

TEST(LineStoreLoadSave, ALineIsReadAsOneByteOnlyWhenNoneOfItsBytesIsHigh) {
  // The break search reads the bytes in windows of 64 and notes whether a line holds a byte
  // above 0x7F on the way; a line whose one such byte lies in any window before the one of its
  // break, or right before the break, or at the file's end, must still be decoded (read as
  // bytes it would show UTF-8 as Latin-1 letters and save them wider). Lines of every length up
  // to three windows, the byte at every seventh place, after every kind of break and with tabs.
  TempDir dir;
  std::wstring text;
  const wchar_t* breaks[] = {L"\r\n", L"\n", L"\r"};
  int k = 0;
  for (size_t len = 1; len <= 200; ++len) {
    for (size_t at = 0; at < len; at += 7) {
      std::wstring line(len, L'x');
      line[at] = k % 2 ? L'\u00e9' : L'\u20ac';
      if (len > 3 && k % 5 == 0) line[(at + 1) % len] = L'\t';
      text += line;
      text += breaks[k++ % 3];
    }
  }
  text += std::wstring(30, L'y') + L"\u00e9";  // the last line's high byte ends the file
  for (const uint32_t cp : {65001u, 1252u}) {
    SCOPED_TRACE(cp);
    const std::string bytes = cp == 65001 ? Utf8(text) : Encode(text, 1252);
    TStoreWithHost w;
    w.Host.ForcewrapLength = 1 << 30;
    w.Host.PreserveTab = true;
    LoadBytes(w, dir.File(L"w.txt"), bytes, cp);
    ASSERT_NO_FATAL_FAILURE(ExpectRowsOf(w, text));
    ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"out.txt"), nullptr));
    EXPECT_TRUE(ReadBytes(dir.File(L"out.txt")) == bytes) << "the saved bytes differ";
  }
}

// A document whose bytes are not UTF-8 and whose code page nothing detected or declared says
// which code page it took on trust; every other way of reading it says none.
TEST(LineStoreLoadSave, AReadOfBytesThatAreNotUtf8InTheDefaultCodePageIsMarked) {
  const std::string shiftJis = "\x93\xFA\x96\x7B\x8C\xEA\r\n";  // "日本語" in code page 932
  struct Case {
    const char* Name;
    std::string Bytes;
    uint32_t Requested;
    bool DetectAll;
    int Declared;
    uint32_t Undetected;
  } cases[] = {
      {"Shift-JIS, detection of 8-bit code pages off", shiftJis, 50001, false, -1, GetACP()},
      {"the same past a UTF-8 start", "caf\xC3\xA9\r\n" + std::string(300000, 'a') + "\r\n" + shiftJis, 50001, false,
       -1, GetACP()},
      {"ASCII", "plain\r\n", 50001, false, -1, 0},
      {"UTF-8", "caf\xC3\xA9\r\n", 50001, false, -1, 0},
      {"Shift-JIS, every code page detected", shiftJis, 50001, true, -1, 0},
      {"Shift-JIS, declared by the file", shiftJis, 50001, false, 932, 0},
      {"Shift-JIS, read in the code page asked for", shiftJis, 932, false, -1, 0},
      {"Shift-JIS, read in the ANSI code page asked for", shiftJis, GetACP(), false, -1, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(dir.File(L"doc.txt"), c.Bytes);
    TStoreWithHost w;
    w.Host.DetectAll = c.DetectAll;
    w.Host.CodePageXML = c.Declared;
    w.Store.SetCodePage(c.Requested);
    w.Store.LoadFromFile(dir.File(L"doc.txt"), true, nullptr);
    EXPECT_EQ(w.Store.GetUndetectedCodePage(), c.Undetected);
  }
  // A later read in a code page asked for takes the mark away.
  WriteBytes(dir.File(L"doc.txt"), shiftJis);
  TStoreWithHost w;
  w.Store.SetCodePage(50001);
  w.Store.LoadFromFile(dir.File(L"doc.txt"), true, nullptr);
  ASSERT_EQ(w.Store.GetUndetectedCodePage(), GetACP());
  w.Store.SetCodePage(932);
  w.Store.LoadFromFile(dir.File(L"doc.txt"), true, nullptr);
  EXPECT_EQ(w.Store.GetUndetectedCodePage(), 0u);
  EXPECT_EQ(w.Store.Get(0), L"\u65E5\u672C\u8A9E");
}
