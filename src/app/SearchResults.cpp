#include "app/SearchResults.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

#include "common/QvUniUtils.h"
#include "memo/store/FreshPages.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/Thread.h"
#include "search/AdvSearchText.h"
#include "search/AdvSearchTypes.h"
#include "search/ReplaceAllText.h"
#include "search/SearchEngine.h"
#include "search/SearchRowRecords.h"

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

// The rows of a run (TSearchRowRecords) with what the tree shows beside each: the labels of the
// run and how a line break counts. A replace all's rows come from its worker as one list, which
// the run then keeps as it is.
class TSearchRowList {
 public:
  TSearchRowList(std::wstring LineLabel, std::wstring AddressLabel, bool MakeReady, int BreakLength)
      : FLineLabel(std::move(LineLabel)),
        FAddressLabel(std::move(AddressLabel)),
        FMakeReady(MakeReady),
        FBreakLength(BreakLength) {
    auto own = std::make_shared<TSearchRowRecords>(MakeReady);
    FOwn = own.get();
    FRecords = std::move(own);
  }

  size_t Count() const { return FRecords->Count(); }
  uint32_t AddFile(const TRowString& File) { return Own().AddFile(File); }
  void Add(uint32_t File, const TRowString& Text, bool Shared, int Line, int PosX, int Length, int Len, int TextOffset,
           std::wstring_view HexAddress, std::wstring_view Hint) {
    Own().Add(File, Text, Shared, Line, PosX, Length, Len, TextOffset, HexAddress, Hint);
  }
  // Rows made elsewhere become the run's rows, without a copy; false when the run has rows of
  // its own already.
  bool Adopt(const std::shared_ptr<const TSearchRowRecords>& Rows) {
    if (FRecords->Count() > 0) return false;
    FRecords = Rows;
    FOwn = nullptr;
    return true;
  }
  // Row Index as the tree's item shows and opens it.
  void Fill(size_t Index, TElTreeItemEx& Item) const {
    if (Index >= FRecords->Count()) return;
    const TSearchRowView r = FRecords->Get(Index);
    Item.FExFile = r.File;
    Item.FExLine = r.Line;
    Item.FExPosX = r.PosX;
    Item.FExLength = r.Length;
    Item.FExLen = r.Len;
    Item.FExTextOffset = r.TextOffset;
    Item.FExBreakLength = FBreakLength;
    Item.FExTag = r.Hex ? 3 : 1;
    Item.FExText = r.Text;
    Item.FExHint = r.Hint;
    // "Line 12:" or "Address 0x00000010:", then five blanks.
    Item.FExName = (r.Hex ? FAddressLabel + r.HexAddress.Str() : FLineLabel + std::to_wstring(r.Line + 1)) + L":     ";
  }

 private:
  // The records rows are added to: the run's own (adopted ones are another's, and stay as they are).
  TSearchRowRecords& Own() {
    if (!FOwn) {
      auto own = std::make_shared<TSearchRowRecords>(FMakeReady);
      if (FRecords->Count() > 0) {
        // Rows after an adopted list: the list's rows are copied into the run's own first.
        std::vector<TAdvSearchItem> rows;
        FRecords->ToItems(0, FRecords->Count(), rows);
        for (const TAdvSearchItem& i : rows)
          own->Add(own->AddFile(i.sFile), i.sText, i.bLineShared, i.line, i.posx, i.slen, i.len, i.textoffset,
                   i.sHexAddress.View(), std::wstring_view());
      }
      FRecords = own;
      FOwn = own.get();
    }
    return *FOwn;
  }

  const std::wstring FLineLabel, FAddressLabel;
  const bool FMakeReady;
  const int FBreakLength;  // a line break in the run's texts (see TElTreeItemEx::FExBreakLength)
  std::shared_ptr<const TSearchRowRecords> FRecords;
  TSearchRowRecords* FOwn = nullptr;  // FRecords when they are the run's own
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
    NewFileNode(SharedFile ? *SharedFile : TRowString(sFile));
    FNodeFile = FRows->AddFile(FExSearchNode->FExFile);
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

void TSearchResults::NewFileNode(const TRowString& File) {
  ++FSearchFileNr;
  CloseFileNode();
  FSearchCount = 0;
  auto* node = ExtSearchView->Items().AddItemOf<TElTreeItemEx>(nullptr);
  node->SetText(ItemText());
  node->FExFile = File;
  node->FExTag = 0;
  node->FExText = File.Str() + L" (" + FFileLabel + L": ";
  node->FRows = FRows;
  node->FFirstRow = FRows->Count();
  FExSearchNode = node;
}

void TSearchResults::AddSearchRows(const std::shared_ptr<const TSearchRowRecords>& Rows) {
  if (!FRunning || FClosing || !Rows || Rows->Count() == 0) return;
  // One file's rows as the run's first: the list becomes the run's and its file's node takes
  // them all at once.
  if (!FCountRun && Rows->FileCount() == 1 && FRows->Count() == 0) {
    const TRowString& file = Rows->File(0);
    FSearchFiles.insert(file.Str());
    NewFileNode(file);
    FRows->Adopt(Rows);
    FNodeFile = 0;
    const int n = static_cast<int>(Rows->Count());
    FSearchCount += n;
    FSearchTotal += n;
    FExSearchNode->AddVirtualChildren(n);
    return;
  }
  constexpr size_t kBatch = 32768;
  std::vector<TAdvSearchItem> batch;
  for (size_t from = 0; from < Rows->Count(); from += kBatch) {
    Rows->ToItems(from, kBatch, batch);
    for (const TAdvSearchItem& i : batch) AddSearchItem(i);
    ClearRows(batch);
  }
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
