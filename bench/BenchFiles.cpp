/*
 * Writes the benchmarks' byte workloads and picks where their outputs go. Both workloads go
 * through one writer that refills a 1 MiB block through a callback and writes only the part still
 * owed, so the file ends at exactly `bytes`. The random workload seeds its generator with the same
 * fixed value on each call, so every run and every file gets the same bytes.
 */
#include "BenchFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <linux/magic.h>
#include <random>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace tessel::bench {
namespace {

void WriteBytes(const std::string& path, uint64_t bytes, const std::function<void(std::vector<uint8_t>&)>& fill)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    std::vector<uint8_t> block(1 << 20, 0);
    for (uint64_t done = 0; done < bytes; done += block.size()) {
        fill(block);
        std::fwrite(block.data(), 1, std::min<uint64_t>(block.size(), bytes - done), file);
    }
    std::fclose(file);
}

}  // namespace

void WriteRandomFile(const std::string& path, uint64_t bytes, Signatures signatures)
{
    std::mt19937_64 generator(42);
    uint64_t offset = 0;
    WriteBytes(path, bytes, [&](std::vector<uint8_t>& block) {
        for (size_t i = 0; i < block.size(); i += 8) {
            const uint64_t value = generator();
            std::memcpy(block.data() + i, &value, 8);
        }
        // 26 divides no block size, so the pattern runs on from block to block.
        if (signatures == Signatures::Every26Bytes) {
            // Starts where the file-wide 26-byte pattern falls in this block: after one 1 MiB
            // block the offset is 1048576, whose remainder by 26 is 22, so the first signature
            // sits at index 4.
            for (size_t i = (26 - offset % 26) % 26; i + 4 <= block.size(); i += 26) {
                std::memcpy(block.data() + i, "8BPS", 4);
            }
            offset += block.size();
        }
    });
}

void WriteZeroFile(const std::string& path, uint64_t bytes)
{
    WriteBytes(path, bytes, [](std::vector<uint8_t>&) {});
}

std::string OutputRoot(const std::string& fallback)
{
    struct statfs status {};
    if (statfs("/dev/shm", &status) == 0 && status.f_type == TMPFS_MAGIC) {
        return "/dev/shm/tessel-bench-" + std::to_string(getpid());
    }
    return fallback;
}

}  // namespace tessel::bench
