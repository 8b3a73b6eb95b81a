/*
 * Tests the INI classes that load a whole file into memory, answer reads from there and write it
 * back only on UpdateFile. Most tests put exact bytes on disk, open them with TMemIniFileW, read
 * or change values, and then compare the file byte for byte. Together they fix three things: how
 * lines, repeated keys and repeated headers are understood, which encoding a file is read and
 * written in, and what remains when loading or saving fails. TQvMemIniFile joins in where it must
 * behave the same.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "common/MemIni.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/StringList.h"

namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

using testsupport::Utf16BE;
using testsupport::Utf16LE;

// Adds no mark; cases that want one put kMark8 in front.
std::string Utf8(const std::wstring& text) { return UTF8Encode(text); }

const std::string kMarkLE = "\xFF\xFE", kMarkBE = "\xFE\xFF", kMark8 = "\xEF\xBB\xBF";

std::vector<std::wstring> Items(const TStrings& list) {
  std::vector<std::wstring> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.Get(i));
  return out;
}

// Taken before and after a failed save, so that a temporary file left behind shows up as an extra
// entry.
std::vector<std::wstring> FolderEntries(const std::wstring& dir) {
  std::vector<std::wstring> out;
  for (const auto& rec : FindFiles(dir + L"\\*")) out.push_back(rec.Name);
  return out;
}

}  // namespace

// The settings file as the program keeps it: UTF-16 with its mark.
class MemIniFileW : public ::testing::Test {
 protected:
  // Replaces the file and then opens it, so the returned object has loaded exactly this text.
  // Nothing later in the file on disk affects it until a reload.
  std::unique_ptr<TMemIniFileW> Load(const std::wstring& text) {
    WriteBytes(FName, kMarkLE + Utf16LE(text));
    return std::make_unique<TMemIniFileW>(FName, TEncoding::Unicode());
  }
  // Must stay declared before FName, whose initialiser calls File on it.
  testsupport::TempDir FDir;
  std::wstring FName = FDir.File(L"Fenwix.ini");
};

TEST_F(MemIniFileW, ReadsExactly) {
  // The lines end in CR LF, LF alone and CR alone, and all three count as a break.
  const std::wstring text =
      L"k=0\r\n"  // before any header: dropped
      L"[S]\r\n"
      L"empty=\r\n"
      L"Flag\r\n"
      L"  key  =  value  \r\n"
      L"\tTab\t=\tv\t\r\n"
      L"a=b=c\r\n"
      L"dup=first\r\n"
      L"dup=second\r\n"
      L";comment=1\r\n"
      L"quoted=\"q\"\r\n"
      L"[ \u00C9t\u00E9 ]\n"
      L"\u00E9l\u00E8ve=1\r"
      L"[Editor]\r\n"
      L"a=1\r\n"
      L"[Other]\r\n"
      L"[EDITOR]\r\n"
      L"b=2\r\n";
  auto ini = Load(text);
  struct Case {
    std::wstring section, key;
    std::wstring readString;  // with the default "def"
    bool wide;                // ReadWideString's result
    bool exists;              // ValueExists
  };
  // An empty value and a line without "=" both read as the default although ValueExists finds
  // them. A line is split at its first "=", so "a=b=c" gives "b=c". Blanks around names and values
  // go, quotes stay, and comment lines are not keys.
  const std::vector<Case> cases = {
      {L"S", L"empty", L"def", false, true},
      {L"S", L"Flag", L"def", false, true},
      {L"S", L"key", L"value", true, true},
      {L"S", L"TAB", L"v", true, true},
      {L"S", L"a", L"b=c", true, true},
      {L"S", L"dup", L"first", true, true},
      {L"S", L";comment", L"def", false, false},
      {L"S", L"quoted", L"\"q\"", true, true},
      {L"S", L"k", L"def", false, false},
      {L"\u00E9T\u00C9", L"\u00C9L\u00C8VE", L"1", true, true},  // locale case beyond A..Z
      {L"editor", L"a", L"1", true, true},
      {L"Editor", L"b", L"2", true, true},  // under the repeated header
      {L"Missing", L"a", L"def", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(c.section) << " " << testing::PrintToString(c.key));
    EXPECT_EQ(ini->ReadString(c.section, c.key, L"def"), c.readString);
    // The output must be set even when the result is false, so "junk" may never survive the call.
    std::wstring value = L"junk";
    EXPECT_EQ(ini->ReadWideString(c.section, c.key, L"def", value), c.wide);
    EXPECT_EQ(value, c.readString);
    EXPECT_EQ(ini->ValueExists(c.section, c.key), c.exists);
  }
  TStringList list;
  ini->ReadSections(list);
  EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"S", L"\u00C9t\u00E9", L"Editor", L"Other"}));
  ini->ReadSection(L"s", list);
  // Names are listed once per line, so "dup" appears twice although reads see only its first
  // value.
  EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"empty", L"Flag", L"key", L"Tab", L"a", L"dup", L"dup", L"quoted"}));
  ini->ReadSectionValues(L"EDITOR", list);
  EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"a=1", L"b=2"}));
  EXPECT_TRUE(ini->SectionExists(L"other"));  // a section without lines exists
  EXPECT_FALSE(ini->GetModified());
}

TEST_F(MemIniFileW, ReadWideStringHintRemovesAmpersands) {
  auto ini = Load(L"[Menu]\r\nopen=&Open && Save\r\nplain=Plain\r\nempty=\r\n");
  struct Case {
    std::wstring key, def, expected;
    bool result;
  };
  // Every ampersand goes, also both of a pair, which is why "Open  Save" has two spaces. The
  // default is stripped in the same way, and false tells the caller that it was used.
  const std::vector<Case> cases = {
      {L"open", L"x", L"Open  Save", true},
      {L"plain", L"x", L"Plain", true},
      {L"empty", L"&Cancel", L"Cancel", false},
      {L"missing", L"a&&b&", L"ab", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.key));
    std::wstring value;
    EXPECT_EQ(ini->ReadWideStringHint(L"Menu", c.key, c.def, value), c.result);
    EXPECT_EQ(value, c.expected);
  }
}

TEST_F(MemIniFileW, WritesKeepEveryLineTheUserHad) {
  auto ini = Load(L"[S]\r\nKey=1\r\nbare\r\ndup=1\r\ndup=2\r\n[T]\r\nt=1\r\n");
  ini->WriteString(L"s", L"KEY", L"one");  // the key keeps its spelling from the file
  // Changes the first "dup" line only, the one that reads return; the second is kept as it was.
  ini->WriteWideString(L"S", L"dup", L"first");
  ini->WriteString(L"S", L"new", L"n");  // appended to its section, before [T]
  ini->WriteString(L"U", L"u", L"\u0416");  // a new section at the end
  EXPECT_TRUE(ini->GetModified());
  ini->UpdateFile();
  EXPECT_FALSE(ini->GetModified());
  // Each section is written with a blank line after it, the last one too, whether or not the file
  // had any.
  EXPECT_EQ(ReadBytes(FName), kMarkLE + Utf16LE(L"[S]\r\nKey=one\r\nbare\r\ndup=first\r\ndup=2\r\nnew=n\r\n\r\n"
                                                L"[T]\r\nt=1\r\n\r\n[U]\r\nu=\u0416\r\n\r\n"));
  ini->DeleteKey(L"S", L"dup");  // the first line of the key
  ini->EraseSection(L"t");
  // With its first line deleted, the key's second line now answers. These last changes are checked
  // in memory only and never saved.
  EXPECT_EQ(ini->ReadString(L"S", L"dup", L""), L"2");
  EXPECT_FALSE(ini->SectionExists(L"T"));
  EXPECT_EQ(ini->ReadString(L"U", L"u", L""), L"\u0416");
}

TEST_F(MemIniFileW, RepeatedHeadersAreOneSectionOnDisk) {
  auto ini = Load(L"[Editor]\r\na=1\r\n[Other]\r\no=1\r\n[EDITOR]\r\nb=2\r\n[ editor ]\r\nc=3\r\n");
  // Saves although no value was changed: the file is rewritten even so, and that is how the merged
  // sections become visible. Lines from the later headers follow those of the first, in file
  // order.
  ini->UpdateFile();
  EXPECT_EQ(ReadBytes(FName),
            kMarkLE + Utf16LE(L"[Editor]\r\na=1\r\nb=2\r\nc=3\r\n\r\n[Other]\r\no=1\r\n\r\n"));
}

// What UpdateFile writes, byte for byte, for the encodings a file may come in.
TEST(MemIniFileEncoding, UpdateFileWritesTheFileInItsOwnEncoding) {
  const std::wstring body = L"[S]\r\nk=\u00E9\r\n";
  // The body with the new key at the end of its section and the closing blank line; the cases
  // differ only in how this text is encoded.
  const std::wstring written = L"[S]\r\nk=\u00E9\r\nw=1\r\n\r\n";
  struct Case {
    const char* what;
    std::string input;  // "<missing>": no file
    // A null pointer means that the caller asks for no encoding.
    const TEncoding* requested;
    std::wstring readBack;  // S.k as read
    std::wstring newValue;  // written to S.w
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"UTF-16 LE with mark", kMarkLE + Utf16LE(body), TEncoding::Unicode(), L"\u00E9", L"1",
       kMarkLE + Utf16LE(written)},
      {"UTF-8 with mark, UTF-16 asked", kMark8 + Utf8(body), TEncoding::Unicode(), L"\u00E9", L"1",
       kMark8 + Utf8(written)},
      {"UTF-16 BE with mark, UTF-8 asked", kMarkBE + Utf16BE(body), TEncoding::UTF8(), L"\u00E9", L"1",
       kMarkBE + Utf16BE(written)},
      {"UTF-16 LE with mark, nothing asked", kMarkLE + Utf16LE(body), nullptr, L"\u00E9", L"1",
       kMarkLE + Utf16LE(written)},
      {"UTF-8 without mark, UTF-16 asked", Utf8(body), TEncoding::Unicode(), L"\u00E9", L"1",
       kMarkLE + Utf16LE(written)},
      {"UTF-8 without mark, UTF-8 asked", Utf8(body), TEncoding::UTF8(), L"\u00E9", L"1", kMark8 + Utf8(written)},
      {"ANSI without mark, UTF-8 asked", "[S]\r\nk=\xE9\r\n", TEncoding::UTF8(), L"\u00E9", L"1",
       kMark8 + Utf8(written)},
      {"ANSI, nothing asked", "[S]\r\nk=\xE9\r\n", nullptr, L"\u00E9", L"1", "[S]\r\nk=\xE9\r\nw=1\r\n\r\n"},
      {"UTF-8 without mark, nothing asked", Utf8(body), nullptr, L"\u00E9", L"1", kMark8 + Utf8(written)},
      {"ANSI gaining a character beyond it", "[S]\r\nk=\xE9\r\n", nullptr, L"\u00E9", L"\u0416",
       kMark8 + Utf8(L"[S]\r\nk=\u00E9\r\nw=\u0416\r\n\r\n")},
      {"missing, UTF-16 asked", "<missing>", TEncoding::Unicode(), L"", L"1", kMarkLE + Utf16LE(L"[S]\r\nw=1\r\n\r\n")},
      {"missing, nothing asked", "<missing>", nullptr, L"", L"1", "[S]\r\nw=1\r\n\r\n"},
      {"empty file, UTF-16 asked", "", TEncoding::Unicode(), L"", L"1", kMarkLE + Utf16LE(L"[S]\r\nw=1\r\n\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const std::wstring name = dir.File(L"x.ini");
    if (c.input != "<missing>") WriteBytes(name, c.input);
    TMemIniFileW ini(name, c.requested);
    EXPECT_EQ(ini.ReadString(L"S", L"k", L""), c.readBack);
    ini.WriteString(L"S", L"w", c.newValue);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(name), c.expected);
    // What was written reads back the same.
    TMemIniFileW again(name, c.requested);
    // Read through a second object while the first still exists, so the value must come from the
    // disk.
    EXPECT_EQ(again.ReadString(L"S", L"w", L""), c.newValue);
  }
}

// Text that was garbled once ("\u00E2\u20AC\u2122", a quote mark decoded in the wrong code page) is
// made of ANSI characters whose bytes form valid UTF-8. Written as plain ANSI it would read back as
// the quote mark, so such a file is written as UTF-8 with its mark; every reader gets it back.
TEST(MemIniFileEncoding, AnsiTextWhoseBytesPassAsUtf8ReadsBackAsWritten) {
  const std::wstring garbled = L"\u00E2\u20AC\u2122";
  const TEncoding* requests[] = {nullptr, TEncoding::ANSI()};
  for (const TEncoding* requested : requests) {
    SCOPED_TRACE(requested ? "ANSI asked" : "nothing asked");
    testsupport::TempDir dir;
    const std::wstring name = dir.File(L"x.ini");
    WriteBytes(name, "[S]\r\nk=plain\r\n");
    TMemIniFileW ini(name, requested);
    ini.WriteString(L"S", L"k", garbled);
    ini.WriteString(L"Caf\u00C3\u00A9 " + garbled, L"name", L"x");
    ini.UpdateFile();

    TMemIniFileW again(name, requested);
    EXPECT_EQ(again.ReadString(L"S", L"k", L""), garbled);
    TStringList sections;
    again.ReadSections(sections);
    EXPECT_EQ(Items(sections), (std::vector<std::wstring>{L"S", L"Caf\u00C3\u00A9 " + garbled}));
    // This class is given no encoding at all, so it has only the file itself to go by.
    TQvMemIniFile other(name);
    EXPECT_EQ(other.ReadString(L"S", L"k", L""), garbled);
  }
}

// A failed UpdateFile leaves the old file whole, leaves nothing behind, and keeps the changes so
// that the owner can try again.
TEST(MemIniFileUpdate, FailureLeavesTheOldFileWhole) {
  // prepare sets up the obstacle and returns the file name; repair removes the obstacle, so that
  // the same object can save after all.
  struct Case {
    const char* what;
    std::function<std::wstring(const testsupport::TempDir&)> prepare;  // gives the target's name
    std::function<void(const std::wstring&)> repair;
  };
  const std::string old = kMarkLE + Utf16LE(L"[S]\r\nk=old\r\n\r\n");
  // The three obstacles differ in kind: a file that may not be replaced, a name taken by a folder,
  // and a path whose folder does not exist.
  const std::vector<Case> cases = {
      {"read-only file",
       [&](const testsupport::TempDir& d) {
         WriteBytes(d.File(L"a.ini"), old);
         SetFileAttributesW(d.File(L"a.ini").c_str(), FILE_ATTRIBUTE_READONLY);
         return d.File(L"a.ini");
       },
       [](const std::wstring& n) { SetFileAttributesW(n.c_str(), FILE_ATTRIBUTE_NORMAL); }},
      {"a folder in the way",
       [](const testsupport::TempDir& d) {
         CreateDirectoryW(d.File(L"a.ini").c_str(), nullptr);
         return d.File(L"a.ini");
       },
       [](const std::wstring& n) { RemoveDirectoryW(n.c_str()); }},
      {"missing folder", [](const testsupport::TempDir& d) { return d.File(L"none\\a.ini"); },
       [](const std::wstring& n) { CreateDirectoryW(ExtractFileDir(n).c_str(), nullptr); }},
  };
  for (const auto& c : cases) {
    for (bool qv : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (qv ? " (TQvMemIniFile)" : " (TMemIniFileW)"));
      testsupport::TempDir dir;
      const std::wstring name = c.prepare(dir);
      // In two of the cases there is no file under this name; what counts is that the result is
      // the same after the failed save.
      const std::string before = ReadBytes(name);
      const auto entriesBefore = FolderEntries(dir.Path());
      std::unique_ptr<TCustomIniFile> ini;
      // No encoding is passed here, yet the final check expects UTF-16 LE with a mark from both
      // classes, also where no file existed before.
      if (qv)
        ini = std::make_unique<TQvMemIniFile>(name);
      else
        ini = std::make_unique<TMemIniFileW>(name, TEncoding::Unicode());
      ini->WriteString(L"S", L"k", L"new");
      try {
        ini->UpdateFile();
        ADD_FAILURE() << "UpdateFile succeeded";
      } catch (const EFCreateError& e) {
        // Looks for the text inside the message, which leaves room for more around it.
        EXPECT_NE(e.Message().find(L"Cannot create file \"" + name + L"\""), std::wstring::npos)
            << testing::PrintToString(e.Message());
      }
      EXPECT_EQ(ReadBytes(name), before);
      EXPECT_EQ(FolderEntries(dir.Path()), entriesBefore);
      if (!qv) {
        // The cast is valid only because qv is false here, which means that the object was made as
        // a TMemIniFileW.
        EXPECT_TRUE(static_cast<TMemIniFileW&>(*ini).GetModified());
      }
      c.repair(name);
      // Nothing is written to the object again, so "new" can reach the file only if the failed
      // save kept the pending change.
      ini->UpdateFile();  // the changes were kept
      EXPECT_EQ(ReadBytes(name), kMarkLE + Utf16LE(L"[S]\r\nk=new\r\n\r\n"));
    }
  }
}

TEST(MemIniFileLoad, AFileThatCannotBeReadRaisesAndAFailedReloadKeepsTheContent) {
  testsupport::TempDir dir;
  const std::wstring locked = dir.File(L"locked.ini");
  const std::wstring good = dir.File(L"good.ini");
  WriteBytes(locked, "[S]\r\nk=locked\r\n");
  WriteBytes(good, kMarkLE + Utf16LE(L"[S]\r\nk=good\r\n"));
  // A share mode of 0 keeps the file from being opened again until CloseHandle, which stands in
  // for a file held by another program.
  HANDLE h = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_THROW(TMemIniFileW(locked, TEncoding::Unicode()), EFOpenError);
  TMemIniFileW ini(good, TEncoding::Unicode());
  // The second argument asks for a reload from the new name. The old content may be dropped only
  // once the new file has been read, so "good" must still be there.
  EXPECT_THROW(ini.Rename(locked, true), EFOpenError);
  EXPECT_EQ(ini.ReadString(L"S", L"k", L""), L"good");
  CloseHandle(h);
  ini.Rename(locked, true);  // ANSI bytes without a mark: a UTF-16 request cannot apply
  EXPECT_EQ(ini.ReadString(L"S", L"k", L""), L"locked");
  // A missing file is no error, unlike a locked one: the reload succeeds and leaves the object
  // without sections.
  ini.Rename(dir.File(L"missing.ini"), true);
  EXPECT_FALSE(ini.SectionExists(L"S"));
}
