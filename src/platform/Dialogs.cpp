#include "platform/Dialogs.h"

#include "platform/Application.h"

namespace {

TPromptAnswerer& Answerer() {
  static auto* answerer = new TPromptAnswerer();
  return *answerer;
}

UINT MessageBoxFlags(TMsgDlgType Type, TMsgDlgButtons Buttons) {
  UINT flags = MB_OK;
  bool yes = Buttons & (mbYes | mbYesToAll), no = Buttons & (mbNo | mbNoToAll);
  if (yes && no)
    flags = (Buttons & mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
  else if (Buttons & mbAbort)
    flags = MB_ABORTRETRYIGNORE;
  else if ((Buttons & mbRetry) && (Buttons & mbCancel))
    flags = MB_RETRYCANCEL;
  else if ((Buttons & (mbOK | mbClose)) && (Buttons & mbCancel))
    flags = MB_OKCANCEL;
  switch (Type) {
    case TMsgDlgType::mtWarning:
      flags |= MB_ICONWARNING;
      break;
    case TMsgDlgType::mtError:
      flags |= MB_ICONERROR;
      break;
    case TMsgDlgType::mtInformation:
      flags |= MB_ICONINFORMATION;
      break;
    case TMsgDlgType::mtConfirmation:
      flags |= MB_ICONQUESTION;
      break;
    default:
      break;
  }
  return flags;
}

}  // namespace

TPromptAnswerer SetPromptAnswerer(TPromptAnswerer AAnswerer) {
  TPromptAnswerer previous = std::move(Answerer());
  Answerer() = std::move(AAnswerer);
  return previous;
}

bool HasPromptAnswerer() {
  return static_cast<bool>(Answerer());
}

TModalResult AskUser(const TPromptRequest& Request) {
  if (Answerer()) {
    // A copy: the answerer may replace itself while it answers.
    TPromptAnswerer answerer = Answerer();
    return answerer(Request);
  }
  if (Request.Kind != TPromptKind::pkMessage) return mrNone;
  std::wstring caption = Request.Caption;
  if (caption.empty() && Application) caption = Application->GetTitle();
  HWND owner = Application ? Application->GetMainFormHandle() : nullptr;
  if (owner && !IsWindowVisible(owner)) owner = nullptr;
  // The system's answers (IDOK, IDCANCEL, IDYES, ...) have the numbers of the modal results.
  return MessageBoxW(owner, Request.Text.c_str(), caption.c_str(),
                     MessageBoxFlags(Request.Type, Request.Buttons) | MB_TASKMODAL);
}

TModalResult MessageDlg(const std::wstring& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                        const std::wstring& Caption) {
  TPromptRequest request;
  request.Kind = TPromptKind::pkMessage;
  request.Caption = Caption;
  request.Text = Text;
  request.Type = Type;
  request.Buttons = Buttons;
  return AskUser(request);
}

void ShowMessage(const std::wstring& Text) {
  MessageDlg(Text, TMsgDlgType::mtInformation, mbOK);
}
