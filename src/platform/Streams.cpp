/*
 * Moves bytes between callers and either a Windows file handle or a byte array that grows in
 * memory. Both kinds keep a current position, which reads and writes advance and Seek moves. Read
 * and Write return the count they managed, which may fall short; ReadBuffer and WriteBuffer turn a
 * shortfall into an exception, and copying, loading and saving are built on those two. A failed
 * Seek returns -1, while failing to open, create or resize a file throws.
 */
#include "platform/Streams.h"

#include <algorithm>
#include <cstring>

#include "platform/Exception.h"
#include "platform/SysUtils.h"

namespace {
// ReadFile and WriteFile take 32-bit counts; larger requests go in pieces of this size.
constexpr int64_t kChunk = int64_t{1} << 30;
}  // namespace

// ---------------------------------------------------------------------------------------------
// TStream

int64_t TStream::GetSize() {
  // The size is found by seeking to the end, so the old position is noted first and restored
  // afterwards.
  const int64_t pos = Seek(0, soCurrent);
  const int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(int64_t NewSize) {}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  // A zero count skips Read altogether. After a short read the position has already moved past the
  // bytes that did arrive.
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError(L"Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError(L"Stream write error");
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  // A Count of zero or less means the whole source from its beginning; a positive one copies from
  // the source's current position.
  if (Count <= 0) {
    Source.SetPosition(0);
    Count = Source.GetSize();
  }
  // The buffer holds at most 1 MiB: 2,500,000 bytes go as two pieces of 1,048,576 and one of
  // 402,848. With nothing to copy it is empty and the loop is skipped.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(Count, 1 << 20)));
  int64_t left = Count;
  while (left > 0) {
    const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(buffer.size()));
    Source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return Count;
}

// ---------------------------------------------------------------------------------------------
// THandleStream

int64_t THandleStream::Read(void* Buffer, int64_t Count) {
  int64_t total = 0;
  auto* p = static_cast<uint8_t*>(Buffer);
  while (total < Count) {
    DWORD done = 0;
    const auto want = static_cast<DWORD>(std::min(Count - total, kChunk));
    // At the end of a file ReadFile succeeds with 0 bytes, so without the test of done the loop
    // would not end.
    if (!ReadFile(FHandle, p + total, want, &done, nullptr) || done == 0) break;
    total += done;
  }
  return total;
}

int64_t THandleStream::Write(const void* Buffer, int64_t Count) {
  int64_t total = 0;
  const auto* p = static_cast<const uint8_t*>(Buffer);
  while (total < Count) {
    DWORD done = 0;
    const auto want = static_cast<DWORD>(std::min(Count - total, kChunk));
    if (!WriteFile(FHandle, p + total, want, &done, nullptr) || done == 0) break;
    total += done;
  }
  return total;
}

int64_t THandleStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // Indexed by Origin, so the order must match the values of TSeekOrigin.
  static const DWORD kMethod[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  LARGE_INTEGER distance, result;
  distance.QuadPart = Offset;
  if (!SetFilePointerEx(FHandle, distance, &result, kMethod[Origin])) return -1;
  return result.QuadPart;
}

int64_t THandleStream::GetSize() {
  LARGE_INTEGER size;
  // Asking the system leaves the file position alone; seeking is the fallback for a handle that
  // refuses.
  if (GetFileSizeEx(FHandle, &size)) return size.QuadPart;
  return TStream::GetSize();
}

void THandleStream::SetSize(int64_t NewSize) {
  const int64_t pos = GetPosition();
  // SetEndOfFile cuts or extends the file at the current position, hence the seek before it.
  if (Seek(NewSize, soBeginning) != NewSize || !SetEndOfFile(FHandle)) {
    // Saved before the next Seek, which could overwrite the error code.
    const DWORD err = GetLastError();
    Seek(pos, soBeginning);
    RaiseLastOSError(err);
  }
  // From position 100, a new size of 40 leaves the position at 40, and a new size of 500 leaves it
  // at 100.
  Seek(std::min(pos, NewSize), soBeginning);
}

// ---------------------------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const std::wstring& AFileName, uint16_t Mode)
    : THandleStream(INVALID_HANDLE_VALUE), FFileName(AFileName) {
  // Index: the share value shifted down; compat and exclusive both let nobody in.
  static const DWORD kShare[] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
  // Bits 4 to 7 hold the share value: 0x20 gives index 2, FILE_SHARE_READ. An index above 4 shares
  // nothing.
  const unsigned shareIndex = (Mode & 0xF0) >> 4;
  const DWORD share = shareIndex < 5 ? kShare[shareIndex] : 0;
  auto nameForMessage = [&] {
    const std::wstring full = ExpandFileName(AFileName);
    return full.empty() ? AFileName : full;
  };

  if ((Mode & fmCreate) == fmCreate) {
    // CREATE_ALWAYS empties a file that already exists.
    FHandle = CreateFileW(AFileName.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (FHandle == INVALID_HANDLE_VALUE) {
      const DWORD err = GetLastError();
      throw EFCreateError(Format(L"Cannot create file \"{}\". {}", nameForMessage(), SysErrorMessage(err)));
    }
    return;
  }
  const unsigned access = Mode & 3;
  const DWORD desired = access == fmOpenRead    ? GENERIC_READ
                        : access == fmOpenWrite ? GENERIC_WRITE
                                                : GENERIC_READ | GENERIC_WRITE;
  FHandle = CreateFileW(AFileName.c_str(), desired, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (FHandle == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    throw EFOpenError(Format(L"Cannot open file \"{}\". {}", nameForMessage(), SysErrorMessage(err)));
  }
}

TFileStream::~TFileStream() {
  if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
}

// ---------------------------------------------------------------------------------------------
// TMemoryStream

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  const int64_t size = GetSize();
  if (Count <= 0 || FPosition >= size) return 0;
  // With 10 bytes and the position at 8, a request for 5 returns 2.
  const int64_t n = std::min(Count, size - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  const int64_t end = FPosition + Count;
  if (end > GetSize()) FData.resize(static_cast<size_t>(end));  // a gap reads as zeros
  // The data pointer is taken after the resize, which may move the storage.
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = end;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : GetSize();
  const int64_t target = base + Offset;
  // A target past the end is accepted: reads there return 0 and a write fills the gap. A negative
  // one leaves the position unchanged.
  if (target < 0) return -1;
  FPosition = target;
  return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  FData.resize(static_cast<size_t>(std::max<int64_t>(NewSize, 0)));
  FPosition = std::min(FPosition, GetSize());
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& Stream) {
  Stream.SetPosition(0);
  const int64_t count = Stream.GetSize();
  // Reading into a separate vector keeps the old contents and position if ReadBuffer throws.
  std::vector<uint8_t> data(static_cast<size_t>(std::max<int64_t>(count, 0)));
  Stream.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
  FData = std::move(data);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::wstring& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TMemoryStream::SaveToStream(TStream& Stream) {
  // Writes everything from the first byte, whatever FPosition is, and leaves FPosition unchanged.
  Stream.WriteBuffer(FData.data(), GetSize());
}

void TMemoryStream::SaveToFile(const std::wstring& FileName) {
  TFileStream stream(FileName, fmCreate);
  SaveToStream(stream);
}
