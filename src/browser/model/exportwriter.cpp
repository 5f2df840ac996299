/*
 * Picks an export format from a file name, opens the matching writer, and fills the cells that
 * report walks hand to it. The text flag of the cell functions corresponds to the writer's
 * wantsText().
 */
#include "browser/model/exportwriter.h"

#include "browser/model/textexport.h"
#include "browser/model/xlsxexport.h"
#include "platform/table/memtable.h"
#include "platform/table/tableformat.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

// Only the part after the last dot counts, so "a.b.TXT" gives Text. On false, *format is left as
// it was.
bool exportFormatOfFileName(const QString &fileName, TExportFormat *format)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(u"txt"_s, Qt::CaseInsensitive) == 0)
        *format = TExportFormat::Text;
    else if (suffix.compare(u"xlsx"_s, Qt::CaseInsensitive) == 0)
        *format = TExportFormat::Xlsx;
    else
        return false;
    return true;
}

std::unique_ptr<TExportWriter> openExportWriter(TExportFormat format, const QString &fileName)
{
    if (format == TExportFormat::Xlsx)
        return std::make_unique<TXlsxExportWriter>(fileName);
    return std::make_unique<TTextExportWriter>(fileName);
}

TExportCell textCell(const QString &text)
{
    TExportCell cell;
    cell.value = text;
    cell.text = text;
    return cell;
}

// Sets either the text or the value and leaves the other as it stands in the cell.
void fillDataCell(TExportCell &cell, const TMemColumn &column, int physicalRow, bool text)
{
    if (text)
        cell.text = column.displayText(physicalRow);
    else
        cell.value = column.value(physicalRow);
    cell.type = column.dataType();
    cell.numberFormat = column.displayFormat();
}

TExportCell summaryCell(const QVariant &value, const QString &format, bool text)
{
    TExportCell cell;
    cell.value = value;
    cell.numberFormat = format;
    if (text && !value.isNull())
        cell.text = tablevalues::formatPicture(value.toDouble(), format);
    return cell;
}
