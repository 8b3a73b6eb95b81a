// The image hint: the picture a quoted path under the resting pointer names, above its row.
#include <algorithm>
#include <string>

#include "memo/editor/ImageHint.h"
#include "memo/editor/ImageHintPath.h"
#include "memo/editor/QvMemo.h"

bool TQvCustomMemo::IsImageFileAt(int column, int row, std::wstring& path) {
  path.clear();
  if (FClosing || !FLines || row < 0 || row >= FLines->GetCount()) return false;
  return ImagePathAt(FLines->Get(row), column, path);
}

bool TQvCustomMemo::ShowImageHint(int column, int row) {
  std::wstring path;
  if (!FEnableImageHint || !IsImageFileAt(column, row, path)) return false;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  if (!HandleAllocated()) return true;
  if (!FImageHint) {
    FImageHint = new TImageHintForm(this);
    FImageHint->SetControl(this);
  }
  const int w = TImageHintForm::kWidth, h = TImageHintForm::kHeight;
  const int cellW = FViewport.GetCell().W, cellH = FViewport.GetCell().H;
  // Centred on the position, kept inside the editor where it fits.
  const int col = std::clamp(column, 0, static_cast<int>(FLines->Get(row).size()));
  int left = TextLength(row, col, false, false) + EditorRect(true, row).left - w / 2 - GetLeftCol() * cellW;
  left = std::max(left, 1);
  left = std::min(left, GetWidth() - w - 1);
  // Above the row, or below it where the window would leave the editor's top.
  const int rowTop = EditorRect(true, -1).top + GetRowFromLine(row) * cellH;
  int top = rowTop - h - 4;
  if (top < 0) top = rowTop + cellH + 4;
  if (FClosing) return false;
  // Relative paths count from the document's folder; a document never saved has none.
  const size_t slash = FFilePath.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : FFilePath.substr(0, slash);
  if (FImageHint->LoadImage(path, folder)) {
    POINT p{left, top};
    ::ClientToScreen(GetHandle(), &p);
    FImageHint->ShowAt(p.x, p.y, w, h);
    FImageHint->Invalidate();
  } else {
    HideImageHint();
  }
  return true;
}

void TQvCustomMemo::HideImageHint() {
  if (FImageHint && FImageHint->GetVisible()) FImageHint->SetVisible(false);
}
