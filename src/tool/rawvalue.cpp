/*
 * Maps a table cell to a JSON value by its column's kind, falling back to text.
 */
#include "tool/rawvalue.h"

#include <cmath>

QJsonValue rawJson(const TMemColumn &column, int row)
{
    switch (column.kind()) {
    case TColumnKind::Real:
        // JSON has no number for infinity or NaN, so these go out as text.
        return std::isfinite(column.real(row)) ? QJsonValue(column.real(row))
                                               : QJsonValue(rawText(column, row));
    case TColumnKind::Integer:
        return QJsonValue(qint64(column.integer(row)));
    case TColumnKind::Boolean:
        return QJsonValue(column.integer(row) != 0);
    default:
        return QJsonValue(rawText(column, row));
    }
}
