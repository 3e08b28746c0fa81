// Prints the scan's speed and memory next to its floor: the two callback
// calls and the percentage per byte that every scan of this design makes.
//
//   tessel-bench [--mib N] [--width W] [--height H] [--workdir DIR] [--skip-peers]
//
// Each workload runs in a child process of its own, so that its peak
// resident memory (getrusage) is its own. The documents are 16-bit RGB with
// three layers, RLE; "x2" doubles their height.
#include "FloorLoop.h"
#include "LargeDocument.h"
#include "tessel/Tessel.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

uint32_t NoOpCallback(uint32_t, uintptr_t, uintptr_t) { return 0; }

// Without options (flags 0, the classic recovery), or with the options'
// defaults and `flags`.
void RepairFile(const std::string& source, const std::string& folder, std::optional<uint32_t> flags = {})
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::u16string sourcePath(source.begin(), source.end());
    const std::u16string folderPath(folder.begin(), folder.end());
    const TOptionsStruct options{flags.value_or(0), 1033, {3, 600, 800, 8, 3}, 1};
    RepairArgs args{sourcePath.c_str(), flags ? &options : nullptr, 0, folderPath.c_str(), &NoOpCallback, 0};
    TesselScramble(&args);
    RepairEntry(&args);
}

// Runs `work` in a child process; times it there and takes its peak memory.
Figures Measure(const std::function<void()>& work)
{
    int channel[2];
    if (pipe(channel) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const auto start = Clock::now();
        work();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const ssize_t written = write(channel[1], &seconds, sizeof seconds);
        _exit(written == sizeof seconds ? 0 : 1);
    }
    close(channel[1]);
    Figures figures;
    const bool got = read(channel[0], &figures.seconds, sizeof figures.seconds) == sizeof figures.seconds;
    close(channel[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    figures.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    figures.ok = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return figures;
}

// Runs a whole command; its wall time and peak memory. Any exit status above
// `highestSuccess` counts as a failure.
Figures MeasureCommand(const std::vector<std::string>& command, int highestSuccess = 0)
{
    return Measure([&command, highestSuccess] {
        std::vector<char*> argv;
        for (const std::string& word : command) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(grandchild, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) > highestSuccess) {
            _exit(1);
        }
    });
}

void WriteBytes(const std::string& path, uint64_t bytes, bool random)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    std::vector<uint8_t> block(1 << 20, 0);
    std::mt19937_64 generator(42);
    for (uint64_t done = 0; done < bytes; done += block.size()) {
        if (random) {
            for (size_t i = 0; i < block.size(); i += 8) {
                const uint64_t value = generator();
                std::memcpy(block.data() + i, &value, 8);
            }
        }
        std::fwrite(block.data(), 1, std::min<uint64_t>(block.size(), bytes - done), file);
    }
    std::fclose(file);
}

