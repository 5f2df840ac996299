#include "cube/cubedrill.h"

#include "cube/cuberesultrows.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/table/memtable.h"

using namespace Qt::StringLiterals;

std::span<const quint32> TCubeDrillIndex::sourceRows(int resultRow) const
{
    if (resultRow < 0 || size_t(resultRow) >= m_begin.size())
        return {};
    const quint32 begin = m_begin[size_t(resultRow)], end = m_end[size_t(resultRow)];
    if (begin >= end || end > m_rows.size())
        return {};
    return std::span<const quint32>(m_rows.data() + begin, end - begin);
}

void TCubeDrill::failNoRows()
{
    throw ETranslated<EZyrError>(u"The cube has kept no source rows for its result"_s,
        { QT_TRANSLATE_NOOP(
              "TErrorTexts", "Ο κύβος δεν κράτησε τις γραμμές προέλευσης του αποτελέσματός του"),
            {} });
}

void TCubeDrill::failOutside(int resultRow, int resultRows)
{
    throwProblem(problemOf(u"Row %1 is outside the result's %2 rows"_s,
        QT_TRANSLATE_NOOP("TErrorTexts", "Η γραμμή %1 είναι έξω από τις %2 γραμμές του αποτελέσματος"),
        { resultRow + 1, resultRows }));
}

TCubeDrillRows TCubeDrill::rowsOf(const TUniCube &cube, int resultRow)
{
    const TMemTable *result = cube.DataSet();
    const TCubeDrillIndex *index = cube.DrillIndex();
    const TMemTable *source = cube.DecisionDataset();
    if (!result->active() || !index || !source || !source->active()
        || index->resultRows() != result->rowCount())
        failNoRows();
    if (resultRow < 0 || resultRow >= result->rowCount())
        failOutside(resultRow, result->rowCount());
    TCubeDrillRows rows;
    rows.table = source;
    const std::span<const quint32> found = index->sourceRows(resultRow);
    rows.rows.reserve(found.size());
    const int limit = source->rowCount();
    for (quint32 row : found)
        if (int(row) < limit)
            rows.rows.push_back(int(row));
    return rows;
}

QString TCubeDrill::title(const TUniCube &cube, int resultRow)
{
    TCubeResultRows rows(cube);
    QStringList parts;
    for (const QString &text : rows.dimensionTexts(resultRow))
        if (!text.trimmed().isEmpty())
            parts << text.trimmed();
    return parts.join(u" / "_s);
}
