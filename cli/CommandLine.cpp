/*
 * Turns the words of `tessel repair` into a RepairCommand, a help or version request, or a usage
 * error carrying its message. ParseCommandLine checks the command word, then runs getopt_long over
 * the words after it, checking each numeric option through ParseField, which rests on ParseNumber,
 * and collects the remaining words as sources. The first bad option ends the parse with its error,
 * while a repeated valid option overwrites the earlier value. UsageText and DefaultOutputFolder
 * stand alone: nothing else here calls them.
 */
#include "CommandLine.h"

#include "LanguageTable.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <getopt.h>
#include <initializer_list>

namespace tessel::cli {
namespace {

// Long-only option codes start at 1000, so none can equal a short option letter or the ':' and '?'
// that getopt_long returns for errors.
enum OptionKey : int {
    kChannels = 1000,
    kRows,
    kColumns,
    kDepth,
    kMode,
    kLang,
    kVersion,
    kStrict,
};

// Accepts only a whole decimal number that fits in uint32_t. from_chars rejects a sign, leading
// spaces and overflow, and the end check rejects trailing text, so "12" passes while "12x", "-1",
// " 5", "4294967296" and "" all give nullopt.
std::optional<uint32_t> ParseNumber(const char* text)
{
    uint32_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [next, error] = std::from_chars(text, end, value);
    if (error != std::errc() || next != end || text == end) {
        return std::nullopt;
    }
    return value;
}

// A number in [minimum, maximum], or one of `allowed` when that is given.
std::optional<uint32_t> ParseField(const char* text, uint32_t minimum, uint32_t maximum,
                                   std::initializer_list<uint32_t> allowed = {})
{
    const std::optional<uint32_t> value = ParseNumber(text);
    if (!value) {
        return std::nullopt;
    }
    // With a list, the range is ignored, which is why callers pass 0, 0. For example, depth "16"
    // is in {1, 8, 16, 32} and passes, while "12" fails.
    if (allowed.size() != 0) {
        return std::find(allowed.begin(), allowed.end(), *value) != allowed.end() ? value : std::nullopt;
    }
    // Both bounds are inclusive: for channels, "24" passes and "25" fails.
    return *value >= minimum && *value <= maximum ? value : std::nullopt;
}

}  // namespace

std::string UsageText()
{
    return "Usage: tessel repair [options] SOURCE...\n"
           "Scans each damaged PSD file for document headers and layer sections and writes\n"
           "every layer and merged image it recovers as a PSD file of its own.\n"
           "\n"
           "Options:\n"
           "  -o, --output DIR   output folder for every SOURCE (created if missing); default,\n"
           "                     per source: the source path without its extension followed\n"
           "                     by \"_recovered/\"\n"
           "  --channels N       image properties assumed until a document header is found:\n"
           "  --rows N             channels 1-24 (default 3), rows and columns 1-300000\n"
           "  --columns N          (default 600 x 800), depth 1, 8, 16 or 32 (default 8),\n"
           "  --depth N            mode 0 Bitmap, 1 Grayscale, 2 Indexed, 3 RGB (default),\n"
           "  --mode N             4 CMYK, 7 Multichannel, 8 Duotone, 9 Lab\n"
           "  --lang ID          language of the messages: a LANGID (1049), a three-letter\n"
           "                     code (RUS) or a locale (ru_RU); default: the environment's\n"
           "  --strict           the classic recovery only: no ZIP-compressed channels, no\n"
           "                     16- or 32-bit layer blocks, no image properties recovered\n"
           "                     from the data, empty layers written, merged images named\n"
           "                     after the source's extension\n"
           "  -q, --quiet        no progress bar and no log lines, only errors\n"
           "  -h, --help         this text\n"
           "      --version      the version\n"
           "\n"
           "Standard output lists the full path of every file written, one per line.\n"
           "Exit status: 0 when every source yielded a file, 1 when some yielded none,\n"
           "2 for a usage error, 130 when interrupted.\n";
}

std::string DefaultOutputFolder(const std::string& source)
{
    // The last '.' or '/' decides. "/in/a.psd" ends on the dot and gives "/in/a_recovered/".
    // "/in/x.d/file" ends on a slash, so it keeps the whole path and gives
    // "/in/x.d/file_recovered/".
    const size_t cut = source.find_last_of("./");
    const bool hasExtension = cut != std::string::npos && source[cut] == '.';
    return (hasExtension ? source.substr(0, cut) : source) + "_recovered/";
}

ParsedCommandLine ParseCommandLine(int argc, char** argv, uint16_t environmentLangId)
{
    // argv[1] is the command word. Help and version are answered before the word is compared with
    // "repair", so `tessel --version` works on its own.
    if (argc < 2) {
        return UsageError{"no command given"};
    }
    const std::string command = argv[1];
    if (command == "-h" || command == "--help" || command == "help") {
        return InfoRequest::Help;
    }
    if (command == "--version") {
        return InfoRequest::Version;
    }
    if (command != "repair") {
        return UsageError{"unknown command '" + command + "'"};
    }

    // Each long option maps to a short letter or an OptionKey, and the all-null entry ends the
    // table as getopt_long requires.
    static const option kOptions[] = {
        {"output", required_argument, nullptr, 'o'},   {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},           {"version", no_argument, nullptr, kVersion},
        {"channels", required_argument, nullptr, kChannels}, {"rows", required_argument, nullptr, kRows},
        {"columns", required_argument, nullptr, kColumns},   {"depth", required_argument, nullptr, kDepth},
        {"mode", required_argument, nullptr, kMode},   {"lang", required_argument, nullptr, kLang},
        {"strict", no_argument, nullptr, kStrict},
        {nullptr, 0, nullptr, 0},
    };
    RepairCommand repair;
    // A valid --lang overwrites this default taken from the environment.
    repair.langId = environmentLangId;
    // getopt_long keeps its state in globals; start it afresh for every parse.
    optind = 0;
    // With opterr at 0, getopt_long prints nothing itself; every problem comes back here as a
    // UsageError instead.
    opterr = 0;
    // Parsing starts at "repair", which stands where getopt_long expects the program name, so it
    // is never read as an option or a source.
    const int subArgc = argc - 1;
    char** subArgv = argv + 1;
    int key = 0;
    // The leading ':' in the short options makes a missing value come back as ':' rather than '?',
    // so the two errors get different messages.
    while ((key = getopt_long(subArgc, subArgv, ":o:qh", kOptions, nullptr)) != -1) {
        const char* value = optarg;
        auto invalid = [&](const char* name, const char* range) {
            return UsageError{std::string("invalid value '") + value + "' for --" + name + " (" + range + ")"};
        };
        switch (key) {
        case 'o':
            // getopt_long always supplies a value for a required argument, but that value can be
            // the empty word, as in -o "".
            if (*value == '\0') {
                return UsageError{"the output folder is empty"};
            }
            repair.outputFolder = value;
            break;
        case 'q':
            repair.quiet = true;
            break;
        case 'h':
            return InfoRequest::Help;
        case kStrict:
            repair.strict = true;
            break;
        case kVersion:
            return InfoRequest::Version;
        case kChannels:
            if (const auto n = ParseField(value, 1, 24)) {
                repair.properties.channels = static_cast<uint16_t>(*n);
            } else {
                return invalid("channels", "1 to 24");
            }
            break;
        case kRows:
        case kColumns:
            // Rows and columns share one range check, and the key picks which field receives the
            // number.
            if (const auto n = ParseField(value, 1, 300000)) {
                (key == kRows ? repair.properties.rows : repair.properties.columns) = *n;
            } else {
                return invalid(key == kRows ? "rows" : "columns", "1 to 300000");
            }
            break;
        case kDepth:
            if (const auto n = ParseField(value, 0, 0, {1, 8, 16, 32})) {
                repair.properties.depth = static_cast<uint16_t>(*n);
            } else {
                return invalid("depth", "1, 8, 16 or 32");
            }
            break;
        case kMode:
            if (const auto n = ParseField(value, 0, 0, {0, 1, 2, 3, 4, 7, 8, 9})) {
                repair.properties.mode = static_cast<uint16_t>(*n);
            } else {
                return invalid("mode", "0, 1, 2, 3, 4, 7, 8 or 9");
            }
            break;
        case kLang:
            // Any nullopt from LanguageFromUserText is reported with the three accepted forms of a
            // language.
            if (const auto langId = LanguageFromUserText(value)) {
                repair.langId = *langId;
            } else {
                return invalid("lang", "a known LANGID, three-letter code or locale");
            }
            break;
        case ':':
            // optind has already moved past the offending word, so subArgv[optind - 1] names it in
            // the message.
            return UsageError{std::string("option '") + subArgv[optind - 1] + "' needs a value"};
        default:
            return UsageError{std::string("unknown option '") + subArgv[optind - 1] + "'"};
        }
    }
    // getopt_long moves non-option words behind the options, so from optind on only sources
    // remain, wherever they stood among the options; a "--" also ends option parsing.
    for (int i = optind; i < subArgc; ++i) {
        repair.sources.emplace_back(subArgv[i]);
    }
    // At least one source is required, even when every option was valid.
    if (repair.sources.empty()) {
        return UsageError{"no SOURCE given"};
    }
    return repair;
}

}  // namespace tessel::cli
