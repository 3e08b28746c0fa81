/*
 * Maps a compression code and depth to a prediction scheme, reverses that scheme on one row in
 * place, and inflates a bounded zlib stream row by row into a sink. InflateRows reads the source
 * through a ByteCursor in chunks of at most kInputChunk and lets zlib fill one row buffer. Only
 * when that row is full does it undo the prediction and hand the row on. Inflater binds the zlib
 * state to a scope, so the state is ended on every exit, exceptions included.
 */
#include "ZipChannel.h"

#include "ByteCursor.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>

namespace tessel {
namespace {

// The only code PredictionFor treats as predicted; every other code, 2 included, yields None.
constexpr uint16_t kZipPredicted = 3;
// Each read is at most 64 KiB, so the delivered count fits avail_in's uInt without loss.
constexpr size_t kInputChunk = 1 << 16;

// Owns a zlib inflate state.
class Inflater {
public:
    Inflater()
    {
        if (inflateInit(&stream_) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~Inflater() { inflateEnd(&stream_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream& Stream() { return stream_; }

private:
    z_stream stream_{};
};

}  // namespace

Prediction PredictionFor(uint16_t compression, uint16_t depth)
{
    if (compression != kZipPredicted) {
        return Prediction::None;
    }
    switch (depth) {
    case 16:
        return Prediction::Samples16;
    case 32:
        return Prediction::Planes32;
    default:
        return Prediction::Bytes;
    }
}

void UndoPrediction(Prediction prediction, uint8_t* row, uint8_t* scratch, uint64_t rowLength)
{
    switch (prediction) {
    case Prediction::None:
        break;
    case Prediction::Bytes:
        for (uint64_t i = 1; i < rowLength; ++i) {
            row[i] = static_cast<uint8_t>(row[i] + row[i - 1]);
        }
        break;
    case Prediction::Samples16:
        // Adds big-endian 16-bit values, so bytes 00 10 00 05 become 00 10 00 15. The condition i
        // + 1 < rowLength never reaches an odd trailing byte.
        for (uint64_t i = 2; i + 1 < rowLength; i += 2) {
            const auto previous = static_cast<uint16_t>(row[i - 2] << 8 | row[i - 1]);
            const auto sample = static_cast<uint16_t>((row[i] << 8 | row[i + 1]) + previous);
            row[i] = static_cast<uint8_t>(sample >> 8);
            row[i + 1] = static_cast<uint8_t>(sample);
        }
        break;
    case Prediction::Planes32: {
        // Truncates: a 10-byte row has 2 samples, and its last 2 bytes are left alone.
        const uint64_t samples = rowLength / 4;
        for (uint64_t i = 1; i < samples * 4; ++i) {
            row[i] = static_cast<uint8_t>(row[i] + row[i - 1]);
        }
        for (uint64_t s = 0; s < samples; ++s) {
            for (uint64_t plane = 0; plane < 4; ++plane) {
                // Transposes planes into samples: with 2 samples, x0 y0 x1 y1 x2 y2 x3 y3 becomes
                // x0 x1 x2 x3 y0 y1 y2 y3.
                scratch[4 * s + plane] = row[plane * samples + s];
            }
        }
        std::copy_n(scratch, samples * 4, row);
        break;
    }
    }
}

void InflateRows(CFileEx& source, uint64_t position, uint64_t streamLength, uint64_t rows, uint64_t rowLength,
                 Prediction prediction, ByteSink& out)
{
    // Plan: feed the source to zlib a chunk at a time, at most streamLength
    // bytes; let it fill one row at a time; hand each whole row on. Every
    // round either consumes input or produces output, or the loop ends, so a
    // stream that never ends costs at most its stored length.
    if (rows == 0 || rowLength == 0) {
        return;
    }
    Inflater inflater;
    z_stream& stream = inflater.Stream();
    const auto input = std::make_unique<uint8_t[]>(kInputChunk);
    const auto row = std::make_unique<uint8_t[]>(rowLength);
    // Only Planes32 touches scratch, so the other schemes get a single byte.
    const auto scratch = std::make_unique<uint8_t[]>(prediction == Prediction::Planes32 ? rowLength : 1);
    uint64_t inputLeft = streamLength;
    uint64_t rowsDone = 0;
    uint64_t rowFilled = 0;
    bool streamUsable = true;
    ByteCursor data(source, position);
    while (rowsDone < rows && streamUsable) {
        if (stream.avail_in == 0 && inputLeft != 0) {
            const size_t delivered = data.ReadUpTo(input.get(), std::min<uint64_t>(inputLeft, kInputChunk));
            // A read of 0 means the source ended before streamLength; clearing inputLeft stops
            // further reads.
            inputLeft = delivered == 0 ? 0 : inputLeft - delivered;
            stream.next_in = input.get();
            stream.avail_in = static_cast<uInt>(delivered);
        }
        // A row longer than zlib's counter is filled in pieces.
        const uint64_t room = rowLength - rowFilled;
        stream.next_out = row.get() + rowFilled;
        stream.avail_out = static_cast<uInt>(std::min<uint64_t>(room, UINT32_MAX));
        const uInt availableBefore = stream.avail_out;
        const uInt inputBefore = stream.avail_in;
        const int status = inflate(&stream, Z_NO_FLUSH);
        // A row may fill over several rounds and is passed on only when complete, so a partial row
        // is never output.
        rowFilled += availableBefore - stream.avail_out;
        if (rowFilled == rowLength) {
            UndoPrediction(prediction, row.get(), scratch.get(), rowLength);
            out.Put(row.get(), rowLength);
            ++rowsDone;
            rowFilled = 0;
        }
        const bool progressed = stream.avail_out != availableBefore || stream.avail_in != inputBefore;
        const bool needsInput = stream.avail_in == 0 && inputLeft != 0;
        // Z_STREAM_END, a data error, or a round with no progress and no input left to fetch ends
        // the loop. Z_BUF_ERROR alone is tolerated while input remains.
        streamUsable = (status == Z_OK || status == Z_BUF_ERROR) && (progressed || needsInput);
    }
    // Example: with 5 rows and a stream that ends inside row 4, rowsDone is 3. Then 2 × rowLength
    // bytes of 0xFF cover the partial row and the last one.
    out.Fill(0xFF, (rows - rowsDone) * rowLength);
}

}  // namespace tessel
