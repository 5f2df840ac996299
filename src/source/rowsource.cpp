/*
 * Moves rows from a reader into an in-memory table and supplies the messages and column checks
 * that readers share. A filler recreates the table, collects cells in per-column buffers, and
 * copies them over as one bulk write whenever the batch is full. The reader must set each cell of
 * a row, end the row, and call finish after the last one; a filler destroyed before that closes
 * the table, so a failed read leaves no half-filled data behind. Progress, cancelling and the row
 * limit are handled as rows end. The remaining functions build bilingual problems, compare column
 * lists and measure texts.
 */
#include "source/rowsource.h"

#include "platform/base/errortext.h"
#include "platform/text/textcompare.h"
#include "source/valuetext.h"

#include <algorithm>
#include <limits>

namespace {

// Rows written into the table at once: big enough that a batch's cost is
// small beside its rows, small enough that a batch holds little memory.
constexpr int batchRows = 4096;
// A text column remembers this many of its texts by their UTF-8 bytes.
constexpr size_t knownTexts = 65536;

} // namespace

TRowSource::~TRowSource() = default;

// Looks the English step up in a fixed table and translates its partner text. The English words
// serve as the key, so a step reworded at its call site falls through to the last line and appears
// untranslated.
QString sourceStepText(const QString &step)
{
    static const struct {
        const char *english;
        const char *text;
    } steps[] = {
        { "connecting", QT_TRANSLATE_NOOP("TErrorTexts", "σύνδεση") },
        { "opening", QT_TRANSLATE_NOOP("TErrorTexts", "άνοιγμα") },
        { "preparing the query", QT_TRANSLATE_NOOP("TErrorTexts", "προετοιμασία του ερωτήματος") },
        { "reading the rows", QT_TRANSLATE_NOOP("TErrorTexts", "ανάγνωση των γραμμών") },
        { "starting a read-only transaction",
            QT_TRANSLATE_NOOP("TErrorTexts", "έναρξη συναλλαγής μόνο για ανάγνωση") },
    };
    for (const auto &s : steps)
        if (step == QLatin1String(s.english))
            return QCoreApplication::translate("TErrorTexts", s.text);
    return step;
}

// Rebuilds the table from the definitions, then gives each column one buffer of batchRows cells,
// chosen by its kind: reals, string codes, or ints. Integer, Boolean and DateTime columns share
// the ints buffer, so a setter of the wrong family would index an empty vector.
TTableFiller::TTableFiller(TMemTable &table, const QList<TFieldDef> &columns, const TReadControl &control)
    : m_table(table)
    , m_defs(columns.begin(), columns.end())
    , m_control(control)
{
    table.setDataNull();
    table.clearFields();
    for (const TFieldDef &def : columns)
        table.addField(def.name, def.dataType, def.size, false);
    table.createDataSet();
    m_cells.resize(m_defs.size());
    for (size_t c = 0; c < m_defs.size(); ++c) {
        const TColumnKind kind = columnKindOf(m_defs[c].dataType);
        m_kinds.push_back(kind);
        TCells &cells = m_cells[c];
        cells.nulls.assign(batchRows, 0);
        if (kind == TColumnKind::Real)
            cells.reals.resize(batchRows);
        else if (kind == TColumnKind::String)
            cells.codes.resize(batchRows);
        else
            cells.ints.resize(batchRows);
    }
}

// Reaching this without finish means that an exception is unwinding or the reader gave up. An open
// bulk write is ended before the table is closed, and the rows already flushed go with it.
TTableFiller::~TTableFiller()
{
    if (!m_finished) {
        if (m_table.inBulk())
            m_table.endBulk();
        m_table.setDataNull();
    }
}

TProblem outOfRange(qint64 value, TFieldType type)
{
    return { QStringLiteral("%1 is out of range for %2").arg(value).arg(fieldTypeName(type)),
        { QT_TRANSLATE_NOOP("TErrorTexts", "το %1 είναι εκτός των ορίων του τύπου %2"),
            { QString::number(value), fieldTypeName(type) } } };
}

TProblem invalidUtf8()
{
    return { QStringLiteral("the text is not valid UTF-8"),
        { QT_TRANSLATE_NOOP("TErrorTexts", "το κείμενο δεν είναι έγκυρο UTF-8"), {} } };
}

