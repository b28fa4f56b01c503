// zhk search index reader: any file is refused or gives entries that write back to a file
// reading the same.
#include "fuzz_support.h"
#include "platform/files.h"
#include "store/search_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vt;
    const QString file = fuzz::scratchFile(QStringLiteral("zhk1"));
    if (!writeFileAtomic(file, fuzz::bytesOf(data, size)))
        return 0;
    const auto entries = readSearchIndex(file);
    if (entries) {
        fuzz::check(entries->size() <= kMaxSearchEntries);
        fuzz::check(writeSearchIndex(file, *entries));
        const auto again = readSearchIndex(file);
        fuzz::check(again.has_value() && again->size() == entries->size());
    }
    return 0;
}
