// A per-process scratch folder for fuzz targets: the input as a file, and an
// output folder emptied before each input.
#pragma once

#include "Utf.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace tessel::fuzz {

class Scratch {
public:
    // Output files are capped at 1 MiB: a damaged size may announce an image
    // of gigabytes, which the engine writes when the disk has room; here such
    // a write fails (EFBIG) and ends the input quickly instead of counting as a hang.
    Scratch()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1u << 20, 1u << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::filesystem::path base =
            std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        root_ = base / ("tessel-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(root_ / "out");
    }
    ~Scratch() { std::filesystem::remove_all(root_); }

    std::u16string WriteSource(const uint8_t* data, size_t size)
    {
        const std::string path = root_ / "input.bin";
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        return ToUtf16(path);
    }
    std::u16string EmptyOutputFolder()
    {
        for (const auto& entry : std::filesystem::directory_iterator(root_ / "out")) {
            std::filesystem::remove_all(entry.path());
        }
        return ToUtf16((root_ / "out").string());
    }

private:
    std::filesystem::path root_;
};

}  // namespace tessel::fuzz