// The length is that of a QString, so it counts UTF-16 units: a character outside the basic plane
// counts as two.
TProblem textTooLong(qsizetype length, int size)
{
    return {
        QStringLiteral("a text of %1 characters is longer than the column's size %2").arg(length).arg(size),
        { QT_TRANSLATE_NOOP(
              "TErrorTexts", "ένα κείμενο %1 χαρακτήρων είναι μεγαλύτερο από το μέγεθος %2 της στήλης"),
            { QString::number(length), QString::number(size) } }
    };
}

// An empty name and a repeated name get different messages. The index counts from 0 and the
// message from 1, so c = 2 is reported as column 3.
TProblem unnamedColumn(int c, const QString &name)
{
    if (name.isEmpty())
        return { QStringLiteral("column %1 of the query: it has no name; name it in the query (... AS name)")
                     .arg(c + 1),
            { QT_TRANSLATE_NOOP("TErrorTexts",
                  "η στήλη %1 του ερωτήματος δεν έχει όνομα· δώστε της όνομα στο ερώτημα (... AS όνομα)"),
                { QString::number(c + 1) } } };
    return { QStringLiteral("column %1 of the query: \"%2\" names another column too; name it in the query "
                            "(... AS name)")
                 .arg(c + 1)
                 .arg(name),
        { QT_TRANSLATE_NOOP("TErrorTexts",
              "στήλη %1 του ερωτήματος: το «%2» ονομάζει και άλλη στήλη· δώστε της όνομα στο ερώτημα (... AS "
              "όνομα)"),
            { QString::number(c + 1), name } } };
}

TProblem unheldType(const QString &name, const QString &type, const QString &cast)
{
    // The three-argument arg() replaces all markers in one pass, so a column name that itself
    // contains something like %2 is not expanded again.
    return { QStringLiteral(
                 "column \"%1\" is of type %2, which a cube cannot hold; cast it in the query, e.g. %3")
                 .arg(name, type, cast),
        { QT_TRANSLATE_NOOP("TErrorTexts",
              "η στήλη «%1» είναι τύπου %2, που δεν τον δέχεται ένας κύβος· μετατρέψτε τη στο ερώτημα, π.χ. "
              "%3"),
            { name, type, cast } } };
}

TProblem TTableFiller::setInteger(int c, qint64 value)
{
    const TFieldDef &def = m_defs[size_t(c)];
    if (m_kinds[size_t(c)] == TColumnKind::Integer && !valuetext::integerFits(def.dataType, value))
        return outOfRange(value, def.dataType);
    // Any non-zero value becomes 1, so a Boolean cell holds 0 or 1 whatever number the source
    // used.
    if (m_kinds[size_t(c)] == TColumnKind::Boolean)
        value = value != 0;
    m_cells[size_t(c)].ints[size_t(m_row)] = value;
    return {};
}

TProblem TTableFiller::setText(int c, std::string_view utf8)
{
    TCells &cells = m_cells[size_t(c)];
    // Most text columns of a cube repeat a few values.
    const auto found = cells.known.find(utf8);
    // A hit skips both the decoding and the size check. That is sound because a text enters the
    // map after passing both, and the column's size in m_defs does not change during the fill.
    if (found != cells.known.end()) {
        cells.codes[size_t(m_row)] = found->second;
        return {};
    }
    QString text;
    if (!valuetext::decodeUtf8(utf8, &text))
        return invalidUtf8();
    const int size = m_defs[size_t(c)].size;
    if (size > 0 && text.size() > size)
        return textTooLong(text.size(), size);
    const quint32 code = m_table.stringCode(c, text);
    cells.codes[size_t(m_row)] = code;
    // Once the map is full, new texts still get their code from the table's dictionary; they just
    // take the slower path each time they recur.
    if (cells.known.size() < knownTexts)
        cells.known.emplace(std::string(utf8), code);
    return {};
}

// With a rowLimit of 5000, the 4096th row triggers a flush and a progress call, and row 5000
// returns false with 4096 rows written and 904 waiting for finish. The limit is tested after a row
// has been counted, so a caller must handle a limit of 0 before its first row.
bool TTableFiller::endRow()
{
    ++m_row;
    if (m_row == batchRows) {
        flush();
        if (m_control.onProgress && !m_control.onProgress(m_written))
            throw ESourceCancelled(QStringLiteral("the read was cancelled"));
    }
    return m_control.rowLimit < 0 || rows() < m_control.rowLimit;
}

