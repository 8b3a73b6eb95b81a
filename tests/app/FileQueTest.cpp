// The per-file memory's file: what it keeps, how many, how two writers merge, the legacy file,
// and what damaged or hostile files do (one message, never a crash).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/FileQue.h"
#include "platform/Dialogs.h"
#include "platform/FileUtils.h"

namespace {

// Checks the queue by writing its data and reading it back: a test either lets one TFileQue save
// or puts raw bytes in its place, then builds another TFileQue on the same folder and inspects its
// entries. Construction alone does the loading, so the checks can follow it directly. Meanwhile
// the fixture answers each prompt with OK and collects its text in Messages, which the tests
// compare with the number of complaints they expect. Tests that loop over several inputs clear
// that list and replace the files between rounds.
class FileQueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ForceDirectories(Dir.Path() + L"\\Data"));
    // The lambda holds this, so TearDown has to put the former answerer back before the fixture is
    // destroyed.
    Previous = SetPromptAnswerer([this](const TPromptRequest& R) {
      Messages.push_back(R.Text);
      return mrOk;
    });
  }
  void TearDown() override { SetPromptAnswerer(Previous); }
  std::wstring Xml() const { return Dir.Path() + L"\\Data\\FileInfo.xml"; }
  void WriteXml(const std::string& Bytes) { ASSERT_TRUE(testsupport::WriteBytes(Xml(), Bytes)); }

  testsupport::TempDir Dir;
  std::vector<std::wstring> Messages;
  TPromptAnswerer Previous;
};

TFileInfo Entry(const std::wstring& Path) {
  TFileInfo i;
  i.LocalFile = Path;
  return i;
}

// DateTime counts days, so its tolerance of 1.5 / 86400 is one and a half seconds. Modified is
// left out because it tells about the state in memory; the caller checks it separately.
void ExpectSame(const TFileInfo& A, const TFileInfo& B, const std::wstring& Label) {
  SCOPED_TRACE(std::string(Label.begin(), Label.end()));
  EXPECT_EQ(A.LocalFile, B.LocalFile);
  EXPECT_EQ(A.RemoteFile, B.RemoteFile);
  // The locale's text keeps whole seconds.
  EXPECT_NEAR(A.DateTime, B.DateTime, 1.5 / 86400);
  EXPECT_EQ(A.ReadOnly, B.ReadOnly);
  EXPECT_EQ(A.Wordwrap, B.Wordwrap);
  EXPECT_EQ(A.CurX, B.CurX);
  EXPECT_EQ(A.CurY, B.CurY);
  EXPECT_EQ(A.TopLine, B.TopLine);
  EXPECT_EQ(A.SelStartX, B.SelStartX);
  EXPECT_EQ(A.SelStartY, B.SelStartY);
  EXPECT_EQ(A.SelEndX, B.SelEndX);
  EXPECT_EQ(A.SelEndY, B.SelEndY);
  EXPECT_EQ(A.SelFoldLines, B.SelFoldLines);
  EXPECT_EQ(A.FoldLines, B.FoldLines);
  EXPECT_EQ(A.RegionLines, B.RegionLines);
  EXPECT_EQ(A.BookmarkLines, B.BookmarkLines);
  EXPECT_EQ(A.LinemarkLines, B.LinemarkLines);
  EXPECT_EQ(A.Enc, B.Enc);
  EXPECT_EQ(A.EncXML, B.EncXML);
  EXPECT_EQ(A.BOM, B.BOM);
  EXPECT_EQ(A.HexView, B.HexView);
  EXPECT_EQ(A.RightMargin, B.RightMargin);
  EXPECT_EQ(A.HighlightedExpressions, B.HighlightedExpressions);
}

