#include "app/SearchResults.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

#include "common/QvUniUtils.h"
#include "memo/FreshPages.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/Thread.h"
#include "search/AdvSearchText.h"
#include "search/AdvSearchTypes.h"
#include "search/ReplaceAllText.h"
#include "search/SearchEngine.h"

namespace {

// Every item's own text: what is seen is painted.
const std::wstring& ItemText() {
  static const std::wstring text = L"~~@~~";
  return text;
}
constexpr TColor kFileColour = 0x0078C83C;       // RGB(60, 200, 120)
constexpr TColor kMatchColour = 0x002878DC;      // RGB(220, 120, 40)

std::wstring ReplaceOnce(std::wstring S, const std::wstring& From, const std::wstring& To) {
  const size_t at = S.find(From);
  if (at != std::wstring::npos) S.replace(at, From.size(), To);
  return S;
}

std::wstring ShortNow() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  wchar_t date[64] = {}, time[64] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 64);
  GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, time, 64);
  return std::wstring(date) + L" " + time;
}

std::wstring Hex2(wchar_t C) {
  wchar_t buf[8];
  std::swprintf(buf, 8, L"%02X", static_cast<unsigned>(C));
  return buf;
}

}  // namespace

// ---- The run's rows ----------------------------------------------------------------------------

// The rows of a run, each a fixed record of a few words, kept in chunks that are never moved
// (a list of millions grows without copying what it holds). A row's shown line stays where the
// worker wrote it: the list holds each piece of text once and a row names its piece and place.
// Hex addresses and hints, which few rows have, are kept beside the records, written into the
// list's own pieces. Written on the GUI thread by the running run; a file node reads it when the
// tree makes one of its rows.
class TSearchRowList {
 public:
  TSearchRowList(std::wstring LineLabel, std::wstring AddressLabel, bool MakeReady, int BreakLength)
      : FLineLabel(std::move(LineLabel)),
        FAddressLabel(std::move(AddressLabel)),
        FMakeReady(MakeReady),
        FBreakLength(BreakLength) {
    FOwnTexts.SetMakeReady(MakeReady);
  }
  TSearchRowList(const TSearchRowList&) = delete;
  TSearchRowList& operator=(const TSearchRowList&) = delete;
  ~TSearchRowList() {
    for (TRowString::TPiece* p : FPieces) p->Release();
  }

  size_t Count() const { return FCount; }
  // A path the rows name by its number (the last one again when it is the same).
  uint32_t AddFile(const TRowString& File) {
    if (FFiles.empty() || !(FFiles.back() == File)) FFiles.push_back(File);
    return static_cast<uint32_t>(FFiles.size() - 1);
  }
  // A row: its numbers, the path number, its shown line, and for a hex row its address.
  void Add(uint32_t File, const TRowString& Text, bool Shared, int Line, int PosX, int Length, int Len, int TextOffset,
           std::wstring_view HexAddress, std::wstring_view Hint) {
    if (FCount == FRoom) NewChunk();
    TRow& r = FChunks.back()[FCount - FChunkStart.back()];
    r.Line = Line;
    r.PosX = PosX;
    r.Length = Length;
    r.Len = Len;
    r.TextOffset = TextOffset;
    r.File = File;
    r.Hex = !HexAddress.empty();
    PlaceText(Text, r);
    r.Shared = Shared && r.TextLen > 0;
    if (!HexAddress.empty()) FAddresses.emplace_back(FCount, FOwnTexts.Put(HexAddress));
    if (!Hint.empty()) FHints.emplace_back(FCount, FOwnTexts.Put(Hint));
    ++FCount;
  }
  // Row Index as the tree's item shows and opens it.
  void Fill(size_t Index, TElTreeItemEx& Item) const {
    if (Index >= FCount) return;
    const TRow& r = At(Index);
    Item.FExFile = FFiles[r.File];
    Item.FExLine = r.Line;
    Item.FExPosX = r.PosX;
    Item.FExLength = r.Length;
    Item.FExLen = r.Len;
    Item.FExTextOffset = r.TextOffset;
    Item.FExBreakLength = FBreakLength;
    Item.FExTag = r.Hex ? 3 : 1;
    if (r.Shared)
      Item.FExText = SharedLineText(Index, Item.FExTextOffset);
    else if (r.TextLen > 0)
      Item.FExText = TRowString(FPieces[r.Piece], r.TextAt, r.TextLen);
    Item.FExHint = Beside(FHints, Index);
    // "Line 12:" or "Address 0x00000010:", then five blanks.
    Item.FExName = (r.Hex ? FAddressLabel + Beside(FAddresses, Index).Str() : FLineLabel + std::to_wstring(r.Line + 1)) +
                   L":     ";
  }

