#include "CandidateSearch.h"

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

// PassesByteFilter for 32 positions per step, then MayStartStructure for each
// position that passed. The loads reach 58 bytes past a step's first
// position, within the kQuickTestWindow bytes that follow every position
// before `end`.
[[gnu::target("avx2")]] size_t NextCandidateAvx2(const uint8_t* bytes, size_t from, size_t end)
{
    constexpr size_t count = section_layout::FirstChannelCount(section_layout::SectionFraming(FormatVersion::Classic));
    static_assert(kMaxChannels < 256, "the channel count's high byte must be 0");
    static_assert(count + 1 + 31 < kQuickTestWindow);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i maxChannels = _mm256_set1_epi8(static_cast<char>(kMaxChannels));
    for (size_t i = from; i < end; i += 32) {
        const uint8_t* at = bytes + i;
        const __m256i b0 = Load32(at);
        const __m256i b1 = Load32(at + 1);
        const __m256i b2 = Load32(at + 2);
        const __m256i b3 = Load32(at + 3);
        // "8BPS" or "8BIM".
        const __m256i signature = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(b0, _mm256_set1_epi8('8')), _mm256_cmpeq_epi8(b1, _mm256_set1_epi8('B'))),
            _mm256_or_si256(_mm256_and_si256(_mm256_cmpeq_epi8(b2, _mm256_set1_epi8('P')),
                                             _mm256_cmpeq_epi8(b3, _mm256_set1_epi8('S'))),
                            _mm256_and_si256(_mm256_cmpeq_epi8(b2, _mm256_set1_epi8('I')),
                                             _mm256_cmpeq_epi8(b3, _mm256_set1_epi8('M')))));
        const __m256i lengthZero =
            _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_or_si256(b0, b1), _mm256_or_si256(b2, b3)), zero);
        const __m256i high = Load32(at + count);
        const __m256i low = Load32(at + count + 1);
        const __m256i fewChannels = _mm256_and_si256(_mm256_cmpeq_epi8(high, zero),
                                                     _mm256_cmpeq_epi8(_mm256_min_epu8(low, maxChannels), low));
        const __m256i pass = _mm256_or_si256(signature, _mm256_andnot_si256(lengthZero, fewChannels));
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
