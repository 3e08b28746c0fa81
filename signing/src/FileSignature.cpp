/*
 * Signs and verifies whole files with libsodium's Ed25519 detached signatures. Keys and signatures
 * enter and leave as standard base64, and FromBase64 accepts only text of exactly the expected
 * decoded length. File bytes are read through MappedFile. Each entry point starts libsodium first;
 * signing and key generation throw when it cannot start, while verification returns false.
 */
#include "tessel/FileSignature.h"

#include <sodium.h>

#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tessel {
namespace {

void StartSodium()
{
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium cannot start");
    }
}

std::string ToBase64(const unsigned char* bytes, size_t size)
{
    // The encoded length includes the terminating nul, which the resize below drops.
    std::string text(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.find('\0'));
    return text;
}

// The decoded bytes when `text` is base64 of exactly `size` bytes.
std::optional<std::vector<unsigned char>> FromBase64(const std::string& text, size_t size)
{
    // One spare byte lets over-long input be caught: it either overflows the buffer and fails, or
    // decodes to size + 1 bytes and is rejected by the length check.
    std::vector<unsigned char> bytes(size + 1);
    size_t length = 0;
    // Spaces, tabs and line breaks in the text are skipped, so a key read with a trailing newline
    // still decodes.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \t\r\n", &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != size) {
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
}

// The file's bytes mapped read-only, so that a large file is never copied into memory.
class MappedFile {
public:
    explicit MappedFile(const std::string& path)
    {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            return;
        }
        struct stat status {};
        // Only regular files are read; a directory, pipe or device leaves the object invalid.
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
            FSize = static_cast<size_t>(status.st_size);
            // An empty file is valid without a mapping, because mmap of length zero fails.
            if (FSize == 0) {
                FValid = true;
            } else if (void* data = ::mmap(nullptr, FSize, PROT_READ, MAP_PRIVATE, descriptor, 0); data != MAP_FAILED) {
                FData = data;
                FValid = true;
            }
        }
        ::close(descriptor);
    }
    ~MappedFile()
    {
        if (FData != nullptr) {
            ::munmap(FData, FSize);
        }
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool IsValid() const { return FValid; }
    const unsigned char* Data() const
    {
        static const unsigned char empty = 0;
        // An empty file still yields a non-null pointer for libsodium to read zero bytes from.
        return FData != nullptr ? static_cast<const unsigned char*>(FData) : &empty;
    }
    size_t Size() const { return FSize; }

private:
    void* FData = nullptr;
    size_t FSize = 0;
    bool FValid = false;
};

}  // namespace

SigningKeyPair GenerateSigningKeyPair()
{
    StartSodium();
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    SigningKeyPair pair{ToBase64(publicKey, sizeof publicKey), ToBase64(secretKey, sizeof secretKey)};
    // The raw secret key is wiped from the stack once encoded.
    sodium_memzero(secretKey, sizeof secretKey);
    return pair;
}

std::optional<std::string> SignFile(const std::string& path, const std::string& secretKey, std::string& error)
{
    StartSodium();
    std::optional<std::vector<unsigned char>> key = FromBase64(secretKey, crypto_sign_SECRETKEYBYTES);
    if (!key) {
        error = "the secret key is not base64 of " + std::to_string(crypto_sign_SECRETKEYBYTES) + " bytes";
        return std::nullopt;
    }
    const MappedFile file(path);
    if (!file.IsValid()) {
        error = "cannot read " + path;
        // The decoded secret key is wiped on this failure path as well as after signing.
        sodium_memzero(key->data(), key->size());
        return std::nullopt;
    }
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, file.Data(), file.Size(), key->data());
    sodium_memzero(key->data(), key->size());
    return ToBase64(signature, sizeof signature);
}

bool VerifyFileSignature(const std::string& path, const std::string& signature, const std::string& publicKey)
{
    // Unlike signing, a libsodium start failure returns false instead of throwing.
    if (sodium_init() < 0) {
        return false;
    }
    const auto key = FromBase64(publicKey, crypto_sign_PUBLICKEYBYTES);
    const auto signatureBytes = FromBase64(signature, crypto_sign_BYTES);
    if (!key || !signatureBytes) {
        return false;
    }
    const MappedFile file(path);
    return file.IsValid() &&
           crypto_sign_verify_detached(signatureBytes->data(), file.Data(), file.Size(), key->data()) == 0;
}

}  // namespace tessel
