#pragma once
// The find options of the editor's own text search and of the search engine above it: one bit
// each in one byte. The bit numbers are stored (macro steps, settings), so they never change.
#include <cstdint>
#include <initializer_list>

enum TQvFindOption : uint8_t {
  frCase = 0,          // case-sensitive
  frWord = 1,          // whole words only
  frSkipTags = 2,      // not inside a tag name of HTML-like text
  frSkipStrings = 3,   // not inside a string literal
  frSkipComments = 4,  // not inside a comment
  frRegExp = 5,        // the text is a regular expression (the engine's, not the editor's search)
  frDownward = 6,
  frUpward = 7,
};

class TQvFindOptions {
 public:
  constexpr TQvFindOptions() = default;
  constexpr TQvFindOptions(std::initializer_list<TQvFindOption> items) {
    for (TQvFindOption o : items) FBits = static_cast<uint8_t>(FBits | Bit(o));
  }
  static constexpr TQvFindOptions FromBits(uint8_t bits) {
    TQvFindOptions r;
    r.FBits = bits;
    return r;
  }
  constexpr uint8_t Bits() const { return FBits; }
  constexpr bool Contains(TQvFindOption o) const { return (FBits & Bit(o)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TQvFindOptions& Include(TQvFindOption o) { FBits = static_cast<uint8_t>(FBits | Bit(o)); return *this; }
  constexpr TQvFindOptions& Exclude(TQvFindOption o) { FBits = static_cast<uint8_t>(FBits & ~Bit(o)); return *this; }
  constexpr TQvFindOptions& Set(TQvFindOption o, bool on) { return on ? Include(o) : Exclude(o); }
  constexpr void Clear() { FBits = 0; }
  friend constexpr bool operator==(TQvFindOptions a, TQvFindOptions b) { return a.FBits == b.FBits; }
  friend constexpr TQvFindOptions operator+(TQvFindOptions a, TQvFindOptions b) {
    a.FBits = static_cast<uint8_t>(a.FBits | b.FBits);
    return a;
  }
  friend constexpr TQvFindOptions operator-(TQvFindOptions a, TQvFindOptions b) {
    a.FBits = static_cast<uint8_t>(a.FBits & ~b.FBits);
    return a;
  }

 private:
  static constexpr uint8_t Bit(TQvFindOption o) { return static_cast<uint8_t>(1u << static_cast<unsigned>(o)); }
  uint8_t FBits = 0;
};
