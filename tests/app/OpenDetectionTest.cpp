// How a file's first bytes decide the way it is opened (DOS text, UTF-16 in either order,
// binary, or detected text), and the code-page question when the detector is unsure.
#include "DocumentWindow.h"

#include "app/AutoDetect.h"
#include "app/OpenSaveDlg.h"
#include "common/CharsetMap.h"
#include "common/CodePageDetect.h"
#include "memo/editor/QvMemo.h"
#include "platform/StringList.h"

namespace {

// Utf16LE alone writes no mark, as the rows without one show, so the bytes FF FE are put in front
// here.
std::string Utf16LEWithMark(const std::wstring& Text) { return "\xFF\xFE" + testsupport::Utf16LE(Text); }

// Plain ASCII with line breaks, so in UTF-16 little-endian the second byte of each character is
// zero.
const wchar_t kProse[] = L"The quick brown fox jumps over the lazy dog.\r\nAnd then it ran away home.\r\n";

class OpenDetection : public DocumentWindow {
 protected:
  // IsFileType takes no path: it reads the file name from the open dialog, so the name has to be
  // set first. Mode and Sniffed are filled by the call, Sniffed with the bytes that were looked
  // at.
  TFileType Detect(const std::wstring& Path, TOpenAs& Mode, std::string& Sniffed) {
    Form->GetOpenSaveDialog()->SetFileName(Path);
    return Form->IsFileType(Mode, Sniffed);
  }
};

TEST_F(OpenDetection, TheFirstBytesAndTheNameChooseTheOpenMode) {
  struct TCase {
    const char* Name;
    const wchar_t* File;
    std::string Bytes;
    const wchar_t* Settings;
    TOpenAs Mode;
    TFileType Result;
  };
  // The length 8 is given because the literal holds zero bytes. Without it the string would end
  // after "MZ\x90" and lose the control byte 03.
  const std::string binaryBytes("MZ\x90\x00\x03\x00\x00\x00", 8);
  // The result is ftText in each row, even for binary content, so it is the mode that tells the
  // rows apart. Tabs and line breaks do not count as control bytes. A user list entry matches when
  // the lower-case extension and a following blank are found in it: "x.tif" matches ".tiff .tif
  // .zip" through ".tif ", while "x.foo" misses ".bar .foo" because nothing follows the last
  // entry.
  const TCase cases[] = {
      {"dos art keeps its control bytes as text", L"art.nfo", "\x01\x02\xDB\xDB\r\n", L"", oaASCII, ftText},
      {"the extension counts in any case", L"ART.Diz", "\xDB\xDB\x00\x01", L"", oaASCII, ftText},
      {"a listed extension with a control byte", L"tool.exe", binaryBytes, L"", oaBinary, ftText},
      {"a listed extension holding only text", L"notes.exe", "just text\r\n\tand a tab\n", L"", oaNone, ftText},
      {"the second default list counts too", L"photo.tiff", std::string("II*\0", 4), L"", oaBinary, ftText},
      {"an unlisted extension with a control byte", L"data.xyz", binaryBytes, L"", oaNone, ftText},
      {"UTF-16 with its mark", L"le.txt", Utf16LEWithMark(kProse), L"", oaUnicode, ftText},
      {"UTF-16 without a mark", L"le-bare.txt", testsupport::Utf16LE(kProse), L"", oaUnicode, ftText},
      {"no UTF-16 test when both keys are off", L"le-off.txt", testsupport::Utf16LE(kProse),
       L"[EditorMisc]\r\nDetectUTF8=0\r\nDetectAll=0\r\n", oaNone, ftText},
      {"DetectAll alone switches the test on", L"le-all.txt", testsupport::Utf16LE(kProse),
       L"[EditorMisc]\r\nDetectUTF8=0\r\nDetectAll=1\r\n", oaUnicode, ftText},
      {"plain ASCII text", L"plain.txt", "plain words\r\nand more\r\n", L"", oaNone, ftText},
      {"an empty file", L"empty.txt", "", L"", oaNone, ftText},
      {"a user list's last entry without blank never matches", L"x.foo", binaryBytes,
       L"[EditorMisc]\r\nOpenAsBinary=.bar .foo\r\n", oaNone, ftText},
      {"a user list entry in capitals never matches", L"x.bar", binaryBytes,
       L"[EditorMisc]\r\nOpenAsBinary=.BAR .foo \r\n", oaNone, ftText},
      {"a user list lists .tif after .tiff", L"x.tif", binaryBytes,
       L"[EditorMisc]\r\nOpenAsBinary=.tiff .tif .zip\r\n", oaBinary, ftText},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The settings are written before the window is created, and each row gets a window of its
    // own, so one row's settings do not carry over into the next.
    WriteSettings(c.Settings);
    Create();
    const std::wstring path = MakeFile(c.File, c.Bytes);
    TOpenAs mode = oaNone;
    std::string sniffed;
    EXPECT_EQ(Detect(path, mode, sniffed), c.Result);
    EXPECT_EQ(mode, c.Mode);
    // At most 4096 bytes come back. For a shorter file substr gives the whole content, so an empty
    // file expects an empty string.
    EXPECT_EQ(sniffed, c.Bytes.substr(0, 4096));
    EXPECT_TRUE(Asked.empty());
    delete Form;
    Form = nullptr;
  }
}

// The file has 4097 bytes with the control byte at offset 4096, the first one left out. The name
// ends in .exe because that extension is on the default list, where a control byte within the look
// would give oaBinary.
TEST_F(OpenDetection, OnlyTheFirst4096BytesAreLookedAt) {
  Create();
  // A control byte beyond the look does not make a listed extension binary.
  const std::wstring path = MakeFile(L"long.exe", std::string(4096, 'a') + '\x01');
  TOpenAs mode = oaNone;
  std::string sniffed;
  EXPECT_EQ(Detect(path, mode, sniffed), ftText);
  EXPECT_EQ(mode, oaNone);
  EXPECT_EQ(sniffed.size(), 4096u);
}

// UnicodeOpenMode gets the result flags of the Windows call IsTextUnicode as a plain number, so
// the choice is tested without depending on what the system would guess for these bytes.
TEST(OpenDetectionRules, TheSystemsUtf16AnswerChoosesTheByteOrder) {
  const std::string text = testsupport::Utf16LE(L"text");
  // The bytes are 61 00 00 00 62 00, which hold neighbouring zeros. The other sample, "text", has
  // a letter between its zeros and so no such pair.
  const std::string zeros = testsupport::Utf16LE(L"a") + std::string(2, '\0') + testsupport::Utf16LE(L"b");
  // Little-endian flags are honoured before big-endian ones. Zero pairs matter when an order rests
  // on statistics and they are forbidden: ASCII16 with zeros gives oaBinary and ftBinary then, but
  // oaNone and ftText when they are allowed. A signature flag wins even over forbidden pairs, and
  // flags that name no order leave the mode at oaNone.
  struct TCase {
    const char* Name;
    int Tests;
    const std::string& Bytes;
    bool AllowIllegal;
    TOpenAs Mode;
    TFileType Result;
  } cases[] = {
      {"little-endian statistics", IS_TEXT_UNICODE_ASCII16, text, true, oaUnicode, ftText},
      {"little-endian mark", IS_TEXT_UNICODE_SIGNATURE, text, true, oaUnicode, ftText},
      {"big-endian controls", IS_TEXT_UNICODE_REVERSE_CONTROLS, text, true, oaUnicodeBE, ftText},
      {"both orders: little-endian wins", IS_TEXT_UNICODE_CONTROLS | IS_TEXT_UNICODE_REVERSE_ASCII16, text, true,
       oaUnicode, ftText},
      {"zero pairs allowed stay undecided", IS_TEXT_UNICODE_ASCII16, zeros, true, oaNone, ftText},
      {"zero pairs forbidden are binary", IS_TEXT_UNICODE_ASCII16, zeros, false, oaBinary, ftBinary},
      {"a mark outweighs zero pairs", IS_TEXT_UNICODE_REVERSE_SIGNATURE, zeros, false, oaUnicodeBE, ftText},
      {"no order reported", IS_TEXT_UNICODE_NULL_BYTES, zeros, false, oaNone, ftText},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TOpenAs mode = oaNone;
    EXPECT_EQ(UnicodeOpenMode(c.Tests, c.Bytes, c.AllowIllegal, mode), c.Result);
    EXPECT_EQ(mode, c.Mode);
  }
}

TEST_F(OpenDetection, AMissingFileEmptiesTheRecordAndAnUnreadableOneIsReported) {
  Create();
  TOpenAs mode = oaNone;
  std::string sniffed;
  // ftText does not mean success here. The emptied file name in the dialog is what tells the
  // caller that there is nothing to open.
  EXPECT_EQ(Detect(Dir.File(L"gone.txt"), mode, sniffed), ftText);
  EXPECT_EQ(Form->GetOpenSaveDialog()->GetFileName(), L"");
  EXPECT_TRUE(Asked.empty()) << "the caller ends the open without a message";

  const std::wstring locked = MakeFile(L"locked.txt", "text");
  // Share mode 0 refuses any other open while this handle lives, so the file exists but cannot be
  // read. That is the case which returns ftError.
  HANDLE held = CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Detect(locked, mode, sniffed), ftError);
  CloseHandle(held);
  // Asked is not cleared between the two halves, so a count of one also confirms that the missing
  // file added no message.
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Type, TMsgDlgType::mtError);
  EXPECT_FALSE(Asked[0].Text.empty());
}

