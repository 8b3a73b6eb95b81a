// Which text of a row names a picture, which such paths may be opened, and where a relative one
// lies: pure functions, and the file system for the last.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "memo/editor/ImageHintPath.h"

namespace {

TEST(QvMemoImageHintPath, TheQuotedTextAroundTheColumnNamesThePicture) {
  struct TCase {
    const wchar_t* Row;
    int Column;
    const wchar_t* Want;  // nullptr: no picture there
  } cases[] = {
      {LR"(<img src="img/logo.PNG">)", 15, L"img/logo.PNG"},  // on the name, extension in capitals
      {LR"(<img src="img/logo.png">)", 22, L"img/logo.png"},  // on the closing quote
      {LR"(<img src="img/logo.png">)", 9, nullptr},           // on the opening quote: the text left of it
      {LR"(<img src="img/logo.png">)", 23, nullptr},          // right of the closing quote
      {LR"(a { background: url('pics/b.gif'); })", 22, L"pics/b.gif"},
      {LR"(a { background: url("../b.jpeg"); })", 22, L"../b.jpeg"},
      {LR"(a { background: url(b.png); })", 22, nullptr},  // unquoted: the whole row, ending "}"
      {L"images/photo.jpg", 3, L"images/photo.jpg"},       // no quotes: the whole row
      {L"see photo.jpg now", 6, nullptr},
      {LR"("a.ico" "b.bmp")", 10, L"b.bmp"},  // the second of two paths
      {LR"("a.ico" "b.bmp")", 7, nullptr},    // the blank between them
      {LR"("a.ico")", 0, nullptr},            // column 0 on the opening quote: nothing left of it
      {LR"("a.ico")", 1, L"a.ico"},
      {L"src=a.png", 100, L"src=a.png"},  // beyond the row's end: taken as the end
      {LR"(x = "a.png")", 100, nullptr},  // the end is right of the closing quote
      {L"a.png", -5, L"a.png"},
      {L"", 0, nullptr},
      {LR"("a.png.txt")", 3, nullptr},
      {LR"("a.png\readme")", 3, nullptr},  // the extension belongs to the last name only
      {LR"("a.svg")", 3, nullptr},
      {LR"("png")", 2, nullptr},
      {LR"("C:\pics\x.JPG")", 5, L"C:\\pics\\x.JPG"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << testing::PrintToString(std::wstring(c.Row)) << " column " << c.Column);
    std::wstring path = L"stale";
    EXPECT_EQ(c.Want != nullptr, ImagePathAt(c.Row, c.Column, path));
    EXPECT_EQ(c.Want ? std::wstring(c.Want) : std::wstring(), path);
  }
}

TEST(QvMemoImageHintPath, NetworkAndDevicePathsAreRefused) {
  struct TCase {
    const wchar_t* Path;
    bool Local;
  } cases[] = {
      {L"img/logo.png", true},
      {L"..\\x.png", true},
      {L"C:\\pics\\x.png", true},
      {L"C:/pics/x.png", true},
      {L"/img/x.png", true},  // root-relative: counted from the document's folder
      {L"console.png", true},
      {L"com10.png", true},
      {L"nul_x.png", true},
      {L"\\\\host\\share\\x.png", false},
      {L"//host/share/x.png", false},
      {L"\\/host/share/x.png", false},
      {L"\\\\?\\C:\\x.png", false},
      {L"\\\\?\\UNC\\host\\share\\x.png", false},
      {L"\\\\.\\COM1", false},
      {L"C:x.png", false},  // the drive's current folder
      {L"a.png:stream", false},
      {L"http://host/x.png", false},
      {L"file:///C:/x.png", false},
      {L"nul.png", false},
      {L"img/COM1.png", false},
      {L"LPT9.jpg", false},
      {L"aux .gif", false},
      {L"CON", false},
      {L"a*.png", false},
      {L"a?.png", false},
      {L"a\x01.png", false},
      {L"", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Path)));
    EXPECT_EQ(c.Local, IsLocalImagePath(c.Path));
  }
}

