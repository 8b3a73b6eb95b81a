/*
 * Remembers the editor state of files in a list, newest first, kept in an XML file under the data
 * folder. The constructor loads the list, or imports an older ini when there is no XML yet.
 * AddFiledata captures an editor's state and puts it in front; GetFileData and the smaller getters
 * hand it back, each part only while its switch in Store is on. SaveFile writes the whole list,
 * and first merges with the file when its time stamp is not the one last seen.
 */
#include "app/FileQue.h"

#include <oleauto.h>

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>

#include "app/SafeFileWrite.h"
#include "common/MemIni.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

constexpr wchar_t kXmlName[] = L"\\Data\\FileInfo.xml";
constexpr wchar_t kLegacyName[] = L"\\Data\\FileQ.ini";
// A per-file memory beyond this size is no file the program wrote; it is not read into memory.
constexpr int64_t kMaxXmlBytes = 64ll << 20;
// Folds are given back only to a file whose last-write time is this close to the stored one.
constexpr double kFoldTimeTolerance = 0.00005;  // days (4.32 s)

// The key form for comparing paths without regard to case; the buffer call converts in place and
// keeps the length.
std::wstring Upper(const std::wstring& S) {
  std::wstring u = S;
  if (!u.empty()) CharUpperBuffW(u.data(), static_cast<DWORD>(u.size()));
  return u;
}

// Accepts a whole decimal number and nothing else: the test of the first character refuses the
// leading blanks and plus sign that wcstoll would skip. Value is left alone on failure.
bool ParseInt(const wchar_t* Text, int& Value) {
  if (!Text || !(iswdigit(*Text) || *Text == L'-')) return false;
  wchar_t* end = nullptr;
  // wcstoll sets errno on overflow but does not clear it on success, so an older error would spoil
  // the test below.
  errno = 0;
  const long long v = std::wcstoll(Text, &end, 10);
  if (errno != 0 || *end != L'\0' || v < INT32_MIN || v > INT32_MAX) return false;
  Value = static_cast<int>(v);
  return true;
}

// pugixml gives an empty text for a missing attribute, which ParseInt refuses, so missing and
// malformed values both end in Default.
int IntAttr(const pugi::xml_node& Node, const wchar_t* Name, int Default) {
  int v = 0;
  return ParseInt(Node.attribute(Name).value(), v) ? v : Default;
}

bool BoolAttr(const pugi::xml_node& Node, const wchar_t* Name, bool Default) {
  const std::wstring v = LowerCase(Node.attribute(Name).value());
  if (v == L"true" || v == L"-1" || v == L"1") return true;
  if (v == L"false" || v == L"0") return false;
  return Default;
}

// Default stands in only for a missing attribute; one that is present but empty gives the empty
// string.
std::wstring StrAttr(const pugi::xml_node& Node, const wchar_t* Name, const std::wstring& Default = std::wstring()) {
  const pugi::xml_attribute a = Node.attribute(Name);
  return a ? std::wstring(a.value()) : Default;
}

// The stored expressions: CR, LF, double quotes and angle brackets as "&#n;".
std::wstring EscapeExpressions(const std::wstring& S) {
  // For example a<b becomes a&#60;b. pugixml escapes the ampersand in its turn, so the reference
  // is still plain text after parsing and UnescapeExpressions has to resolve it.
  std::wstring out;
  for (wchar_t c : S) {
    if (c == L'\r' || c == L'\n' || c == L'"' || c == L'<' || c == L'>')
      out += L"&#" + std::to_wstring(static_cast<int>(c)) + L";";
    else
      out += c;
  }
  return out;
}

std::wstring UnescapeExpressions(const std::wstring& S) {
  std::wstring out;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == L'&' && i + 2 < S.size() && S[i + 1] == L'#') {
      const size_t semi = S.find(L';', i + 2);
      int code = 0;
      // In "&#13;" the semicolon is 4 places after the ampersand and the digits are the 2
      // characters between. Only the five codes EscapeExpressions writes are resolved; any other
      // sequence stays as it stands.
      if (semi != std::wstring::npos && semi - i <= 7 && ParseInt(S.substr(i + 2, semi - i - 2).c_str(), code) &&
          (code == 13 || code == 10 || code == 34 || code == 60 || code == 62)) {
        out += static_cast<wchar_t>(code);
        // The loop's own increment then steps past the semicolon.
        i = semi;
        continue;
      }
    }
    out += S[i];
  }
  return out;
}

