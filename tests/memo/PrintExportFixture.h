#pragma once
// A renderer without an editor for the printing and export tests: a source that hands rows,
// each row's start state, the languages of a page and the occurrences of a synchronised word;
// syntax sets built in code with one colour per class; and xmllint run on a document.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "memo/render/QvMemoRenderer.Print.h"
#include "memo/render/QvMemoRenderer.h"
#include "memo/syntax/QvMemoStyles.h"
#include "TestSupport.h"

namespace printfixture {

inline void SetTextFont(TCanvas& C) {
  C.Font().SetName(L"DejaVu Sans Mono");
  C.Font().SetSize(10);
  C.Font().SetQuality(TFontQuality::fqNonAntialiased);
  C.Font().SetColor(0);
}

class TSource : public IMemoRenderSource {
 public:
  std::vector<std::wstring> Rows;
  std::vector<TStyle> Starts;  // the state each row starts with (a cleared one when missing)
  TMemoPaintView View;
  std::map<TScriptType, const TQvCustomMemoStyles*> Languages;
  std::map<int, std::vector<int>> SyncStarts;  // 1-based starts of the synchronised word by row
  int SyncLength = 0;

  bool BeginFrame(TCanvas&, TMemoFrame& F) override {
    F.Client = F.TextArea = F.Clip = RECT{0, 0, 80 * View.CellW, 6 * View.CellH};
    return true;
  }
  void PrepareFrame(TMemoFrame& F, TMemoPaintView& V) override {
    F.VisibleRowMax = 6;
    GetPaintView(V);
  }
  void GetPaintView(TMemoPaintView& V) override {
    V = View;
    V.LineCount = static_cast<int>(Rows.size());
    V.VisibleColumns = 80;
  }
  bool PaintChrome(TCanvas&, TCanvas&, const TMemoFrame&, int, POINT& Origin) override {
    Origin = POINT{0, 0};
    return true;
  }
  void EndFrame(const TMemoFrame&) override {}
  int LastVisibleLine() override { return static_cast<int>(Rows.size()) - 1; }
  int LineFromRow(int Row) override { return Row; }
  int NextShownLine(int Line) override { return Line + 1; }
  int ShownRowsBetween(int From, int To) override { return std::max(To - From, 0); }
  void PrepareStyleAt(int) override {}
  void RowStyle(int Line, TStyle& Style) override {
    Style = TStyle{};
    Style.Clear(false);
    Style.Properties.CachedBracketId = -1;
    if (Line >= 0 && Line < static_cast<int>(Starts.size())) Style = Starts[static_cast<size_t>(Line)];
  }
  const TQvCustomMemoStyles* ScriptStyles(TScriptType Type) override {
    const auto it = Languages.find(Type);
    return it == Languages.end() ? nullptr : it->second;
  }
  bool SyncOccurrences(int Line, std::vector<int>& Starts, int& Length) override {
    const auto it = SyncStarts.find(Line);
    if (it == SyncStarts.end()) return false;
    Starts = it->second;
    Length = SyncLength;
    return true;
  }
  TMemoRowPlace RowPlace(int Line) override { return TMemoRowPlace{RECT{0, 0, 80 * View.CellW, 6 * View.CellH}, Line, 0}; }
  int RowText(int Line, std::wstring& Buf, TMemoRowText& Row) override {
    Buf = Rows[static_cast<size_t>(Line)];
    Row = TMemoRowText{};
    Row.Length = static_cast<int>(Buf.size());
    return Row.Length;
  }
  bool NoteRowLength(int) override { return false; }
  void NoteTextWidth(int) override {}
  void DecorateRow(TCanvas&, int, int, const RECT&, bool, bool) override {}
};

// Screen colours of the syntax sets (what the export writes).
constexpr TColor kBack = 0xFFFFFF;
constexpr TColor kText = 0x000000, kComment = 0x008000, kLineComment = 0x808000, kString = 0x0000C0,
                 kChar = 0x0040A0, kNumber = 0xC000C0, kHex = 0x800000, kSymbol = 0x606060, kKeyword = 0xFF0000,
                 kBlock = 0x30B030, kTag = 0x008080, kAttrName = 0x0080FF, kAttrValue = 0x8080FF,
                 kEntity = 0xFF00FF, kCssWord = 0x80FF80, kSvgTag = 0x2040C0, kUrl = 0xC06000;

inline void SetEntry(TCharStyle& E, TColor Colour) {
  E.SetTextColor(Colour);
  E.SetBkColor(kBack);
  E.SetStyle(0);
}

inline std::unique_ptr<TKeyWord> Group(const wchar_t* Name, std::initializer_list<const wchar_t*> Words, TColor Colour) {
  auto g = std::make_unique<TKeyWord>();
  g->Name = Name;
  for (const wchar_t* w : Words) g->KeyWords.Add(w);
  g->Color = Colour;
  g->ColorBk = kBack;
  return g;
}

// A C-like language: block and line comments, strings, chars, numbers, symbols, one keyword group.
inline std::shared_ptr<TQvCustomMemoStyles> CLike(TColor Keyword = kKeyword) {
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"C");
  s->SetCommentStartA(L"/*");
  s->SetCommentEndA(L"*/");
  s->SetLineCommentA(L"//");
  s->SetStringSymbol(L'1');
  s->SetCharSymbol(L'\'');
  s->SetEscape(L"\\");
  s->SetSymbols(L"+-*/=;(){}[]<>,.!&|:");
  s->SetKeywordCase(true);
  s->SetHexIdentifier(L"0x");
  s->SetTextColor(kText);
  s->SetTextColorBK(kBack);
  SetEntry(s->GetCommentStyle(), kComment);
  SetEntry(s->GetLineCommentStyle(), kLineComment);
  SetEntry(s->GetStringStyle(), kString);
  SetEntry(s->GetCharStyle(), kChar);
  SetEntry(s->GetNumberStyle(), kNumber);
  SetEntry(s->GetHexNumberStyle(), kHex);
  SetEntry(s->GetSymbolsStyle(), kSymbol);
  s->GetKeyWords().push_back(Group(L"Keywords", {L"int", L"return", L"while"}, Keyword));
  return s;
}