 private:
  // A row's record: 36 bytes.
  struct TRow {
    int32_t Line, PosX, Length, Len, TextOffset;
    uint32_t File;
    uint32_t Piece, TextAt;
    uint32_t TextLen : 30;
    uint32_t Hex : 1;
    uint32_t Shared : 1;  // the text is its line's, shared with the rows beside it (AdvSearchTypes.h)
  };
  const TRow& At(size_t Index) const {
    const size_t chunk =
        static_cast<size_t>(std::upper_bound(FChunkStart.begin(), FChunkStart.end(), Index) - FChunkStart.begin()) - 1;
    return FChunks[chunk][Index - FChunkStart[chunk]];
  }
  static bool SameLine(const TRow& A, const TRow& B) {
    return A.Shared && B.Shared && A.Piece == B.Piece && A.TextAt == B.TextAt && A.TextLen == B.TextLen;
  }
  // The shown text of a row that shares its line: the line with the replacements after the row's
  // own taken back, their found texts read after the line in its piece.
  std::wstring SharedLineText(size_t Index, int& TextOffset) const {
    const TRow& r = At(Index);
    const wchar_t* piece = FPieces[r.Piece]->Chars();
    size_t first = Index;
    while (first > 0 && SameLine(At(first - 1), r)) --first;
    size_t found = r.TextAt + r.TextLen;
    for (size_t i = first; i <= Index; ++i) found += static_cast<size_t>(At(i).Length);
    std::vector<advsearch::TLaterReplacement> later;
    for (size_t j = Index + 1; j < FCount && SameLine(At(j), r); ++j) {
      const TRow& o = At(j);
      later.push_back({o.PosX, o.Len, std::wstring_view(piece + found, static_cast<size_t>(o.Length))});
      found += static_cast<size_t>(o.Length);
    }
    return advsearch::ShownLine(advsearch::TakeBackLater(std::wstring_view(piece + r.TextAt, r.TextLen), later), r.PosX,
                                TextOffset);
  }
  // Each chunk twice the last, up to a few megabytes: a run of a few rows takes little.
  static constexpr size_t kFirstChunkRows = size_t(1) << 10;
  static constexpr size_t kLargestChunkRows = size_t(1) << 18;
  void NewChunk() {
    const size_t rows = FChunks.empty() ? kFirstChunkRows : std::min(2 * (FRoom - FChunkStart.back()), kLargestChunkRows);
    auto chunk = std::make_unique_for_overwrite<TRow[]>(rows);
    // A replace all's rows come while the worker waits: a large chunk's pages are made ready in
    // bulk.
    if (FMakeReady) TouchFreshPages(chunk.get(), rows * sizeof(TRow));
    FChunks.push_back(std::move(chunk));
    FChunkStart.push_back(FRoom);
    FRoom += rows;
  }
  void PlaceText(const TRowString& Text, TRow& R) {
    R.Piece = 0;
    R.TextAt = 0;
    R.TextLen = 0;
    if (Text.empty()) return;
    // The rows of a run come one after the other from the same pieces: a piece is held once
    // for all the rows in a row that lie in it.
    if (FPieces.empty() || FPieces.back() != Text.Piece()) {
      Text.Piece()->Hold();
      FPieces.push_back(Text.Piece());
    }
    R.Piece = static_cast<uint32_t>(FPieces.size() - 1);
    R.TextAt = static_cast<uint32_t>(Text.Offset());
    R.TextLen = static_cast<uint32_t>(std::min<size_t>(Text.size(), 0x3FFFFFFF));
  }
  // The text kept beside row Index, if any (the entries are in row order).
  static TRowString Beside(const std::vector<std::pair<size_t, TRowString>>& List, size_t Index) {
    const auto at = std::lower_bound(List.begin(), List.end(), Index,
                                     [](const std::pair<size_t, TRowString>& E, size_t I) { return E.first < I; });
    return at != List.end() && at->first == Index ? at->second : TRowString();
  }

