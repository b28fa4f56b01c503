#pragma once

#include "store/record_table.h"
#include "support/child_process.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <functional>
#include <ostream>
#include <unistd.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace vt::test {

// A small layout with one field of every type.
inline FieldList sampleFields() {
    return {
        {QStringLiteral("用户名称"), FieldType::Text, 20},
        {QStringLiteral("用户欠费"), FieldType::Double, 0},
        {QStringLiteral("生价"), FieldType::Float, 0},
        {QStringLiteral("气损"), FieldType::Int16, 0},
        {QStringLiteral("本次日"), FieldType::DateTime, 0},
        {QStringLiteral("备"), FieldType::Memo, 0},
        {QStringLiteral("hd"), FieldType::Bytes, 20},
    };
}

// Every file of a folder with its bytes, to prove that something changed nothing.
inline QMap<QString, QByteArray> folderSnapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

inline QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* name : list)
        out << QString::fromUtf8(name);
    return out;
}

inline QStringList journalsIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*-journal"), QStringLiteral("*-mj*")},
                                  QDir::Files | QDir::Hidden);
}

// A process that dies inside a step on the table `path` (of sampleFields): a child opens it, begins
// a step, makes `change`, then appends records of `filler` until SQLite has written pages into the
// files, and ends there without commit or close. The child's exit code: 0 when it got that far.
inline int crashInsideAStep(const QString& path, const QString& filler,
                            const std::function<bool(TableEngine&)>& change) {
    return exitCodeInChild([&]() -> int {
        TableEngine crashing;
        bool ok =
            crashing.open(path, QStringLiteral("t")) && crashing.beginStep() && change(crashing);
        for (int i = 0; ok && i < 40000; ++i)
            ok = crashing.append({{1, filler}, {6, filler}});
        _exit(ok ? 0 : 1);
    });
}

// The names of the current table's records in stored order.
inline QStringList namesOf(TableEngine& engine, int position = 1) {
    QStringList names;
    for (engine.first(); !engine.atEnd(); engine.skip())
        names << engine.read(position).toString();
    return names;
}

} // namespace vt::test