TEST(QvMemoImageHintPath, ExpandRelativePathJoinsAndResolvesDots) {
  struct TCase {
    const wchar_t *Path, *Folder, *Want;
  } cases[] = {
      {L"img\\a.png", L"C:\\doc", L"C:\\doc\\img\\a.png"},
      {L"img\\a.png", L"C:\\doc\\", L"C:\\doc\\img\\a.png"},
      {L".\\a.png", L"C:\\doc", L"C:\\doc\\a.png"},
      {L"..\\a.png", L"C:\\doc\\sub", L"C:\\doc\\a.png"},
      {L"x\\..\\..\\a.png", L"C:\\doc\\sub", L"C:\\doc\\a.png"},
      {L"..\\..\\..\\a.png", L"C:\\doc", L"C:\\a.png"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Path) + L" in " + c.Folder));
    EXPECT_EQ(std::wstring(c.Want), ExpandRelativePath(c.Path, c.Folder));
  }
  // The joined path is measured before the system call, which takes at most 259 characters.
  const std::wstring folder = L"C:\\" + std::wstring(240, L'd');
  const std::wstring fits(259 - folder.size() - 1, L'a');
  EXPECT_EQ(folder + L"\\" + fits, ExpandRelativePath(fits, folder));
  EXPECT_EQ(L"", ExpandRelativePath(fits + L"a", folder));
  EXPECT_EQ(L"", ExpandRelativePath(std::wstring(5000, L'a') + L".png", folder));
  EXPECT_EQ(L"", ExpandRelativePath(L"..\\" + std::wstring(300, L'a') + L"\\..\\x.png", L"C:\\d"));
}

// The document's folder is where a relative path is looked for; the process's current folder is
// not, and a picture outside the document's share is never reached.
TEST(QvMemoImageHintPath, ResolveLooksInTheDocumentsFolderOnly) {
  testsupport::TempDir tmp;
  const std::wstring site = tmp.File(L"site");
  ASSERT_TRUE(CreateDirectoryW(site.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((site + L"\\img").c_str(), nullptr));
  const std::wstring inSite = site + L"\\img\\a.png", outside = tmp.File(L"b.png");
  ASSERT_TRUE(testsupport::WriteBytes(inSite, "x"));
  ASSERT_TRUE(testsupport::WriteBytes(outside, "x"));
  const std::wstring other = tmp.File(L"other");
  ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));

  // The current folder holds img\a.png too: a document elsewhere must not find it there.
  wchar_t oldDir[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, oldDir);
  ASSERT_TRUE(SetCurrentDirectoryW(site.c_str()));
  struct TCase {
    const wchar_t* Path;
    std::wstring Folder, Want;
  } cases[] = {
      {L"img/a.png", site, inSite},
      {L"img\\a.png", site + L"\\", inSite},
      {L"/img/a.png", site, inSite},
      {L"../b.png", site, outside},
      {L"img/../../b.png", site, outside},
      {L"img/missing.png", site, L""},
      {L"img/a.png", other, L""},  // only in the current folder
      {L"img/a.png", L"", L""},    // a document never saved
      {L"b.png", site, L""},
      {L"site/img/a.png", tmp.Path(), inSite},
      {L"\\\\localhost\\share\\a.png", site, L""},
      {L"..\\..\\other\\a.png", L"\\\\host\\share\\doc", L""},  // out of the document's share
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Path) + L" in " + c.Folder));
    EXPECT_EQ(c.Want, ResolveImagePath(c.Path, c.Folder));
  }
  // A path with a drive is taken as it is, wherever the document lies.
  EXPECT_EQ(outside, ResolveImagePath(outside, other));
  SetCurrentDirectoryW(oldDir);
}

}  // namespace