// Empty parts are kept, so "a||b" split at "|" gives "a", "" and "b", and the callers skip the
// empty ones. An empty S gives no parts. Sep must not be empty, or the search would never advance.
std::vector<std::wstring> SplitAt(const std::wstring& S, const std::wstring& Sep) {
  std::vector<std::wstring> parts;
  if (S.empty()) return parts;
  size_t from = 0;
  for (;;) {
    const size_t at = S.find(Sep, from);
    parts.push_back(S.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
    if (at == std::wstring::npos) break;
    from = at + Sep.size();
  }
  return parts;
}

TDateTime FileTimeUtcDays(const std::wstring& Path) {
  FILETIME ft{};
  // A file whose time cannot be read gives 0, the same value an entry without a time has.
  if (!FileAge(Path, ft)) return 0;
  const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // 100 ns ticks since 1601 to days since 30 December 1899.
  return static_cast<double>(ticks) / 864000000000.0 - 109205.0;
}

// pugixml hands the output over in pieces, so each call appends to Bytes.
class TStringWriter : public pugi::xml_writer {
 public:
  std::string Bytes;
  void write(const void* data, size_t size) override { Bytes.append(static_cast<const char*>(data), size); }
};

}  // namespace

// Writes in the user's date and time format, so the text reads back reliably only under the same
// regional settings. Midnight is written as a date alone. A value that cannot be converted becomes
// "0", which LocaleTextToDateTime reads as the number 0.
std::wstring LocaleDateTimeText(TDateTime Value) {
  SYSTEMTIME st{};
  if (!VariantTimeToSystemTime(Value, &st)) return L"0";
  wchar_t date[128] = {}, time[128] = {};
  if (!GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128)) return L"0";
  std::wstring text = date;
  if (st.wHour != 0 || st.wMinute != 0 || st.wSecond != 0) {
    if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128)) text += std::wstring(L" ") + time;
  }
  return text;
}

TDateTime LocaleTextToDateTime(const std::wstring& Text, TDateTime Default) {
  if (Text.empty() || Text[0] == L' ') return Default;
  // A whole number of days (with its fraction) as it stands, else a text of the locale (a date
  // alone, as midnight is written, has neither blank nor full stop in some locales).
  wchar_t* end = nullptr;
  const double v = std::wcstod(Text.c_str(), &end);
  // "45000.5" is used as a number of days, while "1/2/2024" stops at the first slash and goes on
  // to the locale's parser.
  if (end && *end == L'\0' && std::isfinite(v)) return v;
  DATE d = 0;
  if (SUCCEEDED(VarDateFromStr(const_cast<OLECHAR*>(Text.c_str()), LOCALE_USER_DEFAULT, 0, &d))) return d;
  return Default;
}

// A failed load is reported and does not leave the constructor, so the program can go on with an
// empty list.
TFileQue::TFileQue(const std::wstring& DataFolder) : FDataFolder(DataFolder) {
  try {
    LoadFromXML();
  } catch (const std::exception& E) {
    const auto* ex = dynamic_cast<const Exception*>(&E);
    MessageDlg(ex ? ex->Message() : std::wstring(L"The file information could not be read."), TMsgDlgType::mtError,
               mbOK);
  }
}

TFileQue::~TFileQue() = default;

std::wstring TFileQue::XmlFileName() const { return FDataFolder + kXmlName; }
std::wstring TFileQue::LegacyFileName() const { return FDataFolder + kLegacyName; }