// Two zero bytes side by side count at any offset, odd ones included: "a\0\0b" has its pair at
// offsets 1 and 2. Zeros with another byte between them, as in "a\0b\0", do not. The lengths are
// given because the literals contain zeros.
TEST(OpenDetectionRules, ZeroPairsAreCountedFromTheFirstByte) {
  struct TCase {
    std::string Bytes;
    bool Pair;
  } cases[] = {
      {std::string("", 0), false},
      {std::string("\0", 1), false},
      {std::string("\0\0", 2), true},
      {std::string("a\0\0b", 4), true},
      {std::string("a\0\0", 3), true},
      {std::string("\0a\0b", 4), false},
      {std::string("\0a\0\0", 4), true},
      {std::string("a\0b\0", 4), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Bytes));
    EXPECT_EQ(HasZeroBytePair(c.Bytes), c.Pair);
  }
}

// A row reads name|share#confidence, best candidate first. With two or more rows the first needs a
// share above 50 and a high confidence (74 is too low, 80 is enough), and the second must not have
// a positive confidence: 5 asks, while -1 or a missing number does not. A single row never asks,
// even with 10#10.
TEST(OpenDetectionRules, TheUserIsAskedOnlyWhenTheDetectorIsUnsure) {
  struct TCase {
    const char* Name;
    std::vector<std::wstring> Rows;
    bool Ask;
  } cases[] = {
      {"one row never asks", {L"UTF-8|10#10"}, false},
      {"sure and dominant", {L"UTF-8|60#80", L"Western European (Windows)|40#-1"}, false},
      {"a share of 50 is not dominant", {L"UTF-8|50#80", L"Western European (Windows)|40#-1"}, true},
      {"a confident second candidate", {L"UTF-8|90#95", L"Cyrillic (Windows)|10#5"}, true},
      {"low confidence", {L"UTF-8|90#74", L"Cyrillic (Windows)"}, true},
      {"a plain second row counts as 0", {L"UTF-8|90#95", L"Cyrillic (Windows)"}, false},
      {"a first row without confidence asks", {L"UTF-8|90", L"Cyrillic (Windows)"}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringList rows;
    for (const auto& r : c.Rows) rows.Add(r);
    EXPECT_EQ(NeedsCodePageQuestion(rows), c.Ask);
  }
}

TEST_F(OpenDetection, TheQuestionOffersTheCandidatesAndTheChoiceBecomesTheCodePage) {
  Create();
  // The names come from the same map that turns a chosen name back into a code page, so the rows
  // do not depend on how the map spells them.
  const std::wstring western = CharsetMap::CodePageToCharsetName(1252);
  const std::wstring cyrillic = CharsetMap::CodePageToCharsetName(1251);
  TStringList rows;
  // A share of 50 is not above the limit and 60 is a low confidence, so the question is certain to
  // come up.
  rows.Add(western + L"|50#60");
  rows.Add(cyrillic + L"|30#20");
  rows.Add(L"Greek (Windows)");
  struct TCase {
    const char* Name;
    int Pick;  // -1: none chosen
    TModalResult Answer;
    uint32_t Expected;
  } cases[] = {
      {"OK on a candidate", 1, mrOk, 1251},
      {"cancel keeps the detected code page", 1, mrCancel, 1252},
      {"OK without a choice keeps it", -1, mrOk, 1252},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TAutoDetectForm::TItem> shown;
    std::wstring caption;
    // This stands in for the user: it copies what the dialog shows, picks a row and returns the
    // button. Any other form gets mrNone, which leaves the copies empty and fails the checks
    // below.
    Answer = [&](const TPromptRequest& R) {
      auto* dialog = dynamic_cast<TAutoDetectForm*>(R.Form);
      if (!dialog) return mrNone;
      shown = dialog->GetItems();
      caption = dialog->FFileName;
      dialog->SelectItem(c.Pick);
      return c.Answer;
    };
    // The code page goes in as the detected one and comes out as the chosen one, so cancelling or
    // confirming without a choice must leave 1252 as it is.
    uint32_t cp = 1252;
    Form->MemoDetectCP(Form, cp, rows, L"C:\\some\\where\\letter.txt");
    EXPECT_EQ(cp, c.Expected);
    EXPECT_EQ(caption, L"letter.txt");
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].Caption, western);
    EXPECT_EQ(shown[0].Appearance, L"50");
    EXPECT_EQ(shown[0].Confidence, L"60");
    EXPECT_EQ(shown[2].Caption, L"Greek (Windows)");
    // A row without numbers shows an empty share, not 0.
    EXPECT_EQ(shown[2].Appearance, L"");
  }
}

