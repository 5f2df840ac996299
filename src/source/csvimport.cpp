/*
 * Reads comma-separated text into a typed table, or guesses column types from such text. An import
 * checks the header, cuts the remaining bytes into segments of whole records and goes over them
 * twice in parallel: the first pass counts rows and lines and checks the shape of each record, the
 * second converts the values. The counts between the passes give each segment its own range of
 * rows and its true line numbers, so the threads need no order among themselves. The tokenizer
 * serves both passes as well as the guessing, which runs on one thread and creates no table.
 */
#include "source/csvimport.h"

#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/base/parallel.h"
#include "platform/table/bulkfill.h"
#include "platform/table/namelist.h"
#include "source/rowsource.h"
#include "source/valuetext.h"

#include <QDate>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace valuetext;

namespace {

// One field of a record: a view into the file, or into the unescaped copy
// when the field was quoted and held doubled quotes.
struct TCsvField {
    // Valid only while the file's bytes and the tokenizer that read the field both live.
    std::string_view text;
    bool quoted = false;
};

// Splits the bytes into records. Fields are views; only a quoted field with
// doubled quotes is copied (into the tokenizer's arena, which lives as long
// as the tokenizer).
class TCsvTokenizer
{
public:
    // bytes: whole records; firstLine: the line bytes start on.
    TCsvTokenizer(const QString &fileName, std::string_view bytes, qint64 firstLine = 1)
        : m_fileName(fileName)
        , m_p(bytes.data())
        , m_end(bytes.data() + bytes.size())
        , m_line(firstLine)
        , m_recordLine(firstLine)
    {
        // Skips a UTF-8 byte order mark, but only at the start of the file. A reader with another
        // first line starts in the middle of the file or counts from 0, and takes its first bytes
        // as data.
        if (firstLine == 1 && bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
            m_p += 3;
    }

    // Line of the record read last (1-based, where it starts).
    qint64 recordLine() const { return m_recordLine; }
    // The line the tokenizer has reached.
    qint64 line() const { return m_line; }
    // Just past the last record's line break after next(), which is how importCsv finds where the
    // header ends and the records begin.
    const char *position() const { return m_p; }

    // The next non-blank record; false at the end of the bytes.
    bool next(std::vector<TCsvField> &fields)
    {
        // The caller's vector is reused from record to record, so its earlier fields are gone
        // after this call. Since blank lines are no records, an empty value in a one-column file
        // has to be written as "" to count as a row.
        fields.clear();
        // Blank lines are skipped.
        while (m_p < m_end && (*m_p == '\n' || *m_p == '\r'))
            skipLineBreak();
        if (m_p >= m_end)
            return false;
        m_recordLine = m_line;
        for (;;) {
            // Reads a field before looking for the end, so a comma at the very end of the bytes
            // still yields an empty last field: "a," gives two fields, "a" and an empty one.
            fields.push_back(readField());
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
    void skipLineBreak()
    {
        // Expects m_p to stand on a line break. CR LF is taken as one break and a lone CR or LF as
        // one each, so line numbers agree whichever ending the file uses.
        if (*m_p == '\r' && m_p + 1 < m_end && m_p[1] == '\n')
            ++m_p;
        ++m_p;
        ++m_line;
    }

    // what: English; text: the same for the viewer (TErrorTexts).
    [[noreturn]] void fail(qint64 line, const char *what, const char *text) const
    {
        throw ETranslated<EZyrError>(
            QStringLiteral("%1: line %2: %3").arg(m_fileName).arg(line).arg(QLatin1String(what)),
            { QT_TRANSLATE_NOOP("TErrorTexts", "%1: γραμμή %2: %3"),
                { m_fileName, QString::number(line), QCoreApplication::translate("TErrorTexts", text) } });
    }

    TCsvField readField()
    {
        TCsvField field;
        // Quotes open a field only as its very first character. Spaces are not trimmed, so a blank
        // before the opening quote makes it an unquoted field, and the quote then fails below.
        if (m_p < m_end && *m_p == '"')
            return readQuoted();
        const char *start = m_p;
        while (m_p < m_end && *m_p != ',' && *m_p != '\n' && *m_p != '\r') {
            if (*m_p == '"')
                fail(m_line, "a quote inside a field that does not start with one",
                    QT_TRANSLATE_NOOP("TErrorTexts", "εισαγωγικά μέσα σε πεδίο που δεν αρχίζει με αυτά"));
            ++m_p;
        }
        field.text = std::string_view(start, std::size_t(m_p - start));
        return field;
    }

    TCsvField readQuoted()
    {
        // Kept because the field may span lines: a missing closing quote is noticed only at the
        // end of the bytes, and the line where the field opened is the useful one to report.
        const qint64 startLine = m_line;
        ++m_p; // opening quote
        const char *start = m_p;
        std::string *copy = nullptr;
        for (;;) {
            if (m_p >= m_end)
                fail(startLine, "a quoted field is not closed before the end of the file",
                    QT_TRANSLATE_NOOP(
                        "TErrorTexts", "ένα πεδίο σε εισαγωγικά δεν κλείνει πριν από το τέλος του αρχείου"));
            const char c = *m_p;
            if (c == '"') {
                if (m_p + 1 < m_end && m_p[1] == '"') {
                    // A doubled quote: from here on the field needs a copy.
                    if (!copy) {
                        // Copies what was read before the pair; the loop then appends to the copy.
                        // For "a""b" the copy starts as a, receives one quote, the pair is stepped
                        // over, and b follows, giving a"b. A field without doubled quotes never
                        // allocates.
                        copy = &m_arena.emplace_back(start, std::size_t(m_p - start));
                    }
                    copy->push_back('"');
                    m_p += 2;
                    continue;
                }
                break;
            }
            // A CR followed by LF is not counted here, because the LF counts on the next turn;
            // otherwise each CR LF inside a quoted field would add two lines.
            if (c == '\n' || (c == '\r' && !(m_p + 1 < m_end && m_p[1] == '\n')))
                ++m_line;
            if (copy)
                copy->push_back(c);
            ++m_p;
        }
        TCsvField field;
        field.quoted = true;
        // The view of the copy is taken only now, after the last push_back, since a growing string
        // may move its characters.
        field.text = copy ? std::string_view(*copy) : std::string_view(start, std::size_t(m_p - start));
        ++m_p; // closing quote
        if (m_p < m_end && *m_p != ',' && *m_p != '\n' && *m_p != '\r')
            fail(m_line, "text after the closing quote of a field",
                QT_TRANSLATE_NOOP("TErrorTexts", "κείμενο μετά τα εισαγωγικά που κλείνουν ένα πεδίο"));
        return field;
    }

    QString m_fileName;
    const char *m_p;
    const char *m_end;
    qint64 m_line;
    qint64 m_recordLine;
    // A deque, because emplace_back leaves its existing elements where they are. In a vector,
    // growth would move the strings and could break the views already handed out as fields.
    std::deque<std::string> m_arena;
};

// Text for an error message, cut to 40 UTF-16 units plus an ellipsis so that a huge cell does not
// fill the message. Bytes that are not valid UTF-8 show as replacement characters.
QString shownValue(std::string_view text)
{
    QString shown = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("…");
    return shown;
}

// Writes one column's cells of one part of the rows; string columns convert
// each distinct text once per part.
class TColumnWriter
{
public:
    // Fixes the storage kind and integer width once per column, so that writeNull and write choose
    // the same array for the same column.
    TColumnWriter(TBulkFill::TPart &part, int column, const TFieldDef &def)
        : m_part(part)
        , m_column(column)
        , m_def(def)
        , m_kind(columnKindOf(def.dataType))
        , m_wide(def.dataType == ftLargeint)
    {
    }

    // Puts 0 in the cell besides setting the null flag, so what lies under a null does not depend
    // on what the storage held before.
    void writeNull(int row)
    {
        switch (m_kind) {
        case TColumnKind::String:
            m_part.codes(m_column)[row] = 0;
            break;
        case TColumnKind::Integer:
        case TColumnKind::Boolean:
            if (m_wide)
                m_part.int64s(m_column)[row] = 0;
            else
                m_part.int32s(m_column)[row] = 0;
            break;
        case TColumnKind::Real:
            m_part.reals(m_column)[row] = 0;
            break;
        case TColumnKind::DateTime:
            m_part.int64s(m_column)[row] = 0;
            break;
        }
        m_part.setNull(m_column, row);
    }

    // Empty when the value is written; otherwise what is wrong with it.
    TProblem write(int row, std::string_view text)
    {
        switch (m_kind) {
        case TColumnKind::String: {
            // Looks up the raw bytes before decoding them. A column with "Athens" in ten thousand
            // rows of a part is decoded and added once, and the other rows only copy the code.
            // Texts with a problem are not remembered, as the import ends at them.
            const auto found = m_codes.find(text);
            if (found != m_codes.end()) {
                m_part.codes(m_column)[row] = found->second;
                return {};
            }
            QString value;
            if (!decodeUtf8(text, &value))
                return invalidUtf8();
            // The limit counts UTF-16 units of the decoded text, not bytes: "Αθήνα" is 10 bytes
            // but counts as 5. A size of 0 sets no limit.
            if (m_def.size > 0 && value.size() > m_def.size)
                return textTooLong(value.size(), m_def.size);
            const quint32 code = m_part.addText(m_column, value);
            m_codes.emplace(text, code);
            m_part.codes(m_column)[row] = code;
            return {};
        }
        case TColumnKind::Integer: {
            qint64 value = 0;
            if (!parseInt64(text, &value))
                return { QStringLiteral("\"%1\" is not a whole number").arg(shownValue(text)),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "το «%1» δεν είναι ακέραιος αριθμός"),
                        { shownValue(text) } } };
            // Must come before the store: the qint32 cast below would silently cut a number too
            // large for the column, such as 3000000000.
            if (!integerFits(m_def.dataType, value))
                return outOfRange(value, m_def.dataType);
            if (m_wide)
                m_part.int64s(m_column)[row] = value;
            else
                m_part.int32s(m_column)[row] = qint32(value);
            return {};
        }
        case TColumnKind::Boolean: {
            bool value = false;
            if (!parseBoolean(text, &value))
                return { QStringLiteral("\"%1\" is not true or false").arg(shownValue(text)),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "το «%1» δεν είναι true ή false"),
                        { shownValue(text) } } };
            m_part.int32s(m_column)[row] = value ? 1 : 0;
            return {};
        }
        case TColumnKind::Real: {
            double value = 0;
            if (!parseDouble(text, &value))
                return { QStringLiteral("\"%1\" is not a number (the decimal point is \".\")")
                             .arg(shownValue(text)),
                    { QT_TRANSLATE_NOOP(
                          "TErrorTexts", "το «%1» δεν είναι αριθμός (η υποδιαστολή είναι η τελεία «.»)"),
                        { shownValue(text) } } };
            m_part.reals(m_column)[row] = value;
            return {};
        }
        case TColumnKind::DateTime: {
            qint64 stamp = 0;
            if (!parseStampOf(m_def.dataType, text, &stamp)) {
                // The form named in the message follows the column's type, while dates, times and
                // both together share the same 64-bit storage.
                const char *form = m_def.dataType == ftDate ? "YYYY-MM-DD"
                    : m_def.dataType == ftTime              ? "HH:MM[:SS[.zzz]]"
                                                            : "YYYY-MM-DD[THH:MM[:SS[.zzz]]]";
                if (m_def.dataType == ftDate)
                    return { QStringLiteral("\"%1\" is not a valid date (%2)")
                                 .arg(shownValue(text), QLatin1String(form)),
                        { QT_TRANSLATE_NOOP("TErrorTexts", "το «%1» δεν είναι έγκυρη ημερομηνία (%2)"),
                            { shownValue(text), QLatin1String(form) } } };
                if (m_def.dataType == ftTime)
                    return { QStringLiteral("\"%1\" is not a valid time (%2)")
                                 .arg(shownValue(text), QLatin1String(form)),
                        { QT_TRANSLATE_NOOP("TErrorTexts", "το «%1» δεν είναι έγκυρη ώρα (%2)"),
                            { shownValue(text), QLatin1String(form) } } };
                return { QStringLiteral("\"%1\" is not a valid date and time (%2)")
                             .arg(shownValue(text), QLatin1String(form)),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "το «%1» δεν είναι έγκυρη ημερομηνία και ώρα (%2)"),
                        { shownValue(text), QLatin1String(form) } } };
            }
            m_part.int64s(m_column)[row] = stamp;
            return {};
        }
        }
        return { QStringLiteral("the column's type cannot hold values"),
            { QT_TRANSLATE_NOOP("TErrorTexts", "ο τύπος της στήλης δεν μπορεί να έχει τιμές"), {} } };
    }

