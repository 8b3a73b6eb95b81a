// Find in files over one written tree, through the worker and its runner as the window starts
// them: every encoding the reader knows, both line breaks, a binary file, a picture, a file
// that cannot be read and a junction leading back to the top. The file, line, column and
// length of every row, and the run's counts, equal a table worked out by hand from the rules.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

#include "TestSupport.h"
#include "UnixPrograms.h"
#include "search/AdvSearchThread.h"
#include "search/AdvSearchText.h"
// After windows.h.
#include <winioctl.h>

namespace {

using testsupport::TempDir;
using testsupport::WriteBytes;

// The window's side of a run: no tabs, rows collected.
class TRowSink : public IAdvSearchHost, public IAdvSearchSink {
 public:
  std::vector<TAdvSearchItem> Rows;
  TAdvSearchDone Done;
  int DoneCalls = 0;
  TQvCustomMemo* AdvSearchCurrentMemo() override { return nullptr; }
  int AdvSearchPageCount() override { return 0; }
  TQvCustomMemo* AdvSearchPageMemo(int) override { return nullptr; }
  void AddSearchItems(const std::vector<TAdvSearchItem>& Items) override {
    Rows.insert(Rows.end(), Items.begin(), Items.end());
  }
  void SetSearchCount(int) override {}
  void SearchDone(const TAdvSearchDone& D) override {
    ++DoneCalls;
    Done = D;
  }
};

// A junction (mount point) at Link that leads to Target. False when the file system refuses.
bool MakeJunction(const std::wstring& Link, const std::wstring& Target) {
  if (!CreateDirectoryW(Link.c_str(), nullptr)) return false;
  HANDLE h = CreateFileW(Link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    RemoveDirectoryW(Link.c_str());
    return false;
  }
  const std::wstring subst = L"\\??\\" + Target;
  const USHORT substBytes = static_cast<USHORT>(subst.size() * sizeof(wchar_t));
  const USHORT printBytes = static_cast<USHORT>(Target.size() * sizeof(wchar_t));
  // Tag, sizes, then the substitute and print names, each ended by a zero.
  std::vector<BYTE> buf(8 + 8 + substBytes + 2 + printBytes + 2, 0);
  auto put16 = [&](size_t at, USHORT v) { memcpy(buf.data() + at, &v, 2); };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  memcpy(buf.data(), &tag, 4);
  put16(4, static_cast<USHORT>(buf.size() - 8));
  put16(8, 0);
  put16(10, substBytes);
  put16(12, static_cast<USHORT>(substBytes + 2));
  put16(14, printBytes);
  memcpy(buf.data() + 16, subst.data(), substBytes);
  memcpy(buf.data() + 16 + substBytes + 2, Target.data(), printBytes);
  DWORD got = 0;
  const bool ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buf.data(), static_cast<DWORD>(buf.size()), nullptr, 0,
                                  &got, nullptr) != 0;
  CloseHandle(h);
  if (!ok) RemoveDirectoryW(Link.c_str());
  return ok;
}

