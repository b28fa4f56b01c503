#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vt::test {

// A fresh, empty program folder for one test; removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    // Absolute path of a file inside the folder.
    QString file(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Copies every file and folder of `from`, hidden ones too, into `to` (made when missing); false
// at the first one that cannot be copied.
bool copyFolder(const QString& from, const QString& to);

} // namespace vt::test
