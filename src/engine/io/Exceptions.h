#pragma once

#include <stdexcept>
#include <string>

namespace tarvelin {

// Root of every error the platform layer raises; what() is the text shown to the user.
class Exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class EStreamError : public Exception {
  public:
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
  public:
    explicit EFOpenError(const std::string& path) : EStreamError("Cannot open file " + path) {}
};

class EFCreateError : public EStreamError {
  public:
    explicit EFCreateError(const std::string& path) : EStreamError("Cannot create file " + path) {}
    EFCreateError(const std::string& path, const std::string& reason)
        : EStreamError("Cannot create file " + path + " (" + reason + ")") {}
};

class EReadError : public EStreamError {
  public:
    EReadError() : EStreamError("Stream read error") {}
};

class EWriteError : public EStreamError {
  public:
    EWriteError() : EStreamError("Stream write error") {}
};

class EOutOfMemory : public EStreamError {
  public:
    EOutOfMemory() : EStreamError("Out of memory while expanding memory stream") {}
};

// A request the program refuses before touching any file (for example a style index out of range).
class EArgumentError : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace tarvelin
