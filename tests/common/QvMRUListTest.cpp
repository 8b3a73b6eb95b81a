/*
 * Takes TQvMRUList from adding names through saving and loading to filling menus, checking the
 * entries through GetStrings and the menus through their captions. Names come in through AddFile
 * or from the list file set with SetFilename, and SaveList writes them back. RefreshList builds
 * the items of the attached menus from the entries, so the tests call it after attaching menus or
 * changing a setting and before they look at captions. A click arrives as a sender object, which
 * GetItemFileName and IsClearItem translate into a file name or the clear command. The last test
 * destroys a menu before its list and a list before its menu.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "common/QvMRUList.h"
#include "platform/Exception.h"
#include "platform/Menus.h"

namespace {

// The parameter is not const because GetStrings hands out the list's own strings for changing,
// which a later test uses to insert an entry directly.
std::vector<std::wstring> Entries(TQvMRUList& mru) {
  std::vector<std::wstring> out;
  TStringList& list = mru.GetStrings();
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.Get(i));
  return out;
}

std::vector<std::wstring> Captions(const TMenuItem* menu) {
  std::vector<std::wstring> out;
  for (int i = 0; i < menu->GetCount(); ++i) out.push_back(menu->GetItem(i)->GetCaption());
  return out;
}

using testsupport::ReadBytes;
using testsupport::WriteBytes;

using testsupport::Utf16LE;

void Touch(const std::wstring& name) { WriteBytes(name, "x"); }

// A drive letter that the machine does not have, for entries on a drive that is not there.
std::wstring AbsentDrive() {
  // Bit 0 of the mask stands for A, bit 1 for B and so on.
  DWORD drives = GetLogicalDrives();
  // Searches from Z (25) down to D (3), so A, B and C are never chosen.
  for (int i = 25; i >= 3; --i)
    if (!(drives & (1u << i))) return std::wstring(1, wchar_t(L'A' + i)) + L":";
  // With every letter from D to Z in use there is nothing to return, so the caller must check for
  // an empty string.
  return L"";
}

}  // namespace

TEST(QvMRUList, AddFileKeepsCapacityAndMovesDuplicatesUpInTheirNewCase) {
  TQvMRUList mru;
  mru.SetCapacity(3);
  for (const wchar_t* f : {L"c:\\a.txt", L"c:\\b.txt", L"c:\\c.txt"}) mru.AddFile(f);
  // The fourth name goes on top and pushes out a.txt, the oldest.
  mru.AddFile(L"c:\\d.txt");
  EXPECT_EQ(Entries(mru), (std::vector<std::wstring>{L"c:\\d.txt", L"c:\\c.txt", L"c:\\b.txt"}));
  // Names are compared without case. The entry moves to the top in its new spelling and nothing is
  // dropped, since the count stays at three.
  mru.AddFile(L"C:\\B.TXT");
  EXPECT_EQ(Entries(mru), (std::vector<std::wstring>{L"C:\\B.TXT", L"c:\\d.txt", L"c:\\c.txt"}));

  // A capacity of 0 still keeps the newest entry, just like a capacity of 1.
  for (int capacity : {0, 1}) {
    SCOPED_TRACE(capacity);
    TQvMRUList small;
    small.SetCapacity(capacity);
    small.AddFile(L"c:\\a.txt");
    small.AddFile(L"c:\\b.txt");
    EXPECT_EQ(Entries(small), std::vector<std::wstring>{L"c:\\b.txt"});
  }
}

TEST(QvMRUList, AddFileTakesOnlyFullNames) {
  TQvMRUList mru;
  mru.AddFile(L"notes.txt");
  mru.AddFile(L"dir\\notes.txt");
  EXPECT_TRUE(Entries(mru).empty());
  // A share name counts as full, and so does a name with a bar in it, even without a drive. The
  // upper-case share name then replaces the first one and moves to the top.
  mru.AddFile(L"\\\\server\\share\\notes.txt");
  mru.AddFile(L"archive.zip|inner.txt");
  mru.AddFile(L"\\\\SERVER\\Share\\Notes.txt");
  EXPECT_EQ(Entries(mru), (std::vector<std::wstring>{L"\\\\SERVER\\Share\\Notes.txt", L"archive.zip|inner.txt"}));
}

TEST(QvMRUList, RemovingEntries) {
  TQvMRUList mru;
  mru.RemoveItem(0);  // empty list: nothing
  for (const wchar_t* f : {L"c:\\a.txt", L"c:\\b.txt", L"c:\\c.txt"}) mru.AddFile(f);
  // A negative index is ignored, but an index equal to the count throws.
  mru.RemoveItem(-1);
  EXPECT_THROW(mru.RemoveItem(3), EStringListError);
  // The newest entry is at index 0, so the order is c, b, a and index 1 is b.txt.
  mru.RemoveItem(1);
  mru.RemovePath(L"C:\\A.TXT");
  EXPECT_EQ(Entries(mru), std::vector<std::wstring>{L"c:\\c.txt"});
}

TEST(QvMRUList, FileBytesAreUtf16WithMarkAndCrLf) {
  testsupport::TempDir dir;
  std::wstring file = dir.File(L"MRU.txt");
  TQvMRUList mru;
  mru.SetFilename(file);
  mru.AddFile(L"C:\\old.txt");
  mru.AddFile(L"C:\\R&D\\caf\u00E9 \u4E2D.txt");
  mru.SaveList();
  // The newest name comes first, and the ampersand is stored as it is, without the doubling that
  // menu captions need.
  EXPECT_EQ(ReadBytes(file), "\xFF\xFE" + Utf16LE(L"C:\\R&D\\caf\u00E9 \u4E2D.txt\r\nC:\\old.txt\r\n"));

  TQvMRUList again;
  again.SetFilename(file);
  EXPECT_EQ(again.GetMRUFile(), L"C:\\R&D\\caf\u00E9 \u4E2D.txt");
  EXPECT_EQ(again.GetMRUDirectory(), L"C:\\R&D");
  EXPECT_EQ(Entries(again).size(), 2u);

  again.ClearList();
  // ClearList has already written the file without a call to SaveList, and only the byte-order
  // mark is left.
  EXPECT_EQ(ReadBytes(file), "\xFF\xFE");
  EXPECT_EQ(again.GetMRUFile(), L"");
}

TEST(QvMRUList, ReadsEachEncodingOfTheListFile) {
  testsupport::TempDir dir;
  // Without a mark the bytes are taken as ANSI, so C3 A9 gives two characters; with the UTF-8 mark
  // the same bytes give one. The UTF-16 BE text is built with an explicit length because it
  // contains zero bytes.
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::wstring First;
  } cases[] = {
      {"UTF-8 without mark is ANSI", "C:\\caf\xC3\xA9.txt\r\n", L"C:\\caf\u00C3\u00A9.txt"},
      {"UTF-8 with mark", "\xEF\xBB\xBF" "C:\\caf\xC3\xA9.txt\r\n", L"C:\\caf\u00E9.txt"},
      {"UTF-16 BE", "\xFE\xFF" + std::string("\0C\0:\0\\\0x\0\r\0\n", 12), L"C:\\x"},
      {"LF only", "C:\\a\nC:\\b", L"C:\\a"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::wstring file = dir.File(L"list.txt");
    WriteBytes(file, c.Bytes);
    TQvMRUList mru;
    mru.SetFilename(file);
    EXPECT_TRUE(mru.GetLoaded());
    EXPECT_EQ(mru.GetMRUFile(), c.First);
  }
}

TEST(QvMRUList, MissingListFileKeepsWhatWasAddedSinceStart) {
  testsupport::TempDir dir;
  std::wstring file = dir.File(L"MRU.txt");
  TQvMRUList mru;
  mru.SetFilename(file);  // no file yet
  mru.AddFile(L"C:\\one.txt");
  // Loading while the file does not exist must not empty the list, or the name just added would be
  // lost.
  mru.LoadList();
  EXPECT_EQ(Entries(mru), std::vector<std::wstring>{L"C:\\one.txt"});
  EXPECT_EQ(mru.GetMRUFile(), L"C:\\one.txt");
  mru.SaveList();
  EXPECT_EQ(ReadBytes(file), "\xFF\xFE" + Utf16LE(L"C:\\one.txt\r\n"));

  // Names added before the file is read stay on top of the ones read.
  TQvMRUList early;
  early.AddFile(L"C:\\two.txt");
  early.AddFile(L"c:\\ONE.txt");
  early.SetFilename(file);
  // The file holds C:\one.txt, which equals the newer c:\ONE.txt except for case, so the merged
  // list has it once, in the newer spelling.
  EXPECT_EQ(Entries(early), (std::vector<std::wstring>{L"c:\\ONE.txt", L"C:\\two.txt"}));
}

TEST(QvMRUList, SaveFailureLeavesTheOldFile) {
  testsupport::TempDir dir;
  std::wstring file = dir.File(L"MRU.txt");
  WriteBytes(file, "\xFF\xFE" + Utf16LE(L"C:\\kept.txt\r\n"));
  // The read-only attribute makes the save fail.
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
  TQvMRUList mru;
  mru.SetFilename(file);
  mru.AddFile(L"C:\\new.txt");
  // SaveList does not report the failure by an exception, so the only sign of it is the unchanged
  // file.
  EXPECT_NO_THROW(mru.SaveList());
  EXPECT_EQ(ReadBytes(file), "\xFF\xFE" + Utf16LE(L"C:\\kept.txt\r\n"));
  // The attribute is cleared again because Windows does not delete read-only files, and the
  // temporary folder has to go.
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);

  TQvMRUList nowhere;
  nowhere.SetFilename(dir.File(L"no such folder\\MRU.txt"));
  nowhere.AddFile(L"C:\\x.txt");
  EXPECT_NO_THROW(nowhere.SaveList());
}

TEST(QvMRUList, MenuCaptionsAcceleratorsAndTheClearItem) {
  TQvMRUList mru;
  mru.SetCapacity(50);
  mru.SetClearMenuString(L"Clear list");
  // Adding from 40 down to 1 leaves f1 as the newest, so the file number is the menu index plus
  // one.
  for (int i = 40; i >= 1; --i) mru.AddFile(L"C:\\f" + std::to_wstring(i) + L".txt");
  TMenuItem recent;
  mru.SetRecentMenu(&recent);
  mru.RefreshList();
  std::vector<std::wstring> c = Captions(&recent);
  // Forty files, the separator and the clear item.
  ASSERT_EQ(c.size(), 42u);
  EXPECT_EQ(c[0], L"&0 C:\\f1.txt");
  EXPECT_EQ(c[10], L"&A C:\\f11.txt");
  EXPECT_EQ(c[35], L"&Z C:\\f36.txt");
  // The digits and letters give 36 accelerators, so items from index 36 on have an ampersand
  // followed by a blank.
  for (int i = 36; i < 40; ++i) EXPECT_EQ(c[i], L"& C:\\f" + std::to_wstring(i + 1) + L".txt");
  EXPECT_EQ(c[40], L"-");
  EXPECT_EQ(c[41], L"Clear list");

  // The limit counts files only; the separator and the clear item come in addition.
  mru.SetMaxDisplay(2);
  mru.RefreshList();
  EXPECT_EQ(Captions(&recent), (std::vector<std::wstring>{L"&0 C:\\f1.txt", L"&1 C:\\f2.txt", L"-", L"Clear list"}));
}

TEST(QvMRUList, ClickedItemsGiveTheirFileByIndex) {
  TQvMRUList mru;
  mru.SetClearMenuString(L"Clear");
  std::vector<TObject*> clicks;
  mru.SetOnPopupMenuClick([&](TObject* sender) { clicks.push_back(sender); });
  mru.AddFile(L"C:\\a|b\\x.txt");
  mru.AddFile(L"C:\\R&D\\plan  v2.txt");
  TPopupMenu popup;
  TMenuItem recent;
  mru.SetPopupMenu(&popup);
  mru.SetRecentMenu(&recent);
  mru.RefreshList();

  // The popup doubles the ampersand so that it shows as a character, and puts a question mark in
  // place of the bar. The caption is therefore not the file name, and GetItemFileName must find
  // the real one by other means.
  EXPECT_EQ(Captions(popup.GetItems()),
            (std::vector<std::wstring>{L"&0 C:\\R&&D\\plan  v2.txt", L"&1 C:\\a?b\\x.txt", L"-", L"Clear"}));
  EXPECT_EQ(Captions(&recent)[1], L"&1 C:\\a|b\\x.txt");

  // Index 2 is the separator and is not clicked. The popup gives clicks 0 to 2 and the recent menu
  // gives clicks 3 to 5.
  for (TMenuItem* menu : {popup.GetItems(), &recent}) {
    menu->GetItem(0)->Click();
    menu->GetItem(1)->Click();
    menu->GetItem(3)->Click();
  }
  ASSERT_EQ(clicks.size(), 6u);
  EXPECT_EQ(mru.GetItemFileName(clicks[0]), L"C:\\R&D\\plan  v2.txt");
  EXPECT_EQ(mru.GetItemFileName(clicks[1]), L"C:\\a|b\\x.txt");
  EXPECT_EQ(mru.GetItemFileName(clicks[4]), L"C:\\a|b\\x.txt");
  EXPECT_TRUE(mru.IsClearItem(clicks[2]));
  EXPECT_TRUE(mru.IsClearItem(clicks[5]));
  EXPECT_EQ(mru.GetItemFileName(clicks[2]), L"");
  EXPECT_FALSE(mru.IsClearItem(clicks[0]));
  EXPECT_EQ(mru.GetItemFileName(popup.GetItems()->GetItem(2)), L"");  // the separator
  EXPECT_EQ(mru.GetItemFileName(&recent), L"");                       // not an item of the list

  // Entries removed after the menus were filled do not shift what an item opens.
  mru.RemoveItem(0);
  EXPECT_EQ(mru.GetItemFileName(clicks[0]), L"C:\\R&D\\plan  v2.txt");
}

TEST(QvMRUList, FillingTheMenusDropsInvalidEntries) {
  testsupport::TempDir dir;
  std::wstring a = dir.File(L"a.txt"), b = dir.File(L"b.txt"), c = dir.File(L"c.log");
  Touch(a);
  Touch(c);
  TQvMRUList mru;
  for (const std::wstring& f : {a, b, c}) mru.AddFile(f);  // newest first: c, b, a
  // Inserting through GetStrings goes around AddFile, which is how an empty entry gets into the
  // list here.
  mru.GetStrings().Insert(1, L"");
  TMenuItem recent;
  mru.SetRecentMenu(&recent);

  mru.RefreshList();  // the empty entry always goes; missing files stay
  EXPECT_EQ(Entries(mru), (std::vector<std::wstring>{c, b, a}));

  // Now an entry must exist on disk, so b, which was never created, is removed.
  mru.SetRemoveInvalid(true);
  mru.RefreshList();
  EXPECT_EQ(Entries(mru), (std::vector<std::wstring>{c, a}));
  EXPECT_EQ(Captions(&recent)[1], L"&1 " + a);  // the next entry takes the accelerator

  // c.log exists but does not have the listed extension, so it goes as well.
  mru.SetFileExtensions(L".txt");
  mru.RefreshList();
  EXPECT_EQ(Entries(mru), std::vector<std::wstring>{a});
}

TEST(QvMRUList, PopupLeavesOutEntriesOnDrivesThatAreNotThere) {
  std::wstring drive = AbsentDrive();
  ASSERT_FALSE(drive.empty());
  TQvMRUList mru;
  mru.SetClearMenuString(L"Clear");
  mru.AddFile(L"C:\\here.txt");
  mru.AddFile(drive + L"\\gone.txt");
  TPopupMenu popup;
  TMenuItem recent, recent2;
  mru.SetPopupMenu(&popup);
  mru.SetRecentMenu(&recent);
  mru.SetRecentMenu2(&recent2);
  mru.RefreshList();
  // The remaining file keeps &1, its place in the list, although it is the first item shown.
  EXPECT_EQ(Captions(popup.GetItems()), (std::vector<std::wstring>{L"&1 C:\\here.txt", L"-", L"Clear"}));
  EXPECT_EQ(Captions(&recent)[0], L"&0 " + drive + L"\\gone.txt");
  EXPECT_EQ(Captions(&recent2), Captions(&recent));
  // Leaving an entry out of the popup does not remove it from the list, so it can return with the
  // drive.
  EXPECT_EQ(Entries(mru).size(), 2u);
}

TEST(QvMRUList, ForgetsMenusThatGoAwayAndFreesItsItems) {
  TQvMRUList mru;
  mru.AddFile(L"C:\\a.txt");
  TMenuItem recent;
  {
    TPopupMenu popup;
    mru.SetPopupMenu(&popup);
    mru.SetRecentMenu(&recent);
    mru.RefreshList();
  }
  // The popup was destroyed while still attached. The list must drop its pointer then, or the next
  // RefreshList would use a dead menu.
  EXPECT_EQ(mru.GetPopupMenu(), nullptr);
  EXPECT_NO_THROW(mru.RefreshList());
  EXPECT_EQ(recent.GetCount(), 3);
  {
    TQvMRUList shortLived;
    shortLived.AddFile(L"C:\\b.txt");
    shortLived.SetRecentMenu(&recent);
    shortLived.RefreshList();
    // A second list filling the same menu replaces the items there, so the count stays at three
    // and does not become six.
    EXPECT_EQ(recent.GetCount(), 3);
  }
  EXPECT_EQ(recent.GetCount(), 0);  // its items went with it
}
