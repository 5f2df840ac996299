/*
 * Holds a settings file as an ordered list of sections, each an ordered list of lines, so that
 * comments and blank lines keep their places when it is written back. Bytes pass through parse and
 * parseText into that list, the read methods search it, the write methods edit it in place, and
 * toBytes turns it into text again. A line with an empty key is such kept text, and key lookups
 * pass over it. Names compare without regard to case.
 */
#include "platform/base/inifile.h"

#include "platform/base/error.h"
#include "platform/base/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isComment(QStringView trimmed)
{
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

} // namespace

// The strict reader: a single bad line rejects the whole text, and the error names the first one.
// parseText alone leaves bad lines out and goes on.
TIniFile TIniFile::parse(const QByteArray &bytes, const QString &origin)
{
    // The decoder takes away one leading byte order mark (and only one).
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw EZyrError(u"%1: not a settings file (the text is not UTF-8)"_s.arg(origin));
    QList<TBadLine> bad;
    TIniFile ini = parseText(text, &bad);
    if (!bad.isEmpty())
        throw EZyrError(u"%1: line %2: %3"_s.arg(origin).arg(bad.first().line).arg(bad.first().why));
    return ini;
}

// Line numbers reported in bad count from 1. A rejected header opens no section, so the keys below
// it join the section before.
TIniFile TIniFile::parseText(QStringView text, QList<TBadLine> *bad)
{
    TIniFile ini;
    QList<QStringView> lines = text.split(u'\n');
    // A final line break ends the last line rather than starting another.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        // "\r\n", and the "\r\r\n" of a file converted twice, all end the
        // line: a value never ends with "\r", which could not be written back.
        while (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        auto skip = [&](const QString &why) {
            if (bad)
                bad->append({ int(i + 1), why });
        };
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            // The name ends at the first "]" and loses its outer spaces: "[ Main ]" gives "Main".
            // Anything but spaces after the bracket makes the header bad.
            const QString name = close < 0 ? QString() : trimmed.mid(1, close - 1).trimmed().toString();
            if (close < 0 || name.isEmpty() || !trimmed.mid(close + 1).trimmed().isEmpty()) {
                skip(u"a section header must be [NAME]"_s);
                continue;
            }
            ini.m_sections.append({ name, true, {} });
            continue;
        }
        // Lines above the first header go into a section marked as having none; findSection skips
        // it and toBytes writes its lines without a header.
        if (ini.m_sections.isEmpty())
            ini.m_sections.append({ QString(), false, {} });
        QList<TLine> &into = ini.m_sections.last().lines;
        if (trimmed.isEmpty() || isComment(trimmed)) {
            into.append({ QString(), line.toString() });
            continue;
        }
        // Only the first "=" splits the line: "path = a=b" gives the key "path" and the value "
        // a=b", its leading space kept.
        const qsizetype equals = line.indexOf(u'=');
        const QString key = equals < 0 ? QString() : line.left(equals).trimmed().toString();
        if (key.isEmpty()) {
            skip(u"expected KEY=VALUE, a [SECTION] or a comment"_s);
            continue;
        }
        into.append({ key, line.mid(equals + 1).toString() });
    }
    return ini;
}

TIniFile TIniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EZyrError(u"%1: cannot read: %2"_s.arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before a failure, so without this check a partly read file would
    // pass for a complete one.
    if (file.error() != QFileDevice::NoError)
        throw EZyrError(u"%1: cannot read: %2"_s.arg(path, file.errorString()));
    return parse(bytes, path);
}

// Each line ends with "\n" whatever ended it when read. Spaces around a key are not kept: " a = 1"
// comes back as "a= 1".
QByteArray TIniFile::toBytes() const
{
    QString text;
    for (const TSection &section : m_sections) {
        if (section.header)
            text += u'[' + section.name + u"]\n"_s;
        for (const TLine &line : section.lines)
            text += (line.key.isEmpty() ? line.value : line.key + u'=' + line.value) + u'\n';
    }
    // A first line that begins with U+FEFF of its own keeps it behind a byte
    // order mark, which the reader's decoder takes away.
    if (text.startsWith(QChar(0xFEFF)))
        text.prepend(QChar(0xFEFF));
    return text.toUtf8();
}

void TIniFile::save(const QString &path) const
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw EWriteError(path, u"the folder %1 cannot be made"_s.arg(folder), ENOENT);
    writeFileAtomically(path, toBytes());
}