  const std::wstring FLineLabel, FAddressLabel;
  const bool FMakeReady;
  const int FBreakLength;  // a line break in the run's texts (see TElTreeItemEx::FExBreakLength)
  std::vector<std::unique_ptr<TRow[]>> FChunks;
  std::vector<size_t> FChunkStart;  // the first row of each chunk
  size_t FRoom = 0;                 // rows the chunks have room for
  size_t FCount = 0;
  std::vector<TRowString::TPiece*> FPieces;  // each held once by the list
  std::vector<TRowString> FFiles;
  std::vector<std::pair<size_t, TRowString>> FAddresses, FHints;
  TRowTextArena FOwnTexts;
};

std::unique_ptr<TElTreeItem> TElTreeItemEx::MakeVirtualChild(int Index) const {
  auto row = std::make_unique<TElTreeItemEx>();
  row->SetText(ItemText());
  if (FRows) FRows->Fill(FFirstRow + static_cast<size_t>(Index), *row);
  return row;
}

TSearchRowPieces SplitSearchRow(const TElTreeItemEx& Item, bool TabsAsBlanks) {
  std::wstring text = Item.FExText;
  if (TabsAsBlanks) std::replace(text.begin(), text.end(), L'\t', L' ');
  const size_t size = text.size();
  const size_t before = static_cast<size_t>(std::clamp(Item.FExPosX - Item.FExTextOffset, 0, static_cast<int>(size)));
  const size_t match = std::min(static_cast<size_t>(std::max(Item.FExLen, 0)), size - before);
  return {text.substr(0, before), text.substr(before, match), text.substr(before + match)};
}

std::wstring HexRowText(const std::wstring& Text, int HexChars) {
  std::wstring out;
  for (size_t i = 0; i < Text.size(); ++i) {
    out += Hex2(Text[i]);
    if (HexChars != 4 || i % 2 == 1) out += L' ';
  }
  return out;
}

TSearchResults::TSearchResults(TComponent* AOwner) : TComponent(AOwner) {
  SetName(L"SearchResults");
  SearchResultHeader = new TPanel(this);
  SearchResultHeader->SetName(L"SearchResultHeader");
  SearchResultHeader->SetBevelOuter(TBevelCut::bvNone);
  SearchResultHeader->SetAlignment(TAlignment::taLeftJustify);
  SearchResultHeader->SetHeight(26);
  SearchResultHeader->SetAlign(TAlign::alTop);
  btnCloseSearchResult = new TButton(this);
  btnCloseSearchResult->SetName(L"btnCloseSearchResult");
  btnCloseSearchResult->SetCaption(L"X");
  btnCloseSearchResult->SetTabStop(false);
  btnCloseSearchResult->SetBounds(0, 0, 24, 26);
  btnCloseSearchResult->SetAlign(TAlign::alRight);
  btnCloseSearchResult->SetParent(SearchResultHeader);
  btnCloseSearchResult->SetOnClick([this](TObject*) {
    if (OnCloseClick) OnCloseClick();
  });

  ExtSearchView = new TElTree(this);
  ExtSearchView->SetName(L"ExtSearchView");
  ExtSearchView->Font().SetName(L"Tahoma");
  ExtSearchView->Font().SetSize(9);
  ExtSearchView->SetLineHeight(18);
  ExtSearchView->SetChildIndent(14);
  ExtSearchView->SetAlign(TAlign::alClient);
  ExtSearchView->SetOnItemDraw([this](TObject*, TElTreeItem* Item, TCanvas& Canvas, const RECT& Rect, bool bSelected) {
    DrawItem(static_cast<TElTreeItemEx&>(*Item), Canvas, Rect, bSelected);
  });
  ExtSearchView->SetOnMeasureItemPart([this](TObject*, TElTreeItem*, int& Width, int& Height) {
    // Three times the tree's width, so long lines scroll sideways; never higher than the row.
    Width = 3 * ExtSearchView->GetClientWidth();
    Height = std::min(Height, ExtSearchView->GetLineHeight());
  });
  ExtSearchView->SetOnDblClick([this](TObject*) { TreeDblClick(); });
  ExtSearchView->SetOnMouseDown([this](TObject*, TMouseButton, TShiftState Shift, int, int) {
    // The press that ends a double click reaches the tree after the row was opened, and the
    // tree takes the focus on it: the opened document gets it back, so that what is typed next
    // goes into the document.
    HWND focus = FFocusAfterGoTo;
    FFocusAfterGoTo = nullptr;
    if (focus && (Shift & ssDouble) && IsWindow(focus)) ::SetFocus(focus);
  });
  ExtSearchView->SetOnKeyDown([this](TObject*, WORD& Key, TShiftState Shift) { TreeKeyDown(Key, Shift); });
}

