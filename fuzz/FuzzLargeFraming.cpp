// Version 2 framing and the bounded cursor on any bytes.
// Every probe that starts at a position (header, layer section of either
// width, "Lr16"/"Lr32" block, resource run) runs at the input's positions 0
// and 4 with extended recovery; the candidate search, vector and scalar,
// must let through every position one of them accepts.
// Then the input's first bytes, read as a script, drive a cursor over the
// input in memory and one over the same range of the input's file; both must
// read, skip and refuse alike, and a refused step must move neither.
#include "CandidateSearch.h"
#include "FuzzScratch.h"
#include "Header.h"
#include "LayerRecords.h"
#include "PropertyRecovery.h"
#include "ResourceChain.h"
#include "TaggedLayerBlock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace tessel;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

bool AnyProbeAccepts(CPSDFile& document, uint64_t position)
{
    CFileEx& source = document.Source();
    uint64_t end = 0;
    uint32_t files = 0;
    bool accepted = false;
    for (const FormatVersion version : {FormatVersion::Classic, FormatVersion::Large}) {
        source.Seek(static_cast<int64_t>(position), CFileEx::Begin);
        accepted |= RecoverLayerSection(document, version, end, files);
    }
    PropertyEvidence evidence;
    FormatVersion version = FormatVersion::Classic;
    accepted |= RecoverTaggedLayerSection(document, position, end, files, evidence, version);
    accepted |= FindImageDataAfterResources(source, position, end, evidence);
    source.Seek(static_cast<int64_t>(position), CFileEx::Begin);
    accepted |= RecognizeHeader(document);
    return accepted;
}

void CheckCandidateFilter(const uint8_t* data, size_t size, const std::u16string& sourcePath,
                          const std::u16string& folder)
{
    CFileEx file;
    std::optional<FileException> error;
    Require(file.Open(sourcePath, error), "cannot open the input");
    const CCommunicator communicator(nullptr, 0);
    CPSDFile document(communicator, file, folder);
    document.flags = TESSEL_FLAG_EXTENDED_RECOVERY;
    // The search reads a window past each position; past the input it sees zeros.
    std::vector<uint8_t> padded(size + kQuickTestWindow + 64, 0);
    std::copy(data, data + size, padded.begin());
    for (const size_t position : {size_t{0}, size_t{4}}) {
        if (position >= size) {
            break;
        }
        document.properties = {3, 16, 16, 8, 3};
        bool accepted = false;
        try {
            accepted = AnyProbeAccepts(document, position);
        } catch (const FileException&) {
            // A full scratch disk is not a finding.
        }
        if (accepted) {
            Require(NextCandidate(padded.data(), position, position + 1) == position,
                    "the candidate search drops a position that a probe accepts");
            Require(NextCandidateScalar(padded.data(), position, position + 1) == position,
                    "the scalar candidate search drops a position that a probe accepts");
        }
    }
}

// One step of the script on `cursor`; the bytes read go to `read`.
bool Step(ByteCursor& cursor, uint8_t instruction, std::vector<uint8_t>& read)
{
    // Counts of 0 to 30, and one near 2^64.
    const uint64_t count = (instruction >> 3) == 31 ? ~uint64_t{0} - instruction : instruction >> 3;
    uint64_t value = 0;
    uint8_t bytes[32] = {};
    bool done = false;
    switch (instruction & 7) {
    case 0: {
        uint16_t narrow = 0;
        done = cursor.Read(narrow);
        value = narrow;
        break;
    }
    case 1: {
        uint32_t narrow = 0;
        done = cursor.Read(narrow);
        value = narrow;
        break;
    }
    case 2: done = cursor.Read(value); break;
    case 3: done = cursor.ReadLength(FormatVersion::Classic, value); break;
    case 4: done = cursor.ReadLength(FormatVersion::Large, value); break;
    case 5: done = cursor.Skip(count); break;
    case 6:
        done = cursor.ReadBytes(bytes, std::min<uint64_t>(count, sizeof bytes));
        read.assign(bytes, bytes + (done ? std::min<uint64_t>(count, sizeof bytes) : 0));
        break;
    default:
        read.assign(bytes, bytes + cursor.ReadUpTo(bytes, std::min<uint64_t>(count, sizeof bytes)));
        done = true;
        break;
    }
    for (int shift = 0; shift < 64; shift += 8) {
        read.push_back(static_cast<uint8_t>(value >> shift));
    }
    return done;
}

void CheckCursors(const uint8_t* data, size_t size, const std::u16string& sourcePath)
{
    if (size < 2) {
        return;
    }
    CFileEx file;
    std::optional<FileException> error;
    Require(file.Open(sourcePath, error), "cannot open the input");
    const uint64_t start = data[size - 1] % (size + 1);
    const uint64_t end = start + data[size - 2] % (size - start + 1);
    ByteCursor memory(data + start, end - start);
    ByteCursor source(file, start, end);
    for (size_t step = 0; step < std::min<size_t>(size, 64); ++step) {
        const uint64_t before = source.Position();
        std::vector<uint8_t> fromMemory;
        std::vector<uint8_t> fromSource;
        const bool memoryDone = Step(memory, data[step], fromMemory);
        const bool sourceDone = Step(source, data[step], fromSource);
        Require(memoryDone == sourceDone && fromMemory == fromSource, "the two cursors read differently");
        Require(memory.Position() + start == source.Position() && memory.Remaining() == source.Remaining(),
                "the two cursors stand apart");
        Require(source.Position() <= end, "a cursor passed its end");
        Require(sourceDone || source.Position() == before, "a refused step moved a cursor");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::Scratch scratch;
    const std::u16string source = scratch.WriteSource(data, size);
    CheckCandidateFilter(data, size, source, scratch.EmptyOutputFolder());
    CheckCursors(data, size, source);
    return 0;
}
