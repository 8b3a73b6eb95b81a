// A large load has a helper thread touch the pool's next chunks beside the parser. The rows
// must be the same whichever memory they landed in; the helper never prepares more than the
// load expects nor more than a few chunks ahead; and however the load ends (done, failed,
// given up by its progress handler) the helper is gone and every chunk it prepared is either
// the store's or given back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "QvMemoStringsTestHost.h"
#include "RowBlocksModel.h"
#include "memo/store/RowBlocks.h"
#include "memo/store/RowBlocksAhead.h"
#include "memo/store/RowBlocksAppend.h"
#include "platform/Exception.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"
// After windows.h.
#include <tlhelp32.h>

namespace {

constexpr size_t kChunk = TBlockMemory::kChunkSize;

// Waits, with a generous limit, until Ready() holds; whether it does.
template <typename FReady>
bool WaitUntil(FReady Ready) {
  for (int i = 0; i < 20000 && !Ready(); ++i) Sleep(1);
  return Ready();
}

int ThreadsOfThisProcess() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return -1;
  int n = 0;
  THREADENTRY32 e{};
  e.dwSize = sizeof(e);
  for (BOOL ok = Thread32First(snap, &e); ok; ok = Thread32Next(snap, &e))
    if (e.th32OwnerProcessID == GetCurrentProcessId()) ++n;
  CloseHandle(snap);
  return n;
}

// Row K of the test texts: ASCII, Latin-1 or CJK, of assorted lengths.
std::wstring RowText(unsigned K) {
  std::wstring s = L"row " + std::to_wstring(K) + L" ";
  const wchar_t extra = K % 5 == 0 ? L'\u00e9' : K % 7 == 0 ? L'\u4e2d' : L'x';
  s.append(K % 97, extra);
  return s;
}

// About Bytes of UTF-8 text made of those rows, CR LF after each.
std::string Utf8Text(size_t Bytes, unsigned& Rows) {
  std::string out;
  for (Rows = 0; out.size() < Bytes; ++Rows) out += UTF8Encode(RowText(Rows)) + "\r\n";
  return out;
}

// Bytes in memory whose reads fail once Limit bytes have been read.
class TBrokenStream : public TMemoryStream {
 public:
  TBrokenStream(const std::string& Bytes, int64_t Limit) : FLimit(Limit) {
    WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    Seek(0, soBeginning);
  }
  int64_t Read(void* Buffer, int64_t Count) override {
    if (GetPosition() + Count > FLimit) throw EReadError(L"Stream read error");
    return TMemoryStream::Read(Buffer, Count);
  }

 private:
  int64_t FLimit;
};

}  // namespace

TEST(RowBlocksAhead, RowsInPreparedChunksReadBackAndStoppingGivesBackTheRest) {
  TRowBlocks rows;
  std::vector<rowmodel::TModelRow> model;
  {
    TFillAhead ahead(rows.Memory(), 64 * kChunk);
    ASSERT_TRUE(ahead.Running());
    // The helper fills its queue first, so that the pool's very first chunk is a prepared one.
    ASSERT_TRUE(WaitUntil([] { return TFillAhead::HeldBytes() == TFillAhead::kAhead * kChunk; }));
    for (unsigned k = 0; rows.Memory().HeldBytes() < 6 * kChunk; ++k) {
      model.push_back({RowText(k), TRowBlocks::kCR | TRowBlocks::kLF});
      rows.AppendChars(TRowChars{model.back().Text.data(), model.back().Text.size(), false},
                       model.back().Slot);
    }
    EXPECT_GE(ahead.Taken(), 1u);
    ahead.Stop();
    EXPECT_FALSE(ahead.Running());
    EXPECT_EQ(TFillAhead::HeldBytes(), 0u);
    EXPECT_LE(ahead.Taken(), ahead.Made());
    ahead.Stop();  // a second time: nothing
  }
  rowmodel::ExpectRows(rows, model);
  // Edits after the load work on those blocks as on any others.
  const std::wstring wide = L"\u4e2d\u6587 written later";
  rows.Insert(7, TRowChars{wide.data(), wide.size(), false}, 0);
  model.insert(model.begin() + 7, {wide, 0});
  rows.Delete(100, 50);
  model.erase(model.begin() + 100, model.begin() + 150);
  rowmodel::ExpectRows(rows, model);
  rows.Clear();
  EXPECT_EQ(rows.Memory().HeldBytes(), 0u);
}

