// The files of the benchmarks: the byte workloads, and where outputs go.
#pragma once

#include <cstdint>
#include <string>

namespace tessel::bench {

enum class Signatures { None, Every26Bytes };

// `bytes` pseudo-random bytes (the same for every run); with
// Signatures::Every26Bytes a header signature that the header test refuses
// stands every 26 bytes.
void WriteRandomFile(const std::string& path, uint64_t bytes, Signatures signatures = Signatures::None);
void WriteZeroFile(const std::string& path, uint64_t bytes);
// A folder for outputs on a tmpfs when /dev/shm is one (so that write-back
// to a disk does not blur the figures), else `fallback`.
std::string OutputRoot(const std::string& fallback);

}  // namespace tessel::bench
