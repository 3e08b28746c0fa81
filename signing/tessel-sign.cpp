// tessel-sign: the maintainer's tool for signed updates.
//   tessel-sign keygen SECRET_KEY_FILE     makes a key pair, writes the secret key
//                                          (mode 0600, never replacing a file) and
//                                          prints the public key
//   tessel-sign sign SECRET_KEY_FILE FILE  prints FILE's signature
//   tessel-sign verify PUBLIC_KEY FILE SIGNATURE
//                                          exits 0 when the signature is valid
#include "tessel/FileSignature.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: tessel-sign keygen SECRET_KEY_FILE\n"
                 "       tessel-sign sign SECRET_KEY_FILE FILE\n"
                 "       tessel-sign verify PUBLIC_KEY FILE SIGNATURE\n");
    // Exit code 2 marks wrong usage, apart from 1 for a command that failed.
    return 2;
}

bool WriteSecretKey(const char* path, const std::string& key)
{
    // O_EXCL makes creation fail when the file exists, so an existing key is never overwritten;
    // 0600 leaves it readable by the owner only.
    const int descriptor = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        std::fprintf(stderr, "tessel-sign: cannot create %s: %s\n", path, std::strerror(errno));
        return false;
    }
    const std::string line = key + "\n";
    // A short write counts as a failure just as an error does.
    const bool written = ::write(descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const bool closed = ::close(descriptor) == 0;
    // A half-written key file is removed so no broken key is left behind.
    if (!written || !closed) {
        std::fprintf(stderr, "tessel-sign: cannot write %s\n", path);
        ::unlink(path);
        return false;
    }
    return true;
}

std::string ReadFirstLine(const char* path)
{
    std::ifstream file(path);
    std::string line;
    // Only the first line, without its newline, is the key; a missing file gives an empty string,
    // which SignFile rejects as not a key.
    std::getline(file, line);
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    // Without arguments the command is empty and falls through to Usage.
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "keygen" && argc == 3) {
            const tessel::SigningKeyPair pair = tessel::GenerateSigningKeyPair();
            if (!WriteSecretKey(argv[2], pair.secretKey)) {
                return 1;
            }
            // The public key is printed only after the secret key file is written.
            std::printf("%s\n", pair.publicKey.c_str());
            return 0;
        }
        if (command == "sign" && argc == 4) {
            std::string error;
            const std::optional<std::string> signature = tessel::SignFile(argv[3], ReadFirstLine(argv[2]), error);
            if (!signature) {
                std::fprintf(stderr, "tessel-sign: %s\n", error.c_str());
                return 1;
            }
            std::printf("%s\n", signature->c_str());
            return 0;
        }
        if (command == "verify" && argc == 5) {
            // The arguments come as PUBLIC_KEY FILE SIGNATURE, but the function takes path,
            // signature, key.
            const bool valid = tessel::VerifyFileSignature(argv[3], argv[4], argv[2]);
            std::printf("%s\n", valid ? "valid" : "INVALID");
            return valid ? 0 : 1;
        }
    } catch (const std::exception& failure) {
        // GenerateSigningKeyPair and SignFile throw when libsodium cannot start; that ends with
        // exit code 1.
        std::fprintf(stderr, "tessel-sign: %s\n", failure.what());
        return 1;
    }
    return Usage();
}
