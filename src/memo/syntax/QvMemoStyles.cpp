// TQvCustomMemoStyles: construction with its defaults, the worker thread's copy and completion
// entries by kind letter. The companion-file operations are in QvMemoStyles.Companion.cpp.
#include "memo/syntax/QvMemoStyles.h"

#include <atomic>

#include "platform/SysUtils.h"

namespace {

void SetStyle(TCharStyle& Style, TColor Text, TColor Bk, TFontStyles FontStyle) {
  Style.SetBoldness(0);
  Style.SetTextColor(Text);
  Style.SetBkColor(Bk);
  Style.SetStyle(FontStyle);
}

}  // namespace

TQvCustomMemoStyles::TQvCustomMemoStyles(TComponent* AOwner) : TComponent(AOwner) { Init(); }

TQvCustomMemoStyles::TQvCustomMemoStyles(TComponent* AOwner, const std::wstring& Filename) : TComponent(AOwner) {
  // The data starts out zeroed, and zero is a colour value of its own, so "none" has to be set
  // explicitly. Init leaves these fields alone.
  for (TColor* c : {&FData.FHint1Color, &FData.FHint1ColorBk, &FData.FHint2Color, &FData.FHint2ColorBk,
                    &FData.FHint3Color, &FData.FHint3ColorBk, &FData.FLineHighlightBorderColor})
    *c = clNone;
  FScriptType = scNone;
  // Kept in full because the JSON data file is derived from it and Clone uses it to open the same
  // companion file.
  FSyntaxPathName = Filename;
  // With an empty name FSynIni stays null, which is what the companion-file methods test before
  // doing anything.
  if (!Filename.empty()) FSynIni = std::make_unique<TIniFileW>(ChangeFileExt(Filename, L".ini"));
  Init();
}

TQvCustomMemoStyles::~TQvCustomMemoStyles() = default;

// The counter is shared by all sets and atomic, so two sets made on different threads cannot get
// the same number. FVersion itself is a plain field and relies on one thread changing the set at a
// time.
void TQvCustomMemoStyles::Touch() {
  static std::atomic<uint64_t> last{0};
  FVersion = ++last;
}

// The lists exist from construction on (they are members); NodeIdList keeps itself sorted.
void TQvCustomMemoStyles::Init() {
  Touch();
  FNodeIdList.SetSorted(true);
  FNodeIdList.SetDuplicates(dupIgnore);
  FData.FAutoCompleteTags = false;
  FData.FNumericChars = L"0123456789";
  FData.FHexIdentifier.clear();
  FData.FHasRegExKeywords = false;
  SetStyle(FData.FCommentStyle, clSilver, clWhite, 0);
  SetStyle(FData.FNumberStyle, clFuchsia, clWhite, TFontStyles(TFontStyle::fsBold));
  SetStyle(FData.FHexNumberStyle, clNavy, clWhite, 0);
  SetStyle(FData.FCharStyle, clNavy, clWhite, 0);
  SetStyle(FData.FStringStyle, clNavy, clWhite, 0);
  SetStyle(FData.FSymbolsStyle, clBlack, clWhite, 0);
  SetStyle(FData.FSymbolWordsAStyle, clBlack, clWhite, 0);
  SetStyle(FData.FSymbolWordsBStyle, clBlack, clWhite, 0);
  SetStyle(FData.FSymbolWordsCStyle, clBlack, clWhite, 0);
  SetStyle(FData.FAttributeName, clRed, clWhite, 0);
  SetStyle(FData.FAttributeValue, clBlue, clWhite, 0);
  SetStyle(FData.FFoldMarkStyle, clYellow, clRed, TFontStyles(TFontStyle::fsBold));
  SetStyle(FData.FLineCommentStyle, clBlack, clBlack, 0);
}

// Building the copy from the path gives it its own companion file object, since that one cannot be
// shared or copied here. The constructor's defaults are then overwritten by FData.
std::unique_ptr<TQvCustomMemoStyles> TQvCustomMemoStyles::Clone() const {
  auto copy = FSyntaxPathName.empty() ? std::make_unique<TQvCustomMemoStyles>()
                                      : std::make_unique<TQvCustomMemoStyles>(nullptr, FSyntaxPathName);
  copy->FData = FData;
  copy->FScriptType = FScriptType;
  // The groups are held by pointer and must be duplicated one by one. A new list or group member
  // has to be added here by hand, whereas a new field of TStylesData comes along with FData.
  for (const auto& k : FKeyWords) copy->FKeyWords.push_back(k->Clone());
  for (const auto& t : FTags) copy->FTags.push_back(t->Clone());
  for (const auto& b : FBlocks) copy->FBlocks.push_back(std::make_unique<TBlock>(*b));
  for (const auto& n : FNodes) copy->FNodes.push_back(std::make_unique<TNodes>(*n));
  copy->FNodeIdList.Assign(FNodeIdList);
  copy->FCodeExplorerHintList.Assign(FCodeExplorerHintList);
  copy->FFoldListExclude.Assign(FFoldListExclude);
  copy->FNodeOpt_AsBegin.Assign(FNodeOpt_AsBegin);
  copy->FNodeOpt_AutoIdExcludes.Assign(FNodeOpt_AutoIdExcludes);
  copy->FNodeOpt_Sections.Assign(FNodeOpt_Sections);
  copy->FRgn_Start.Assign(FRgn_Start);
  copy->FRgn_End.Assign(FRgn_End);
  copy->FListAuto.Assign(FListAuto);
  copy->FHintParameter = FHintParameter;
  // The content has changed since the constructor took a version, so the finished copy gets a
  // fresh one, different from that of its source.
  copy->Touch();
  return copy;
}

// Fills in only the kind letter and the image number; the texts are left to the caller.
std::unique_ptr<TQvBitmap> TQvCustomMemoStyles::CreateBitmap(wchar_t ch) {
  if (ch == 0 || ch == L'-') return nullptr;
  auto entry = std::make_unique<TQvBitmap>();
  entry->ch = ch;
  static constexpr wchar_t kLetters[] = L"lvpemfotnc";  // images 0..9
  static constexpr wchar_t kMore[] = L"xabghiuw";        // images 20..27
  entry->nr = -1;
  // Digits take the images between the two letter tables: "0" gives 10 and "9" gives 19.
  if (ch >= L'0' && ch <= L'9') {
    entry->nr = 10 + (ch - L'0');
  } else {
    // The position in the table is the image: m gives 4, and g, fourth in the second table, gives
    // 23. No letter stands in both tables, and case counts, so M keeps -1 but still gets an entry.
    for (int i = 0; kLetters[i]; ++i)
      if (kLetters[i] == ch) entry->nr = i;
    for (int i = 0; kMore[i]; ++i)
      if (kMore[i] == ch) entry->nr = 20 + i;
  }
  return entry;
}
