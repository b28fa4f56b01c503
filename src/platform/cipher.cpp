/*
 * Enciphers and deciphers byte blocks and whole files with libsodium's secretstream. The file
 * functions read the whole file, pass it through the byte functions in memory and write the result
 * back with writeFileAtomic. The magic decides what happens: enciphering a block that has it
 * returns the block unchanged, and deciphering one without it passes it through. A block carries
 * its own salt, costs and stream header, so deciphering needs only the block and the password or
 * key source.
 */
#include "platform/cipher.h"

#include "platform/files.h"

#include <QFile>
#include <array>
#include <cerrno>
#include <cstring>
#include <sodium.h>

namespace vt {

namespace {

// Layout of an enciphered block:
//   magic "VLTCIPH1" | version (1 byte) | opslimit (8 bytes, little endian)
//   | memlimit (8 bytes, little endian) | salt (16 bytes) | secretstream header (24 bytes)
//   | chunks of at most 64 KiB plain text, each followed by its 17-byte tag; the last one is
//     marked final.
// The prefix up to the salt is bound to every chunk as additional data.
constexpr char kMagic[] = "VLTCIPH1";
// kMagic is nine bytes long with its terminating zero, so the size is stated apart and the zero is
// neither written nor compared.
constexpr qsizetype kMagicSize = 8;
constexpr unsigned char kVersion = 1;
constexpr qsizetype kChunk = 64 * 1024;
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 8u * 1024 * 1024;
// Limits a stored header may ask for, four and eight times what is written; anything beyond is
// treated as damage, so that a changed header cannot make one decipher take seconds and hundreds
// of megabytes before its tag is found wrong.
constexpr unsigned long long kMaxOpsLimit = 4 * kOpsLimit;
constexpr size_t kMaxMemLimit = 8 * kMemLimit;

constexpr qsizetype kSaltSize = crypto_pwhash_SALTBYTES;
constexpr qsizetype kStreamHeaderSize = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr qsizetype kTagSize = crypto_secretstream_xchacha20poly1305_ABYTES;
// The offsets used below follow from this sum: version at 8, opslimit at 9, memlimit at 17, salt
// at 25. The prefix ends at 41, and with the 24-byte stream header the first chunk starts at 65.
constexpr qsizetype kPrefixSize = kMagicSize + 1 + 8 + 8 + kSaltSize;
constexpr qsizetype kHeaderSize = kPrefixSize + kStreamHeaderSize;

// Another salt size would shift the stream header and the chunks, and stored blocks could no
// longer be read, so the build stops instead.
static_assert(kSaltSize == 16);

using Key = std::array<unsigned char, crypto_secretstream_xchacha20poly1305_KEYBYTES>;

bool sodiumReady() {
    // The static runs sodium_init once, on first use; it returns 1 when the library was already
    // initialised, so only a negative value is a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool hasMagic(const QByteArray& bytes) {
    return bytes.size() >= kMagicSize && std::memcmp(bytes.constData(), kMagic, kMagicSize) == 0;
}

void putLittleEndian(unsigned char* out, quint64 value) {
    // The lowest byte goes first whatever the machine's byte order: 0x0102 is stored as 02 01 and
    // six zero bytes.
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

quint64 getLittleEndian(const unsigned char* in) {
    quint64 value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | in[i];
    return value;
}

bool deriveKey(const QString& password, const unsigned char* salt, unsigned long long opsLimit,
               size_t memLimit, Key* key) {
    QByteArray secret = password.toUtf8();
    const bool ok = crypto_pwhash(key->data(), key->size(), secret.constData(),
                                  static_cast<unsigned long long>(secret.size()), salt, opsLimit,
                                  memLimit, crypto_pwhash_ALG_ARGON2ID13) == 0;
    // Wipes the UTF-8 copy made here; the caller's QString is not touched.
    sodium_memzero(secret.data(), size_t(secret.size()));
    return ok;
}

// The key source of a password: Argon2id.
CipherKeySource passwordKeys(const QString& password) {
    // The lambda refers to the password instead of copying it, so a key source must not outlive
    // the string it was made from. The callers below use it within a single expression.
    return [&password](const unsigned char* salt, quint64 opsLimit, quint64 memLimit,
                       unsigned char* key) {
        Key derived;
        const bool ok = deriveKey(password, salt, opsLimit, size_t(memLimit), &derived);
        std::memcpy(key, derived.data(), derived.size());
        sodium_memzero(derived.data(), derived.size());
        return ok;
    };
}

const unsigned char* bytesOf(const QByteArray& array) {
    return reinterpret_cast<const unsigned char*>(array.constData());
}

unsigned char* bytesOf(QByteArray& array) {
    return reinterpret_cast<unsigned char*>(array.data());
}

} // namespace

bool isEnciphered(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return hasMagic(file.read(kMagicSize));
}

QByteArray encipherBytes(const QByteArray& plain, const QString& password) {
    return encipherBytesWith(plain, passwordKeys(password));
}

bool decipherBytes(const QByteArray& enciphered, const QString& password, QByteArray* plain) {
    return decipherBytesWith(enciphered, passwordKeys(password), plain);
}

QByteArray encipherBytesWith(const QByteArray& plain, const CipherKeySource& keySource) {
    if (hasMagic(plain))
        return plain; // never enciphered twice
    // An empty result signals failure. It cannot be confused with success, because even an empty
    // plain text gives 82 bytes: the 65-byte header and one tag.
    if (!sodiumReady())
        return {};

    // Rounds up, and gives empty input one chunk so that there is still a final tag. For 65,537
    // bytes there are two chunks, of 65,536 and 1, and the block takes 65 + 65,537 + 34 = 65,636
    // bytes.
    const qsizetype chunks = plain.isEmpty() ? 1 : (plain.size() + kChunk - 1) / kChunk;
    QByteArray out(kHeaderSize + plain.size() + chunks * kTagSize, Qt::Uninitialized);
    unsigned char* o = bytesOf(out);
    std::memcpy(o, kMagic, kMagicSize);
    o[kMagicSize] = kVersion;
    putLittleEndian(o + kMagicSize + 1, kOpsLimit);
    putLittleEndian(o + kMagicSize + 9, kMemLimit);
    unsigned char* salt = o + kMagicSize + 17;
    // A fresh random salt gives each block its own key, even under the same password.
    randombytes_buf(salt, kSaltSize);

    Key key;
    if (!keySource(salt, kOpsLimit, kMemLimit, key.data())) {
        sodium_memzero(key.data(), key.size());
        return {};
    }
    crypto_secretstream_xchacha20poly1305_state state;
    // Writes the stream header directly behind the prefix. The state now holds what the chunks
    // need, so the key can be wiped at once.
    crypto_secretstream_xchacha20poly1305_init_push(&state, o + kPrefixSize, key.data());
    sodium_memzero(key.data(), key.size());

    const unsigned char* in = bytesOf(plain);
    qsizetype read = 0;
    qsizetype written = kHeaderSize;
    for (qsizetype i = 0; i < chunks; ++i) {
        const qsizetype length = std::min(kChunk, plain.size() - read);
        const unsigned char tag = i + 1 == chunks
                                      ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                      : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
        // The additional data is the start of the output itself, so magic, version, costs and salt
        // must be in place before the first push. If one of them changes later, the first pull
        // fails.
        crypto_secretstream_xchacha20poly1305_push(&state, o + written, nullptr, in + read,
                                                   static_cast<unsigned long long>(length), o,
                                                   kPrefixSize, tag);
        read += length;
        written += length + kTagSize;
    }
    sodium_memzero(&state, sizeof state);
    return out;
}

bool decipherBytesWith(const QByteArray& enciphered, const CipherKeySource& keySource,
                       QByteArray* plain) {
    if (plain == nullptr)
        return false;
    if (!hasMagic(enciphered)) {
        *plain = enciphered; // a plain block passes through
        return true;
    }
    // The shortest valid block is a header and the tag of one empty chunk.
    if (!sodiumReady() || enciphered.size() < kHeaderSize + kTagSize)
        return false;
    const unsigned char* in = bytesOf(enciphered);
    if (in[kMagicSize] != kVersion)
        return false;
    const quint64 opsLimit = getLittleEndian(in + kMagicSize + 1);
    const quint64 memLimit = getLittleEndian(in + kMagicSize + 9);
    // The costs come from the block and are not yet authenticated, so they are checked before the
    // key source spends time and memory on them. The upper bounds work out to 8 operations and 64
    // MiB.
    if (opsLimit < crypto_pwhash_OPSLIMIT_MIN || opsLimit > kMaxOpsLimit ||
        memLimit < crypto_pwhash_MEMLIMIT_MIN || memLimit > kMaxMemLimit)
        return false;

    Key key;
    if (!keySource(in + kMagicSize + 17, opsLimit, memLimit, key.data())) {
        sodium_memzero(key.data(), key.size());
        return false;
    }
    crypto_secretstream_xchacha20poly1305_state state;
    const bool started =
        crypto_secretstream_xchacha20poly1305_init_pull(&state, in + kPrefixSize, key.data()) == 0;
    sodium_memzero(key.data(), key.size());
    if (!started)
        return false;

    // This has room for the tags as well; truncate cuts the surplus once the true length is known.
    QByteArray out(enciphered.size() - kHeaderSize, Qt::Uninitialized);
    qsizetype read = kHeaderSize;
    qsizetype written = 0;
    bool final = false;
    while (!final && read < enciphered.size()) {
        // A full stored chunk is 65,536 + 17 = 65,553 bytes, and only the last may be shorter. A
        // remainder smaller than a tag cannot be a chunk.
        const qsizetype length = std::min(kChunk + kTagSize, enciphered.size() - read);
        if (length < kTagSize)
            break;
        unsigned long long produced = 0;
        unsigned char tag = 0;
        // The state advances with each chunk, so a chunk that is missing, repeated or out of order
        // fails here just like a changed one.
        if (crypto_secretstream_xchacha20poly1305_pull(
                &state, bytesOf(out) + written, &produced, &tag, in + read,
                static_cast<unsigned long long>(length), in, kPrefixSize) != 0)
            break;
        read += length;
        written += qsizetype(produced);
        final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    }
    sodium_memzero(&state, sizeof state);
    // Refused: damage, a wrong password, a missing end (truncated) or bytes after the end.
    if (!final || read != enciphered.size()) {
        // Earlier chunks may already have been deciphered, so their text is wiped. The caller's
        // *plain is assigned only after the whole block has passed.
        sodium_memzero(out.data(), size_t(out.size()));
        return false;
    }
    out.truncate(written);
    *plain = std::move(out);
    return true;
}

namespace {

FileCipherResult written(const QString& path, const QByteArray& bytes) {
    // errno is read straight after the failed write, before another call can overwrite it. A
    // used-up quota counts as a full disk.
    if (writeFileAtomic(path, bytes))
        return FileCipherResult::Done;
    return errno == ENOSPC || errno == EDQUOT ? FileCipherResult::DiskFull
                                              : FileCipherResult::WriteFailed;
}

} // namespace

FileCipherResult encipherFileInPlace(const QString& path, const QString& password) {
    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes)
        return FileCipherResult::Unreadable;
    if (hasMagic(*bytes))
        return FileCipherResult::Done;
    const QByteArray enciphered = encipherBytes(*bytes, password);
    // No block could be made, and the file has not been touched yet.
    if (enciphered.isEmpty())
        return FileCipherResult::WriteFailed;
    return written(path, enciphered);
}

bool encipherFile(const QString& path, const QString& password) {
    return encipherFileInPlace(path, password) == FileCipherResult::Done;
}

FileCipherResult decipherFileInPlace(const QString& path, const QString& password) {
    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes)
        return FileCipherResult::Unreadable;
    // decipherBytes would pass plain content through as well; returning here avoids rewriting the
    // file with the same bytes.
    if (!hasMagic(*bytes))
        return FileCipherResult::Done;
    QByteArray plain;
    if (!decipherBytes(*bytes, password, &plain))
        return FileCipherResult::Refused;
    return written(path, plain);
}

bool decipherFile(const QString& path, const QString& password) {
    return decipherFileInPlace(path, password) == FileCipherResult::Done;
}

} // namespace vt
