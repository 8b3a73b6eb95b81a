#pragma once
// Texts of result rows that many rows share rather than each holding a copy: the path of the
// searched file (the same for every row of a file or document), the shown lines of a replace
// all, which the worker writes one after the other into large pieces of text (TRowTextArena),
// and the rows' labels in the results tree. A replace all of a common word lists millions of
// rows: a copy of the path and a heap block for each text of each of them cost more than the
// replacing itself, and the results tree keeps every one of them.
//
// TRowString reads as a std::wstring: it compares with strings, cuts (substr, compare), joins
// (+) and converts to a string of the caller's own. It is two words: a counted piece of text and
// the place and length of its characters in it. A copy shares the piece (it lives while any row
// holds it, on whichever thread that row goes); a text given as a string is copied into a piece
// of its own once. A row's text never comes near 4G characters (shown lines are cut, paths are
// short): a longer one is cut there.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <new>
#include <string>
#include <string_view>

#include "memo/store/FreshPages.h"

class TRowString {
 public:
  // A piece of text: its count of holders, its room, and the characters after it.
  class TPiece {
   public:
    // A piece with room for Chars characters, held once (by the caller).
    static TPiece* New(size_t Chars) {
      void* p = std::malloc(sizeof(TPiece) + std::max<size_t>(Chars, 1) * sizeof(wchar_t));
      if (!p) throw std::bad_alloc();
      return new (p) TPiece(Chars);
    }
    wchar_t* Chars() { return reinterpret_cast<wchar_t*>(this + 1); }
    const wchar_t* Chars() const { return reinterpret_cast<const wchar_t*>(this + 1); }
    size_t Room() const { return FRoom; }
    // N holds at once: a writer about to make N rows of one piece (each taking one over, see
    // Adopt) pays one atomic step rather than N, as does a keeper letting go of N.
    void Hold(long N = 1) { FHolders.fetch_add(N, std::memory_order_relaxed); }
    void Release(long N = 1) {
      if (FHolders.fetch_sub(N, std::memory_order_acq_rel) == N) {
        this->~TPiece();
        std::free(this);
      }
    }
    // No one but the caller holds it (what the others wrote or read of it is over).
    bool HeldOnce() const { return FHolders.load(std::memory_order_acquire) == 1; }

   private:
    explicit TPiece(size_t Room) : FRoom(Room) {}
    std::atomic<long> FHolders{1};
    size_t FRoom;
  };

  TRowString() = default;
  TRowString(std::wstring_view S) { Assign(S); }
  TRowString(const std::wstring& S) { Assign(S); }
  TRowString(const wchar_t* S) { Assign(S ? std::wstring_view(S) : std::wstring_view()); }
  // Len characters of Piece from Offset, sharing it.
  TRowString(TPiece* Piece, size_t Offset, size_t Len)
      : FPiece(Piece), FOffset(static_cast<uint32_t>(Offset)), FSize(static_cast<uint32_t>(Len)) {
    if (FPiece) FPiece->Hold();
  }
  // Len characters of Piece from Offset, taking over a hold the caller made (TPiece::Hold).
  static TRowString Adopt(TPiece* Piece, size_t Offset, size_t Len) {
    TRowString s;
    s.FPiece = Piece;
    s.FOffset = static_cast<uint32_t>(Offset);
    s.FSize = static_cast<uint32_t>(Len);
    return s;
  }
  // Empties the text and hands its hold on its piece (null: none) to the caller, who lets go
  // of it (TPiece::Release), together with others of the same piece.
  TPiece* Detach() {
    TPiece* p = FPiece;
    FPiece = nullptr;
    FOffset = FSize = 0;
    return p;
  }
  // S as a text that every copy shares (a path given to each row of a file).
  static TRowString Shared(std::wstring_view S) { return TRowString(S); }
  TRowString(const TRowString& O) : FPiece(O.FPiece), FOffset(O.FOffset), FSize(O.FSize) {
    if (FPiece) FPiece->Hold();
  }
  TRowString(TRowString&& O) noexcept : FPiece(O.FPiece), FOffset(O.FOffset), FSize(O.FSize) {
    O.FPiece = nullptr;
    O.FOffset = O.FSize = 0;
  }
  TRowString& operator=(const TRowString& O) {
    if (this != &O) *this = TRowString(O);
    return *this;
  }
  TRowString& operator=(TRowString&& O) noexcept {
    if (this != &O) {
      Drop();
      FPiece = O.FPiece;
      FOffset = O.FOffset;
      FSize = O.FSize;
      O.FPiece = nullptr;
      O.FOffset = O.FSize = 0;
    }
    return *this;
  }
  TRowString& operator=(std::wstring_view S) { return *this = TRowString(S); }
  TRowString& operator=(const std::wstring& S) { return *this = TRowString(S); }
  TRowString& operator=(const wchar_t* S) { return *this = TRowString(S); }
  ~TRowString() { Drop(); }

  // The piece the characters lie in (null for the empty text) and their place in it, for a
  // keeper of many rows that holds each piece once rather than once per row.
  TPiece* Piece() const { return FPiece; }
  size_t Offset() const { return FOffset; }

