/*
 * Loads CSV bytes into an in-memory table in two passes over the same bytes. The first pass checks
 * the header against the column definitions, checks the number of fields in the records and counts
 * the rows; the table is touched only after that. The second pass tokenizes again and hands each
 * non-empty field to the writer of its column, which converts and stores it. Problems in the data
 * are thrown as EZyrError with file name and line, and one raised in the second pass ends the bulk
 * load and calls setDataNull() before it leaves.
 */
#include "tool/csvimport.h"

#include "platform/base/error.h"
#include "platform/table/namelist.h"

#include <QDate>
#include <QStringDecoder>
#include <QTime>

#include <charconv>
#include <cmath>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// One field of a record: a view into the file, or into the unescaped copy
// when the field was quoted and held doubled quotes.
struct TCsvField {
    std::string_view text;
    bool quoted = false;
};

// Splits the bytes into records. Fields are views; only a quoted field with
// doubled quotes is copied (into the tokenizer's arena, which lives as long
// as the tokenizer).
class TCsvTokenizer
{
public:
    // The bytes are not copied: the tokenizer and the fields it returns point into them, so the
    // buffer must stay alive and unchanged.
    TCsvTokenizer(const QString &fileName, std::string_view bytes)
        : m_fileName(fileName)
        , m_p(bytes.data())
        , m_end(bytes.data() + bytes.size())
    {
        // A UTF-8 byte order mark would otherwise become part of the first column's name and make
        // the header comparison fail.
        if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
            m_p += 3;
    }

    // Line of the record read last (1-based, where it starts).
    qint64 recordLine() const { return m_recordLine; }

    // The next non-blank record; false at the end of the bytes.
    bool next(std::vector<TCsvField> &fields)
    {
        // The caller's vector is reused from record to record, and clearing it also drops views
        // left by an earlier tokenizer.
        fields.clear();
        // Blank lines are skipped.
        while (m_p < m_end && (*m_p == '\n' || *m_p == '\r'))
            skipLineBreak();
        if (m_p >= m_end)
            return false;
        // Taken before the fields are read, since a quoted field may contain line breaks and move
        // m_line on.
        m_recordLine = m_line;
        for (;;) {
            fields.push_back(readField());
            // The end is tested after a field, not before: "a," at the end of the bytes loops once
            // more and gives a second, empty field.
            if (m_p >= m_end)
                return true;
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            skipLineBreak(); // readField stops only at ',', a line break or the end
            return true;
        }
    }

private:
    // Must be called with m_p on a line break. CR LF, a lone LF and a lone CR each count as one
    // line.
    void skipLineBreak()
    {
        if (*m_p == '\r' && m_p + 1 < m_end && m_p[1] == '\n')
            ++m_p;
        ++m_p;
        ++m_line;
    }

    [[noreturn]] void fail(qint64 line, const QString &what) const
    {
        throw EZyrError(QStringLiteral("%1: line %2: %3").arg(m_fileName).arg(line).arg(what));
    }

    // Leaves m_p on the character that ended the field, which next() then examines.
    TCsvField readField()
    {
        TCsvField field;
        if (m_p < m_end && *m_p == '"')
            return readQuoted();
        const char *start = m_p;
        while (m_p < m_end && *m_p != ',' && *m_p != '\n' && *m_p != '\r') {
            if (*m_p == '"')
                fail(m_line, QStringLiteral("a quote inside a field that does not start with one"));
            ++m_p;
        }
        field.text = std::string_view(start, std::size_t(m_p - start));
        return field;
    }