TEST(RowBlocksAhead, HelperStaysWithinTheExpectedBytesAndAFewChunksAhead) {
  // A consumer that takes every chunk as soon as it is ready: the helper then goes on until the
  // bytes the load expects are prepared, never further.
  const size_t expected = TFillAhead::kLeast + kChunk / 4;
  const size_t allowed = (expected + kChunk / 2) / kChunk;
  TBlockMemory pool;
  TFillAhead ahead(pool, expected);
  ASSERT_TRUE(ahead.Running());
  size_t got = 0;
  auto takeAll = [&] {
    EXPECT_LE(TFillAhead::HeldBytes(), TFillAhead::kAhead * kChunk);
    while (void* chunk = ahead.Take()) {
      std::free(chunk);
      ++got;
    }
    return got >= allowed;
  };
  ASSERT_TRUE(WaitUntil(takeAll));
  ahead.Stop();
  EXPECT_EQ(ahead.Made(), allowed);
  EXPECT_EQ(got, allowed);
  EXPECT_EQ(TFillAhead::HeldBytes(), 0u);

  TFillAhead small(pool, TFillAhead::kLeast - 1);
  EXPECT_FALSE(small.Running()) << "a small load starts no thread";
}

TEST(RowBlocksAhead, ALoadEndingAnyWayLeavesNoHelperAndNoPreparedMemory) {
  unsigned rows = 0;
  const std::string text = Utf8Text(TFillAhead::kLeast + 4 * kChunk, rows);
  enum TEnd { eDone, eReadFails, eProgressGivesUp };
  struct TCase {
    const char* Name;
    TEnd End;
  } cases[] = {{"done", eDone}, {"read fails", eReadFails}, {"progress gives up", eProgressGivesUp}};
  // The first round lets the system start what it starts once in a process (a thread for the
  // snapshots, say); the second one counts.
  int threads = -1;
  for (int round = 0; round < 2; ++round) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      if (round == 1 && threads < 0) threads = ThreadsOfThisProcess();
      memotest::TStoreWithHost w;
      w.Store.SetCodePage(65001);
      TBrokenStream s(text, c.End == eReadFails ? static_cast<int64_t>(text.size() / 2) : INT64_MAX);
      int duringLoad = -1;
      w.Store.SetOnProgress([&](int64_t Position, int64_t) {
        if (Position <= static_cast<int64_t>(text.size() / 2) || duringLoad >= 0) return;
        duringLoad = ThreadsOfThisProcess();
        if (c.End == eProgressGivesUp) throw EAbort(L"Operation aborted");
      });
      bool threw = false;
      try {
        w.Store.LoadFromFile(L"large.txt", true, &s);
      } catch (const Exception&) {
        threw = true;
      }
      EXPECT_EQ(threw, c.End != eDone);
      if (round == 1) {
        if (c.End != eReadFails) {
          EXPECT_EQ(duringLoad, threads + 1) << "the helper runs while the load does";
        }
        EXPECT_EQ(ThreadsOfThisProcess(), threads);
      }
      EXPECT_EQ(TFillAhead::HeldBytes(), 0u);
      if (c.End == eDone) {
        ASSERT_EQ(w.Store.GetCount(), static_cast<int>(rows) + 1);
        for (unsigned k = 0; k < rows; k += 101) ASSERT_EQ(w.Store.Get(static_cast<int>(k)), RowText(k)) << k;
      }
    }
  }
}
