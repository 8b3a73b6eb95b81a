// The recovery folder's passes: which copies a pass writes, what it keeps, and that a pass
// stopped at any step (a crash, a full disk) leaves the folder restoring the old state or the
// new one whole, never a mixture or less.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/CrashRecovery.h"
#include "platform/FileUtils.h"

namespace {

// A document the pass sees: its text is what its copy holds.
struct TFakeDoc {
  std::wstring Path;
  bool Modified = false;
  std::string Text;
  uint64_t Version = 1;
};

struct TStopHere {};

class RecoveryFolderTest : public ::testing::Test {
 protected:
  std::wstring Folder() const { return Dir.Path() + L"\\temp"; }

  std::vector<TRecoveryDocument> Docs(std::vector<TFakeDoc>& Fakes) {
    std::vector<TRecoveryDocument> docs;
    for (TFakeDoc& f : Fakes) {
      TRecoveryDocument d;
      d.Entry.Path = f.Path;
      d.Entry.Modified = f.Modified;
      d.Entry.CodePage = 1252;
      d.Identity = &f;
      d.Version = f.Version;
      d.WriteCopy = [this, &f](const std::wstring& File) {
        ++Writes;
        return testsupport::WriteBytes(File, f.Text);
      };
      docs.push_back(std::move(d));
    }
    return docs;
  }

  // What the folder restores: path -> copy text ("" for a listed document without copy).
  std::map<std::wstring, std::string> Restorable(const TRecoveryFolder& F) {
    std::map<std::wstring, std::string> out;
    std::vector<TRecoveryEntry> entries;
    bool whole = false;
    if (!F.ReadList(entries, &whole)) return out;
    EXPECT_TRUE(whole);
    for (const TRecoveryEntry& e : entries) {
      if (e.Modified) {
        EXPECT_TRUE(e.HasCopy) << "a modified document without its copy";
      }
      out[e.Path] = e.HasCopy ? testsupport::ReadBytes(F.FileOf(e.Name)) : std::string();
    }
    return out;
  }

  static std::map<std::wstring, std::string> Expected(const std::vector<TFakeDoc>& Fakes) {
    std::map<std::wstring, std::string> out;
    for (const TFakeDoc& f : Fakes) out[f.Path] = f.Modified ? f.Text : std::string();
    return out;
  }

  std::set<std::wstring> FilesInFolder() {
    std::set<std::wstring> names;
    for (const TSearchRec& f : FindFiles(Folder() + L"\\*", faAnyFile & ~faDirectory)) names.insert(f.Name);
    return names;
  }

