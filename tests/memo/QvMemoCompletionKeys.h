#pragma once
// Shared by the completion key tests: a document written with "|" for the caret and "\n" between
// rows, an open completion list over given entries, and keys pressed by name.
#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "memo/editor/QvMemoPopups.h"

namespace completiontest {

// One entry of the candidate list; an entry with a value, an abbreviation or a server's item
// carries a TQvBitmap.
struct TEntry {
  std::wstring text;
  std::wstring value;       // sValue: what goes in instead of the text
  bool emmet = false;
  bool item = false;        // a language server's item
  std::wstring insertText;  // the server item's text
};

inline void SetCandidates(TQvCustomMemo& m, const std::vector<TEntry>& entries) {
  TStringList& list = m.GetAutoCompleteList();
  list.Clear();
  for (const TEntry& e : entries) {
    if (e.value.empty() && !e.emmet && !e.item) {
      list.Add(e.text);
      continue;
    }
    auto* b = new TQvBitmap();
    b->sValue = e.value;
    b->IsEmmet = e.emmet;
    b->IsCompletionItem = e.item;
    b->Item.label = e.text;
    b->Item.insertText = e.insertText;
    list.AddObject(e.text, b);
  }
}

// Puts Text ("\n" between rows, "|" at the caret) into the editor.
inline void SetDocument(TQvCustomMemo& m, const std::wstring& Text) {
  std::wstring rows;
  int x = 0, y = 0, cx = 0, cy = 0;
  for (wchar_t c : Text) {
    if (c == L'|') {
      cx = x;
      cy = y;
    } else if (c == L'\n') {
      rows += L"\r\n";
      ++y;
      x = 0;
    } else {
      rows += c;
      ++x;
    }
  }
  TQvMemoTestPeer::SetText(m, rows);
  m.SetCursor(cx, cy, true);
}

// The rows joined by "\n" with "|" at the caret.
inline std::wstring Document(TQvCustomMemo& m) {
  std::wstring out;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) {
    std::wstring row = m.GetLines()->Get(i);
    if (i == m.GetCurY()) row.insert(std::min<size_t>(static_cast<size_t>(m.GetCurX()), row.size()), L"|");
    out += (i ? L"\n" : L"") + row;
  }
  return out;
}

inline bool ListShown(TQvCustomMemo& m) { return m.GetFormAutoCompletion().GetVisible(); }

inline std::vector<std::wstring> ListEntries(TQvCustomMemo& m) {
  std::vector<std::wstring> r;
  TListBox& list = m.GetFormAutoCompletion().List();
  for (int i = 0; i < list.GetCount(); ++i) r.push_back(list.GetItems().Get(i));
  return r;
}

// Opens the list as a request does: candidates, the anchor at DotX of the caret row (-1: no
// anchor), the handlers, the popup shown and filtered by what stands between anchor and caret.
inline void OpenList(TQvCustomMemo& m, const std::vector<TEntry>& entries, int DotX) {
  SetCandidates(m, entries);
  m.SetAutoCompleteDot(DotX >= 0);
  m.SetDotPoint(POINT{std::max(DotX, 0), m.GetCurY()});
  m.SetAutoCompleteString(L"");
  m.SetFormAutoCompletionEvents();
  m.GetFormAutoCompletion().PlaceInEditor(0, 0, 120, 60, true);
  std::wstring typed;
  const std::wstring row = m.GetLines()->Get(m.GetCurY());
  if (DotX >= 0 && DotX <= m.GetCurX() && DotX <= static_cast<int>(row.size()))
    typed = row.substr(static_cast<size_t>(DotX), static_cast<size_t>(m.GetCurX() - DotX));
  m.UpdateCompletionList(typed);
}

// Keys by name in braces ("{Enter}", "{Left}", ...); every other character (a "{" not starting a
// name too) is typed as itself.
inline void PressKeys(memotest::TFakeKeyboard& kb, HWND Wnd, const std::wstring& Keys) {
  struct TNamed {
    const wchar_t* name;
    WORD vk;
    wchar_t ch;
    TShiftState shift;
  };
  static const TNamed named[] = {
      {L"Enter", VK_RETURN, L'\r', 0}, {L"Tab", VK_TAB, L'\t', 0},      {L"ShiftTab", VK_TAB, L'\t', ssShift},
      {L"Esc", VK_ESCAPE, 27, 0},      {L"Space", VK_SPACE, L' ', 0},   {L"Back", VK_BACK, L'\b', 0},
      {L"Del", VK_DELETE, 0, 0},       {L"Left", VK_LEFT, 0, 0},        {L"Right", VK_RIGHT, 0, 0},
      {L"Up", VK_UP, 0, 0},            {L"Down", VK_DOWN, 0, 0},        {L"Home", VK_HOME, 0, 0},
      {L"End", VK_END, 0, 0},          {L"PgDn", VK_NEXT, 0, 0},        {L"PgUp", VK_PRIOR, 0, 0},
  };
  for (size_t i = 0; i < Keys.size(); ++i) {
    const size_t close = Keys[i] == L'{' ? Keys.find(L'}', i) : std::wstring::npos;
    const TNamed* key = nullptr;
    if (close != std::wstring::npos)
      for (const TNamed& n : named)
        if (Keys.compare(i + 1, close - i - 1, n.name) == 0) key = &n;
    if (!key) {
      kb.Type(Wnd, std::wstring(1, Keys[i]));  // "{" alone is typed
      continue;
    }
    kb.Press(Wnd, key->vk, key->shift, key->ch);
    i = close;
  }
}

}  // namespace completiontest