void TTableFiller::idle(bool *cancelRequested)
{
    // Without a callback there is nobody to cancel the read, so it goes on.
    if (!m_control.onProgress || m_control.onProgress(rows()))
        return;
    if (!cancelRequested)
        throw ESourceCancelled(QStringLiteral("the read was cancelled"));
    *cancelRequested = true;
}

// Copies the buffered rows column by column, so the kind of a column stays the same through the
// inner loop. With m_row = 3 and first = 4096, the buffer rows 0 to 2 land in the table rows 4096
// to 4098.
void TTableFiller::flush()
{
    if (m_row == 0)
        return;
    const int first = m_table.beginBulk(m_row);
    for (size_t c = 0; c < m_cells.size(); ++c) {
        TCells &cells = m_cells[c];
        const int column = int(c);
        for (int r = 0; r < m_row; ++r) {
            const int row = first + r;
            if (cells.nulls[size_t(r)]) {
                // The setters do not clear this mark, so it is reset here; otherwise the same slot
                // of the next batch would turn null as well.
                cells.nulls[size_t(r)] = 0;
                continue; // the new rows are null
            }
            switch (m_kinds[c]) {
            case TColumnKind::String:
                m_table.setStringCode(column, row, cells.codes[size_t(r)]);
                break;
            case TColumnKind::Integer:
                m_table.setInteger(column, row, cells.ints[size_t(r)]);
                break;
            case TColumnKind::Boolean:
                m_table.setBoolean(column, row, cells.ints[size_t(r)] != 0);
                break;
            case TColumnKind::Real:
                m_table.setReal(column, row, cells.reals[size_t(r)]);
                break;
            case TColumnKind::DateTime:
                m_table.setDateTime(column, row, cells.ints[size_t(r)]);
                break;
            }
        }
    }
    m_written += m_row;
    m_row = 0;
}

// Flushes the partly filled batch, which may be empty. The bulk check covers a read without rows,
// where flush returned before beginning a bulk write.
void TTableFiller::finish()
{
    flush();
    if (m_table.inBulk())
        m_table.endBulk();
    m_finished = true;
}

// Measures the dictionary's entries instead of the rows, so the cost follows the number of
// different texts. A text column without entries gives 0.
QList<int> longestTexts(const TMemTable &table)
{
    QList<int> longest;
    for (int c = 0; c < table.fieldCount(); ++c) {
        const TMemColumn &column = table.column(c);
        qsizetype most = 0;
        if (column.kind() == TColumnKind::String) {
            const TStringDictionary &texts = column.dictionary();
            for (qsizetype code = 0; code < texts.size(); ++code)
                most = std::max(most, texts.view(code).size());
        }
        longest << int(std::min<qsizetype>(most, std::numeric_limits<int>::max()));
    }
    return longest;
}

void setTextColumnSize(TMemTable &table, int column, int size)
{
    table.setFieldSize(column, size);
}

void checkColumnsMatch(
    const TProblemValue &source, const QList<TFieldDef> &given, const QList<TFieldDef> &wanted)
{
    // The counts are compared first, which keeps wanted[c] in range in the loop below.
    if (given.size() != wanted.size())
        throwProblem(
            problemOf(QStringLiteral("%1: the query gives %2 columns; the definition's Columns are %3"),
                QT_TRANSLATE_NOOP(
                    "TErrorTexts", "%1: το ερώτημα δίνει %2 στήλες· οι Columns του ορισμού είναι %3"),
                { source, given.size(), wanted.size() }));
    // Stops at the first difference in name or type. The message numbers the query's column from 1
    // but the definition's Columns from 0: c = 0 reads as column 1 and Columns[0].
    for (int c = 0; c < given.size(); ++c)
        if (fieldNameKey(given[c].name) != fieldNameKey(wanted[c].name)
            || given[c].dataType != wanted[c].dataType)
            throwProblem(
                problemOf(QStringLiteral("%1: column %2 of the query is \"%3\" (%4); the definition's "
                                         "Columns[%5] is \"%6\" (%7)"),
                    QT_TRANSLATE_NOOP("TErrorTexts",
                        "%1: η στήλη %2 του ερωτήματος είναι «%3» (%4)· η Columns[%5] του ορισμού είναι «%6» "
                        "(%7)"),
                    { source, c + 1, given[c].name, fieldTypeName(given[c].dataType), c, wanted[c].name,
                        fieldTypeName(wanted[c].dataType) }));
}