  testsupport::TempDir Dir;
  int Writes = 0;
};

TEST_F(RecoveryFolderTest, APassListsEveryTabAndCopiesOnlyChangedDocuments) {
  TRecoveryFolder folder(Folder());
  std::vector<TFakeDoc> fakes = {
      {L"C:\\a\\one.txt", false, "", 1}, {L"C:\\a\\two.txt", true, "two v1", 1}, {L"C:\\b\\two.txt", true, "other two", 1}};
  ASSERT_TRUE(folder.WritePass(Docs(fakes), TRecoveryFolder::kIdleList, nullptr));
  EXPECT_EQ(Writes, 2);
  EXPECT_EQ(Restorable(folder), Expected(fakes));
  // Two documents of one name keep two copies.
  EXPECT_EQ(FilesInFolder().size(), 3u);

  // Nothing changed: nothing is written again, the same copies stay.
  const std::set<std::wstring> before = FilesInFolder();
  ASSERT_TRUE(folder.WritePass(Docs(fakes), TRecoveryFolder::kIdleList, nullptr));
  EXPECT_EQ(Writes, 2);
  EXPECT_EQ(FilesInFolder(), before);

  // One document changed: one new copy, and its old one goes after the list.
  fakes[1].Text = "two v2";
  fakes[1].Version = 2;
  ASSERT_TRUE(folder.WritePass(Docs(fakes), TRecoveryFolder::kIdleList, nullptr));
  EXPECT_EQ(Writes, 3);
  EXPECT_EQ(Restorable(folder), Expected(fakes));
  EXPECT_EQ(FilesInFolder().size(), 3u);
}

TEST_F(RecoveryFolderTest, APassStoppedAtAnyStepRestoresTheOldOrTheNewStateWhole) {
  const std::vector<TFakeDoc> oldState = {
      {L"C:\\a\\kept.txt", true, "kept v1", 1}, {L"C:\\a\\closed.txt", true, "closed", 1}, {L"C:\\a\\same.txt", true, "same", 1}};
  const std::vector<TFakeDoc> newState = {{L"C:\\a\\kept.txt", true, "kept v2", 2},
                                          {L"C:\\a\\same.txt", true, "same", 1},
                                          {L"C:\\a\\new.txt", true, "new", 1},
                                          {L"C:\\a\\plain.txt", false, "", 1}};
  struct TPassKind {
    const wchar_t* OldList;
    const wchar_t* NewList;
  } kinds[] = {{TRecoveryFolder::kIdleList, TRecoveryFolder::kIdleList},
               {TRecoveryFolder::kIdleList, TRecoveryFolder::kSessionEndList},
               {TRecoveryFolder::kSessionEndList, TRecoveryFolder::kIdleList}};
  int run = 0;
  for (const TPassKind& kind : kinds) {
    for (int stopAt = 0;; ++stopAt) {
      SCOPED_TRACE("stop before step " + std::to_string(stopAt));
      TRecoveryFolder folder(Dir.Path() + L"\\run" + std::to_wstring(++run));
      // The identities must be the same objects from pass to pass.
      std::vector<TFakeDoc> docs = oldState;
      ASSERT_TRUE(folder.WritePass(Docs(docs), kind.OldList, nullptr));
      std::vector<TFakeDoc> next = newState;
      int step = 0;
      folder.OnStep = [&](TRecoveryStep, const std::wstring&) {
        if (step++ == stopAt) throw TStopHere{};
      };
      bool stopped = false;
      try {
        // Documents of the new state; unchanged ones share their identity with the old pass.
        std::vector<TRecoveryDocument> all;
        for (TFakeDoc& n : next) {
          TFakeDoc* id = &n;
          for (TFakeDoc& o : docs)
            if (o.Path == n.Path && o.Version == n.Version) id = &o;
          TRecoveryDocument d;
          d.Entry.Path = n.Path;
          d.Entry.Modified = n.Modified;
          d.Identity = id;
          d.Version = n.Version;
          const std::string text = n.Text;
          d.WriteCopy = [text](const std::wstring& File) { return testsupport::WriteBytes(File, text); };
          all.push_back(std::move(d));
        }
        folder.WritePass(all, kind.NewList, nullptr);
      } catch (const TStopHere&) {
        stopped = true;
      }
      folder.OnStep = nullptr;
      const auto restorable = Restorable(folder);
      EXPECT_TRUE(restorable == Expected(oldState) || restorable == Expected(newState));
      // Once the new list is in place, the state is the new one.
      if (!stopped) {
        EXPECT_EQ(restorable, Expected(newState));
        break;
      }
      ASSERT_LT(stopAt, 50);
    }
  }
}

TEST_F(RecoveryFolderTest, AnInterruptedPassLeavesTheOldListAndTheNextOneUsesItsCopies) {
  TRecoveryFolder folder(Folder());
  std::vector<TFakeDoc> fakes = {{L"C:\\one.txt", true, "one v1", 1}, {L"C:\\two.txt", true, "two v1", 1}};
  ASSERT_TRUE(folder.WritePass(Docs(fakes), TRecoveryFolder::kIdleList, nullptr));
  const auto old = Expected(fakes);
  fakes[0].Text = "one v2";
  fakes[0].Version = 2;
  fakes[1].Text = "two v2";
  fakes[1].Version = 2;
  int asked = 0;
  // The user comes back after the first document.
  EXPECT_FALSE(folder.WritePass(Docs(fakes), TRecoveryFolder::kIdleList, [&] { return asked++ < 1; }));
  EXPECT_EQ(Restorable(folder), old);
  const int writes = Writes;
  ASSERT_TRUE(folder.WritePass(Docs(fakes), TRecoveryFolder::kIdleList, nullptr));
  EXPECT_EQ(Writes, writes + 1) << "the first document's copy of the stopped pass is used";
  EXPECT_EQ(Restorable(folder), Expected(fakes));
  EXPECT_EQ(FilesInFolder().size(), 3u);
}

TEST_F(RecoveryFolderTest, AFailedCopyNeverLosesTheListedOne) {
  TRecoveryFolder folder(Folder());
  std::vector<TFakeDoc> fakes = {{L"C:\\one.txt", true, "one v1", 1}};
  ASSERT_TRUE(folder.WritePass(Docs(fakes), TRecoveryFolder::kIdleList, nullptr));
  std::vector<TRecoveryDocument> docs = Docs(fakes);
  docs[0].Version = 2;
  // The new text would need a copy in UTF-8.
  docs[0].Entry.CopyCodePage = 65001;
  docs[0].WriteCopy = [](const std::wstring&) { return false; };  // a full disk
  folder.WritePass(docs, TRecoveryFolder::kIdleList, nullptr);
  std::vector<TRecoveryEntry> entries;
  ASSERT_TRUE(folder.ReadList(entries));
  ASSERT_EQ(entries.size(), 1u);
  // The older copy stays listed: it holds more than nothing, and is read as it was written.
  ASSERT_TRUE(entries[0].HasCopy);
  EXPECT_EQ(testsupport::ReadBytes(folder.FileOf(entries[0].Name)), "one v1");
  EXPECT_EQ(entries[0].CopyCodePage, 1252);
  // The next pass tries again.
  fakes[0].Text = "one v2";
  fakes[0].Version = 2;
  ASSERT_TRUE(folder.WritePass(Docs(fakes), TRecoveryFolder::kIdleList, nullptr));
  EXPECT_EQ(Writes, 2);
  EXPECT_EQ(Restorable(folder), Expected(fakes));
}

TEST_F(RecoveryFolderTest, ADamagedListReadsWhatItCan) {
  ASSERT_TRUE(ForceDirectories(Folder()));
  TRecoveryFolder folder(Folder());
  ASSERT_TRUE(testsupport::WriteBytes(folder.FileOf(L"1~a.txt"), "copy a"));
  struct TCase {
    const char* Name;
    std::string List;
    size_t Entries;
    bool Whole;
  } cases[] = {
      {"good", "\xEF\xBB\xBF[0]\r\nName=1~a.txt\r\nPath=C:\\a.txt\r\nModified=-1\r\n\r\n", 1, true},
      {"gap", "[0]\r\nName=1~a.txt\r\nPath=C:\\a.txt\r\n[2]\r\nName=x\r\n", 1, false},
      {"garbage values",
       "[0]\r\nName=1~a.txt\r\nPath=C:\\a.txt\r\nModified=maybe\r\nDateTime=never\r\nCodePage=x\r\nLineBreaks=99\r\n"
       "Caret=a,b\r\n",
       1, true},
      {"escaping name", "[0]\r\nName=..\\..\\Fenwix.ini\r\nPath=C:\\a.txt\r\nModified=-1\r\n", 1, true},
      {"binary", std::string("\x00\xFF\x01[0\x00", 6), 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(testsupport::WriteBytes(folder.FileOf(TRecoveryFolder::kIdleList), c.List));
    std::vector<TRecoveryEntry> entries;
    bool whole = true;
    ASSERT_TRUE(folder.ReadList(entries, &whole));
    EXPECT_EQ(entries.size(), c.Entries);
    EXPECT_EQ(whole, c.Whole);
    for (const TRecoveryEntry& e : entries) {
      EXPECT_TRUE(e.Modified) << "a Modified line that is no Boolean counts as modified";
      if (e.Name.find(L'\\') != std::wstring::npos) {
        EXPECT_FALSE(e.HasCopy);
      }
      EXPECT_GE(e.LineBreaks, -1);
      EXPECT_LE(e.LineBreaks, 5);
    }
    EXPECT_TRUE(FileExists(folder.FileOf(L"1~a.txt")));
  }
}

}  // namespace
