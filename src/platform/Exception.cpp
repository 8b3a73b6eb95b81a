/*
 * Converts an exception's message to UTF-8 on the first what() call and caches it until SetMessage
 * clears it.
 */
#include "platform/Exception.h"

#include "platform/Win.h"

const char* Exception::what() const noexcept {
  if (FNarrow.empty() && !FMessage.empty()) {
    try {
      int n = WideCharToMultiByte(CP_UTF8, 0, FMessage.data(), static_cast<int>(FMessage.size()),
                                  nullptr, 0, nullptr, nullptr);
      FNarrow.resize(static_cast<size_t>(n));
      WideCharToMultiByte(CP_UTF8, 0, FMessage.data(), static_cast<int>(FMessage.size()),
                          FNarrow.data(), n, nullptr, nullptr);
    } catch (...) {
      // what() is noexcept, so a failed allocation must end here, not escape.
      return "Exception";
    }
  }
  return FNarrow.c_str();
}
