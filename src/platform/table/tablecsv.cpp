/*
 * Turns a cell into text that keeps its exact value, and quotes text for a CSV line. rawText
 * chooses the form by the column's kind, and csvField looks at characters alone.
 */
#include "platform/table/tablecsv.h"

#include "platform/table/tabledates.h"

#include <QLocale>

using namespace Qt::StringLiterals;

// The value as data: numbers that read back the same, dates in ISO 8601.
QString rawText(const TMemColumn &column, int row)
{
    switch (column.kind()) {
    case TColumnKind::Real:
        return QString::number(column.real(row), 'g', QLocale::FloatingPointShortest);
    case TColumnKind::Integer:
        return QString::number(column.integer(row));
    case TColumnKind::Boolean:
        return column.integer(row) ? u"true"_s : u"false"_s;
    case TColumnKind::DateTime:
        if (column.dataType() == ftDate)
            return stampToDate(column.dateTime(row)).toString(Qt::ISODate);
        if (column.dataType() == ftTime)
            return stampToTime(column.dateTime(row)).toString(Qt::ISODateWithMs);
        // The pattern is spelled out because Qt's ISO format would add a "Z" to a UTC value.
        return stampToDateTime(column.dateTime(row)).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    case TColumnKind::String:
        break;
    }
    return column.string(row);
}

QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    // Doubled before the outer quotes are added, which must stay single: 5" x becomes "5"" x".
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}
