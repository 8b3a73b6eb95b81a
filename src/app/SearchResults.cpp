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
#include "search/AdvSearchTypes.h"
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

// The blocks rows are cut from: each new block twice the last (a run of a few rows takes
// little), up to kLargest; a block's rows are counted and the block freed when the last goes
// (a cleared tree gives its memory back). Each row is preceded by its block's address.
class TRowItemBlocks {
 public:
  // Whether a large new block has its pages made ready on helper threads while the window's
  // thread waits: for a replace all, whose rows the worker waits to hand over anyway, not for
  // a search whose rows go in between the window's keys.
  void SetMakeReady(bool Value) {
    TLock lock(FLock);
    FMakeReady = Value;
  }
  void* Take(size_t Size) {
    const size_t need = (Size + kHeader + 15) / 16 * 16;
    TLock lock(FLock);
    if (!FCurrent || FCurrent->Used + need > FCurrent->Room) NewBlock(need);
    char* p = reinterpret_cast<char*>(FCurrent + 1) + FCurrent->Used;
    FCurrent->Used += need;
    ++FCurrent->Live;
    *reinterpret_cast<TBlock**>(p) = FCurrent;
    return p + kHeader;
  }
  void Give(void* P) {
    if (!P) return;
    TBlock* b = *reinterpret_cast<TBlock**>(static_cast<char*>(P) - kHeader);
    TLock lock(FLock);
    if (--b->Live > 0) return;
    if (b == FCurrent)
      b->Used = 0;  // written again from its start
    else
      std::free(b);
  }

 private:
  struct TBlock {
    size_t Room = 0;  // bytes after the header
    size_t Used = 0;
    size_t Live = 0;  // rows cut from it and not yet gone
    size_t Pad = 0;   // keeps the rows 16-byte aligned
  };
  static constexpr size_t kHeader = 16;
  static constexpr size_t kFirst = size_t(64) << 10;
  static constexpr size_t kLargest = size_t(32) << 20;
  class TLock {
   public:
    explicit TLock(SRWLOCK& L) : FL(L) { AcquireSRWLockExclusive(&FL); }
    ~TLock() { ReleaseSRWLockExclusive(&FL); }

   private:
    SRWLOCK& FL;
  };
  void NewBlock(size_t Need) {
    const size_t room = std::max(Need, FNext);
    void* m = std::malloc(sizeof(TBlock) + room);
    if (!m) throw std::bad_alloc();
    if (FMakeReady && room >= kFreshPagesLeast) TouchFreshPages(m, sizeof(TBlock) + room);
    TBlock* b = new (m) TBlock();
    b->Room = room;
    // The block given up holds rows still (else it would have been freed or written again):
    // it goes when the last of them does.
    if (FCurrent && FCurrent->Live == 0) std::free(FCurrent);
    FCurrent = b;
    FNext = std::min(FNext * 2, kLargest);
  }

  SRWLOCK FLock = SRWLOCK_INIT;
  TBlock* FCurrent = nullptr;
  size_t FNext = kFirst;
  bool FMakeReady = false;
};

TRowItemBlocks& RowItemBlocks() {
  static TRowItemBlocks* blocks = new TRowItemBlocks();  // never freed: rows may go at exit
  return *blocks;
}

std::wstring Hex2(wchar_t C) {
  wchar_t buf[8];
  std::swprintf(buf, 8, L"%02X", static_cast<unsigned>(C));
  return buf;
}

}  // namespace

void* TElTreeItemEx::operator new(size_t Size) { return RowItemBlocks().Take(Size); }

void TElTreeItemEx::operator delete(void* P) noexcept { RowItemBlocks().Give(P); }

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
  // The labels of the rows, looked up once for the run rather than for each of its rows.
  FLastName = TRowString();
  FLastNameLine = -1;
  // A replace all's rows come while the worker waits: their memory is made ready in bulk.
  RowItemBlocks().SetMakeReady(FReplaceRun);
  FRowNames.SetMakeReady(FReplaceRun);
  FFileLabel = Text(L"114", L"");
  FLineLabel = Text(L"135", L"Line") + L" ";
  FAddressLabel = Text(L"198", L"Address") + L" ";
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
  AddRow(sFile, nullptr, FCountRun ? TRowString() : TRowString(sText), line, posx, slen, len, textoffset, wsMatch,
         wHint, sHexAddress);
}