private:
    TBulkFill::TPart &m_part;
    int m_column;
    TFieldDef m_def;
    TColumnKind m_kind;
    bool m_wide;
    // Views into the file bytes or the tokenizer's arena: both outlive the part.
    std::unordered_map<std::string_view, quint32> m_codes;
};

// Below a megabyte a segment is not worth a thread of its own.
size_t minimumSegmentBytes = 1 << 20;

// A run of whole records: where it starts and ends, and once counted, the
// line it starts on and its rows before it.
struct TSegment {
    std::string_view bytes;
    // Lines and rows are filled in by countRecords, on the segment's own thread; importCsv then
    // derives the two starting values from the segments before it.
    qint64 lines = 0; // line breaks in it
    qint64 rows = 0; // records in it
    qint64 firstLine = 0;
    qint64 firstRow = 0;
};

// Cuts the records into at most `parts` segments of about equal size, at line
// feeds outside quoted fields: an even number of quotes before a place means
// it is outside one, since a quoted field holds its quotes doubled. (In a
// file whose quotes are wrong the cuts may fall anywhere; the records before
// the fault still read as they are, so the fault is still the first error.)
std::vector<TSegment> cutRecords(std::string_view records, int parts)
{
    const size_t minimum = std::max<size_t>(1, minimumSegmentBytes);
    // Limits the parts so that each has the minimum size: 2.5 MiB with a minimum of 1 MiB gives at
    // most 2, even if 8 were asked for. Anything smaller than the minimum still gets one part.
    parts = int(std::max<size_t>(1, std::min<size_t>(size_t(parts), records.size() / minimum)));
    std::vector<size_t> rough(size_t(parts) + 1);
    for (int i = 0; i <= parts; ++i)
        rough[size_t(i)] = records.size() / size_t(parts) * size_t(i);
    // The division above rounds down, so the last boundary is set to the exact end; otherwise the
    // remaining bytes would go uncounted.
    rough[size_t(parts)] = records.size();
    // Quotes before each rough cut, counted in parallel.
    std::vector<size_t> quotes(size_t(parts), 0);
    runParallel(parts, [&](int i) {
        const char *p = records.data() + rough[size_t(i)];
        const char *end = records.data() + rough[size_t(i) + 1];
        size_t n = 0;
        while ((p = static_cast<const char *>(std::memchr(p, '"', size_t(end - p))))) {
            ++n;
            ++p;
        }
        quotes[size_t(i)] = n;
    });
    std::vector<size_t> cuts = { 0 };
    size_t odd = 0; // quotes before rough[i], mod 2
    for (int i = 1; i < parts; ++i) {
        // Only odd or even matters, so the sum is kept modulo 2. A rough cut between the two
        // quotes of a doubled pair comes out right too: in "a""b" two quotes lie before it, which
        // reads as outside, and the very next quote switches back to inside.
        odd = (odd + quotes[size_t(i) - 1]) & 1;
        // From the rough cut on; or, when the last cut passed it, from that
        // cut, which is outside quotes.
        size_t at = rough[size_t(i)];
        bool inside = odd;
        // Happens when one long record reaches past the next rough cut. Scanning again from the
        // rough cut would find an earlier or the same line feed and put the cuts out of order.
        if (cuts.back() > at) {
            at = cuts.back();
            inside = false;
        }
        // Seeks the first line feed outside quotes. Lone CRs are not cut at, so a file that ends
        // its records with CR alone stays a single segment.
        while (at < records.size() && (inside || records[at] != '\n')) {
            if (records[at] == '"')
                inside = !inside;
            ++at;
        }
        if (at >= records.size())
            break;
        // The cut falls after the line feed, so each segment keeps its final line break and the
        // next one starts on a fresh record.
        cuts.push_back(at + 1);
    }
    cuts.push_back(records.size());
    std::vector<TSegment> segments;
    // Equal neighbouring cuts would give an empty segment and are skipped. Fewer segments than
    // parts may result, so callers must go by the size of the returned list.
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        if (cuts[i + 1] > cuts[i])
            segments.push_back({ records.substr(cuts[i], cuts[i + 1] - cuts[i]) });
    // A file with only a header still gets one empty segment, so both passes run as usual and
    // yield a table without rows.
    if (segments.empty())
        segments.push_back({ records.substr(0, 0) });
    return segments;
}

