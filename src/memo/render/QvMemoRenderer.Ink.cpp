// Gathering a row's plain text by look (see QvMemoRenderer.Ink.h).
#include "memo/render/QvMemoRenderer.Ink.h"

#include <algorithm>

namespace {

// Ink may reach one pixel past the glyph's black box (an antialiasing or ClearType fringe).
constexpr int kFringe = 1;
constexpr size_t kFontsKept = 8;

bool Measured(wchar_t c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF); }

}  // namespace

const TRowInk::TFontCells* TRowInk::CellsOf(const TFont& Font, int Boldness, const std::function<HDC()>& Select) {
  auto same = [&](const TFontCells& f) {
    return f.Height == Font.GetHeight() && f.Style == Font.GetStyle() && f.Boldness == Boldness &&
           f.Quality == Font.GetQuality() && f.Pitch == Font.GetPitch() && f.Charset == Font.GetCharset() &&
           f.Name == Font.GetName();
  };
  if (!FLastFont || !same(*FLastFont)) {
    FLastFont = nullptr;
    for (const auto& f : FFonts)
      if (same(*f)) FLastFont = f.get();
    if (!FLastFont) FLastFont = Measure(Font, Boldness, Select());
  }
  return FLastFont && FLastFont->Usable ? FLastFont : nullptr;
}

TRowInk::TFontCells* TRowInk::Measure(const TFont& Font, int Boldness, HDC DC) {
  if (!DC) return nullptr;
  if (FFonts.size() >= kFontsKept) FFonts.erase(FFonts.begin());
  auto cells = std::make_unique<TFontCells>();
  cells->Name = Font.GetName();
  cells->Height = Font.GetHeight();
  cells->Boldness = Boldness;
  cells->Style = Font.GetStyle();
  cells->Quality = Font.GetQuality();
  cells->Pitch = Font.GetPitch();
  cells->Charset = Font.GetCharset();
  std::wstring chars;
  for (int c = 0; c < 256; ++c)
    if (Measured(static_cast<wchar_t>(c))) chars += static_cast<wchar_t>(c);
  std::vector<INT> ends(chars.size());
  SIZE size{};
  ABC abc[256]{};
  // Without outline metrics nothing tells where ink lies: the font's text is drawn as it comes.
  if (GetCharABCWidthsW(DC, 0, 255, abc) &&
      GetTextExtentExPointW(DC, chars.data(), static_cast<int>(chars.size()), 0, nullptr, ends.data(), &size)) {
    cells->Usable = true;
    int before = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
      const wchar_t c = chars[i];
      const int advance = ends[i] - before;
      before = ends[i];
      // A character measured alone must advance as much as inside a run: segments are
      // measured one by one, the gathered text is placed as one run.
      SIZE alone{};
      if (!GetTextExtentPoint32W(DC, &c, 1, &alone) || alone.cx != advance) {
        cells->Usable = false;
        break;
      }
      const ABC& m = abc[c];
      cells->Advance[c] = advance;
      cells->InkLeft[c] = m.abcA;
      cells->InkRight[c] = m.abcA + static_cast<int>(m.abcB);
      cells->Known[c] = m.abcA + static_cast<int>(m.abcB) + m.abcC == advance;
    }
  }
  FFonts.push_back(std::move(cells));
  return FFonts.back().get();
}

TRowInk::TAdd TRowInk::Add(const TLook& Look, const TFontCells& Cells, int X, int Y, const wchar_t* S, int Count,
                           int& Width) {
  Width = 0;
  if (Count <= 0) return TAdd::Added;
  if (FUsed > 0 && Y != FY) return TAdd::DrawFirst;
  size_t g = 0;
  while (g < FUsed && !(FGroups[g].Look == Look)) ++g;
  // Every character must be known; its ink must not reach ink of a look drawn after this one.
  int x = X;
  for (int i = 0; i < Count; ++i) {
    const wchar_t c = S[i];
    if (c >= 256 || !Cells.Known[c]) return TAdd::Refused;
    if (c != L' ') {
      const int left = x + Cells.InkLeft[c] - kFringe;
      for (size_t k = g + 1; k < FUsed; ++k)
        if (left < FGroups[k].InkEnd) return TAdd::DrawFirst;
    }
    x += Cells.Advance[c];
  }
  if (FUsed == 0) FY = Y;
  if (g == FUsed) {
    if (FGroups.size() <= FUsed) FGroups.emplace_back();
    TGroup& n = FGroups[FUsed++];
    n.Look = Look;
    n.Text.clear();
    n.Dx.clear();
    n.InkEnd = INT_MIN;
  }
  TGroup& group = FGroups[g];
  x = X;
  for (int i = 0; i < Count; ++i) {
    const wchar_t c = S[i];
    const int advance = Cells.Advance[c];
    if (c != L' ') {
      if (group.Text.empty()) group.X0 = x;
      else group.Dx.back() = x - group.Last;
      group.Text += c;
      group.Dx.push_back(advance);
      group.Last = x;
      group.InkEnd = std::max(group.InkEnd, x + Cells.InkRight[c] + kFringe);
    }
    x += advance;
  }
  Width = x - X;
  return TAdd::Added;
}

void TRowInk::Flush(const std::function<HDC(const TLook&)>& Prepare) {
  const size_t used = FUsed;
  FUsed = 0;
  for (size_t g = 0; g < used; ++g) {
    const TGroup& group = FGroups[g];
    if (group.Text.empty()) continue;
    if (HDC dc = Prepare(group.Look))
      ExtTextOutW(dc, group.X0, FY, 0, nullptr, group.Text.data(), static_cast<UINT>(group.Text.size()),
                  group.Dx.data());
  }
}
