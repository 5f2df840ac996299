/*
 * Reads a report file into a chain of tables with column layouts, builds the same structure from a
 * table in memory, and computes column summaries. A load fills a separate TBrowserReport through
 * TBrowserFileReader and swaps its contents in only after the whole input was accepted, so an
 * error leaves the old report alone. The reader goes front to back and tracks its own byte
 * position: the header, then a data block and a column block per level, and last the LID to MID
 * indexes between neighbouring levels, which later answer detailRows. OnLoaded runs once the new
 * contents are in place.
 */
#include "browser/model/browserfile.h"

#include "browser/model/browserformat.h"
#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/base/inputfile.h"
#include "platform/table/packetsource.h"
#include "platform/text/codepages.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <numeric>

using namespace Qt::StringLiterals;

QString DecimalsFormat(int decimals)
{
    QString format = u"#,##0"_s;
    // Zero decimals add no point, so no lone "." is left at the end; 2 gives "#,##0.00".
    if (decimals > 0)
        format += u'.' + QString(decimals, u'0');
    return format;
}

// ---- TBrowserLevel

TBrowserLevel::TBrowserLevel()
    : m_table(std::make_unique<TMemTable>())
{
}

TBrowserLevel::~TBrowserLevel() = default;

// Adds the non-null cells and lets column.summary pick the result. With the cells 10, null and 20
// the sum is 30 and the average 15, since only two cells count. Over no numbers at all an average
// is null but a sum is 0.
QVariant TBrowserLevel::Summary(const TBrowserColumn &column, std::span<const int> rows) const
{
    const int field = column.fieldIndex();
    // The field index comes from the column record, so it is checked against this table before
    // column() is asked for it.
    if (!m_table->active() || field < 0 || field >= m_table->fieldCount())
        return QVariant();
    const TMemColumn &c = m_table->column(field);
    if (c.kind() != TColumnKind::Integer && c.kind() != TColumnKind::Real)
        return QVariant();
    double sum = 0;
    qint64 count = 0;
    for (int row : rows)
        if (!c.isNull(row)) {
            sum += c.kind() == TColumnKind::Real ? c.real(row) : double(c.integer(row));
            ++count;
        }
    if (column.summary == skAverage)
        return count > 0 ? QVariant(sum / double(count)) : QVariant();
    if (column.summary == skSum)
        return QVariant(sum);
    return QVariant();
}

// Covers every physical row, whatever filter the table has; callers that want only the shown rows
// pass them to the other overload.
QVariant TBrowserLevel::Summary(const TBrowserColumn &column) const
{
    const int rows = m_table->active() ? m_table->rowCount() : 0;
    std::vector<int> all(static_cast<size_t>(rows));
    std::iota(all.begin(), all.end(), 0);
    return Summary(column, all);
}

// ---- Reading

// Reads one file into an empty report. Every length is checked against the
// bytes that remain before anything is allocated for it.
class TBrowserFileReader
{
public:
    // Keeps references to the device, the file name and the report, so all three must outlive the
    // reader. The report has to start empty: readLevel takes its level number from out's level
    // count.
    TBrowserFileReader(QIODevice &in, qint64 size, const QString &fileName, TBrowserReport &out)
        : m_in(in)
        , m_size(size)
        , m_fileName(fileName)
        , m_out(out)
    {
    }

    void read()
    {
        // Checked before bytes(), so a short file is reported with its size and not as a failed
        // read.
        if (m_size < pbw::headerSize)
            fail(0,
                { u"the file has %1 bytes, fewer than the %2-byte header"_s.arg(m_size).arg(pbw::headerSize),
                    { QT_TRANSLATE_NOOP(
                          "TErrorTexts", "το αρχείο έχει %1 byte, λιγότερα από την κεφαλίδα των %2 byte"),
                        { QString::number(m_size), QString::number(pbw::headerSize) } } });
        const QByteArray header = bytes(pbw::headerSize);
        if (!header.startsWith(pbw::signature))
            throw ETranslated<EZyrError>(u"'%1' is not a browser report file"_s.arg(m_fileName),
                { QT_TRANSLATE_NOOP("TErrorTexts", "Το '%1' δεν είναι αρχείο browser"), { m_fileName } });
        // The cast to quint8 keeps lengths from 128 up from turning negative where char is signed.
        // The cap holds the title inside the header: it starts at 9 and 9 + 247 = 256.
        const int titleLength = std::min<int>(quint8(header[pbw::titleLengthOffset]), pbw::maxTitleBytes);
        m_out.m_title = decodeCodePage(TCodePage::Cp1253, header.mid(pbw::titleOffset, titleLength));

        // A single byte after the last pair is tolerated; two or more start a pair.
        while (m_pos < m_size - 1)
            readLevel();
        // Runs after the last level is read, because each index needs the columns of two levels;
        // three levels give two indexes. Both field numbers are known to be valid here, as
        // readLevel refuses a level whose MID, or whose master's LID, is absent.
        for (int k = 1; k < m_out.LevelCount(); ++k)
            m_out.m_details.emplace_back(m_out.Level(k - 1).DataSet().column(m_out.Level(k - 1).m_lidField),
                m_out.Level(k).DataSet().column(m_out.Level(k).m_midField));
    }

private:
    // Puts the file name and the byte offset before the problem, for the English text and the
    // translated one alike. It does not return, so code after a failed check can rely on that
    // check.
    [[noreturn]] void fail(qint64 offset, const TProblem &what) const
    {
        throwProblem(what.within(u"%1: offset %2: %3"_s, QT_TRANSLATE_NOOP("TErrorTexts", "%1: θέση %2: %3"),
            { m_fileName, QString::number(offset) }));
    }

