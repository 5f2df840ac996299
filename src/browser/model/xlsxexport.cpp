/*
 * Writes export rows into an .xlsx workbook through libxlsxwriter, which works on the temporary
 * path handed over by the atomic file. writeRow places each row on the current sheet, opening a
 * further one when it is full, and put chooses the cell form from the value's type, with formats
 * shared through a cache. finish() closes the workbook before committing the file; without it the
 * destructor only frees the workbook.
 */
#include "browser/model/xlsxexport.h"

#include "platform/base/error.h"
#include "platform/table/tablevalues.h"

#include <QFile>

#include <xlsxwriter.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Excel's own limits.
constexpr int maxColumns = LXW_COL_MAX;
constexpr qsizetype maxText = 32767; // characters in one cell
// 1900-03-01: before it Excel's serials do not match the calendar.
constexpr double firstTrueSerial = 61;

} // namespace

TXlsxExportWriter::TXlsxExportWriter(const QString &fileName)
    : m_file(fileName)
    , m_rowsPerSheet(LXW_ROW_MAX)
{
    // The library writes the file by name; ours is the temporary.
    const QByteArray path = QFile::encodeName(m_file.handOver());
    // In constant-memory mode a row is flushed once a later one begins, so rows must be written
    // from top to bottom.
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE; // rows go to disk as they come
    options.use_zip64 = LXW_TRUE; // a million rows make sheets past 4 GB unpacked
    m_book = workbook_new_opt(path.constData(), &options);
    if (!m_book)
        throw EWriteError(fileName, u"the workbook cannot be made"_s);
    addSheet();
}

TXlsxExportWriter::~TXlsxExportWriter()
{
    // An unfinished workbook (an error or a cancel) is dropped unwritten;
    // the atomic file then removes our temporary.
    if (m_book)
        lxw_workbook_free(m_book);
}

// Turns the library's error codes into exceptions that name the target file rather than the
// temporary.
void TXlsxExportWriter::check(int error)
{
    if (error != LXW_NO_ERROR)
        throw EWriteError(m_file.target(), QString::fromUtf8(lxw_strerror(lxw_error(error))));
}

void TXlsxExportWriter::addSheet()
{
    ++m_sheets;
    const QByteArray name = tr("Φύλλο%1").arg(m_sheets).toUtf8();
    m_sheet = workbook_add_worksheet(m_book, name.constData());
    if (!m_sheet)
        throw EWriteError(m_file.target(), u"a sheet cannot be added to the workbook"_s);
    m_row = 0;
    for (int c = 0; c < m_widths.size() && c < maxColumns; ++c)
        // About 7 pixels to a character of the default font.
        check(worksheet_set_column(
            m_sheet, lxw_col_t(c), lxw_col_t(c), std::max(1, m_widths[c]) / 7.0, nullptr));
}

void TXlsxExportWriter::setColumnWidths(const QList<int> &pixels)
{
    // Kept so that addSheet can give further sheets the same widths; the loop serves the sheet
    // already open. 70 pixels become 10 characters, and a width of 0 or less counts as 1 pixel.
    m_widths = pixels;
    for (int c = 0; c < m_widths.size() && c < maxColumns; ++c)
        check(worksheet_set_column(
            m_sheet, lxw_col_t(c), lxw_col_t(c), std::max(1, m_widths[c]) / 7.0, nullptr));
}

// Each distinct format is made once per workbook and reused, instead of adding one for every cell.
// A null result means the default format. The workbook owns the formats, so they are not freed
// here.
lxw_format *TXlsxExportWriter::format(const QString &numberFormat, bool bold)
{
    if (numberFormat.isEmpty() && !bold)
        return nullptr;
    // The leading letter keeps bold and plain variants apart: "b0" and "n0" share the number
    // format "0".
    const QString key = (bold ? u"b"_s : u"n"_s) + numberFormat;
    auto it = m_formats.constFind(key);
    if (it != m_formats.constEnd())
        return *it;
    lxw_format *f = workbook_add_format(m_book);
    if (bold)
        format_set_bold(f);
    if (!numberFormat.isEmpty())
        format_set_num_format(f, numberFormat.toUtf8().constData());
    m_formats.insert(key, f);
    return f;
}

