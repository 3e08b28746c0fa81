// The engine's exception family: exhausted memory, an improper argument, an
// unsupported operation, an operating-system error and file errors. Only the
// repair driver catches them; damage in the source is never an exception.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace tessel {

class EngineException : public std::exception {
public:
    const char* what() const noexcept override { return "tessel engine exception"; }
    // The exception's own text, or nothing when it has none.
    virtual std::optional<std::u16string> ErrorText() const = 0;
};

class MemoryException : public EngineException {
public:
    std::optional<std::u16string> ErrorText() const override;
};

// An array index or similar argument out of range.
class ImproperArgumentException : public EngineException {
public:
    std::optional<std::u16string> ErrorText() const override;
};

class NotSupportedException : public EngineException {
public:
    std::optional<std::u16string> ErrorText() const override;
};

// A failure that carries an errno value; described by the operating system.
class OsErrorException : public EngineException {
public:
    explicit OsErrorException(int errorCode) : errorCode_(errorCode) {}
    int ErrorCode() const { return errorCode_; }
    std::optional<std::u16string> ErrorText() const override;

private:
    int errorCode_;
};

enum class FileErrorCause : int {
    None = 0,
    Generic = 1,
    FileNotFound = 2,
    BadPath = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidFile = 6,
    RemoveCurrentDirectory = 7,
    DirectoryFull = 8,
    BadSeek = 9,
    HardIo = 10,
    SharingViolation = 11,
    LockViolation = 12,
    DiskFull = 13,
    EndOfFile = 14,
};

// The cause for an errno value. ENOENT is "not found" when the folder of the
// path exists and "bad path" when a folder on the way is missing.
FileErrorCause CauseFromErrno(int errorCode, const std::string& utf8Path);

class FileException : public EngineException {
public:
    FileException(FileErrorCause cause, int osError, std::u16string path)
        : cause_(cause), osError_(osError), path_(std::move(path))
    {
    }
    FileErrorCause Cause() const { return cause_; }
    int OsError() const { return osError_; }
    const std::u16string& Path() const { return path_; }
    // The cause's text with the path, or "an unnamed file", in place of %1.
    std::optional<std::u16string> ErrorText() const override;

private:
    FileErrorCause cause_;
    int osError_;
    std::u16string path_;
};

[[noreturn]] void ThrowFileError(int errorCode, const std::u16string& path);

}  // namespace tessel
