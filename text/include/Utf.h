// Conversions between the UTF-16 strings of the engine's interface and the
// UTF-8 used for file names and terminals.
#pragma once

#include <string>
#include <string_view>

namespace tessel {

// Ill-formed input (a lone surrogate, a broken UTF-8 sequence) becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

}  // namespace tessel