// The raw 64-bit file time, compared for equality only; -1 stands for a file whose time cannot be
// read.
int64_t TFileQue::FileStamp() const {
  FILETIME ft{};
  if (!FileAge(XmlFileName(), ft)) return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

// A linear search that returns the first match, which is the newest entry because the list runs
// from newest to oldest.
int TFileQue::IndexOf(const std::wstring& Path) const {
  const std::wstring key = Upper(Path);
  for (size_t i = 0; i < FInfoList.size(); ++i)
    if (Upper(FInfoList[i]->LocalFile) == key) return static_cast<int>(i);
  return -1;
}

// The pointer belongs to the list and is good only until its entry is removed by Remember, Trim or
// a merge in SaveFile.
const TFileInfo* TFileQue::Find(const std::wstring& Path) const {
  const int i = IndexOf(Path);
  return i < 0 ? nullptr : FInfoList[static_cast<size_t>(i)].get();
}

void TFileQue::Trim() {
  // A negative limit counts as 0 and empties the list. The cut falls on the back, where the oldest
  // entries are.
  const size_t max = static_cast<size_t>(std::max(FMaxIndex, 0));
  if (FInfoList.size() > max) FInfoList.resize(max);
}

void TFileQue::SetMaxIndex(int Value) {
  FMaxIndex = Value;
  Trim();
}

// Moves the file to the front and marks it as this process's own. Loaded entries are appended
// behind, so the marked ones form an unbroken run at the front, which SaveFile relies on. Info
// must not refer to an entry of the list, because the erase would destroy it before the copy is
// made.
void TFileQue::Remember(const TFileInfo& Info) {
  const int i = IndexOf(Info.LocalFile);
  if (i >= 0) FInfoList.erase(FInfoList.begin() + i);
  auto entry = std::make_unique<TFileInfo>(Info);
  entry->Modified = true;
  FInfoList.insert(FInfoList.begin(), std::move(entry));
  Trim();
}

// Appends the file's entries to the list, which is empty at the start and holds this process's own
// entries during a merge. Size, read and parse errors throw before the list is touched.
void TFileQue::LoadFromXML() {
  const std::wstring file = XmlFileName();
  if (!FileExists(file)) {
    ImportLegacyIni();
    return;
  }
  // Taken before the read: if another process writes in the meantime, the stamp no longer matches
  // and the next save merges again.
  const int64_t stamp = FileStamp();
  const int64_t size = FileSizeOf(file);
  if (size < 0 || size > kMaxXmlBytes) throw Exception(L"\"" + file + L"\" is too large to be file information.");
  std::string bytes;
  {
    TFileStream in(file, fmOpenRead | fmShareDenyNone);
    bytes.resize(static_cast<size_t>(size));
    if (size > 0 && in.Read(bytes.data(), size) != size) throw Exception(L"\"" + file + L"\" could not be read.");
  }
  if (size == 0) {
    FFileDate = stamp;
    return;  // an empty file holds no entries
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                                                         pugi::encoding_auto);
  if (!parsed) {
    throw Exception(L"\"" + file + L"\" is no valid file information: " +
                    std::wstring(parsed.description(), parsed.description() + std::strlen(parsed.description())) +
                    L" (byte " + std::to_wstring(parsed.offset) + L").");
  }
  const pugi::xml_node root = doc.document_element();
  // Fixed before the loop. A load into an empty list needs no search for known paths, which would
  // compare each new entry with all the earlier ones.
  const bool merging = !FInfoList.empty();
  FFileDate = stamp;
  for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element) continue;
    auto info = std::make_unique<TFileInfo>();
    info->LocalFile = StrAttr(node, L"LocalFile", L"New.txt");
    // In a merge the entry already in memory wins over the file's.
    if (merging && IndexOf(info->LocalFile) >= 0) continue;
    info->RemoteFile = StrAttr(node, L"RemoteFile");
    info->DateTime = LocaleTextToDateTime(StrAttr(node, L"DateTime"), 0);
    info->LocalRemoteID = 0;
    info->ReadOnly = BoolAttr(node, L"ReadOnly", false);
    info->Wordwrap = BoolAttr(node, L"Wordwrap", false);
    info->CurX = IntAttr(node, L"CurX", 0);
    info->CurY = IntAttr(node, L"CurY", 0);
    info->TopLine = IntAttr(node, L"TopLine", 0);
    info->SelStartX = IntAttr(node, L"SelStartX", 0);
    info->SelStartY = IntAttr(node, L"SelStartY", 0);
    info->SelEndX = IntAttr(node, L"SelEndX", 0);
    info->SelEndY = IntAttr(node, L"SelEndY", 0);
    info->SelFoldLines = StrAttr(node, L"SelFoldLines");
    info->FoldLines = StrAttr(node, L"FoldLines");
    info->RegionLines = StrAttr(node, L"RegionLines");
    info->BookmarkLines = StrAttr(node, L"BookmarkLines");
    info->LinemarkLines = StrAttr(node, L"LinemarkLines");
    info->Enc = IntAttr(node, L"Enc", 0);
    info->EncXML = IntAttr(node, L"EncXML", 0);
    info->BOM = BoolAttr(node, L"BOM", true);
    info->HexView = IntAttr(node, L"HexView", 0);
    // Only 0, 1 and 2 are written by StoreEditorState; another number counts as no hex view.
    if (info->HexView < 0 || info->HexView > 2) info->HexView = 0;
    // -10 marks an entry without a margin; GetFileData applies only values from -9 up.
    info->RightMargin = IntAttr(node, L"RightMargin", -10);
    info->HighlightedExpressions = UnescapeExpressions(StrAttr(node, L"HighlightedExpressions"));
    // Unmarked entries are dropped and read afresh when SaveFile finds the file changed.
    info->Modified = false;
    FInfoList.push_back(std::move(info));
  }
}

