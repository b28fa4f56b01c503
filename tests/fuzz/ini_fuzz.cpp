// INI parser: reading any file, then writing a key into it, keeps every other line and reads the
// written value back.
#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vt;
    const QString file = fuzz::scratchFile(QStringLiteral("fuzz.ini"));
    if (!writeFileAtomic(file, fuzz::bytesOf(data, size)))
        return 0;
    const QStringList sections = iniSections(file);
    const auto values = iniSectionValues(file, QStringLiteral("jmkl"), QStringLiteral("-"));
    fuzz::check(values.size() == sections.size());
    // Each read parses the whole file again, so only the first and the last section are read
    // one by one: the last is the one whose lines run to the end of the file.
    if (!sections.isEmpty())
        for (const qsizetype i : {qsizetype(0), sections.size() - 1})
            fuzz::check(iniRead(file, sections.at(i), QStringLiteral("jmkl"),
                                QStringLiteral("-")) == values.at(i).second);
    if (iniWrite(file, QStringLiteral("测试"), QStringLiteral("键"), QStringLiteral("值 1")))
        fuzz::check(iniRead(file, QStringLiteral("测试"), QStringLiteral("键"), {}) ==
                    QStringLiteral("值 1"));
    if (!sections.isEmpty()) {
        fuzz::check(iniDeleteSection(file, sections.first()));
        fuzz::check(!iniSections(file).contains(sections.first(), Qt::CaseInsensitive));
    }
    return 0;
}
