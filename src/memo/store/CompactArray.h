#pragma once
// Containers for data that every row of the line store has room for and almost no row uses:
// spell marks, tokenizer state changes, fold lists, brace and here-document words. A
// std::vector costs 24 bytes and a std::wstring 32 even when empty, which over millions of rows
// outweighs the text itself. These cost one pointer, which stays null while they are empty; the
// size (and capacity) live in front of the elements in the heap block.
//
// TCompactArray<T> keeps the part of the std::vector interface the editor uses, with the same
// meaning, except that emptying it (clear, erase or resize down to nothing, pop_back of the last
// element) gives its block back instead of keeping the capacity. TCompactString is an immutable
// wide string that is replaced as a whole; it reads like a std::wstring_view.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

template <class T>
class TCompactArray {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;

  TCompactArray() noexcept = default;
  explicit TCompactArray(size_type Count) { resize(Count); }
  TCompactArray(std::initializer_list<T> List) { assign(List.begin(), List.end()); }
  template <std::input_iterator It>
  TCompactArray(It First, It Last) { assign(First, Last); }
  TCompactArray(const TCompactArray& Other) { assign(Other.begin(), Other.end()); }
  TCompactArray(TCompactArray&& Other) noexcept : FBlock(std::exchange(Other.FBlock, nullptr)) {}
  ~TCompactArray() { Release(); }

  TCompactArray& operator=(const TCompactArray& Other) {
    if (this != &Other) {
      TCompactArray copy(Other);
      swap(copy);
    }
    return *this;
  }
  TCompactArray& operator=(TCompactArray&& Other) noexcept {
    if (this != &Other) {
      Release();
      FBlock = std::exchange(Other.FBlock, nullptr);
    }
    return *this;
  }
  TCompactArray& operator=(std::initializer_list<T> List) {
    TCompactArray copy(List);
    swap(copy);
    return *this;
  }

  template <std::input_iterator It>
  void assign(It First, It Last) {
    clear();
    if constexpr (std::forward_iterator<It>) reserve(static_cast<size_type>(std::distance(First, Last)));
    for (; First != Last; ++First) emplace_back(*First);
  }

  size_type size() const noexcept { return FBlock ? FBlock->Size : 0; }
  size_type capacity() const noexcept { return FBlock ? FBlock->Capacity : 0; }
  bool empty() const noexcept { return FBlock == nullptr || FBlock->Size == 0; }
  static constexpr size_type max_size() noexcept {
    return std::min<size_type>(UINT32_MAX, (PTRDIFF_MAX - kOffset) / sizeof(T));
  }