void TFileQue::ImportLegacyIni() {
  const std::wstring file = LegacyFileName();
  if (!FileExists(file)) return;
  // Collected apart from the list, so that an exception halfway leaves the list as it was and the
  // ini on disk.
  std::vector<std::unique_ptr<TFileInfo>> imported;
  {
    // A file that cannot be read throws here and stays for a later start.
    TMemIniFileW ini(file);
    // The Order section's List value names the other sections, separated by bars, in list order.
    for (const std::wstring& section : SplitAt(ini.ReadString(L"Order", L"List", L""), L"|")) {
      if (section.empty()) continue;
      auto info = std::make_unique<TFileInfo>();
      info->LocalFile = ini.ReadString(section, L"File", L"New.txt");
      if (IndexOf(info->LocalFile) >= 0) continue;
      bool duplicate = false;
      // IndexOf knows only the entries in the list, so the ones gathered in this import are
      // searched here.
      for (const auto& other : imported) duplicate = duplicate || Upper(other->LocalFile) == Upper(info->LocalFile);
      if (duplicate) continue;
      info->RemoteFile = ini.ReadString(section, L"RemoteFile", L"");
      info->DateTime = LocaleTextToDateTime(ini.ReadString(section, L"DateTime", L""), 0);
      info->ReadOnly = ini.ReadBool(section, L"ReadOnly", false);
      info->CurX = ini.ReadInteger(section, L"CurX", 0);
      info->CurY = ini.ReadInteger(section, L"CurY", 0);
      info->TopLine = ini.ReadInteger(section, L"Top", 0);
      info->SelFoldLines = ini.ReadString(section, L"SelFoldLines", L"");
      info->FoldLines = ini.ReadString(section, L"FoldLines", L"");
      info->RegionLines = ini.ReadString(section, L"RegionLines", L"");
      info->BookmarkLines = ini.ReadString(section, L"BookmarkLines", L"");
      info->LinemarkLines = ini.ReadString(section, L"LinemarkLines", L"");
      info->Enc = ini.ReadInteger(section, L"ENC", 0);
      info->EncXML = ini.ReadInteger(section, L"ENCXML", 0);
      info->BOM = ini.ReadBool(section, L"BOM", true);
      imported.push_back(std::move(info));
    }
  }
  for (auto& info : imported) FInfoList.push_back(std::move(info));
  // Read whole: the entries are in memory and reach FileInfo.xml at the next save.
  DeleteFile(file);
}