TEST_F(FileQueTest, EntriesComeBackFromTheFileAsTheyWereStored) {
  std::vector<TFileInfo> cases;
  {
    TFileInfo a = Entry(L"C:\\work\\plain.txt");
    cases.push_back(a);
  }
  {
    // The characters &, <, > and the quote have a meaning in XML, so the path comes back only if
    // they are escaped on writing.
    TFileInfo b = Entry(L"C:\\Ünïcödé\\日本語 & <odd> \"name\".txt");
    b.RemoteFile = L"ftp://host/dir/file.txt";
    // Half a day plus 13 seconds: 12:00:13 on day 46000.
    b.DateTime = 46000.5 + 13.0 / 86400;
    b.ReadOnly = true;
    b.Wordwrap = true;
    b.CurX = 12;
    b.CurY = 3400;
    b.TopLine = 3390;
    b.SelStartX = 1;
    b.SelStartY = 2;
    b.SelEndX = 30;
    b.SelEndY = 40;
    b.SelFoldLines = L"4:1:9|";
    b.FoldLines = L"10|20|";
    b.RegionLines = L"30|";
    b.BookmarkLines = L"5=1|7=9|";
    b.LinemarkLines = L"1|2|";
    b.Enc = 1201;
    b.EncXML = 65001;
    b.BOM = false;
    b.HexView = 2;
    b.RightMargin = 120;
    // An XML parser turns a raw line break in an attribute into a space, so CR and LF survive only
    // as character references. The literal &amp; must come back as five characters, not as a
    // single &.
    b.HighlightedExpressions = L"a\"b#|#<tag>#|#line\r\nnext#|#&amp;";
    cases.push_back(b);
  }
  {
    TFileInfo c = Entry(L"\\\\server\\share\\midnight.log");
    c.DateTime = 46001;  // exactly midnight: the date alone
    c.RightMargin = -9;
    cases.push_back(c);
  }
  {
    TFileQue q(Dir.Path());
    // Remember puts the newest entry in front, so storing the cases from last to first makes
    // Item(i) match cases[i].
    for (auto it = cases.rbegin(); it != cases.rend(); ++it) q.Remember(*it);
    q.SaveFile();
  }
  TFileQue back(Dir.Path());
  EXPECT_TRUE(Messages.empty());
  ASSERT_EQ(back.Count(), static_cast<int>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    ExpectSame(back.Item(static_cast<int>(i)), cases[i], cases[i].LocalFile);
    EXPECT_FALSE(back.Item(static_cast<int>(i)).Modified);
  }
  // Keys are found in any letter case.
  EXPECT_NE(back.Find(L"c:\\WORK\\PLAIN.TXT"), nullptr);
}

TEST_F(FileQueTest, SavingKeepsTheMostRecentEntriesUpToTheCapacity) {
  {
    TFileQue q(Dir.Path());
    for (int i = 0; i < 60; ++i) q.Remember(Entry(L"C:\\f\\" + std::to_wstring(i) + L".txt"));
  }
  // The file of a process whose capacity was 100, read by one with [Customize] Max=50.
  {
    TFileQue q(Dir.Path());
    for (int i = 0; i < 60; ++i) q.Remember(Entry(L"C:\\f\\" + std::to_wstring(i) + L".txt"));
    q.SaveFile();
  }
  TFileQue q(Dir.Path());
  ASSERT_EQ(q.Count(), 60);
  q.SetMaxIndex(50);
  q.SaveFile();
  TFileQue back(Dir.Path());
  // With the newest first, Item(i) is file 59 - i: Item(0) is 59, Item(49) is 10, and 9 is the
  // first one cut off.
  ASSERT_EQ(back.Count(), 50);
  EXPECT_EQ(back.Item(0).LocalFile, L"C:\\f\\59.txt");
  EXPECT_EQ(back.Item(49).LocalFile, L"C:\\f\\10.txt");
  EXPECT_EQ(back.Find(L"C:\\f\\9.txt"), nullptr);
}

TEST_F(FileQueTest, AnElementWithoutLocalFileIsKeptAsNewTxt) {
  WriteXml("<?xml version=\"1.0\"?><Files><File CurX=\"4\"/><File LocalFile=\"C:\\a.txt\"/></Files>");
  TFileQue q(Dir.Path());
  // The element without a name takes its place in file order and keeps its other attributes, here
  // CurX.
  ASSERT_EQ(q.Count(), 2);
  EXPECT_EQ(q.Item(0).LocalFile, L"New.txt");
  EXPECT_EQ(q.Item(0).CurX, 4);
  EXPECT_EQ(q.Item(1).LocalFile, L"C:\\a.txt");
}

