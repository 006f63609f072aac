#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace tarvelin {

// Root of every error the platform layer raises; what() is the text shown to the user.
class Exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The file errors keep the program's fixed texts and add the system's reason in parentheses
// where there is one: "Stream write error (No space left on device)".
class EStreamError : public Exception {
  public:
    EStreamError(const std::string& text, const std::string& reason)
        : Exception(reason.empty() ? text : text + " (" + reason + ")") {}
};

class EFOpenError : public EStreamError {
  public:
    explicit EFOpenError(const std::string& path, const std::string& reason = "")
        : EStreamError("Cannot open file " + path, reason) {}
};

class EFCreateError : public EStreamError {
  public:
    explicit EFCreateError(const std::string& path, const std::string& reason = "")
        : EStreamError("Cannot create file " + path, reason) {}
};

class EReadError : public EStreamError {
  public:
    explicit EReadError(const std::string& reason = "")
        : EStreamError("Stream read error", reason) {}
};

class EWriteError : public EStreamError {
  public:
    explicit EWriteError(const std::string& reason = "")
        : EStreamError("Stream write error", reason) {}
};

class EOutOfMemory : public EStreamError {
  public:
    EOutOfMemory() : EStreamError("Out of memory while expanding memory stream", "") {}
};

// A request the program refuses before touching any file (for example a style index out of range).
class EArgumentError : public Exception {
  public:
    using Exception::Exception;
};

// The reason given when a file was replaced, changed or cut short by someone else between the
// moment it was read and the moment its converted content would have taken its place.
inline constexpr const char* kChangedWhileConverted = "it changed while it was converted";

// One line of a failure report: the error's text, preceded by the file's path where the text
// does not name the file itself ("notes.txt: Stream write error (No space left on device)", but
// "Cannot open file notes.txt (No such file or directory)").
std::string FailureLine(const std::string& path, const std::string& error);

// The text of an error as the user is shown it: what() of a standard exception, and
// "Unknown error" for anything else.
std::string ErrorText(const std::exception_ptr& error);

}  // namespace tarvelin
