#pragma once
// The question Save as and Save all ask before writing a document under a new name: the path
// and, where the caller offers it, the encoding (code page and byte-order mark) to write it in.
//
// With a prompt answerer installed (Dialogs.h) the form itself goes to the answerer as a modal
// form request: the answerer reads the proposal, fills in its choice and answers mrOk (any
// other answer cancels). Without one the system's save dialog asks for the name, with its
// question before replacing an existing file; the encoding then stays as proposed.
#include <string>

#include "platform/Forms.h"

class TSaveAsForm : public TForm {
 public:
  explicit TSaveAsForm(TComponent* AOwner = nullptr);

  // The proposed name in, the chosen full path out.
  const std::wstring& GetFileName() const { return FFileName; }
  void SetFileName(const std::wstring& Value) { FFileName = Value; }
  // Added to a name typed without an extension; without its dot.
  const std::wstring& GetDefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const std::wstring& Value) { FDefaultExt = Value; }
  int GetCodePage() const { return FCodePage; }
  void SetCodePage(int Value) { FCodePage = Value; }
  bool GetUnicodeBOM() const { return FUnicodeBOM; }
  void SetUnicodeBOM(bool Value) { FUnicodeBOM = Value; }

  // Asks; true when a name was chosen. Owner is the window the system's dialog belongs to.
  bool Execute(HWND Owner);

 private:
  std::wstring FFileName;
  std::wstring FDefaultExt;
  int FCodePage = 0;
  bool FUnicodeBOM = false;
};
