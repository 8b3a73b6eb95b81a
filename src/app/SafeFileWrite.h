#pragma once
// Writing a whole file so that its path holds either the old content or the new one at every
// moment: the bytes go to a temporary file beside it, which is flushed and renamed over it.
#include <string>

// False when anything failed; the path is then as it was and no temporary file stays.
bool WriteFileWhole(const std::wstring& FileName, const std::string& Bytes);
