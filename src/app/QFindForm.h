#pragma once
// The incremental search bar: a small borderless bar at the top right of an editor in which the
// editor searches while the user types. The bar does not search itself: it keeps the find text
// and the option controls and asks through its events - the find event searches the text again
// from the start point, the next event finds on in a direction, the highlight events set and
// remove the editor's highlight of every match, the setting events read and write its five
// switches, the language event gives its texts. So the bar knows neither the settings file nor
// the main window.
//
// In the hex view the word toggle gives way to a hex toggle: while it is down the edit box takes
// hex digits only, and a text of complete groups (2 digits a character in a binary document, 4
// otherwise) is what the highlight looks for.
#include <functional>
#include <string>

#include "memo/editor/QvMemoFindBar.h"
#include "platform/Controls.h"

class TButton;
class TEdit;
class TMenuItem;
class TPopupMenu;
class TToolBar;

// Hex digits in groups of GroupWidth, each group one character; blanks are skipped. False when
// a character is no hex digit or the last group is incomplete.
bool HexGroupsToText(const std::wstring& Hex, int GroupWidth, std::wstring& Text);

class TQFindForm : public TWinControl, public IMemoFindBar {
 public:
  explicit TQFindForm(TComponent* AOwner);

  using TMemoFindEvent = std::function<void(TObject* Sender, bool& bFound)>;
  using TMemoFindNextEvent = std::function<void(TObject* Sender, bool bDown, bool& bFound)>;
  using TMemoReplaceEvent = std::function<void(TObject* Sender, const std::wstring& sReplace)>;
  using TReadBooleanSettingEvent =
      std::function<void(TObject* Sender, const std::wstring& Section, const std::wstring& Key, bool& Value)>;
  using TWriteBooleanSettingEvent =
      std::function<void(TObject* Sender, const std::wstring& Section, const std::wstring& Key, bool Value)>;
  using TReadLanguageSettingEvent =
      std::function<void(TObject* Sender, const std::wstring& Section, const std::wstring& Key, std::wstring& Value)>;
  // The highlight of every match: Text with the case, word and skip-tags switches.
  using THighlightEvent = std::function<void(TObject* Sender, const std::wstring& Text, bool bCase, bool bWord,
                                             bool bSkipTags)>;

  TMemoFindEvent FindEvent;
  TMemoFindNextEvent FindNextEvent;
  TMemoReplaceEvent ReplaceEvent;  // connected by the editor; the bar never fires it
  TNotifyEvent CloseEvent;
  TReadBooleanSettingEvent OnReadBooleanSetting;
  TWriteBooleanSettingEvent OnWriteBooleanSetting;
  TReadLanguageSettingEvent OnReadLanguageValue;
  THighlightEvent OnHighlightAll;
  TNotifyEvent OnRemoveHighlight;

  // ---- What the editor reads of the bar ----
  // The text the editor searches (in hex mode the characters the digits stand for).
  std::wstring GetFindText() const override { return FFindText; }
  bool GetWholeWord() const override { return GetWordDown(); }
  bool GetMatchCase() const override { return GetCaseDown(); }
  bool GetSkipTags() const override;
  bool GetStartFromCursor() const override;
  void SetEditColor(TColor Color) override;
  // The editor's view: the hex view shows the hex toggle instead of the word toggle; a binary
  // document has 2 hex digits a character, other documents 4.
  void SetHexView(bool HexView, bool BinaryMode);
  // Passed to the find events as their found result.
  bool GetFoundText() const { return FFoundText; }

  // Shows the bar at (Right edge, Top 1) of its parent: the text emptied, the settings read, the
  // change handler run once and the edit box focused.
  void ShowBar(int RightEdge);
  // Hides the bar; the highlight goes with it when it is on.
  void CloseBar();

  bool GetCaseDown() const;
  bool GetWordDown() const;
  bool GetHexDown() const { return FHexDown; }
  bool GetHighlight() const;

  // ---- Handlers ----
  void txtFindChange(TObject* Sender);
  void txtFindKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void txtFindKeyPress(TObject* Sender, wchar_t& Key);
  void btnUpClick(TObject* Sender);
  void btnDownClick(TObject* Sender);
  void btnCloseClick(TObject* Sender);
  void mCaseClick(TObject* Sender);
  void mWordClick(TObject* Sender);
  void mHexClick(TObject* Sender);
  void mSkipTagsClick(TObject* Sender);
  void mStartFromCursorClick(TObject* Sender);
  void mHighlightClick(TObject* Sender);

  TEdit* txtFind = nullptr;
  TToolBar* ToolBar = nullptr;
  TButton* btnUp = nullptr;
  TButton* btnDown = nullptr;
  TButton* mCase = nullptr;
  TButton* mWord = nullptr;
  TButton* mHex = nullptr;
  TButton* btnOptions = nullptr;
  TButton* btnClose = nullptr;
  TPopupMenu* ElPopupMenu1 = nullptr;
  TMenuItem* mSkipTags = nullptr;
  TMenuItem* mStartFromCursor = nullptr;
  TMenuItem* mHighlight = nullptr;

 private:
  bool HexMode() const;  // the hex toggle shown and down
  void HighlightAll();
  void RemoveHighlight();
  // The highlight removed and, when on and the box is not empty, set again.
  void RefreshHighlight();
  void Find();
  void FindNext(bool bDown);
  bool ReadSetting(const wchar_t* Key, bool Default);
  void WriteSetting(const wchar_t* Key, bool Value);
  void SetLanguageTexts();

  std::wstring FFindText;
  bool FFoundText = false;
  bool FHexDown = true;
  bool FHexView = false;
  bool FBinaryMode = false;
};
