// At-rest decipher: any block is refused, leaving the output as it was, or passes through when it
// is plain; a plain block enciphers and deciphers back to itself. Every check of the header and
// the chunks runs as in the program; only the key comes from fuzz_cipher_key.h.
#include "fuzz_cipher_key.h"
#include "fuzz_support.h"
#include "platform/cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using vt::fuzz::cheapCipherKey;
    const QByteArray block = vt::fuzz::bytesOf(data, size);
    const bool plainBlock = !block.startsWith("VLTCIPH1");
    QByteArray out = QByteArrayLiteral("untouched");
    if (!vt::decipherBytesWith(block, cheapCipherKey, &out))
        vt::fuzz::check(!plainBlock && out == QByteArrayLiteral("untouched"));
    else if (plainBlock)
        vt::fuzz::check(out == block);
    if (plainBlock) {
        QByteArray back;
        vt::fuzz::check(vt::decipherBytesWith(vt::encipherBytesWith(block, cheapCipherKey),
                                              cheapCipherKey, &back) &&
                        back == block);
    }
    return 0;
}