TEST_F(OpenDetection, AConfidentDetectionAsksNothing) {
  Create();
  TStringList rows;
  // A share of 90 and a confidence of 95 pass, and the second row has no confidence, so no
  // question is due.
  rows.Add(L"Western European (Windows)|90#95");
  rows.Add(L"Greek (Windows)");
  uint32_t cp = 1252;
  Form->MemoDetectCP(Form, cp, rows, L"C:\\a.txt");
  EXPECT_EQ(cp, 1252u);
  EXPECT_TRUE(Asked.empty());
}

TEST_F(OpenDetection, TheShownDialogStartsOnTheFirstRowAndADoubleClickConfirms) {
  Create();
  TAutoDetectForm dialog(Form);
  dialog.FFileName = L"letter.txt";
  TStringList rows;
  rows.Add(L"First|60#50");
  rows.Add(L"Second");
  // The list is filled and the file name set before Show, because showing selects the first row
  // and puts the name into the caption.
  dialog.FillList(rows);
  dialog.Show();
  EXPECT_EQ(dialog.GetCaption(), L"Detect - letter.txt");
  EXPECT_EQ(dialog.GetSelectedIndex(), 0);
  EXPECT_EQ(dialog.FEncodingName, L"First") << "showing chooses the first row";
  HWND list = GetDlgItem(dialog.GetHandle(), 100);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
  // LB_SETCURSEL moves the selection but sends the parent no notification, so the test sends
  // LBN_SELCHANGE itself, as a click would cause.
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  SendMessageW(dialog.GetHandle(), WM_COMMAND, MAKEWPARAM(100, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  EXPECT_EQ(dialog.FEncodingName, L"Second");
  SendMessageW(dialog.GetHandle(), WM_COMMAND, MAKEWPARAM(100, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
  EXPECT_EQ(dialog.GetModalResult(), mrOk);
}

// The keys of a dialog: arrows choose in the list, Enter confirms (on Cancel it cancels), Esc
// cancels wherever the focus is, Tab and Shift+Tab go round the list and the buttons.
TEST_F(OpenDetection, TheDialogAnswersTheKeyboard) {
  Create();
  // SendMessageW returns after the window procedure has run, so the effect of a key can be checked
  // at once without a message loop.
  auto key = [](HWND Wnd, WORD Key) {
    SendMessageW(Wnd, WM_KEYDOWN, Key, 1);
    SendMessageW(Wnd, WM_KEYUP, Key, 0xC0000001);
  };
  struct TCase {
    const char* Name;
    int Focus;  // control id: the list (100), IDOK or IDCANCEL
    WORD Key;
    TModalResult Expected;
  } cases[] = {
      {"Enter in the list", 100, VK_RETURN, mrOk},       {"Esc in the list", 100, VK_ESCAPE, mrCancel},
      {"Enter on OK", IDOK, VK_RETURN, mrOk},            {"Enter on Cancel", IDCANCEL, VK_RETURN, mrCancel},
      {"Esc on OK", IDOK, VK_ESCAPE, mrCancel},          {"Tab in the list", 100, VK_TAB, mrNone},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new dialog for each row, so the modal result of one key cannot be taken for that of the
    // next.
    TAutoDetectForm dialog(Form);
    TStringList rows;
    rows.Add(L"First|60#50");
    rows.Add(L"Second");
    dialog.FillList(rows);
    dialog.Show();
    HWND list = GetDlgItem(dialog.GetHandle(), 100);
    ASSERT_NE(list, nullptr);
    SetFocus(list);
    // Show selected the first row, so one Down must reach "Second". This also proves that the list
    // handles keys before the row's own key is tried.
    key(list, VK_DOWN);
    EXPECT_EQ(dialog.FEncodingName, L"Second") << "the arrow chooses the next row";
    HWND from = GetDlgItem(dialog.GetHandle(), c.Focus);
    SetFocus(from);
    key(from, c.Key);
    // Tab expects mrNone: it moves the focus and leaves the dialog undecided.
    EXPECT_EQ(dialog.GetModalResult(), c.Expected);
    if (c.Key == VK_TAB) EXPECT_EQ(GetFocus(), GetDlgItem(dialog.GetHandle(), IDOK)) << "Tab goes on to OK";
  }
}

// A detector that is unsure between two code pages, the wrong one first.
class TUnsureDetector : public codepage::TCodePageDetector {
 public:
  // The answer is the same for any bytes. The 40 beside 1252 is too low either as a share or as a
  // confidence, so the question always follows, with 1251 at index 1.
  bool Detect(const char*, size_t, std::vector<codepage::TDetectedCodePage>& Candidates) override {
    Candidates = {{1252, 60, 40}, {1251, 40, 30}};
    return true;
  }
};

TEST_F(OpenDetection, AnUnsureDetectionAsksAndTheAnswerReadsTheFile) {
  WriteSettings(L"[EditorMisc]\r\nDetectAll=1\r\n");
  Create();
  TUnsureDetector unsure;
  codepage::TCodePageDetector* before = CharsetMap::SetCodePageDetector(&unsure);
  const std::wstring cyrillic = CharsetMap::CodePageToCharsetName(1251);
  struct TCase {
    const char* Name;
    TModalResult Answer;
    uint32_t CodePage;
    std::wstring Text;
  } cases[] = {
      {"the user picks the second candidate", mrOk, 1251, L"\u041F\u0440\u0438"},
      {"the user cancels: the detector's choice", mrCancel, 1252, L"\u00CF\u00F0\u00E8"},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Cleared for each row, so the count of one below means one question per open.
    Asked.clear();
    std::wstring offered;
    Answer = [&](const TPromptRequest& R) {
      auto* dialog = dynamic_cast<TAutoDetectForm*>(R.Form);
      if (!dialog || dialog->GetItems().size() < 2) return mrNone;
      offered = dialog->GetItems()[1].Caption;
      dialog->SelectItem(1);
      return c.Answer;
    };
    // Each row needs a new file name, because opening a path that already has a tab would just
    // activate it and ask nothing. The bytes CF F0 E8 are three Cyrillic letters in 1251 and three
    // accented Latin ones in 1252, so the text shows which code page really read the file.
    const std::wstring path = MakeFile(L"letter" + std::to_wstring(++n) + L".txt", "\xCF\xF0\xE8");
    ASSERT_TRUE(Form->LoadFile(path, 50001));
    EXPECT_EQ(Asked.size(), 1u);
    EXPECT_EQ(offered, cyrillic);
    TQvMemo* memo = Form->GetMemoControl(-1);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->GetLines()->GetCodePage(), c.CodePage);
    EXPECT_EQ(memo->GetLines()->Get(0), c.Text);
  }
  CharsetMap::SetCodePageDetector(before);
}

}  // namespace