// Overwrites the parts of Info whose switch is on. Most parts that are switched off keep their
// earlier value, but Wordwrap and ReadOnly become false. For a binary document only the hex view,
// the expressions, the time and the paths are taken.
void TFileQue::StoreEditorState(TFileInfo& Info, TQvMemo& Memo) const {
  if (!Memo.GetBinaryMode()) {
    Info.Wordwrap = Store.Wordwrap && Memo.GetWordWrap();
    Info.ReadOnly = Store.ReadOnly && Memo.GetReadOnly();
    if (Store.Cursor) {
      // Positions are kept as logical lines and columns inside them: under word wrap a row's
      // number depends on the window's width, and the next open may wrap at another width or
      // not yet at all. Without wrap rows are lines and nothing changes.
      int cx = Memo.GetCurX(), cy = Memo.GetCurY();
      Memo.GetUnwrappedPos(cx, cy);
      // A document never shown still holds the caret it was opened with (lines already).
      Info.CurX = Memo.GetOpenCurX() >= 1 ? Memo.GetOpenCurX() : cx;
      Info.CurY = Memo.GetOpenCurY() >= 1 ? Memo.GetOpenCurY() : cy;
      int top = Memo.GetTopLine();
      Memo.GetUnwrappedLinePos(top);
      Info.TopLine = top;
      int sx = 0, sy = 0, ex = 0, ey = 0;
      Memo.GetSelection(sx, sy, ex, ey);
      // Both ends are converted separately, since they can lie in different wrapped rows.
      Memo.GetUnwrappedPos(sx, sy);
      Memo.GetUnwrappedPos(ex, ey);
      Info.SelStartX = sx;
      Info.SelStartY = sy;
      Info.SelEndX = ex;
      Info.SelEndY = ey;
    }
    if (Store.Encoding) {
      Info.Enc = static_cast<int>(Memo.GetLines()->GetCodePage());
      Info.EncXML = Memo.GetCodePageXML();
      Info.BOM = Memo.GetUseBOM();
    }
    // One walk over the rows gathers the texts for both switches; the inner tests decide which of
    // them are filled.
    if (Store.FoldState || Store.Bookmarks) {
      std::wstring selFolds, folds, regions, bookmarks, linemarks;
      // When the editor has no fold nodes the three fold texts stay empty, and the empty texts
      // replace the remembered ones below.
      const bool withFolds = Store.FoldState && Memo.GetAllowNodes() && Memo.GetRegionNodes();
      // The lists name logical lines too. The rows come in order: under wrap one walk counts
      // the lines they begin.
      TQvMemoStrings& lines = *Memo.GetLines();
      const bool wrapping = Memo.GetWordWrap() || Memo.GetForceWrap();
      int walkRow = 0, walkLine = 0;
      const auto lineOf = [&](int Row) {
        if (!wrapping) return Row;
        for (; walkRow < Row; ++walkRow)
          if (!lines.IsLineWrapped(walkRow + 1)) ++walkLine;
        return walkLine;
      };
      // Only rows written to carry fold, bookmark or mark flags.
      lines.ForEachOwnAttribute([&](int Row, TAttribute& A) {
        const std::wstring row = std::to_wstring(lineOf(Row));
        if (withFolds) {
          if (A.GetSelNodeHead()) selFolds += row + (A.GetSelNodeClosed() ? L":1:" : L":0:");
          if (A.GetSelNodeEnd()) selFolds += row + L"|";
          // Hidden rows are passed over, so a closed node inside another closed one is not listed.
          if (!A.GetHidden() && A.GetNodeClosed()) folds += row + L"|";
          if (!A.GetHidden() && A.GetRgn_Closed()) regions += row + L"|";
        }
        if (Store.Bookmarks) {
          if (A.Bookmark >= 0) bookmarks += row + L"=" + std::to_wstring(A.Bookmark) + L"|";
          if (A.GetLinemark()) linemarks += row + L"|";
        }
      });
      if (Store.FoldState) {
        Info.SelFoldLines = selFolds;
        Info.FoldLines = folds;
        Info.RegionLines = regions;
      }
      if (Store.Bookmarks) {
        Info.BookmarkLines = bookmarks;
        Info.LinemarkLines = linemarks;
      }
    }
    if (Store.RightMargin) Info.RightMargin = Memo.GetRightMargin();
  }
  // 2 is a hex view of a file opened as binary, 1 a hex view of any other file, 0 no hex view.
  if (Store.HexView) Info.HexView = Memo.GetHexView() ? (Memo.GetIsOpenedAsBinaryFile() ? 2 : 1) : 0;
  if (Store.HighlightedExpressions) {
    std::wstring joined;
    const TStringList& list = Memo.HighlightExpressionList();
    // Two expressions a and b are stored as "a#|#b"; GetFileData splits at the same separator.
    for (int i = 0; i < list.GetCount(); ++i) joined += (i ? L"#|#" : L"") + list.Get(i);
    Info.HighlightedExpressions = joined;
  }
  const std::wstring path = Memo.GetFilePath();
  // For a file that is gone the earlier time stays.
  if (FileExists(path)) Info.DateTime = FileTimeUtcDays(path);
  Info.LocalRemoteID = 0;
  Info.RemoteFile = Memo.GetServerPath();
  Info.LocalFile = path;
}

