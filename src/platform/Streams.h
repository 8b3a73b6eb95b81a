#pragma once
// Byte streams: the abstract TStream, streams over a Win32 file handle or a named file, and
// streams in memory. Positions and sizes are 64-bit byte counts.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Win.h"

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };
// The older spellings of the same origins.
constexpr TSeekOrigin soFromBeginning = soBeginning;
constexpr TSeekOrigin soFromCurrent = soCurrent;
constexpr TSeekOrigin soFromEnd = soEnd;

class TStream : public TObject {
public:
  // Read and Write move what they can and return the byte count moved (0 at the end or on
  // failure); they raise nothing. Seek returns the new position.
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t GetPosition() { return Seek(0, soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
  virtual int64_t GetSize();
  // Truncates or extends; the position stays where it was, but not beyond the new end. The
  // base does nothing.
  virtual void SetSize(int64_t NewSize);

  // All or nothing: EReadError "Stream read error" / EWriteError "Stream write error" when
  // fewer than Count bytes could be moved.
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
  // Copies Count bytes from Source's position; Count 0 copies the whole of Source from its
  // start. Returns the bytes copied.
  int64_t CopyFrom(TStream& Source, int64_t Count);
};

// File modes: one access value, optionally or-ed with one share value. fmCreate creates (or
// empties) the file for reading and writing. Without a share value nobody else may open the
// file while it is open.
constexpr uint16_t fmCreate = 0xFF00;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;  // share mode 0
constexpr uint16_t fmShareDenyWrite = 0x0020;  // FILE_SHARE_READ
constexpr uint16_t fmShareDenyRead = 0x0030;   // FILE_SHARE_WRITE
constexpr uint16_t fmShareDenyNone = 0x0040;   // FILE_SHARE_READ | FILE_SHARE_WRITE

// A stream over a handle the caller owns; the handle is not closed.
class THandleStream : public TStream {
public:
  explicit THandleStream(HANDLE AHandle) : FHandle(AHandle) {}
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t GetSize() override;
  // Raises EOSError with the system's message when the size cannot be set.
  void SetSize(int64_t NewSize) override;
  HANDLE GetHandle() const { return FHandle; }

protected:
  HANDLE FHandle;
};

// A stream over a named file, closed on destruction. Failing to open raises EFOpenError
// "Cannot open file "<name>". <system message>", failing to create EFCreateError
// "Cannot create file "<name>". <system message>".
class TFileStream : public THandleStream {
public:
  TFileStream(const std::wstring& AFileName, uint16_t Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  const std::wstring& GetFileName() const { return FFileName; }

private:
  std::wstring FFileName;
};

// A stream over a growable block of memory. Seeking past the end is allowed; writing there
// fills the gap with zeros. A seek to before the start changes nothing and returns -1.
class TMemoryStream : public TStream {
public:
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t NewSize) override;

  // The bytes; valid until the size changes.
  void* GetMemory() { return FData.data(); }
  const std::vector<uint8_t>& GetBytes() const { return FData; }
  void Clear();  // size and position 0
  // Replace the content by the whole of Stream / of the file (opened denying writers); the
  // position becomes 0.
  void LoadFromStream(TStream& Stream);
  void LoadFromFile(const std::wstring& FileName);
  // Write the whole content, whatever the position.
  void SaveToStream(TStream& Stream);
  void SaveToFile(const std::wstring& FileName);

protected:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

// A memory stream that starts with the given bytes, at position 0.
class TBytesStream : public TMemoryStream {
public:
  TBytesStream() = default;
  explicit TBytesStream(std::vector<uint8_t> ABytes) { FData = std::move(ABytes); }
};
