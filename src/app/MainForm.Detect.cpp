// How the bytes of a file about to be opened are taken (DOS text, UTF-16 in either order, a
// binary file for the hex view, or text whose code page the line store detects), and the
// question that lets the user choose among uncertain code-page candidates.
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

const wchar_t* const kDefaultOpenAsBinary =
    L".7z .ace .alz .arc .arj .bzip2 .cab .com .cpl .elf .eea .obj .exp .exe .msi .dll .ocx .sys .vxd .bmp .gz "
    L".sit .gzip .jar .lha .lzo .lzma .lzx .pak .rar .tar .tgz .gz .tib .zip .bpl .class .dcu .jar .vbx .ocx .chm "
    L".otf .ttf .bin .chm "
    L".264 .3g2 .3gp .asf .asx .h264 .m2t .mt2s .m4v .mod .mts .mpg .ogv .swf .vob .wmv .m4a .m4b .m4p .midi "
    L".ogg .pmc .uax .wav .wma .3ga .aac .aiff .asf .cda .flac .emf .ico .icon .jpeg .jpg .png .gif .pdf .tif "
    L".tiff .svg .swf .wmf .bmp .avi .mpeg .mp2 .mp4 .mp3 .wav .mkv .fla .flv .psd .img .doc .rtf .xls .swf ";

namespace {

constexpr int kSniffBytes = 4096;

// The UTF-16 tests asked of the system: ASCII16, CONTROLS, SIGNATURE, their reverse forms and
// NULL_BYTES.
constexpr int kUnicodeTests = IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_CONTROLS | IS_TEXT_UNICODE_SIGNATURE |
                              IS_TEXT_UNICODE_REVERSE_ASCII16 | IS_TEXT_UNICODE_REVERSE_CONTROLS |
                              IS_TEXT_UNICODE_REVERSE_SIGNATURE | IS_TEXT_UNICODE_NULL_BYTES;

bool HasControlBytes(const std::string& Bytes) {
  for (unsigned char c : Bytes)
    if (c < 32 && c != 9 && c != 10 && c != 13) return true;
  return false;
}

// The number after Mark in a candidate row, up to the next Stop (or the end); 0 when Mark is
// absent or the text is no number.
int CandidateNumber(const std::wstring& Row, wchar_t Mark, wchar_t Stop) {
  const size_t at = Row.find(Mark);
  if (at == std::wstring::npos) return 0;
  const size_t end = Stop ? Row.find(Stop, at + 1) : std::wstring::npos;
  return StrToIntDef(Row.substr(at + 1, end == std::wstring::npos ? std::wstring::npos : end - at - 1), 0);
}

}  // namespace

bool HasZeroBytePair(const std::string& Bytes) {
  for (size_t i = 0; i < Bytes.size(); ++i) {
    if (Bytes[i] != 0) continue;
    if (i + 1 < Bytes.size() && Bytes[i + 1] == 0) return true;
    ++i;  // the byte after a lone zero is not the start of a pair
  }
  return false;
}

bool IsListedExtension(const std::wstring& List, const std::wstring& Ext) {
  return !Ext.empty() && List.find(Ext + L" ") != std::wstring::npos;
}

TFileType UnicodeOpenMode(int Tests, const std::string& Bytes, bool AllowIllegalCtrlChars, TOpenAs& oa) {
  // A mark settles the byte order, so does text without a pair of zero bytes (no character of
  // text is U+0000); with such a pair the bytes are binary only when the settings forbid
  // control characters.
  auto decide = [&](bool Signature, TOpenAs Mode) {
    if (Signature || !HasZeroBytePair(Bytes)) {
      oa = Mode;
      return ftText;
    }
    if (!AllowIllegalCtrlChars) {
      oa = oaBinary;
      return ftBinary;
    }
    return ftText;
  };
  if (Tests & (IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_CONTROLS | IS_TEXT_UNICODE_SIGNATURE))
    return decide((Tests & IS_TEXT_UNICODE_SIGNATURE) != 0, oaUnicode);
  if (Tests & (IS_TEXT_UNICODE_REVERSE_ASCII16 | IS_TEXT_UNICODE_REVERSE_CONTROLS | IS_TEXT_UNICODE_REVERSE_SIGNATURE))
    return decide((Tests & IS_TEXT_UNICODE_REVERSE_SIGNATURE) != 0, oaUnicodeBE);
  return ftText;
}

TFileType TMainForm::IsFileType(TOpenAs& oa, std::string& sh) {
  sh.clear();
  const std::wstring name = FOpenSaveDialog->GetFileName();
  const std::wstring ext = LowerCase(ExtractFileExt(name));
  if (!FileExists(name)) {
    FOpenSaveDialog->SetFileName(std::wstring());
    return ftText;
  }
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyNone);
    sh.resize(kSniffBytes);
    sh.resize(static_cast<size_t>(file->Read(sh.data(), kSniffBytes)));
  } catch (const Exception& E) {
    sh.clear();
    MessageDlg(E.Message(), TMsgDlgType::mtError, mbOK);
    return ftError;
  }
  if (ext == L".nfo" || ext == L".diz") {
    oa = oaASCII;
    return ftText;
  }
  const std::wstring binaryList = SettingsIni->ReadString(L"EditorMisc", L"OpenAsBinary", kDefaultOpenAsBinary);
  if (IsListedExtension(binaryList, ext) && HasControlBytes(sh)) {
    oa = oaBinary;
    return ftText;
  }
  const bool detectUnicode = SettingsIni->ReadBool(L"EditorMisc", L"DetectUTF8", true) ||
                             SettingsIni->ReadBool(L"EditorMisc", L"DetectAll", false);
  if (!detectUnicode || sh.empty()) return ftText;
  int tests = kUnicodeTests;
  if (!IsTextUnicode(sh.data(), static_cast<int>(sh.size()), &tests)) return ftText;
  return UnicodeOpenMode(tests, sh, SettingsIni->ReadBool(L"EditorMisc", L"AllowIllegalCtrlChars", true), oa);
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