TEST_F(FileQueTest, TwoWritersKeepEachOthersEntries) {
  {
    TFileQue seed(Dir.Path());
    seed.Remember(Entry(L"C:\\old.txt"));
    seed.SaveFile();
  }
  // Both queues load while the file holds only old.txt, so the second one does not know about
  // first.txt when it saves.
  TFileQue first(Dir.Path());
  TFileQue second(Dir.Path());
  TFileInfo a = Entry(L"C:\\first.txt");
  a.CurY = 1;
  first.Remember(a);
  first.SaveFile();
  Sleep(20);
  TFileInfo b = Entry(L"C:\\second.txt");
  b.CurY = 2;
  second.Remember(b);
  // The second writer's copy of an entry the first one changed yields to the file's.
  second.SaveFile();
  TFileQue back(Dir.Path());
  std::vector<std::wstring> keys;
  for (int i = 0; i < back.Count(); ++i) keys.push_back(back.Item(i).LocalFile);
  // The entry first.txt can only have come from the file, merged in during the second save; the
  // saving queue's own new entry goes in front of it.
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"C:\\second.txt", L"C:\\first.txt", L"C:\\old.txt"}));
  EXPECT_EQ(back.Find(L"C:\\first.txt")->CurY, 1);
}

TEST_F(FileQueTest, TheLegacyFileIsImportedAndDeletedOnlyWhenReadWhole) {
  const std::wstring legacy = Dir.Path() + L"\\Data\\FileQ.ini";
  // List gives the order of the sections, and the empty parts after Two add no entries.
  // BookmarkLines has a second = inside its value, so only the first one separates key and value.
  const std::string ini =
      "[Order]\r\nList=One|Two||\r\n"
      "[One]\r\nFile=C:\\one.txt\r\nCurX=3\r\nCurY=7\r\nTop=5\r\nBookmarkLines=7=1|\r\nENC=1252\r\nBOM=0\r\n"
      "[Two]\r\nFile=C:\\two.txt\r\nReadOnly=1\r\n";
  struct TCase {
    const char* Name;
    bool Locked;  // another program holds the file open
    int Entries;
    bool FileStays;
  } cases[] = {{"readable", false, 2, false}, {"locked", true, 0, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.clear();
    // Without this, the entries saved in the readable round would be loaded in the locked round,
    // which expects none.
    DeleteFile(Xml());
    ASSERT_TRUE(testsupport::WriteBytes(legacy, ini));
    HANDLE lock = INVALID_HANDLE_VALUE;
    // Share mode 0 makes other attempts to open the file fail until the handle is closed.
    if (c.Locked)
      lock = CreateFileW(legacy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    {
      TFileQue q(Dir.Path());
      EXPECT_EQ(q.Count(), c.Entries);
      EXPECT_EQ(Messages.size(), c.Locked ? 1u : 0u);
      if (c.Entries == 2) {
        EXPECT_EQ(q.Item(0).LocalFile, L"C:\\one.txt");
        EXPECT_EQ(q.Item(0).CurY, 7);
        EXPECT_EQ(q.Item(0).TopLine, 5);
        EXPECT_EQ(q.Item(0).BookmarkLines, L"7=1|");
        EXPECT_EQ(q.Item(0).Enc, 1252);
        EXPECT_FALSE(q.Item(0).BOM);
        EXPECT_TRUE(q.Item(1).ReadOnly);
        EXPECT_TRUE(q.Item(1).BOM);
      }
      // The handle has to go before the DeleteFile at the end of the round, which could not remove
      // the file while it is held. The import has already been tried in the constructor, so
      // releasing it here does not change the result.
      if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
      EXPECT_EQ(FileExists(legacy), c.FileStays);
      q.SaveFile();
    }
    if (!c.FileStays) {
      // The next save wrote the imported entries to the XML file.
      TFileQue back(Dir.Path());
      // The legacy file is gone by now, so both entries must come from the XML.
      EXPECT_EQ(back.Count(), 2);
    }
    DeleteFile(legacy);
  }
}

TEST_F(FileQueTest, AttributesThatCannotBeReadTakeTheirDefaults) {
  // Each value is wrong in its own way: trailing letters, too many digits, a lone sign, an
  // exponent, a leading space, or a number outside the accepted choices. One bad attribute costs
  // neither the entry nor a message.
  WriteXml(
      "<Files><File LocalFile=\"C:\\g.txt\" DateTime=\"yesterday-ish\" ReadOnly=\"perhaps\" Wordwrap=\"\" "
      "CurX=\"12abc\" CurY=\"99999999999999\" TopLine=\"-\" Enc=\"1e3\" BOM=\"2\" HexView=\"7\" "
      "RightMargin=\"wide\" SelStartX=\" 4\"/></Files>");
  TFileQue q(Dir.Path());
  EXPECT_TRUE(Messages.empty());
  ASSERT_EQ(q.Count(), 1);
  const TFileInfo& e = q.Item(0);
  EXPECT_EQ(e.DateTime, 0);
  EXPECT_FALSE(e.ReadOnly);
  EXPECT_FALSE(e.Wordwrap);
  // A number counts only when the whole text is one: "12abc" gives 0, not 12.
  EXPECT_EQ(e.CurX, 0);
  EXPECT_EQ(e.CurY, 0);
  EXPECT_EQ(e.TopLine, 0);
  EXPECT_EQ(e.Enc, 0);
  // An unreadable BOM falls back to true, unlike the other flags here, which fall back to false.
  EXPECT_TRUE(e.BOM);
  EXPECT_EQ(e.HexView, 0);
  EXPECT_EQ(e.RightMargin, -10);
  EXPECT_EQ(e.SelStartX, 0);
}

TEST_F(FileQueTest, AHostileFileGivesOneMessageAndAUsableQueue) {
  // 200000 levels that are never closed: a parser that recurses once per level could run out of
  // stack before it reports the error.
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  // Each entity repeats the one before it 16 times: a has 16 characters, b 256, c 4096 and d
  // 65536.
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE Files [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
      "<Files><File LocalFile=\"&d;\"/></Files>";
  struct TCase {
    const char* Name;
    // A std::string with an explicit length, because the "not xml" case begins with a zero byte,
    // where a plain C string would already end.
    std::string Bytes;
    int Messages;
  } cases[] = {
      {"unclosed", "<Files><File LocalFile=\"C:\\x.txt\">", 1},
      {"not xml", std::string("\x00\x01\xFF\xFE garbage \x00", 14), 1},
      {"deeply nested", deep, 1},
      {"entity expansion", laughs, 0},
      {"empty", "", 0},
      {"no root children", "<Files/>", 0},
      {"text root", "just text", 1},
      {"huge attribute", "<Files><File LocalFile=\"" + std::string(4 << 20, 'x') + "\"/></Files>", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.clear();
    WriteXml(c.Bytes);
    TFileQue q(Dir.Path());
    EXPECT_EQ(static_cast<int>(Messages.size()), c.Messages);
    // Nothing unexpanded or unbounded reaches the entries; the queue still stores and saves.
    for (int i = 0; i < q.Count(); ++i) EXPECT_LE(q.Item(i).LocalFile.size(), size_t(4 << 20));
    q.Remember(Entry(L"C:\\after.txt"));
    q.SaveFile();
    // Drops what loading the bad file reported, so that the next check speaks only of reading the
    // newly saved one.
    Messages.clear();
    TFileQue back(Dir.Path());
    EXPECT_TRUE(Messages.empty());
    // Entries salvaged from the bad file may follow, so only a minimum count and the front entry
    // are fixed.
    ASSERT_GE(back.Count(), 1);
    EXPECT_EQ(back.Item(0).LocalFile, L"C:\\after.txt");
  }
}

TEST(LocaleDateTime, TextsOfTheLocaleAndDayNumbersAreRead) {
  struct TCase {
    // Midnight, six in the morning, one second before midnight (0.999988426 of a day) and a very
    // small day number.
    TDateTime Value;
  } cases[] = {{45123.0}, {45123.25}, {36526.999988426}, {2.5}};
  for (const TCase& c : cases) {
    const std::wstring text = LocaleDateTimeText(c.Value);
    EXPECT_NEAR(LocaleTextToDateTime(text, -1), c.Value, 1.0 / 86400) << std::string(text.begin(), text.end());
  }
  // Exact comparison works here because .5 has an exact binary form. The fallback -1 differs from
  // the values expected of readable texts, so a failed reading cannot pass for a good one.
  EXPECT_EQ(LocaleTextToDateTime(L"45123.5", -1), 45123.5);
  EXPECT_EQ(LocaleTextToDateTime(L"45123", -1), 45123);
  EXPECT_EQ(LocaleTextToDateTime(L"not a date", -1), -1);
  EXPECT_EQ(LocaleTextToDateTime(L"", -1), -1);
}

}  // namespace
