#include "store/passwords.h"

#include "platform/codec.h"

#include <sodium.h>

namespace vt {

namespace {

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Stored instead of a hash that could not be made; verification always rejects it.
const QByteArray kUnusableHash = QByteArrayLiteral("!");

// The GB18030 bytes of a password, wiped when they go out of scope.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text) : bytes_(toGbk(text)) {}
    ~SecretBytes() { sodium_memzero(bytes_.data(), size_t(bytes_.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return bytes_.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(bytes_.size()); }

private:
    QByteArray bytes_;
};

} // namespace

QByteArray hashPassword(const QString& password) {
    if (password.isEmpty())
        return {};
    if (!sodiumReady())
        return kUnusableHash;
    const SecretBytes secret(password);
    char hash[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(hash, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return kUnusableHash;
    return QByteArray(hash);
}

bool passwordMatches(const QByteArray& stored, const QString& typed) {
    if (stored.isEmpty())
        return typed.isEmpty();
    if (typed.isEmpty() || !sodiumReady())
        return false;
    // crypto_pwhash_str_verify reads a NUL-terminated string of bounded length.
    if (stored.size() >= qsizetype(crypto_pwhash_STRBYTES) || stored.contains('\0'))
        return false;
    const SecretBytes secret(typed);
    return crypto_pwhash_str_verify(stored.constData(), secret.data(), secret.size()) == 0;
}

} // namespace vt
