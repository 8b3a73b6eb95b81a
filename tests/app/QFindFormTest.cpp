// The incremental search bar on a form of its own: what it asks through its events as the user
// types, toggles and closes, through the windows of its controls.
#include "app/QFindForm.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"

namespace {

// Sends one key-down, character and key-up per letter. WM_CHAR is sent by hand because
// SendMessageW calls the window procedure directly, so no message loop turns key-downs into
// characters. The calls are synchronous: when this returns, the bar's events have already been
// logged. The low byte of VkKeyScanW is the virtual key; its shift state is dropped.
void Type(HWND Wnd, const std::wstring& Text) {
  for (wchar_t c : Text) {
    SendMessageW(Wnd, WM_KEYDOWN, LOBYTE(VkKeyScanW(c)), 1);
    SendMessageW(Wnd, WM_CHAR, c, 1);
    SendMessageW(Wnd, WM_KEYUP, LOBYTE(VkKeyScanW(c)), 0xC0000001);
  }
}

// Char stays 0 for keys that yield no character, such as the arrows; Enter and Esc need theirs
// passed.
void PressKey(HWND Wnd, WORD Key, wchar_t Char = 0) {
  SendMessageW(Wnd, WM_KEYDOWN, Key, 1);
  if (Char) SendMessageW(Wnd, WM_CHAR, Char, 1);
  SendMessageW(Wnd, WM_KEYUP, Key, 0xC0000001);
}

class QFindFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form.SetBounds(40, 40, 600, 200);
    Bar = new TQFindForm(&Form);
    Bar->SetParent(&Form);
    // Logs the bar's own search text, not the box's, so in hex view typed digits show up here as
    // the characters they stand for. Every search reports a hit.
    Bar->FindEvent = [this](TObject*, bool& found) {
      Log.push_back(L"find " + Bar->GetFindText());
      found = true;
    };
    Bar->FindNextEvent = [this](TObject*, bool down, bool&) { Log.push_back(down ? L"down" : L"up"); };
    // The bar only asks to be closed; the handler has to do it. Logging first puts "close" ahead
    // of whatever CloseBar itself triggers.
    Bar->CloseEvent = [this](TObject*) {
      Log.push_back(L"close");
      Bar->CloseBar();
    };
    Bar->OnHighlightAll = [this](TObject*, const std::wstring& Text, bool c, bool w, bool s) {
      Log.push_back(L"highlight " + Text + (c ? L" case" : L"") + (w ? L" word" : L"") + (s ? L" tags" : L""));
    };
    Bar->OnRemoveHighlight = [this](TObject*) { Log.push_back(L"unhighlight"); };
    // Value arrives holding the bar's default and is logged before a stored value replaces it, so
    // Read shows defaults even for stored settings. A key not in Stored keeps its default.
    Bar->OnReadBooleanSetting = [this](TObject*, const std::wstring& Section, const std::wstring& Key, bool& Value) {
      Read.push_back(Section + L"/" + Key + L"=" + (Value ? L"1" : L"0"));
      if (Stored.count(Key)) Value = Stored[Key];
    };
    Bar->OnWriteBooleanSetting = [this](TObject*, const std::wstring&, const std::wstring& Key, bool Value) {
      Stored[Key] = Value;
    };
    Form.Show();
  }
  HWND Edit() { return Bar->txtFind->GetInnerHandle(); }

  TForm Form;
  TQFindForm* Bar = nullptr;
  std::vector<std::wstring> Log;
  std::vector<std::wstring> Read;
  std::map<std::wstring, bool> Stored;
};

// Width is the number of digits per group: with 2, "41 42" gives 0x41 and 0x42, "AB", while a
// short group such as "4" fails.
TEST(QFindFormHex, GroupsOfDigitsBecomeCharacters) {
  const struct {
    const wchar_t* Hex;
    int Width;
    bool Ok;
    std::wstring Text;
  } cases[] = {
      {L"41", 2, true, L"A"},         {L"41 42", 2, true, L"AB"},  {L"4", 2, false, L""},
      {L"0041", 4, true, L"A"},       {L"004", 4, false, L""},     {L"4g", 2, false, L""},
      {L"", 2, true, L""},            {L"263A", 4, true, L"\u263A"}, {L"ff", 2, true, L"\xFF"},
  };
  for (const auto& c : cases) {
    // Starts non-empty so that the empty input, which succeeds, must also clear the old text.
    std::wstring text = L"x";
    EXPECT_EQ(c.Ok, HexGroupsToText(c.Hex, c.Width, text)) << c.Hex;
    if (c.Ok) {
      EXPECT_EQ(c.Text, text) << c.Hex;
    }
  }
}