// Takes in an editor's state only when its file exists on disk, so a document that was never saved
// leaves no entry.
void TFileQue::AddFiledata(TQvMemo& Memo) {
  if (!Memo.GetCanSaveFileInfo()) return;
  const std::wstring path = Memo.GetFilePath();
  if (path.empty() || !FileExists(path)) return;
  const TFileInfo* known = Find(path);
  // A copy of the known entry is the starting point, so parts whose switch is off survive. It must
  // be a copy, because Remember erases the original.
  TFileInfo info = known ? *known : TFileInfo();
  info.LocalFile = path;
  StoreEditorState(info, Memo);
  Remember(info);
}

void TFileQue::SaveFile() {
  try {
    if (FileStamp() != FFileDate) {
      // Another writer was here: this process's entries stay in front, the file's follow.
      size_t keep = 0;
      while (keep < FInfoList.size() && FInfoList[keep]->Modified) ++keep;
      FInfoList.resize(keep);
      try {
        LoadFromXML();
      } catch (const std::exception&) {
        // A damaged file is replaced by what this process knows.
      }
    }
    // A merge can push the list over the limit; the cut then takes the entries at its end.
    Trim();
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute(L"version") = L"1.0";
    decl.append_attribute(L"encoding") = L"UTF-8";
    pugi::xml_node root = doc.append_child(L"Files");
    for (const auto& e : FInfoList) {
      pugi::xml_node n = root.append_child(L"File");
      auto text = [&](const wchar_t* Name, const std::wstring& V) { n.append_attribute(Name) = V.c_str(); };
      auto num = [&](const wchar_t* Name, int V) { text(Name, std::to_wstring(V)); };
      auto flag = [&](const wchar_t* Name, bool V) { text(Name, V ? L"true" : L"false"); };
      text(L"LocalFile", e->LocalFile);
      text(L"RemoteFile", e->RemoteFile);
      text(L"DateTime", LocaleDateTimeText(e->DateTime));
      num(L"LocalRemoteID", 0);
      flag(L"ReadOnly", e->ReadOnly);
      flag(L"Wordwrap", e->Wordwrap);
      num(L"CurX", e->CurX);
      num(L"CurY", e->CurY);
      num(L"TopLine", e->TopLine);
      num(L"SelStartX", e->SelStartX);
      num(L"SelStartY", e->SelStartY);
      num(L"SelEndX", e->SelEndX);
      num(L"SelEndY", e->SelEndY);
      text(L"SelFoldLines", e->SelFoldLines);
      text(L"FoldLines", e->FoldLines);
      text(L"RegionLines", e->RegionLines);
      text(L"BookmarkLines", e->BookmarkLines);
      text(L"LinemarkLines", e->LinemarkLines);
      num(L"Enc", e->Enc);
      num(L"EncXML", e->EncXML);
      flag(L"BOM", e->BOM);
      num(L"HexView", e->HexView);
      num(L"RightMargin", e->RightMargin);
      text(L"HighlightedExpressions", EscapeExpressions(e->HighlightedExpressions));
    }
    // The document is built completely in memory before the file on disk is touched.
    TStringWriter writer;
    doc.save(writer, L"  ", pugi::format_indent, pugi::encoding_utf8);
    const std::wstring file = XmlFileName();
    ForceDirectories(ExtractFileDir(file));
    // The stamp is read again after the write, so that this process's own save is not taken for
    // another writer's. After a failed write the old stamp stays.
    if (WriteFileWhole(file, writer.Bytes)) FFileDate = FileStamp();
  } catch (const std::exception&) {
    // The entries stay in memory; the file stays as it was.
  }
}

