// The bytes a save writes, against the reference encoding of the document's text: rows of one
// byte a character that lie in a loaded block as the file had them are written in runs straight
// from the block, rows of changed blocks and UTF-16 rows one by one, and both must give the
// bytes the system's converter gives for the whole text, whatever the encoding, the breaks and
// the mix of rows. A save whose writing fails leaves the original file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "QvMemoStringsTestHost.h"
#include "TestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

using namespace memotest;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

enum class TEnc { Utf8, Utf8Mark, Utf16LE, Utf16BE, Cp1252 };

struct TEncCase {
  const char* Name;
  TEnc Enc;
  uint32_t Requested;  // the code page the file is opened in
  bool Wide;           // the encoding holds characters above U+00FF
};

// The reference: the whole text in the encoding, by the system's converter or unit by unit.
std::string Reference(const std::wstring& Text, TEnc Enc) {
  switch (Enc) {
    case TEnc::Utf8: return UTF8Encode(Text);
    case TEnc::Utf8Mark: return "\xEF\xBB\xBF" + UTF8Encode(Text);
    case TEnc::Utf16LE:
    case TEnc::Utf16BE: {
      const bool be = Enc == TEnc::Utf16BE;
      std::string out = be ? "\xFE\xFF" : "\xFF\xFE";
      for (wchar_t c : Text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += be ? hi : lo;
        out += be ? lo : hi;
      }
      return out;
    }
    case TEnc::Cp1252: {
      if (Text.empty()) return {};
      std::string out(Text.size() * 2, '\0');
      const int n = WideCharToMultiByte(1252, 0, Text.data(), static_cast<int>(Text.size()), out.data(),
                                        static_cast<int>(out.size()), nullptr, nullptr);
      out.resize(static_cast<size_t>(n));
      return out;
    }
  }
  return {};
}

// A document as lines and the break after each (the last line's unused).
struct TDoc {
  std::vector<std::wstring> Lines;
  std::vector<std::wstring> Breaks;
  std::wstring Text() const {
    std::wstring t;
    for (size_t i = 0; i < Lines.size(); ++i) {
      t += Lines[i];
      if (i + 1 < Lines.size()) t += Breaks[i];
    }
    return t;
  }
};

// Stretches of 250 lines, each of its own make, so that whole blocks come out of one kind: ASCII
// only (of lengths about the sixteen bytes the copy takes at a time), with Latin-1 characters,
// with characters above U+00FF and pairs (in the encodings that hold them), with empty lines and
// tabs. The breaks are the one given, or for "mixed" stretches of one break between stretches
// of every break in turn. The last line is empty: the file ends with a break.
TDoc MakeDoc(bool Wide, const std::wstring& Break, std::mt19937& Rng) {
  static const wchar_t* latin[] = {L"caf\u00e9", L"na\u00efve", L"\u00fcber", L"\u00ff\u00a0\u00bf"};
  static const wchar_t* wide[] = {L"\u4e2d\u6587", L"\u0416\u03a9", L"\U0001F600"};
  static const wchar_t* breaks[] = {L"\r\n", L"\n", L"\r"};
  TDoc d;
  for (int i = 0; i < 2000; ++i) {
    const int stretch = i / 250 % 4;
    std::wstring line;
    const size_t len = (i % 7 == 0) ? Rng() % 40 : 10 + Rng() % 24;
    while (line.size() < len) {
      const unsigned pick = Rng() % 16;
      if (stretch == 1 && pick == 0) line += latin[Rng() % 4];
      else if (stretch == 2 && Wide && pick == 0) line += wide[Rng() % 3];
      else if (stretch == 3 && pick < 2) line += (pick ? L"\t" : L" ");
      else line += static_cast<wchar_t>(L'a' + Rng() % 26);
    }
    if (stretch == 3 && i % 5 == 0) line.clear();
    d.Lines.push_back(line);
    d.Breaks.push_back(!Break.empty() ? Break : (i / 125) % 2 ? breaks[Rng() % 3] : breaks[i / 250 % 3]);
    // A CR, an empty line and an LF would read as one CR LF.
    if (line.empty() && i > 0 && d.Breaks[i - 1] == L"\r" && d.Breaks[i][0] == L'\n') d.Breaks[i] = L"\r";
  }
  d.Lines.push_back(L"");
  d.Breaks.push_back(L"");
  return d;
}

}  // namespace

