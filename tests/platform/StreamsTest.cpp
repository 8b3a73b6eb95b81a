/*
 * Checks the file, handle and memory streams against real files in a temporary folder and against
 * exact bytes. The file tests open streams in pairs to see which share modes get along, and
 * compare whole error messages, including the system's own text for the cause. Two rules run
 * through the tests: Read and Write report a short count, while ReadBuffer and WriteBuffer throw;
 * and shrinking a stream pulls its position back to the new end. Many steps depend on the position
 * the step before left, so their order matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "platform/Exception.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

// Goes through WriteBuffer, so a short write throws instead of passing unnoticed.
void WriteText(TStream& s, const std::string& text) { s.WriteBuffer(text.data(), static_cast<int64_t>(text.size())); }

// Reads from the current position to the end, not from the start; callers use this to check where
// a seek landed.
std::string ReadAll(TStream& s) {
  std::string out(static_cast<size_t>(s.GetSize() - s.GetPosition()), '\0');
  s.ReadBuffer(out.data(), static_cast<int64_t>(out.size()));
  return out;
}

TEST(Streams, FileShareModesAreTheSystemsShareFlags) {
  testsupport::TempDir dir;
  const std::wstring name = dir.File(L"shared.bin");
  {
    // The inner scope closes this stream before the cases run. A file made with plain fmCreate is
    // held exclusively, so an open one would make the first open of a case fail.
    TFileStream make(name, fmCreate);
    WriteText(make, "data");
  }
  struct {
    const char* what;
    // The order counts: the second open must fit what the first allows, and must itself allow the
    // access the first already has. That is why a reader that denies writers fails beside an open
    // writer.
    uint16_t first, second;
    bool secondOpens;
  } cases[] = {
      {"two readers denying writers", fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
      {"writer after a reader denying writers", fmOpenRead | fmShareDenyWrite, fmOpenWrite | fmShareDenyNone, false},
      {"exclusive second reader", fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareExclusive, false},
      {"compat means exclusive", fmOpenRead | fmShareDenyNone, fmOpenRead, false},
      {"deny none both ways", fmOpenRead | fmShareDenyNone, fmOpenReadWrite | fmShareDenyNone, true},
      {"exclusive first", fmOpenRead | fmShareExclusive, fmOpenRead | fmShareDenyNone, false},
      {"deny read lets a writer in", fmOpenRead | fmShareDenyRead, fmOpenWrite | fmShareDenyNone, true},
      {"deny read keeps a reader out", fmOpenRead | fmShareDenyRead, fmOpenRead | fmShareDenyNone, false},
      {"reader beside a writer", fmOpenWrite | fmShareDenyWrite, fmOpenRead | fmShareDenyNone, true},
      {"reader that denies the writer", fmOpenWrite | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, false},
      {"created file is exclusive", fmCreate, fmOpenRead | fmShareDenyNone, false},
      {"created file shared for reading", fmCreate | fmShareDenyWrite, fmOpenRead | fmShareDenyNone, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Stays open while the second is tried; both close at the end of the round, so the cases do
    // not disturb one another.
    TFileStream first(name, c.first);
    std::unique_ptr<TFileStream> second;
    try {
      second = std::make_unique<TFileStream>(name, c.second);
    } catch (const EFOpenError& e) {
      // A refusal must be a sharing violation; a failure for some other cause does not pass as the
      // expected one.
      EXPECT_EQ(e.Message(), L"Cannot open file \"" + name + L"\". " + SysErrorMessage(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(second != nullptr, c.secondOpens);
  }
}

TEST(Streams, OpenAndCreateFailuresNameTheFileAndTheCause) {
  testsupport::TempDir dir;
  struct {
    const char* what;
    std::wstring name;
    uint16_t mode;
    // The whole message, with the full path even where the name given was relative.
    std::wstring expected;
    bool create;
  } cases[] = {
      {"missing file", dir.File(L"missing.txt"), fmOpenRead,
       L"Cannot open file \"" + dir.File(L"missing.txt") + L"\". " + SysErrorMessage(ERROR_FILE_NOT_FOUND), false},
      {"missing folder", dir.File(L"no\\such.txt"), fmCreate,
       L"Cannot create file \"" + dir.File(L"no\\such.txt") + L"\". " + SysErrorMessage(ERROR_PATH_NOT_FOUND), true},
      {"relative names are shown in full", L"no-such-dir\\x.txt", fmOpenReadWrite,
       L"Cannot open file \"" + ExpandFileName(L"no-such-dir\\x.txt") + L"\". " + SysErrorMessage(ERROR_PATH_NOT_FOUND),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      TFileStream s(c.name, c.mode);
      ADD_FAILURE() << "opened";
    } catch (const EFCreateError& e) {
      EXPECT_TRUE(c.create);
      EXPECT_EQ(e.Message(), c.expected);
    } catch (const EFOpenError& e) {
      EXPECT_FALSE(c.create);
      EXPECT_EQ(e.Message(), c.expected);
    }
  }
  // Creating over a file somebody holds exclusively is a create error too.
  const std::wstring held = dir.File(L"held.txt");
  TFileStream holder(held, fmCreate);
  // The holder was made without a share mode, which shuts out the second create.
  EXPECT_THROW(TFileStream(held, fmCreate), EFCreateError);
}

TEST(Streams, FileStreamReadsWritesSeeksAndTruncates) {
  testsupport::TempDir dir;
  const std::wstring name = dir.File(L"f.bin");
  {
    TFileStream s(name, fmCreate);
    WriteText(s, "0123456789");
    EXPECT_EQ(s.GetSize(), 10);
    // Three back from the end of 10 bytes is 7, so the read that follows gets "789".
    EXPECT_EQ(s.Seek(-3, soEnd), 7);
    EXPECT_EQ(ReadAll(s), "789");
    s.SetPosition(8);
    // Cuts the file below the position, which moves from 8 to 4.
    s.SetSize(4);
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(s.GetPosition(), 4) << "the position does not stay beyond the end";
    char c;
    // At the end Read just returns 0; ReadBuffer, asked for the same byte, throws.
    EXPECT_EQ(s.Read(&c, 1), 0);
    try {
      s.ReadBuffer(&c, 1);
      ADD_FAILURE();
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), L"Stream read error");
    }
  }
  TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(ReadAll(reader), "0123");
  // Writing to a stream opened for reading is not an error for Write, which reports 0 bytes;
  // WriteBuffer turns that into an exception.
  EXPECT_EQ(reader.Write("x", 1), 0);
  try {
    reader.WriteBuffer("x", 1);
    ADD_FAILURE();
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), L"Stream write error");
  }
}

TEST(Streams, HandleStreamLeavesTheHandleOpen) {
  testsupport::TempDir dir;
  HANDLE h = CreateFileW(dir.File(L"h.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  {
    // The scope destroys the wrapper while h stays in use. The raw write then goes on after "abc",
    // which gives the size of 4.
    THandleStream s(h);
    WriteText(s, "abc");
  }
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "d", 1, &written, nullptr));
  LARGE_INTEGER size;
  GetFileSizeEx(h, &size);
  EXPECT_EQ(size.QuadPart, 4);
  CloseHandle(h);
}

TEST(Streams, MemoryStream) {
  TMemoryStream m;
  WriteText(m, "abc");
  // Seeking past the end is allowed and adds nothing by itself; the next write fills bytes 3 and 4
  // with zeros and makes the size 6.
  EXPECT_EQ(m.Seek(5, soBeginning), 5);
  WriteText(m, "z");
  EXPECT_EQ(m.GetBytes(), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 'z'})) << "the gap reads as zeros";
  EXPECT_EQ(m.Seek(-2, soCurrent), 4);
  char buf[8] = {};
  // From position 4 only the second zero and the "z" are left, so 2 of the 8 bytes asked for come
  // back and the position is 6.
  EXPECT_EQ(m.Read(buf, 8), 2) << "a read stops at the end";
  EXPECT_EQ(m.Seek(-1, soBeginning), -1);
  EXPECT_EQ(m.GetPosition(), 6) << "a seek before the start changes nothing";
  m.SetPosition(10);
  EXPECT_EQ(m.Read(buf, 1), 0);
  EXPECT_EQ(m.GetSize(), 6);
  // The position was 10, beyond even the old end, and comes down to 2 with the new size.
  m.SetSize(2);
  EXPECT_EQ(m.GetPosition(), 2);
  EXPECT_EQ(static_cast<const char*>(m.GetMemory())[1], 'b');

  // CopyFrom with 0 copies the whole source from its start.
  TBytesStream source({'1', '2', '3'});
  source.SetPosition(2);
  m.SetPosition(m.GetSize());
  // The source stood at 2, yet all three bytes are copied. With a count other than 0, as below,
  // copying starts at the source's position: from 1, two bytes give "23".
  EXPECT_EQ(m.CopyFrom(source, 0), 3);
  source.SetPosition(1);
  EXPECT_EQ(m.CopyFrom(source, 2), 2);
  EXPECT_EQ(m.GetBytes(), (std::vector<uint8_t>{'a', 'b', '1', '2', '3', '2', '3'}));
  source.SetPosition(2);
  // One byte is left after position 2, so asking for five throws rather than copying less.
  EXPECT_THROW(m.CopyFrom(source, 5), EReadError);

  testsupport::TempDir dir;
  m.SetPosition(3);
  m.SaveToFile(dir.File(L"m.bin"));  // the whole content, whatever the position
  TMemoryStream loaded;
  // Longer than what was saved, so leftovers would show if loading wrote over the old bytes
  // without replacing the whole content.
  WriteText(loaded, "old content");
  loaded.LoadFromFile(dir.File(L"m.bin"));
  EXPECT_EQ(loaded.GetBytes(), m.GetBytes());
  EXPECT_EQ(loaded.GetPosition(), 0);
  loaded.Clear();
  EXPECT_EQ(loaded.GetSize(), 0);
  EXPECT_EQ(loaded.GetPosition(), 0);
  EXPECT_THROW(loaded.LoadFromFile(dir.File(L"none.bin")), EFOpenError);
}

}  // namespace
