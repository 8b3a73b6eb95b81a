// What a save does beside writing the bytes: with the check on, it stops at the first character
// its code page cannot give back, names that character's logical line and leaves the file as it
// was; the write runs behind the encoding on a thread of its own, in blocks, reporting progress
// on the caller's thread while it waits for the disk; and a destination that fails part-way,
// behind the encoding, leaves the original whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QvMemoStringsTestHost.h"
#include "TestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

#include <psapi.h>

using namespace memotest;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

size_t FilesIn(const TempDir& dir) { return FindFiles(dir.Path() + L"\\*", faAnyFile).size(); }

// The process's committed memory now.
SIZE_T CommittedBytes() {
  PROCESS_MEMORY_COUNTERS pmc{};
  K32GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
  return pmc.PagefileUsage;
}

int64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A file stream that notes each write (its size, the thread, the process's memory then) and
// can be made slow, or fail once Limit bytes have been written.
class TWatchedStream : public TFileStream {
 public:
  struct TLog {
    std::vector<int64_t> Sizes;
    std::vector<DWORD> Threads;
    SIZE_T MostCommitted = 0;
    int SleepMs = 0;
    int64_t Limit = -1;
    int64_t Written = 0;
  };
  TWatchedStream(const std::wstring& Name, TLog& Log) : TFileStream(Name, fmCreate), FLog(Log) {}
  int64_t Write(const void* Buffer, int64_t Count) override {
    FLog.Sizes.push_back(Count);
    FLog.Threads.push_back(GetCurrentThreadId());
    FLog.MostCommitted = std::max(FLog.MostCommitted, CommittedBytes());
    if (FLog.SleepMs) Sleep(static_cast<DWORD>(FLog.SleepMs));
    const int64_t room = FLog.Limit < 0 ? Count : std::max<int64_t>(FLog.Limit - FLog.Written, 0);
    const int64_t n = TFileStream::Write(Buffer, std::min(Count, room));
    FLog.Written += n;
    return n;
  }

 private:
  TLog& FLog;
};

class TWatchedStore : public TQvMemoStrings {
 public:
  using TQvMemoStrings::TQvMemoStrings;
  TWatchedStream::TLog Log;

 protected:
  std::unique_ptr<TStream> OpenSaveStream(const std::wstring& TempName) override {
    return std::make_unique<TWatchedStream>(TempName, Log);
  }
};

struct TWatched {
  TStringsTestHost Host;
  TWatchedStore Store{&Host};
  TWatched() {
    Host.Lines = &Store;
    Host.ForcewrapLength = 1 << 30;
  }
};

}  // namespace

TEST(LineStoreSaveCheck, AWriteStopsAtTheFirstLineItsCodePageCannotHold) {
  // Rows are given as logical lines; "|" cuts a line into a row and its continuation rows.
  const std::wstring many = [] {
    std::wstring s;
    for (int i = 0; i < 8000; ++i) s += L"row " + std::to_wstring(i) + L" \u0416\r\n";
    return s;
  }();
  const struct {
    const char* Name;
    std::wstring Text;
    uint32_t Cp;
    bool Ascii;  // the OEM view: rows hold the file's bytes as characters
    int Line;
  } cases[] = {
      {"all held", L"plain\r\ncaf\u00e9", 1252, false, -1},
      {"a look-alike is a loss too", L"a\r\nb\r\n\u0101", 1252, false, 2},
      {"a pair outside the code page", L"\u65e5\u672c\r\n\U0001F600", 932, false, 1},
      {"double-byte text held", L"\u65e5\u672c", 932, false, -1},
      {"ASCII only", L"\u0416", 20127, false, 0},
      {"the line, not the row", L"a\r\nbb|c\u0416c\r\nd", 1252, false, 1},
      {"a pair cut by wrapping is held", L"x\xD83D|\xDE00y\r\nz", 54936, false, -1},
      {"a pair cut by wrapping is lost whole", L"a\r\nx\xD83D|\xDE00y", 1252, false, 1},
      {"after several groups", many + L"last caf\u00e9", 1251, false, 8000},
      {"OEM view: bytes held", L"\u00e9\u00ff\r\nabc", 437, true, -1},
      {"OEM view: a character above the bytes", L"a\r\nb|\u0416", 437, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    const std::wstring path = dir.File(L"doc.txt");
    WriteBytes(path, "original");
    TStoreWithHost w;
    w.Host.ForcewrapLength = 1 << 30;
    w.Host.IsASCII = c.Ascii;
    std::wstring text = c.Text;
    std::vector<int> cuts;  // rows that continue the line above
    for (size_t at; (at = text.find(L'|')) != std::wstring::npos;) {
      text.erase(at, 1);
      cuts.push_back(static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), L'\n')));
      // The continuation starts a row of its own.
      text.insert(at, L"\r\n");
      cuts.back() += 1;
    }
    w.Store.SetTextStr(text);
    for (size_t k = 0; k < cuts.size(); ++k) w.Store.GetLineAttribute(cuts[k])->SetWrapped(true);
    w.Store.SetCodePage(c.Cp);
    w.Store.SetCheckEncodable(true);
    const bool saved = w.Store.SaveToFile(path);
    EXPECT_EQ(w.Store.GetUnencodableLine(), c.Line);
    EXPECT_EQ(saved, c.Line < 0);
    EXPECT_TRUE(w.Host.Messages.empty()) << "the question is the caller's";
    if (c.Line >= 0) EXPECT_EQ(ReadBytes(path), "original");
    EXPECT_EQ(FilesIn(dir), 1u) << "no temporary file is left behind";

    // Without the check the same text is written, whatever is lost.
    w.Store.SetCheckEncodable(false);
    EXPECT_TRUE(w.Store.SaveToFile(path));
    EXPECT_EQ(w.Store.GetUnencodableLine(), -1);
    EXPECT_NE(ReadBytes(path), "original");
  }
}

