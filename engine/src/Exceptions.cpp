/*
 * Gives each exception its message text and maps errno values from file calls onto FileErrorCause.
 * The text of a FileException comes from a table indexed by its cause, with the path put in place
 * of the marker. ThrowFileError builds that exception from an errno value and a UTF-16 path.
 */
#include "Exceptions.h"

#include "Utf.h"

#include <array>
#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

namespace tessel {
namespace {

// Indexed by the FileErrorCause value, so the order must follow the enum's values 0 to 14.
constexpr std::array<std::u16string_view, 15> kCauseTexts{
    u"No error occurred.",
    u"An unknown error occurred while accessing %1.",
    u"%1 was not found.",
    u"%1 contains an incorrect path.",
    u"Could not open %1 because there are too many open files.",
    u"Access to %1 was denied.",
    u"An incorrect file handle was associated with %1.",
    u"Could not remove %1 because it is the current directory.",
    u"Could not create %1 because the directory is full.",
    u"Seek failed on %1",
    u"Encountered a hardware I/O error while accessing %1.",
    u"Encountered a sharing violation while accessing %1.",
    u"Encountered a locking violation while accessing %1.",
    u"Disk full while accessing %1.",
    u"Attempted to access %1 past its end.",
};

bool FolderOfPathExists(const std::string& utf8Path)
{
    // The folder is the text before the last '/': "/a/b" gives "/a", "/b" gives "/", and a bare
    // "b" gives the current folder ".".
    const size_t slash = utf8Path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0                   ? std::string("/")
                                                              : utf8Path.substr(0, slash);
    struct stat status {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::optional<std::u16string> MemoryException::ErrorText() const { return u"Out of memory."; }

std::optional<std::u16string> ImproperArgumentException::ErrorText() const
{
    return u"Encountered an improper argument.";
}

std::optional<std::u16string> NotSupportedException::ErrorText() const
{
    return u"Attempted an unsupported operation.";
}

std::optional<std::u16string> OsErrorException::ErrorText() const
{
    // The text is the operating system's description of the stored errno value.
    return ToUtf16(std::system_category().message(errorCode_));
}

FileErrorCause CauseFromErrno(int errorCode, const std::string& utf8Path)
{
    switch (errorCode) {
    case ENOENT:
        return FolderOfPathExists(utf8Path) ? FileErrorCause::FileNotFound : FileErrorCause::BadPath;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return FileErrorCause::BadPath;
    case EMFILE:
    case ENFILE:
        return FileErrorCause::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return FileErrorCause::AccessDenied;
    case EBADF:
        return FileErrorCause::InvalidFile;
    case EIO:
        return FileErrorCause::HardIo;
    case ENOSPC:
    case EDQUOT:
        return FileErrorCause::DiskFull;
    default:
        return FileErrorCause::Generic;
    }
}

std::optional<std::u16string> FileException::ErrorText() const
{
    const auto index = static_cast<size_t>(cause_);
    // A cause outside the table has no text; FormatErrorText then uses its "No error message is
    // available." text instead.
    if (index >= kCauseTexts.size()) {
        return std::nullopt;
    }
    std::u16string text(kCauseTexts[index]);
    const std::u16string name = path_.empty() ? std::u16string(u"an unnamed file") : path_;
    // Only the first %1 is replaced.
    const size_t marker = text.find(u"%1");
    if (marker != std::u16string::npos) {
        text.replace(marker, 2, name);
    }
    return text;
}

void ThrowFileError(int errorCode, const std::u16string& path)
{
    throw FileException(CauseFromErrno(errorCode, ToUtf8(path)), errorCode, path);
}

}  // namespace tessel