    // Returns the text between the quotes. Until a doubled quote turns up, the result is a slice
    // of the input; the first one starts a copy of what was passed so far, and the characters
    // after it go into that copy too. For the input "a""b" the copy begins as a, then takes one
    // quote and b.
    TCsvField readQuoted()
    {
        // An unclosed field runs to the end of the bytes, so its error names the line where the
        // field opened.
        const qint64 startLine = m_line;
        ++m_p; // opening quote
        const char *start = m_p;
        std::string *copy = nullptr;
        for (;;) {
            if (m_p >= m_end)
                fail(startLine, QStringLiteral("a quoted field is not closed before the end of the file"));
            const char c = *m_p;
            if (c == '"') {
                if (m_p + 1 < m_end && m_p[1] == '"') {
                    // A doubled quote: from here on the field needs a copy.
                    if (!copy) {
                        copy = &m_arena.emplace_back(start, std::size_t(m_p - start));
                    }
                    copy->push_back('"');
                    m_p += 2;
                    continue;
                }
                break;
            }
            // In CR LF only the LF counts, so the pair adds one line; a lone CR counts by itself.
            if (c == '\n' || (c == '\r' && !(m_p + 1 < m_end && m_p[1] == '\n')))
                ++m_line;
            if (copy)
                copy->push_back(c);
            ++m_p;
        }
        TCsvField field;
        field.quoted = true;
        field.text = copy ? std::string_view(*copy) : std::string_view(start, std::size_t(m_p - start));
        ++m_p; // closing quote
        // The next character must end the field, or next() would skip it as if it were a line
        // break.
        if (m_p < m_end && *m_p != ',' && *m_p != '\n' && *m_p != '\r')
            fail(m_line, QStringLiteral("text after the closing quote of a field"));
        return field;
    }

    QString m_fileName;
    const char *m_p;
    const char *m_end;
    qint64 m_line = 1;
    qint64 m_recordLine = 1;
    // A deque, because adding a string at its end leaves the earlier ones in place and the views
    // into them valid; a vector would move them when it grows.
    std::deque<std::string> m_arena;
};

// For messages only: invalid bytes become replacement characters here instead of causing a second
// error, and a long text is cut to 40 characters.
QString shownValue(std::string_view text)
{
    QString shown = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("…");
    return shown;
}

bool decodeUtf8(std::string_view text, QString *out)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    return !decoder.hasError();
}

bool parseInt64(std::string_view text, qint64 *out)
{
    const char *first = text.data();
    const char *last = first + text.size();
    if (first < last && *first == '+')
        ++first;
    const auto result = std::from_chars(first, last, *out);
    // The whole text must be consumed: "1.0" stops at the point and is refused. A number past 64
    // bits sets ec.
    return result.ec == std::errc() && result.ptr == last && first < last;
}

bool parseDouble(std::string_view text, double *out)
{
    const char *first = text.data();
    const char *last = first + text.size();
    if (first < last && *first == '+')
        ++first;
    const auto result = std::from_chars(first, last, *out, std::chars_format::general);
    // 1e400 fails through ec, "inf" and "nan" through isfinite.
    return result.ec == std::errc() && result.ptr == last && first < last && std::isfinite(*out);
}

// Exactly count digits at text[at...]; false otherwise.
bool digits(std::string_view text, std::size_t at, std::size_t count, int *out)
{
    if (at + count > text.size())
        return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    *out = value;
    return true;
}

bool parseIsoDate(std::string_view text, QDate *out)
{
    int y = 0, m = 0, d = 0;
    // The size test stands first so that the fixed positions after it exist. The calendar test
    // refuses 2023-02-29.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(text, 0, 4, &y)
        || !digits(text, 5, 2, &m) || !digits(text, 8, 2, &d) || !QDate::isValid(y, m, d))
        return false;
    *out = QDate(y, m, d);
    return true;
}

// HH:MM, HH:MM:SS or HH:MM:SS.f with 1 to 3 fraction digits.
bool parseIsoTime(std::string_view text, QTime *out)
{
    int h = 0, m = 0, s = 0, ms = 0;
    if (text.size() < 5 || text[2] != ':' || !digits(text, 0, 2, &h) || !digits(text, 3, 2, &m))
        return false;
    if (text.size() > 5) {
        // A text of 6 or 7 characters, such as "12:30:", is neither HH:MM nor HH:MM:SS and is
        // refused.
        if (text.size() < 8 || text[5] != ':' || !digits(text, 6, 2, &s))
            return false;
        if (text.size() > 8) {
            const std::size_t fraction = text.size() - 9;
            if (text[8] != '.' || fraction < 1 || fraction > 3 || !digits(text, 9, fraction, &ms))
                return false;
            for (std::size_t i = fraction; i < 3; ++i)
                ms *= 10;
        }
    }
    if (!QTime::isValid(h, m, s, ms))
        return false;
    *out = QTime(h, m, s, ms);
    return true;
}

