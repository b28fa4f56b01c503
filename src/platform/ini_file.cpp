#include "platform/ini_file.h"

#include "platform/codec.h"
#include "platform/files.h"

#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

namespace vt {

namespace {

const QByteArray kNewLine("\r\n");
const QByteArray kLineFeed("\n");

struct Line {
    enum Kind { Other, Section, Key };
    QByteArray file; // the bytes read, shared by every line read from them (see parse)
    QByteArray raw;  // the line as stored, without its line end
    QByteArray end; // "\r\n", "\n" or nothing on the last line
    Kind kind = Other;
    QString name; // section or key name, trimmed
    QString value;
};

using Lines = std::vector<Line>;

Line parseLine(QByteArray raw, QByteArray end) {
    Line line;
    line.raw = std::move(raw);
    line.end = std::move(end);
    const QString text = fromGbk(line.raw).trimmed();
    if (text.isEmpty() || text.startsWith(u';'))
        return line;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        line.kind = Line::Section;
        line.name = text.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return line;
    }
    const qsizetype equals = text.indexOf(u'=');
    if (equals > 0) {
        line.kind = Line::Key;
        line.name = text.left(equals).trimmed();
        line.value = text.mid(equals + 1).trimmed();
    }
    return line;
}

// A line read from a file is a view of the file's bytes (fromRawData), which the line keeps
// alive by sharing them; nothing writes to those bytes, so no view ever sees them change. A line
// made anew owns its bytes.
Lines parse(const QByteArray& bytes) {
    Lines lines;
    lines.reserve(size_t(bytes.count('\n') + 1));
    const auto view = [&](qsizetype from, qsizetype length) {
        return QByteArray::fromRawData(bytes.constData() + from, length);
    };
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            lines.push_back(parseLine(view(start, bytes.size() - start), {}));
            lines.back().file = bytes;
            break;
        }
        const bool crlf = newline > start && bytes.at(newline - 1) == '\r';
        const qsizetype length = newline - start - (crlf ? 1 : 0);
        lines.push_back(parseLine(view(start, length), crlf ? kNewLine : kLineFeed));
        lines.back().file = bytes;
        start = newline + 1;
    }
    return lines;
}

QByteArray join(const Lines& lines) {
    qsizetype size = 0;
    for (const Line& line : lines)
        size += line.raw.size() + line.end.size();
    QByteArray bytes;
    bytes.reserve(size);
    for (const Line& line : lines) {
        bytes += line.raw;
        bytes += line.end;
    }
    return bytes;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file's lines; an empty list when the file is missing, nullopt when it cannot be read.
std::optional<Lines> load(const QString& file) {
    if (!fileExists(file))
        return Lines{};
    const std::optional<QByteArray> bytes = readWholeFile(file);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes);
}

// Index of the first header of `section`, or -1.
qsizetype findSection(const Lines& lines, const QString& section) {
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i)
        if (lines[i].kind == Line::Section && sameName(lines[i].name, section))
            return i;
    return -1;
}

// One past the last line of the section whose header is at `header`.
qsizetype sectionEnd(const Lines& lines, qsizetype header) {
    qsizetype i = header + 1;
    while (i < qsizetype(lines.size()) && lines[i].kind != Line::Section)
        ++i;
    return i;
}

bool hasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

bool storableSection(const QString& section) {
    return !section.isEmpty() && !hasLineBreak(section) && !section.contains(u']');
}

bool storableKey(const QString& key) {
    return !key.isEmpty() && !hasLineBreak(key) && !key.contains(u'=') && !key.startsWith(u'[') &&
           !key.startsWith(u';');
}

Line makeLine(const QString& text) {
    return parseLine(toGbk(text), kNewLine);
}

} // namespace

