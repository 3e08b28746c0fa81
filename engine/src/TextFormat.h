// printf-style formatting of UTF-16 texts, limited to what the engine's texts
// use: %s (a string), %u and %lu (an unsigned number) and %%.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace tessel {

using TextArgument = std::variant<std::u16string_view, std::uint64_t>;

// Arguments are taken in order. A placeholder without an argument, or with an
// argument of the other kind, is replaced by nothing, so a damaged text can
// never read what was not passed. The result has no length limit.
std::u16string FormatText(std::u16string_view format, std::initializer_list<TextArgument> arguments);

}  // namespace tessel
