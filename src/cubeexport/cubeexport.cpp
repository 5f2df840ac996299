/*
 * Writes a cube's last built result as a workbook, a CSV text or a PDF; nothing here builds the
 * cube. write() first refuses a cube whose result table is not open, then hands over by kind. The
 * workbook and the CSV walk the rows through TCubeResultRows and share captions(), so titles and
 * cells both run dimensions first, then summaries. The PDF leaves its whole layout to TCubeReport.
 */
#include "cubeexport/cubeexport.h"

#include "browser/model/xlsxexport.h"
#include "cube/cubefields.h"
#include "cube/cuberesultrows.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/base/savefile.h"
#include "platform/table/memtable.h"
#include "platform/table/tablecsv.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A summary cell as a CSV number: "." and no grouping, every digit that
// reads back the same number, never an exponent.
QString csvNumber(const TMemColumn &column, int row)
{
    if (column.isNull(row))
        return {};
    switch (column.kind()) {
    case TColumnKind::Real: {
        const double value = column.real(row);
        // Infinity and NaN have no plain decimal form, so they leave the field empty just as a
        // null does.
        if (!std::isfinite(value))
            return {};
        // Negative zero compares equal to 0 and is replaced, so it prints as "0" and not "-0";
        // 1e-7 prints as 0.0000001.
        return QString::number(value == 0 ? 0.0 : value, 'f', QLocale::FloatingPointShortest);
    }
    case TColumnKind::Integer:
        return QString::number(column.integer(row));
    case TColumnKind::Boolean:
        return column.integer(row) ? u"1"_s : u"0"_s;
    default:
        return rawText(column, row);
    }
}

QString dimensionCaption(const TDimensionField *d)
{
    // A caption of blanks only counts as none and gives way to the field name; a summary's caption
    // is tested untrimmed.
    const QString caption = d->CubeFieldDisplay().trimmed();
    return caption.isEmpty() ? d->CubeFieldName() : caption;
}

QString summaryCaption(const TSummaryField *s)
{
    return s->CubeFieldDisplay().isEmpty() ? s->CubeFieldName() : s->CubeFieldDisplay();
}

QStringList captions(const TCubeResultRows &rows)
{
    QStringList texts;
    for (const TDimensionField *d : rows.dimensions())
        texts << dimensionCaption(d);
    for (const TSummaryField *s : rows.summaries())
        texts << summaryCaption(s);
    return texts;
}

void writeXlsx(const TUniCube &cube, const QString &fileName, const TCubeExport::Options &options)
{
    TCubeResultRows rows(cube);
    const TMemTable &result = *cube.DataSet();
    TXlsxExportWriter writer(fileName);
    // Zero or less keeps the writer's own limit.
    if (options.rowsPerSheet > 0)
        writer.setRowsPerSheet(options.rowsPerSheet);
    writer.setFreezeCaptions(true);
    QList<int> widths = options.widths;
    if (widths.isEmpty()) {
        for (const TDimensionField *d : rows.dimensions())
            widths << d->CubeFieldSize();
        for (const TSummaryField *s : rows.summaries())
            widths << s->CubeFieldSize();
    }
    writer.setColumnWidths(widths);

    TExportRow header;
    header.kind = TExportRowKind::Captions;
    for (const QString &caption : captions(rows))
        header.cells << textCell(caption);
    writer.writeRow(header);

    const size_t n = rows.dimensions().size(), m = rows.summaries().size();
    TExportRow line;
    // One line object serves every row, so each pass below has to overwrite every cell or a value
    // of the previous row would show again.
    line.cells.resize(qsizetype(n + m));
    for (int row = 0; row < rows.rowCount(); ++row) {
        const int kind = rows.rowKind(row);
        // Any kind other than 1 or 2 is written as a plain data row.
        line.kind = kind == 1 ? TExportRowKind::Subtotal
            : kind == 2       ? TExportRowKind::Total
                              : TExportRowKind::Data;
        // As the grid shows it: a repeated value stays blank.
        for (size_t j = 0; j < n; ++j) {
            const TMemColumn &column = result.column(rows.dimensionColumns()[j]);
            line.cells[qsizetype(j)] = column.isNull(row) ? TExportCell() : textCell(column.displayText(row));
        }
        for (size_t k = 0; k < m; ++k) {
            TExportCell &cell = line.cells[qsizetype(n + k)];
            // Cleared before filling, so nothing of the previous row survives whatever
            // fillDataCell() leaves unset.
            cell = TExportCell();
            fillDataCell(cell, result.column(rows.summaryColumns()[k]), row, false);
            // Set after the fill, so the summary's own format is the one that stays.
            cell.numberFormat = rows.summaries()[k]->DisplayFormat();
        }
        writer.writeRow(line);
    }
    writer.finish();
}

