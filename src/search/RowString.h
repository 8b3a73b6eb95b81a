#pragma once
// Texts of result rows that many rows share rather than each holding a copy: the path of the
// searched file (the same for every row of a file or document) and the shown lines of a replace
// all, which the worker writes one after the other into large pieces of text (TRowTextArena).
// A replace all of a common word lists millions of rows; a copy of the path and a heap block
// for the line of each of them cost more than the replacing itself.
//
// TRowString reads as a std::wstring: it compares with strings, cuts (substr, compare) and
// converts to a string of the caller's own. A copy of a shared text shares it (the storage
// lives while any row holds it, on whichever thread that row goes); a text given as a string
// is held by the object itself, as a string field would hold it.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

class TRowString {
 public:
  TRowString() = default;
  TRowString(std::wstring S) : FOwn(std::move(S)) {}
  TRowString(const wchar_t* S) : FOwn(S) {}
  // Len characters at P, which Keep keeps alive.
  TRowString(std::shared_ptr<const void> Keep, const wchar_t* P, size_t Len)
      : FKeep(std::move(Keep)), FData(P), FSize(Len) {}
  // S in storage of its own that every copy shares (a path given to each row of a file).
  static TRowString Shared(std::wstring S) {
    auto keep = std::make_shared<const std::wstring>(std::move(S));
    const std::wstring& s = *keep;
    return TRowString(std::move(keep), s.data(), s.size());
  }
  TRowString& operator=(std::wstring S) {
    FOwn = std::move(S);
    FKeep.reset();
    FData = nullptr;
    FSize = 0;
    return *this;
  }
  TRowString& operator=(const wchar_t* S) { return *this = std::wstring(S); }

  std::wstring_view View() const { return FKeep ? std::wstring_view(FData, FSize) : std::wstring_view(FOwn); }
  std::wstring Str() const { return std::wstring(View()); }
  operator std::wstring() const { return Str(); }

  size_t size() const { return View().size(); }
  size_t length() const { return View().size(); }
  bool empty() const { return View().empty(); }
  const wchar_t* data() const { return View().data(); }
  wchar_t operator[](size_t i) const { return View()[i]; }
  std::wstring substr(size_t Pos = 0, size_t N = std::wstring::npos) const { return std::wstring(View().substr(Pos, N)); }
  int compare(std::wstring_view S) const { return View().compare(S); }
  int compare(size_t Pos, size_t N, std::wstring_view S) const { return View().compare(Pos, N, S); }

  friend bool operator==(const TRowString& A, const TRowString& B) { return A.View() == B.View(); }
  friend bool operator==(const TRowString& A, std::wstring_view B) { return A.View() == B; }
  friend bool operator==(const TRowString& A, const std::wstring& B) { return A.View() == std::wstring_view(B); }
  friend bool operator==(const TRowString& A, const wchar_t* B) { return A.View() == std::wstring_view(B); }
  friend bool operator<(const TRowString& A, const TRowString& B) { return A.View() < B.View(); }

 private:
  std::wstring FOwn;                   // the text, when no shared storage holds it
  std::shared_ptr<const void> FKeep;   // the shared storage (null: FOwn)
  const wchar_t* FData = nullptr;
  size_t FSize = 0;
};

// Pieces of text that rows' shown lines are written into one after the other: a row's text is
// written at Room's pointer and handed out by Take, sharing its piece. A piece that every row
// using it has let go of is written again (the rows of a run are let go of in the order they
// were made, batch by batch), so a run of millions of rows keeps touching the same memory.
// Used by one thread; the rows it hands out may go anywhere.
class TRowTextArena {
 public:
  // Room for at least N characters, at the returned pointer.
  wchar_t* Room(size_t N) {
    if (!FPiece || FPiece->size() - FUsed < N) NextPiece(N);
    return FPiece->data() + FUsed;
  }
  // The N characters just written at Room's pointer, as a row's text.
  TRowString Take(size_t N) {
    const wchar_t* p = FPiece->data() + FUsed;
    FUsed += N;
    return TRowString(FPiece, p, N);
  }

 private:
  static constexpr size_t kPieceChars = size_t(1) << 15;
  void NextPiece(size_t N) {
    if (FPiece) FFull.push_back(std::move(FPiece));
    FPiece.reset();
    FUsed = 0;
    // The oldest full piece, when nothing else holds it any more.
    if (!FFull.empty() && FFull.front().use_count() == 1 && FFull.front()->size() >= N) {
      std::atomic_thread_fence(std::memory_order_acquire);
      FPiece = std::move(FFull.front());
      FFull.pop_front();
      return;
    }
    FPiece = std::make_shared<std::wstring>(std::max(N, kPieceChars), L'\0');
  }

  std::shared_ptr<std::wstring> FPiece;
  size_t FUsed = 0;
  std::deque<std::shared_ptr<std::wstring>> FFull;
};