// Every save, of a document as it was loaded and after edits that rewrite some of its blocks,
// writes the reference encoding of its text byte for byte.
TEST(LineStoreSaveBytes, ASavedFileIsTheReferenceEncodingOfItsText) {
  const TEncCase encodings[] = {
      {"UTF-8", TEnc::Utf8, 65001, true},
      {"UTF-8 with a mark", TEnc::Utf8Mark, 50001, true},
      {"UTF-16 LE", TEnc::Utf16LE, 50001, true},
      {"UTF-16 BE", TEnc::Utf16BE, 50001, true},
      {"1252", TEnc::Cp1252, 1252, false},
  };
  const struct {
    const char* Name;
    std::wstring Break;  // empty: mixed
  } breakCases[] = {{"CR LF", L"\r\n"}, {"LF", L"\n"}, {"CR", L"\r"}, {"mixed", L""}};
  TempDir dir;
  std::mt19937 rng(5);
  for (const TEncCase& enc : encodings) {
    for (const auto& brk : breakCases) {
      SCOPED_TRACE(std::string(enc.Name) + ", " + brk.Name);
      TDoc doc = MakeDoc(enc.Wide, brk.Break, rng);
      const std::wstring src = dir.File(L"src.txt"), dst = dir.File(L"dst.txt");
      WriteBytes(src, Reference(doc.Text(), enc.Enc));
      TStoreWithHost w;
      w.Host.ForcewrapLength = 1 << 30;
      w.Host.PreserveTab = true;
      w.Store.SetCodePage(enc.Requested);
      w.Store.LoadFromFile(src, true, nullptr);
      ASSERT_EQ(static_cast<size_t>(w.Store.GetCount()), doc.Lines.size());
      ASSERT_TRUE(w.Store.SaveToFile(dst, nullptr));
      EXPECT_TRUE(ReadBytes(dst) == ReadBytes(src)) << "as loaded: the saved bytes differ";

      // Edits in some blocks: rows changed to ASCII, Latin-1 and a character the file's code
      // page lacks (written as the converter writes it), a row made empty, rows inserted and
      // deleted; the blocks around them stay as loaded.
      const struct {
        int Row;
        std::wstring Text;
      } puts[] = {{3, L"plain ascii now"}, {260, L"d\u00e9j\u00e0 vu"}, {777, L"\u0416 \u4e2d"}, {1300, L""},
                  {1999, L"the last line with text"}};
      for (const auto& p : puts) {
        w.Store.Put(p.Row, p.Text);
        doc.Lines[static_cast<size_t>(p.Row)] = p.Text;
      }
      if (!brk.Break.empty()) {
        w.Store.Insert(1000, L"inserted \u00e9");
        doc.Lines.insert(doc.Lines.begin() + 1000, L"inserted \u00e9");
        doc.Breaks.insert(doc.Breaks.begin() + 1000, brk.Break);
      }
      // A row keeps the break of the line above it: the line above a deleted row takes the
      // deleted line's break.
      w.Store.Delete(1500);
      doc.Lines.erase(doc.Lines.begin() + 1500);
      doc.Breaks.erase(doc.Breaks.begin() + 1499);
      ASSERT_TRUE(w.Store.SaveToFile(dst, nullptr));
      const std::string saved = ReadBytes(dst), want = Reference(doc.Text(), enc.Enc);
      EXPECT_TRUE(saved == want) << "after edits: the saved bytes differ from byte "
                                 << std::mismatch(saved.begin(), saved.end(), want.begin(), want.end()).first - saved.begin();
    }
  }
}

// Rows that continue a line (a long line cut by the forced wrap) are joined without a break,
// also where a whole loaded block holds nothing but continuation rows.
TEST(LineStoreSaveBytes, ContinuationRowsOfWholeBlocksAreJoinedIntoTheirLine) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 12; ++i) {
    if (i) bytes += "\r\n";
    bytes += std::string(static_cast<size_t>(i % 3 == 0 ? 9000 : 17), static_cast<char>('a' + i));
    if (i % 4 == 1) bytes += "\xE9t\xE9";
  }
  WriteBytes(dir.File(L"w.txt"), bytes);
  for (uint32_t cp : {uint32_t(1252), uint32_t(1200)}) {
    SCOPED_TRACE(cp);
    TStoreWithHost w;
    w.Host.ForcewrapLength = 40;
    w.Store.SetCodePage(1252);
    w.Store.LoadFromFile(dir.File(L"w.txt"), true, nullptr);
    ASSERT_GT(w.Store.GetCount(), 600);
    w.Store.SetCodePage(cp);
    ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"x.txt"), nullptr));
    std::wstring text(bytes.size(), L' ');
    for (size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<unsigned char>(bytes[i]) == 0xE9 ? L'\u00e9' : bytes[i];
    EXPECT_TRUE(ReadBytes(dir.File(L"x.txt")) == (cp == 1252 ? bytes : Reference(text, TEnc::Utf16LE).substr(2)))
        << "the saved bytes differ";
  }
}

// A loaded document whose save fails part-way, behind the encoding, leaves the original file
// byte for byte, and no temporary file.
TEST(LineStoreSaveBytes, AFailingWriteOfALoadedDocumentLeavesTheOriginal) {
  class TFailingStore : public TQvMemoStrings {
   public:
    using TQvMemoStrings::TQvMemoStrings;

   protected:
    std::unique_ptr<TStream> OpenSaveStream(const std::wstring& TempName) override {
      // Takes the first 5 MB, then refuses, as a full disk does.
      class TFull : public TFileStream {
       public:
        using TFileStream::TFileStream;
        int64_t Write(const void* Buffer, int64_t Count) override {
          const int64_t n = std::min<int64_t>(Count, std::max<int64_t>((int64_t(5) << 20) - FWritten, 0));
          FWritten += n;
          return n ? TFileStream::Write(Buffer, n) : 0;
        }

       private:
        int64_t FWritten = 0;
      };
      return std::make_unique<TFull>(TempName, fmCreate);
    }
  };
  TempDir dir;
  std::string bytes;
  for (int i = 0; bytes.size() < (size_t(16) << 20); ++i) bytes += "row " + std::to_string(i) + " caf\xC3\xA9\r\n";
  const std::wstring path = dir.File(L"doc.txt");
  WriteBytes(path, bytes);
  TStringsTestHost host;
  TFailingStore store(&host);
  host.Lines = &store;
  host.ForcewrapLength = 1 << 30;
  store.SetCodePage(65001);
  store.LoadFromFile(path, true, nullptr);
  store.Put(5, L"changed");
  EXPECT_FALSE(store.SaveToFile(path));
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_TRUE(ReadBytes(path) == bytes) << "the original is not what it was";
  EXPECT_EQ(FindFiles(dir.Path() + L"\\*", faAnyFile).size(), 1u) << "no temporary file is left behind";
}
