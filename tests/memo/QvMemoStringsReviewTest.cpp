// Faults found on review of the line store: text that survives a conversion into a code page
// nothing can convert into, stateful encodings read in several blocks, mixed line breaks of
// every majority, and long or wrapped lines that cross block ends on their way back to disk.
#include <gtest/gtest.h>

#include <random>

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


TEST(LineStoreReview, ConvertingRowsIntoAnUnusableCodePageKeepsTheText) {
  const std::vector<std::wstring> rows = {L"caf\u00e9", L"", L"plain"};
  struct Case {
    const char* Name;
    std::function<void(TQvMemoStrings&)> Convert;
  };
  const Case cases[] = {
      {"LineConvertAnsiToAnsi", [](TQvMemoStrings& s) { s.LineConvertAnsiToAnsi(0, 12345); }},
      {"ConvertAnsiLinesToAnsi", [](TQvMemoStrings& s) { s.ConvertAnsiLinesToAnsi(12345); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TStoreWithHost w;
    w.Store.SetCodePage(1252);
    for (const std::wstring& r : rows) w.Store.Add(r);
    c.Convert(w.Store);
    EXPECT_EQ(Rows(w.Store), rows);
  }
}

TEST(LineStoreReview, MixedBreaksOfEveryMajorityRoundTrip) {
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

TEST(LineStoreReview, LongAndWrappedLinesAcrossBlockEndsSaveAsTheyWere) {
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

TEST(LineStoreReview, StatefulEncodingsReadInBlocksKeepTheirCharacters) {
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

TEST(LineStoreReview, AppendedTailKeepsTheBreaksOfTheRowsBeforeIt) {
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
    WriteBytes(path, c.First);
    TStoreWithHost w;
    w.Store.SetCodePage(1252);
    w.Store.LoadFromFile(path, true, nullptr);
    WriteBytes(path, c.First + c.Tail);
    w.Store.SetMonitorLogFile(true);
    w.Store.AppendTail();
    EXPECT_EQ(w.Store.GetSysTextType(), c.Type);
    ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"saved.txt"), nullptr));
    EXPECT_EQ(ReadBytes(dir.File(L"saved.txt")), c.First + c.Tail);
  }
}

TEST(LineStoreReview, UnicodeSeparatorsInAFileStayCharactersOfTheirRow) {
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
    WriteBytes(dir.File(L"u.js"), c.Bytes);
    TStoreWithHost w;
    w.Store.SetCodePage(c.CodePage);
    w.Store.LoadFromFile(dir.File(L"u.js"), true, nullptr);
    EXPECT_EQ(Rows(w.Store), (std::vector<std::wstring>{L"var s = \"a\u2028b\u2029c\";", L"next"}));
    ASSERT_TRUE(w.Store.SaveToFile(dir.File(L"v.js"), nullptr));
    EXPECT_TRUE(ReadBytes(dir.File(L"v.js")) == c.Bytes) << "the saved bytes differ";
  }
}