// A page: tags, attribute names and values, entities as keyword group 0, HTML comments.
inline std::shared_ptr<TQvCustomMemoStyles> HtmlLike() {
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"HTML");
  s->SetCommentStartA(L"<!--");
  s->SetCommentEndA(L"-->");
  s->SetStringSymbol(L'1');
  s->SetCharSymbol(L'\'');
  s->SetSymbols(L"<>=/");
  s->SetTextColor(kText);
  s->SetTextColorBK(kBack);
  s->SetTagColor(kSymbol);
  SetEntry(s->GetCommentStyle(), kComment);
  SetEntry(s->GetAttributeName(), kAttrName);
  SetEntry(s->GetAttributeValue(), kAttrValue);
  SetEntry(s->GetStringStyle(), kAttrValue);
  s->GetKeyWords().push_back(Group(L"Entities", {}, kEntity));
  s->GetTags().push_back(Group(L"Tags", {L"p", L"b", L"div", L"script", L"style", L"svg"}, kTag));
  return s;
}

inline std::shared_ptr<TQvCustomMemoStyles> CssLike() {
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"CSS");
  s->SetSymbols(L"{}:;");
  s->SetTextColor(kText);
  s->SetTextColorBK(kBack);
  SetEntry(s->GetSymbolsStyle(), kSymbol);
  s->GetKeyWords().push_back(Group(L"Properties", {L"color"}, kCssWord));
  return s;
}

// The SVG set: a tag group of its own.
inline std::shared_ptr<TQvCustomMemoStyles> SvgLike() {
  auto s = HtmlLike();
  s->SetSyntaxName(L"SVG");
  s->SetScriptType(scSVG);
  s->GetTags().clear();
  s->GetTags().push_back(Group(L"Shapes", {L"circle", L"rect", L"svg"}, kSvgTag));
  return s;
}

