// The decision of how a file is opened, apart from any window: the extension rules, the
// binary-by-extension list, the system's UTF-16 tests and the code page each mode reads with.
#include "app/OpenDecision.h"

#include <windows.h>

#include "common/QvIniFiles.h"
#include "platform/SysUtils.h"

const wchar_t* const kDefaultOpenAsBinary =
    L".7z .ace .alz .arc .arj .bzip2 .cab .com .cpl .elf .eea .obj .exp .exe .msi .dll .ocx .sys .vxd .bmp .gz "
    L".sit .gzip .jar .lha .lzo .lzma .lzx .pak .rar .tar .tgz .gz .tib .zip .bpl .class .dcu .jar .vbx .ocx .chm "
    L".otf .ttf .bin .chm "
    L".264 .3g2 .3gp .asf .asx .h264 .m2t .mt2s .m4v .mod .mts .mpg .ogv .swf .vob .wmv .m4a .m4b .m4p .midi "
    L".ogg .pmc .uax .wav .wma .3ga .aac .aiff .asf .cda .flac .emf .ico .icon .jpeg .jpg .png .gif .pdf .tif "
    L".tiff .svg .swf .wmf .bmp .avi .mpeg .mp2 .mp4 .mp3 .wav .mkv .fla .flv .psd .img .doc .rtf .xls .swf ";

namespace {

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

}  // namespace

bool IsDosTextExtension(const std::wstring& Ext) {
  const std::wstring ext = LowerCase(Ext);
  return ext == L".nfo" || ext == L".diz";
}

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

uint32_t CodePageOfMode(TOpenAs Mode) {
  switch (Mode) {
    case oaASCII: return 437;
    case oaAnsi: return GetACP();
    case oaUTF8: return 65001;
    case oaUnicode: return 1200;
    case oaUnicodeBE: return 1201;
    default: return 0;
  }
}

TOpenSettings ReadOpenSettings(TCustomIniFile& Settings) {
  TOpenSettings s;
  s.BinaryList = Settings.ReadString(L"EditorMisc", L"OpenAsBinary", kDefaultOpenAsBinary);
  s.DetectUnicode =
      Settings.ReadBool(L"EditorMisc", L"DetectUTF8", true) || Settings.ReadBool(L"EditorMisc", L"DetectAll", false);
  s.AllowIllegalCtrlChars = Settings.ReadBool(L"EditorMisc", L"AllowIllegalCtrlChars", true);
  return s;
}

TFileType DetectOpenMode(const std::wstring& Ext, const std::string& FirstBytes, const TOpenSettings& Settings,
                         TOpenAs& oa) {
  const std::wstring ext = LowerCase(Ext);
  // DOS art holds control bytes as pictures: its name alone decides.
  if (IsDosTextExtension(ext)) {
    oa = oaASCII;
    return ftText;
  }
  if (IsListedExtension(Settings.BinaryList, ext) && HasControlBytes(FirstBytes)) {
    oa = oaBinary;
    return ftText;
  }
  if (!Settings.DetectUnicode || FirstBytes.empty()) return ftText;
  int tests = kUnicodeTests;
  if (!IsTextUnicode(FirstBytes.data(), static_cast<int>(FirstBytes.size()), &tests)) return ftText;
  return UnicodeOpenMode(tests, FirstBytes, Settings.AllowIllegalCtrlChars, oa);
}

TOpenDecision DecideOpen(const TOpenRequest& Request, const std::string& FirstBytes, const TOpenSettings& Settings) {
  TOpenDecision d;
  d.Mode = Request.Mode;
  const std::wstring ext = ExtractFileExt(Request.Path);
  if (d.Mode == oaNone) d.Type = DetectOpenMode(ext, FirstBytes, Settings, d.Mode);
  const uint32_t forced = CodePageOfMode(d.Mode);
  d.CodePage = forced ? forced : static_cast<uint32_t>(Request.CodePage);
  d.Binary = d.Mode == oaBinary;
  // A DOS-text name reads in ASCII mode also when the caller chose another mode; its code page
  // is then the one that mode forces.
  d.IsAscii = !d.Binary && (d.Mode == oaASCII || IsDosTextExtension(ext));
  return d;
}

bool EditorConfigCharsetCodePage(const std::wstring& Charset, uint32_t& CodePage, bool& Bom) {
  static const struct {
    const wchar_t* Charset;
    bool Bom;
    uint32_t CodePage;  // 0: the system ANSI code page
  } kCharsets[] = {{L"utf-8", false, 65001},  {L"latin1", false, 0},   {L"utf-8-bom", true, 65001},
                   {L"utf-16be", true, 1201}, {L"utf-16le", true, 1200}};
  for (const auto& c : kCharsets) {
    if (Charset != c.Charset) continue;
    Bom = c.Bom;
    CodePage = c.CodePage ? c.CodePage : GetACP();
    return true;
  }
  return false;
}
