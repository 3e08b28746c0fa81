// Path operations on the engine's UTF-16 strings. '/' is the only separator.
#pragma once

#include <string>
#include <string_view>

namespace tessel {

// The part after the last '/'; the whole path when it has none.
std::u16string PathFileName(std::u16string_view path);
// The path before its last '.', when that '.' comes after the last '/'; else the whole path.
std::u16string PathStem(std::u16string_view path);
// The part from that '.' on; else "".
std::u16string PathExtension(std::u16string_view path);
// The path ending in '/'. Throws OsErrorException(EINVAL) for an empty path.
std::u16string AppendBackslash(std::u16string_view path);

}  // namespace tessel
