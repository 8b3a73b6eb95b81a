#pragma once
// What the editor's incremental search reads of its search bar and shows on it. The bar (a
// window of the search subsystem) implements it and registers with the editor.
#include <string>

#include "platform/Graphics.h"

class IMemoFindBar {
 public:
  virtual ~IMemoFindBar() = default;
  virtual std::wstring GetFindText() const = 0;  // the edit's text
  virtual bool GetWholeWord() const = 0;         // the whole-word toggle
  virtual bool GetMatchCase() const = 0;         // the match-case toggle
  virtual bool GetSkipTags() const = 0;          // the skip-tags check item
  virtual bool GetStartFromCursor() const = 0;   // the start-from-cursor check item
  // The edit's background: clWindow normally, the not-found colour after a failed search.
  virtual void SetEditColor(TColor Color) = 0;
};
