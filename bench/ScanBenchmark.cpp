// Prints the engine's speed and memory next to reference commands run on the
// same inputs in the same run:
//
//   tessel-bench [--mib N] [--width W] [--height H] [--runs N] [--workdir DIR]
//                [--skip-peers]
//
// Every row is the median of --runs runs (3 by default) with the fastest and
// the slowest; each run is a process of its own, so that its peak resident
// memory (getrusage) is its own. Outputs go to a tmpfs folder when there is
// one (/dev/shm), so that write-back to a disk does not blur the figures.
// The documents are 16-bit RGB with three layers, RLE; "x2" doubles their height.
// When tessel-desktop-bench was built beside it, its table comes last: the
// desktop program's repair of the random bytes against the command line's.
#include "BenchFiles.h"
#include "BenchTable.h"
#include "FloorLoop.h"
#include "LargeDocument.h"
#include "tessel/Tessel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace tessel::bench;

struct Figures {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

uint32_t NoOpCallback(uint32_t, uintptr_t, uintptr_t) { return 0; }

// In process, per-byte progress: without options (flags 0, the classic
// recovery), or with the options' defaults and `flags`.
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

// `before` runs ahead of every run, untimed (e.g. emptying the output folder).
Runs Repeat(int count, const std::function<Figures()>& run, const std::function<void()>& before = {})
{
    Runs runs;
    for (int i = 0; i < count; ++i) {
        if (before) {
            before();
        }
        const Figures figures = run();
        runs.Add(figures.seconds, figures.peakMiB, figures.ok);
    }
    return runs;
}

bool CommandExists(const std::string& command)
{
    return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

uint64_t FolderBytes(const std::string& folder)
{
    uint64_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        total += entry.file_size();
    }
    return total;
}

}  // namespace

