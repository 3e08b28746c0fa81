// ZIP-compressed image data (compression codes 2 and 3): a zlib stream of the
// rows, with or without per-row prediction, inflated a piece at a time
// straight into a sink, so that neither the stream nor the channel is ever
// held whole in memory.
#pragma once

#include "ByteSink.h"
#include "FileEx.h"

#include <cstdint>

namespace tessel {

enum class Prediction : uint8_t {
    None,       // code 2: the rows as they are
    Bytes,      // code 3 at 8 bits (and 1): each byte holds its difference to the one before
    Samples16,  // code 3 at 16 bits: each big-endian sample holds its difference to the one before
    Planes32,   // code 3 at 32 bits: byte differences over the row, which holds the samples'
                // first bytes, then their second bytes, and so on
};

// The prediction of compression code 2 or 3 at `depth` bits.
Prediction PredictionFor(uint16_t compression, uint16_t depth);

// Turns one predicted row back into samples, in place. `scratch` must hold
// `rowLength` bytes (used for Planes32 only). A row whose length is not a
// whole number of samples has its tail left as it is.
void UndoPrediction(Prediction prediction, uint8_t* row, uint8_t* scratch, uint64_t rowLength);

// Inflates the zlib stream that starts at `position` and takes at most
// `streamLength` bytes of the source, and puts exactly rows x rowLength bytes:
// each whole row inflated, prediction undone; then, after the stream ends,
// breaks or runs out of input, 0xFF for the row it stopped in and every row
// below. Output beyond rows x rowLength is never produced.
void InflateRows(CFileEx& source, uint64_t position, uint64_t streamLength, uint64_t rows, uint64_t rowLength,
                 Prediction prediction, ByteSink& out);

}  // namespace tessel
