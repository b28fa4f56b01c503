// sxk tree cache reader: the bytes as given and with a matching CRC appended (so that the item
// lists are reached) are refused or give items that serialise back to the same bytes.
#include "fuzz_support.h"
#include "store/tree_cache.h"

namespace {

void readTree(const QByteArray& bytes) {
    const auto items = vt::deserializeTree(bytes);
    if (items)
        vt::fuzz::check(vt::deserializeTree(vt::serializeTree(*items)) == items);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vt::fuzz::readAsGivenAndWithCrc(data, size, readTree);
    return 0;
}