int main(int argc, char** argv)
{
    uint64_t mib = 512;
    int count = 3;
    tessel::bench::LargeDocumentSpec document{8000, 6000, 16, 3, true};
    std::string workdir = std::filesystem::temp_directory_path() / "tessel-bench";
    bool peers = true;
    const std::string tessel = std::filesystem::path(argv[0]).parent_path() / "tessel";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--mib" && i + 1 < argc) {
            mib = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--width" && i + 1 < argc) {
            document.width = static_cast<uint32_t>(std::atoi(argv[++i]));
        } else if (arg == "--height" && i + 1 < argc) {
            document.height = static_cast<uint32_t>(std::atoi(argv[++i]));
        } else if (arg == "--runs" && i + 1 < argc) {
            count = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--workdir" && i + 1 < argc) {
            workdir = argv[++i];
        } else if (arg == "--skip-peers") {
            peers = false;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--mib N] [--width W] [--height H] [--runs N] [--workdir DIR] [--skip-peers]\n",
                         argv[0]);
            return 2;
        }
    }
    std::filesystem::create_directories(workdir);
    const uint64_t bytes = mib << 20;
    const std::string randomFile = workdir + "/random.bin";
    const std::string zeroFile = workdir + "/zeros.bin";
    const std::string signatureFile = workdir + "/signatures.bin";
    const std::string documentFile = workdir + "/document.psd";
    const std::string damagedFile = workdir + "/damaged.psd";
    const std::string doubleFile = workdir + "/document-x2.psd";
    const std::string outRoot = OutputRoot(workdir + "/out");
    const std::string out = outRoot + "/out";
    const std::string copy = outRoot + "/copy";

    std::fprintf(stderr, "preparing %llu MiB inputs and documents in %s ...\n",
                 static_cast<unsigned long long>(mib), workdir.c_str());
    WriteRandomFile(randomFile, bytes);
    WriteZeroFile(zeroFile, bytes);
    WriteRandomFile(signatureFile, bytes, Signatures::Every26Bytes);
    const uint64_t documentBytes = tessel::bench::WriteLargeDocument(documentFile, document);
    std::filesystem::copy_file(documentFile, damagedFile, std::filesystem::copy_options::overwrite_existing);
    tessel::bench::DamageFile(damagedFile, 4096, 10);
    const uint64_t damagedBytes = std::filesystem::file_size(damagedFile);
    tessel::bench::LargeDocumentSpec twice = document;
    twice.height *= 2;
    const uint64_t doubleBytes = tessel::bench::WriteLargeDocument(doubleFile, twice);
    // The inputs reach the disk before any timing: write-back of gigabytes
    // would otherwise take a core from the first rows.
    sync();

    std::printf("%d runs per row; outputs in %s\n", count, outRoot.c_str());
    const auto emptyOut = [&] {
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
    };
    const auto cli = [&](const std::string& source) {
        return [&, source] { return MeasureCommand({tessel, "repair", "-q", source, "-o", out}, 1); };
    };
    const auto dd = [&](const std::string& source) {
        return [source] { return MeasureCommand({"dd", "if=" + source, "of=/dev/null", "bs=1M"}); };
    };
    const std::string size = std::to_string(mib) + " MiB";

    PrintHeading("Scan, whole process (tessel repair -q: coarse progress), input in the page cache");
    const Runs ddRandom = Repeat(count, dd(randomFile));
    PrintRow("dd bs=1M, random " + size, bytes, ddRandom, "reference");
    const Runs random = Repeat(count, cli(randomFile), emptyOut);
    PrintRow("tessel, random " + size, bytes, random, Ratio(ddRandom.Median() / random.Median(), "x dd"));
    const Runs ddZeros = Repeat(count, dd(zeroFile));
    PrintRow("dd bs=1M, zeros " + size, bytes, ddZeros, "reference");
    const Runs zeros = Repeat(count, cli(zeroFile), emptyOut);
    PrintRow("tessel, zeros " + size, bytes, zeros, Ratio(ddZeros.Median() / zeros.Median(), "x dd"));
    const Runs signatures = Repeat(count, cli(signatureFile), emptyOut);
    PrintRow("tessel, \"8BPS\" every 26 bytes " + size, bytes, signatures,
             Ratio(signatures.Median() / random.Median(), "x time of random"));

    // The floor of per-byte progress as a shared library, like the engine.
    using FloorFunction = void (*)(RepairCallback, uint64_t);
    void* floorLibrary = dlopen(TESSEL_FLOOR_LIBRARY, RTLD_NOW);
    const auto sharedFloor =
        floorLibrary != nullptr ? reinterpret_cast<FloorFunction>(dlsym(floorLibrary, "FloorLoop")) : nullptr;
    if (sharedFloor == nullptr) {
        std::fprintf(stderr, "cannot load %s\n", TESSEL_FLOOR_LIBRARY);
        return 1;
    }
    PrintHeading("Per-byte progress (flags 0, in process): two callback calls and a percentage per byte");
    const Runs floor = Repeat(count, [&] { return Measure([&] { sharedFloor(&NoOpCallback, bytes); }); });
    PrintRow("floor (in a shared library)", bytes, floor, "reference");
    const auto inProcess = [&](const std::string& source, std::optional<uint32_t> flags = {}) {
        return [&, source, flags] { return Measure([&] { RepairFile(source, out, flags); }); };
    };
    const Runs perByteRandom = Repeat(count, inProcess(randomFile));
    PrintRow("per-byte, random " + size, bytes, perByteRandom, Ratio(floor.Median() / perByteRandom.Median(), "x floor"));
    const Runs perByteZeros = Repeat(count, inProcess(zeroFile));
    PrintRow("per-byte, zeros " + size, bytes, perByteZeros, Ratio(floor.Median() / perByteZeros.Median(), "x floor"));
    // Extended recovery adds probes; bytes that are no document must not slow down.
    const Runs extendedRandom = Repeat(count, inProcess(randomFile, TESSEL_FLAG_EXTENDED_RECOVERY));
    PrintRow("per-byte, random, extended recovery", bytes, extendedRandom,
             Ratio(floor.Median() / extendedRandom.Median(), "x floor"));
    const Runs extendedZeros = Repeat(count, inProcess(zeroFile, TESSEL_FLAG_EXTENDED_RECOVERY));
    PrintRow("per-byte, zeros, extended recovery", bytes, extendedZeros,
             Ratio(floor.Median() / extendedZeros.Median(), "x floor"));

    const std::string name = std::to_string(document.width) + "x" + std::to_string(document.height);
    PrintHeading(("Documents (16-bit RGB, 3 layers, RLE), whole process: tessel repair -q, " + name).c_str());
    const Runs intact = Repeat(count, cli(documentFile), emptyOut);
    const uint64_t written = FolderBytes(out);
    // cp writes the same bytes: the outputs of the last run.
    const Runs cp = Repeat(count, [&] { return MeasureCommand({"cp", "-r", out, copy}); },
                           [&] { std::filesystem::remove_all(copy); });
    std::filesystem::remove_all(copy);
    PrintRow("tessel, document " + name, documentBytes, intact, Ratio(intact.Median() / cp.Median(), "x time of cp"));
    PrintRow("cp of its " + std::to_string(written >> 20) + " MiB of outputs", written, cp, "reference");
    const Runs doubled = Repeat(count, cli(doubleFile), emptyOut);
    PrintRow("tessel, document x2", doubleBytes, doubled,
             Ratio(doubled.peakMiB / std::max(intact.peakMiB, 1.0), "x peak of x1"));
    const Runs damaged = Repeat(count, cli(damagedFile), emptyOut);
    PrintRow("tessel, damaged (4 KiB zeroed, 10% cut)", damagedBytes, damaged);
    std::filesystem::remove_all(out);

    if (peers) {
        const std::string peerOut = outRoot + "/peer";
        std::filesystem::create_directories(peerOut);
        if (std::system("/usr/bin/python3 -c 'import psd_tools' 2>/dev/null") == 0) {
            const std::string script =
                "import sys\nfrom psd_tools import PSDImage\np = PSDImage.open(sys.argv[1])\n"
                "for layer in p.descendants():\n    layer.numpy()\np.numpy()\n";
            const Runs runs =
                Repeat(count, [&] { return MeasureCommand({"/usr/bin/python3", "-c", script, documentFile}); });
            PrintRow("peer: psd-tools (layers + merged)", documentBytes, runs,
                     Ratio(runs.Median() / intact.Median(), "x time of tessel"));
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
            const Runs runs = Repeat(
                count,
                [&] {
                    return MeasureCommand({"env", "MAGICK_CONFIGURE_PATH=" + policyFolder, "convert", documentFile,
                                           peerOut + "/layer-%d.tif"});
                },
                [&] {
                    std::filesystem::remove_all(peerOut);
                    std::filesystem::create_directories(peerOut);
                });
            PrintRow("peer: ImageMagick (every layer)", documentBytes, runs,
                     Ratio(runs.Median() / intact.Median(), "x time of tessel"));
        } else {
            std::printf("peer: ImageMagick not installed, skipped\n");
        }
    }

    // The desktop program against the command line on the random bytes, when it was built.
    const std::filesystem::path desktopBench = std::filesystem::path(argv[0]).parent_path() / "tessel-desktop-bench";
    if (std::filesystem::exists(desktopBench)) {
        // It prints its rows itself; the paths are this program's own, without quotes in them.
        const std::string command =
            "'" + desktopBench.string() + "' --runs " + std::to_string(count) + " --input '" + randomFile + "'";
        std::fflush(stdout);
        if (std::system(command.c_str()) != 0) {
            std::printf("tessel-desktop-bench failed\n");
        }
    } else {
        std::printf("\ndesktop program: tessel-desktop-bench not built, skipped\n");
    }

    std::filesystem::remove_all(outRoot);
    std::filesystem::remove_all(workdir);
    return 0;
}