const TIniFile::TSection *TIniFile::findSection(const QString &name) const
{
    // With a repeated header the first section is the one read and written.
    for (const TSection &section : m_sections)
        if (section.header && sameName(section.name, name))
            return &section;
    return nullptr;
}

TIniFile::TSection *TIniFile::findSection(const QString &name)
{
    return const_cast<TSection *>(std::as_const(*this).findSection(name));
}

TIniFile::TSection &TIniFile::sectionForWriting(const QString &name)
{
    checkName(name, "section");
    if (TSection *found = findSection(name))
        return *found;
    m_sections.append({ name, true, {} });
    return m_sections.last();
}

void TIniFile::checkName(const QString &name, const char *what)
{
    // Refuses names that parseText would read back as something else: the key "a=b" would return
    // as "a", "]" would close a header early, and a leading ";" would make the line a comment.
    const bool bad = name.trimmed() != name || name.isEmpty() || name.contains(u'\n') || name.contains(u'\r')
        || name.contains(u'=') || name.contains(u']') || name.startsWith(u'[') || isComment(name);
    if (bad)
        throw EZyrError(u"settings: the %1 name \"%2\" cannot be written"_s.arg(QLatin1String(what), name));
}

void TIniFile::checkValue(const QString &value)
{
    // The part after a line break would be read back as a line of its own, perhaps as another key
    // or a section header.
    if (value.contains(u'\n') || value.contains(u'\r'))
        throw EZyrError(u"settings: a value with a line break cannot be written: \"%1\""_s.arg(value));
}

QList<QString> TIniFile::sections() const
{
    QList<QString> names;
    for (const TSection &section : m_sections)
        if (section.header)
            names.append(section.name);
    return names;
}

bool TIniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool TIniFile::hasKey(const QString &section, const QString &key) const
{
    if (const TSection *found = findSection(section))
        for (const TLine &line : found->lines)
            if (!line.key.isEmpty() && sameName(line.key, key))
                return true;
    return false;
}

QString TIniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (const TSection *found = findSection(section))
        for (const TLine &line : found->lines)
            if (!line.key.isEmpty() && sameName(line.key, key))
                return line.value;
    return defaultValue;
}

int TIniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // Values keep their spaces, so they are trimmed here: " 42" gives 42. Text such as "12x", or a
    // number outside the range of int, gives defaultValue.
    const int value = readString(section, key).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

// Lists the keys in file order and repeats a duplicate key, where readString returns only its
// first value.
QList<TIniFile::TKeyValue> TIniFile::sectionValues(const QString &section) const
{
    QList<TKeyValue> values;
    if (const TSection *found = findSection(section))
        for (const TLine &line : found->lines)
            if (!line.key.isEmpty())
                values.append({ line.key, line.value });
    return values;
}

void TIniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Both checks come before sectionForWriting, which may append a section: a refused key or
    // value then leaves no empty section behind.
    checkName(key, "key");
    checkValue(value);
    TSection &into = sectionForWriting(section);
    for (TLine &line : into.lines) {
        if (!line.key.isEmpty() && sameName(line.key, key)) {
            // Only the value changes; the key keeps its spelling and place.
            line.value = value;
            return;
        }
    }
    // After the section's last key, before the blank lines that part it
    // from the next section.
    qsizetype at = into.lines.size();
    // A comment has text in its value and stops the walk, so a new key goes below a comment that
    // ends the section.
    while (at > 0 && into.lines[at - 1].key.isEmpty() && into.lines[at - 1].value.trimmed().isEmpty())
        --at;
    into.lines.insert(at, { key, value });
}

void TIniFile::replaceSection(const QString &section, const QList<TKeyValue> &entries)
{
    // All entries are checked before the section is touched, so a refused one throws with the old
    // lines still there.
    for (const TKeyValue &entry : entries) {
        checkName(entry.first, "key");
        checkValue(entry.second);
    }
    TSection &into = sectionForWriting(section);
    // Comments and blank lines of the section go too; only the header stays.
    into.lines.clear();
    for (const TKeyValue &entry : entries)
        into.lines.append({ entry.first, entry.second });
}

void TIniFile::eraseSection(const QString &section)
{
    // Removes every section of that name, not just the first that findSection would return. The
    // lines above the first header stay even for an empty name.
    m_sections.removeIf([&](const TSection &s) { return s.header && sameName(s.name, section); });
}
