// Backup archive reader: any bytes are refused or give nine members that pack back to an archive
// reading the same.
#include "backup/backup_archive.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vt;
    const auto members = unpackArchive(fuzz::bytesOf(data, size));
    if (members) {
        fuzz::check(members->size() == kArchiveMembers.size());
        fuzz::check(unpackArchive(packArchive(*members)) == members);
    }
    return 0;
}
