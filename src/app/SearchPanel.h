#pragma once
// The search panel below the document tabs: the find bar (six option toggles, the find box with
// its history, Next, Up, All, count and the close button) and under it the replace bar (preserve
// case, the replace box with its history, Replace, Up, All). The panel holds no search logic:
// its buttons and keys are handed to the window through its events, and the window's search
// engine reads the boxes and toggles back.
//
// Texts in the boxes are in box form: a TAB shown as U+001F U+00BB and a CR LF as U+001F U+00A6,
// so that one line can hold them. While the regular-expression toggle is down they are shown in
// escape form instead ("\t", "\r\n"); the toggle converts both boxes as it goes up or down.
#include <functional>
#include <string>

#include "platform/ExtCtrls.h"

class TButton;
class TComboBox;
class TCustomIniFile;
class TToolBar;

// The states of the option toggles.
struct TSearchToggles {
  bool Case = false, PreserveCase = false, WholeWord = false, RegEx = false;
  bool SkipComments = false, SkipStrings = false, SkipTags = false;
};

class TSearchPanel : public TPanel {
 public:
  explicit TSearchPanel(TComponent* AOwner);

  // The first opening: the histories ([Find] FindMRU and ReplaceMRU, entries parted by U+000C),
  // auto-completion ([Search] AutoComplete) and the toggles ([Find] MatchCase, PreserveCase,
  // MatchWord, RegEx, SkipComments, SkipStrings, SkipTags).
  void ReadSettings(TCustomIniFile& Settings);
  bool GetHasReadSettings() const { return FHasReadSettings; }
  // Writes the histories and toggles back to the same keys.
  void WriteSettings(TCustomIniFile& Settings) const;
  // Shows the panel with the find bar, and the replace bar too with bReplace. Each box's text
  // goes to the top of its history; then the find box takes SelectedText (a selection on one
  // row; the replace box is emptied), or each box the first entry of its history. The change
  // handlers run, the panel takes its height and the find box the focus with its text selected.
  void Open(bool bReplace, const std::wstring* SelectedText);
  // Hides the panel (OnClosed follows).
  void ClosePanel();
  // The keyboard focus is in one of the panel's boxes or buttons: a find started there leaves
  // it there, so that the next Enter finds on instead of typing over the match.
  bool FocusWithin() const;

  TSearchToggles GetToggles() const;
  std::wstring FindBoxText() const;
  std::wstring ReplaceBoxText() const;
  bool ReplaceBarShown() const;
  // The height the panel takes with one bar or both.
  int PanelHeight(bool bReplace) const;

  // ---- Events to the window ----
  // Next (bUp false) or Up: the find box's text.
  std::function<void(bool bUp, const std::wstring& FindBox)> OnFindNext;
  // Replace: the find box's text (the replace box is read through ReplaceBoxText).
  std::function<void(const std::wstring& FindBox)> OnReplaceNext;
  // The find text or an option changed: the next find starts anew.
  std::function<void()> OnFindNew;
  // The replace text changed: the next replace takes it, the search going on where it is.
  std::function<void()> OnReplaceNew;
  // The regular-expression toggle went down (true) or up.
  std::function<void(bool Down)> OnRegExToggled;
  // The panel was hidden.
  std::function<void()> OnClosed;

  // ---- Handlers (the controls' events) ----
  void cboFindChange(TObject* Sender);
  void cboReplaceChange(TObject* Sender);
  void cboFindKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void cboReplaceKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void cbRegExClick(TObject* Sender);
  void OptionClick(TObject* Sender);
  void btnFindNextClick(TObject* Sender);
  void btnFindUpClick(TObject* Sender);
  void btnReplaceClick(TObject* Sender);
  void btnCloseSearchPanelClick(TObject* Sender);

  TPanel* pnToolbars = nullptr;
  TToolBar* ToolBarFind = nullptr;
  TToolBar* ToolBarReplace = nullptr;
  TButton* cbCase = nullptr;
  TButton* cbWholeWord = nullptr;
  TButton* cbRegEx = nullptr;
  TButton* cbSkipStrings = nullptr;
  TButton* cbSkipComments = nullptr;
  TButton* cbSkipTags = nullptr;
  TComboBox* cboFind = nullptr;
  TButton* btnFindNext = nullptr;
  TButton* btnFindUp = nullptr;
  TButton* btnFindAll = nullptr;
  TButton* btnCount = nullptr;
  TButton* btnCloseSearchPanel = nullptr;
  TButton* cbPreserveCase = nullptr;
  TComboBox* cboReplace = nullptr;
  TButton* btnReplace = nullptr;
  TButton* btnReplaceUp = nullptr;
  TButton* btnReplaceAll = nullptr;

 private:
  TButton* NewButton(TToolBar* Bar, const std::wstring& Name, const std::wstring& Caption, bool Toggle, int Gap = 0);
  void UpdateButtons();
  void AlignReplaceBox();
  // After a find from a button: the box the button belongs to takes the focus back from it.
  void FocusBox(TComboBox* Box);

  bool FHasReadSettings = false;
  int FBarHeight = 28;
};