  T* data() noexcept { return FBlock ? Elements(FBlock) : nullptr; }
  const T* data() const noexcept { return FBlock ? Elements(FBlock) : nullptr; }
  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + size(); }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + size(); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  T& operator[](size_type Index) noexcept { return data()[Index]; }
  const T& operator[](size_type Index) const noexcept { return data()[Index]; }
  T& front() noexcept { return data()[0]; }
  const T& front() const noexcept { return data()[0]; }
  T& back() noexcept { return data()[size() - 1]; }
  const T& back() const noexcept { return data()[size() - 1]; }

  void reserve(size_type Count) {
    if (Count > capacity()) Reallocate(Count);
  }
  void clear() noexcept { Release(); }

  // New elements are value-initialised, as std::vector does.
  void resize(size_type Count) { ResizeWith(Count, [](T* p) { ::new (static_cast<void*>(p)) T(); }); }
  void resize(size_type Count, const T& Value) {
    if (Count > size() && IsInside(&Value)) {
      const T copy(Value);
      resize(Count, copy);
      return;
    }
    ResizeWith(Count, [&Value](T* p) { ::new (static_cast<void*>(p)) T(Value); });
  }

  void push_back(const T& Value) { emplace_back(Value); }
  void push_back(T&& Value) { emplace_back(std::move(Value)); }
  template <class... Args>
  T& emplace_back(Args&&... A) {
    const size_type n = size();
    if (n == capacity()) return GrowAndEmplace(std::forward<Args>(A)...);
    T* p = Elements(FBlock) + n;
    ::new (static_cast<void*>(p)) T(std::forward<Args>(A)...);
    ++FBlock->Size;
    return *p;
  }
  void pop_back() noexcept {
    std::destroy_at(data() + size() - 1);
    if (--FBlock->Size == 0) Release();
  }

  iterator insert(const_iterator Pos, const T& Value) { return Emplace(Pos, Value); }
  iterator insert(const_iterator Pos, T&& Value) { return Emplace(Pos, std::move(Value)); }

  iterator erase(const_iterator Pos) { return erase(Pos, Pos + 1); }
  iterator erase(const_iterator First, const_iterator Last) {
    const size_type from = static_cast<size_type>(First - begin());
    const size_type count = static_cast<size_type>(Last - First);
    if (count == 0) return begin() + from;
    T* d = data();
    const size_type n = size();
    std::move(d + from + count, d + n, d + from);
    std::destroy(d + n - count, d + n);
    FBlock->Size = static_cast<uint32_t>(n - count);
    if (FBlock->Size == 0) {
      Release();
      return nullptr;
    }
    return d + from;
  }

  void swap(TCompactArray& Other) noexcept { std::swap(FBlock, Other.FBlock); }
  friend void swap(TCompactArray& A, TCompactArray& B) noexcept { A.swap(B); }

  friend bool operator==(const TCompactArray& A, const TCompactArray& B) {
    return std::equal(A.begin(), A.end(), B.begin(), B.end());
  }

 private:
  struct THeader {
    uint32_t Size;
    uint32_t Capacity;
  };
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned elements are not supported");
  static constexpr size_type kOffset = (sizeof(THeader) + alignof(T) - 1) / alignof(T) * alignof(T);

  static T* Elements(THeader* Block) noexcept {
    return reinterpret_cast<T*>(reinterpret_cast<std::byte*>(Block) + kOffset);
  }

  static THeader* Allocate(size_type Capacity) {
    if (Capacity > max_size()) throw std::length_error("TCompactArray: too many elements");
    void* raw = ::operator new(kOffset + Capacity * sizeof(T));
    return ::new (raw) THeader{0, static_cast<uint32_t>(Capacity)};
  }
  static void Free(THeader* Block) noexcept { ::operator delete(static_cast<void*>(Block)); }

  void Release() noexcept {
    if (!FBlock) return;
    std::destroy(Elements(FBlock), Elements(FBlock) + FBlock->Size);
    Free(std::exchange(FBlock, nullptr));
  }

  bool IsInside(const T* p) const noexcept {
    return FBlock && !std::less<const T*>()(p, begin()) && std::less<const T*>()(p, end());
  }

  // Moves the elements into a block of the given capacity (at least size()).
  void Reallocate(size_type Capacity) {
    THeader* block = Allocate(Capacity);
    const size_type n = size();
    if (n) {
      try {
        std::uninitialized_copy(std::make_move_iterator(Elements(FBlock)), std::make_move_iterator(Elements(FBlock) + n),
                                Elements(block));
      } catch (...) {
        Free(block);
        throw;
      }
    }
    block->Size = static_cast<uint32_t>(n);
    Release();
    FBlock = block;
  }

  size_type GrownCapacity(size_type Needed) const {
    if (Needed > max_size()) throw std::length_error("TCompactArray: too many elements");
    const size_type cap = capacity();
    const size_type doubled = cap > max_size() / 2 ? max_size() : cap * 2;
    return std::max<size_type>(Needed, doubled);
  }

  // The new element is built first, so that an argument that refers to an element of this
  // array is read before the old block goes.
  template <class... Args>
  T& GrowAndEmplace(Args&&... A) {
    const size_type n = size();
    THeader* block = Allocate(GrownCapacity(n + 1));
    T* p = Elements(block) + n;
    try {
      ::new (static_cast<void*>(p)) T(std::forward<Args>(A)...);
    } catch (...) {
      Free(block);
      throw;
    }
    if (n) {
      try {
        std::uninitialized_copy(std::make_move_iterator(Elements(FBlock)), std::make_move_iterator(Elements(FBlock) + n),
                                Elements(block));
      } catch (...) {
        std::destroy_at(p);
        Free(block);
        throw;
      }
    }
    block->Size = static_cast<uint32_t>(n + 1);
    Release();
    FBlock = block;
    return *p;
  }

  template <class V>
  iterator Emplace(const_iterator Pos, V&& Value) {
    const size_type index = static_cast<size_type>(Pos - begin());
    emplace_back(std::forward<V>(Value));  // reads Value, which may be an element, before the shift
    std::rotate(begin() + index, end() - 1, end());
    return begin() + index;
  }

  template <class Construct>
  void ResizeWith(size_type Count, Construct Make) {
    const size_type n = size();
    if (Count == 0) {
      Release();
    } else if (Count < n) {
      std::destroy(Elements(FBlock) + Count, Elements(FBlock) + n);
      FBlock->Size = static_cast<uint32_t>(Count);
    } else if (Count > n) {
      reserve(Count);
      for (size_type i = n; i < Count; ++i) {
        Make(Elements(FBlock) + i);
        ++FBlock->Size;
      }
    }
  }

  THeader* FBlock = nullptr;
};