    // Returns exactly count bytes or throws, which lets callers index into the result unchecked.
    // m_pos moves only after a full read, so the offset in the error is where the read began.
    QByteArray bytes(qint64 count)
    {
        QByteArray data = m_in.read(count);
        if (data.size() != count)
            fail(m_pos,
                { u"cannot read %1 bytes: %2"_s.arg(count).arg(m_in.errorString()),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "δεν διαβάζονται %1 byte: %2"),
                        { QString::number(count), m_in.errorString() } } });
        m_pos += count;
        return data;
    }

    // A block length: 4 bytes, not negative, not past the end. what: the
    // block in English; text: the same for the viewer (TErrorTexts).
    qint32 length(const QString &what, const char *text, int level)
    {
        // Kept because bytes(4) moves m_pos; both errors below then point at the length field
        // itself.
        const qint64 at = m_pos;
        const QString block = QCoreApplication::translate("TErrorTexts", text);
        if (m_size - m_pos < 4)
            fail(at,
                { u"level %1: the file ends inside the %2 length (%3 bytes left)"_s.arg(level).arg(what).arg(
                      m_size - m_pos),
                    { QT_TRANSLATE_NOOP("TErrorTexts",
                          "επίπεδο %1: το αρχείο τελειώνει μέσα στο μήκος του %2 (μένουν %3 byte)"),
                        { QString::number(level), block, QString::number(m_size - m_pos) } } });
        const qint32 n = qFromLittleEndian<qint32>(bytes(4).constData());
        // m_pos is already past the four length bytes here. In a 300-byte file with the length at
        // 256, m_pos is 260 and n may be at most 40.
        if (n < 0 || n > m_size - m_pos)
            fail(at,
                { u"level %1: %2 length %3 is not between 0 and the %4 bytes that remain"_s.arg(level)
                        .arg(what)
                        .arg(n)
                        .arg(m_size - m_pos),
                    { QT_TRANSLATE_NOOP("TErrorTexts",
                          "επίπεδο %1: το μήκος %3 του %2 δεν είναι από 0 έως τα %4 byte που μένουν"),
                        { QString::number(level), block, QString::number(n),
                            QString::number(m_size - m_pos) } } });
        return n;
    }

    // Reads one pair of blocks, the table and then its columns, and appends the level. The level
    // is pushed at the very end, so k stays its number throughout and Level(k - 1) is its master.
    void readLevel()
    {
        const int k = m_out.LevelCount();
        const qint32 dataLength
            = length(u"data block"_s, QT_TRANSLATE_NOOP("TErrorTexts", "μπλοκ δεδομένων"), k);
        // The four length bytes are already consumed, so m_pos - 4 points back at them.
        if (dataLength == 0)
            fail(m_pos - 4,
                { u"level %1: the data block is empty"_s.arg(k),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "επίπεδο %1: το μπλοκ δεδομένων είναι κενό"),
                        { QString::number(k) } } });
        auto level = std::make_unique<TBrowserLevel>();
        const qint64 dataAt = m_pos;
        {
            // Read in pieces straight into the table: no copy of the block beside it.
            TDevicePacketSource packet(m_in, dataLength, m_fileName);
            try {
                level->m_table->setData(packet);
            } catch (const EZyrError &e) {
                // When reading the packet failed, the error goes on unchanged; otherwise the bytes
                // arrived but do not form a table, and the message gets the level and the offset.
                if (packet.failed())
                    throw;
                fail(dataAt,
                    { u"level %1: the data block is not a table: %2"_s.arg(k).arg(e.message()),
                        { QT_TRANSLATE_NOOP(
                              "TErrorTexts", "επίπεδο %1: το μπλοκ δεδομένων δεν είναι πίνακας: %2"),
                            { QString::number(k), interfaceMessage(e) } } });
            }
            // The packet reads from m_in without going through bytes(), so the position is moved
            // by hand. The column block that follows relies on the device standing at the end of
            // this one.
            m_pos += dataLength;
        }
        TMemTable &table = *level->m_table;
        level->m_lidField = table.fieldIndex(u"LID"_s);
        level->m_midField = table.fieldIndex(u"MID"_s);
        // The top level needs no MID, and the last level needs no LID. Whether a LID is needed is
        // known only when a further level turns up, so the check below looks back at the previous
        // level.
        if (k > 0 && level->m_midField < 0)
            fail(dataAt,
                { u"level %1 has no field \"MID\" to link it to level %2"_s.arg(k).arg(k - 1),
                    { QT_TRANSLATE_NOOP("TErrorTexts",
                          "το επίπεδο %1 δεν έχει πεδίο «MID» που να το συνδέει με το επίπεδο %2"),
                        { QString::number(k), QString::number(k - 1) } } });
        if (k > 0 && m_out.Level(k - 1).m_lidField < 0)
            fail(dataAt,
                { u"level %1 has no field \"LID\" for the details of level %2"_s.arg(k - 1).arg(k),
                    { QT_TRANSLATE_NOOP("TErrorTexts",
                          "το επίπεδο %1 δεν έχει πεδίο «LID» για τις λεπτομέρειες του επιπέδου %2"),
                        { QString::number(k - 1), QString::number(k) } } });

        const qint32 columnLength
            = length(u"column block"_s, QT_TRANSLATE_NOOP("TErrorTexts", "μπλοκ στηλών"), k);
        const qint64 columnsAt = m_pos;
        const QByteArray block = bytes(columnLength);
        // Takes whole records only; a shorter remainder is ignored. A block of 170 bytes gives two
        // columns and leaves 10 bytes unused.
        for (qint32 i = 0; i + pbw::columnRecordSize <= columnLength; i += pbw::columnRecordSize)
            level->m_columns << column(*level, block.constData() + i, columnsAt + i, k);
        m_out.m_levels.push_back(std::move(level));
    }

    // Decodes one record and also changes the level: a float field gets its display format, and a
    // summary turns the footer on. The display format belongs to the field, so when two columns
    // show the same float field the later record's decimals hold.
    TBrowserColumn column(TBrowserLevel &level, const char *record, qint64 at, int k)
    {
        TBrowserColumn c;
        TBrowserColumnRecord &r = c.record;
        // A length past the record's room takes the room, up to the padding:
        // the caption ends at its first zero byte.
        const int lengthByte = quint8(record[0]);
        QByteArrayView captionBytes(record + 1, std::min<int>(lengthByte, pbw::maxCaptionBytes));
        if (lengthByte > pbw::maxCaptionBytes) {
            const qsizetype zero = captionBytes.indexOf('\0');
            if (zero >= 0)
                captionBytes = captionBytes.first(zero);
        }
        r.caption = decodeCodePage(TCodePage::Cp1253, captionBytes);
        r.width = qFromLittleEndian<qint16>(record + pbw::widthOffset);
        r.fieldIndex = qFromLittleEndian<qint16>(record + pbw::fieldIndexOffset);
        r.summaryKind = quint8(record[pbw::summaryKindOffset]);
        r.decimals = quint8(record[pbw::decimalsOffset]);

        TMemTable &table = *level.m_table;
        // Has to come before table.field(), which is given the index as the file holds it.
        if (r.fieldIndex < 0 || r.fieldIndex >= table.fieldCount())
            fail(at + pbw::fieldIndexOffset,
                { u"level %1, column \"%2\": field index %3 is outside the level's %4 fields"_s.arg(k)
                        .arg(r.caption)
                        .arg(r.fieldIndex)
                        .arg(table.fieldCount()),
                    { QT_TRANSLATE_NOOP("TErrorTexts",
                          "επίπεδο %1, στήλη «%2»: ο δείκτης πεδίου %3 είναι έξω από τα %4 πεδία του "
                          "επιπέδου"),
                        { QString::number(k), r.caption, QString::number(r.fieldIndex),
                            QString::number(table.fieldCount()) } } });
        TMemField *field = table.field(r.fieldIndex);
        c.fieldName = field->fieldName();
        // Only 8-byte floats take the decimals; currency and decimal fields
        // keep their own display although the table stores them as doubles.
        if (field->dataType() == ftFloat)
            field->setDisplayFormat(DecimalsFormat(r.decimals));
        if (r.summaryKind == pbw::summarySum || r.summaryKind == pbw::summaryAverage) {
            c.summary = r.summaryKind == pbw::summarySum ? skSum : skAverage;
            c.summaryFormat = DecimalsFormat(r.decimals);
            level.m_footer = true;
        }
        return c;
    }

    QIODevice &m_in;
    qint64 m_size;
    const QString &m_fileName;
    TBrowserReport &m_out;
    qint64 m_pos = 0;
};