// The records of a segment: their count, and its line breaks; false when a
// record does not tokenize or does not have `columns` fields.
bool countRecords(const QString &fileName, TSegment &segment, qsizetype columns)
{
    TCsvTokenizer tokenizer(fileName, segment.bytes, 0);
    std::vector<TCsvField> fields;
    try {
        while (tokenizer.next(fields)) {
            if (qsizetype(fields.size()) != columns)
                return false;
            ++segment.rows;
        }
    } catch (const EZyrError &) {
        // The error is dropped because its line is relative to this segment and an earlier segment
        // may hold an earlier fault. importCsv reads the records again in order to report the
        // right one.
        return false;
    }
    segment.lines = tokenizer.line();
    return true;
}

} // namespace

void setMinimumCsvSegmentBytes(std::size_t bytes)
{
    // Passing 0 restores the default of one megabyte. cutRecords reads the value at the start of
    // each import, so a change affects later imports only.
    minimumSegmentBytes = bytes ? bytes : std::size_t(1) << 20;
}

// Replaces the table's fields and rows with the file's. Throws EZyrError naming the file and line
// when the header, a record's shape or a value is wrong.
void importCsv(
    const QString &fileName, const QByteArray &bytes, const QList<TFieldDef> &columns, TMemTable &table)
{
    const std::string_view all(bytes.constData(), std::size_t(bytes.size()));
    const auto fail = [&fileName](qint64 line, const TProblem &what) {
        throwProblem(what.within(QStringLiteral("%1: line %2: %3"),
            QT_TRANSLATE_NOOP("TErrorTexts", "%1: γραμμή %2: %3"), { fileName, QString::number(line) }));
    };

    // The header names the columns in order.
    std::vector<TCsvField> fields;
    TCsvTokenizer headerReader(fileName, all);
    // A file holding nothing but a byte order mark or blank lines also ends here, since next()
    // finds no record in it.
    if (!headerReader.next(fields))
        fail(1,
            { QStringLiteral("the file is empty; it needs a header row naming the columns"),
                { QT_TRANSLATE_NOOP("TErrorTexts",
                      "το αρχείο είναι κενό· χρειάζεται μια γραμμή επικεφαλίδας με τα ονόματα των στηλών"),
                    {} } });
    QStringList header;
    for (const TCsvField &f : fields) {
        header << QString::fromUtf8(f.text.data(), qsizetype(f.text.size()));
        if (!fitsNameList(header.last()))
            fail(1,
                nameListProblem(header.last())
                    .within(QStringLiteral("column %1: %2"), QT_TRANSLATE_NOOP("TErrorTexts", "στήλη %1: %2"),
                        { QString::number(header.size()) }));
    }
    QStringList expected;
    for (const TFieldDef &def : columns)
        expected << def.name;
    // Names must agree in number, order and letter case. As a header has at least one field, an
    // empty list of columns is refused here too, so the code below can count on one column or
    // more.
    if (header != expected)
        fail(1,
            { QStringLiteral("the header row names the columns \"%1\"; the definition's Columns are \"%2\"")
                    .arg(header.join(QLatin1Char(',')), expected.join(QLatin1Char(','))),
                { QT_TRANSLATE_NOOP("TErrorTexts",
                      "η γραμμή επικεφαλίδας ονομάζει τις στήλες «%1»· οι Columns του ορισμού είναι «%2»"),
                    { header.join(QLatin1Char(',')), expected.join(QLatin1Char(',')) } } });
    const std::string_view records = all.substr(std::size_t(headerReader.position() - all.data()));
    const qint64 recordsLine = headerReader.line();

    // First pass, a thread a segment: the shape of every record and the row
    // count. A fault is reported as reading the records in order finds it.
    std::vector<TSegment> segments = cutRecords(records, parallelParts());
    // One char for each segment rather than vector<bool>, which packs its flags into shared words
    // that threads could not write independently.
    std::vector<char> counted(segments.size(), 0);
    runParallel(int(segments.size()),
        [&](int i) { counted[size_t(i)] = countRecords(fileName, segments[size_t(i)], columns.size()); });
    if (std::find(counted.begin(), counted.end(), 0) != counted.end()) {
        // Reads everything again on one thread from the true line number, so the first fault in
        // file order is reported, whichever segment failed first.
        TCsvTokenizer tokenizer(fileName, records, recordsLine);
        while (tokenizer.next(fields))
            if (qsizetype(fields.size()) != columns.size())
                fail(tokenizer.recordLine(),
                    { QStringLiteral("%1 fields; the header has %2").arg(fields.size()).arg(columns.size()),
                        { QT_TRANSLATE_NOOP("TErrorTexts", "%1 πεδία· η επικεφαλίδα έχει %2"),
                            { QString::number(fields.size()), QString::number(columns.size()) } } });
        // Unreachable for a segment that failed to count: the tokenizer
        // throws its own error above.
        fail(recordsLine,
            { QStringLiteral("the records could not be read"),
                { QT_TRANSLATE_NOOP("TErrorTexts", "οι εγγραφές δεν διαβάζονται"), {} } });
    }
    qint64 rows = 0, line = recordsLine;
    for (TSegment &segment : segments) {
        segment.firstRow = rows;
        segment.firstLine = line;
        rows += segment.rows;
        line += segment.lines;
    }
    // Row numbers are handed on as int, so the total is checked here, before the casts below could
    // overflow.
    if (rows > std::numeric_limits<int>::max() - 1)
        fail(1,
            { QStringLiteral("more than %1 rows").arg(std::numeric_limits<int>::max() - 1),
                { QT_TRANSLATE_NOOP("TErrorTexts", "περισσότερες από %1 γραμμές"),
                    { QString::number(std::numeric_limits<int>::max() - 1) } } });

    // Nothing before this point touches the table, so a wrong header, a misshapen record or too
    // many rows leaves its old contents in place.
    table.setDataNull();
    table.clearFields();
    for (const TFieldDef &def : columns)
        table.addField(def.name, def.dataType, def.size, false);
    table.createDataSet();

    // Second pass, a thread a segment: the values, straight into the rows.
    try {
        TBulkFill fill(table, int(rows));
        std::vector<TBulkFill::TPart *> parts;
        // The parts are added on this thread, in segment order, before any worker starts; each
        // worker then uses only its own part.
        for (const TSegment &segment : segments)
            parts.push_back(&fill.addPart(int(segment.firstRow), int(segment.rows)));
        runParallel(int(segments.size()), [&](int i) {
            const TSegment &segment = segments[size_t(i)];
            TBulkFill::TPart &part = *parts[size_t(i)];
            // Writers belong to one segment, since the text codes they remember come from that
            // segment's part and the cached views point into this thread's tokenizer or the file.
            std::vector<TColumnWriter> writers;
            writers.reserve(std::size_t(columns.size()));
            for (int c = 0; c < columns.size(); ++c)
                writers.emplace_back(part, c, columns.at(c));
            std::vector<TCsvField> cells;
            TCsvTokenizer tokenizer(fileName, segment.bytes, segment.firstLine);
            for (int r = part.firstRow(); r < part.firstRow() + part.rowCount(); ++r) {
                // The result needs no check: the first pass read the same bytes and counted
                // exactly these records. It also made sure that each has one cell per column,
                // which keeps writers[c] in range.
                tokenizer.next(cells);
                for (std::size_t c = 0; c < cells.size(); ++c) {
                    // An empty cell is null in every type of column, strings included, and whether
                    // it was quoted makes no difference.
                    if (cells[c].text.empty()) {
                        writers[c].writeNull(r);
                        continue;
                    }
                    const TProblem problem = writers[c].write(r, cells[c].text);
                    if (!problem.isEmpty())
                        fail(tokenizer.recordLine(),
                            problem.within(QStringLiteral("column \"%1\": %2"),
                                QT_TRANSLATE_NOOP("TErrorTexts", "στήλη «%1»: %2"),
                                { columns.at(int(c)).name }));
                }
            }
        });
        fill.finish();
    } catch (...) {
        // The old contents are gone by now, so a failed conversion must not leave a partly filled
        // table behind; the error itself goes on to the caller.
        table.setDataNull();
        throw;
    }
}