// A wide string that costs one null pointer while empty. It is replaced as a whole (assign a
// std::wstring, a view or a literal, or clear it) and read as a std::wstring_view, to which it
// converts; str() gives a std::wstring.
class TCompactString {
 public:
  using value_type = wchar_t;
  using size_type = std::size_t;
  using const_iterator = const wchar_t*;
  using iterator = const_iterator;

  TCompactString() noexcept = default;
  TCompactString(const wchar_t* S) : TCompactString(S ? std::wstring_view(S) : std::wstring_view()) {}
  TCompactString(const std::wstring& S) : TCompactString(std::wstring_view(S)) {}
  TCompactString(std::wstring_view S) {
    if (S.empty()) return;
    if (S.size() > (PTRDIFF_MAX - sizeof(THeader)) / sizeof(wchar_t) - 1 || S.size() > UINT32_MAX)
      throw std::length_error("TCompactString: too long");
    void* raw = ::operator new(sizeof(THeader) + (S.size() + 1) * sizeof(wchar_t));
    FBlock = ::new (raw) THeader{static_cast<uint32_t>(S.size())};
    wchar_t* chars = Chars(FBlock);
    std::copy(S.begin(), S.end(), chars);
    chars[S.size()] = L'\0';
  }
  TCompactString(const TCompactString& Other) : TCompactString(Other.view()) {}
  TCompactString(TCompactString&& Other) noexcept : FBlock(std::exchange(Other.FBlock, nullptr)) {}
  ~TCompactString() { clear(); }

  TCompactString& operator=(const TCompactString& Other) {
    if (this != &Other) {
      TCompactString copy(Other);
      swap(copy);
    }
    return *this;
  }
  TCompactString& operator=(TCompactString&& Other) noexcept {
    if (this != &Other) {
      clear();
      FBlock = std::exchange(Other.FBlock, nullptr);
    }
    return *this;
  }

  size_type size() const noexcept { return FBlock ? FBlock->Size : 0; }
  size_type length() const noexcept { return size(); }
  bool empty() const noexcept { return FBlock == nullptr; }
  const wchar_t* data() const noexcept { return FBlock ? Chars(FBlock) : L""; }
  const wchar_t* c_str() const noexcept { return data(); }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + size(); }
  wchar_t operator[](size_type Index) const noexcept { return data()[Index]; }

  void clear() noexcept {
    if (FBlock) ::operator delete(static_cast<void*>(std::exchange(FBlock, nullptr)));
  }
  void swap(TCompactString& Other) noexcept { std::swap(FBlock, Other.FBlock); }
  friend void swap(TCompactString& A, TCompactString& B) noexcept { A.swap(B); }

  std::wstring_view view() const noexcept { return std::wstring_view(data(), size()); }
  std::wstring str() const { return std::wstring(view()); }
  operator std::wstring_view() const noexcept { return view(); }
  operator std::wstring() const { return str(); }

  // Compares with another compact string, a std::wstring, a view or a literal.
  friend bool operator==(const TCompactString& A, std::wstring_view B) noexcept { return A.view() == B; }

  // Test failure messages show the text the way they show a std::wstring.
  friend void PrintTo(const TCompactString& S, std::ostream* Os) {
    *Os << "L\"";
    for (const wchar_t c : S) {
      if (c >= 0x20 && c < 0x7F && c != L'"' && c != L'\\') {
        *Os << static_cast<char>(c);
      } else {
        static const char kHex[] = "0123456789ABCDEF";
        *Os << "\\x" << kHex[(c >> 12) & 15] << kHex[(c >> 8) & 15] << kHex[(c >> 4) & 15] << kHex[c & 15];
      }
    }
    *Os << '"';
  }

 private:
  struct THeader {
    uint32_t Size;
  };
  static wchar_t* Chars(THeader* Block) noexcept {
    return reinterpret_cast<wchar_t*>(reinterpret_cast<std::byte*>(Block) + sizeof(THeader));
  }
  static const wchar_t* Chars(const THeader* Block) noexcept {
    return reinterpret_cast<const wchar_t*>(reinterpret_cast<const std::byte*>(Block) + sizeof(THeader));
  }

  THeader* FBlock = nullptr;
};
