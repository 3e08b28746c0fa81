/*
 * Splits and extends UTF-16 paths with '/' as the only separator. The stem and the extension both
 * come from ExtensionDot, so a dot inside a folder name, as in "a.b/c", gives no extension and
 * leaves the whole path as the stem.
 */
#include "PathHelpers.h"

#include "Exceptions.h"

#include <cerrno>

namespace tessel {
namespace {

// Index of the last '.' that is not followed by a '/', or npos.
size_t ExtensionDot(std::u16string_view path)
{
    const size_t last = path.find_last_of(u"./");
    return last != std::u16string_view::npos && path[last] == u'.' ? last : std::u16string_view::npos;
}

}  // namespace

std::u16string PathFileName(std::u16string_view path)
{
    const size_t slash = path.rfind(u'/');
    // For "dir/" the name is empty, since the substring starts past the final slash.
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::u16string PathStem(std::u16string_view path)
{
    return std::u16string(path.substr(0, ExtensionDot(path)));
}

std::u16string PathExtension(std::u16string_view path)
{
    const size_t dot = ExtensionDot(path);
    return dot == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(dot));
}

std::u16string AppendBackslash(std::u16string_view path)
{
    if (path.empty()) {
        throw OsErrorException(EINVAL);
    }
    std::u16string out(path);
    // A path already ending in '/' comes back unchanged, so repeated calls add no second slash.
    if (out.back() != u'/') {
        out += u'/';
    }
    return out;
}

}  // namespace tessel
