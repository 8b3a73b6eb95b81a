#pragma once
// Message boxes and modal questions. Every modal question the program asks - message dialogs,
// error reports, modal forms - goes through AskUser, which a test (or a host) can hand to an
// answerer that gives scripted answers: then no modal loop ever runs.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Forms.h"

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// A set of message-dialog buttons (bits).
using TMsgDlgButtons = uint32_t;
constexpr TMsgDlgButtons mbYes = 0x001;
constexpr TMsgDlgButtons mbNo = 0x002;
constexpr TMsgDlgButtons mbOK = 0x004;
constexpr TMsgDlgButtons mbCancel = 0x008;
constexpr TMsgDlgButtons mbAbort = 0x010;
constexpr TMsgDlgButtons mbRetry = 0x020;
constexpr TMsgDlgButtons mbIgnore = 0x040;
constexpr TMsgDlgButtons mbAll = 0x080;
constexpr TMsgDlgButtons mbNoToAll = 0x100;
constexpr TMsgDlgButtons mbYesToAll = 0x200;
constexpr TMsgDlgButtons mbHelp = 0x400;
constexpr TMsgDlgButtons mbClose = 0x800;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

class TFileDialog;
class TTaskDialog;

enum class TPromptKind {
  pkMessage,     // a message dialog: Caption, Text, Type, Buttons
  pkForm,        // a form shown modally: Form (the answerer may fill its controls)
  pkFileDialog,  // an open, save or folder dialog: FileDialog (the answerer sets its controls and
                 // result paths and answers mrOk)
  pkTaskDialog   // a task dialog: TaskDialog, Caption, Text; the answer is a button's id
};

struct TPromptRequest {
  TPromptKind Kind = TPromptKind::pkMessage;
  std::wstring Caption;
  std::wstring Text;
  TMsgDlgType Type = TMsgDlgType::mtInformation;
  TMsgDlgButtons Buttons = mbOK;
  TCustomForm* Form = nullptr;
  TFileDialog* FileDialog = nullptr;
  TTaskDialog* TaskDialog = nullptr;
};

// Gives the modal result of a question without showing it.
using TPromptAnswerer = std::function<TModalResult(const TPromptRequest& Request)>;

// Installs an answerer (an empty one: questions are shown again) and returns the one before.
TPromptAnswerer SetPromptAnswerer(TPromptAnswerer Answerer);
bool HasPromptAnswerer();
// The one way a modal question is asked: the answerer when installed, else the system's
// message box (pkMessage; the other kinds are shown by their own classes and answer mrNone
// here).
TModalResult AskUser(const TPromptRequest& Request);

// A message box with the buttons given; the result is the modal result of the button pressed
// (mrYes = 6 for Yes). Other button sets the system's box does not offer fall back to the nearest
// one; a set with Yes to all or No to all is asked in a task dialog (TaskDialog.h) with exactly
// the buttons given, where Escape or the close box answers mrCancel. An empty caption: the
// application's title.
TModalResult MessageDlg(const std::wstring& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                        const std::wstring& Caption = std::wstring());
// An information box with an OK button.
void ShowMessage(const std::wstring& Text);
