#include "Header.h"

namespace tessel {

bool RecognizeHeader(CPSDFile& document)
{
    CFileEx& source = document.Source();
    ByteCursor cursor(source, source.GetPosition());
    uint8_t bytes[kHeaderLength];
    if (!cursor.ReadBytes(bytes, sizeof bytes)) {
        return false;
    }
    const std::optional<ImageProperties> header = ParseHeader(bytes);
    if (header) {
        document.properties = *header;
        document.propertiesFromHeader = true;
        document.headerPending = true;
    }
    return header.has_value();
}

}  // namespace tessel
