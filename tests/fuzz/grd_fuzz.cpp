// .grd grid file reader: the bytes as given and with a matching CRC appended are refused or give
// a grid that encodes back to a file decoding the same.
#include "fuzz_support.h"
#include "reports/grd_file.h"

namespace {

void readGrid(const QByteArray& bytes) {
    const auto grid = vt::decodeGridFile(bytes);
    if (!grid)
        return;
    vt::fuzz::check(grid->texts != nullptr);
    const auto again = vt::decodeGridFile(vt::encodeGridFile(*grid->texts, grid->layout));
    vt::fuzz::check(again.has_value() && again->layout == grid->layout &&
                    again->texts->rows() == grid->texts->rows() &&
                    again->texts->columns() == grid->texts->columns());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vt::fuzz::readAsGivenAndWithCrc(data, size, readGrid);
    return 0;
}