TSearchResults::~TSearchResults() {
  FClosing = true;
  if (FRun) FRun->Stop();
  FRun.reset();
}

void TSearchResults::AttachRun(std::unique_ptr<ISearchRun> Run) {
  if (FRunning)
    FRun = std::move(Run);
  // A run that ended while it was being made needs no keeping (its object goes now).
}

void TSearchResults::PlaceIn(TWinControl* Parent) {
  SearchResultHeader->SetParent(Parent);
  ExtSearchView->SetParent(Parent);
}

void TSearchResults::SetAreaVisible(bool Value) {
  SearchResultHeader->SetVisible(Value);
  ExtSearchView->SetVisible(Value);
}

bool TSearchResults::GetAreaVisible() const { return SearchResultHeader->GetVisible(); }

std::wstring TSearchResults::Text(const std::wstring& Key, const std::wstring& Default) const {
  return OnLanguageText ? OnLanguageText(L"FindReplace", Key, Default) : Default;
}

bool TSearchResults::BeginRun(const TAdvSearchOptions& Request) {
  if (FRunning) return false;
  FRunning = true;
  FCountRun = Request.bCount;
  FReplaceRun = Request.bReplace;
  FFind = Request.sFind;
  FReplace = Request.sReplace;
  FSearchCount = FSearchTotal = FSearchFileNr = FSearchFileTotal = 0;
  FSearchFiles.clear();
  FExSearchNode = nullptr;
  FFindMatchList.clear();
  FFindMatchSet.clear();
  // The labels of the rows, looked up once for the run rather than for each of its rows. A
  // replace all's rows come while the worker waits: their memory is made ready in bulk.
  FFileLabel = Text(L"114", L"");
  // The worker searches the current document with each line ending in a line feed alone, the
  // open documents in their own form, and files as they are.
  const int breakLength = Request.bCurrent ? 1 : Request.bAllOpen ? 2 : 0;
  FRows = std::make_shared<TSearchRowList>(Text(L"135", L"Line") + L" ", Text(L"198", L"Address") + L" ", FReplaceRun,
                                           breakLength);
  ExtSearchView->Items().BeginUpdate();
  return true;
}

void TSearchResults::CloseFileNode() {
  if (FExSearchNode) FExSearchNode->FExText = FExSearchNode->FExText + std::to_wstring(FSearchCount) + L")";
}

void TSearchResults::AddSearchItem(const std::wstring& sFile, const std::wstring& sText, int line, int posx,
                                   int slen, int len, bool bReplace, int textoffset, const std::wstring& wsMatch,
                                   const std::wstring& wHint, const std::wstring& sHexAddress) {
  (void)bReplace;
  if (!FRunning || FClosing) return;
  AddRow(sFile, nullptr, TRowString(std::wstring_view(sText.data(), FCountRun ? 0 : sText.size())), false, line, posx,
         slen, len, textoffset, wsMatch, wHint, sHexAddress);
}

void TSearchResults::AddSearchItem(const TAdvSearchItem& Item) {
  if (!FRunning || FClosing) return;
  AddRow(Item.sFile.View(), &Item.sFile, Item.sText, Item.bLineShared, Item.line, Item.posx, Item.slen, Item.len,
         Item.textoffset, Item.wsMatch.View(), std::wstring_view(), Item.sHexAddress.View());
}

