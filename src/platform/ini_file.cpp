#include "platform/ini_file.h"

#include "platform/codec.h"
#include "platform/files.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace vt {

namespace {

const QByteArray kNewLine("\r\n");
const QByteArray kLineFeed("\n");
// A file saved as UTF-8 by an editor that marks it so (Notepad does) starts with these bytes.
const QByteArray kUtf8Mark("\xEF\xBB\xBF");

struct Line {
    enum Kind : quint8 { Other, Section, Key };
    enum End : quint8 { None, LineFeed, NewLine };
    QByteArray raw; // the line as stored, without its line end (see parse)
    QString text;   // a section's or key's line as read, trimmed; empty for other lines
    qsizetype nameFrom = 0, nameLength = 0, valueFrom = 0, valueLength = 0;
    Kind kind = Other;
    End end = None; // "\n", "\r\n" or nothing (the last line)

    Line() {} // no zeroing before the members' own values: one is made per line read
    QStringView name() const { return QStringView(text).mid(nameFrom, nameLength); }
    QStringView value() const { return QStringView(text).mid(valueFrom, valueLength); }
    const QByteArray& endBytes() const;
};

const QByteArray& Line::endBytes() const {
    static const QByteArray none;
    return end == NewLine ? kNewLine : end == LineFeed ? kLineFeed : none;
}

// The lines of a file. Lines read from it are views of `bytes` (fromRawData), which this keeps
// alive; nothing writes to those bytes, so no view ever sees them change. A line made anew owns
// its bytes. A file that starts with the UTF-8 mark is read and written as UTF-8, the mark kept
// ahead of its first line; every other file is GB18030.
struct Ini {
    QByteArray bytes;
    std::vector<Line> lines;
    bool utf8 = false;
};

bool isAsciiBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r'); // what QString::trimmed takes away below 0x80
}

// Fills `line` in place: one write parses a file up to ten times, and a file of many short lines
// made every allocation and copy per line count. Blank lines, comments and lines of plain ASCII
// that are neither header nor key are told from their bytes without decoding them.
void parseLine(Line& line, QByteArray raw, Line::End end, bool utf8) {
    line.raw = std::move(raw);
    line.end = end;
    const char* from = line.raw.constData();
    const char* to = from + line.raw.size();
    while (from < to && isAsciiBlank(*from))
        ++from;
    while (to > from && isAsciiBlank(to[-1]))
        --to;
    // Leading ASCII blanks are whole characters in GB18030, so a ';' after them starts the text.
    if (from == to || *from == ';')
        return;
    const bool ascii = isAscii(from, to - from);
    if (ascii && *from != '[' && !std::memchr(from, '=', size_t(to - from)))
        return;
    QString text = ascii  ? QString::fromLatin1(from, to - from)
                   : utf8 ? QString::fromUtf8(line.raw).trimmed()
                          : fromGbk(line.raw).trimmed();
    if (text.isEmpty() || text.startsWith(u';'))
        return;
    const QStringView all(text);
    QStringView name;
    QStringView value;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        line.kind = Line::Section;
        name = all.mid(1, close < 0 ? -1 : close - 1).trimmed();
    } else {
        const qsizetype equals = text.indexOf(u'=');
        if (equals <= 0)
            return;
        line.kind = Line::Key;
        name = all.left(equals).trimmed();
        value = all.mid(equals + 1).trimmed();
    }
    line.nameFrom = name.data() - all.data();
    line.nameLength = name.size();
    line.valueFrom = value.isNull() ? 0 : value.data() - all.data();
    line.valueLength = value.size();
    line.text = std::move(text);
}

Ini parse(const QByteArray& bytes) {
    Ini ini{bytes, {}, bytes.startsWith(kUtf8Mark)};
    std::vector<Line>& lines = ini.lines;
    lines.reserve(size_t(bytes.count('\n') + 1));
    const auto view = [&](qsizetype from, qsizetype length) {
        return QByteArray::fromRawData(ini.bytes.constData() + from, length);
    };
    qsizetype start = ini.utf8 ? kUtf8Mark.size() : 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            parseLine(lines.emplace_back(), view(start, bytes.size() - start), Line::None,
                      ini.utf8);
            break;
        }
        const bool crlf = newline > start && bytes.at(newline - 1) == '\r';
        const qsizetype length = newline - start - (crlf ? 1 : 0);
        parseLine(lines.emplace_back(), view(start, length), crlf ? Line::NewLine : Line::LineFeed,
                  ini.utf8);
        start = newline + 1;
    }
    return ini;
}

QByteArray join(const Ini& ini) {
    const std::vector<Line>& lines = ini.lines;
    qsizetype size = ini.utf8 ? kUtf8Mark.size() : 0;
    for (const Line& line : lines)
        size += line.raw.size() + line.endBytes().size();
    QByteArray bytes;
    bytes.reserve(size);
    if (ini.utf8)
        bytes += kUtf8Mark;
    for (const Line& line : lines) {
        bytes += line.raw;
        bytes += line.endBytes();
    }
    return bytes;
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file's lines; no lines when the file is missing, nullopt when it cannot be read.
std::optional<Ini> load(const QString& file) {
    if (!fileExists(file))
        return Ini{};
    const std::optional<QByteArray> bytes = readWholeFile(file);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes);
}

// The file's lines for a value that must not be guessed: no lines when nothing is at the path,
// nullopt when something is there that cannot be read as settings text.
std::optional<Ini> loadStrict(const QString& file) {
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::optional<Ini>(Ini{}) : std::nullopt;
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    const std::optional<QByteArray> bytes = readWholeFile(file);
    if (!bytes || bytes->contains('\0'))
        return std::nullopt;
    return parse(*bytes);
}

