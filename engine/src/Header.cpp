/*
 * Reads a header-length block at the source's position and, when ParseHeader accepts it, stores
 * its properties and version in the document, flagged as from a header and pending.
 */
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
    const std::optional<HeaderFields> header = ParseHeader(bytes);
    // A version 2 header counts only with extended recovery; any rejection returns before the
    // document is touched.
    if (!header || (header->version == FormatVersion::Large && !document.Extended())) {
        return false;
    }
    document.properties = header->properties;
    document.headerVersion = header->version;
    document.propertiesFromHeader = true;
    document.headerPending = true;
    return true;
}

}  // namespace tessel
