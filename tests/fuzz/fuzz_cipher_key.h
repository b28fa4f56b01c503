#pragma once

#include <QtGlobal>
#include <cstring>
#include <sodium.h>

// The key the cipher target and its seeds use: a keyed hash of the salt and the costs in place of
// Argon2id, whose cost (up to what a header may ask) would leave the fuzzer a few inputs a second.
namespace vt::fuzz {

inline bool cheapCipherKey(const unsigned char* salt, quint64 opsLimit, quint64 memLimit,
                           unsigned char* key) {
    if (sodium_init() < 0)
        return false;
    unsigned char input[32] = {};
    std::memcpy(input, salt, 16);
    std::memcpy(input + 16, &opsLimit, 8);
    std::memcpy(input + 24, &memLimit, 8);
    static const unsigned char secret[crypto_generichash_KEYBYTES] = "veltrane fuzz key";
    return crypto_generichash(key, 32, input, sizeof input, secret, sizeof secret) == 0;
}

} // namespace vt::fuzz