// ---- TBrowserReport

TBrowserReport::TBrowserReport() = default;
// Goes through ClearLevels to keep its order: the indexes first, then the levels from the deepest
// up.
TBrowserReport::~TBrowserReport()
{
    ClearLevels();
}
TBrowserReport::TBrowserReport(TBrowserReport &&other) noexcept = default;
TBrowserReport &TBrowserReport::operator=(TBrowserReport &&other) noexcept = default;

void TBrowserReport::LoadBrowserFile(const QString &fileName)
{
    // Only a regular file: a device or a pipe would never end, or never start.
    TInputFile input(fileName);
    QFile file;
    // The descriptor stays with input, so QFile must not close it; input is declared first and
    // therefore outlives file.
    if (!file.open(input.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw ETranslated<EZyrError>(u"%1: cannot open: %2"_s.arg(fileName, file.errorString()),
            { QT_TRANSLATE_NOOP("TErrorTexts", "%1: δεν ανοίγει: %2"), { fileName, file.errorString() } });
    // Everything is read into next, so an exception below leaves this report as it was. Only the
    // title, levels and indexes are taken over, which keeps this report's own OnLoaded.
    TBrowserReport next;
    TBrowserFileReader(file, input.size(), fileName, next).read();
    m_title = std::move(next.m_title);
    // The old levels move into next and are destroyed when the function returns, after OnLoaded
    // has run.
    std::swap(m_levels, next.m_levels);
    std::swap(m_details, next.m_details);
    if (OnLoaded)
        OnLoaded(*this);
}

void TBrowserReport::LoadBrowserBytes(const QByteArray &bytes, const QString &fileName)
{
    // QBuffer wants a pointer to a non-const array, hence the copy. QByteArray shares its data
    // until written to, and the buffer is opened for reading only, so the bytes are not
    // duplicated.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TBrowserReport next;
    TBrowserFileReader(buffer, bytes.size(), fileName, next).read();
    m_title = std::move(next.m_title);
    std::swap(m_levels, next.m_levels);
    std::swap(m_details, next.m_details);
    if (OnLoaded)
        OnLoaded(*this);
}

// The new level is finished before the old ones are cleared, so a bad field index leaves the
// report unchanged, though the table passed in is gone by then. table must not be null. Unlike a
// file load, the decimals set only the summary format and the fields keep their own display
// format.
void TBrowserReport::SetTable(
    const QString &title, std::unique_ptr<TMemTable> table, const QList<TBrowserColumnRecord> &columns)
{
    auto level = std::make_unique<TBrowserLevel>();
    for (const TBrowserColumnRecord &r : columns) {
        if (r.fieldIndex < 0 || r.fieldIndex >= table->fieldCount())
            throwProblem(problemOf(u"column \"%1\": field index %2 is outside the table's %3 fields"_s,
                QT_TRANSLATE_NOOP(
                    "TErrorTexts", "στήλη «%1»: ο δείκτης πεδίου %2 είναι έξω από τα %3 πεδία του πίνακα"),
                { r.caption, r.fieldIndex, table->fieldCount() }));
        TBrowserColumn c;
        c.record = r;
        c.fieldName = table->column(r.fieldIndex).name();
        if (r.summaryKind == pbw::summarySum || r.summaryKind == pbw::summaryAverage) {
            c.summary = r.summaryKind == pbw::summarySum ? skSum : skAverage;
            c.summaryFormat = DecimalsFormat(r.decimals);
            level->m_footer = true;
        }
        level->m_columns << c;
    }
    level->m_table = std::move(table);
    // Also drops the detail indexes; the single new level has none, so detailRows is empty for it.
    ClearLevels();
    m_title = title;
    m_levels.push_back(std::move(level));
    if (OnLoaded)
        OnLoaded(*this);
}

void TBrowserReport::ClearLevels()
{
    // The indexes are built from the levels' columns, so they go before the tables.
    m_details.clear();
    while (!m_levels.empty())
        m_levels.pop_back();
}

std::span<const int> TBrowserReport::detailRows(int k, int masterRow) const
{
    // There is one index fewer than there are levels, so the last level falls out here. The
    // negative test has to come before the cast to size_t. masterRow is passed on unchecked.
    if (k < 0 || size_t(k) >= m_details.size())
        return {};
    return m_details[size_t(k)].rowsOf(masterRow);
}
