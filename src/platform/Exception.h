#pragma once
// The exception base of the runtime layer and the exception classes the system raises.
// Thrown by value, caught by reference; a class can say its own name for messages that show it.
#include <stdexcept>
#include <string>

class Exception : public std::exception {
public:
  Exception() = default;
  explicit Exception(std::wstring msg) : FMessage(std::move(msg)) {}
  ~Exception() override = default;

  const std::wstring& Message() const noexcept { return FMessage; }
  void SetMessage(std::wstring msg) { FMessage = std::move(msg); FNarrow.clear(); }
  virtual const wchar_t* ClassName() const noexcept { return L"Exception"; }
  // UTF-8 form of the message, for test output and std::exception users.
  const char* what() const noexcept override;

private:
  std::wstring FMessage;
  mutable std::string FNarrow;
};

#define FENWIX_EXCEPTION(Name, Base)                                                  \
  class Name : public Base {                                                          \
  public:                                                                             \
    using Base::Base;                                                                 \
    const wchar_t* ClassName() const noexcept override { return L## #Name; }          \
  };

// Silent exception: abandons an operation without a message.
FENWIX_EXCEPTION(EAbort, Exception)
FENWIX_EXCEPTION(EConvertError, Exception)
FENWIX_EXCEPTION(EStringListError, Exception)
FENWIX_EXCEPTION(EListError, Exception)
FENWIX_EXCEPTION(EStreamError, Exception)
FENWIX_EXCEPTION(EFileStreamError, EStreamError)
FENWIX_EXCEPTION(EFOpenError, EFileStreamError)
FENWIX_EXCEPTION(EFCreateError, EFileStreamError)
FENWIX_EXCEPTION(EReadError, EStreamError)
FENWIX_EXCEPTION(EWriteError, EStreamError)
FENWIX_EXCEPTION(EInOutError, Exception)
FENWIX_EXCEPTION(EOSError, Exception)
FENWIX_EXCEPTION(EThread, Exception)
FENWIX_EXCEPTION(EInvalidOperation, Exception)
FENWIX_EXCEPTION(EAbstractError, Exception)
FENWIX_EXCEPTION(EArgumentOutOfRangeException, Exception)
FENWIX_EXCEPTION(ERegularExpressionError, Exception)
FENWIX_EXCEPTION(EComponentError, Exception)
FENWIX_EXCEPTION(EMonitorLockException, Exception)
FENWIX_EXCEPTION(EOutOfResources, Exception)
FENWIX_EXCEPTION(EHunspellError, Exception)
FENWIX_EXCEPTION(EEncodingError, Exception)
FENWIX_EXCEPTION(EMenuError, Exception)
FENWIX_EXCEPTION(EOleError, Exception)
FENWIX_EXCEPTION(EOleSysError, EOleError)