bool parseStampOf(TFieldType type, std::string_view text, qint64 *out)
{
    QDate date;
    QTime time;
    if (type == ftDate) {
        if (!parseIsoDate(text, &date))
            return false;
        *out = dateToStamp(date);
        return true;
    }
    if (type == ftTime) {
        if (!parseIsoTime(text, &time))
            return false;
        *out = timeToStamp(time);
        return true;
    }
    // A date alone is midnight of that date.
    if (!parseIsoDate(text.substr(0, 10), &date))
        return false;
    if (text.size() > 10) {
        // The shortest accepted text with a time has 16 characters, as in 2024-05-01T12:30.
        if ((text[10] != 'T' && text[10] != ' ') || !parseIsoTime(text.substr(11), &time))
            return false;
    } else {
        time = QTime(0, 0);
    }
    *out = dateToStamp(date) + timeToStamp(time);
    return true;
}

bool integerFits(TFieldType type, qint64 value)
{
    switch (type) {
    case ftSmallint:
        return value >= -32768 && value <= 32767;
    case ftWord:
        return value >= 0 && value <= 65535;
    case ftLargeint:
        return true;
    // Types without a case of their own are held to the 32-bit range.
    default:
        return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
    }
}

// Writes one column's cells; string columns convert each distinct text once.
class TColumnWriter
{
public:
    TColumnWriter(TMemTable &table, int column, const TFieldDef &def)
        : m_table(table)
        , m_column(column)
        , m_def(def)
        , m_kind(columnKindOf(def.dataType))
    {
    }

    // Empty text when the value is written; otherwise what is wrong with it.
    QString write(int row, std::string_view text)
    {
        switch (m_kind) {
        case TColumnKind::String: {
            // A text seen before is stored by its code without being decoded or checked again;
            // only texts that passed both checks get into m_codes.
            const auto found = m_codes.find(text);
            if (found != m_codes.end()) {
                m_table.setStringCode(m_column, row, found->second);
                return {};
            }
            QString value;
            if (!decodeUtf8(text, &value))
                return QStringLiteral("the text is not valid UTF-8");
            // Length is measured after decoding, in QString units rather than bytes: a two-letter
            // Greek text has size 2 though it takes 4 bytes in UTF-8. A size of 0 sets no limit.
            if (m_def.size > 0 && value.size() > m_def.size)
                return QStringLiteral("a text of %1 characters is longer than the column's size %2")
                    .arg(value.size())
                    .arg(m_def.size);
            const quint32 code = m_table.stringCode(m_column, value);
            m_codes.emplace(text, code);
            m_table.setStringCode(m_column, row, code);
            return {};
        }
        case TColumnKind::Integer: {
            qint64 value = 0;
            if (!parseInt64(text, &value))
                return QStringLiteral("\"%1\" is not a whole number").arg(shownValue(text));
            // parseInt64() accepts the 64-bit range; 40000 fits ftWord but not ftSmallint.
            if (!integerFits(m_def.dataType, value))
                return QStringLiteral("%1 is out of range for %2")
                    .arg(value)
                    .arg(fieldTypeName(m_def.dataType));
            m_table.setInteger(m_column, row, value);
            return {};
        }
        case TColumnKind::Boolean: {
            const QString value = QString::fromUtf8(text.data(), qsizetype(text.size()));
            if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1"))
                m_table.setBoolean(m_column, row, true);
            else if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
                || value == QLatin1String("0"))
                m_table.setBoolean(m_column, row, false);
            else
                return QStringLiteral("\"%1\" is not true or false").arg(shownValue(text));
            return {};
        }
        case TColumnKind::Real: {
            double value = 0;
            if (!parseDouble(text, &value))
                return QStringLiteral("\"%1\" is not a number (the decimal point is \".\")")
                    .arg(shownValue(text));
            m_table.setReal(m_column, row, value);
            return {};
        }
        case TColumnKind::DateTime: {
            qint64 stamp = 0;
            if (!parseStampOf(m_def.dataType, text, &stamp)) {
                // The form shown must match what parseStampOf() accepts for the same type.
                const char *form = m_def.dataType == ftDate ? "YYYY-MM-DD"
                    : m_def.dataType == ftTime              ? "HH:MM[:SS[.zzz]]"
                                                            : "YYYY-MM-DD[THH:MM[:SS[.zzz]]]";
                return QStringLiteral("\"%1\" is not a valid %2 (%3)")
                    .arg(shownValue(text),
                        m_def.dataType == ftDate       ? QStringLiteral("date")
                            : m_def.dataType == ftTime ? QStringLiteral("time")
                                                       : QStringLiteral("date and time"),
                        QLatin1String(form));
            }
            m_table.setDateTime(m_column, row, stamp);
            return {};
        }
        }
        return QStringLiteral("the column's type cannot hold values");
    }