  std::wstring_view View() const {
    return FPiece ? std::wstring_view(FPiece->Chars() + FOffset, FSize) : std::wstring_view();
  }
  std::wstring Str() const { return std::wstring(View()); }
  operator std::wstring() const { return Str(); }

  size_t size() const { return FSize; }
  size_t length() const { return FSize; }
  bool empty() const { return FSize == 0; }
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

  friend std::wstring operator+(const TRowString& A, std::wstring_view B) { return Join(A.View(), B); }
  friend std::wstring operator+(const TRowString& A, const std::wstring& B) { return Join(A.View(), B); }
  friend std::wstring operator+(const TRowString& A, const wchar_t* B) { return Join(A.View(), B); }
  friend std::wstring operator+(const TRowString& A, const TRowString& B) { return Join(A.View(), B.View()); }
  friend std::wstring operator+(std::wstring_view A, const TRowString& B) { return Join(A, B.View()); }
  friend std::wstring operator+(const std::wstring& A, const TRowString& B) { return Join(A, B.View()); }
  friend std::wstring operator+(const wchar_t* A, const TRowString& B) { return Join(A, B.View()); }

 private:
  static std::wstring Join(std::wstring_view A, std::wstring_view B) {
    std::wstring s;
    s.reserve(A.size() + B.size());
    s.append(A);
    s.append(B);
    return s;
  }
  void Assign(std::wstring_view S) {
    Drop();
    if (S.empty()) return;
    const size_t n = std::min<size_t>(S.size(), UINT32_MAX);
    FPiece = TPiece::New(n);
    std::char_traits<wchar_t>::copy(FPiece->Chars(), S.data(), n);
    FSize = static_cast<uint32_t>(n);
  }
  void Drop() {
    if (FPiece) FPiece->Release();
    FPiece = nullptr;
    FOffset = FSize = 0;
  }

  TPiece* FPiece = nullptr;  // null: the empty text
  uint32_t FOffset = 0;      // the first character in the piece
  uint32_t FSize = 0;
};

// Pieces of text that rows' texts are written into one after the other: a row's text is
// written at Room's pointer and handed out by Take, sharing its piece. A piece that every row
// using it has let go of is written again (the rows of a run are let go of in the order they
// were made, batch by batch), so a run of millions of rows keeps touching the same memory.
// When the rows are kept (the results tree keeps every one), each new piece is twice the last
// up to megabytes, and so large a piece has its pages made ready on helper threads.
// Used by one thread; the rows it hands out may go anywhere.
class TRowTextArena {
 public:
  TRowTextArena() = default;
  TRowTextArena(const TRowTextArena&) = delete;
  TRowTextArena& operator=(const TRowTextArena&) = delete;
  ~TRowTextArena() {
    if (FPiece) FPiece->Release();
    for (TRowString::TPiece* p : FFull) p->Release();
  }
  // Room for at least N characters, at the returned pointer.
  wchar_t* Room(size_t N) {
    if (!FPiece || FPiece->Room() - FUsed < N) NextPiece(N);
    return FPiece->Chars() + FUsed;
  }
  // The N characters just written at Room's pointer, as a row's text.
  TRowString Take(size_t N) {
    const size_t at = FUsed;
    FUsed += N;
    return TRowString(FPiece, at, N);
  }
  // Whether the pages of a large new piece are made ready on helper threads, the caller
  // waiting meanwhile (on by default; a window's thread that must answer keys within a few
  // milliseconds leaves it off and takes the faults as it writes).
  void SetMakeReady(bool Value) { FMakeReady = Value; }
  // S as a row's text written here.
  TRowString Put(std::wstring_view S) {
    std::char_traits<wchar_t>::copy(Room(S.size()), S.data(), S.size());
    return Take(S.size());
  }

 private:
  static constexpr size_t kPieceChars = size_t(1) << 15;
  void NextPiece(size_t N) {
    if (FPiece) FFull.push_back(FPiece);
    FPiece = nullptr;
    FUsed = 0;
    // The oldest full piece, when nothing else holds it any more.
    if (!FFull.empty() && FFull.front()->HeldOnce() && FFull.front()->Room() >= N) {
      FPiece = FFull.front();
      FFull.pop_front();
      return;
    }
    FPiece = TRowString::TPiece::New(std::max(N, FNextChars));
    if (FMakeReady && FPiece->Room() * sizeof(wchar_t) >= kFreshPagesLeast)
      TouchFreshPages(FPiece->Chars(), FPiece->Room() * sizeof(wchar_t));
    FNextChars = std::min(FNextChars * 2, kLargestPieceChars);
  }

  static constexpr size_t kLargestPieceChars = size_t(1) << 22;
  TRowString::TPiece* FPiece = nullptr;  // held by the arena
  size_t FNextChars = kPieceChars;       // the size of the next new piece
  bool FMakeReady = true;
  size_t FUsed = 0;
  std::deque<TRowString::TPiece*> FFull;  // each held by the arena
};
