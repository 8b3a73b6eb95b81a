// Drops on the main window through the drop targets the window registers with the system:
// files open in the order of the drag (folders passed over, missing files new), Alt turns them
// into link and image tags, a link becomes an anchor in HTML and a title and address elsewhere,
// text of another program goes in whole, and damaged data changes nothing.
#include "PictureFixtures.h"
#include "ScriptedDocuments.h"
#include "platform/Input.h"
#include "platform/OleDropTarget.h"

namespace {

// Keys held during a drop.
class THeldKeys : public TInputState {
 public:
  // Puts the object in place as the program's key state and keeps the one it replaces, which the
  // destructor puts back. Nested holders must therefore end in reverse order, as block scope
  // ensures.
  explicit THeldKeys(std::vector<int> Keys) : FKeys(std::move(Keys)) { FPrevious = SetInput(this); }
  ~THeldKeys() override { SetInput(FPrevious); }
  SHORT GetKeyState(int Key) override {
    // The high bit means the key is down, as in the Windows call of this name. The low toggle bit
    // stays clear, so a lock key in the list would read as held but not switched on.
    return std::find(FKeys.begin(), FKeys.end(), Key) != FKeys.end() ? SHORT(0x8000) : SHORT(0);
  }

 private:
  std::vector<int> FKeys;
  TInputState* FPrevious = nullptr;
};

class Drops : public ScriptedDocuments {
 protected:
  // Drags Data over Wnd and drops it at client point (X, Y); the effect the target answered.
  DWORD Drop(HWND Wnd, IDataObject* Data, int X = 0, int Y = 0, DWORD Keys = 0) {
    // Plays the part of the system's drag loop by calling the target directly: enter, over, drop.
    // Data comes with one reference that this method takes over, so both ways out release it and
    // callers must not use it afterwards.
    IDropTarget* target = Form->GetDropTarget()->GetInterface(Wnd);
    EXPECT_NE(target, nullptr) << "the window is registered";
    if (!target) {
      Data->Release();
      return DROPEFFECT_NONE;
    }
    // OLE hands drop targets screen coordinates, while the tests think in client points.
    POINT p{X, Y};
    ClientToScreen(Wnd, &p);
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->DragEnter(Data, Keys, {p.x, p.y}, &effect);
    target->DragOver(Keys, {p.x, p.y}, &effect);
    // The effect goes in as what the source allows and comes back as what the target chose. The
    // two calls before have overwritten it, so the full choice is offered again.
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->Drop(Data, Keys, {p.x, p.y}, &effect);
    Data->Release();
    return effect;
  }
  DWORD Drop(TWinControl* Control, const TDropData& Data, DWORD Keys = 0) {
    return Drop(Control->GetHandle(), CreateDropDataObject(Data), 0, 0, Keys);
  }
  std::vector<std::wstring> Captions() {
    std::vector<std::wstring> out;
    for (int i = 0; i < Tabs().GetPageCount(); ++i) out.push_back(Tabs().GetPage(i)->GetCaption());
    return out;
  }
  std::wstring Text(TQvMemo* Memo) { return Memo->GetLines()->GetTextStr(); }
};

TEST_F(Drops, FilesOpenInTheirOrderFoldersPassedOverMissingOnesNew) {
  TQvMemo* first = Open(L"first.txt", "1");
  ASSERT_TRUE(ForceDirectories(Dir.File(L"folder")));
  TDropData data;
  // The folder stands between two files, so the check shows that passing it over does not end the
  // list.
  data.Files = {MakeFile(L"z.txt", "z"), Dir.File(L"missing.txt"), Dir.File(L"folder"), MakeFile(L"a.txt", "a")};
  EXPECT_EQ(Drop(first, data), static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_EQ(Captions(), (std::vector<std::wstring>{L"first.txt", L"z.txt", L"missing.txt", L"a.txt"}));
  // Page 2 is missing.txt: first.txt has page 0, z.txt page 1, and the folder takes none.
  EXPECT_TRUE(Form->GetMemoControl(2)->GetNewDocument());
  EXPECT_EQ(Asked.size(), 0u) << "a dropped missing file is made without a question";

  // The tab bar takes files too.
  TDropData more;
  more.Files = {MakeFile(L"b.txt", "b")};
  Drop(Form->GetPageControl(), more);
  // Four tabs from before and b.txt make five.
  EXPECT_EQ(Tabs().GetPageCount(), 5);
}

TEST_F(Drops, ALinkIsAnAnchorInHtmlAndTitleAndAddressElsewhere) {
  const struct {
    const wchar_t* Name;
    bool Html;
    const wchar_t* Title;
    const wchar_t* Text;
  } cases[] = {
      {L"page.html", true, L"Home", L"<a href=\"http://example.org/\">Home</a>"},
      {L"note.txt", false, L"Home", L"Home\r\nhttp://example.org/"},
      {L"bare.txt", false, L"", L"http://example.org/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TQvMemo* memo = Open(c.Name, "");
    // Set by hand, so the expected form depends on the case's flag and not on what opening made of
    // the file name.
    memo->SetIsHtml(c.Html);
    TDropData data;
    data.Link = L"http://example.org/";
    data.Title = c.Title;
    Drop(memo, data);
    EXPECT_EQ(Text(memo), c.Text);
  }
}

TEST_F(Drops, TextOfAnotherProgramGoesInWhole) {
  TQvMemo* memo = Open(L"t.txt", "");
  TDropData data;
  data.HasText = true;
  data.Text = L"abc";
  EXPECT_EQ(Drop(memo, data), static_cast<DWORD>(DROPEFFECT_COPY)) << "the other program keeps its text";
  EXPECT_EQ(Text(memo), L"abc");
}

TEST_F(Drops, AltTurnsFilesIntoLinkAndImageTags) {
  ASSERT_TRUE(ForceDirectories(Dir.File(L"img")));
  // A GIF's image descriptor size (little-endian) and a PNG's IHDR size (big-endian).
  const std::wstring gif = MakeFile(
      L"img\\a.gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00" "\x2C\0\0\0\0\x20\x00\x10\x00\x00", 23) +
                          std::string(20, '\0'));
  // The lengths are given because the literals hold zero bytes, at which a plain C string would
  // end. Here 8 bytes of signature, 4 of chunk length, 4 of chunk type and two 4-byte sizes make
  // 24.
  const std::wstring png = MakeFile(L"img\\b.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x00\0\0\0\x40", 24) +
                                                       std::string(20, '\0'));
  const std::wstring other = MakeFile(L"doc.pdf", "%PDF");
  TQvMemo* memo = Open(L"page.html", "");
  TDropData data;
  data.Files = {gif, png, other};
  {
    // Alt counts as held only inside this block, which has to enclose the whole drop.
    THeldKeys alt({VK_MENU, VK_LMENU});
    Drop(memo, data);
  }
  // The GIF's logical screen says 1 by 1, so 32 by 16 (0x20, 0x10) can only come from the image
  // descriptor. The PNG's 00 00 01 00 is 256 and its 00 00 00 40 is 64. The PDF, being no picture,
  // gets an anchor.
  EXPECT_EQ(Text(memo),
            L"<img src=\"img/a.gif\" width=\"32\" height=\"16\" alt=\"\" />\r\n"
            L"<img src=\"img/b.png\" width=\"256\" height=\"64\" alt=\"\" />\r\n"
            L"<a href=\"doc.pdf\">doc.pdf</a>");
  EXPECT_EQ(Tabs().GetPageCount(), 1) << "nothing opens";
}

TEST_F(Drops, AltDroppedPicturesOfTheSystemsKindsGetTheirSizes) {
  using namespace testsupport;
  ASSERT_TRUE(WriteJpeg(Dir.File(L"e.jpg"), 40, 30));
  const std::wstring files[] = {
      MakeFile(L"a.bmp", BmpBytes(5, 3)),
      MakeFile(L"b.ico", IcoBytes(24, 16)),
      Dir.File(L"e.jpg"),
      MakeFile(L"c.emf", EmfBytes({0, 0, 3200, 1600}, {1000, 1000}, {100, 100})),
      MakeFile(L"d.wmf", WmfBytes(2880, 1440, 1440)),
      MakeFile(L"bad.bmp", "BM damaged"),
  };
  TQvMemo* memo = Open(L"page.html", "");
  TDropData data;
  data.Files.assign(std::begin(files), std::end(files));
  {
    THeldKeys alt({VK_MENU, VK_LMENU});
    Drop(memo, data);
  }
  // The EMF frame counts hundredths of a millimetre: 3200 is 32 mm, and 1000 pixels on 100 mm make
  // that 320. The WMF is 2880 units at 1440 to the inch, two inches, or 192 pixels at 96 per inch.
  // The damaged bitmap still gets its tag, with zero sizes.
  EXPECT_EQ(Text(memo),
            L"<img src=\"a.bmp\" width=\"5\" height=\"3\" alt=\"\" />\r\n"
            L"<img src=\"b.ico\" width=\"24\" height=\"16\" alt=\"\" />\r\n"
            L"<img src=\"e.jpg\" width=\"40\" height=\"30\" alt=\"\" />\r\n"
            L"<img src=\"c.emf\" width=\"320\" height=\"160\" alt=\"\" />\r\n"
            L"<img src=\"d.wmf\" width=\"192\" height=\"96\" alt=\"\" />\r\n"
            L"<img src=\"bad.bmp\" width=\"0\" height=\"0\" alt=\"\" />");
}

TEST_F(Drops, DamagedDataChangesNothing) {
  TQvMemo* memo = Open(L"keep.txt", "keep");
  // Twenty bytes are just the DROPFILES header, whose first field is the offset of the list: 0x7f
  // is 127, far past the end.
  std::string hdrop(20, '\0');
  hdrop[0] = '\x7f';  // the list would start beyond the block
  // A name with "#" gives a standard clipboard format by number: 15 is CF_HDROP, 13 is
  // CF_UNICODETEXT. The last object offers no format at all.
  const std::vector<std::vector<std::pair<std::wstring, std::string>>> objects = {
      {{L"#15", hdrop}},
      {{L"#15", std::string(3, '\0')}},       // shorter than its header
      {{L"#13", std::string("a", 1)}},        // half a character
      {{L"UniformResourceLocatorW", ""}},     // an empty link
      {{L"FileGroupDescriptorW", "\x01"}},    // a title without a link
      {},
  };
  for (const auto& blocks : objects) {
    EXPECT_EQ(Drop(memo->GetHandle(), CreateRawDataObject(blocks)), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(Text(memo), L"keep");
    EXPECT_EQ(Tabs().GetPageCount(), 1);
  }
}

// Needs no window, as the function is static. A relative path needs a common root: a file on
// another drive, or a document that has only a name, gets the full path with forward slashes.
TEST(FileLinkText, PathsAreRelativeToTheDocument) {
  const struct {
    const wchar_t* Document;
    const wchar_t* File;
    const wchar_t* Text;
  } cases[] = {
      {L"C:\\site\\index.html", L"C:\\site\\pages\\a.html", L"<a href=\"pages/a.html\">a.html</a>"},
      {L"C:\\site\\sub\\index.html", L"C:\\site\\b.txt", L"<a href=\"../b.txt\">b.txt</a>"},
      {L"C:\\site\\index.html", L"D:\\other\\c.txt", L"<a href=\"D:/other/c.txt\">c.txt</a>"},
      {L"New1.html", L"C:\\x\\d.svg", L"<img src=\"C:/x/d.svg\" width=\"144\" height=\"144\" alt=\"\" />"},
      {L"C:\\site\\index.html", L"C:\\site\\gone.gif", L"<img src=\"gone.gif\" width=\"0\" height=\"0\" alt=\"\" />"},
  };
  for (const auto& c : cases) EXPECT_EQ(TMainForm::FileLinkText(c.Document, c.File), c.Text) << c.File;
}

}  // namespace

namespace {

// No drag loop runs here that could delete the moved text afterwards, so the source's final text
// shows that the drop itself took it out.
TEST_F(Drops, TextOfTheWindowsEditorsMovesOrIsCopiedWithCtrl) {
  const struct {
    const char* Name;
    bool SameEditor;
    DWORD Keys;
    const wchar_t* Source;  // the source afterwards
    const wchar_t* Target;
    DWORD Effect;
  } cases[] = {
      {"move to another editor", false, 0, L"def", L"abcxyz", DROPEFFECT_MOVE},
      {"copy to another editor", false, MK_CONTROL, L"abcdef", L"abcxyz", DROPEFFECT_COPY},
      {"copy within one editor", true, MK_CONTROL, L"abcdefabc", nullptr, DROPEFFECT_COPY},
      {"move within one editor", true, 0, L"defabc", nullptr, DROPEFFECT_MOVE},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TQvMemo* source = Open(L"src" + std::to_wstring(n) + L".txt", "abcdef");
    TQvMemo* target = c.SameEditor ? source : Open(L"dst" + std::to_wstring(n) + L".txt", "xyz");
    ++n;
    source->SetSelectionSilent(0, 0, 3, 0);
    ASSERT_EQ(source->GetSelText(), L"abc");
    // The drop point: the start of the target's first row, or the end of the source's.
    const RECT r = target->EditorRect(true, -1);
    // Column 6 is the end of "abcdef". Moving "abc" there leaves "defabc", since the insertion
    // point shifts back by the three characters removed; copying gives "abcdefabc".
    const int col = target == source ? 6 : 0;
    // One pixel into the cell and half a row down, so the point falls clearly within the intended
    // column and row.
    const POINT at{r.left + col * target->GetCellSize().W + 1, r.top + target->GetCellSize().H / 2};
    const DWORD effect =
        Drop(target->GetHandle(), TOleTextSource::CreateDataObject(source->GetHandle(), L"abc"), at.x, at.y, c.Keys);
    EXPECT_EQ(effect, c.Effect);
    EXPECT_EQ(Text(source), c.Source);
    // Within one editor there is no second text to compare, and the case leaves Target null.
    if (c.Target) EXPECT_EQ(Text(target), c.Target);
  }
}

}  // namespace