private:
    TMemTable &m_table;
    int m_column;
    TFieldDef m_def;
    TColumnKind m_kind;
    // Views into the file bytes or the tokenizer's arena: both outlive the import.
    std::unordered_map<std::string_view, quint32> m_codes;
};

} // namespace

void importCsv(
    const QString &fileName, const QByteArray &bytes, const QList<TFieldDef> &columns, TMemTable &table)
{
    const std::string_view all(bytes.constData(), std::size_t(bytes.size()));
    const auto fail = [&fileName](qint64 line, const QString &what) {
        throw EZyrError(QStringLiteral("%1: line %2: %3").arg(fileName).arg(line).arg(what));
    };

    // First pass: the header, the shape of every record and the row count.
    std::vector<TCsvField> fields;
    qint64 rows = 0;
    {
        // The tokenizer's arena goes away with this block, so views left in fields must not be
        // read until the second tokenizer refills it.
        TCsvTokenizer tokenizer(fileName, all);
        if (!tokenizer.next(fields))
            fail(1, QStringLiteral("the file is empty; it needs a header row naming the columns"));
        QStringList header;
        for (const TCsvField &f : fields) {
            header << QString::fromUtf8(f.text.data(), qsizetype(f.text.size()));
            if (!fitsNameList(header.last()))
                fail(1,
                    QStringLiteral("column %1: %2").arg(header.size()).arg(nameListProblem(header.last())));
        }
        QStringList expected;
        for (const TFieldDef &def : columns)
            expected << def.name;
        // Names must match in number, order and spelling, because the columns are addressed by
        // position from here on.
        if (header != expected)
            fail(1,
                QStringLiteral("the header row names the columns \"%1\"; the definition's Columns are \"%2\"")
                    .arg(header.join(QLatin1Char(',')), expected.join(QLatin1Char(','))));
        while (tokenizer.next(fields)) {
            // This check is what lets the second pass index writers by field position.
            if (qsizetype(fields.size()) != columns.size())
                fail(tokenizer.recordLine(),
                    QStringLiteral("%1 fields; the header has %2").arg(fields.size()).arg(columns.size()));
            ++rows;
        }
    }
    // rows is counted in 64 bits; the limit makes the cast to int below lossless.
    if (rows > std::numeric_limits<int>::max() - 1)
        fail(1, QStringLiteral("more than %1 rows").arg(std::numeric_limits<int>::max() - 1));

    // The checks above throw with the table still as the caller passed it; from here on it is
    // rebuilt.
    table.setDataNull();
    table.clearFields();
    for (const TFieldDef &def : columns)
        table.addField(def.name, def.dataType, def.size, false);
    table.createDataSet();

    // Second pass: the values, written column by column into null rows.
    std::vector<TColumnWriter> writers;
    writers.reserve(std::size_t(columns.size()));
    for (int c = 0; c < columns.size(); ++c)
        writers.emplace_back(table, c, columns.at(c));
    TCsvTokenizer tokenizer(fileName, all);
    tokenizer.next(fields); // header
    try {
        const int first = table.beginBulk(int(rows));
        for (int r = 0; r < rows; ++r) {
            // The return value needs no test: the first pass read the same bytes and counted the
            // rows.
            tokenizer.next(fields);
            for (std::size_t c = 0; c < fields.size(); ++c) {
                if (fields[c].text.empty())
                    continue; // rows start null
                const QString problem = writers[c].write(first + r, fields[c].text);
                if (!problem.isEmpty())
                    fail(tokenizer.recordLine(),
                        QStringLiteral("column \"%1\": %2").arg(columns.at(int(c)).name, problem));
            }
        }
        table.endBulk();
    } catch (...) {
        // The error may come from beginBulk() itself, before a bulk load is open, hence the test.
        if (table.inBulk())
            table.endBulk();
        table.setDataNull();
        throw;
    }
}
