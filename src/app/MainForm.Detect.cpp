// The look at the first bytes of a file about to be opened (the rules that turn them into DOS
// text, UTF-16 in either order, a binary file for the hex view, or text whose code page the line
// store detects are in OpenDecision.cpp), and the question that lets the user choose among
// uncertain code-page candidates.
#include "app/AutoDetect.h"
#include "app/MainForm.h"
#include "app/OpenSaveDlg.h"
#include "app/ShellGlobals.h"
#include "common/CodePageCatalog.h"
#include "common/CharsetMap.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

// The number after Mark in a candidate row, up to the next Stop (or the end); 0 when Mark is
// absent or the text is no number.
int CandidateNumber(const std::wstring& Row, wchar_t Mark, wchar_t Stop) {
  const size_t at = Row.find(Mark);
  if (at == std::wstring::npos) return 0;
  const size_t end = Stop ? Row.find(Stop, at + 1) : std::wstring::npos;
  return StrToIntDef(Row.substr(at + 1, end == std::wstring::npos ? std::wstring::npos : end - at - 1), 0);
}

}  // namespace

TFileType TMainForm::ReadFirstBytes(const std::wstring& Path, std::string& Bytes) {
  Bytes.clear();
  try {
    TFileStream file(Path, fmOpenRead | fmShareDenyNone);
    Bytes.resize(kOpenSniffBytes);
    Bytes.resize(static_cast<size_t>(file.Read(Bytes.data(), kOpenSniffBytes)));
  } catch (const Exception& E) {
    Bytes.clear();
    MessageDlg(E.Message(), TMsgDlgType::mtError, mbOK);
    return ftError;
  }
  return ftText;
}

TFileType TMainForm::IsFileType(TOpenAs& oa, std::string& sh) {
  sh.clear();
  const std::wstring name = FOpenSaveDialog->GetFileName();
  if (!FileExists(name)) {
    FOpenSaveDialog->SetFileName(std::wstring());
    return ftText;
  }
  if (ReadFirstBytes(name, sh) == ftError) return ftError;
  return DetectOpenMode(ExtractFileExt(name), sh, ReadOpenSettings(*SettingsIni), oa);
}

bool NeedsCodePageQuestion(const TStrings& Candidates) {
  if (Candidates.GetCount() < 2) return false;
  const std::wstring first = Candidates.Get(0);
  const std::wstring second = Candidates.Get(1);
  if (CandidateNumber(first, L'#', 0) < 75) return true;
  if (CandidateNumber(second, L'#', 0) > 0) return true;
  return CandidateNumber(first, L'|', L'#') <= 50;
}

void TMainForm::MemoDetectCP(TObject*, uint32_t& cp, TStrings& ls, const std::wstring& FileName) {
  if (FClosingApplication || !NeedsCodePageQuestion(ls)) return;
  std::unique_ptr<TAutoDetectForm> form = std::make_unique<TAutoDetectForm>(this);
  form->FFileName = ExtractFileName(FileName);
  form->FillList(ls);
  if (form->ShowModal() != mrOk || form->FEncodingName.empty()) return;
  const int chosen = CharsetMap::CharsetNameToCodePage(form->FEncodingName, codepage::cpUsAscii);
  if (chosen > 0) cp = static_cast<uint32_t>(chosen);
}
