#include "app/OpenSaveDlg.h"

#include "common/CodePageCatalog.h"
#include "common/unitCharsetMap.h"
#include "platform/Exception.h"

const wchar_t* const kDefaultOpenSaveFilter =
    L"All Files|*.*|ASP .NET|*.aspx;*.cs;*.vb|C/C++/Header|*.cpp;*.h;*.hpp|Html|*.html;*.htm|"
    L"Html/CSS/JS|*.html;*.htm;*.js;*.css|Html/CSS/Scripts|*.html;*.htm;*.js;*.css;*.asp;*.php|"
    L"Text Files|*.txt;*.nfo";

TOpenSaveDialog::TOpenSaveDialog() : FDefaultExt(L".txt") {
  try {
    unitCharsetMap::FillEncodingList(FEncodings, false, true);
  } catch (const Exception&) {
    // Without the system's code-page catalogue the dialog offers detection alone.
    FEncodings.Clear();
    FEncodings.Add(codepage::sAutoDetect);
  }
}

TOpenSaveDialog::~TOpenSaveDialog() = default;

void TOpenSaveDialog::Init() {
  FInitialDir.clear();
  FFilter.clear();
  FDefaultExt.clear();
  FFileName.clear();
  FEncodingIndex = -1;
  FFilterIndex = -1;
  FFiles.Clear();
}

void TOpenSaveDialog::SetDefaultExt(const std::wstring& Value) {
  FDefaultExt = (Value.empty() || Value[0] == L'.') ? Value : L"." + Value;
}

void TOpenSaveDialog::SetCodePage(int Value) {
  FCodePage = Value;
  FCharsetName = unitCharsetMap::CodePageToCharsetName(Value);
}

void TOpenSaveDialog::SetCharsetName(const std::wstring& Value) {
  std::wstring name = Value;
  // A row of the save list without byte-order mark reads "<name> [<text>]".
  const size_t bracket = name.find(L" [");
  if (bracket != std::wstring::npos) {
    name.erase(bracket);
    FUnicodeBOM = false;
  }
  FCharsetName = name;
  // The detect row carries a language text, so it is recognised by its place, not its words.
  const bool detectRow = FEncodings.GetCount() > 0 && name == FEncodings.Get(0);
  FCodePage = detectRow ? codepage::cpAutoDetect : unitCharsetMap::CharsetNameToCodePage(name, codepage::cpAutoDetect);
}