void writePdf(const TUniCube &cube, const QString &fileName, const TCubeExport::Options &options)
{
    TCubeReport report;
    report.BuildReport(cube, options.documentPath, options.print);
    // The PDF is complete in memory before the file is touched, and it is made while the report,
    // which owns the data it prints from, is still alive.
    writeFileAtomically(fileName, report.Report().PdfDocument());
}

} // namespace

bool TCubeExport::kindOfFileName(const QString &fileName, Kind *kind)
{
    // Only the part after the last dot counts: "a.csv.xlsx" is a workbook. On false, *kind is left
    // as it was.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"xlsx"_s)
        *kind = Kind::Xlsx;
    else if (suffix == u"csv"_s)
        *kind = Kind::Csv;
    else if (suffix == u"pdf"_s)
        *kind = Kind::Pdf;
    else
        return false;
    return true;
}

QString TCubeExport::extension(Kind kind)
{
    switch (kind) {
    case Kind::Xlsx:
        return u".xlsx"_s;
    case Kind::Csv:
        return u".csv"_s;
    case Kind::Pdf:
        break;
    }
    return u".pdf"_s;
}

QString TCubeExport::rowKindCaption()
{
    // Translated, so a program reading the CSV should find this column by its last position and
    // not by its text.
    return tr("Είδος γραμμής");
}

QByteArray TCubeExport::csv(const TUniCube &cube)
{
    TCubeResultRows rows(cube);
    const TMemTable &result = *cube.DataSet();
    QString text;
    QStringList line = captions(rows);
    line << rowKindCaption();
    for (QString &field : line)
        field = csvField(field);
    text += line.join(u',') + u"\r\n"_s;
    for (int row = 0; row < rows.rowCount(); ++row) {
        line.clear();
        // The texts come from dimensionTexts() and not from the cells: a repeated value is null in
        // the result table, and writeXlsx() keeps it blank, but a CSV row must be readable without
        // the rows above it.
        for (const QString &value : rows.dimensionTexts(row))
            line << csvField(value);
        for (int column : rows.summaryColumns())
            line << csvField(csvNumber(result.column(column), row));
        // The kind is added last to match the header, so a detail row of Athens with the sum 12.5
        // becomes Athens,12.5,0.
        line << QString::number(rows.rowKind(row));
        text += line.join(u',') + u"\r\n"_s;
    }
    return text.toUtf8();
}

void TCubeExport::write(const TUniCube &cube, const QString &fileName, Kind kind, const Options &options)
{
    // Checked before any writer starts, so this failure never touches an existing file.
    if (!cube.DataSet()->active())
        throw ETranslated<EZyrError>(u"%1: the cube has no result to export"_s.arg(fileName),
            { QT_TRANSLATE_NOOP("TErrorTexts", "%1: ο κύβος δεν έχει αποτέλεσμα για εξαγωγή"),
                { fileName } });
    // The kind alone decides the format; the file name's extension is not compared with it here.
    switch (kind) {
    case Kind::Xlsx:
        writeXlsx(cube, fileName, options);
        return;
    case Kind::Csv:
        writeFileAtomically(fileName, csv(cube));
        return;
    case Kind::Pdf:
        writePdf(cube, fileName, options);
        return;
    }
}
