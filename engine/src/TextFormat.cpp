/*
 * Fills printf-like conversions in a UTF-16 format string from a list of string and unsigned
 * arguments, taken in order.
 */
#include "TextFormat.h"

namespace tessel {

std::u16string FormatText(std::u16string_view format, std::initializer_list<TextArgument> arguments)
{
    std::u16string out;
    out.reserve(format.size() + 64);
    auto next = arguments.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        // A lone '%' at the end of the format is copied as it stands.
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        size_t conversion = i + 1;
        // "%lu" is read as "%u" by moving onto its 'u'; for example "%lu%%" with 42 gives "42%".
        if (format[conversion] == u'l' && conversion + 1 < format.size() && format[conversion + 1] == u'u') {
            ++conversion;
        }
        const char16_t kind = format[conversion];
        if (kind == u'%') {
            out += u'%';
        } else if (kind == u's' || kind == u'u') {
            // Each %s or %u uses up the next argument; if the argument's type does not match,
            // nothing is written for it. Once the arguments run out, conversions write nothing.
            if (next != arguments.end()) {
                if (kind == u's' && std::holds_alternative<std::u16string_view>(*next)) {
                    out += std::get<std::u16string_view>(*next);
                } else if (kind == u'u' && std::holds_alternative<std::uint64_t>(*next)) {
                    for (char ch : std::to_string(std::get<std::uint64_t>(*next))) {
                        out += static_cast<char16_t>(ch);
                    }
                }
                ++next;
            }
        } else {
            // Any other conversion, such as "%d", is copied verbatim.
            out.append(format.substr(i, conversion - i + 1));
        }
        i = conversion;
    }
    return out;
}

}  // namespace tessel
