// The catalogue of undo operation classes: each class's base and its three-digit code.
// Codes 010 to 013 and 035 to 038 are unused; "030" names two classes; the multi-cursor
// brackets have no code. The code appears only in trace lines.
#include <array>

#include "memo/undo/QvMemoUndo.h"

namespace {

constexpr std::array<TUndoClassInfo, 36> kCatalogue = {{
    {ukBlockComment, L"TBlockCommentUndo", false, L"001"},
    {ukBlockIndent, L"TBlockIndentUndo", false, L"002"},
    {ukBlockUnComment, L"TBlockUnCommentUndo", false, L"003"},
    {ukBlockUnIndent, L"TBlockUnIndentUndo", false, L"004"},
    {ukDeleteChar, L"TDeleteCharUndo", false, L"005"},
    {ukDeleteLine, L"TDeleteLineUndo", true, L"006"},
    {ukDuplicateLinesEx, L"TDuplicateLinesExUndo", false, L"007"},
    {ukInsertChar, L"TInsertCharUndo", false, L"008"},
    {ukInsertLine, L"TInsertLineUndo", false, L"009"},
    {ukOverwriteChar, L"TOverwriteCharUndo", false, L"014"},
    {ukPaste, L"TPasteUndo", false, L"015"},
    {ukReplaceAll, L"TReplaceAllUndo", false, L"016"},
    {ukAlignColumns, L"TAlignColumnsUndo", true, L"017"},
    {ukColDeleteBuf, L"TColDeleteBufUndo", true, L"018"},
    {ukColPaste, L"TColPasteUndo", true, L"019"},
    {ukColReplace, L"TColReplaceUndo", true, L"020"},
    {ukDelBookmarkedLines, L"TDelBookmarkedLinesUndo", true, L"021"},
    {ukDeleteBlankLines, L"TDeleteBlankLinesUndo", true, L"022"},
    {ukDeleteBuf, L"TDeleteBufUndo", true, L"023"},
    {ukJoinLines, L"TJoinLinesUndo", true, L"024"},
    {ukMoveLinesDown, L"TMoveLinesDownUndo", true, L"025"},
    {ukMoveLinesUp, L"TMoveLinesUpUndo", true, L"026"},
    {ukRemoveTrailing, L"TRemoveTrailingUndo", true, L"027"},
    {ukReplace, L"TReplaceUndo", true, L"028"},
    {ukSplitLines, L"TSplitLinesUndo", true, L"029"},
    {ukCompressLines, L"TCompressLinesUndo", true, L"030"},
    {ukDeleteTrailingBlankLines, L"TDeleteTrailingBlankLinesUndo", true, L"030"},
    {ukDeleteLines, L"TDeleteLinesUndo", true, L"031"},
    {ukMacroStart, L"TMacroStartUndo", false, L"032"},
    {ukMacroEnd, L"TMacroEndUndo", false, L"033"},
    {ukSort, L"TSortUndo", true, L"034"},
    {ukConvertCodepage, L"TConvertCodepageUndo", true, L"039"},
    {ukEnterHexEdit, L"TEnterHexEditUndo", false, L"040"},
    {ukIndentByFold, L"TIndentByFoldUndo", true, L"041"},
    {ukMultiEditStart, L"TMultiEditStartUndo", false, L""},
    {ukMultiEditEnd, L"TMultiEditEndUndo", false, L""},
}};

// The table is indexed by kind; keep the two in the same order.
constexpr bool InKindOrder() {
  for (size_t i = 0; i < kCatalogue.size(); ++i)
    if (kCatalogue[i].Kind != static_cast<TUndoKind>(i)) return false;
  return true;
}
static_assert(InKindOrder(), "undo catalogue out of TUndoKind order");
static_assert(kCatalogue.size() == static_cast<size_t>(ukMultiEditEnd) + 1,
              "every undo kind needs a catalogue row");

}  // namespace

std::span<const TUndoClassInfo> UndoCatalogue() { return kCatalogue; }

const TUndoClassInfo& UndoClassInfo(TUndoKind Kind) {
  size_t i = static_cast<size_t>(Kind);
  // A value outside the enumeration (only by a bad cast) falls back to the first row
  // rather than reading past the table.
  return kCatalogue[i < kCatalogue.size() ? i : 0];
}
