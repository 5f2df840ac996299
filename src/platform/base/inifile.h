#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

// An INI file kept line for line: sections and keys in file order, values
// verbatim to the end of their line, comments and blank lines where they
// stood. Section and key names are found without regard to ASCII case and
// written exactly as given. The text is UTF-8.
//
// Unlike QSettings it does not sort keys, does not split values on "," or
// ";", does not read "\" as an escape and does not rename sections, so
// paths come back whole and a file written by another program keeps its
// form.
class TIniFile
{
public:
    using TKeyValue = QPair<QString, QString>;

    TIniFile() = default;

    // Parses text; throws EZyrError naming origin and the line for text
    // that is not UTF-8 or a line that is neither a section, a key=value
    // pair, a comment (";" or "#") nor blank.
    static TIniFile parse(const QByteArray &bytes, const QString &origin);
    // A line that could not be read, 1-based, and why.
    struct TBadLine {
        int line;
        QString why;
    };
    // Parses text already decoded, skipping each line that cannot be read
    // (a key line under a skipped header joins the section before it); the
    // skipped lines go to *bad when given.
    static TIniFile parseText(QStringView text, QList<TBadLine> *bad = nullptr);
    // Reads a file; throws EZyrError naming it when it cannot be read or
    // parsed.
    static TIniFile load(const QString &path);

    QByteArray toBytes() const;
    // Writes the whole file atomically, making its folder when missing;
    // throws EZyrError naming the file.
    void save(const QString &path) const;

    // Section names in file order.
    QList<QString> sections() const;
    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    // The key's value, or defaultValue when it is missing.
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // The value as a decimal integer, or defaultValue when it is missing or
    // not a number.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Every key and value of the section, in file order.
    QList<TKeyValue> sectionValues(const QString &section) const;

    // Sets a key, where it stands or at the end of its section (a missing
    // section is appended). Throws EZyrError for a name or value that
    // cannot stand on one line.
    void writeString(const QString &section, const QString &key, const QString &value);
    // Replaces the whole section's content by entries (its comments go
    // too); the section keeps its place, or is appended when missing.
    void replaceSection(const QString &section, const QList<TKeyValue> &entries);
    void eraseSection(const QString &section);

private:
    struct TLine {
        QString key; // empty for a comment or blank line
        QString value; // the value, or the whole text of a comment
    };
    struct TSection {
        QString name;
        bool header = true; // false: the lines before the first section
        QList<TLine> lines;
    };

    const TSection *findSection(const QString &name) const;
    TSection *findSection(const QString &name);
    TSection &sectionForWriting(const QString &name);
    static void checkName(const QString &name, const char *what);
    static void checkValue(const QString &value);

    QList<TSection> m_sections;
};
