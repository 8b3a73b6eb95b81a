/*
 * Writes all bytes to a temporary file and then swaps it in; a short write or an exception ends in
 * deleting that file.
 */
#include "app/SafeFileWrite.h"

#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"

bool WriteFileWhole(const std::wstring& FileName, const std::string& Bytes) {
  const std::wstring temp = CreateTempFileBeside(FileName, L"fwx");
  if (temp.empty()) return false;
  try {
    {
      // The inner scope closes the stream before the file is renamed.
      TFileStream out(temp, fmCreate);
      if (!Bytes.empty() && out.Write(Bytes.data(), static_cast<int64_t>(Bytes.size())) !=
                                static_cast<int64_t>(Bytes.size()))
        throw Exception(L"short write");
    }
    if (ReplaceWithTempFile(FileName, temp, true)) return true;
  } catch (const std::exception&) {
  }
  DeleteFile(temp);
  return false;
}
