/*
 * Tests the detection of byte order marks and four INI classes that share the TCustomIniFile
 * interface. What holds for all four runs in a loop over ProfileClasses(), with a new temporary
 * folder for each class; the other tests pin down where the classes differ, such as how long a
 * value comes back whole and what the UTF-16 class does to a file on opening it. Writes reach the
 * file without an update call, so one object can read what another has just written. The last test
 * covers locking between threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "common/MemIni.h"
#include "common/QvUnicodeStrings.h"
#include "platform/Exception.h"
#include "platform/StringList.h"

namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

using testsupport::Utf16BE;
using testsupport::Utf16LE;

const std::string kMarkLE = "\xFF\xFE";

// Copies the list into a vector, so that one EXPECT_EQ compares count, order and text and prints
// both sides on failure.
std::vector<std::wstring> Items(const TStrings& list) {
  std::vector<std::wstring> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.Get(i));
  return out;
}

// The private-profile classes, made the same way for the tables below.
using Maker = std::function<std::unique_ptr<TCustomIniFile>(const std::wstring&)>;
struct NamedMaker {
  const char* name;
  Maker make;
};
const std::vector<NamedMaker>& ProfileClasses() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  // Each lambda's pointer converts to one of the base class, which lets the tests treat the
  // classes alike.
  static const std::vector<NamedMaker> makers = {
      {"TQvIniFile", [](const std::wstring& n) { return std::make_unique<TQvIniFile>(n); }},
      {"TIniFile", [](const std::wstring& n) { return std::make_unique<TIniFile>(n); }},
      {"TIniFileW", [](const std::wstring& n) { return std::make_unique<TIniFileW>(n); }},
      {"TIniFileUTF16", [](const std::wstring& n) { return std::make_unique<TIniFileUTF16>(n); }},
  };
  return makers;
}

}  // namespace

// The results are 0 for UTF-8, 1 for UTF-16 LE, 2 for UTF-16 BE and 3 for no mark. A recognised
// mark is skipped; otherwise the stream goes back to where it stood, even after half a mark such
// as EF BB.
TEST(DetectStreamBOM, MarksAndWhereTheStreamStands) {
  struct Case {
    std::string bytes;
    int result;
    int64_t position;  // after the call, the stream having started at 1
  };
  // The literals are split before "A" because A is a hex digit and would be taken into the escape
  // in front of it.
  const std::vector<Case> cases = {
      {"\xFF\xFE"
       "A",
       1, 3},
      {"\xFE\xFF", 2, 3},
      {"\xEF\xBB\xBF"
       "A",
       0, 4},
      {"\xEF\xBB", 3, 1},
      {"AB", 3, 1},
      {"\xFF", 3, 1},
      {"", 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    TMemoryStream stream;
    // The extra byte in front makes the call start at 1, which shows that the mark is sought at
    // the current position and not at the start of the stream. The UTF-8 mark thus ends at 1 + 3 =
    // 4.
    const std::string all = "x" + c.bytes;
    stream.WriteBuffer(all.data(), static_cast<int64_t>(all.size()));
    stream.SetPosition(1);
    EXPECT_EQ(DetectStreamBOM(stream), c.result);
    EXPECT_EQ(stream.GetPosition(), c.position);
  }
}

TEST(PrivateProfileIni, StringsTypedValuesAndSections) {
  for (const auto& cls : ProfileClasses()) {
    SCOPED_TRACE(cls.name);
    testsupport::TempDir dir;
    auto ini = cls.make(dir.File(L"p.ini"));
    ini->WriteString(L"S", L"zero", L"0");
    ini->WriteString(L"S", L"five", L"5");
    ini->WriteString(L"S", L"hex", L"0x1F");
    ini->WriteBool(L"S", L"on", true);
    ini->WriteBool(L"S", L"off", false);
    ini->WriteInteger(L"T", L"n", -7);
    // Each default is the opposite of the expected answer, so a result cannot come from the
    // default by accident. Any nonzero number counts as true, as "5" shows.
    EXPECT_FALSE(ini->ReadBool(L"S", L"zero", true));
    EXPECT_TRUE(ini->ReadBool(L"S", L"five", false));
    EXPECT_TRUE(ini->ReadBool(L"S", L"missing", true));
    EXPECT_FALSE(ini->ReadBool(L"S", L"missing", false));
    EXPECT_EQ(ini->ReadString(L"S", L"on", L""), L"1");
    EXPECT_EQ(ini->ReadString(L"S", L"off", L""), L"0");
    EXPECT_EQ(ini->ReadInteger(L"S", L"hex", 0), 31);
    EXPECT_EQ(ini->ReadInteger(L"T", L"n", 0), -7);
    EXPECT_EQ(ini->ReadString(L"S", L"missing", L"def"), L"def");

    TStringList list;
    ini->ReadSections(list);
    EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"S", L"T"}));
    // The list still holds the section names here; each of these calls must replace the content,
    // not add to it.
    ini->ReadSection(L"S", list);
    EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"zero", L"five", L"hex", L"on", L"off"}));
    ini->ReadSectionValues(L"T", list);
    EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"n=-7"}));
    // Key names are matched without regard to case.
    EXPECT_TRUE(ini->ValueExists(L"S", L"FIVE"));
    ini->DeleteKey(L"S", L"five");
    ini->DeleteKey(L"S", L"never-there");  // silent
    EXPECT_FALSE(ini->ValueExists(L"S", L"five"));
    ini->EraseSection(L"T");
    EXPECT_FALSE(ini->SectionExists(L"T"));
    EXPECT_TRUE(ini->SectionExists(L"S"));
  }
}

TEST(PrivateProfileIni, FailedWritesRaiseWithTheFileName) {
  for (const auto& cls : ProfileClasses()) {
    SCOPED_TRACE(cls.name);
    testsupport::TempDir dir;
    const std::wstring folder = dir.File(L"sub");
    const std::wstring name = folder + L"\\p.ini";
    CreateDirectoryW(folder.c_str(), nullptr);
    auto ini = cls.make(name);
    // The folder goes away under the object: nothing can be written there any more.
    DeleteFileW(name.c_str());
    // RemoveDirectoryW takes only an empty folder, and the UTF-16 class creates its file on
    // construction, hence the delete before it. If the folder stayed, the writes below would
    // succeed and the test would mean nothing.
    ASSERT_TRUE(RemoveDirectoryW(folder.c_str()));
    for (const auto& op : std::vector<std::function<void()>>{
             [&] { ini->WriteString(L"S", L"k", L"v"); },
             [&] { ini->WriteInteger(L"S", L"k", 1); },
             [&] { ini->WriteBool(L"S", L"k", true); },
             [&] { ini->EraseSection(L"S"); },
         }) {
      // Caught by hand, not with EXPECT_THROW, because the message has to name the file as well.
      try {
        op();
        ADD_FAILURE() << "no exception";
      } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), L"Unable to write to " + name);
      }
    }
    ini->DeleteKey(L"S", L"k");  // silent
    EXPECT_EQ(ini->ReadInteger(L"S", L"k", 3), 3);
  }
}

TEST(PrivateProfileIni, LargeValuesAreReadWholeWhereTheClassSaysSo) {
  // Numbered pieces ("v0,v1,v2,") make the text differ along its length, so a chunk that is
  // repeated or read from the wrong place is noticed. The last piece is cut to reach exactly
  // 40,000 characters.
  const std::wstring big = [] {
    std::wstring s;
    for (int i = 0; s.size() < 40000; ++i) s += L"v" + std::to_wstring(i) + L",";
    s.resize(40000);
    return s;
  }();
  testsupport::TempDir dir;
  const std::wstring ansi = dir.File(L"a.ini"), wide = dir.File(L"w.ini");
  TIniFileW w(ansi);
  w.WriteString(L"S", L"big", big);
  w.WriteString(L"S", L"empty", L"");
  TIniFileUTF16 u(wide);
  u.WriteString(L"S", L"big", big);
  TQvIniFile q(ansi);
  TIniFile plain(ansi);
  struct Case {
    const char* what;
    std::function<std::wstring()> read;
    size_t length;  // a prefix of the value
  };
  std::wstring value;
  // The limits 4095 and 2047 are one short of 4096 and 2048, as a fixed buffer with a terminating
  // null gives. Longer values are cut without an error, so callers that need them whole must use a
  // method listed with 40000.
  const std::vector<Case> cases = {
      {"TIniFileW::ReadString", [&] { return w.ReadString(L"S", L"big", L""); }, 40000},
      {"TIniFileW::ReadLargeString", [&] { return w.ReadLargeString(L"S", L"big", L""); }, 40000},
      {"TIniFileW::ReadLargeWideString",
       [&] { return w.ReadLargeWideString(L"S", L"big", L"", value) ? value : L"false"; }, 40000},
      {"TIniFileUTF16::ReadStringEx", [&] { return u.ReadStringEx(L"S", L"big", L""); }, 40000},
      {"TIniFileUTF16::ReadString", [&] { return u.ReadString(L"S", L"big", L""); }, 4095},
      {"TQvIniFile::ReadString", [&] { return q.ReadString(L"S", L"big", L""); }, 4095},
      {"TIniFile::ReadString", [&] { return plain.ReadString(L"S", L"big", L""); }, 2047},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring got = c.read();
    EXPECT_EQ(got.size(), c.length);
    // A plain comparison keeps a failure from printing two texts of 40,000 characters.
    EXPECT_TRUE(got == big.substr(0, c.length));
  }
  EXPECT_EQ(w.ReadLargeString(L"S", L"empty", L"d"), L"");
  // An empty value gives false and the default here, while ReadLargeString returns it as empty. A
  // missing key gives true, so the result does not tell whether the key exists.
  EXPECT_FALSE(w.ReadLargeWideString(L"S", L"empty", L"d", value));
  EXPECT_EQ(value, L"d");
  EXPECT_TRUE(w.ReadLargeWideString(L"S", L"missing", L"d", value));  // the default as the value
  EXPECT_EQ(value, L"d");
}

TEST(PrivateProfileIni, SectionValuesOfAnyLength) {
  testsupport::TempDir dir;
  const std::wstring name = dir.File(L"many.ini");
  std::wstring text = L"[S]\r\n";
  // Gives about 54,800 characters, more than a buffer of 32,767 could hold, so the section has to
  // be read with a buffer that grows or is large enough.
  for (int i = 0; i < 3000; ++i) text += L"key" + std::to_wstring(i) + L"=value" + std::to_wstring(i) + L"\r\n";
  WriteBytes(name, kMarkLE + Utf16LE(text));
  TIniFileW w(name);
  TStringList list;
  // Must be gone afterwards: the count below is exactly 3000.
  list.Add(L"stale");
  w.ReadSectionValues(L"S", list);
  ASSERT_EQ(list.GetCount(), 3000);
  EXPECT_EQ(list.Get(0), L"key0=value0");
  EXPECT_EQ(list.Get(2999), L"key2999=value2999");
  TIniFileUTF16 u(name);
  TElWideStringList wide;
  u.ReadSectionValues(L"S", wide);
  ASSERT_EQ(wide.GetCount(), 3000);
  EXPECT_EQ(wide.Get(2999), L"key2999=value2999");
  u.ReadSection(L"S", wide);  // names: a buffer of 16,384 characters holds about 2,000 of them
  // A lower bound, because the names are cut off without an error. With their terminators key0 to
  // key999 take 6,890 characters and each later name 8, so about 2,180 fit.
  EXPECT_GT(wide.GetCount(), 1000);
  EXPECT_EQ(wide.Get(0), L"key0");
}

TEST(IniFileUTF16, ConvertsEveryOtherFileToUtf16LE) {
  struct Case {
    const char* what;
    std::string input;  // "<missing>": no file
    std::string expected;
    std::wstring value;  // S.k read afterwards
  };
  const std::string utf16 = kMarkLE + Utf16LE(L"[S]\r\nk=\u00E9\r\n");
  const std::vector<Case> cases = {
      {"ANSI", "[S]\r\nk=\xE9\r\n", utf16, L"\u00E9"},
      {"ANSI, LF and no final break", "[S]\nk=\xE9", utf16, L"\u00E9"},
      {"UTF-8 with mark", "\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\r\n", utf16, L"\u00E9"},
      {"UTF-8 without mark", "[S]\r\nk=\xC3\xA9\r\n", utf16, L"\u00E9"},
      {"UTF-16 BE", "\xFE\xFF" + Utf16BE(L"[S]\r\nk=\u00E9\r\n"), utf16, L"\u00E9"},
      {"UTF-16 LE left alone", kMarkLE + Utf16LE(L"[S]\nk=\u0416"), kMarkLE + Utf16LE(L"[S]\nk=\u0416"), L"\u0416"},
      {"missing", "<missing>", kMarkLE, L""},
      {"empty", "", kMarkLE, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const std::wstring name = dir.File(L"_list.ver");
    if (c.input != "<missing>") WriteBytes(name, c.input);
    {
      TIniFileUTF16 ini(name);
      // Compared before any read or write, so the conversion must happen in the constructor.
      EXPECT_EQ(ReadBytes(name), c.expected);
      EXPECT_EQ(ini.ReadString(L"S", L"k", L""), c.value);
    }
    EXPECT_EQ(ReadBytes(name), c.expected);  // reading and flushing change nothing
  }
}

TEST(IniFileUTF16, WritesUnicodeThatAnAnsiFileCouldNotHold) {
  testsupport::TempDir dir;
  const std::wstring name = dir.File(L"u.ini");
  WriteBytes(name, "[Lang]\r\nName=English\r\n");
  {
    TIniFileUTF16 ini(name);
    ini.WriteWideString(L"Lang", L"Native", L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439");
    std::wstring value;
    EXPECT_TRUE(ini.ReadWideString(L"Lang", L"Native", L"", value));
    EXPECT_EQ(value, L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439");
    EXPECT_TRUE(ini.ReadWideString(L"Lang", L"Missing", L"d", value));  // always true
    EXPECT_EQ(value, L"d");
  }
  TIniFileUTF16 again(name);
  EXPECT_EQ(again.ReadString(L"Lang", L"Native", L""), L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439");
  EXPECT_EQ(ReadBytes(name).substr(0, 2), kMarkLE);
}

// The typed operations of the base go through the class's own reads and writes, so they wait
// for the lock like every other access. Held by this thread, the lock keeps the worker from
// finishing; the check cannot fail while the lock works.
TEST(IniFileUTF16, TypedAccessWaitsForTheLock) {
  // Makes the lock reachable from the test, which has to hold it from outside.
  struct Probe : TIniFileUTF16 {
    using TIniFileUTF16::TIniFileUTF16;
    TCriticalSection& Lock() { return GetLock(); }
  };
  testsupport::TempDir dir;
  Probe ini(dir.File(L"lock.ini"));
  TCustomIniFile& base = ini;
  // Atomic because this thread reads it while the worker runs. readBack can be a plain int, since
  // it is read only after join.
  std::atomic<int> steps{0};
  int readBack = 0;
  ini.Lock().Enter();
  std::thread worker([&] {
    base.WriteInteger(L"S", L"n", 42);
    ++steps;
    readBack = base.ReadInteger(L"S", L"n", 0);
    ++steps;
  });
  // Gives the worker time to reach the lock. On a slow machine it may not have started yet, and
  // the count is then 0 as well.
  Sleep(200);
  // Must not become an ASSERT: returning here would destroy a thread that has not been joined,
  // which ends the process.
  EXPECT_EQ(steps.load(), 0);
  // Has to come before join, or both threads would wait for each other.
  ini.Lock().Leave();
  worker.join();
  EXPECT_EQ(steps.load(), 2);
  EXPECT_EQ(readBack, 42);
}