// Changes the three values only when Enc comes in as 50001 and a positive code page is remembered.
// The local path is tried first, then the local file last known for the server path.
void TFileQue::GetEncoding(const std::wstring& LocalPath, const std::wstring& ServerPath, int& EncXML, bool& Bom,
                           int& Enc) {
  if (Enc != 50001 || !Store.Encoding) return;
  const TFileInfo* e = Find(LocalPath);
  if (!e && !ServerPath.empty()) e = Find(GetLocalPath(ServerPath));
  if (!e || e->Enc <= 0) return;
  Enc = e->Enc;
  EncXML = e->EncXML;
  Bom = e->BOM;
}

int TFileQue::GetHexView(const std::wstring& Path) {
  const TFileInfo* e = Store.HexView ? Find(Path) : nullptr;
  return e ? e->HexView : 0;
}

// Without an entry, or with the switch off, the answer is true, unlike the false that a loaded
// entry gets when its attribute is missing.
bool TFileQue::GetWordWrap(const std::wstring& Path) {
  const TFileInfo* e = Store.Wordwrap ? Find(Path) : nullptr;
  return e ? e->Wordwrap : true;
}

std::wstring TFileQue::GetServerPath(const std::wstring& Path) {
  const TFileInfo* e = Find(Path);
  return e ? e->RemoteFile : std::wstring();
}

std::wstring TFileQue::GetLocalPath(const std::wstring& ServerPath) {
  // Entries without a server path hold an empty RemoteFile, so an empty search text would match
  // the first of them.
  if (ServerPath.empty()) return std::wstring();
  // Server paths are compared exactly, with case, unlike local ones.
  for (const auto& e : FInfoList)
    if (e->RemoteFile == ServerPath) return e->LocalFile;
  return std::wstring();
}

void TFileQue::GetFileData(TQvMemo& Memo) {
  const TFileInfo* e = Find(Memo.GetFilePath());
  if (!e && !Memo.GetServerPath().empty()) e = Find(GetLocalPath(Memo.GetServerPath()));
  if (!e) return;
  // A server path the editor already has is kept.
  if (Memo.GetServerPath().empty()) Memo.SetServerPath(e->RemoteFile);
  if (Store.ReadOnly) Memo.SetReadOnly(e->ReadOnly);
  // Fold lines fit only the text they were taken from, so a file changed since then gets none. The
  // tolerance is needed because the stored time is text without fractions of a second. Bookmarks
  // and line marks are given back without this test.
  if (Store.FoldState && std::fabs(e->DateTime - FileTimeUtcDays(Memo.GetFilePath())) <= kFoldTimeTolerance) {
    Memo.SetSelFoldLines(e->SelFoldLines);
    Memo.SetFoldLines(e->FoldLines);
    Memo.SetRegionLines(e->RegionLines);
  }
  if (Store.Bookmarks) {
    Memo.SetBookmarkLines(e->BookmarkLines);
    Memo.SetLinemarkLines(e->LinemarkLines);
  }
  if (Store.Wordwrap && !Memo.GetBinaryMode()) Memo.SetWordWrap(e->Wordwrap);
  if (Store.RightMargin && e->RightMargin >= -9) Memo.SetRightMargin(e->RightMargin);
  if (Store.Cursor) {
    // The position is only left with the editor as its opening caret; StoreEditorState reads the
    // same values back for a document that was never shown.
    Memo.SetOpenCurX(std::max(e->CurX, 0));
    Memo.SetOpenCurY(std::max(e->CurY, 0));
    Memo.SetOpenSelStart(POINT{e->SelStartX, e->SelStartY});
    Memo.SetOpenSelEnd(POINT{e->SelEndX, e->SelEndY});
  }
  if (Store.HighlightedExpressions) {
    TStringList& list = Memo.HighlightExpressionList();
    // The stored expressions replace the editor's list, even when none are stored.
    list.Clear();
    for (const std::wstring& x : SplitAt(e->HighlightedExpressions, L"#|#"))
      if (!x.empty()) list.Add(x);
  }
}