bool CommandExists(const std::string& command)
{
    return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

void PrintRow(const std::string& name, uint64_t bytes, const Figures& figures, double floorRate)
{
    if (!figures.ok) {
        std::printf("%-34s %10s\n", name.c_str(), "failed");
        return;
    }
    const double rate = static_cast<double>(bytes) / 1e6 / figures.seconds;
    std::printf("%-34s %10.1f %9.2f %12.1f %10.2f\n", name.c_str(), rate, floorRate > 0 ? rate / floorRate : 1.0,
                figures.peakMiB, figures.seconds);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    uint64_t mib = 512;
    tessel::bench::LargeDocumentSpec document{8000, 6000, 16, 3, true};
    std::string workdir = std::filesystem::temp_directory_path() / "tessel-bench";
    bool peers = true;
    std::string tessel = std::filesystem::path(argv[0]).parent_path() / "tessel";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--mib" && i + 1 < argc) {
            mib = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--width" && i + 1 < argc) {
            document.width = static_cast<uint32_t>(std::atoi(argv[++i]));
        } else if (arg == "--height" && i + 1 < argc) {
            document.height = static_cast<uint32_t>(std::atoi(argv[++i]));
        } else if (arg == "--workdir" && i + 1 < argc) {
            workdir = argv[++i];
        } else if (arg == "--skip-peers") {
            peers = false;
        } else {
            std::fprintf(stderr, "usage: %s [--mib N] [--width W] [--height H] [--workdir DIR] [--skip-peers]\n",
                         argv[0]);
            return 2;
        }
    }
    std::filesystem::create_directories(workdir);
    const uint64_t bytes = mib << 20;
    const std::string randomFile = workdir + "/random.bin";
    const std::string zeroFile = workdir + "/zeros.bin";
    const std::string documentFile = workdir + "/document.psd";
    const std::string damagedFile = workdir + "/damaged.psd";
    const std::string doubleFile = workdir + "/document-x2.psd";
    const std::string out = workdir + "/out";

    std::fprintf(stderr, "preparing %llu MiB inputs and documents in %s ...\n",
                 static_cast<unsigned long long>(mib), workdir.c_str());
    WriteBytes(randomFile, bytes, true);
    WriteBytes(zeroFile, bytes, false);
    const uint64_t documentBytes = tessel::bench::WriteLargeDocument(documentFile, document);
    std::filesystem::copy_file(documentFile, damagedFile, std::filesystem::copy_options::overwrite_existing);
    tessel::bench::DamageFile(damagedFile, 4096, 10);
    const uint64_t damagedBytes = std::filesystem::file_size(damagedFile);
    tessel::bench::LargeDocumentSpec twice = document;
    twice.height *= 2;
    const uint64_t doubleBytes = tessel::bench::WriteLargeDocument(doubleFile, twice);

    // The floor as a shared library, like the engine; "x floor" is against it.
    using FloorFunction = void (*)(RepairCallback, uint64_t);
    void* floorLibrary = dlopen(TESSEL_FLOOR_LIBRARY, RTLD_NOW);
    const auto sharedFloor =
        floorLibrary != nullptr ? reinterpret_cast<FloorFunction>(dlsym(floorLibrary, "FloorLoop")) : nullptr;
    if (sharedFloor == nullptr) {
        std::fprintf(stderr, "cannot load %s\n", TESSEL_FLOOR_LIBRARY);
        return 1;
    }
    std::printf("%-34s %10s %9s %12s %10s\n", "workload", "MB/s", "x floor", "peak MiB", "seconds");
    const Figures floor = Measure([&] { sharedFloor(&NoOpCallback, bytes); });
    const double floorRate = static_cast<double>(bytes) / 1e6 / floor.seconds;
    PrintRow("floor (in a shared library)", bytes, floor, 0);
    PrintRow("floor (in the executable)", bytes, Measure([&] { FloorLoop(&NoOpCallback, bytes); }), floorRate);
    PrintRow("random", bytes, Measure([&] { RepairFile(randomFile, out); }), floorRate);
    PrintRow("zeros", bytes, Measure([&] { RepairFile(zeroFile, out); }), floorRate);
    // Extended recovery adds probes; bytes that are no document must not slow down.
    constexpr uint32_t kExtended = TESSEL_FLAG_EXTENDED_RECOVERY;
    PrintRow("random, extended recovery", bytes, Measure([&] { RepairFile(randomFile, out, kExtended); }), floorRate);
    PrintRow("zeros, extended recovery", bytes, Measure([&] { RepairFile(zeroFile, out, kExtended); }), floorRate);
    PrintRow("document " + std::to_string(document.width) + "x" + std::to_string(document.height), documentBytes,
             Measure([&] { RepairFile(documentFile, out); }), floorRate);
    PrintRow("document x2", doubleBytes, Measure([&] { RepairFile(doubleFile, out); }), floorRate);
    PrintRow("damaged (4 KiB zeroed, 10% cut)", damagedBytes, Measure([&] { RepairFile(damagedFile, out); }),
             floorRate);
    std::filesystem::remove_all(out);
    PrintRow("command line (tessel --quiet)", documentBytes,
             MeasureCommand({tessel, "repair", "--quiet", documentFile, "-o", out}, 1), floorRate);

    if (peers) {
        const std::string peerOut = workdir + "/peer";
        std::filesystem::create_directories(peerOut);
        if (std::system("/usr/bin/python3 -c 'import psd_tools' 2>/dev/null") == 0) {
            const std::string script =
                "import sys\nfrom psd_tools import PSDImage\np = PSDImage.open(sys.argv[1])\n"
                "for layer in p.descendants():\n    layer.numpy()\np.numpy()\n";
            PrintRow("peer: psd-tools (layers + merged)", documentBytes,
                     MeasureCommand({"/usr/bin/python3", "-c", script, documentFile}), floorRate);
        } else {
            std::printf("peer: psd-tools not installed, skipped\n");
        }
        if (CommandExists("convert")) {
            // Debian's ImageMagick policy caps memory at 256 MiB and disk at
            // 1 GiB, which a large document exceeds; it runs with room to work.
            const std::string policyFolder = workdir + "/magick";
            std::filesystem::create_directories(policyFolder);
            FILE* policy = std::fopen((policyFolder + "/policy.xml").c_str(), "w");
            std::fputs("<policymap>\n"
                       "  <policy domain=\"resource\" name=\"memory\" value=\"8GiB\"/>\n"
                       "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
                       "  <policy domain=\"resource\" name=\"area\" value=\"4GP\"/>\n"
                       "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
                       "</policymap>\n",
                       policy);
            std::fclose(policy);
            PrintRow("peer: ImageMagick (every layer)", documentBytes,
                     MeasureCommand({"env", "MAGICK_CONFIGURE_PATH=" + policyFolder, "convert", documentFile,
                                     peerOut + "/layer-%d.tif"}),
                     floorRate);
        } else {
            std::printf("peer: ImageMagick not installed, skipped\n");
        }
    }
    std::filesystem::remove_all(workdir);
    return 0;
}