void TSearchResults::AddSearchItem(const TAdvSearchItem& Item) {
  if (!FRunning || FClosing) return;
  AddRow(Item.sFile.View(), &Item.sFile, TRowString(Item.sText), Item.line, Item.posx, Item.slen, Item.len,
         Item.textoffset, Item.wsMatch, Item.wHint, Item.sHexAddress);
}

void TSearchResults::AddRow(std::wstring_view sFile, const TRowString* SharedFile, TRowString&& sText, int line,
                            int posx, int slen, int len, int textoffset, const std::wstring& wsMatch,
                            const std::wstring& wHint, const std::wstring& sHexAddress) {
  if (FCountRun) {
    ++FSearchTotal;
    std::wstring entry = wsMatch;
    if (!sHexAddress.empty()) {
      std::wstring shown = wsMatch;
      WSubstituteWin1252Chars(shown, false);
      entry.clear();
      for (wchar_t c : wsMatch) entry += Hex2(c);
      entry += L"  " + shown;
    }
    if (FFindMatchSet.insert(entry).second) FFindMatchList.push_back(entry);
    return;
  }
  // Paths are compared whole: a path that begins another one (a.c after a.cpp) is its own file.
  // The rows of one file come together: the file of the last node needs no look-up.
  if (!(FExSearchNode && FExSearchNode->FExFile == sFile) && FSearchFiles.insert(std::wstring(sFile)).second) {
    ++FSearchFileNr;
    CloseFileNode();
    FSearchCount = 0;
    auto* node = ExtSearchView->Items().AddItemOf<TElTreeItemEx>(nullptr);
    node->SetText(ItemText());
    node->FExFile = SharedFile ? *SharedFile : TRowString(sFile);
    node->FExTag = 0;
    node->FExText = std::wstring(sFile) + L" (" + FFileLabel + L": ";
    FExSearchNode = node;
  }
  ++FSearchCount;
  ++FSearchTotal;
  auto* row = ExtSearchView->Items().AddItemOf<TElTreeItemEx>(FExSearchNode);
  row->SetText(ItemText());
  // The rows of a file share its node's path (a path met again after another file's rows still
  // names its own file).
  row->FExFile = FExSearchNode && FExSearchNode->FExFile == sFile ? FExSearchNode->FExFile
                 : SharedFile                    ? *SharedFile
                                                 : TRowString(sFile);
  row->FExLine = line;
  row->FExPosX = posx;
  row->FExLength = slen;
  row->FExLen = len;
  row->FExText = std::move(sText);
  if (!wHint.empty()) row->FExHint = wHint;
  row->FExTextOffset = textoffset;
  row->FExTag = sHexAddress.empty() ? 1 : 3;
  // A line with several matches gives each its row, all with the same label.
  if (sHexAddress.empty() && line == FLastNameLine) {
    row->FExName = FLastName;
    return;
  }
  // "Line 12:" or "Address 0x00000010:", then five blanks, written among the other rows' labels.
  static constexpr std::wstring_view kAfterLabel = L":     ";
  const std::wstring& label = sHexAddress.empty() ? FLineLabel : FAddressLabel;
  wchar_t digits[16];
  std::wstring_view middle = sHexAddress;
  if (sHexAddress.empty()) {
    const int n = std::swprintf(digits, 16, L"%d", line + 1);
    middle = std::wstring_view(digits, static_cast<size_t>(std::max(n, 0)));
  }
  const size_t length = label.size() + middle.size() + kAfterLabel.size();
  wchar_t* to = FRowNames.Room(length);
  std::char_traits<wchar_t>::copy(to, label.data(), label.size());
  std::char_traits<wchar_t>::copy(to + label.size(), middle.data(), middle.size());
  std::char_traits<wchar_t>::copy(to + label.size() + middle.size(), kAfterLabel.data(), kAfterLabel.size());
  row->FExName = FRowNames.Take(length);
  FLastName = row->FExName;
  FLastNameLine = sHexAddress.empty() ? line : -1;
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
  RowItemBlocks().SetMakeReady(false);
  // This call comes from the worker, which waits for it: its object goes later, not here.
  if (FRun) {
    std::shared_ptr<ISearchRun> done(FRun.release());
    TThread::ForceQueue(nullptr, [done] {});
  }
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
  if (!FRunning) FExSearchNode = nullptr;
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
