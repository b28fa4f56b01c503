/*
 * Checks the at-rest cipher on byte blocks and on files: what is enciphered comes back exactly,
 * plain content passes through, and damaged or too costly input is refused without touching the
 * output or the file. The tests know the layout, a header followed by chunks that each carry a
 * tag, and use its offsets to damage chosen fields. One helper builds blocks directly with
 * libsodium, so that the reader is also tested against costs the writer does not use. The file
 * tests share a fixture whose temporary folder is new for each test.
 */
#include "platform/cipher.h"
#include "platform/files.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QRandomGenerator>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sodium.h>

namespace vt {
namespace {

const QString kPassword = QStringLiteral("5826");
// 65 bytes in all. The fields start at 0 (magic), 8 (version), 9 (passes), 17 (memory), 25 (salt)
// and 41 (stream header); the damage cases below rely on these offsets.
constexpr qsizetype kHeader = 8 + 1 + 8 + 8 + 16 + 24; // magic, version, limits, salt, stream
// What libsodium's secretstream adds to each chunk.
constexpr qsizetype kTag = 17;
// Plain bytes in a full chunk; the last chunk may be shorter.
constexpr qsizetype kChunk = 64 * 1024;

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// The marker makes a missing file differ from an empty one, which would otherwise compare equal to
// empty content.
QByteArray contentOf(const QString& path) {
    return readWholeFile(path).value_or("<missing>");
}

class CipherTest : public ::testing::Test {
protected:
    // The name is fixed, so each call replaces the previous file and the folder should hold
    // exactly one.
    QString put(const QByteArray& bytes) {
        const QString path = dir_.file(QStringLiteral("xdgj.kvr"));
        EXPECT_TRUE(writeFileAtomic(path, bytes));
        return path;
    }
    // More than one file after an operation would mean that a temporary file was left behind.
    int fileCount() const { return int(QDir(dir_.path()).entryList(QDir::Files).size()); }

    test::TempFolder dir_;
};

TEST_F(CipherTest, FilesOfEverySizeComeBackExactly) {
    // Zero, one, and the sizes on either side of a chunk border, where a wrong split or a missing
    // final chunk would show.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(100), kChunk - 1, kChunk,
                                 kChunk + 1, 3 * kChunk + 12345}) {
        SCOPED_TRACE(size);
        // Size 100 is a run of one letter, so that plain text left in the result could be
        // recognised by 20 equal bytes.
        const QByteArray original = size == 100 ? QByteArray(100, 'a') : randomBytes(size);
        const QString path = put(original);
        ASSERT_TRUE(encipherFile(path, kPassword));
        EXPECT_TRUE(isEnciphered(path));
        const QByteArray enciphered = contentOf(path);
        EXPECT_TRUE(enciphered.startsWith("VLTCIPH1"));
        if (size == 100) {
            EXPECT_FALSE(enciphered.contains(QByteArray(20, 'a')));
        }
        ASSERT_TRUE(decipherFile(path, kPassword));
        EXPECT_FALSE(isEnciphered(path));
        EXPECT_EQ(contentOf(path), original);
        EXPECT_EQ(fileCount(), 1);
    }
}

TEST_F(CipherTest, EncipheringTwiceNeedsOnlyOneDecipher) {
    const QByteArray original = randomBytes(kChunk + 7);
    const QString path = put(original);
    ASSERT_TRUE(encipherFile(path, kPassword));
    const QByteArray once = contentOf(path);
    // The block already begins with the magic, so it is left as it is; a second layer would need a
    // second decipher.
    ASSERT_TRUE(encipherFile(path, kPassword));
    EXPECT_EQ(contentOf(path), once);
    EXPECT_EQ(encipherBytes(once, kPassword), once);
    ASSERT_TRUE(decipherFile(path, kPassword));
    EXPECT_EQ(contentOf(path), original);
}

TEST_F(CipherTest, PlainFilePassesThroughDecipherUnchanged) {
    // The length 28 is given because the text contains a zero byte, at which the constructor would
    // otherwise stop.
    const QByteArray original("SQLite format 3\0 plain table", 28);
    const QString path = put(original);
    EXPECT_TRUE(decipherFile(path, kPassword));
    EXPECT_EQ(contentOf(path), original);
    QByteArray plain;
    EXPECT_TRUE(decipherBytes(original, kPassword, &plain));
    EXPECT_EQ(plain, original);
}

TEST_F(CipherTest, SameContentEnciphersDifferentlyEachTime) {
    const QByteArray original = randomBytes(1000);
    EXPECT_NE(encipherBytes(original, kPassword), encipherBytes(original, kPassword));
}