TEST(FindInFilesTree, EveryEncodingAndRuleGivesTheGoldenRows) {
  TempDir dir;
  // One body in both UTF-16 byte orders with CR LF: a plain foo, foo_bar and foo.bar, an
  // upper-case FOO-bar, foo as a tag name and as an attribute value.
  const std::wstring body = L"alpha foo\r\nfoo_bar foo.bar\r\nFOO-bar <foo x=foo>\r\n";
  ASSERT_TRUE(WriteBytes(dir.File(L"le.txt"), "\xFF\xFE" + testsupport::Utf16LE(body)));
  ASSERT_TRUE(WriteBytes(dir.File(L"be.txt"), "\xFE\xFF" + testsupport::Utf16BE(body)));
  // Not UTF-8 (a lone E9): read as Windows-1252, LF.
  ASSERT_TRUE(WriteBytes(dir.File(L"w1252.txt"), "caf\xE9 foo\nFoo.bar\n"));
  // UTF-8 with its mark: two-byte letters before the match count one column each.
  ASSERT_TRUE(WriteBytes(dir.File(L"mark.c"), "\xEF\xBB\xBF\xC3\xA9\xC3\xA9 foo\nfoo-bar\n"));
  // UTF-8 without a mark, CR LF: a character beyond the first plane counts two columns.
  ASSERT_TRUE(WriteBytes(dir.File(L"nomark.h"), "\xE2\x82\xAC foo\r\nx\xF0\x9F\x98\x80" "foo\r\n"));
  ASSERT_TRUE(WriteBytes(dir.File(L"other.cpp"), "foo foo\n"));
  ASSERT_TRUE(WriteBytes(dir.File(L"noext"), "foo"));
  ASSERT_TRUE(WriteBytes(dir.File(L"bin.dat"), std::string("\x00\x01" "foo\x00\xFF\nfoo", 11)));
  ASSERT_TRUE(WriteBytes(dir.File(L"pic.png"), "foo"));
  ASSERT_TRUE(WriteBytes(dir.File(L"locked.txt"), "foo"));
  ASSERT_TRUE(CreateDirectoryW(dir.File(L"sub").c_str(), nullptr));
  ASSERT_TRUE(WriteBytes(dir.File(L"sub\\deep.c"), "  foo"));
  // Held open without sharing while the runs go: it cannot be read and is passed over.
  HANDLE lock = CreateFileW(dir.File(L"locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  // sub\loop leads back to the top: walked into, the run would never end (or list every file
  // again under a longer path).
  // Where the file system makes no junctions (Wine), a Unix link stands in for one.
  const std::string unixTop = unixprog::UnixName(dir.Path());
  const bool junction = MakeJunction(dir.File(L"sub\\loop"), dir.Path());
  // The link goes before the folder (also when a check below ends the test), whose clean-up
  // would follow it.
  struct TUnlink {
    std::function<void()> Fn;
    ~TUnlink() { Fn(); }
  } unlink{[&] {
    CloseHandle(lock);
    if (junction)
      RemoveDirectoryW(dir.File(L"sub\\loop").c_str());
    else
      unixprog::RunScript(dir.Path(), "rm -f '" + unixTop + "/sub/loop'");
  }};
  if (!junction)
    ASSERT_TRUE(unixprog::RunScript(dir.Path(), "ln -s '" + unixTop + "' '" + unixTop + "/sub/loop'"));
  DeleteFileW(dir.File(L"run.sh").c_str());
  DeleteFileW(dir.File(L"run.done").c_str());
  ASSERT_TRUE(GetFileAttributesW(dir.File(L"sub\\loop\\le.txt").c_str()) != INVALID_FILE_ATTRIBUTES)
      << "the junction leads to the top";

  using Row = std::tuple<std::wstring, int, int, int>;  // file, line, column, length
  using Rows = std::set<Row>;
  // The rows of "foo" without case, whole word or tags, in every file the walk reads.
  const Rows le = {{L"le.txt", 0, 6, 3}, {L"le.txt", 1, 0, 3}, {L"le.txt", 1, 8, 3},
                   {L"le.txt", 2, 0, 3}, {L"le.txt", 2, 9, 3}, {L"le.txt", 2, 15, 3}};
  auto renamed = [](const Rows& rows, const wchar_t* file) {
    Rows out;
    for (const Row& r : rows) out.insert({file, std::get<1>(r), std::get<2>(r), std::get<3>(r)});
    return out;
  };
  auto join = [](std::initializer_list<Rows> parts) {
    Rows out;
    for (const Rows& p : parts) out.insert(p.begin(), p.end());
    return out;
  };
  const Rows be = renamed(le, L"be.txt");
  const Rows w1252 = {{L"w1252.txt", 0, 5, 3}, {L"w1252.txt", 1, 0, 3}};
  const Rows mark = {{L"mark.c", 0, 3, 3}, {L"mark.c", 1, 0, 3}};
  const Rows nomark = {{L"nomark.h", 0, 2, 3}, {L"nomark.h", 1, 3, 3}};
  const Rows other = {{L"other.cpp", 0, 0, 3}, {L"other.cpp", 0, 4, 3}};
  const Rows noext = {{L"noext", 0, 0, 3}};
  const Rows bin = {{L"bin.dat", 0, 2, 3}, {L"bin.dat", 1, 0, 3}};
  const Rows deep = {{L"sub\\deep.c", 0, 2, 3}};
  const Rows all = join({le, be, w1252, mark, nomark, other, noext, bin, deep});

  struct Case {
    const char* Name;
    std::wstring Find = L"foo";
    bool Case_ = false, Word = false, Tags = false, Regular = false, Count = false;
    bool Sub = true;     // sub-folders
    bool Slash = false;  // the folder given with its closing backslash
    std::wstring Types;
    Rows Want;
    int Searched = 0, WithRows = 0;  // files read, files with rows
    int CountRows = 0;               // count runs: the rows handed over
    std::set<std::wstring> Matches;  // count runs: the distinct matched texts
  };
  const Case cases[] = {
      {.Name = "everything but the picture and the locked file, the folder without its backslash",
       .Want = all, .Searched = 9, .WithRows = 9},
      {.Name = "the same with its backslash and *.*", .Slash = true, .Types = L"*.*", .Want = all, .Searched = 9,
       .WithRows = 9},
      {.Name = "match case drops FOO and Foo",
       .Case_ = true,
       .Want = join({{{L"le.txt", 0, 6, 3}, {L"le.txt", 1, 0, 3}, {L"le.txt", 1, 8, 3}, {L"le.txt", 2, 9, 3},
                      {L"le.txt", 2, 15, 3}},
                     {{L"be.txt", 0, 6, 3}, {L"be.txt", 1, 0, 3}, {L"be.txt", 1, 8, 3}, {L"be.txt", 2, 9, 3},
                      {L"be.txt", 2, 15, 3}},
                     {{L"w1252.txt", 0, 5, 3}}, mark, nomark, other, noext, bin, deep}),
       .Searched = 9,
       .WithRows = 9},
      // Underscore and hyphen join words, a dot, "=" and a tag's bracket part them; a match
      // after a character beyond the first plane, or after a control character, is no word.
      {.Name = "whole words",
       .Word = true,
       .Types = L"*.c;*.h;*.txt;*.dat",
       .Want = join({{{L"le.txt", 0, 6, 3}, {L"le.txt", 1, 8, 3}, {L"le.txt", 2, 9, 3}, {L"le.txt", 2, 15, 3}},
                     {{L"be.txt", 0, 6, 3}, {L"be.txt", 1, 8, 3}, {L"be.txt", 2, 9, 3}, {L"be.txt", 2, 15, 3}},
                     w1252, {{L"mark.c", 0, 3, 3}}, {{L"nomark.h", 0, 2, 3}}, {{L"bin.dat", 1, 0, 3}}, deep}),
       .Searched = 7,
       .WithRows = 7},
      {.Name = "a tag name is skipped, an attribute's value is not",
       .Tags = true,
       .Types = L"*.txt",
       .Want = join({{{L"le.txt", 0, 6, 3}, {L"le.txt", 1, 0, 3}, {L"le.txt", 1, 8, 3}, {L"le.txt", 2, 0, 3},
                      {L"le.txt", 2, 15, 3}},
                     {{L"be.txt", 0, 6, 3}, {L"be.txt", 1, 0, 3}, {L"be.txt", 1, 8, 3}, {L"be.txt", 2, 0, 3},
                      {L"be.txt", 2, 15, 3}},
                     w1252}),
       .Searched = 3,
       .WithRows = 3},
      {.Name = "masks with a closing semicolon: .c and .h, never .cpp", .Types = L"*.c;*.h;",
       .Want = join({mark, nomark, deep}), .Searched = 3, .WithRows = 3},
      {.Name = "one mask alone, without sub-folders", .Sub = false, .Types = L"*.c", .Want = mark, .Searched = 1,
       .WithRows = 1},
      {.Name = "a picture is never read, even asked for", .Types = L"*.png"},
      {.Name = "a pattern over a CR LF line break", .Find = L"ph.*\\r?\\nfoo", .Regular = true, .Types = L"*.txt",
       .Want = {{L"le.txt", 0, 2, 12}, {L"be.txt", 0, 2, 12}}, .Searched = 3, .WithRows = 2},
      {.Name = "a count run hands every match, its text kept", .Count = true, .Types = L"*.txt", .Searched = 3,
       .WithRows = 3, .CountRows = 14, .Matches = {L"foo", L"FOO", L"Foo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRowSink h;
    TAdvSearchOptions o;
    o.sFind = c.Find;
    o.bCase = c.Case_;
    o.bMatchWord = c.Word;
    o.bSkipTags = c.Tags;
    o.bRegular = c.Regular;
    o.bCount = c.Count;
    o.bFolder = o.bListItemsFound = true;
    o.bSubFolders = c.Sub;
    o.sFolder = dir.Path() + (c.Slash ? L"\\" : L"");
    o.sFileTypes = c.Types;
    {
      TAdvSearchRunner runner(h, h);
      ASSERT_TRUE(runner.Start(o));
      runner.WaitFor();
    }
    ASSERT_EQ(h.DoneCalls, 1);
    EXPECT_TRUE(h.Done.ErrorMessage.empty());
    EXPECT_EQ(h.Done.FilesSearched, c.Searched);
    EXPECT_EQ(h.Done.FilesWithRows, c.WithRows);
    EXPECT_EQ(h.Done.RowsTotal, static_cast<int>(h.Rows.size()));
    if (c.Count) {
      std::set<std::wstring> matches;
      for (const TAdvSearchItem& r : h.Rows) matches.insert(r.wsMatch);
      EXPECT_EQ(matches, c.Matches);
      EXPECT_EQ(static_cast<int>(h.Rows.size()), c.CountRows);
      continue;
    }
    Rows got;
    for (const TAdvSearchItem& r : h.Rows) {
      ASSERT_EQ(r.sFile.compare(0, dir.Path().size() + 1, dir.Path() + L"\\"), 0)
          << "one backslash between the folder and the name";
      got.insert({r.sFile.substr(dir.Path().size() + 1), r.line, r.posx, r.slen});
    }
    EXPECT_EQ(got.size(), h.Rows.size()) << "no file listed twice (through the junction)";
    EXPECT_EQ(got, c.Want);
  }
}

}  // namespace