// Index of the first header of `section`, or -1.
qsizetype findSection(const std::vector<Line>& lines, QStringView section) {
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i)
        if (lines[i].kind == Line::Section && sameName(lines[i].name(), section))
            return i;
    return -1;
}

// One past the last line of the section whose header is at `header`.
qsizetype sectionEnd(const std::vector<Line>& lines, qsizetype header) {
    qsizetype i = header + 1;
    while (i < qsizetype(lines.size()) && lines[i].kind != Line::Section)
        ++i;
    return i;
}

// The value of `key` among the lines [from, to), or nullopt.
std::optional<QStringView> findValue(const std::vector<Line>& lines, qsizetype from, qsizetype to,
                                     QStringView key) {
    for (qsizetype i = from; i < to; ++i)
        if (lines[i].kind == Line::Key && sameName(lines[i].name(), key))
            return lines[i].value();
    return std::nullopt;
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

Line makeLine(const QString& text, bool utf8) {
    Line line;
    parseLine(line, utf8 ? text.toUtf8() : toGbk(text), Line::NewLine, utf8);
    return line;
}

QString valueIn(const Ini& ini, const QString& section, const QString& key,
                const QString& defaultValue) {
    const std::vector<Line>& lines = ini.lines;
    const qsizetype header = findSection(lines, section.trimmed());
    if (header < 0)
        return defaultValue;
    const std::optional<QStringView> value =
        findValue(lines, header + 1, sectionEnd(lines, header), key.trimmed());
    return value ? value->toString() : defaultValue;
}

} // namespace

QString iniRead(const QString& file, const QString& section, const QString& key,
                const QString& defaultValue) {
    const std::optional<Ini> ini = load(file);
    return ini ? valueIn(*ini, section, key, defaultValue) : defaultValue;
}

std::optional<QString> iniReadStrict(const QString& file, const QString& section,
                                     const QString& key, const QString& defaultValue) {
    const std::optional<Ini> ini = loadStrict(file);
    if (!ini)
        return std::nullopt;
    return valueIn(*ini, section, key, defaultValue);
}

bool iniWrite(const QString& file, const QString& section, const QString& key,
              const QString& value) {
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    const QString text = value.trimmed();
    if (!storableSection(sectionName) || !storableKey(keyName) || hasLineBreak(text))
        return false;
    std::optional<Ini> ini = load(file);
    if (!ini)
        return false;
    std::vector<Line>& lines = ini->lines;
    const Line keyLine = makeLine(keyName + u'=' + text, ini->utf8);

    const qsizetype header = findSection(lines, sectionName);
    if (header < 0) {
        if (!lines.empty() && lines.back().end == Line::None)
            lines.back().end = Line::NewLine;
        lines.push_back(makeLine(u'[' + sectionName + u']', ini->utf8));
        lines.push_back(keyLine);
        return writeFileAtomic(file, join(*ini));
    }
    const qsizetype end = sectionEnd(lines, header);
    qsizetype lastKey = header;
    for (qsizetype i = header + 1; i < end; ++i) {
        Line& line = lines[i];
        if (line.kind != Line::Key)
            continue;
        if (sameName(line.name(), keyName)) {
            if (line.value() == text)
                return true; // nothing to change
            const Line::End lineEnd = line.end == Line::None ? Line::NewLine : line.end;
            line = keyLine;
            line.end = lineEnd;
            return writeFileAtomic(file, join(*ini));
        }
        lastKey = i;
    }
    Line& before = lines[lastKey];
    if (before.end == Line::None)
        before.end = Line::NewLine;
    lines.insert(lines.begin() + lastKey + 1, keyLine);
    return writeFileAtomic(file, join(*ini));
}

bool iniDeleteSection(const QString& file, const QString& section) {
    std::optional<Ini> ini = load(file);
    if (!ini)
        return false;
    const QString name = section.trimmed();
    // Every block of the section goes, from its header up to the next header, in one pass.
    std::vector<Line>& lines = ini->lines;
    size_t kept = 0;
    bool dropping = false;
    for (Line& line : lines) {
        if (line.kind == Line::Section)
            dropping = sameName(line.name(), name);
        if (dropping)
            continue;
        if (&lines[kept] != &line)
            lines[kept] = std::move(line);
        ++kept;
    }
    if (kept == lines.size())
        return true;
    lines.resize(kept);
    return writeFileAtomic(file, join(*ini));
}

QStringList iniSections(const QString& file) {
    const std::optional<Ini> ini = load(file);
    QStringList names;
    if (!ini)
        return names;
    QSet<QString> known;
    for (const Line& line : ini->lines) {
        if (line.kind != Line::Section || line.name().isEmpty())
            continue;
        const QString name = line.name().toString();
        const QString folded = name.toCaseFolded();
        if (known.contains(folded))
            continue;
        known.insert(folded);
        names.append(name);
    }
    return names;
}

QList<std::pair<QString, QString>> iniSectionValues(const QString& file, const QString& key,
                                                    const QString& defaultValue) {
    const std::optional<Ini> ini = load(file);
    QList<std::pair<QString, QString>> sections;
    if (!ini)
        return sections;
    const std::vector<Line>& lines = ini->lines;
    const QString wanted = key.trimmed();
    QSet<QString> known;
    for (qsizetype header = 0; header < qsizetype(lines.size()); ++header) {
        const Line& line = lines[header];
        if (line.kind != Line::Section || line.name().isEmpty())
            continue;
        const QString name = line.name().toString();
        const QString folded = name.toCaseFolded();
        if (known.contains(folded))
            continue; // a later block of the same section is not read, as with iniRead
        known.insert(folded);
        const std::optional<QStringView> value =
            findValue(lines, header + 1, sectionEnd(lines, header), wanted);
        sections.append({name, value ? value->toString() : defaultValue});
    }
    return sections;
}

} // namespace vt