// The write runs on a thread of its own in large blocks, the encoding on the caller's: a store
// of 24 MB is never gathered whole (the process grows by a few blocks at most while it is
// written), and while the disk is slow the caller hears of the progress, on its own thread.
TEST(LineStoreSaveCheck, AWriteGoesBehindTheEncodingInBlocksAndReportsProgress) {
  TempDir dir;
  const std::wstring path = dir.File(L"big.txt");
  TWatched w;
  const std::wstring row(16000, L'x');
  constexpr int kRows = 1500;  // 24 MB in one-byte rows, 48 MB as UTF-16
  for (int i = 0; i < kRows; ++i) w.Store.Add(row);
  w.Store.SetCodePage(1252);
  w.Store.Log.SleepMs = 40;
  std::vector<std::pair<int64_t, DWORD>> reports;
  w.Store.SetOnProgress([&](int64_t Row, int64_t Rows) {
    EXPECT_EQ(Rows, kRows);
    reports.emplace_back(Row, GetCurrentThreadId());
  });
  const SIZE_T before = CommittedBytes();
  ASSERT_TRUE(w.Store.SaveToFile(path));
  const TWatchedStream::TLog& log = w.Store.Log;

  EXPECT_EQ(FileSize(path), int64_t(kRows) * 16002 - 2);
  ASSERT_FALSE(log.Sizes.empty());
  EXPECT_LE(*std::max_element(log.Sizes.begin(), log.Sizes.end()), int64_t(4) << 20);
  EXPECT_GE(log.Sizes.size(), 6u);
  for (DWORD t : log.Threads) EXPECT_NE(t, GetCurrentThreadId()) << "the disk is written behind";
  EXPECT_LT(log.MostCommitted, before + (SIZE_T(20) << 20)) << "no copy of the whole text";

  ASSERT_FALSE(reports.empty()) << "a slow disk is waited for with progress";
  for (size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].second, GetCurrentThreadId());
    EXPECT_LE(reports[i].first, kRows);
    if (i > 0) EXPECT_GE(reports[i].first, reports[i - 1].first);
  }
}

// A destination that fails after some blocks is found out behind the encoding: the encoding
// stops, the message names the failure, and the original stays byte for byte.
TEST(LineStoreSaveCheck, ADestinationFailingBehindTheEncodingLeavesTheOriginal) {
  for (int64_t limit : {int64_t(0), int64_t(5) << 20}) {
    SCOPED_TRACE(limit);
    TempDir dir;
    const std::wstring path = dir.File(L"doc.txt");
    WriteBytes(path, "the original");
    TWatched w;
    const std::wstring row(16000, L'y');
    for (int i = 0; i < 600; ++i) w.Store.Add(row);
    w.Store.SetCodePage(65001);
    w.Store.Log.Limit = limit;
    EXPECT_FALSE(w.Store.SaveToFile(path));
    ASSERT_EQ(w.Host.Messages.size(), 1u);
    EXPECT_NE(w.Host.Messages[0].find(L"Stream write error"), std::wstring::npos);
    EXPECT_EQ(ReadBytes(path), "the original");
    EXPECT_EQ(FilesIn(dir), 1u);
    EXPECT_LE(w.Store.Log.Written, limit);
  }
}
