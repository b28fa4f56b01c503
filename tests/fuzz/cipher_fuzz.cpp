// At-rest decipher: any block with the default password is refused or passes through; a refusal
// leaves the output as it was.
#include "fuzz_support.h"
#include "platform/cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray block = vt::fuzz::bytesOf(data, size);
    QByteArray plain = QByteArrayLiteral("untouched");
    if (!vt::decipherBytes(block, QStringLiteral("5826"), &plain))
        vt::fuzz::check(plain == QByteArrayLiteral("untouched"));
    else if (!block.startsWith("VLTCIPH1"))
        vt::fuzz::check(plain == block);
    return 0;
}