void TXlsxExportWriter::put(int column, const TExportCell &cell, bool bold)
{
    const QVariant &v = cell.value;
    // A skipped cell is simply left out; the cells after it keep their columns.
    if (v.isNull() || column >= maxColumns)
        return;
    const lxw_row_t r = lxw_row_t(m_row);
    const lxw_col_t c = lxw_col_t(column);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int: {
        const double number = v.toDouble();
        if (std::isfinite(number)) {
            // Whole numbers without a format get "0"; a double without one stays in the default
            // format.
            const QString fmt
                = cell.numberFormat.isEmpty() && v.typeId() != QMetaType::Double ? u"0"_s : cell.numberFormat;
            check(worksheet_write_number(m_sheet, r, c, number, format(fmt, bold)));
            return;
        }
        // NaN and infinity cannot be stored as numbers, so they go on to the text branch below.
        break;
    }
    case QMetaType::Bool:
        check(worksheet_write_boolean(m_sheet, r, c, v.toBool() ? 1 : 0, format(QString(), bold)));
        return;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: {
        qint64 stamp = 0;
        QString fmt;
        if (v.typeId() == QMetaType::QDate) {
            stamp = dateToStamp(v.toDate());
            fmt = u"dd/mm/yyyy"_s;
        } else if (v.typeId() == QMetaType::QTime) {
            stamp = timeToStamp(v.toTime());
            fmt = u"hh:mm:ss"_s;
        } else {
            stamp = dateTimeToStamp(v.toDateTime());
            fmt = u"dd/mm/yyyy hh:mm:ss"_s;
        }
        // A time stamp with serial 2.75 is written as 0.75, shown as 18:00:00. A date such as
        // 1900-01-15 lies below the first true serial and falls through to be written as text.
        const double serial = tablevalues::stampToSerial(stamp);
        // A time alone is the fraction of its day; a date must be one Excel can show.
        if (v.typeId() == QMetaType::QTime)
            check(worksheet_write_number(m_sheet, r, c, serial - std::floor(serial), format(fmt, bold)));
        else if (serial >= firstTrueSerial)
            check(worksheet_write_number(m_sheet, r, c, serial, format(fmt, bold)));
        else
            break;
        return;
    }
    default:
        break;
    }
    // Reached by texts, by other types without a case above, and by numbers and dates that could
    // not be written as such. Dates replace any cell text with a year-first form.
    QString text = cell.text.isEmpty() ? v.toString() : cell.text;
    if (v.typeId() == QMetaType::QDate)
        text = v.toDate().toString(Qt::ISODate);
    else if (v.typeId() == QMetaType::QDateTime)
        text = v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    if (text.size() > maxText)
        text.truncate(maxText);
    check(worksheet_write_string(m_sheet, r, c, text.toUtf8().constData(), format(QString(), bold)));
}

void TXlsxExportWriter::writeRow(const TExportRow &row)
{
    // Only the first caption row of the top level is kept; captions of detail levels are indented
    // and do not qualify.
    if (row.kind == TExportRowKind::Captions && row.indent == 0 && !m_haveHeader) {
        m_header = row;
        m_haveHeader = true;
    }
    if (m_row >= m_rowsPerSheet) {
        // With 3 rows to a sheet, the fourth row opens a new sheet, where the captions take row 0
        // and the row itself row 1. The nested call finds m_row reset by addSheet.
        addSheet();
        if (m_haveHeader && &row != &m_header)
            writeRow(m_header);
    }
    const bool bold = row.kind != TExportRowKind::Data;
    for (qsizetype i = 0; i < row.cells.size(); ++i)
        put(row.indent + int(i), row.cells[i], bold);
    // Advances even when no cell was written, so an empty row still takes its line.
    ++m_row;
}

void TXlsxExportWriter::finish()
{
    lxw_workbook *book = m_book;
    // Cleared before the close because workbook_close frees the workbook even when it fails; the
    // destructor would otherwise free it again if check throws. A failed close also skips the
    // commit.
    m_book = nullptr;
    check(workbook_close(book));
    m_file.commit();
}
