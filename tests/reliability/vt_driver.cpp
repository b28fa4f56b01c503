// vt_driver PROGRAM_FOLDER [SCRIPT]
//
// Runs the program's core operations on PROGRAM_FOLDER without windows, one step per line of
// SCRIPT (or of the standard input); see driver.h for the steps. Each step's report line goes to
// the standard output at once, flushed, so that a parent that kills the driver knows which steps
// were reported committed. Exit code: 0 when every line ran, 2 when the program did not start,
// 3 when the script cannot be read.
//
// Run with the fail_writes library preloaded (VT_FAIL_FROM=begin), the driver tells it when the
// start is over, so that the faults it arms fall into the steps only.

#include "reliability/driver.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <dlfcn.h>

namespace {

void say(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: vt_driver PROGRAM_FOLDER [SCRIPT]\n");
        return 3;
    }
    QFile script;
    const bool opened = args.size() > 1
                            ? (script.setFileName(args.at(1)), script.open(QIODevice::ReadOnly))
                            : script.open(stdin, QIODevice::ReadOnly);
    if (!opened) {
        std::fprintf(stderr, "vt_driver: the script cannot be read\n");
        return 3;
    }
    const QStringList crash =
        qEnvironmentVariable("VT_DRIVER_CRASH").split(u' ', Qt::SkipEmptyParts);
    if (crash.size() == 2)
        vt::test::armCrash(crash.at(0), crash.at(1).toInt());
    vt::test::Driver driver(args.at(0));
    QString error;
    if (!driver.start(error)) {
        say(QStringLiteral("not started ") + error);
        return 2;
    }
    say(QStringLiteral("started"));
    if (auto begin = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "vt_fail_writes_begin")))
        begin();
    while (!driver.closed()) {
        const QByteArray line = script.readLine();
        if (line.isEmpty())
            break;
        const QString report = driver.run(QString::fromUtf8(line));
        if (!report.isEmpty())
            say(report);
    }
    return 0;
}