TEST_F(QFindFormTest, ShowingReadsTheSettingsAndEmptiesTheText) {
  Stored[L"IncrementCase"] = true;
  Bar->ShowBar(Form.GetClientWidth());
  // IncrementCase is listed as 0, its default, though true is stored; the toggle checked next
  // shows the stored value won.
  EXPECT_EQ((std::vector<std::wstring>{L"Search/IncrementHighlightAll=1", L"Search/IncrementStartFromCursor=0",
                                       L"Search/IncrementWholeWords=0", L"Search/IncrementCase=0",
                                       L"Search/IncrementSkipTags=0"}),
            Read);
  EXPECT_TRUE(Bar->GetCaseDown());
  EXPECT_TRUE(Bar->GetHighlight());
  EXPECT_EQ(Form.GetClientWidth(), Bar->GetLeft() + Bar->GetWidth());
  EXPECT_EQ(1, Bar->GetTop());
  EXPECT_TRUE(Bar->txtFind->HasFocusInside());
  EXPECT_EQ(L"", Bar->txtFind->GetText());
}

TEST_F(QFindFormTest, TypingSearchesAfterEveryCharacterAndHighlights) {
  Bar->ShowBar(Form.GetClientWidth());
  Log.clear();
  Type(Edit(), L"ab");
  // Each character drops the old highlight, sets the new one, then searches, in that order.
  EXPECT_EQ((std::vector<std::wstring>{L"unhighlight", L"highlight a", L"find a", L"unhighlight", L"highlight ab",
                                       L"find ab"}),
            Log);
  // The keys of the box: Enter and Down find on, Up back, Esc closes and the highlight goes.
  Log.clear();
  PressKey(Edit(), VK_RETURN, L'\r');
  PressKey(Edit(), VK_DOWN);
  PressKey(Edit(), VK_UP);
  PressKey(Edit(), VK_ESCAPE, 27);
  EXPECT_EQ((std::vector<std::wstring>{L"down", L"down", L"up", L"close", L"unhighlight"}), Log);
  EXPECT_FALSE(Bar->GetVisible());
  EXPECT_EQ(L"ab", Bar->txtFind->GetText());
}

TEST_F(QFindFormTest, HighlightOffStaysOffWhileTyping) {
  Bar->ShowBar(Form.GetClientWidth());
  Type(Edit(), L"a");
  Log.clear();
  // Highlighting is on by default, so this click turns it off and searches again at once.
  Bar->mHighlight->Click();
  EXPECT_FALSE(Stored.at(L"IncrementHighlightAll"));
  Type(Edit(), L"b");
  EXPECT_EQ((std::vector<std::wstring>{L"unhighlight", L"find a", L"unhighlight", L"find ab"}), Log);
  // And on again: set at once with the toggles' states.
  Log.clear();
  // With highlighting off, the word toggle only repeats the search; its state reaches the
  // highlight with the next click.
  SendMessageW(Bar->mWord->GetInnerHandle(), BM_CLICK, 0, 0);
  Bar->mHighlight->Click();
  EXPECT_EQ((std::vector<std::wstring>{L"find ab", L"unhighlight", L"highlight ab word", L"find ab"}), Log);
  EXPECT_TRUE(Stored.at(L"IncrementWholeWords"));
}

TEST_F(QFindFormTest, InTheHexViewOfABinaryDocumentOnlyWholeBytesAreSought) {
  // Set before the bar is shown, so that it opens with the hex toggle already down.
  Bar->SetHexView(true, true);
  Bar->ShowBar(Form.GetClientWidth());
  EXPECT_TRUE(Bar->mHex->GetVisible());
  EXPECT_FALSE(Bar->mWord->GetVisible());
  EXPECT_FALSE(Bar->mCase->GetEnabled());
  Log.clear();
  Type(Edit(), L"4");
  EXPECT_EQ(std::vector<std::wstring>{L"unhighlight"}, Log);  // no highlight, no find
  Type(Edit(), L"x1");                                        // not a hex digit: kept out
  EXPECT_EQ(L"41", Bar->txtFind->GetText());
  // The log still holds the entry from "4"; the rejected "x" adds none, and "1" completes 0x41,
  // "A", giving the last three.
  EXPECT_EQ((std::vector<std::wstring>{L"unhighlight", L"unhighlight", L"highlight A", L"find A"}), Log);
  // The toggle up: text again, the box emptied.
  Log.clear();
  SendMessageW(Bar->mHex->GetInnerHandle(), BM_CLICK, 0, 0);
  EXPECT_FALSE(Bar->GetHexDown());
  EXPECT_EQ(L"", Bar->txtFind->GetText());
}

}  // namespace