QString iniRead(const QString& file, const QString& section, const QString& key,
                const QString& defaultValue) {
    const std::optional<Lines> lines = load(file);
    if (!lines)
        return defaultValue;
    const qsizetype header = findSection(*lines, section.trimmed());
    if (header < 0)
        return defaultValue;
    const QString wanted = key.trimmed();
    const qsizetype end = sectionEnd(*lines, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if ((*lines)[i].kind == Line::Key && sameName((*lines)[i].name, wanted))
            return (*lines)[i].value;
    return defaultValue;
}

bool iniWrite(const QString& file, const QString& section, const QString& key,
              const QString& value) {
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    const QString text = value.trimmed();
    if (!storableSection(sectionName) || !storableKey(keyName) || hasLineBreak(text))
        return false;
    std::optional<Lines> lines = load(file);
    if (!lines)
        return false;
    const Line keyLine = makeLine(keyName + u'=' + text);

    const qsizetype header = findSection(*lines, sectionName);
    if (header < 0) {
        if (!lines->empty() && lines->back().end.isEmpty())
            lines->back().end = kNewLine;
        lines->push_back(makeLine(u'[' + sectionName + u']'));
        lines->push_back(keyLine);
        return writeFileAtomic(file, join(*lines));
    }
    const qsizetype end = sectionEnd(*lines, header);
    qsizetype lastKey = header;
    for (qsizetype i = header + 1; i < end; ++i) {
        Line& line = (*lines)[i];
        if (line.kind != Line::Key)
            continue;
        if (sameName(line.name, keyName)) {
            if (line.value == text)
                return true; // nothing to change
            line.raw = keyLine.raw;
            line.name = keyLine.name;
            line.value = keyLine.value;
            if (line.end.isEmpty())
                line.end = kNewLine;
            return writeFileAtomic(file, join(*lines));
        }
        lastKey = i;
    }
    Line& before = (*lines)[lastKey];
    if (before.end.isEmpty())
        before.end = kNewLine;
    lines->insert(lines->begin() + lastKey + 1, keyLine);
    return writeFileAtomic(file, join(*lines));
}

bool iniDeleteSection(const QString& file, const QString& section) {
    std::optional<Lines> lines = load(file);
    if (!lines)
        return false;
    const QString name = section.trimmed();
    bool removed = false;
    for (qsizetype header = findSection(*lines, name); header >= 0;
         header = findSection(*lines, name)) {
        lines->erase(lines->begin() + header, lines->begin() + sectionEnd(*lines, header));
        removed = true;
    }
    if (!removed)
        return true;
    return writeFileAtomic(file, join(*lines));
}

QStringList iniSections(const QString& file) {
    const std::optional<Lines> lines = load(file);
    QStringList names;
    if (!lines)
        return names;
    QSet<QString> known;
    for (const Line& line : *lines) {
        if (line.kind != Line::Section || line.name.isEmpty())
            continue;
        const QString folded = line.name.toCaseFolded();
        if (known.contains(folded))
            continue;
        known.insert(folded);
        names.append(line.name);
    }
    return names;
}

QList<std::pair<QString, QString>> iniSectionValues(const QString& file, const QString& key,
                                                    const QString& defaultValue) {
    const std::optional<Lines> lines = load(file);
    QList<std::pair<QString, QString>> sections;
    if (!lines)
        return sections;
    const QString wanted = key.trimmed();
    QSet<QString> known;
    for (qsizetype header = 0; header < qsizetype(lines->size()); ++header) {
        const Line& line = (*lines)[header];
        if (line.kind != Line::Section || line.name.isEmpty())
            continue;
        const QString folded = line.name.toCaseFolded();
        if (known.contains(folded))
            continue; // a later block of the same section is not read, as with iniRead
        known.insert(folded);
        QString value = defaultValue;
        const qsizetype end = sectionEnd(*lines, header);
        for (qsizetype i = header + 1; i < end; ++i) {
            if ((*lines)[i].kind == Line::Key && sameName((*lines)[i].name, wanted)) {
                value = (*lines)[i].value;
                break;
            }
        }
        sections.append({line.name, value});
    }
    return sections;
}

} // namespace vt
