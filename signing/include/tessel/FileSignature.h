// Ed25519 detached signatures of whole files (libsodium), with keys and
// signatures written as standard base64. The update check verifies downloads
// with it; the maintainer tool tessel-sign makes keys and signatures.
#pragma once

#include <optional>
#include <string>

namespace tessel {

struct SigningKeyPair {
    std::string publicKey;  // base64 of the 32-byte public key
    std::string secretKey;  // base64 of the 64-byte secret key
};

// A new random key pair. Throws std::runtime_error when libsodium cannot start.
SigningKeyPair GenerateSigningKeyPair();

// The base64 signature of the file's bytes, or nothing with `error` set (a
// file that cannot be read, a secret key that is not one).
std::optional<std::string> SignFile(const std::string& path, const std::string& secretKey, std::string& error);

// Whether `signature` is a valid signature of the file's bytes under
// `publicKey`. Every malformed input (bad base64, wrong length, unreadable
// file) gives false.
bool VerifyFileSignature(const std::string& path, const std::string& signature, const std::string& publicKey);

}  // namespace tessel