// Starts from the assumption that a column could be of any type and lets each value rule types
// out. The whole file is read, because a single late value can change the result.
QList<TFieldDef> inferCsvColumns(const QString &fileName, const QByteArray &bytes)
{
    const std::string_view all(bytes.constData(), std::size_t(bytes.size()));
    std::vector<TCsvField> fields;
    TCsvTokenizer tokenizer(fileName, all);
    if (!tokenizer.next(fields))
        throw ETranslated<EZyrError>(
            QStringLiteral("%1: line 1: the file is empty; it needs a header row naming the columns")
                .arg(fileName),
            { QT_TRANSLATE_NOOP("TErrorTexts",
                  "%1: γραμμή 1: το αρχείο είναι κενό· χρειάζεται μια γραμμή επικεφαλίδας με τα ονόματα των "
                  "στηλών"),
                { fileName } });
    // The type flags only ever go from true to false, while wide and any only go from false to
    // true, so the order of the rows does not matter.
    struct TGuess {
        bool integer = true, wide = false, real = true, boolean = true, date = true, dateTime = true,
             any = false;
    };
    QList<TFieldDef> columns;
    for (const TCsvField &f : fields) {
        TFieldDef def;
        def.name = QString::fromUtf8(f.text.data(), qsizetype(f.text.size()));
        def.dataType = ftString;
        columns << def;
    }
    std::vector<TGuess> guesses(size_t(columns.size()));
    while (tokenizer.next(fields)) {
        if (qsizetype(fields.size()) != columns.size())
            throw ETranslated<EZyrError>(QStringLiteral("%1: line %2: %3 fields; the header has %4")
                                             .arg(fileName)
                                             .arg(tokenizer.recordLine())
                                             .arg(fields.size())
                                             .arg(columns.size()),
                { QT_TRANSLATE_NOOP("TErrorTexts", "%1: γραμμή %2: %3 πεδία· η επικεφαλίδα έχει %4"),
                    { fileName, QString::number(tokenizer.recordLine()), QString::number(fields.size()),
                        QString::number(columns.size()) } });
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const std::string_view text = fields[c].text;
            // Empty cells are nulls and say nothing about the type.
            if (text.empty())
                continue;
            TGuess &g = guesses[c];
            g.any = true;
            qint64 whole = 0;
            double real = 0;
            bool flag = false;
            QDate date;
            qint64 stamp = 0;
            // "12" and then "3000000000" keep integer and set wide, giving ftLargeint. If "3.5"
            // follows, integer falls and the column becomes ftFloat, with wide no longer
            // consulted.
            if (g.integer) {
                if (!parseInt64(text, &whole))
                    g.integer = false;
                else if (!integerFits(ftInteger, whole))
                    g.wide = true;
            }
            // Tested only once integer has fallen, as whole numbers are numbers anyway. It must
            // follow the integer test so that the value that ended integer is itself tried as a
            // real.
            if (g.real && !g.integer && !parseDouble(text, &real))
                g.real = false;
            if (g.boolean && !parseBoolean(text, &flag))
                g.boolean = false;
            if (g.date && !parseIsoDate(text, &date))
                g.date = false;
            // Same scheme for dates: "2024-01-05" keeps date, then "2024-01-05T10:30" ends it and
            // is tried as a date with time, giving ftDateTime.
            if (g.dateTime && !g.date && !parseStampOf(ftDateTime, text, &stamp))
                g.dateTime = false;
        }
    }
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const TGuess &g = guesses[size_t(c)];
        // A column without values still has all its type flags set and would come out as
        // ftInteger; skipping it leaves it ftString.
        if (!g.any)
            continue;
        // The narrower type wins when several remain: integer before real, date before date with
        // time. When none remains, the column stays ftString. Times alone have no guess here, so
        // ftTime is never chosen.
        if (g.integer)
            columns[c].dataType = g.wide ? ftLargeint : ftInteger;
        else if (g.real)
            columns[c].dataType = ftFloat;
        else if (g.boolean)
            columns[c].dataType = ftBoolean;
        else if (g.date)
            columns[c].dataType = ftDate;
        else if (g.dateTime)
            columns[c].dataType = ftDateTime;
    }
    return columns;
}
