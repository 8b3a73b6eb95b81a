#pragma once
// The small windows of the search: the Find dialog (TSearchForm, used instead of the search
// panel when [FindReplace] ModalSearch is set), the count dialog shown after a count run
// (TSearchCountForm), the find-in-files dialog (TFindInFilesForm) and the floating replace
// tool window (TReplaceToolForm). They hold no search logic: they fill the window's search
// engine (its texts, options and request) and call it.
//
// Captions come from the language (TSearchDialogHost::LanguageText) when a window is shown; the
// built-in English texts are the defaults. Histories are kept as delimited text (U+000C between
// entries) in the settings file.
#include <functional>
#include <string>
#include <vector>

#include "platform/Forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TCustomIniFile;
class TGroupBox;
class TLabel;
class TMemo;
class TRadioButton;
class TSearchEngine;

// What the dialogs need of the main window.
struct TSearchDialogHost {
  TSearchEngine* Engine = nullptr;
  TCustomIniFile* Settings = nullptr;  // nullptr: defaults, nothing written
  // A language text (section, key, built-in default). Unassigned: the default.
  std::function<std::wstring(const std::wstring&, const std::wstring&, const std::wstring&)> LanguageText;
  // The folder picker: true and Folder the chosen one on OK.
  std::function<bool(std::wstring& Folder)> SelectFolder;
  // The Find dialog's Replace found a match: the replace tool window opens.
  std::function<void()> ShowReplaceTool;
  // The replace tool window's left and top are relative to this window's.
  std::function<RECT()> MainBounds;

  std::wstring Text(const std::wstring& Section, const std::wstring& Key, const std::wstring& Default) const {
    return LanguageText ? LanguageText(Section, Key, Default) : Default;
  }
  // [Search] FindHistoryMax ("15"; read as text; a value that is no number keeps 15).
  int HistoryMax() const;
};

// Puts Text at the top of the combo box's history unless it is empty or listed, then cuts the
// history to Max entries (the oldest go).
void AddToHistoryAndCut(TComboBox& Box, const std::wstring& Text, int Max);

// The modal count dialog: two lines of text, the distinct matches in a text box, Copy and Close.
class TSearchCountForm : public TForm {
 public:
  TSearchCountForm(TComponent* AOwner, const TSearchDialogHost& Host);
  // Fills the two lines and the text box (one match a line).
  void Fill(const std::wstring& Line1, const std::wstring& Line2, const std::vector<std::wstring>& Matches);
  // The text box's selection, or its whole text when nothing is selected, to the clipboard.
  void btnCopyClick();

  TLabel* lblInfo1 = nullptr;
  TLabel* lblInfo2 = nullptr;
  TMemo* memo = nullptr;
  TButton* btnCopy = nullptr;
  TButton* btnClose = nullptr;

 protected:
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;
};

// The modal find-in-files dialog. OK stores the histories and check boxes ([FindInFiles]) and
// starts the search over all open files or the folder.
class TFindInFilesForm : public TForm {
 public:
  TFindInFilesForm(TComponent* AOwner, const TSearchDialogHost& Host);
  // The state a showing starts from: language texts, histories, check boxes (once; the window
  // calls it before showing the dialog, so an answered dialog starts from it too).
  void FormShow();
  void SetLanguageTexts();
  // rbAllOpen / rbFolder clicked: the folder options follow.
  void ScopeClick();
  void btnFolderClick();
  // OK: histories and check boxes stored, the search started, the dialog closed.
  void FindInFiles();

  TLabel* lblFind = nullptr;
  TComboBox* cboFind = nullptr;
  TGroupBox* gbOptions = nullptr;
  TCheckBox* cbMatchCase = nullptr;
  TCheckBox* cbMatchWord = nullptr;
  TCheckBox* cbRegEx = nullptr;
  TCheckBox* cbSkipComments = nullptr;
  TCheckBox* cbSkipStrings = nullptr;
  TCheckBox* cbSkipTags = nullptr;
  TGroupBox* gbScope = nullptr;
  TRadioButton* rbAllOpen = nullptr;
  TRadioButton* rbFolder = nullptr;
  TGroupBox* gbFolderOptions = nullptr;
  TLabel* lblFileMask = nullptr;
  TComboBox* cboFileMask = nullptr;
  TLabel* lblFolder = nullptr;
  TComboBox* cboFolder = nullptr;
  TButton* btnFolder = nullptr;
  TCheckBox* cbIncludeSubFolders = nullptr;
  TButton* btnOk = nullptr;
  TButton* btnCancel = nullptr;

 private:
  const TSearchDialogHost& FHost;
  bool FShown = false;
};

// The modal Find dialog.
class TSearchForm : public TForm {
 public:
  TSearchForm(TComponent* AOwner, const TSearchDialogHost& Host);
  void FormShow();
  void SetLanguageTexts();
  // The dialog's options into the request and the find options (bFromCursor: "Cursor").
  void SetAdvSearchOptions();
  // The checked options added to the find options, the text taken when new, one find.
  bool FindNext(bool bUp, const std::wstring& AFindText);
  void btnFindClick();
  void btnReplaceClick();
  void btnFindAllClick();
  void btnReplaceAllClick();
  void btnCountClick();
  void cboFindChange();
  void cboReplaceChange();
  void cbRegExClick();
  void OptionClick();
  // Histories cut and stored, scope and check boxes stored (every way of closing).
  void StoreSettings();

  TLabel* ElLabel1 = nullptr;
  TComboBox* cboFind = nullptr;
  TLabel* ElLabel2 = nullptr;
  TComboBox* cboReplace = nullptr;
  TGroupBox* RzGroupBox1 = nullptr;
  TRadioButton* rbGlobal = nullptr;
  TRadioButton* rbCursor = nullptr;
  TGroupBox* RzGroupBox2 = nullptr;
  TCheckBox* cbMatchCase = nullptr;
  TCheckBox* cbPreserveCase = nullptr;
  TCheckBox* cbMatchWord = nullptr;
  TCheckBox* cbRegEx = nullptr;
  TCheckBox* cbUp = nullptr;
  TCheckBox* cbSkipComments = nullptr;
  TCheckBox* cbSkipStrings = nullptr;
  TCheckBox* cbSkipTags = nullptr;
  TButton* btnFind = nullptr;
  TButton* btnReplace = nullptr;
  TButton* btnFindAll = nullptr;
  TButton* btnReplaceAll = nullptr;
  TButton* btnCount = nullptr;
  TButton* btnCancel = nullptr;

 private:
  void UpdateEnabled();
  const TSearchDialogHost& FHost;
  bool FShown = false;
  bool FStored = false;
};

// The floating replace tool window (always on top): Find Next, Replace, Replace All, Once, Close.
class TReplaceToolForm : public TForm {
 public:
  TReplaceToolForm(TComponent* AOwner, const TSearchDialogHost& Host);
  ~TReplaceToolForm() override;
  void FormShow();
  void SetLanguageTexts();
  void btnFindNextClick();
  void btnReplaceClick();
  void btnReplaceAllClick();
  void btnOnceClick();

  TButton* btnFindNext = nullptr;
  TButton* btnReplace = nullptr;
  TButton* btnReplaceAll = nullptr;
  TButton* btnOnce = nullptr;
  TButton* btnClose = nullptr;
  // The window closed or went away: the main window forgets it.
  std::function<void()> OnGone;

 private:
  const TSearchDialogHost& FHost;
  bool FGoneTold = false;
};
