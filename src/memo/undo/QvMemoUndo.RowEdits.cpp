// The one routine that applies primitive row edits in either direction.
#include "memo/undo/QvMemoUndoRowEdits.h"

#include <algorithm>

#include "memo/store/QvMemoStrings.h"

namespace {

// A text with n breaks gives n + 1 parts, so "a\nb\n" gives "a", "b" and an empty part, and an
// empty text gives one empty part. The result is never empty.
std::vector<std::wstring> SplitRows(const std::wstring& s) {
  std::vector<std::wstring> out;
  size_t at = 0;
  for (;;) {
    const size_t br = s.find(L'\n', at);
    out.push_back(s.substr(at, br == std::wstring::npos ? std::wstring::npos : br - at));
    if (br == std::wstring::npos) return out;
    at = br + 1;
  }
}

// An empty text counts too, so that rows purely put in or purely taken out qualify.
bool IsWholeRows(const std::wstring& s) { return s.empty() || s.back() == L'\n'; }

// Rows verbatim: the store's insertion would convert tabs.
void InsertRowText(TQvMemoStrings& lines, int row, const std::wstring& text) {
  lines.InsertSilent(row, std::wstring());
  lines.SetAt(row, text);
}

// Compares every row to be removed before the first deletion, so a refusal leaves the store as it
// was.
bool ReplaceWholeRows(TQvMemoStrings& lines, int row, const std::wstring& removed, const std::wstring& inserted) {
  std::vector<std::wstring> gone = SplitRows(removed), come = SplitRows(inserted);
  gone.pop_back();  // the empty part after the last L'\n'
  come.pop_back();
  // Every L'\n' is the break before a row that follows: that row must exist.
  if (row < 0 || row + static_cast<int>(gone.size()) >= lines.GetCount()) return false;
  for (size_t i = 0; i < gone.size(); ++i)
    if (lines.Get(row + static_cast<int>(i)) != gone[i]) return false;
  // The index stays at row because each deletion moves the next row up to it.
  for (size_t i = 0; i < gone.size(); ++i) lines.DeleteSilent(row, false);
  for (size_t i = 0; i < come.size(); ++i) InsertRowText(lines, row + static_cast<int>(i), come[i]);
  return true;
}

bool ReplaceText(TQvMemoStrings& lines, int row, int pos, const std::wstring& removed, const std::wstring& inserted) {
  if (removed.empty() && inserted.empty()) return false;
  const int spanned = static_cast<int>(std::count(removed.begin(), removed.end(), L'\n'));
  if (row < 0 || row + spanned >= lines.GetCount()) return false;
  std::wstring joined = lines.Get(row);
  // A pure insertion has no text to match, so its position is pulled into the row: 9 in a row of 5
  // characters becomes 5. A removal out of range is refused instead.
  if (removed.empty()) pos = std::clamp(pos, 0, static_cast<int>(joined.size()));
  if (pos < 0 || static_cast<size_t>(pos) > joined.size()) return false;
  for (int i = 1; i <= spanned; ++i) joined += L'\n' + lines.Get(row + i);
  if (joined.compare(static_cast<size_t>(pos), removed.size(), removed) != 0) return false;
  joined.replace(static_cast<size_t>(pos), removed.size(), inserted);
  const std::vector<std::wstring> now = SplitRows(joined);
  // Rows present before and after are rewritten in place and only the difference is inserted or
  // deleted. Replacing "b\nc" by "x" has had 2 and has 1: one row set, one deleted at row + 1.
  const int had = spanned + 1, has = static_cast<int>(now.size());
  for (int i = 0; i < std::min(had, has); ++i) lines.SetAt(row + i, now[static_cast<size_t>(i)]);
  for (int i = had; i < has; ++i) InsertRowText(lines, row + i, now[static_cast<size_t>(i)]);
  for (int i = has; i < had; ++i) lines.DeleteSilent(row + has, false);
  return true;
}

}  // namespace

// Going back swaps the two texts and runs from the last edit to the first, since each edit's
// position holds for the text its predecessors left. An edit that no longer matches is skipped and
// its row is not returned.
std::vector<int> ApplyRowEdits(TQvMemoStrings& lines, const std::vector<TRowEdit>& edits, bool bForward) {
  std::vector<int> applied;
  const size_t n = edits.size();
  for (size_t k = 0; k < n; ++k) {
    const TRowEdit& e = edits[bForward ? k : n - 1 - k];
    const std::wstring& removed = bForward ? e.Removed : e.Inserted;
    const std::wstring& inserted = bForward ? e.Inserted : e.Removed;
    // Inserting "a\n" before row "x" this way adds one row and leaves "x" untouched, where
    // ReplaceText would overwrite "x" with "a" and insert a new "x" below.
    const bool whole = e.Pos == 0 && IsWholeRows(removed) && IsWholeRows(inserted) && removed != inserted;
    if (whole ? ReplaceWholeRows(lines, e.Row, removed, inserted) : ReplaceText(lines, e.Row, e.Pos, removed, inserted))
      applied.push_back(e.Row);
  }
  return applied;
}