void TSearchResults::AddRow(std::wstring_view sFile, const TRowString* SharedFile, const TRowString& sText, bool Shared,
                            int line, int posx, int slen, int len, int textoffset, std::wstring_view wsMatch,
                            std::wstring_view wHint, std::wstring_view sHexAddress) {
  if (FCountRun) {
    ++FSearchTotal;
    std::wstring entry(wsMatch);
    if (!sHexAddress.empty()) {
      std::wstring shown(wsMatch);
      WSubstituteWin1252Chars(shown, false);
      entry.clear();
      for (wchar_t c : wsMatch) entry += Hex2(c);
      entry += L"  " + shown;
    }
    if (FFindMatchSet.insert(entry).second) FFindMatchList.push_back(entry);
    return;
  }
  // Paths are compared whole: a path that begins another one (a.c after a.cpp) is its own file.
  // The rows of one file come together: the file of the last node needs no look-up, and a row
  // that shares the node's very text needs no comparison either.
  const bool nodeFile = FExSearchNode && ((SharedFile && SharedFile->Piece() == FExSearchNode->FExFile.Piece() &&
                                           SharedFile->Offset() == FExSearchNode->FExFile.Offset() &&
                                           SharedFile->size() == FExSearchNode->FExFile.size()) ||
                                          FExSearchNode->FExFile == sFile);
  if (!nodeFile && (FSearchFiles.insert(std::wstring(sFile)).second || !FExSearchNode)) {
    ++FSearchFileNr;
    CloseFileNode();
    FSearchCount = 0;
    auto* node = ExtSearchView->Items().AddItemOf<TElTreeItemEx>(nullptr);
    node->SetText(ItemText());
    node->FExFile = SharedFile ? *SharedFile : TRowString(sFile);
    node->FExTag = 0;
    node->FExText = std::wstring(sFile) + L" (" + FFileLabel + L": ";
    node->FRows = FRows;
    node->FFirstRow = FRows->Count();
    FNodeFile = FRows->AddFile(node->FExFile);
    FExSearchNode = node;
  }
  ++FSearchCount;
  ++FSearchTotal;
  // The rows of a file share its node's path (a path met again after another file's rows goes
  // on under the node before it, still naming its own file).
  const uint32_t file = nodeFile || FExSearchNode->FExFile == sFile ? FNodeFile
                        : SharedFile                    ? FRows->AddFile(*SharedFile)
                                                        : FRows->AddFile(TRowString(sFile));
  FRows->Add(file, sText, Shared, line, posx, slen, len, textoffset, sHexAddress, wHint);
  FExSearchNode->AddVirtualChildren(1);
}

void TSearchResults::RunDone(const std::wstring& Error) {
  if (!FRunning || FClosing) return;
  if (!FCountRun) {
    CloseFileNode();
    std::wstring head = FReplaceRun ? Text(L"170", L"") + L"  \"" + FFind + L"\" => \"" + FReplace + L"\""
                                    : Text(L"136", L"") + L"  \"" + FFind + L"\"";
    std::wstring counts = Text(L"116", L"");
    counts = ReplaceOnce(counts, L"%n", std::to_wstring(FSearchTotal));
    counts = ReplaceOnce(counts, L"%1", std::to_wstring(FSearchFileNr));
    counts = ReplaceOnce(counts, L"%2", std::to_wstring(FSearchFileTotal));
    SearchResultHeader->SetCaption(head + L"  (" + counts + L")  -  " + (OnNow ? OnNow() : ShortNow()));
    if (ExtSearchView->Items().GetRootCount() > 0) ExtSearchView->Items().GetRootItem(0)->Expand();
    FExSearchNode = nullptr;
  }
  // The window's state is that of no run before anything is shown: a modal count dialog or
  // error box serves messages, and a new request made meanwhile must find the run over.
  const bool countRun = FCountRun;
  const std::vector<std::wstring> matches = std::move(FFindMatchList);
  const int total = FSearchTotal;
  FRunning = false;
  FRows.reset();
  // The worker calls this and waits in the call, and releasing the run waits for the worker's
  // thread: the run may go only after the call has returned. It leaves the area now (a run started
  // or the area closed while a dialog below is open meets it no more), is held here while the
  // dialogs' loops run whatever is queued, and is queued for release as this ends (also when a
  // dialog fails), where nothing serves the queue before the worker's call has returned.
  struct TReleaseAfterCall {
    std::unique_ptr<ISearchRun> Run;
    ~TReleaseAfterCall() {
      if (!Run) return;
      std::shared_ptr<ISearchRun> done(Run.release());
      TThread::ForceQueue(nullptr, [done] {});
    }
  } ended{std::move(FRun)};
  FCountRun = false;
  FSearchCount = 0;
  FFindMatchList.clear();
  FFindMatchSet.clear();
  ExtSearchView->Items().EndUpdate();
  if (countRun && OnCountDone)
    OnCountDone(total, ReplaceOnce(Text(L"118", L""), L"%1", std::to_wstring(total)), Text(L"189", L""), matches);
  if (!Error.empty() && OnError) OnError(Error);
}