TEST_F(CipherTest, DamageTruncationAndWrongPasswordAreRefusedAndTheFileIsKept) {
    // Two full chunks and one of 500 bytes: 65 + 131572 + 3 * 17 = 131688 bytes enciphered.
    const QByteArray original = randomBytes(2 * kChunk + 500); // three chunks
    const QByteArray good = encipherBytes(original, kPassword);
    ASSERT_EQ(good.size(), kHeader + original.size() + 3 * kTag);
    // Gives a function that inverts the lowest bit of one byte. It works on its own copy, so the
    // good block stays intact for the next case.
    auto flip = [](qsizetype at) {
        return [at](QByteArray b) {
            b[at] = char(b[at] ^ 0x01);
            return b;
        };
    };
    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> damage;
        QString password;
    };
    const std::vector<Case> cases = {
        {"wrong password", [](QByteArray b) { return b; }, QStringLiteral("5827")},
        {"empty password", [](QByteArray b) { return b; }, QString()},
        {"version byte", flip(8), kPassword},
        {"opslimit", flip(9), kPassword},
        {"huge memlimit",
         [](QByteArray b) {
             // Byte 24 is the highest of the little-endian memory limit, so the header now asks
             // for about 9.2e18 bytes.
             b[9 + 8 + 7] = char(0x7f);
             return b;
         },
         kPassword},
        {"salt", flip(9 + 16 + 3), kPassword},
        {"stream header", flip(kHeader - 1), kPassword},
        {"first chunk", flip(kHeader + 10), kPassword},
        {"last tag", flip(good.size() - 1), kPassword},
        {"last byte cut",
         [](QByteArray b) {
             b.chop(1);
             return b;
         },
         kPassword},
        {"last chunk cut whole", [](QByteArray b) { return b.left(kHeader + 2 * (kChunk + kTag)); },
         kPassword},
        {"only the header", [](QByteArray b) { return b.left(kHeader); }, kPassword},
        {"trailing bytes", [](QByteArray b) { return b + QByteArray("x"); }, kPassword},
        {"chunks swapped",
         [](QByteArray b) {
             // Both pieces are full chunks of 65536 + 17 bytes, so size and header stay right and
             // each chunk is intact in itself; only their order is wrong.
             const QByteArray first = b.mid(kHeader, kChunk + kTag);
             const QByteArray second = b.mid(kHeader + kChunk + kTag, kChunk + kTag);
             b.replace(kHeader, kChunk + kTag, second);
             b.replace(kHeader + kChunk + kTag, kChunk + kTag, first);
             return b;
         },
         kPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray damaged = c.damage(good);
        QByteArray plain("untouched");
        EXPECT_FALSE(decipherBytes(damaged, c.password, &plain));
        // Chunks before the damaged one may decipher correctly, yet none of their plain bytes may
        // reach the caller.
        EXPECT_EQ(plain, "untouched");
        const QString path = put(damaged);
        EXPECT_FALSE(decipherFile(path, c.password));
        // A refused file must keep its bytes, since it may be the only copy.
        EXPECT_EQ(contentOf(path), damaged);
        EXPECT_EQ(fileCount(), 1);
    }
}

