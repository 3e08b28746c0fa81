#include "CandidateSearch.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tessel {
namespace {

using Search = size_t (*)(const uint8_t*, size_t, size_t);

#if defined(__x86_64__)
[[gnu::target("avx2")]] inline __m256i Load32(const uint8_t* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

[[gnu::target("avx2")]] inline bool IsZero(__m256i value) { return _mm256_testz_si256(value, value) != 0; }

// For each of 32 positions, whether the 16-bit count at `countAt` is at most kMaxChannels.
[[gnu::target("avx2")]] inline __m256i FewChannels(const uint8_t* countAt)
{
    const __m256i maxChannels = _mm256_set1_epi8(static_cast<char>(kMaxChannels));
    const __m256i low = Load32(countAt + 1);
    return _mm256_and_si256(_mm256_cmpeq_epi8(Load32(countAt), _mm256_setzero_si256()),
                            _mm256_cmpeq_epi8(_mm256_min_epu8(low, maxChannels), low));
}

// PassesByteFilter for 32 positions per step, then MayStartStructure for each
// position that passed. The loads reach 66 bytes past a step's first
// position, within the kQuickTestWindow bytes that follow every position
// before `end`.
[[gnu::target("avx2")]] size_t NextCandidateAvx2(const uint8_t* bytes, size_t from, size_t end)
{
    using namespace section_layout;
    constexpr size_t count = FirstChannelCount(SectionFraming(FormatVersion::Classic));
    constexpr size_t largeLayerCount = SectionFraming(FormatVersion::Large);
    constexpr size_t largeCount = FirstChannelCount(SectionFraming(FormatVersion::Large));
    static_assert(kMaxChannels < 256, "the channel count's high byte must be 0");
    static_assert(largeCount + 1 + 31 < kQuickTestWindow);
    // Every byte test needs a nonzero byte among a position's first
    // `nonzeroWithin` bytes: a signature's first letter, a section length
    // (its first 4 bytes) or a version 2 layer count. So a step whose
    // positions see nothing but zeros that far holds no candidate; in
    // stretches of zeros, common in disk images, a step costs one load: the
    // step before saw the first half of its 64 bytes.
    constexpr size_t nonzeroWithin = std::max<size_t>(4, largeLayerCount + 2);
    static_assert(31 + nonzeroWithin <= 64);
    const __m256i zero = _mm256_setzero_si256();
    for (size_t i = from; i < end; i += 32) {
        const uint8_t* at = bytes + i;
        const __m256i b0 = Load32(at);
        if (IsZero(_mm256_or_si256(b0, Load32(at + 32)))) {
            while (i + 32 < end && IsZero(Load32(bytes + i + 64))) {
                i += 32;
            }
            continue;
        }
        // Each byte test holds only where one of four rare pairs of bytes
        // stands: a signature's "8B", a key's "Lr", or a channel count of at
        // most kMaxChannels behind either framing. In random bytes a step has
        // one of them about once in forty; the rest of the tests wait for it.
        const __m256i b1 = Load32(at + 1);
        const __m256i fewChannels = FewChannels(at + count);
        const __m256i largeFewChannels = FewChannels(at + largeCount);
        const __m256i signatureStart =
            _mm256_and_si256(_mm256_cmpeq_epi8(b0, _mm256_set1_epi8('8')), _mm256_cmpeq_epi8(b1, _mm256_set1_epi8('B')));
        const __m256i largeTagged =
            _mm256_and_si256(_mm256_cmpeq_epi8(b0, _mm256_set1_epi8('L')), _mm256_cmpeq_epi8(b1, _mm256_set1_epi8('r')));
        const __m256i rare =
            _mm256_or_si256(_mm256_or_si256(fewChannels, largeFewChannels), _mm256_or_si256(signatureStart, largeTagged));
        if (IsZero(rare)) {
            continue;
        }
        const __m256i b2 = Load32(at + 2);
        const __m256i b3 = Load32(at + 3);
        // "8BPS" and a version, or "8BIM" and the high byte of a resource id.
        const __m256i versionHigh = Load32(at + header_layout::kVersionAt);
        const __m256i versionLow = Load32(at + header_layout::kVersionAt + 1);
        const __m256i version = _mm256_and_si256(
            _mm256_cmpeq_epi8(versionHigh, zero),
            _mm256_or_si256(_mm256_cmpeq_epi8(versionLow, _mm256_set1_epi8(static_cast<char>(kClassicVersion))),
                            _mm256_cmpeq_epi8(versionLow, _mm256_set1_epi8(static_cast<char>(kLargeVersion)))));
        const __m256i idHigh = Load32(at + resource_layout::kIdAt);
        const __m256i idInRange = _mm256_cmpeq_epi8(
            _mm256_min_epu8(_mm256_max_epu8(idHigh, _mm256_set1_epi8(static_cast<char>(kFirstIdHigh))),
                            _mm256_set1_epi8(static_cast<char>(kLastIdHigh))),
            idHigh);
        const __m256i header = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(b2, _mm256_set1_epi8('P')), _mm256_cmpeq_epi8(b3, _mm256_set1_epi8('S'))),
            version);
        const __m256i resource = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(b2, _mm256_set1_epi8('I')), _mm256_cmpeq_epi8(b3, _mm256_set1_epi8('M'))),
            idInRange);
        const __m256i signature = _mm256_and_si256(signatureStart, _mm256_or_si256(header, resource));
        const __m256i lengthZero =
            _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_or_si256(b0, b1), _mm256_or_si256(b2, b3)), zero);
        const __m256i section = _mm256_andnot_si256(lengthZero, fewChannels);
        // Version 2 lengths: a nonzero layer count, or an "Lr16"/"Lr32" key.
        const __m256i layerCountZero = _mm256_cmpeq_epi8(
            _mm256_or_si256(Load32(at + largeLayerCount), Load32(at + largeLayerCount + 1)), zero);
        const __m256i largeSection = _mm256_andnot_si256(layerCountZero, largeFewChannels);
        const __m256i pass =
            _mm256_or_si256(_mm256_or_si256(signature, section), _mm256_or_si256(largeSection, largeTagged));
        uint32_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(pass));
        if (end - i < 32) {
            mask &= (1u << (end - i)) - 1;
        }
        for (; mask != 0; mask &= mask - 1) {
            const size_t candidate = i + static_cast<size_t>(__builtin_ctz(mask));
            if (MayStartStructure(bytes + candidate)) {
                return candidate;
            }
        }
    }
    return end;
}
#endif

Search ChooseSearch()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) {
        return &NextCandidateAvx2;
    }
#endif
    return &NextCandidateScalar;
}

}  // namespace

size_t NextCandidateScalar(const uint8_t* bytes, size_t from, size_t end)
{
    for (size_t i = from; i < end; ++i) {
        if (PassesByteFilter(bytes + i) && MayStartStructure(bytes + i)) {
            return i;
        }
    }
    return end;
}

size_t NextCandidate(const uint8_t* bytes, size_t from, size_t end)
{
    static const Search search = ChooseSearch();
    return search(bytes, from, end);
}

}  // namespace tessel
