// What an update check needs to know: where to look, whose signature to
// trust, which version runs, and how long a silent transfer may stall.
#pragma once

#include <QString>
#include <cstdint>

struct TUpdateConfig {
    QString server;          // "https://host[:port]"; the information is at UpdateInfoUrl(server)
    QString publicKey;       // base64 Ed25519 public key that signs the installers
    std::uint64_t ownVersion = 0;
    int stallTimeoutMs = 30000;
};
