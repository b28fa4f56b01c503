/*
 * Turns a grid's texts and layout into one checksummed byte array and back, and wraps that in file
 * access and dialogs. Encoder and decoder walk the same sequence of fields, so a change to the
 * order in one needs the same change in the other. Opening runs from dialog to size check, read
 * and decode; saving runs from dialog to encode and atomic write. Decoding and file reading report
 * trouble as nullopt, and the dialog functions on top turn that into a warning.
 */
#include "reports/grd_file.h"

#include "platform/files.h"

#include <QtEndian>
#include <climits>
#include <zlib.h>

namespace vt {

namespace {

const QByteArray kMagic = QByteArrayLiteral("VTGRID");
constexpr quint16 kVersion = 1;
// Far beyond any list the office makes; a larger file is not read at all.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;
// Bounds the fixed row and column counts a file may state, which also keeps them within int.
constexpr int kMaxFixed = 1000000;

const QString kOpenCaption = QStringLiteral("请输入欲打开的表格文件名：");
const QString kSaveCaption = QStringLiteral("请输入欲保存到的表格文件名：");
const QString kSaveAsCaption = QStringLiteral("请输入欲另存到的表格文件名：");

class Writer {
public:
    void u8(quint8 v) { bytes.append(char(v)); }
    void u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    }
    void u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    // The length counts UTF-8 bytes, not characters: "合" is written as the length 3 and then its
    // three bytes.
    void text(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        u32(quint32(utf8.size()));
        bytes.append(utf8);
    }
    QByteArray bytes;
};

// Reads from a byte array without ever reading past its end; every read fails once one has.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    qsizetype left() const { return bytes_.size() - at_; }
    // Compares n with what is left instead of adding it to the position, so a huge n cannot
    // overflow. A failed take leaves *p alone and makes later reads give zeros and empty texts, so
    // callers may read a group of fields and check ok() once.
    bool take(qsizetype n, const char** p) {
        if (!ok_ || n < 0 || n > left()) {
            ok_ = false;
            return false;
        }
        *p = bytes_.data() + at_;
        at_ += n;
        return true;
    }
    quint8 u8() {
        const char* p = nullptr;
        return take(1, &p) ? quint8(*p) : 0;
    }
    quint16 u16() {
        const char* p = nullptr;
        return take(2, &p) ? qFromLittleEndian<quint16>(p) : 0;
    }
    quint32 u32() {
        const char* p = nullptr;
        return take(4, &p) ? qFromLittleEndian<quint32>(p) : 0;
    }
    qint32 i32() { return qint32(u32()); }
    QString text() {
        const quint32 n = u32();
        const char* p = nullptr;
        if (!take(qsizetype(n), &p))
            return {};
        return QString::fromUtf8(p, qsizetype(n));
    }
    void fail() { ok_ = false; }

private:
    QByteArrayView bytes_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

// zlib takes a length as uInt, so the data goes in slices of at most 2^30 bytes, each call
// continuing the CRC of the one before. Empty input gives 0.
quint32 crcOf(QByteArrayView bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    qsizetype at = 0;
    while (at < bytes.size()) {
        const uInt n = uInt(qMin<qsizetype>(bytes.size() - at, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), n);
        at += n;
    }
    return quint32(crc);
}

} // namespace

QByteArray encodeGridFile(const SheetSource& texts, const GridLayout& layout) {
    Writer w;
    w.bytes.append(kMagic);
    w.u16(kVersion);
    const int rows = texts.rows();
    const int columns = texts.columns();
    w.u32(quint32(rows));
    w.u32(quint32(columns));
    w.u32(quint32(qMax(0, layout.headerRows)));
    w.u32(quint32(qMax(0, layout.headerColumns)));
    w.text(layout.fontFamily);
    // Stored in hundredths of a point: 10.5 becomes 1050, and the decoder divides by 100 again.
    w.i32(qint32(qRound(layout.fontPointSize * 100)));
    w.u8(layout.fontBold ? 1 : 0);
    for (int c = 1; c <= columns; ++c) {
        // A column without a width in the layout is written as 0, because the decoder expects one
        // width per column.
        w.i32(c <= layout.columnWidths.size() ? layout.columnWidths.at(c - 1) : 0);
        w.text(texts.heading(c));
    }
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            w.text(texts.text(r, c));
    // Has to come last, as it covers every byte written so far, magic included.
    w.u32(crcOf(w.bytes));
    return w.bytes;
}