// A block in the enciphered layout with the given key-derivation costs, made with libsodium alone.
QByteArray encipheredWithCosts(const QByteArray& plain, quint64 ops, quint64 mem) {
    // Must come before the other libsodium calls; a result of 1 only means that it was already
    // initialised.
    EXPECT_GE(sodium_init(), 0);
    QByteArray out("VLTCIPH1\x01", 9);
    for (const quint64 value : {ops, mem})
        for (int i = 0; i < 8; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
    QByteArray salt(crypto_pwhash_SALTBYTES, Qt::Uninitialized);
    randombytes_buf(salt.data(), size_t(salt.size()));
    out.append(salt);
    unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    const QByteArray password = kPassword.toUtf8();
    EXPECT_EQ(crypto_pwhash(key, sizeof key, password.constData(), size_t(password.size()),
                            reinterpret_cast<const unsigned char*>(salt.constData()), ops,
                            size_t(mem), crypto_pwhash_ALG_ARGON2ID13),
              0);
    // Copied before the stream header is appended, so it holds the first 41 bytes: magic, version,
    // costs and salt. They go into the push as additional data, which ties them to the tag; a
    // reader that authenticates other bytes would refuse the block.
    const QByteArray prefix = out;
    QByteArray header(crypto_secretstream_xchacha20poly1305_HEADERBYTES, Qt::Uninitialized);
    crypto_secretstream_xchacha20poly1305_state state;
    crypto_secretstream_xchacha20poly1305_init_push(
        &state, reinterpret_cast<unsigned char*>(header.data()), key);
    out.append(header);
    // The whole text becomes a single chunk marked as final, so it must be no longer than kChunk.
    QByteArray chunk(plain.size() + kTag, Qt::Uninitialized);
    crypto_secretstream_xchacha20poly1305_push(
        &state, reinterpret_cast<unsigned char*>(chunk.data()), nullptr,
        reinterpret_cast<const unsigned char*>(plain.constData()), size_t(plain.size()),
        reinterpret_cast<const unsigned char*>(prefix.constData()), size_t(prefix.size()),
        crypto_secretstream_xchacha20poly1305_TAG_FINAL);
    return out + chunk;
}

TEST_F(CipherTest, HeadersAskingForCostlyKeyDerivationAreRefused) {
    // A header changed to ask for 16 passes over 256 MiB made one decipher take
    // seconds before the tag was found wrong. What this build writes is 2 passes over 8 MiB; a
    // header may ask for up to 4 times the passes and 8 times the memory.
    const QByteArray plain("ledger bytes");
    const quint64 mib = 1024 * 1024;
    struct Case {
        quint64 ops, mem;
        bool accepted;
    };
    // Each limit is tried exactly at its edge and just above: 8 and 9 passes, 64 MiB and 1 KiB
    // more. The blocks are correctly made with the right password, so a refusal can only come from
    // the costs.
    const Case cases[] = {
        {2, 8 * mib, true},  {8, 8 * mib, true},          {1, 64 * mib, true},
        {9, 8 * mib, false}, {1, 64 * mib + 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ops) + " passes over " + std::to_string(c.mem) + " bytes");
        QByteArray out("untouched");
        EXPECT_EQ(decipherBytes(encipheredWithCosts(plain, c.ops, c.mem), kPassword, &out),
                  c.accepted);
        EXPECT_EQ(out, c.accepted ? plain : QByteArray("untouched"));
    }
}

TEST_F(CipherTest, AKeySourceIsAskedWithTheHeadersSaltAndCostsAndItsFailureFails) {
    struct Asked {
        QByteArray salt;
        quint64 ops = 0, mem = 0;
    };
    QList<Asked> asked;
    bool give = true;
    // Records each request and gives the same key whatever the salt, so both directions agree and
    // the recorded arguments can be compared afterwards.
    const CipherKeySource keys = [&](const unsigned char* salt, quint64 ops, quint64 mem,
                                     unsigned char* key) {
        asked.append({QByteArray(reinterpret_cast<const char*>(salt), 16), ops, mem});
        std::memset(key, 7, 32);
        return give;
    };
    const QByteArray plain("ledger bytes");
    const QByteArray enciphered = encipherBytesWith(plain, keys);
    QByteArray out;
    ASSERT_TRUE(decipherBytesWith(enciphered, keys, &out));
    EXPECT_EQ(out, plain);
    // One request from enciphering and one from deciphering.
    ASSERT_EQ(asked.size(), 2);
    // The salt stands at offset 25, so what the key source was given is what the block stores.
    EXPECT_EQ(asked[0].salt, enciphered.mid(8 + 1 + 8 + 8, 16));
    EXPECT_EQ(asked[1].salt, asked[0].salt);
    EXPECT_EQ(asked[1].ops, 2u);
    EXPECT_EQ(asked[1].mem, 8u * 1024 * 1024);
    // The password's key does not open it, and a key source that fails fails both ways.
    EXPECT_FALSE(decipherBytes(enciphered, kPassword, &out));
    give = false;
    // Set again because out was used by the calls above.
    out = "untouched";
    EXPECT_FALSE(decipherBytesWith(enciphered, keys, &out));
    EXPECT_EQ(out, QByteArray("untouched"));
    // An empty result signals failure and cannot be mistaken for enciphered empty content, which
    // still begins with the magic.
    EXPECT_TRUE(encipherBytesWith(plain, keys).isEmpty());
}

TEST_F(CipherTest, MissingFileFails) {
    const QString missing = dir_.file(QStringLiteral("缺少.kvr"));
    EXPECT_FALSE(encipherFile(missing, kPassword));
    EXPECT_FALSE(decipherFile(missing, kPassword));
    EXPECT_FALSE(isEnciphered(missing));
    // The failed attempts must not have created the file.
    EXPECT_FALSE(fileExists(missing));
}

} // namespace
} // namespace vt