// The start state of a row inside a language's region of a page.
inline TStyle InScriptOf(TScriptType Type) {
  TStyle s{};
  s.Clear(false);
  s.Properties.CachedBracketId = -1;
  s.Properties.SetValue(rowflag::InScript, Type != scSVG);
  s.Properties.ScriptType = Type;
  s.Properties.ScriptTypeOld = scHtml;
  return s;
}

// HTML back to text: tags dropped, then the entities undone in one pass.
inline std::wstring FromHtml(const std::wstring& H) {
  std::wstring plain;
  for (size_t i = 0; i < H.size(); ++i) {
    if (H[i] == L'<') {
      i = H.find(L'>', i);
      if (i == std::wstring::npos) return L"<unclosed tag>";
      continue;
    }
    if (H[i] == L'&') {
      const size_t semi = H.find(L';', i);
      const std::wstring name = H.substr(i, semi - i + 1);
      plain += name == L"&lt;" ? L'<' : name == L"&gt;" ? L'>' : name == L"&amp;" ? L'&' : L'?';
      i = semi;
      continue;
    }
    plain += H[i];
  }
  return plain;
}

// RTF back to text: control words dropped, \u escapes (with their one fallback character) undone.
inline std::wstring FromRtf(const std::wstring& R) {
  std::wstring plain;
  for (size_t i = 0; i < R.size();) {
    if (R[i] != L'\\') {
      plain += R[i++];
      continue;
    }
    size_t j = i + 1;
    while (j < R.size() && iswalpha(R[j])) ++j;
    const std::wstring word = R.substr(i + 1, j - i - 1);
    size_t k = j;
    if (k < R.size() && (R[k] == L'-' || iswdigit(R[k]))) ++k;
    while (k < R.size() && iswdigit(R[k])) ++k;
    const std::wstring number = R.substr(j, k - j);
    if (word == L"u") {
      plain += static_cast<wchar_t>(static_cast<uint16_t>(std::stoi(number)));
      if (k < R.size() && R[k] == L'?') ++k;
    } else if (k < R.size() && R[k] == L' ') {
      ++k;  // the blank that ends a control word
    }
    i = k;
  }
  return plain;
}

inline std::wstring Expanded(const std::wstring& Row, int Tab) {
  std::wstring out;
  for (wchar_t c : Row) {
    if (c == L'\t') out.append(static_cast<size_t>(Tab - static_cast<int>(out.size()) % Tab), L' ');
    else out += c;
  }
  return out;
}

inline std::string Utf8(const std::wstring& W) {
  std::string out;
  for (size_t i = 0; i < W.size(); ++i) {
    uint32_t c = W[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < W.size() && W[i + 1] >= 0xDC00 && W[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (W[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline constexpr wchar_t kXmllint[] = L"Z:\\usr\\bin\\xmllint";

// Runs xmllint --noout on Doc (UTF-8): its exit code ("0" when well-formed), Errors its report;
// empty when it did not report.
inline std::string RunXmllint(const std::string& Doc, std::string& Errors) {
  const std::string unixPath = "/tmp/fenwix-print-export-" + std::to_string(GetCurrentProcessId()) + ".xhtml";
  if (!testsupport::WriteBytes(testsupport::WinePath(unixPath), Doc)) return std::string();
  // A Unix program's exit code does not reach a Windows parent: the shell writes it to a file.
  const std::string result = unixPath + ".result";
  const std::string script = "/usr/bin/xmllint --noout " + unixPath + " 2>" + unixPath + ".err; echo $? >" + result;
  std::wstring cmd = L"\"Z:\\bin\\sh\" -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(L"Z:\\bin\\sh", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return std::string();
  WaitForSingleObject(pi.hProcess, 20000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::string code;
  auto reported = [&] { return !code.empty() && code != "<missing>"; };
  for (int i = 0; i < 400 && !reported(); ++i) {
    code = testsupport::ReadBytes(testsupport::WinePath(result));
    if (!reported()) Sleep(50);
  }
  Errors = testsupport::ReadBytes(testsupport::WinePath(unixPath + ".err"));
  for (const std::string& f : {unixPath, result, unixPath + ".err"}) DeleteFileW(testsupport::WinePath(f).c_str());
  return reported() ? code.substr(0, 1) : std::string();
}

}  // namespace printfixture
