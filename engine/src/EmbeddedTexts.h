// The language files of engine/texts, embedded by the build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel {

struct EmbeddedTextFile {
    std::uint16_t langId;
    const unsigned char* contents;  // UTF-8
    std::size_t size;
};

extern const EmbeddedTextFile kEmbeddedTextFiles[];
extern const std::size_t kEmbeddedTextFileCount;

}  // namespace tessel