std::optional<GridFile> decodeGridFile(const QByteArray& bytes) {
    // Magic, version and checksum make 12 bytes; anything shorter would leave no room for the
    // checksum read below.
    if (bytes.size() < kMagic.size() + 2 + 4 || !bytes.startsWith(kMagic))
        return std::nullopt;
    const QByteArrayView body(bytes.constData(), bytes.size() - 4);
    // A matching checksum does not make the counts sensible, so they are still bounded below.
    if (crcOf(body) != qFromLittleEndian<quint32>(bytes.constData() + body.size()))
        return std::nullopt;
    Reader in(body);
    const char* skip = nullptr;
    in.take(kMagic.size(), &skip);
    if (in.u16() != kVersion)
        return std::nullopt;
    // Rows without columns are refused below: their cell count is 0, which would put no bound on
    // the row count.
    const quint32 rows = in.u32();
    const quint32 columns = in.u32();
    GridLayout layout;
    const quint32 headerRows = in.u32();
    const quint32 headerColumns = in.u32();
    layout.fontFamily = in.text();
    layout.fontPointSize = in.i32() / 100.0;
    layout.fontBold = in.u8() != 0;
    // Each column takes at least 8 bytes, each cell at least 4: counts beyond what is left are
    // damage, found before anything is allocated for them.
    if (!in.ok() || columns > quint64(in.left()) / 8 ||
        quint64(rows) * columns > quint64(in.left()) / 4 || rows > quint32(INT_MAX) ||
        (columns == 0 && rows > 0) || headerRows > quint32(kMaxFixed) ||
        headerColumns > quint32(kMaxFixed) || layout.fontPointSize < 0 ||
        layout.fontPointSize > 1000)
        return std::nullopt;
    layout.headerRows = int(headerRows);
    layout.headerColumns = int(headerColumns);
    QStringList headings;
    for (quint32 c = 0; c < columns && in.ok(); ++c) {
        layout.columnWidths << in.i32();
        headings << in.text();
    }
    if (!in.ok())
        return std::nullopt;
    auto texts = std::make_shared<MemorySheetSource>(int(rows), headings);
    for (quint32 r = 1; r <= rows && in.ok(); ++r)
        for (quint32 c = 1; c <= columns && in.ok(); ++c)
            texts->setText(int(r), int(c), in.text());
    // Bytes left over mean that the counts and the contents disagree, so the file is refused.
    if (!in.ok() || in.left() != 0)
        return std::nullopt;
    return GridFile{layout, texts};
}

std::optional<GridFile> readGridFile(const QString& path) {
    // The size is asked first so that an oversized file is not loaded at all.
    const qint64 size = fileSize(path);
    if (size < 0 || size > kMaxFileBytes)
        return std::nullopt;
    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    return decodeGridFile(*bytes);
}

bool writeGridFile(const QString& path, const SheetSource& texts, const GridLayout& layout) {
    return !path.isEmpty() && writeFileAtomic(path, encodeGridFile(texts, layout));
}

std::optional<GridFile> openGridFile(Dialogs& dialogs, QString* openedPath) {
    const QString path = dialogs.openFile(kOpenCaption, kGridFileFilter);
    if (path.isEmpty())
        return std::nullopt;
    std::optional<GridFile> file = readGridFile(path);
    // Cancelling returns silently above; a file that was chosen but cannot be read gets the
    // warning.
    if (!file) {
        dialogs.warn(kOpenGridFileFailed, kGridFileErrorTitle);
        return std::nullopt;
    }
    if (openedPath)
        *openedPath = path;
    return file;
}

namespace {

// "list" becomes "list.grd" and "LIST.GRD" stays. An empty path stays empty, so a cancelled dialog
// is still recognised.
QString withExtension(QString path) {
    if (!path.isEmpty() && !path.endsWith(QStringLiteral(".grd"), Qt::CaseInsensitive))
        path += QStringLiteral(".grd");
    return path;
}

} // namespace

GridSaveResult saveGridFile(Dialogs& dialogs, QString& target, const SheetSource& texts,
                            const GridLayout& layout) {
    // Works on a copy, so `target` keeps its old name when the dialog is cancelled or the write
    // fails.
    QString path = target;
    if (path.isEmpty())
        path = withExtension(dialogs.saveFile(kSaveCaption, kGridFileFilter, QString()));
    if (path.isEmpty())
        return GridSaveResult::Cancelled;
    if (!writeGridFile(path, texts, layout)) {
        dialogs.warn(kSaveGridFileFailed, kGridFileErrorTitle);
        return GridSaveResult::Failed;
    }
    target = path;
    return GridSaveResult::Saved;
}

GridSaveResult saveGridFileAs(Dialogs& dialogs, QString& currentName, const SheetSource& texts,
                              const GridLayout& layout) {
    QString path = withExtension(dialogs.saveFile(kSaveAsCaption, kGridFileFilter, currentName));
    if (path.isEmpty())
        return GridSaveResult::Cancelled;
    // The path is not empty here, so saveGridFile skips its own dialog, writes at once and shows
    // the warning on failure.
    const GridSaveResult result = saveGridFile(dialogs, path, texts, layout);
    if (result == GridSaveResult::Saved)
        currentName = path;
    return result;
}

} // namespace vt