void TSearchResults::Clear() {
  ExtSearchView->Items().Clear();
  // Rows of a run still going find no node of theirs any more: the next one makes its file's.
  FExSearchNode = nullptr;
  FSearchFiles.clear();
}

void TSearchResults::GoToSelected() {
  auto* item = static_cast<TElTreeItemEx*>(ExtSearchView->GetSelected());
  if (!item) return;
  if (item->FExTag == 0) {
    if (!item->GetHasChildren()) return;
    item = static_cast<TElTreeItemEx*>(item->GetItem(0));
  }
  if (OnGoTo) OnGoTo(*item);
}

void TSearchResults::TreeDblClick() {
  GoToSelected();
  HWND focus = GetFocus();
  FFocusAfterGoTo = focus && ExtSearchView->HandleAllocated() && focus != ExtSearchView->GetHandle() ? focus : nullptr;
}

void TSearchResults::TreeKeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_RETURN && (Shift & (ssShift | ssCtrl | ssAlt)) == 0) {
    Key = 0;
    GoToSelected();
  }
}

void TSearchResults::DrawItem(TElTreeItemEx& Item, TCanvas& Canvas, const RECT& Rect, bool bSelected) {
  const TColor back = bSelected ? clHighlight : clWindow;
  const TColor text = bSelected ? clHighlightText : clWindowText;
  TFont& font = Canvas.Font();
  font.Assign(ExtSearchView->Font());
  if (Item.FExTag == 3) font.SetName(L"Consolas");
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  Canvas.Brush().SetColor(back);
  Canvas.FillRect(Rect);
  Canvas.Brush().SetStyle(TBrushStyle::bsClear);
  const int y = Rect.top + 1;
  int x = Rect.left + 4;
  const TFontStyles plain = ExtSearchView->Font().GetStyle();
  auto piece = [&](const std::wstring& S, TColor Colour, bool Bold, TColor Back) {
    font.SetStyle(Bold ? (plain | TFontStyle::fsBold) : plain);
    font.SetColor(Colour);
    if (Back != clNone) {
      Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
      Canvas.Brush().SetColor(Back);
      const SIZE size = Canvas.TextExtent(S);
      Canvas.FillRect(RECT{x, Rect.top, x + size.cx, Rect.bottom});
      Canvas.Brush().SetStyle(TBrushStyle::bsClear);
    }
    Canvas.TextOut(x, y, S);
    x += Canvas.TextWidth(S);
  };
  if (Item.FExTag == 0) {
    piece(Item.FExText, bSelected ? text : kFileColour, false, clNone);
  } else if (Item.FExTag == 1) {
    const TSearchRowPieces p = SplitSearchRow(Item);
    piece(Item.FExName + p.Before, text, false, clNone);
    // On the selection's blue the orange would hardly read: a selected row's match keeps its
    // bold in the selection's text colour, as a selected row of any tree shows its text.
    piece(p.Match, bSelected ? text : kMatchColour, true, clNone);
    piece(p.After, text, false, clNone);
  } else {
    const THexRowLook look = OnHexLook ? OnHexLook(Item.FExFile) : THexRowLook{};
    // Hex rows show the characters as they are: a TAB is 09.
    const TSearchRowPieces p = SplitSearchRow(Item, false);
    piece(Item.FExName, text, false, clNone);
    piece(HexRowText(p.Before, look.HexChars), text, false, clNone);
    piece(HexRowText(p.Match, look.HexChars), clYellow, true, clRed);
    piece(HexRowText(p.After, look.HexChars), text, false, clNone);
    x += 30;
    auto shown = [&](std::wstring S) {
      if (look.Ascii)
        WSubstituteCodePageChars(S, !look.Binary, 437);
      else
        WSubstituteWin1252Chars(S, !look.Binary);
      return S;
    };
    piece(shown(p.Before), text, false, clNone);
    piece(shown(p.Match), clYellow, true, clRed);
    piece(shown(p.After), text, false, clNone);
  }
  font.SetStyle(plain);
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
}
