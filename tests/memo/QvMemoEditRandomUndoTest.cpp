// Thousands of seeded random edits through the editing entry points, in stream and in column
// mode: undoing every step gives the original text byte for byte, passing through every text
// recorded on the way, and redoing every step passes through them again to the final text.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "platform/Dialogs.h"

using memotest::NewMemo;

namespace {

std::wstring Text(TQvCustomMemo& m) {
  std::wstring out;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) {
    if (i) out += L"\r\n";
    out += m.GetLines()->Get(i);
  }
  return out;
}

class TRandomEditor {
 public:
  TRandomEditor(TQvMemo& m, uint32_t seed) : FMemo(m), FRng(seed) {}

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRng); }

  std::wstring Piece() {
    static const std::wstring kChars = L"abc xyz\t01";
    std::wstring s;
    const int n = Pick(6);
    for (int i = 0; i < n; ++i) {
      const int k = Pick(14);
      if (k < 10)
        s += kChars[static_cast<size_t>(k)];
      else if (k == 10)
        s += L"\r\n";
      else if (k == 11)
        s += L'\n';
      else if (k == 12)
        s += std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)};
      else
        s += L"  ";
    }
    return s;
  }

  // A caret inside the text, never between the halves of a pair.
  void PlaceCaret(bool bSelect) {
    TQvMemoStrings& lines = *FMemo.GetLines();
    auto pos = [&](int& x, int& y) {
      y = Pick(lines.GetCount());
      x = Pick(lines.GetLineLength(y) + 1);
      const std::wstring row = lines.Get(y);
      if (x > 0 && x < static_cast<int>(row.size()) && IS_LOW_SURROGATE(row[static_cast<size_t>(x)])) --x;
    };
    int x = 0, y = 0;
    pos(x, y);
    int ax = x, ay = y;
    if (bSelect) pos(ax, ay);
    TQvMemoTestPeer::SetSelectionFields(FMemo, ax, ay, x, y);
  }

  // Column mode: every write goes into a block, so the block undo steps carry the history.
  void ColumnStep(const std::function<void()>& Record) {
    auto piece = [&] {
      std::wstring p = Piece();
      std::erase_if(p, [](wchar_t c) { return IS_HIGH_SURROGATE(c) || IS_LOW_SURROGATE(c); });
      return p;
    };
    switch (Pick(10)) {
      case 0:
      case 1:
      case 2:
        for (wchar_t c : piece())
          if (c != L'\r' && c != L'\n') {
            FMemo.InsertChar(c);
            Record();
          }
        break;
      case 3: FMemo.InsertText(piece()); break;
      case 4: FMemo.Backspace(); break;
      case 5: FMemo.DeleteChar(-1, -1); break;
      case 6: PlaceCaret(Pick(2) == 0); break;
      case 7:
        PlaceCaret(true);
        FMemo.SetSmartPaste(Pick(2) == 0);
        FMemo.SmartPasteText(piece(), false, false, -1, false);
        break;
      case 8:
        PlaceCaret(true);
        FMemo.DeleteColSelection(true, true, false, false);
        break;
      default: {
        std::wstring row = piece();
        std::erase_if(row, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
        FMemo.SetColSelText(row, true, true, false, false, false);
        break;
      }
    }
    Record();
  }

  // Record runs after every call that may add an undo step.
  void Step(const std::function<void()>& Record) {
    switch (Pick(12)) {
      case 0:
      case 1:
      case 2: {
        const std::wstring p = Piece();
        for (wchar_t c : p)
          if (c != L'\r' && c != L'\n') {
            FMemo.InsertChar(c);
            Record();
          }
        break;
      }
      case 3: FMemo.InsertText(Piece()); break;
      case 4: FMemo.Backspace(); break;
      case 5: FMemo.DeleteChar(-1, -1); break;
      case 6: PlaceCaret(Pick(2) == 0); break;
      case 7:
        PlaceCaret(true);
        FMemo.InsertText(Piece());
        break;
      case 8:
        PlaceCaret(true);
        FMemo.DeleteSelection(true, true, false, false);
        break;
      case 9: Pick(2) ? FMemo.DeleteWordLeft() : FMemo.DeleteWordRight(); break;
      case 10:
        if (Pick(3)) {
          FMemo.DeleteLine(-1);
        } else {
          std::wstring row = Piece();
          std::erase_if(row, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
          FMemo.InsertLine(Pick(FMemo.GetLines()->GetCount() + 1), row);
        }
        break;
      default:
        if (Pick(2))
          FMemo.DuplicateCurrentLine();
        else
          FMemo.SmartPasteText(Piece(), false, true, -1, false);
        break;
    }
    Record();
  }

 private:
  TQvMemo& FMemo;
  std::mt19937 FRng;
};

// Runs calls of Step (each handed the recorder to call after every undoable call), then undoes
// every step, checking the text recorded at each, and redoes them all again the same way. A
// step that no longer fits its text would report an undo error: a failure here, not a dialog.
void EditUndoAndRedo(TQvMemo& m, int calls, int minSteps,
                     const std::function<void(const std::function<void()>&)>& Step) {
  int errors = 0;
  const TPromptAnswerer before = SetPromptAnswerer([&](const TPromptRequest&) {
    ++errors;
    return mrOk;
  });
  struct TRestore {
    TPromptAnswerer Old;
    ~TRestore() { SetPromptAnswerer(Old); }
  } restore{before};
  const std::wstring original = Text(m);
  // The text after every recorded step, indexed by the number of steps.
  std::vector<std::wstring> texts{original};
  bool single = true;
  const std::function<void()> record = [&] {
    const int n = m.GetUndoList()->GetCount();
    single = single && n <= static_cast<int>(texts.size());
    texts.resize(static_cast<size_t>(n) + 1);
    texts[static_cast<size_t>(n)] = Text(m);
  };
  for (int i = 0; i < calls && single; ++i) Step(record);
  ASSERT_TRUE(single) << "one call recorded more than one undo step";
  const std::wstring final = Text(m);
  const int steps = m.GetUndoList()->GetCount();
  ASSERT_GT(steps, minSteps);

  for (int undone = 0; m.CanUndo(); ++undone) {
    m.Undo();
    const int done = steps - undone - 1;
    ASSERT_EQ(texts[static_cast<size_t>(done)], Text(m)) << "after undoing to step " << done;
  }
  ASSERT_EQ(0, errors);
  ASSERT_EQ(original, Text(m));
  EXPECT_FALSE(m.GetModified());
  for (int done = 1; m.CanRedo(); ++done) {
    m.Redo();
    ASSERT_EQ(texts[static_cast<size_t>(done)], Text(m)) << "after redoing step " << done;
  }
  ASSERT_EQ(final, Text(m));
}

TEST(QvMemoEditRandomUndo, UndoToTheStartAndRedoToTheEnd) {
  for (uint32_t seed : {1u, 2u, 7u, 42u, 2024u}) {
    SCOPED_TRACE(seed);
    auto m = NewMemo(L"first row\r\n  second\r\n\r\nlast");
    m->SetUndoSize(1 << 20);
    m->SetTabOptions(true, seed % 2 == 0);  // tabs converted, or kept as they are
    TRandomEditor ed(*m, seed);
    EditUndoAndRedo(*m, 2000, 300, [&](const std::function<void()>& record) { ed.Step(record); });
  }
}

TEST(QvMemoEditRandomUndo, ColumnModeUndoToTheStartAndRedoToTheEnd) {
  for (uint32_t seed : {3u, 5u, 10u, 11u, 12u, 37u, 62u, 4096u}) {
    SCOPED_TRACE(seed);
    auto m = NewMemo(L"first row\r\n  second\r\n\r\n\tlast\r\nabcdefgh");
    m->SetUndoSize(1 << 20);
    m->SetTabOptions(seed % 2 == 0, true);
    m->SetColumnMode(true);
    TRandomEditor ed(*m, seed);
    EditUndoAndRedo(*m, 1000, 100, [&](const std::function<void()>& record) { ed.ColumnStep(record); });
  }
}

}  // namespace
